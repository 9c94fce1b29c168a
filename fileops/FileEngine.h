// The file engine: directories and files that the installation creates and
// removes, with what it creates recorded in the install history.
#pragma once

#include "app/ProtectedFolders.h"

#include <string>

class CHistoryWriter;

// Creates every missing directory of path, from the first one below the
// drive down. With a history key, each directory created is recorded there
// (as "path\" with its trailing backslash). False for an empty path, when a
// directory cannot be made or when the path names a file; the system's last
// error then tells why.
bool CreateDirectoryChain(const char* path, const char* historyKey = nullptr);

class CLog;


// Deletes a file: its attributes made normal, blanks and double quotes
// stripped from the path. A file that is not there counts as deleted; one in
// use is moved aside and deleted at the next restart. False when neither works.
bool DeleteFileNowOrAtRestart(const char* path);

// Moves a file to the temporary directory and has the system delete it at
// the next restart.
bool DeleteFileAtRestart(const char* path);

// Removes a directory, with its contents when asked, and then each parent
// left empty, up to a non-empty one. A protected directory (see above) is
// refused and logged with its rule; a protected parent stays. Links and
// other reparse points are removed themselves, never followed into their
// targets.
bool DeleteDirectory(const char* path, bool withContents, CLog* log = nullptr);

// Copies a file over its target. The same path (in any case) is a success
// without copying. A read-only target is made writable, a missing target
// directory is created (recorded with the history key, when given). A target
// in use is replaced at the next restart (see ReplaceFileInUse), which also
// counts as a success. With a history key, the target is recorded as a file.
// The target is left without the read-only, hidden and system attributes (a
// file from a read-only medium keeps none); the archive bit may stay.
bool CopyFileOver(const char* source, const char* target, const char* historyKey = nullptr);
// The same, what it creates added to a history writer: a copy of many files
// records them in batches (see CHistoryWriter).
bool CopyFileOver(const char* source, const char* target, CHistoryWriter& history);

// Puts source in place of a target that is in use: moved aside (the old file
// deleted at the next restart), or, when the target cannot even be moved, a
// copy beside it that the system moves onto it at the next restart (through
// "wininit.ini" on the Windows 9x family). False when neither works.
bool ReplaceFileInUse(const char* source, const char* target);

// Creates the target chain, then copies every file of source to the same name
// in target, and with subdirectories every subdirectory the same way.
bool CopyDirectory(const char* source, const char* target, bool withSubdirectories,
                   const char* historyKey = nullptr);

// Deletes a file, then its folder and each parent while they are empty,
// never a root or a protected folder (a shortcut's start-menu group, say).
bool DeleteFileAndEmptiedFolders(const char* path);

// Takes away what a run recorded in its Installing history (the running
// program's own file stays), then the history itself, so that nothing it
// removed is listed for a second removal. False for an empty key.
bool CleanUp(const char* installingHistoryKey, CLog* log = nullptr);

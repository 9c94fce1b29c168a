// The install history: everything a run creates is recorded in a history key
// so that an uninstall, or a failed silent install, can remove it again.
//
// A history key holds per kind a DWORD count and entries numbered from 0:
// NumOfFiles/File%d, NumOfDirs/Dir%d, NumOfKeys/Key%d, NumOfValues/Value%d,
// NumOfShortcuts/Shortcut%d, NumOfDestDirs/DestDir%d. All under
// HKEY_LOCAL_MACHINE.
#pragma once

#include <windows.h>

enum HistoryKind {
  HISTORY_FILE = 0,
  HISTORY_DIR = 1,
  HISTORY_KEY = 2,
  HISTORY_VALUE = 3,
  HISTORY_SHORTCUT = 4,
  HISTORY_DEST_DIR = 5,
};

// The count value and the entry-name format of a kind; null outside 0 to 5.
const char* HistoryCountName(int kind);
const char* HistoryEntryFormat(int kind);

// Appends one entry. A file path under 64-bit Windows is kept upper-cased
// with \SYSTEM32\ as \SYSWOW64\ (where the 64-bit system sees it). False for
// an unknown kind or when the key cannot be written.
bool RecordHistory(const char* text, int kind, const char* historyKey);

// Appends every entry of source to target, then deletes source with its
// subkeys and emptied parents.
bool MoveHistory(const char* sourceKey, const char* targetKey);

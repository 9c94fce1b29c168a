// CCopyFile: a list of files to copy, read from a copy list in the registry
// or added one by one, each copied with the file engine and, when asked,
// recorded in the install history so that an uninstall removes it again.
#pragma once

#include "fileops/InstallHistory.h"

#include <windows.h>

#include <string>
#include <vector>

class CLog;

struct COPY_RECORD {
  std::string source;  // full paths, at most 259 characters each
  std::string target;
  std::string description;  // shown while copying
  int state = 0;
  bool record = false;  // record the copied file in the install history
};

class CCopyFile {
 public:
  // historyKey: where copied files and created directories are recorded,
  // in batches (see CHistoryWriter): CopyAll, a failed CopyItem, FlushHistory
  // and the destructor write what waits.
  explicit CCopyFile(std::string historyKey, CLog* log = nullptr)
      : m_historyKey(std::move(historyKey)), m_history(m_historyKey), m_log(log) {}

  // Reads the copy list under key (HKEY_LOCAL_MACHINE): one subkey per entry
  // with Src, Dest, Description, CopySubDir and Delete. A source that is not
  // there is skipped; a directory adds its files. False when the key cannot
  // be opened.
  bool LoadList(const char* key);
  bool Add(const char* source, const char* target, const char* description, bool record);
  // A record for every file of sourceDirectory, to the same name in
  // targetDirectory; subdirectories too when asked.
  bool AddDirectory(const char* sourceDirectory, const char* targetDirectory, const char* description,
                    bool withSubdirectories, bool record);
  bool CopyItem(size_t index);
  // Writes the history entries that still wait. Call it before anything
  // else reads or changes the history (a cancel that takes back the copy's
  // entries), and before another thread is told that the copy is done.
  bool FlushHistory() { return m_history.Flush(); }
  // Loads the list and copies every record in order; one that fails does
  // not stop the others. False (logged) when the list cannot be read.
  bool CopyAll(const char* key);
  bool DeleteItem(size_t index);

  const std::vector<COPY_RECORD>& Records() const { return m_records; }
  const std::string& ListKey() const { return m_key; }

 private:
  std::string m_historyKey;
  CHistoryWriter m_history;
  CLog* m_log;
  std::string m_key;
  std::vector<COPY_RECORD> m_records;
};

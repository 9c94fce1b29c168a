// The install history: everything a run creates is recorded in a history key
// so that an uninstall, or a failed silent install, can remove it again.
//
// A history key holds per kind a DWORD count and entries numbered from 0:
// NumOfFiles/File%d, NumOfDirs/Dir%d, NumOfKeys/Key%d, NumOfValues/Value%d,
// NumOfShortcuts/Shortcut%d, NumOfDestDirs/DestDir%d. All under
// HKEY_LOCAL_MACHINE.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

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

// Appends entries to one history as RecordHistory does, in batches: a copy
// of many small files spent more time recording each one (three opens of the
// key, a read and two writes) than copying it. Entries wait in memory until
// kBatch of them wait or the oldest has waited kMaxWaitMs, and on Flush and
// destruction; each write opens the key once, reads each kind's count afresh
// (another writer may have added entries meanwhile), writes the entries and
// then the counts. The stored values are the same as RecordHistory's.
//
// The price: a process killed between two writes (a crash, the task
// manager) leaves the files copied since the last write out of the history,
// at most kBatch - 1 of them and kMaxWaitMs of work, and an uninstall leaves
// them behind. Every ordinary end writes them: the end of a copy, a failed
// copy, a cancel, the destructor. A power cut loses recent registry writes
// on Windows anyway (hives reach the disk lazily).
class CHistoryWriter {
 public:
  static constexpr size_t kBatch = 64;
  static constexpr DWORD kMaxWaitMs = 250;

  explicit CHistoryWriter(std::string historyKey);
  ~CHistoryWriter() { Flush(); }
  CHistoryWriter(const CHistoryWriter&) = delete;
  CHistoryWriter& operator=(const CHistoryWriter&) = delete;

  // False for an unknown kind, a null text or an empty key, and when a
  // write that the entry started failed.
  bool Add(const char* text, int kind);
  // Writes every waiting entry. False when the key could not be opened or a
  // value not written; the entries not written keep waiting.
  bool Flush();
  size_t Waiting() const { return m_waiting.size(); }
  const std::string& Key() const { return m_key; }

 private:
  struct Entry {
    int kind;
    std::string text;
  };
  std::string m_key;
  bool m_wow64;
  DWORD m_oldest = 0;  // GetTickCount of the first waiting entry
  std::vector<Entry> m_waiting;
};

// The number of entries of a kind in a history; 0 when there are none.
DWORD HistoryCount(const char* historyKey, int kind);
// Takes the entries of a kind from index `from` on out of a history again
// (what an undone step had recorded).
void TruncateHistory(const char* historyKey, int kind, DWORD from);

// Appends every entry of source to target, then deletes source with its
// subkeys and emptied parents.
bool MoveHistory(const char* sourceKey, const char* targetKey);

class CLog;

// Removes what a history lists: registry values, registry keys, files (an
// INF through the system's INF uninstall first), destination directories
// with their contents, created directories when empty, shortcuts with their
// emptied folders; each kind from its last entry to its first. Entries that
// cannot be read are skipped; one that cannot be removed does not stop the
// others. The history key itself stays: the caller deletes it.
class CInstallHistory {
 public:
  // Takes SetupAPI's INF uninstall from the system, when there is one.
  explicit CInstallHistory(CLog* log = nullptr);
  ~CInstallHistory();
  CInstallHistory(const CInstallHistory&) = delete;
  CInstallHistory& operator=(const CInstallHistory&) = delete;

  // With deleteProgram, the running program's own file goes last.
  void Uninstall(const char* historyKey, bool deleteProgram = false);
  bool HasInfUninstall() const { return m_uninstallInf != nullptr; }

 private:
  using UninstallInf = BOOL(WINAPI*)(PCSTR, DWORD, PVOID);
  CLog* m_log;
  HMODULE m_setupApi = nullptr;
  UninstallInf m_uninstallInf = nullptr;
};

/*
 * Records what an installation creates in registry histories under HKEY_LOCAL_MACHINE, and removes
 * it again. Each kind has a count value and numbered entries, both named from kKinds.
 * CHistoryWriter holds entries in memory and writes them in batches; RecordHistory is a writer
 * holding one entry that it flushes at once. MoveHistory copies one history onto another through a
 * writer, then deletes the source. CInstallHistory::Uninstall walks each kind from its last entry
 * to its first: values, keys, files, destination directories, created directories, then shortcuts.
 */
#include "fileops/InstallHistory.h"

#include "app/Log.h"
#include "app/OsIdentity.h"
#include "app/SystemLibrary.h"
#include "fileops/FileEngine.h"
#include "profile/Mbcs.h"
#include "profile/Registry.h"
#include "profile/TextUtil.h"
#include "profile/Win32Holders.h"

#include <cstddef>
#include <cstdio>
#include <string>

namespace {

struct KindNames {
  const char* count;
  const char* entry;
};

// The rows follow the HistoryKind values 0 to 5, so a kind indexes its row directly.
const KindNames kKinds[] = {
    {"NumOfFiles", "File%d"},         {"NumOfDirs", "Dir%d"},          {"NumOfKeys", "Key%d"},
    {"NumOfValues", "Value%d"},       {"NumOfShortcuts", "Shortcut%d"}, {"NumOfDestDirs", "DestDir%d"},
};

// Does no range check: every caller passes an enum kind or one already checked against 0 to 5. For
// example, kind 1 and index 3 give "Dir3".
std::string EntryName(int kind, DWORD index) {
  char name[32];
  std::snprintf(name, sizeof name, kKinds[kind].entry, static_cast<int>(index));
  return name;
}

}  // namespace

const char* HistoryCountName(int kind) { return kind >= 0 && kind <= 5 ? kKinds[kind].count : nullptr; }

const char* HistoryEntryFormat(int kind) { return kind >= 0 && kind <= 5 ? kKinds[kind].entry : nullptr; }

bool RecordHistory(const char* text, int kind, const char* historyKey) {
  if (historyKey == nullptr) return false;
  CHistoryWriter writer(historyKey);
  // With one entry, Add only queues it (1 < kBatch and no time has passed), so Flush does the
  // write; the destructor's later Flush finds nothing waiting and returns true.
  return writer.Add(text, kind) && writer.Flush();
}

CHistoryWriter::CHistoryWriter(std::string historyKey) : m_key(std::move(historyKey)), m_wow64(Is64BitWindows()) {}

bool CHistoryWriter::Add(const char* text, int kind) {
  if (kind < 0 || kind > 5 || text == nullptr || m_key.empty()) return false;
  // Set only when the queue is empty, so the age measured below is that of the oldest waiting
  // entry.
  if (m_waiting.empty()) m_oldest = GetTickCount();
  m_waiting.push_back({kind, kind == HISTORY_FILE && m_wow64 ? ToWow64SystemView(text) : std::string(text)});
  // Unsigned subtraction survives the tick counter wrapping: m_oldest 0xFFFFFF00 and a current
  // tick of 0x10 give 272 ms, which is at least kMaxWaitMs, so the batch is written.
  if (m_waiting.size() < kBatch && GetTickCount() - m_oldest < kMaxWaitMs) return true;
  return Flush();
}

bool CHistoryWriter::Flush() {
  if (m_waiting.empty()) return true;
  UniqueRegKey key;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, m_key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE,
                      nullptr, key.put(), nullptr) != ERROR_SUCCESS)
    return false;
  // Each count is read at most once per flush, and only for kinds in the batch. A batch of files
  // therefore touches only NumOfFiles.
  DWORD counts[6] = {};
  bool read[6] = {};
  bool written = true;
  size_t done = 0;
  for (; done < m_waiting.size(); ++done) {
    const Entry& entry = m_waiting[done];
    // A reference, so the ++count below advances counts[] and numbers the next entry of the same
    // kind.
    DWORD& count = counts[entry.kind];
    if (!read[entry.kind]) {
      // As RecordHistory reads it: a count that is missing or not a DWORD is 0.
      DWORD type = REG_NONE;
      DWORD size = sizeof count;
      if (RegQueryValueExA(key.get(), kKinds[entry.kind].count, nullptr, &type, reinterpret_cast<BYTE*>(&count),
                           &size) != ERROR_SUCCESS ||
          type != REG_DWORD || size != sizeof count)
        count = 0;
      read[entry.kind] = true;
    }
    // Each entry is named by the running count: NumOfFiles 5 and two waiting files give File5,
    // File6 and a count of 7.
    if (RegSetValueExA(key.get(), EntryName(entry.kind, count).c_str(), 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(entry.text.c_str()),
                       static_cast<DWORD>(entry.text.size() + 1)) != ERROR_SUCCESS) {
      written = false;
      // Stops at the first failure; entries from done onward stay queued in their order.
      break;
    }
    ++count;
  }
  // The counts last: a write cut short leaves entries past a count, which
  // nothing reads and the next write overwrites.
  for (int kind = 0; kind < 6; ++kind) {
    if (!read[kind]) continue;
    if (RegSetValueExA(key.get(), kKinds[kind].count, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&counts[kind]),
                       sizeof counts[kind]) != ERROR_SUCCESS)
      written = false;
  }
  m_waiting.erase(m_waiting.begin(), m_waiting.begin() + static_cast<std::ptrdiff_t>(done));
  // Restarting the age delays the next attempt for the remaining entries until kMaxWaitMs passes
  // again or the batch fills.
  if (!m_waiting.empty()) m_oldest = GetTickCount();
  return written;
}

DWORD HistoryCount(const char* historyKey, int kind) {
  DWORD count = 0;
  const char* countName = HistoryCountName(kind);
  // An unknown kind, a missing key or a missing value all give 0.
  if (countName == nullptr || CRegistry::GetValue(historyKey, countName, &count, HKEY_LOCAL_MACHINE) != ERROR_SUCCESS)
    return 0;
  return count;
}

void TruncateHistory(const char* historyKey, int kind, DWORD from) {
  const DWORD count = HistoryCount(historyKey, kind);
  // Also keeps a `from` past the end from raising the count: a count of 3 with from 5 returns
  // here.
  if (count <= from) return;
  for (DWORD index = from; index < count; ++index)
    CRegistry::DeleteValue(historyKey, EntryName(kind, index).c_str(), HKEY_LOCAL_MACHINE);
  CRegistry::SetValue(historyKey, HistoryCountName(kind), from, HKEY_LOCAL_MACHINE);
}

bool MoveHistory(const char* sourceKey, const char* targetKey) {
  if (sourceKey == nullptr || targetKey == nullptr || *sourceKey == '\0' || *targetKey == '\0') return false;
  bool moved = true;
  {
    // Scoped so the writer's destructor has flushed before the source is deleted.
    CHistoryWriter target(targetKey);
    for (int kind : {HISTORY_VALUE, HISTORY_KEY, HISTORY_FILE, HISTORY_DIR, HISTORY_DEST_DIR, HISTORY_SHORTCUT}) {
      DWORD count = 0;
      // A kind with no count in the source is skipped. Within a kind, entries keep their source
      // order after the target's existing entries.
      if (CRegistry::GetValue(sourceKey, kKinds[kind].count, &count, HKEY_LOCAL_MACHINE) != ERROR_SUCCESS) continue;
      for (DWORD i = 0; i < count; ++i) {
        char text[CRegistry::kMaxString];
        // An unreadable entry is not added, so the target's numbering stays without gaps.
        if (CRegistry::GetValue(sourceKey, EntryName(kind, i).c_str(), text, HKEY_LOCAL_MACHINE) != ERROR_SUCCESS)
          continue;
        if (!target.Add(text, kind)) moved = false;
      }
    }
    // Everything in the target before the source goes.
    if (!target.Flush()) moved = false;
  }
  // Deleted even when some entries failed to move; the result then reports false.
  CRegistry::DeleteKey(sourceKey, false, HKEY_LOCAL_MACHINE);
  return moved;
}

namespace {

// The root of a history's registry entry; null for a name it does not know.
HKEY RootOfName(const std::string& name) {
  struct Root {
    const char* name;
    HKEY root;
  };
  static const Root kRoots[] = {
      {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE}, {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
      {"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG}, {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
      {"HKEY_USERS", HKEY_USERS}, {"HKEY_PERFORMANCE_DATA", HKEY_PERFORMANCE_DATA},
      {"HKEY_DYN_DATA", HKEY_DYN_DATA},
  };
  for (const Root& root : kRoots) {
    // The root name is compared without regard to case, so "hkey_current_user" also matches.
    if (mbcs::EqualNoCase(root.name, name.c_str())) return root.root;
  }
  return nullptr;
}

// The entries of one kind, last first, as far as they can be read.
template <typename Remove>
void ForEachEntryBackwards(const char* historyKey, int kind, Remove remove) {
  DWORD count = 0;
  if (CRegistry::GetValue(historyKey, HistoryCountName(kind), &count, HKEY_LOCAL_MACHINE) != ERROR_SUCCESS) return;
  // For a count of 3 this visits 2, 1, 0; a count of 0 enters no iteration.
  for (DWORD i = count; i-- > 0;) {
    char text[CRegistry::kMaxString] = {};
    if (CRegistry::GetValue(historyKey, EntryName(kind, i).c_str(), text, HKEY_LOCAL_MACHINE) != ERROR_SUCCESS)
      continue;
    remove(std::string(text));
  }
}

}  // namespace

CInstallHistory::CInstallHistory(CLog* log) : m_log(log) {
  // Without setupapi.dll or the export, m_uninstallInf stays null and INF files are only deleted
  // as plain files.
  m_setupApi = LoadSystemLibrary("setupapi.dll");
  if (m_setupApi != nullptr)
    m_uninstallInf = reinterpret_cast<UninstallInf>(
        reinterpret_cast<void*>(GetProcAddress(m_setupApi, "SetupUninstallOEMInfA")));
}

CInstallHistory::~CInstallHistory() {
  if (m_setupApi != nullptr) FreeLibrary(m_setupApi);
}

void CInstallHistory::Uninstall(const char* historyKey, bool deleteProgram) {
  if (historyKey == nullptr || *historyKey == '\0') return;
  // Values go first and keys after them. Files are removed before directories so that those
  // directories can be empty. An entry such as "HKEY_CURRENT_USER\Software\X\Name" gives root
  // HKEY_CURRENT_USER, key "Software\X" and value "Name". An entry with a single backslash, or an
  // unknown root, is skipped.
  ForEachEntryBackwards(historyKey, HISTORY_VALUE, [](const std::string& text) {
    const size_t first = text.find('\\');
    const size_t last = text.find_last_of('\\');
    if (first == std::string::npos || last == first) return;
    HKEY root = RootOfName(text.substr(0, first));
    if (root == nullptr) return;
    CRegistry::DeleteValue(text.substr(first + 1, last - first - 1).c_str(), text.substr(last + 1).c_str(), root);
  });
  ForEachEntryBackwards(historyKey, HISTORY_KEY, [](const std::string& text) {
    // An unknown root name means the local machine.
    const size_t first = text.find('\\');
    if (first == std::string::npos) return;
    HKEY root = RootOfName(text.substr(0, first));
    CRegistry::DeleteKey(text.substr(first + 1).c_str(), true, root != nullptr ? root : HKEY_LOCAL_MACHINE);
  });
  // The system's INF uninstall goes by file name and looks only in the INF
  // directory: a driver INF copied elsewhere (the product's own folder, say)
  // is a plain file, or a system INF of the same name would go with it.
  char windows[MAX_PATH] = {};
  GetWindowsDirectoryA(windows, MAX_PATH);
  const std::string infDirectory = std::string(windows) + "\\inf";
  ForEachEntryBackwards(historyKey, HISTORY_FILE, [this, &infDirectory](const std::string& file) {
    const size_t dot = file.find_last_of('.');
    // Only a file with the extension "inf", in any case, whose directory equals the Windows inf
    // directory is handed to the INF uninstall.
    if (m_uninstallInf != nullptr && dot != std::string::npos && mbcs::EqualNoCase(file.c_str() + dot + 1, "inf") &&
        mbcs::EqualNoCase(DirectoryOf(file).c_str(), infDirectory.c_str())) {
      if (m_uninstallInf(NameOf(file).c_str(), 1 /* SUOI_FORCEDELETE */, nullptr)) {
        if (m_log != nullptr) m_log->Write("%s file uninstalled", file.c_str());
      } else {
        const DWORD error = GetLastError();
        if (m_log != nullptr) m_log->WriteError(error, "%s", file.c_str());
      }
    }
    // Runs after the INF uninstall as well, whether it succeeded or not.
    DeleteFileNowOrAtRestart(file.c_str());
  });
  ForEachEntryBackwards(historyKey, HISTORY_DEST_DIR,
                        [this](const std::string& directory) { DeleteDirectory(directory.c_str(), true, m_log); });
  // Created directories are removed without their contents, so a directory still holding other
  // files is not removed.
  ForEachEntryBackwards(historyKey, HISTORY_DIR,
                        [this](const std::string& directory) { DeleteDirectory(directory.c_str(), false, m_log); });
  ForEachEntryBackwards(historyKey, HISTORY_SHORTCUT,
                        [](const std::string& shortcut) { DeleteFileAndEmptiedFolders(shortcut.c_str()); });
  if (deleteProgram) {
    char program[MAX_PATH];
    // A length of MAX_PATH means the path was cut short, so only a complete path is deleted.
    const DWORD length = GetModuleFileNameA(nullptr, program, MAX_PATH);
    if (length > 0 && length < MAX_PATH) DeleteFileNowOrAtRestart(program);
  }
}

#include "fileops/InstallHistory.h"

#include "app/OsIdentity.h"
#include "profile/Registry.h"

#include <cstdio>
#include <string>

namespace {

struct KindNames {
  const char* count;
  const char* entry;
};

const KindNames kKinds[] = {
    {"NumOfFiles", "File%d"},         {"NumOfDirs", "Dir%d"},          {"NumOfKeys", "Key%d"},
    {"NumOfValues", "Value%d"},       {"NumOfShortcuts", "Shortcut%d"}, {"NumOfDestDirs", "DestDir%d"},
};

std::string EntryName(int kind, DWORD index) {
  char name[32];
  std::snprintf(name, sizeof name, kKinds[kind].entry, static_cast<int>(index));
  return name;
}

}  // namespace

const char* HistoryCountName(int kind) { return kind >= 0 && kind <= 5 ? kKinds[kind].count : nullptr; }

const char* HistoryEntryFormat(int kind) { return kind >= 0 && kind <= 5 ? kKinds[kind].entry : nullptr; }

bool RecordHistory(const char* text, int kind, const char* historyKey) {
  if (kind < 0 || kind > 5 || text == nullptr || historyKey == nullptr || *historyKey == '\0') return false;
  const std::string entry = kind == HISTORY_FILE && Is64BitWindows() ? ToWow64SystemView(text) : std::string(text);
  DWORD count = 0;
  if (CRegistry::GetValue(historyKey, kKinds[kind].count, &count, HKEY_LOCAL_MACHINE) != ERROR_SUCCESS) count = 0;
  if (CRegistry::SetValue(historyKey, EntryName(kind, count).c_str(), entry.c_str(), HKEY_LOCAL_MACHINE) !=
      ERROR_SUCCESS)
    return false;
  return CRegistry::SetValue(historyKey, kKinds[kind].count, count + 1, HKEY_LOCAL_MACHINE) == ERROR_SUCCESS;
}

bool MoveHistory(const char* sourceKey, const char* targetKey) {
  if (sourceKey == nullptr || targetKey == nullptr || *sourceKey == '\0' || *targetKey == '\0') return false;
  bool moved = true;
  for (int kind : {HISTORY_VALUE, HISTORY_KEY, HISTORY_FILE, HISTORY_DIR, HISTORY_DEST_DIR, HISTORY_SHORTCUT}) {
    DWORD count = 0;
    if (CRegistry::GetValue(sourceKey, kKinds[kind].count, &count, HKEY_LOCAL_MACHINE) != ERROR_SUCCESS) continue;
    for (DWORD i = 0; i < count; ++i) {
      char text[CRegistry::kMaxString];
      if (CRegistry::GetValue(sourceKey, EntryName(kind, i).c_str(), text, HKEY_LOCAL_MACHINE) != ERROR_SUCCESS)
        continue;
      if (!RecordHistory(text, kind, targetKey)) moved = false;
    }
  }
  CRegistry::DeleteKey(sourceKey, false, HKEY_LOCAL_MACHINE);
  return moved;
}

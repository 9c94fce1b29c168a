/*
 * Checks and reshapes the printer settings page's input without any window. Names are split from
 * packed lists and cleared of refused characters; CollectSettingRows refuses clashing printer
 * names before it makes share names unique, and ApplySettingRow then copies each accepted row into
 * its record.
 */
#include "printer/PrinterSettingRules.h"

#include "profile/Mbcs.h"
#include "profile/TextUtil.h"

#include <cstring>

std::vector<std::string> UnpackNames(const char* names, size_t size) {
  std::vector<std::string> list;
  size_t pos = 0;
  // The 6 bytes "a\0bc\0\0" give {"a", "bc"}: pos goes 0, 2, 5 and the empty name at 5 ends the
  // loop; strnlen keeps a last name without its NUL inside size.
  while (pos < size && names[pos] != '\0') {
    const size_t length = strnlen(names + pos, size - pos);
    list.emplace_back(names + pos, length);
    pos += length + 1;
  }
  return list;
}

bool RemoveRefusedChars(std::string& text, const char* refused) {
  std::string kept;
  bool removed = false;
  for (size_t pos = 0; pos < text.size();) {
    const size_t next = mbcs::Next(text.c_str(), pos);
    // Only single-byte characters are compared, so a trail byte of a double-byte character that
    // equals a refused one is kept.
    if (next == pos + 1 && std::strchr(refused, text[pos]) != nullptr) {
      removed = true;
    } else {
      kept.append(text, pos, next - pos);
    }
    pos = next;
  }
  if (removed) text = kept;
  return removed;
}

namespace {

bool IsTaken(const std::string& name, const std::vector<std::string>& taken) {
  for (const std::string& other : taken) {
    if (mbcs::EqualNoCase(name.c_str(), other.c_str())) return true;
  }
  return false;
}

}  // namespace

std::string UniqueShareName(const std::string& typed, const std::vector<std::string>& taken) {
  // A name of 8, the longest a share name may be, gives up its last
  // character for the counter.
  const size_t keep = typed.size() == 8 ? mbcs::CutLength(typed.c_str(), typed.size(), 7) : typed.size();
  std::string name = typed;
  // Every round takes a new counter and each name of taken can match one
  // counter at most, so this ends after taken.size() + 1 rounds.
  for (int counter = 1; IsTaken(name, taken); ++counter) name = typed.substr(0, keep) + std::to_string(counter);
  return name;
}

SettingRefusal CollectSettingRows(std::vector<SETTING_ROW>& rows, const std::vector<PRINTER_RECORD>& records,
                                  const std::function<bool(const std::string&)>& printerExists, int* refusedRow) {
  *refusedRow = -1;
  for (SETTING_ROW& row : rows) {
    TrimBlanks(row.printerName);
    TrimBlanks(row.shareName);
  }
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t other = r + 1; other < rows.size(); ++other) {
      if (mbcs::EqualNoCase(rows[r].printerName.c_str(), rows[other].printerName.c_str())) {
        *refusedRow = static_cast<int>(other);
        return SettingRefusal::kSameNames;
      }
    }
  }
  for (size_t r = 0; r < rows.size(); ++r) {
    const std::string& name = rows[r].printerName;
    const std::string own = r < records.size() ? records[r].printerName : std::string();
    // Empty names and the row's own printer name are never refused here, and an empty
    // printerExists skips the system check.
    if (!name.empty() && !mbcs::EqualNoCase(name.c_str(), own.c_str()) && printerExists && printerExists(name)) {
      *refusedRow = static_cast<int>(r);
      return SettingRefusal::kNameTaken;
    }
  }
  std::vector<std::string> taken;
  for (SETTING_ROW& row : rows) {
    // Rows not shared or without a share name neither change nor reserve a name.
    if (!row.share || row.shareName.empty()) continue;
    row.shareName = UniqueShareName(row.shareName, taken);
    taken.push_back(row.shareName);
  }
  return SettingRefusal::kNone;
}

bool ApplySettingRow(const SETTING_ROW& row, PRINTER_RECORD& record) {
  bool share = row.share;
  if (share && row.shareName.empty() && record.shareName.empty()) share = false;
  record.makeDefault = row.makeDefault;
  record.share = share;
  if (!row.printerName.empty()) record.printerName = row.printerName;
  if (!row.port.empty()) {
    // setPort is only set here, never cleared; a port differing only in case is stored but does
    // not set it.
    if (!mbcs::EqualNoCase(row.port.c_str(), record.port.c_str())) record.setPort = true;
    record.port = row.port;
  }
  if (share && !row.shareName.empty()) record.shareName = row.shareName;
  return share;
}

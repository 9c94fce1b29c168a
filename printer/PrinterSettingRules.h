// The rules of the printer settings page that need no window: which
// characters a name may hold, when the page is refused, how share names are
// made unique and how a row's choice goes into its printer record.
#pragma once

#include "printer/MyPrinter.h"

#include <functional>
#include <string>
#include <vector>

// Characters the spooler or the network cannot take in these names.
constexpr char kRefusedInShareName[] = ",/\\";
constexpr char kRefusedInPrinterName[] = "!,\\";

// What one row of the page holds when Next is clicked.
struct SETTING_ROW {
  std::string printerName;
  std::string port;
  bool makeDefault = false;
  bool share = false;
  std::string shareName;
};

// The names of a packed list of size bytes (each NUL-terminated, an empty
// name ends it); a last name without its NUL ends at the buffer's end.
std::vector<std::string> UnpackNames(const char* names, size_t size);

// Removes every character of refused from text; a double-byte character is
// never split or taken for one of them. True when something was removed.
bool RemoveRefusedChars(std::string& text, const char* refused);

// typed, or, while it equals (without regard to case) one of taken, its
// first characters (7 of a name of 8, else all) followed by a counter from 1.
std::string UniqueShareName(const std::string& typed, const std::vector<std::string>& taken);

// Why the page cannot go on.
enum class SettingRefusal { kNone, kSameNames, kNameTaken };

// Trims the rows' names, then checks them against each other and the
// system: two rows with one printer name (any case), or a row named after
// a printer that exists and is not the row's own (its record's printer
// name), refuse the page. Only then are the share names of the shared rows
// made unique, each against the rows above it. records[r] is row r's
// record. refusedRow gets the row that refused, or -1.
SettingRefusal CollectSettingRows(std::vector<SETTING_ROW>& rows, const std::vector<PRINTER_RECORD>& records,
                                  const std::function<bool(const std::string&)>& printerExists, int* refusedRow);

// Puts a collected row into its record. A shared row without a share name
// keeps the record's; with none there either it is not shared. A new port
// (any case) sets the set-port flag. True when the printer is shared.
bool ApplySettingRow(const SETTING_ROW& row, PRINTER_RECORD& record);

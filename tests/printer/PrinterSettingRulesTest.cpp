// The rules of the printer settings page without its windows: refused
// characters, unique share names, the checks that refuse the page and how a
// row goes into its printer record.
#include "printer/PrinterSettingRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each case runs RemoveRefusedChars on its own copy and checks two things: the return, which is
// true only when something was dropped, and the text that is left. The printer set drops '!', ','
// and '\\' but keeps '/'. The share set drops ',', '/' and '\\' but keeps '!'.
TEST(PrinterSettingRulesTest, RefusedCharactersAreRemovedAndTheRestKept) {
  struct Case {
    const char* text;
    const char* refused;
    const char* kept;
    bool removed;
  };
  const Case cases[] = {
      {"Office,Printer", kRefusedInPrinterName, "OfficePrinter", true},
      {"!Laser\\2,", kRefusedInPrinterName, "Laser2", true},
      {"Front/Desk", kRefusedInPrinterName, "Front/Desk", false},  // a slash is fine in a printer name
      {"SH,A/R\\E", kRefusedInShareName, "SHARE", true},
      {"SHARE!", kRefusedInShareName, "SHARE!", false},
      {",,,", kRefusedInShareName, "", true},
      {"", kRefusedInPrinterName, "", false},
  };
  for (const Case& c : cases) {
    // RemoveRefusedChars edits its argument in place, so every case starts from a fresh
    // std::string built from the literal.
    std::string text = c.text;
    EXPECT_EQ(RemoveRefusedChars(text, c.refused), c.removed) << c.text;
    EXPECT_EQ(text, c.kept) << c.text;
  }
}

// Names are compared without regard to case against the whole taken list, and the counter climbs
// from 1 until nothing clashes. For NAME against {NAME1, NAME}, NAME clashes, then NAME1 clashes,
// and NAME2 is free, so the order of the list does not change the answer. An 8-character name
// loses its last character before the digit, so PRINTERS becomes PRINTER1 and the result still has
// 8 characters.
TEST(PrinterSettingRulesTest, ShareNamesGetACounterWhileTheyCollide) {
  struct Case {
    const char* typed;
    std::vector<std::string> taken;
    const char* unique;
  };
  const Case cases[] = {
      {"NAME", {}, "NAME"},
      {"NAME", {"OTHER"}, "NAME"},
      {"NAME", {"name"}, "NAME1"},  // without regard to case
      {"NAME", {"NAME", "NAME1"}, "NAME2"},
      {"NAME", {"NAME1", "NAME"}, "NAME2"},    // the search starts again after each clash
      {"PRINTERS", {"PRINTERS"}, "PRINTER1"},  // 8 characters: cut to 7 first
      {"PRINTERS", {"PRINTERS", "PRINTER1"}, "PRINTER2"},
      {"PRINTER", {"PRINTER"}, "PRINTER1"},  // 7 characters keep them all
      {"LP", {"LP", "LP1", "LP2", "LP3"}, "LP4"},
  };
  for (const Case& c : cases) EXPECT_EQ(UniqueShareName(c.typed, c.taken), c.unique) << c.typed;
}

// Only the printer name, share name and port are set. LPT1: is the port that the ApplySettingRow
// cases expect a record to keep when its row gives none.
PRINTER_RECORD Record(const char* printerName, const char* shareName = "", const char* port = "LPT1:") {
  PRINTER_RECORD record;
  record.printerName = printerName;
  record.shareName = shareName;
  record.port = port;
  return record;
}

// Port and makeDefault are left at SETTING_ROW's defaults; cases that need them set them after the
// call.
SETTING_ROW Row(const char* name, bool share = false, const char* shareName = "") {
  SETTING_ROW row;
  row.printerName = name;
  row.share = share;
  row.shareName = shareName;
  return row;
}

// Refusal stops at the first bad row and reports its index. Row names are compared trimmed and
// without regard to case, so " halvorn a\t" matches row 0. A row may keep the system name of its
// own record, records[i]. It may not take another record's name or the name of any other system
// printer, which exists reports.
TEST(PrinterSettingRulesTest, CollectingRefusesSameNamesAndNamesOfOtherPrinters) {
  const std::vector<std::string> system = {"Accounting", "Halvorn A"};
  // The lookup matches exactly, so the case folding in the kSameNames case must come from
  // CollectSettingRows, not from this lambda.
  const auto exists = [&system](const std::string& name) {
    for (const std::string& printer : system)
      if (printer == name) return true;
    return false;
  };
  const std::vector<PRINTER_RECORD> records = {Record("Halvorn A"), Record("Halvorn B")};
  struct Case {
    std::vector<SETTING_ROW> rows;
    SettingRefusal refusal;
    int refusedRow;
  };
  const Case cases[] = {
      {{Row("Halvorn A"), Row("Halvorn B")}, SettingRefusal::kNone, -1},  // its own name stays allowed
      {{Row("Halvorn A"), Row(" halvorn a\t")}, SettingRefusal::kSameNames, 1},
      {{Row("Halvorn B"), Row("Halvorn A")}, SettingRefusal::kNameTaken, 1},  // row 1's is row 0's printer
      {{Row("Front"), Row("Accounting")}, SettingRefusal::kNameTaken, 1},
      {{Row("Front"), Row("Back")}, SettingRefusal::kNone, -1},
  };
  for (const Case& c : cases) {
    std::vector<SETTING_ROW> rows = c.rows;
    // The starting value is 7, which no case expects, so each case proves the function writes
    // refusedRow, and writes -1 when nothing is refused.
    int refusedRow = 7;
    EXPECT_EQ(CollectSettingRows(rows, records, exists, &refusedRow), c.refusal) << c.rows[1].printerName;
    EXPECT_EQ(refusedRow, c.refusedRow) << c.rows[1].printerName;
  }
}

// A nullptr for exists is accepted. A page that passes writes trimmed names back to the rows and
// makes share names unique in row order. Row 1's "NAME " trims to NAME, clashes with row 0 and
// becomes NAME1. Row 2 is not shared, so its NAME is left alone. Row 3 becomes NAME2, and the
// empty name of row 4 stays empty.
TEST(PrinterSettingRulesTest, CollectingTrimsAndMakesSharedNamesUnique) {
  const std::vector<PRINTER_RECORD> records = {Record("A"), Record("B"), Record("C"), Record("D"), Record("E")};
  std::vector<SETTING_ROW> rows = {Row(" A ", true, "NAME"), Row("B", true, "NAME "), Row("C", false, "NAME"),
                                   Row("D", true, "NAME"), Row("E", true, "")};
  int refusedRow = 0;
  ASSERT_EQ(CollectSettingRows(rows, records, nullptr, &refusedRow), SettingRefusal::kNone);
  EXPECT_EQ(rows[0].printerName, "A");
  EXPECT_EQ(rows[0].shareName, "NAME");
  EXPECT_EQ(rows[1].shareName, "NAME1");
  EXPECT_EQ(rows[2].shareName, "NAME");  // not shared: takes no name
  EXPECT_EQ(rows[3].shareName, "NAME2");
  EXPECT_EQ(rows[4].shareName, "");
}

// Share names are renamed only on a page that passes. A refusal must leave row 1's NAME as typed,
// although it clashes with row 0.
TEST(PrinterSettingRulesTest, RefusedPagesLeaveTheShareNamesAsTyped) {
  const std::vector<PRINTER_RECORD> records = {Record("A"), Record("B")};
  std::vector<SETTING_ROW> rows = {Row("Same", true, "NAME"), Row("same", true, "NAME")};
  int refusedRow = -1;
  EXPECT_EQ(CollectSettingRows(rows, records, nullptr, &refusedRow), SettingRefusal::kSameNames);
  EXPECT_EQ(rows[1].shareName, "NAME");
}

// The return and record.share tell whether the record ends shared, and makeDefault is copied as
// given. An empty name or port keeps the record's value. A shared row without a share name keeps
// the record's share name, or ends unshared when the record has none either. A port that equals
// the record's without regard to case is copied but leaves setPort false, as "lpt1:" against
// "LPT1:" shows.
TEST(PrinterSettingRulesTest, ApplyingARowFillsItsRecord) {
  struct Case {
    const char* what;
    PRINTER_RECORD record;
    SETTING_ROW row;
    bool shared;
    const char* printerName;
    const char* shareName;
    const char* port;
    bool setPort;
  };
  SETTING_ROW renamed = Row("New name", true, "NEWSHARE");
  renamed.port = "FILE:";
  renamed.makeDefault = true;
  SETTING_ROW samePort = Row("", false);
  samePort.port = "lpt1:";
  SETTING_ROW noPort = Row("P");
  const Case cases[] = {
      {"all given", Record("Old", "OLD"), renamed, true, "New name", "NEWSHARE", "FILE:", true},
      {"shared without a name keeps the table's", Record("Old", "OLD"), Row("Old", true, ""), true, "Old", "OLD",
       "LPT1:", false},
      {"shared without any name is not shared", Record("Old", ""), Row("Old", true, ""), false, "Old", "",
       "LPT1:", false},
      {"not shared keeps the table's name", Record("Old", "OLD"), Row("Old", false, ""), false, "Old", "OLD",
       "LPT1:", false},
      {"empty name and the same port in another case", Record("Old"), samePort, false, "Old", "", "lpt1:", false},
      {"no port keeps the table's", Record("Old"), noPort, false, "P", "", "LPT1:", false},
  };
  for (const Case& c : cases) {
    // ApplySettingRow changes the record, so each case works on a copy of its starting record.
    PRINTER_RECORD record = c.record;
    EXPECT_EQ(ApplySettingRow(c.row, record), c.shared) << c.what;
    EXPECT_EQ(record.share, c.shared) << c.what;
    EXPECT_EQ(record.makeDefault, c.row.makeDefault) << c.what;
    EXPECT_EQ(record.printerName, c.printerName) << c.what;
    EXPECT_EQ(record.shareName, c.shareName) << c.what;
    EXPECT_EQ(record.port, c.port) << c.what;
    EXPECT_EQ(record.setPort, c.setPort) << c.what;
  }
}

// The names are NUL-terminated. Reading stops at the first empty name, so LPT2: after the double
// NUL is never returned. sizeof packed counts the literal's closing NUL.
TEST(PrinterSettingRulesTest, PackedNamesAreReadUpToTheEmptyOneOrTheBufferEnd) {
  const char packed[] = "LPT1:\0FILE:\0\0LPT2:";
  EXPECT_EQ(UnpackNames(packed, sizeof packed), (std::vector<std::string>{"LPT1:", "FILE:"}));
  // The last name has no terminator here, and reading up to the buffer's end still returns it as
  // "BC".
  const char unterminated[4] = {'A', '\0', 'B', 'C'};
  EXPECT_EQ(UnpackNames(unterminated, sizeof unterminated), (std::vector<std::string>{"A", "BC"}));
}

}  // namespace

// The printer table and the spooler operations, against Wine's spooler with
// a printer driver and printers of the test's own on FILE: and LPT1:, all
// deleted afterwards.
#include "printer/MyPrinter.h"

#include "app/InstallEnv.h"
#include "app/Log.h"
#include "app/OsIdentity.h"
#include "app/SystemUtil.h"
#include "fileops/FileEngine.h"
#include "printer/ExternalFnt.h"
#include "printer/PrinterHandle.h"
#include "support/TestPrinterDriver.h"
#include "support/MediumEnvironment.h"
#include "support/TestMedium.h"
#include "profile/Win32Holders.h"

#include <windows.h>
#include <winspool.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// The spooler header's SetPort (SetPortA) would rename CInstallEnv::SetPort here.
#undef SetPort

using testing_support::FileExists;
using testing_support::ReadFileBytes;

namespace {

// Records the diagnosis calls; the other helpers stay missing.
class DiagnosisRecorder : public CExternalFnt {
 public:
  // Records the arguments joined with '|', the flag last, and reports 0. No other helper is
  // overridden, and the tests load no library for it.
  int DiagnosisEx(const char* mfg, const char* printer, const char* mdl, const char* vidpid, int flag) override {
    calls.push_back(std::string(mfg) + "|" + printer + "|" + mdl + "|" + vidpid + "|" + std::to_string(flag));
    return 0;
  }
  std::vector<std::string> calls;
};

// A snapshot of one spooler printer. exists stays false when the printer cannot be opened or its
// level 2 data cannot be read.
struct PrinterState {
  bool exists = false;
  std::string port;
  std::string shareName;
  DWORD attributes = 0;
};

PrinterState ReadPrinter(const std::string& name) {
  PrinterState state;
  HANDLE raw = nullptr;
  // Opened with no defaults, for reading. UniquePrinter closes the handle on every return after
  // this.
  if (!OpenPrinterA(const_cast<char*>(name.c_str()), &raw, nullptr)) return state;
  UniquePrinter printer(raw);
  DWORD needed = 0;
  GetPrinterA(printer.get(), 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed, 0);
  if (needed == 0 || !GetPrinterA(printer.get(), 2, buffer.data(), needed, &needed)) return state;
  const auto* info = reinterpret_cast<const PRINTER_INFO_2A*>(buffer.data());
  state.exists = true;
  // A null port or share pointer becomes an empty string.
  state.port = info->pPortName != nullptr ? info->pPortName : "";
  state.shareName = info->pShareName != nullptr ? info->pShareName : "";
  state.attributes = info->Attributes;
  return state;
}

// The names of a packed list (each NUL-terminated, an empty name ends it).
std::vector<std::string> Unpack(const char* names) {
  std::vector<std::string> list;
  for (const char* name = names; *name != '\0'; name += std::strlen(name) + 1) list.emplace_back(name);
  return list;
}

bool Contains(const std::vector<std::string>& list, const std::string& name) {
  for (const std::string& entry : list) {
    if (entry == name) return true;
  }
  return false;
}

bool WriteWhole(const std::string& path, const std::string& bytes) {
  // Creates or truncates the file with no sharing. The handle closes when WriteWhole returns.
  UniqueHandle file(
      CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  // True only when every byte was written.
  return file && WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size();
}

std::string SystemDefault() {
  char name[MAX_PATH] = {};
  DWORD size = MAX_PATH;
  return GetDefaultPrinterA(name, &size) ? name : "";
}

// Each test's printers, driver and files carry the process id in their names so they do not meet
// those of another run. All are recorded so TearDown can delete them and set back the default.
class MyPrinterTest : public ::testing::Test, protected testing_support::MediumEnvironment {
 protected:
  void SetUp() override {
    m_unique = std::to_string(GetCurrentProcessId());
    m_originalDefault = SystemDefault();
  }

  void TearDown() override {
    // The table goes first, before the printers and driver it was working on are deleted.
    printers.reset();
    for (const std::string& name : m_printers) {
      // PRINTER_DEFAULTSA takes a non-const char*, hence the writable array. Full access is asked
      // for because DeletePrinter needs it.
      char dataType[] = "RAW";
      PRINTER_DEFAULTSA defaults = {dataType, nullptr, PRINTER_ALL_ACCESS};
      HANDLE raw = nullptr;
      if (OpenPrinterA(const_cast<char*>(name.c_str()), &raw, &defaults)) {
        UniquePrinter printer(raw);
        DeletePrinter(printer.get());
      }
    }
    // The driver is deleted only after its printers are gone. It stays empty when no test made a
    // printer.
    if (!m_driver.empty()) {
      DeletePrinterDriverExA(nullptr, nullptr, const_cast<char*>(m_driver.c_str()), DPD_DELETE_UNUSED_FILES, 0);
      // Wine leaves the files it copied into the driver folder.
      char folder[MAX_PATH] = {};
      // size receives the needed length. The buffer size passed is sizeof folder.
      DWORD size = 0;
      if (GetPrinterDriverDirectoryA(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(folder), sizeof folder, &size)) {
        // Wine's own PostScript driver may have been there before: it stays.
        if (m_driverFileWasCopied) DeleteFileA((std::string(folder) + "\\3\\wineps.drv").c_str());
        DeleteFileA((std::string(folder) + "\\3\\hvt" + m_unique + ".ppd").c_str());
      }
    }
    // Restored after the deletions, so a default that pointed at a deleted test printer is
    // replaced.
    if (!m_originalDefault.empty()) SetDefaultPrinterA(m_originalDefault.c_str());
    for (const std::string& file : m_placedFiles) DeleteFileA(file.c_str());
    StopEnvironment();
  }

  // Writes the data file, starts the environment, then builds the table over the environment and
  // helpers.
  void Start(const std::string& data = "") {
    medium.Data(data);
    ASSERT_TRUE(StartEnvironment());
    printers = std::make_unique<CMyPrinter>(*env, helpers);
  }

  // For example, Unique("Port") in process 1234 ends in "Port 1234".
  std::string Unique(const char* what) const { return std::string("Halvorn ") + what + " " + m_unique; }

  // A driver of the test's own on Wine's PostScript driver, whose file the
  // prefix keeps among the 64-bit drivers: the spooler loads it to ask for
  // a new printer's settings, and the loader takes Wine's own 32-bit build
  // for it.
  void AddDriver() {
    // One driver per test. Later MakePrinter calls reuse it.
    if (!m_driver.empty()) return;
    char system[MAX_PATH] = {};
    GetSystemDirectoryA(system, MAX_PATH);
    const std::string driverFile = "wineps.drv";
    char folder[MAX_PATH] = {};
    DWORD size = 0;
    ASSERT_TRUE(GetPrinterDriverDirectoryA(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(folder), sizeof folder, &size));
    // True when the driver folder's "3" subfolder had no wineps.drv before the test. Only then
    // does TearDown remove it.
    m_driverFileWasCopied = GetFileAttributesA((std::string(folder) + "\\3\\" + driverFile).c_str()) ==
                            INVALID_FILE_ATTRIBUTES;
    ASSERT_TRUE(CopyFileA((std::string(system) + "\\spool\\drivers\\x64\\3\\wineps.drv").c_str(),
                          m_driverFiles.File(driverFile).c_str(), FALSE));
    // A minimal PPD as the data file. TearDown removes the spooler's copy by this same name.
    const std::string dataFile = m_driverFiles.Write("hvt" + m_unique + ".ppd", "*PPD-Adobe: \"4.3\"\r\n");
    const std::string driverPath = m_driverFiles.File(driverFile);
    const std::string name = Unique("Driver");
    DWORD error = 0;
    ASSERT_TRUE(testing_support::AddTestPrinterDriver(name, driverPath, dataFile, &error)) << error;
    // Set only after the add succeeds, so a failed add leaves nothing for TearDown and the next
    // call tries again.
    m_driver = name;
  }

  // A printer of the test's own on port.
  std::string MakePrinter(const char* what, const char* port) {
    AddDriver();
    const std::string name = Unique(what);
    DWORD error = 0;
    // The check is EXPECT and not ASSERT, so the name is still recorded and returned after a
    // failure. The returned handle is closed at once by UniquePrinter.
    HANDLE raw = testing_support::AddTestPrinter(name, port, m_driver, &error);
    EXPECT_NE(raw, nullptr) << name << ": " << error;
    UniquePrinter printer(raw);
    m_printers.push_back(name);
    return name;
  }

  // Names the test may leave behind under another name (a rename).
  void WillDelete(const std::string& name) { m_printers.push_back(name); }
  // These files are deleted after the default is restored and before the environment stops.
  void WillDeleteFile(const std::string& path) { m_placedFiles.push_back(path); }

  // Installed and printer name start equal. The INF path comes from the item: item 3 gives
  // C:\drv\3.inf. All other fields keep their defaults.
  static PRINTER_SOURCE Source(int item, const std::string& name) {
    PRINTER_SOURCE source;
    source.itemIndex = item;
    source.installedName = name;
    source.printerName = name;
    source.infPath = "C:\\drv\\" + std::to_string(item) + ".inf";
    return source;
  }

  // Each CMyPrinter receives these helpers, so they must outlive printers, which TearDown resets
  // first.
  DiagnosisRecorder helpers;
  std::unique_ptr<CMyPrinter> printers;

 private:
  std::string m_unique;
  std::string m_originalDefault;
  std::string m_driver;
  bool m_driverFileWasCopied = false;  // the spooler's copy of the driver file is ours to remove
  // Holds the driver and PPD files before the spooler copies them.
  testing_support::TempDir m_driverFiles;
  std::vector<std::string> m_printers;
  std::vector<std::string> m_placedFiles;
};

// ---------------------------------------------------------------------------
// The table

TEST_F(MyPrinterTest, TableHoldsTenRecordsAndCutsLongTexts) {
  Start();
  // A 300-character name and a 400-character share name, both cut to 259 characters below.
  PRINTER_SOURCE longOne = Source(0, std::string(300, 'n'));
  longOne.shareName = std::string(400, 's');
  longOne.signedOs = "W7,W8";
  longOne.makeDefault = true;
  ASSERT_TRUE(printers->AddRecord(longOne));
  // Items 2, 4, ... 18, so item index and record index differ: record 9 is item 18.
  for (int item = 1; item < 10; ++item) ASSERT_TRUE(printers->AddRecord(Source(item * 2, "P" + std::to_string(item))));
  EXPECT_EQ(LogText().find("Printer Data buffer full!!!"), std::string::npos);
  // The eleventh record is refused, and only then is the full-buffer line logged.
  EXPECT_FALSE(printers->AddRecord(Source(99, "Eleventh")));
  EXPECT_NE(LogText().find("Printer Data buffer full!!!"), std::string::npos);
  EXPECT_EQ(printers->RecordCount(), 10);
  // Item 99 was refused, so no record answers for it.
  EXPECT_EQ(printers->PrinterNameOfItem(99), "");

  PRINTER_RECORD record;
  ASSERT_TRUE(printers->GetRecord(0, record));
  EXPECT_EQ(record.installedName, std::string(259, 'n'));
  EXPECT_EQ(record.shareName, std::string(259, 's'));
  EXPECT_EQ(record.signedOs, "W7,W8");
  EXPECT_EQ(record.port, env->Port());
  EXPECT_FALSE(record.setPort);  // no port came from the command line or a network page
  EXPECT_FALSE(record.installed);
  EXPECT_TRUE(record.makeDefault);
  EXPECT_EQ(record.recordIndex, 0);
  EXPECT_EQ(record.itemIndex, 0);
  ASSERT_TRUE(printers->GetRecord(9, record));
  EXPECT_EQ(record.printerName, "P9");
  EXPECT_EQ(record.itemIndex, 18);
  EXPECT_EQ(record.recordIndex, 9);

  // Outside the table: a cleared record.
  for (int index : {10, -1}) {
    EXPECT_FALSE(printers->GetRecord(index, record)) << index;
    EXPECT_EQ(record.recordIndex, -1) << index;
    EXPECT_EQ(record.printerName, "") << index;
  }

  // Written back where it came from.
  ASSERT_TRUE(printers->GetRecord(3, record));
  record.printerName = "Edited";
  record.share = true;
  ASSERT_TRUE(printers->PutRecord(record));
  EXPECT_EQ(printers->PrinterNameOfItem(6), "Edited");
  // A default-constructed record belongs to no slot and is refused.
  EXPECT_FALSE(printers->PutRecord(PRINTER_RECORD()));

  // A port given on the command line binds every new record to it.
  printers->ClearRecords();
  EXPECT_EQ(printers->RecordCount(), 0);
  EXPECT_EQ(printers->PrinterNameOfItem(0), "");
  env->SetCommandLinePort(true);
  env->SetPort("LPT2:");
  ASSERT_TRUE(printers->AddRecord(Source(5, "Bound")));
  ASSERT_TRUE(printers->GetRecord(0, record));
  EXPECT_TRUE(record.setPort);
  EXPECT_EQ(record.port, "LPT2:");
}

TEST_F(MyPrinterTest, ParameterLinesOfAnItem) {
  Start();
  struct Case {
    bool makeDefault;
    bool share;
    bool setPort;
    const char* line;
  };
  // Switch order: quoted INF, /M, /V, /L, /N, then /D only when makeDefault, /S with the share
  // name only when share, and /P last. When SetAllPorts is told false, the line carries FILE: and
  // not LPT1:.
  const Case cases[] = {
      {false, false, false,
       "\"C:\\drv\\a.inf\" /M\"Model 7\" /V\"VID_1234&PID_5678\" /L\"GR\" /N\"Office Printer\" /P\"FILE:\""},
      {true, false, false,
       "\"C:\\drv\\a.inf\" /M\"Model 7\" /V\"VID_1234&PID_5678\" /L\"GR\" /N\"Office Printer\" /D /P\"FILE:\""},
      {false, true, true,
       "\"C:\\drv\\a.inf\" /M\"Model 7\" /V\"VID_1234&PID_5678\" /L\"GR\" /N\"Office Printer\" /S\"OFFICE\" "
       "/P\"LPT1:\""},
      {true, true, true,
       "\"C:\\drv\\a.inf\" /M\"Model 7\" /V\"VID_1234&PID_5678\" /L\"GR\" /N\"Office Printer\" /D /S\"OFFICE\" "
       "/P\"LPT1:\""},
  };
  for (const Case& c : cases) {
    printers->ClearRecords();
    PRINTER_SOURCE source = Source(4, "Office Printer");
    source.infPath = "C:\\drv\\a.inf";
    source.shareName = "OFFICE";
    source.makeDefault = c.makeDefault;
    source.share = c.share;
    ASSERT_TRUE(printers->AddRecord(source));
    ASSERT_TRUE(printers->SetAllPorts("LPT1:", c.setPort));
    std::string line;
    ASSERT_TRUE(printers->InstallParameterLine(4, "GR", line));
    EXPECT_EQ(line, c.line);
    ASSERT_TRUE(printers->UninstallParameterLine(4, line));
    // The uninstall line is the quoted INF followed only by /U.
    EXPECT_EQ(line, "\"C:\\drv\\a.inf\" /U");
  }
  // Item 5 is not in the table. Both builders refuse it and leave the string as it was.
  std::string line = "untouched";
  EXPECT_FALSE(printers->InstallParameterLine(5, "GR", line));
  EXPECT_FALSE(printers->UninstallParameterLine(5, line));
  EXPECT_EQ(line, "untouched");
}

TEST_F(MyPrinterTest, TableEditsFindTheirRecords) {
  Start();
  PRINTER_SOURCE first = Source(1, "First Inst");
  first.printerName = "First";
  PRINTER_SOURCE second = Source(2, "Second Inst");
  second.printerName = "Second";
  second.makeDefault = true;
  ASSERT_TRUE(printers->AddRecord(first));
  ASSERT_TRUE(printers->AddRecord(second));

  // The name comes from the record flagged makeDefault: its printerName here, its installed name
  // for the page.
  EXPECT_EQ(printers->DefaultPrinterName(), "Second");
  EXPECT_EQ(printers->DefaultPageName(), "Second Inst");

  EXPECT_FALSE(printers->AnyInstalled());
  // MarkInstalled matches installed names without regard to case. Unknown and empty names are
  // refused.
  EXPECT_FALSE(printers->MarkInstalled("Third Inst"));
  EXPECT_FALSE(printers->MarkInstalled(""));
  EXPECT_TRUE(printers->MarkInstalled("SECOND INST"));
  EXPECT_TRUE(printers->AnyInstalled());

  // An empty port is refused. Otherwise every record takes the port, and the flag is logged as 1.
  EXPECT_FALSE(printers->SetAllPorts("", true));
  EXPECT_TRUE(printers->SetAllPorts("LPT3:", true));
  EXPECT_NE(LogText().find("Set all printer port as LPT3: , 1"), std::string::npos);
  EXPECT_EQ(printers->TablePort(), "LPT3:");
  std::string port;
  ASSERT_TRUE(printers->PortOfItem(2, port));
  EXPECT_EQ(port, "LPT3:");
  EXPECT_FALSE(printers->PortOfItem(3, port));
  // Clears each record's setPort but leaves the port in place.
  printers->ClearSetPortFlags();
  PRINTER_RECORD record;
  for (int index : {0, 1}) {
    ASSERT_TRUE(printers->GetRecord(index, record));
    EXPECT_FALSE(record.setPort) << index;
    EXPECT_EQ(record.port, "LPT3:") << index;
  }

  EXPECT_FALSE(printers->RenameInTable("Nobody", "X"));
  // Matches printerName without regard to case, so "second" finds "Second". The renamed record
  // stays the default.
  EXPECT_TRUE(printers->RenameInTable("second", "Renamed"));
  EXPECT_EQ(printers->PrinterNameOfItem(2), "Renamed");
  EXPECT_EQ(printers->DefaultPrinterName(), "Renamed");

  // Only installed records with an installed name are listed.
  std::vector<char> names(CMyPrinter::kNamesSize, 'x');
  // Packs the printerName of each installed record in table order, ending with an empty name. Here
  // only the second record is installed.
  EXPECT_EQ(printers->MyGetInstalledPrinter(names.data()), 1);
  EXPECT_EQ(Unpack(names.data()), std::vector<std::string>{"Renamed"});
  ASSERT_TRUE(printers->MarkInstalled("first inst"));
  EXPECT_EQ(printers->MyGetInstalledPrinter(names.data()), 2);
  EXPECT_EQ(Unpack(names.data()), (std::vector<std::string>{"First", "Renamed"}));
  // "First\0Renamed\0" is 14 characters: a buffer of 14 has no room for the end.
  EXPECT_EQ(printers->MyGetInstalledPrinter(names.data(), 15), 2);
  EXPECT_EQ(LogText().find("CMyPrinter-MyGetInstalledPrinter"), std::string::npos);
  EXPECT_EQ(printers->MyGetInstalledPrinter(names.data(), 14), -1);
  // The log text holds "/r/n" literally, as checked here.
  EXPECT_NE(LogText().find("\t\tCMyPrinter-MyGetInstalledPrinter The buffer size is small/r/n"), std::string::npos);

  printers->ClearRecords();
  ASSERT_TRUE(printers->AddRecord(first));
  // Without a default record the page uses the first printer's name.
  EXPECT_EQ(printers->DefaultPrinterName(), "");
  EXPECT_EQ(printers->DefaultPageName(), "First");
}

TEST_F(MyPrinterTest, DefaultByAttributesNeedsTheDefaultBitAlone) {
  char a[] = "A";
  char b[] = "B";
  char c[] = "C";
  struct Case {
    DWORD attributes[3];
    const char* found;
  };
  // The first printer whose Attributes equal PRINTER_ATTRIBUTE_DEFAULT alone wins. Row 2 gives C
  // because A also has SHARED set. Row 3 has no exact match, so the result is empty.
  const Case cases[] = {
      {{0, PRINTER_ATTRIBUTE_DEFAULT, PRINTER_ATTRIBUTE_DEFAULT}, "B"},
      {{PRINTER_ATTRIBUTE_DEFAULT | PRINTER_ATTRIBUTE_SHARED, 0, PRINTER_ATTRIBUTE_DEFAULT}, "C"},
      {{PRINTER_ATTRIBUTE_DEFAULT | PRINTER_ATTRIBUTE_LOCAL, PRINTER_ATTRIBUTE_LOCAL, PRINTER_ATTRIBUTE_SHARED}, ""},
      {{PRINTER_ATTRIBUTE_DEFAULT, PRINTER_ATTRIBUTE_DEFAULT, 0}, "A"},
  };
  for (const Case& test : cases) {
    PRINTER_INFO_2A infos[3] = {};
    infos[0].pPrinterName = a;
    infos[1].pPrinterName = b;
    infos[2].pPrinterName = c;
    for (int i = 0; i < 3; ++i) infos[i].Attributes = test.attributes[i];
    EXPECT_EQ(CMyPrinter::FindDefaultByAttributes(infos, 3), test.found) << test.found;
  }
  // A null array gives an empty name whatever the count.
  EXPECT_EQ(CMyPrinter::FindDefaultByAttributes(nullptr, 3), "");
}

// ---------------------------------------------------------------------------
// The spooler

TEST_F(MyPrinterTest, PortAndShareChangeTheRealPrinter) {
  Start();
  const std::string name = MakePrinter("Port", "FILE:");
  ASSERT_TRUE(ReadPrinter(name).exists);

  EXPECT_TRUE(printers->MySetPrinterPort(name.c_str(), "LPT1:"));
  EXPECT_EQ(ReadPrinter(name).port, "LPT1:");
  EXPECT_NE(LogText().find("Set " + name + " Printer port as LPT1: successfully!"), std::string::npos);

  EXPECT_TRUE(printers->MySharePrinter(name.c_str(), "HVSHARE"));
  // Sharing keeps the port set just before and turns on the shared attribute.
  const PrinterState shared = ReadPrinter(name);
  EXPECT_EQ(shared.shareName, "HVSHARE");
  EXPECT_NE(shared.attributes & PRINTER_ATTRIBUTE_SHARED, 0u);
  EXPECT_EQ(shared.port, "LPT1:");
  const std::string text = LogText();
  const size_t before = text.find("Share Printer " + name + " with share name HVSHARE");
  const size_t after = text.find("Share " + name + " Printer with HVSHARE share name successfully!");
  ASSERT_NE(before, std::string::npos);
  ASSERT_NE(after, std::string::npos);
  // The share request is logged before its success line.
  EXPECT_LT(before, after);

  // Refused without the spooler: nothing is logged, the printer stays.
  const size_t logSize = LogText().size();
  EXPECT_FALSE(printers->MySetPrinterPort(name.c_str(), ""));
  EXPECT_FALSE(printers->MySetPrinterPort("", "FILE:"));
  EXPECT_FALSE(printers->MySharePrinter(name.c_str(), ""));
  EXPECT_EQ(LogText().size(), logSize);
  EXPECT_EQ(ReadPrinter(name).port, "LPT1:");

  // A printer the spooler does not know: logged with its name and the system's text.
  const std::string missing = Unique("Missing");
  EXPECT_FALSE(printers->MySetPrinterPort(missing.c_str(), "FILE:"));
  EXPECT_FALSE(printers->MySharePrinter(missing.c_str(), "X"));
  EXPECT_FALSE(printers->MySetPrinterName(missing.c_str(), "Other"));
  const std::string failures = LogText();
  EXPECT_NE(failures.find("OpenPrinter (" + missing + ")"), std::string::npos);
  EXPECT_NE(failures.find("Error Code = 1801 :"), std::string::npos);  // invalid printer name
  // The failure is logged at OpenPrinter, and no "Set ... Printer" line follows for the missing
  // printer.
  EXPECT_EQ(failures.find("Set " + missing + " Printer"), std::string::npos);
}

TEST_F(MyPrinterTest, DefaultPrinterIsSetAndFound) {
  Start();
  const std::string first = MakePrinter("Default A", "FILE:");
  const std::string second = MakePrinter("Default B", "LPT1:");

  // Each printer becomes the default in turn. The system, the table's getter and the log must
  // agree each time.
  for (const std::string& name : {first, second}) {
    EXPECT_TRUE(printers->MySetDefaultPrinter(name.c_str())) << name;
    EXPECT_EQ(SystemDefault(), name);
    std::string found;
    EXPECT_TRUE(printers->MyGetDefaultPrinter(found));
    EXPECT_EQ(found, name);
    EXPECT_NE(LogText().find("Set Default Printer (" + name + ") Success"), std::string::npos);
  }
  // A new table notes the default of its time.
  EXPECT_EQ(CMyPrinter(*env, helpers).SystemDefaultPrinter(), second);

  const std::string missing = Unique("Missing");
  EXPECT_FALSE(printers->MySetDefaultPrinter(missing.c_str()));
  EXPECT_FALSE(printers->MySetDefaultPrinter(""));
  // Both refusals leave the last default, second, in place.
  EXPECT_EQ(SystemDefault(), second);
  const std::string text = LogText();
  EXPECT_NE(text.find("Set Default Printer (" + missing + ") fail"), std::string::npos);
  // Refused by the spooler, then by the NT 4 way: no device entry for it.
  EXPECT_NE(text.find("Set Default Printer NT (" + missing + ")"), std::string::npos);
  EXPECT_NE(text.find("Get Value Fail (Software\\Microsoft\\Windows NT\\CurrentVersion\\Devices , " + missing + ")"),
            std::string::npos);
}

TEST_F(MyPrinterTest, RenameAsksTheSpoolerOnlyForAnotherName) {
  Start();
  // Equal without regard to case: done, with no spooler call (which would
  // fail and log for this unknown printer).
  const std::string missing = Unique("Missing");
  // The same name in upper case.
  std::string upper = missing;
  for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  const size_t logSize = LogText().size();
  // Names equal without regard to case give true with no spooler call, so the log length stays the
  // same.
  EXPECT_TRUE(printers->MySetPrinterName(missing.c_str(), upper.c_str()));
  EXPECT_EQ(LogText().size(), logSize);
  EXPECT_FALSE(printers->MySetPrinterName("", "X"));
  EXPECT_FALSE(printers->MySetPrinterName(missing.c_str(), ""));
  EXPECT_EQ(LogText().size(), logSize);

  // Wine takes a rename through SetPrinter as a success and keeps the old
  // name, so this checks what was asked and logged, and that the printer
  // is still there under one of the two names.
  const std::string name = MakePrinter("Rename", "FILE:");
  const std::string newName = Unique("Renamed");
  // Scheduled before the rename so TearDown deletes whichever of the two names survives. Opening
  // the other one just fails.
  WillDelete(newName);
  EXPECT_TRUE(printers->MySetPrinterName(name.c_str(), newName.c_str()));
  EXPECT_NE(LogText().find("Set " + name + " Printer name as " + newName + " successfully!"), std::string::npos);
  EXPECT_TRUE(ReadPrinter(name).exists || ReadPrinter(newName).exists);
}

TEST_F(MyPrinterTest, PrinterAndPortLists) {
  Start();
  const std::string first = MakePrinter("List A", "FILE:");
  const std::string second = MakePrinter("List B", "LPT1:");

  std::vector<char> names(CMyPrinter::kNamesSize, 'x');
  const int count = printers->MyGetPrinterInPC(names.data());
  const std::vector<std::string> listed = Unpack(names.data());
  EXPECT_EQ(count, static_cast<int>(listed.size()));
  EXPECT_TRUE(Contains(listed, first));
  EXPECT_TRUE(Contains(listed, second));

  // A buffer one short of the whole list: the last name would reach its end.
  size_t whole = 0;
  for (const std::string& name : listed) whole += name.size() + 1;
  EXPECT_EQ(printers->MyGetPrinterInPC(names.data(), whole + 1), count);
  EXPECT_EQ(LogText().find("CMyPrinter-MyGetPrinterInPC"), std::string::npos);
  EXPECT_EQ(printers->MyGetPrinterInPC(names.data(), whole), -1);
  EXPECT_NE(LogText().find("\t\tCMyPrinter-MyGetPrinterInPC The buffer size is small/r/n"), std::string::npos);

  DWORD portCount = 0;
  // Reuses the same buffer for the packed port list, and the count must match the names unpacked.
  ASSERT_TRUE(printers->MyEnumPorts(names.data(), portCount));
  const std::vector<std::string> ports = Unpack(names.data());
  EXPECT_EQ(portCount, ports.size());
  EXPECT_TRUE(Contains(ports, "FILE:"));
  EXPECT_TRUE(Contains(ports, "LPT1:"));
  for (const std::string& port : ports) {
    std::string upper = port;
    for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(upper.find("COM"), std::string::npos) << port;
  }
  // The spooler has COM ports, so something was left out.
  DWORD needed = 0;
  DWORD all = 0;
  EnumPortsA(nullptr, 1, nullptr, 0, &needed, &all);
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(EnumPortsA(nullptr, 1, buffer.data(), needed, &needed, &all));
  EXPECT_GT(all, portCount);
}

TEST_F(MyPrinterTest, NameIsUsedByAnotherPrinterOrInstalledRecord) {
  Start();
  const std::string local = MakePrinter("Used", "FILE:");
  ASSERT_TRUE(printers->AddRecord(Source(0, "Installed One")));
  ASSERT_TRUE(printers->AddRecord(Source(1, "Not Installed")));
  ASSERT_TRUE(printers->MarkInstalled("Installed One"));

  std::string lower = local;
  for (char& c : lower) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  struct Case {
    std::string candidate;
    std::string own;
    bool used;
  };
  // A name is used when a local printer or an installed record has it, without regard to case,
  // unless it equals own in the same way. A record that is not installed does not count, and an
  // empty name is never used.
  const Case cases[] = {
      {lower, "Mine", true},                      // a local printer, in another case
      {local, local, false},                      // its own name
      {"INSTALLED ONE", "Mine", true},            // an installed record
      {"Installed One", "installed one", false},  // the record's own name
      {"Not Installed", "Mine", false},           // a record not installed
      {Unique("Nobody"), "Mine", false},
      {"", "Mine", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(printers->MyIsPrinterNameUsed(c.candidate.c_str(), c.own.c_str()), c.used) << c.candidate;
}

// ---------------------------------------------------------------------------
// The driver's INF

constexpr const char* kInfHead =
    "[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=Printer\r\n"
    "ClassGUID={4D36E979-E325-11CE-BFC1-08002BE10318}\r\nProvider=Halvorn\r\n";

TEST_F(MyPrinterTest, InfIsSignedWhenItsCatalogLiesBesideIt) {
  Start();
  struct Case {
    const char* name;
    const char* catalogLine;
    bool writeCatalog;
    bool isSigned;
  };
  // Signed only when the INF's CatalogFile names a file beside it. withcat.cat exists from the
  // first case on, yet the other two stay unsigned: one names missing.cat, the other names no
  // catalog.
  const Case cases[] = {
      {"withcat.inf", "CatalogFile=withcat.cat\r\n", true, true},
      {"nocatfile.inf", "CatalogFile=missing.cat\r\n", false, false},
      {"noentry.inf", "", true, false},
  };
  for (const Case& c : cases) {
    const std::string inf = medium.File(c.name);
    medium.Write(c.name, std::string(kInfHead) + c.catalogLine);
    if (c.writeCatalog) medium.Write("withcat.cat", "catalog");
    EXPECT_EQ(printers->MyIsInfSigned(inf.c_str()), c.isSigned) << c.name;
    // Each check logs the INF path in brackets together with its result.
    const std::string line = "[" + inf + "] inf is " + (c.isSigned ? "signed" : "unsigned");
    EXPECT_NE(LogText().find(line), std::string::npos) << line;
  }
  const std::string absent = medium.File("absent.inf");
  EXPECT_FALSE(printers->MyIsInfSigned(absent.c_str()));
  // A missing INF gives false and logs the failed open with its path.
  EXPECT_NE(LogText().find("Check Inf fail!!  [OpenInf(" + absent + ")]"), std::string::npos);
}

TEST_F(MyPrinterTest, InfIsPlacedInTheInfDirectory) {
  Start();
  const std::string unique = "hvt" + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(medium.File("drv").c_str(), nullptr);

  // Unsigned: the INF itself goes into the INF directory.
  const std::string plainName = unique + "p.inf";
  const std::string plain = medium.File("drv\\" + plainName);
  medium.Write("drv\\" + plainName, std::string(kInfHead) + "; plain\r\n");
  const std::string plainTarget = env->InfDirectory() + "\\" + plainName;
  WillDeleteFile(plainTarget);
  EXPECT_TRUE(printers->MyCopyInfFile(plain.c_str(), "W7"));
  // The unsigned INF's own bytes arrive in the INF directory under the same name.
  EXPECT_EQ(ReadFileBytes(plainTarget), std::string(kInfHead) + "; plain\r\n");
  EXPECT_NE(LogText().find("Copy Inf file: OS = 17,SignedOS = [W7], Current OS = [" + env->OsDefine() + "]"),
            std::string::npos);

  // Signed: the copy in the installation folder goes through SetupAPI.
  const std::string signedName = unique + "s.inf";
  const std::string catalog = "CatalogFile=" + unique + "s.cat\r\n";
  medium.Write("drv\\" + signedName, std::string(kInfHead) + catalog + "; source\r\n");
  medium.Write("drv\\" + unique + "s.cat", "catalog");
  const std::string installCopy = env->InstallDirectory() + "\\drv";
  ASSERT_TRUE(CreateDirectoryChain(installCopy.c_str()));
  // The installation folder's copy differs from the medium's only in its last comment line, so the
  // placed file shows which copy was used.
  const std::string installed = std::string(kInfHead) + catalog + "; installed\r\n";
  ASSERT_TRUE(WriteWhole(installCopy + "\\" + signedName, installed));
  ASSERT_TRUE(WriteWhole(installCopy + "\\" + unique + "s.cat", "catalog"));
  const std::string signedTarget = env->InfDirectory() + "\\" + signedName;
  WillDeleteFile(signedTarget);
  // Placing the INF may create a .PNF beside it, so that file is scheduled for deletion too.
  WillDeleteFile(env->InfDirectory() + "\\" + unique + "s.PNF");
  EXPECT_TRUE(printers->MyCopyInfFile(medium.File("drv\\" + signedName).c_str(), "")) << LogText();
  EXPECT_EQ(ReadFileBytes(signedTarget), installed);

  // A second placing finds it there: still placed.
  EXPECT_TRUE(printers->MyCopyInfFile(medium.File("drv\\" + signedName).c_str(), ""));
}

TEST_F(MyPrinterTest, UnsignedInfWithSourcePathKeepsTheDriverFilesForTheSystem) {
  Start("[OPTION]\r\nSET_SOURCE_PATH = 1\r\n");
  ASSERT_TRUE(env->Options().setSourcePath);
  const std::string drivers = env->SystemDirectory() + "\\drivers\\HalvornTests";
  // A folder left by an earlier run would make the copy check pass by itself and would be removed
  // by this test.
  ASSERT_FALSE(FileExists(drivers)) << "left by another run: " << drivers;
  const std::string name = "hvt" + std::to_string(GetCurrentProcessId()) + "u.inf";
  CreateDirectoryA(medium.File("drv").c_str(), nullptr);
  medium.Write("drv\\" + name, std::string(kInfHead));
  medium.Write("drv\\driver.dll", "driver");
  const std::string target = env->InfDirectory() + "\\" + name;
  WillDeleteFile(target);

  const bool placed = printers->MyCopyInfFile(medium.File("drv\\" + name).c_str(), "");
  const bool copied = FileExists(drivers + "\\driver.dll") && FileExists(drivers + "\\" + name);
  char source[MAX_PATH] = {};
  // One byte short of the buffer, so a value stored without its NUL still ends at the zeroed last
  // byte.
  DWORD size = sizeof source - 1;
  UniqueRegKey setup;
  // KEY_WOW64_64KEY reads the 64-bit view of the key.
  LONG read = RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Setup", 0,
                            KEY_READ | KEY_WOW64_64KEY, setup.put());
  if (read == ERROR_SUCCESS)
    read = RegQueryValueExA(setup.get(), "SourcePath", nullptr, nullptr, reinterpret_cast<BYTE*>(source), &size);
  // The results are read first and checked only after the source path and folder are restored. A
  // failed check then still leaves the machine as it was.
  RestoreSetupSourcePath();
  testing_support::RemoveTree(drivers);

  EXPECT_TRUE(placed) << LogText();
  EXPECT_TRUE(copied);
  EXPECT_EQ(ReadFileBytes(target), kInfHead);
  ASSERT_EQ(read, ERROR_SUCCESS);
  EXPECT_EQ(std::string(source), ToWow64SystemView(drivers));
}

// ---------------------------------------------------------------------------
// Applying the table

TEST_F(MyPrinterTest, ApplyingTheTableChangesTheRealPrinters) {
  Start();
  const std::string name = MakePrinter("Apply", "FILE:");
  const std::string other = MakePrinter("Apply Other", "FILE:");
  const std::string newName = Unique("Applied");
  WillDelete(newName);
  const std::string missing = Unique("Never Made");

  const std::string infName = "hvt" + std::to_string(GetCurrentProcessId()) + "a.inf";
  medium.Write(infName, std::string(kInfHead));
  const std::string infTarget = env->InfDirectory() + "\\" + infName;
  WillDeleteFile(infTarget);

  // Record 0 is installed under name, is to be renamed to newName, and is to become the shared
  // default. Record 1 asks for the same but is never marked installed. Record 2 is installed under
  // a printer that does not exist.
  PRINTER_SOURCE source = Source(0, name);
  source.printerName = newName;
  source.infPath = medium.File(infName);
  source.makeDefault = true;
  source.share = true;
  source.shareName = "APPLYSHARE";
  PRINTER_SOURCE notInstalled = Source(1, other);
  notInstalled.makeDefault = true;
  notInstalled.share = true;
  notInstalled.shareName = "NOSHARE";
  ASSERT_TRUE(printers->AddRecord(source));
  ASSERT_TRUE(printers->AddRecord(notInstalled));
  ASSERT_TRUE(printers->AddRecord(Source(2, missing)));
  ASSERT_TRUE(printers->MarkInstalled(name.c_str()));
  ASSERT_TRUE(printers->MarkInstalled(missing.c_str()));

  // The default goes to the installed record by its current name, since the rename has not
  // happened yet. Only installed records are shared, and the INF is placed in the INF directory.
  printers->ApplyDefaultAndShares();
  EXPECT_EQ(SystemDefault(), name);
  EXPECT_EQ(ReadPrinter(name).shareName, "APPLYSHARE");
  EXPECT_EQ(ReadPrinter(other).shareName, "");  // its item was not installed
  EXPECT_TRUE(FileExists(infTarget));

  // One diagnosis call per installed record, in table order, each with the record's printerName.
  // The uninstalled record is skipped.
  printers->Diagnose();
  EXPECT_EQ(helpers.calls, (std::vector<std::string>{"HalvornTests|" + newName + "|Model 7|VID_1234&PID_5678|0",
                                                     "HalvornTests|" + missing + "|Model 7|VID_1234&PID_5678|0"}));

  // The flag is set, so every record gets LPT1:, and the missing printer's attempt is logged as a
  // failure.
  ASSERT_TRUE(printers->SetAllPorts("LPT1:", true));
  printers->ApplyPortsNamesAndDefault();
  EXPECT_EQ(ReadPrinter(name).port, "LPT1:");
  EXPECT_EQ(ReadPrinter(other).port, "LPT1:");  // the port binds every record
  const std::string text = LogText();
  EXPECT_NE(text.find("Set " + missing + " printer port to LPT1: => fail"), std::string::npos);
  EXPECT_NE(text.find("Set " + name + " Printer name as " + newName + " successfully!"), std::string::npos);
  // The default goes by the new name; Wine kept the old one (see the rename
  // test), so only the request is certain here.
  EXPECT_NE(text.find("Set Default Printer (" + newName + ")"), std::string::npos);
}

}  // namespace

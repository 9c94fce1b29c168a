// Registry, copy and delete sections of the command file, run against the
// real registry (the test's own keys) and real files of the test's medium.
#include "install/SystemCommands.h"

#include "fileops/InstallHistory.h"
#include "install/CmdOperator.h"
#include "support/MediumEnvironment.h"
#include "support/TestMedium.h"
#include "support/TestSupport.h"

#include <string>

using testing_support::TestKey;

namespace {

class SystemCommandsTest : public ::testing::Test, protected testing_support::MediumEnvironment {
 protected:
  // Writes the command file onto a medium with empty data before StartEnvironment, so the file is
  // already on the medium when the environment starts; each test calls this once, before it builds
  // a CSystemCommands.
  void Start(const std::string& commands) {
    medium.Data("");
    medium.Write("data\\rorevi.cmd", commands);
    ASSERT_TRUE(StartEnvironment());
  }
  void TearDown() override { StopEnvironment(); }
  std::string Text(const std::string& path, const char* name, HKEY root) const {
    char text[CRegistry::kMaxString] = {};
    return CRegistry::GetValue(path.c_str(), name, text, root) == ERROR_SUCCESS ? text : "<none>";
  }
  DWORD Number(const std::string& path, const char* name, HKEY root) const {
    // The read's result is ignored on purpose: 999 stays when the value is missing, and the tests
    // compare against 999 to mean absent.
    DWORD value = 999;
    CRegistry::GetValue(path.c_str(), name, &value, root);
    return value;
  }
};

TEST_F(SystemCommandsTest, RegistrySectionsAddAndDeleteValuesWhereTheyApply) {
  TestKey user(HKEY_CURRENT_USER);
  const std::string app = user.Path("App");
  const std::string machine = key.Path("Machine");
  // The script mixes forms on purpose: lower-case hkcu and reg_dword, a hex and a decimal DWORD,
  // data with commas, a line with an empty value name, and a section with no KEYNAME.
  Start("[ADD_USER]\r\nROOTKEY = hkcu\r\nKEYNAME = " + app + "\r\n"
        "VALUE = REG_SZ, Name, a, b, c\r\nVALUE = REG_DWORD, Hex, 0x1F\r\nVALUE = reg_dword, Dec, 42\r\n"
        "VALUE = REG_SZ, Path, C:\\Program Files\\Halvorn\\readme\\notes.txt\r\n"
        "VALUE = REG_SZ, , skipped\r\nSUPPORTED_LANG = GR, EN\r\n"
        "[ADD_MACHINE]\r\nKEYNAME = " + machine + "\r\nVALUE = REG_SZ, Where, local machine\r\n"
        "[ADD_GERMAN_ONLY]\r\nROOTKEY = HKCU\r\nKEYNAME = " + app + "\r\nVALUE = REG_SZ, German, ja\r\n"
        "SUPPORTED_LANG = GR\r\n"
        "[ADD_NOT_ENGLISH]\r\nROOTKEY = HKCU\r\nKEYNAME = " + app + "\r\nVALUE = REG_SZ, NotEnglish, x\r\n"
        "UNSUPPORTED_LANG = en\r\n"
        "[ADD_NO_KEY]\r\nVALUE = REG_SZ, Lost, x\r\n"
        "[DEL_USER]\r\nROOTKEY = HKCU\r\nKEYNAME = " + app + "\r\nVALUE = REG_SZ, Name\r\nVALUE = Hex\r\n"
        "[DEL_MACHINE_KEY]\r\nKEYNAME = " + machine + "\r\nVALUE = REG_SZ, Nothing\r\nDELETE_KEY = 1\r\n");
  CSystemCommands commands(*env);
  EXPECT_TRUE(commands.AddRegistry("ADD_USER"));
  EXPECT_EQ(Text(app, "Name", HKEY_CURRENT_USER), "a, b, c");  // the data keeps its commas
  EXPECT_EQ(Number(app, "Hex", HKEY_CURRENT_USER), 0x1Fu);
  EXPECT_EQ(Number(app, "Dec", HKEY_CURRENT_USER), 42u);
  // A path keeps its backslashes: \r and \n in it are no line breaks.
  EXPECT_EQ(Text(app, "Path", HKEY_CURRENT_USER), "C:\\Program Files\\Halvorn\\readme\\notes.txt");
  // ADD_MACHINE gives no ROOTKEY, and its value is read back under HKEY_LOCAL_MACHINE.
  EXPECT_TRUE(commands.AddRegistry("ADD_MACHINE"));
  EXPECT_EQ(Text(machine, "Where", HKEY_LOCAL_MACHINE), "local machine");
  // Sections for another language succeed and do nothing.
  EXPECT_TRUE(commands.AddRegistry("ADD_GERMAN_ONLY"));
  EXPECT_TRUE(commands.AddRegistry("ADD_NOT_ENGLISH"));
  // Neither language-restricted section left a value, although both calls returned true.
  EXPECT_EQ(Text(app, "German", HKEY_CURRENT_USER), "<none>");
  EXPECT_EQ(Text(app, "NotEnglish", HKEY_CURRENT_USER), "<none>");
  // Broken sections fail and say why.
  EXPECT_FALSE(commands.AddRegistry("ADD_NO_KEY"));
  // An empty section name fails for adding and for deleting, and each failure writes its own log
  // line, checked below.
  EXPECT_FALSE(commands.AddRegistry(""));
  EXPECT_FALSE(commands.DeleteRegistry(""));

  // DEL_USER names Name with a type and Hex with no type; Dec is not listed and must survive.
  EXPECT_TRUE(commands.DeleteRegistry("DEL_USER"));
  EXPECT_EQ(Text(app, "Name", HKEY_CURRENT_USER), "<none>");
  EXPECT_EQ(Number(app, "Hex", HKEY_CURRENT_USER), 999u);  // a line with one field names the value
  EXPECT_EQ(Number(app, "Dec", HKEY_CURRENT_USER), 42u);
  // DELETE_KEY = 1 removes the whole Machine key, even though the listed value Nothing was never
  // written.
  EXPECT_TRUE(commands.DeleteRegistry("DEL_MACHINE_KEY"));
  EXPECT_FALSE(key.Exists("Machine"));
  const std::string log = LogText();
  EXPECT_NE(log.find("Get Add registry Key Name error!"), std::string::npos);
  EXPECT_NE(log.find("Get Add registry section error!"), std::string::npos);
  EXPECT_NE(log.find("Get Delete registry section error!"), std::string::npos);
  EXPECT_NE(log.find("Delete Key (" + machine + ") "), std::string::npos);
}

// What a registry section creates is recorded in the run's history and goes
// with it; what was there before stays.
TEST_F(SystemCommandsTest, AddedRegistryIsRecordedAndTakenBackWithoutTheUsersValues) {
  // Vendor and its value Mine exist before the run, so neither may be recorded as created by it.
  const std::string vendor = key.Path("Vendor");
  const std::string settings = key.Path("Vendor\\Product\\Settings");
  ASSERT_EQ(CRegistry::SetValue(vendor.c_str(), "Mine", "the user's", HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
  Start("[ADD_SETTINGS]\r\nKEYNAME = " + settings + "\r\nVALUE = REG_SZ, PaperSize, A4\r\n"
        "VALUE = REG_DWORD, Copies, 2\r\n"
        "[ADD_VENDOR]\r\nKEYNAME = " + vendor + "\r\nVALUE = REG_SZ, Mine, overwritten\r\nVALUE = REG_SZ, New, x\r\n");
  CSystemCommands commands(*env);
  ASSERT_TRUE(commands.AddRegistry("ADD_SETTINGS"));
  ASSERT_TRUE(commands.AddRegistry("ADD_VENDOR"));
  // A repeat of the same section must not add duplicate key or value records.
  ASSERT_TRUE(commands.AddRegistry("ADD_VENDOR"));  // a second run adds nothing new to the history
  const std::string history = env->InstallingHistoryKey();
  EXPECT_EQ(Number(history, "NumOfKeys", HKEY_LOCAL_MACHINE), 2u);  // Product, then Settings: Vendor was there
  EXPECT_EQ(Text(history, "Key0", HKEY_LOCAL_MACHINE), "HKEY_LOCAL_MACHINE\\" + key.Path("Vendor\\Product"));
  EXPECT_EQ(Text(history, "Key1", HKEY_LOCAL_MACHINE), "HKEY_LOCAL_MACHINE\\" + settings);
  // Values are numbered from 0 in the order they were created: PaperSize 0, Copies 1, New 2.
  EXPECT_EQ(Number(history, "NumOfValues", HKEY_LOCAL_MACHINE), 3u);  // PaperSize, Copies, New; never Mine
  EXPECT_EQ(Text(history, "Value2", HKEY_LOCAL_MACHINE), "HKEY_LOCAL_MACHINE\\" + vendor + "\\New");

  // Undoing the history removes the created Product subtree and the value New, but not Vendor or
  // Mine.
  CInstallHistory(log.get()).Uninstall(history.c_str());
  EXPECT_FALSE(key.Exists("Vendor\\Product"));
  EXPECT_EQ(Text(vendor, "New", HKEY_LOCAL_MACHINE), "<none>");
  EXPECT_EQ(Text(vendor, "Mine", HKEY_LOCAL_MACHINE), "overwritten");  // the user's value is not deleted
}

TEST_F(SystemCommandsTest, CopyAndDeleteSectionsWithTheirFlags) {
  // The source tree is built before Start, so the files exist when the sections run.
  ASSERT_TRUE(CreateDirectoryA(medium.File("data\\files").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA(medium.File("data\\files\\sub").c_str(), nullptr));
  medium.Write("data\\files\\driver.dll", "dll");
  medium.Write("data\\files\\notes.txt", "notes");
  medium.Write("data\\files\\sub\\deep.txt", "deep");
  const std::string out = medium.File("out");
  // The first FILE line quotes its source and keeps the default flags; the notes line turns its
  // history flag off with 0; the DIRECTORY line turns both of its flags off; the OTHER key is not
  // a copy line.
  Start("[COPY]\r\nFILE = \"" + medium.File("data\\files\\driver.dll") + "\", " + out + "\\driver.dll\r\n"
        "FILE = " + medium.File("data\\files\\notes.txt") + ", " + out + "\\notes.txt, 0\r\n"
        "DIRECTORY = " + medium.File("data\\files") + ", " + out + "\\flat, 0, 0\r\n"
        "OTHER = ignored, ignored\r\n"
        "[DELETE]\r\nFILE = " + out + "\\notes.txt\r\nDIRECTORY = " + out + "\\flat\r\n"
        "[EMPTY]\r\n");
  CSystemCommands commands(*env);
  ASSERT_TRUE(commands.CopyFiles("COPY"));
  EXPECT_EQ(testing_support::ReadFileBytes(out + "\\driver.dll"), "dll");
  EXPECT_EQ(testing_support::ReadFileBytes(out + "\\notes.txt"), "notes");
  EXPECT_EQ(testing_support::ReadFileBytes(out + "\\flat\\notes.txt"), "notes");
  EXPECT_FALSE(testing_support::FileExists(out + "\\flat\\sub"));  // subdirectory flag 0
  // Only the copy with its history flag on (the default) is in the Installing history.
  const std::string history = env->InstallingHistoryKey();
  DWORD files = 0;
  ASSERT_EQ(CRegistry::GetValue(history.c_str(), "NumOfFiles", &files, HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
  // Only driver.dll counts: the notes copy and the flat directory copy both had their history flag
  // off.
  EXPECT_EQ(files, 1u);
  char first[CRegistry::kMaxString] = {};
  CRegistry::GetValue(history.c_str(), "File0", first, HKEY_LOCAL_MACHINE);
  // The path is compared without regard to case, because the recorded path may differ from out in
  // case alone.
  EXPECT_EQ(lstrcmpiA(first, (out + "\\driver.dll").c_str()), 0);

  // DELETE removes one copied file and the flat directory; the other copy must stay.
  ASSERT_TRUE(commands.DeleteFiles("DELETE"));
  EXPECT_FALSE(testing_support::FileExists(out + "\\notes.txt"));
  EXPECT_FALSE(testing_support::FileExists(out + "\\flat"));
  EXPECT_TRUE(testing_support::FileExists(out + "\\driver.dll"));
  // A section with no lines fails for copy and for delete, just as a missing name does.
  EXPECT_FALSE(commands.CopyFiles("EMPTY"));
  EXPECT_FALSE(commands.CopyFiles(""));
  EXPECT_FALSE(commands.DeleteFiles("EMPTY"));
}

}  // namespace

// The installation environment on small media of the test's own: profiles,
// options, language, directories, destination, OS key, variants and
// defined strings, checked in the log and the registry.
#include "app/InstallEnv.h"

#include "app/Language.h"
#include "app/Log.h"
#include "profile/Registry.h"
#include "support/MediumEnvironment.h"
#include "support/TestMedium.h"
#include "support/TestSupport.h"

#include <cstdlib>
#include <string>

using testing_support::ReadFileBytes;
using testing_support::Medium;
using testing_support::TempDir;
using testing_support::TestKey;

namespace {

// The fixture takes medium, key, env, LogText and Installing from MediumEnvironment. Start builds
// the environment from whatever the test wrote to the medium, and TearDown stops it so no
// environment outlives its test.
class InstallEnvTest : public ::testing::Test, protected testing_support::MediumEnvironment {
 protected:
  bool Start() { return StartEnvironment(); }
  void TearDown() override { StopEnvironment(); }
};

// The text given to Data has no PROGRAM_INFO, yet the manufacturer, VID/PID and destination are
// filled in. Data therefore adds that section unless its second argument is false, as the
// missing-program-info test below relies on.
TEST_F(InstallEnvTest, InitializesFromTheMedium) {
  medium.Data("[VERSION]\r\nVERSION = 2.5\r\n[PROGRAM_LANG_INFO]\r\n0x0409\r\n0x0407\r\n[OPTION]\r\nNETWORK = 1\r\n");
  ASSERT_TRUE(Start()) << LogText();

  EXPECT_EQ(env->SourceDirectory(), medium.Dir());
  EXPECT_EQ(env->InstallerFile(), "setup.exe");
  EXPECT_EQ(env->DataFile(), medium.File("setup.dat"));
  EXPECT_EQ(env->ConfigFile(), medium.File("data\\rorevi.hvi"));
  EXPECT_EQ(env->CommandFile(), medium.File("data\\rorevi.cmd"));
  EXPECT_EQ(env->StringFile(), medium.File("data\\String\\Lang_EN.str"));
  EXPECT_EQ(env->StringFileName(), "Lang_EN.str");
  EXPECT_EQ(env->Version(), "2.5");
  EXPECT_EQ(env->Manufacturer(), "HalvornTests");
  EXPECT_EQ(env->VidPid(), "VID_1234&PID_5678");
  EXPECT_TRUE(env->Options().network);
  EXPECT_TRUE(env->Options().deviceInstall);  // default when absent
  EXPECT_EQ(env->InstallingKey(), key.Path("Installing"));
  EXPECT_EQ(env->InstalledHistoryKey(), key.Path("Installed\\InstHistory"));
  EXPECT_EQ(env->UninstallInfoKey(), key.Path("UninstallInfo"));
  EXPECT_EQ(env->LanguageId(), 0x0409);  // Wine's system language
  EXPECT_EQ(env->LanguageAbbr(), "EN");

  // The destination was made and recorded in the Installing history.
  const std::string destination = medium.File("dest\\EN");
  EXPECT_EQ(env->Destination(), destination);
  EXPECT_EQ(env->InstallDirectory(), destination + "\\Install");
  EXPECT_TRUE(testing_support::FileExists(destination));
  // History directory entries keep a trailing backslash while Destination() has none, so Dir1 is
  // compared against destination plus a backslash.
  char dir[CRegistry::kMaxString] = {};
  DWORD count = 0;
  ASSERT_EQ(CRegistry::GetValue(key.Path("Installing\\InstHistory").c_str(), "NumOfDirs", &count, HKEY_LOCAL_MACHINE),
            ERROR_SUCCESS);
  EXPECT_EQ(count, 2u);  // dest\ and dest\EN\ were new
  ASSERT_EQ(CRegistry::GetValue(key.Path("Installing\\InstHistory").c_str(), "Dir1", dir, HKEY_LOCAL_MACHINE),
            ERROR_SUCCESS);
  EXPECT_EQ(std::string(dir), destination + "\\");

  // Installing reads a string value under the Installing key. The language code is stored
  // separately as a DWORD and read with the DWORD overload of GetValue.
  EXPECT_EQ(Installing("LangAbbr"), "EN");
  EXPECT_EQ(Installing("STR_FILE"), medium.File("data\\String\\Lang_EN.str"));
  DWORD langCode = 0;
  EXPECT_EQ(CRegistry::GetValue(key.Path("Installing").c_str(), "LangCode", &langCode, HKEY_LOCAL_MACHINE),
            ERROR_SUCCESS);
  EXPECT_EQ(langCode, 0x0409u);

  // Each expected line is found as a substring of the whole log. Some carry their leading space
  // and closing newline, so spelling, spacing and line ends of these messages must stay exactly as
  // they are.
  const std::string text = LogText();
  for (const std::string& line :
       {std::string("NETWORK Option is ON"), std::string("USB ONLY Option is OFF"),
        std::string("INSTALL DEVICE Option is ON"), std::string("ZAZE option is OFF"),
        std::string("Set Language : Language ID\t\t= 0X0409"),
        " m_cstrDataFile file name is [" + medium.File("setup.dat") + "]\n",
        " Destination Directroy = " + destination + "\n", std::string(" Language ID = 0x0409\n"),
        " Current Installing registry root key = " + key.Path("Installing") + "\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
}

// Without a Data call the medium has no setup.dat, so profile initialisation fails and Start
// returns false.
TEST_F(InstallEnvTest, MissingDataFileFailsStartUp) {
  EXPECT_FALSE(Start());
  EXPECT_NE(LogText().find("Initialize Profiles fail!!"), std::string::npos);
}

// Passing false stops Data from adding its own PROGRAM_INFO, leaving only the short section
// written here, so the model variables cannot be set up.
TEST_F(InstallEnvTest, MissingProgramInfoFailsUnlessMainOnly) {
  medium.Data("[PROGRAM_INFO]\r\nMFG = X\r\n", false);
  EXPECT_FALSE(Start());
  EXPECT_NE(LogText().find("Initialize Model Variable fail!!"), std::string::npos);
}

// A Dest_Dir recorded under the Installed key takes precedence over the data file's destination,
// and Destination() drops its trailing backslash.
TEST_F(InstallEnvTest, InstalledDestinationWinsAndDefinedStringsExpand) {
  medium.Data("");
  const std::string earlier = medium.File("earlier");
  ASSERT_EQ(CRegistry::SetValue(key.Path("Installed").c_str(), "Dest_Dir", (earlier + "\\").c_str(),
                                HKEY_LOCAL_MACHINE),
            ERROR_SUCCESS);
  ASSERT_TRUE(Start());
  EXPECT_EQ(env->Destination(), earlier);
  // $DEST_DIR$ expands without a trailing backslash, so earlier plus \bin comes out with a single
  // separator. An unknown token such as $NO_SUCH$ is left as written.
  EXPECT_EQ(env->ExpandDefinedStrings("$DEST_DIR$\\bin"), earlier + "\\bin");
  EXPECT_EQ(env->ExpandDefinedStrings("$NO_SUCH$ $SRC_DIR$"), "$NO_SUCH$ " + medium.Dir());
  // The explicit id and abbreviation override the current ones: $LCID$ becomes four hex digits
  // (0407), $LANG_ABBR$ becomes GR, and the two BOOL tokens give 0 and 1 here, joined as "01".
  EXPECT_EQ(env->ExpandDefinedStrings("$LCID$/$LANG_ABBR$/$BOOL_INSTALLED$$BOOL_!INSTALLED$", 0x0407, "GR"),
            "0407/GR/01");
  EXPECT_EQ(env->ExpandDefinedStrings("$INSTALLER_EXE$ $STRING_FILE_NAME$ $PORT$"),
            "setup.exe Lang_EN.str " + env->Port());

  // SetDestination accepts a path ending in a backslash, stores it without the backslash both in
  // the environment and as Dest_Dir under Installing, and logs the change.
  env->SetDestination((medium.File("moved") + "\\").c_str());
  EXPECT_EQ(env->Destination(), medium.File("moved"));
  EXPECT_EQ(Installing("Dest_Dir"), medium.File("moved"));
  EXPECT_FALSE(testing_support::FileExists(earlier));  // left empty, so removed
  EXPECT_NE(LogText().find("Set Destination ==> " + medium.File("moved")), std::string::npos);
}

// A data-file value written as <@NAME@> is replaced by that message from the current language's
// string file. The medium's English file evidently holds a two-line HELLO.
TEST_F(InstallEnvTest, LanguageSwitchReloadsStringsAndMessages) {
  medium.Data("[PROGRAM_LANG_INFO]\r\n0x0409 = English\r\n0x0407 = Deutsch\r\n0x040C = Francais\r\n"
              "[TEXTS]\r\nGREETING = <@HELLO@>\r\n");
  ASSERT_TRUE(Start());
  std::string text;
  ASSERT_TRUE(env->DataProfile().GetString("TEXTS", "GREETING", text));
  EXPECT_EQ(text, "<Hello\nworld>");

  // Switching to 0x0407 picks the abbreviation GR and Lang_GR.str, then re-reads the data profile
  // so GREETING expands to the German message.
  ASSERT_TRUE(env->SetLanguage(0x0407, true));
  EXPECT_EQ(env->LanguageAbbr(), "GR");
  EXPECT_EQ(env->StringFile(), medium.File("data\\String\\Lang_GR.str"));
  ASSERT_TRUE(env->DataProfile().GetString("TEXTS", "GREETING", text));
  EXPECT_EQ(text, "<Hallo>");
  EXPECT_EQ(Installing("LangAbbr"), "GR");
  // STR_FILE keeps the string file that was in use before the switch.
  EXPECT_EQ(Installing("STR_FILE"), medium.File("data\\String\\Lang_EN.str"));

  // French has no string file here: the English one is used.
  ASSERT_TRUE(env->SetLanguage(0x040C, true));
  // The abbreviation follows the new language even though the string file falls back to English.
  EXPECT_EQ(env->LanguageAbbr(), "FN");
  EXPECT_EQ(env->StringFile(), medium.File("data\\String\\Lang_EN.str"));
}

// After a switch the string file is read once for the configuration, the
// command file and the string profile: each must still see the new
// language, with the data file's tokens, and the string profile its own file.
TEST_F(InstallEnvTest, ProfilesSharingTheStringFileAllFollowALanguageSwitch) {
  // %MODEL% inside a string-file message is filled from the data file's STRINGS section. For
  // example, "Hallo %MODEL%" becomes "Hallo " followed by the MODEL value, and then that text is
  // placed wherever @HELLO@ appears.
  medium.Data("[PROGRAM_LANG_INFO]\r\n0x0409 = English\r\n0x0407 = Deutsch\r\n[STRINGS]\r\nMODEL = LaserLine\r\n");
  medium.Write("data\\rorevi.hvi", "[INSTALL_START_INFO]\r\n[TEXTS]\r\nTITLE = <@HELLO@>\r\n");
  medium.Write("data\\rorevi.cmd", "[TEXTS]\r\nTITLE = (@HELLO@)\r\n");
  medium.Write("data\\String\\Lang_EN.str", "[MESSAGES]\r\nHELLO = Hello %MODEL%\r\n[OWN]\r\nWORD = one\r\n");
  medium.Write("data\\String\\Lang_GR.str", "[MESSAGES]\r\nHELLO = Hallo %MODEL%\r\n[OWN]\r\nWORD = eins\r\n");
  ASSERT_TRUE(Start());
  // The data file, the string file of the other three, is parsed once for
  // all of them.
  const CSectionList* strings = &env->ConfigProfile().Profile().Secondary();
  EXPECT_NE(strings->Head(), nullptr);
  // Comparing addresses, not contents, shows that the command and string profiles use the very
  // same list object as the configuration.
  EXPECT_EQ(&env->CommandProfile().Profile().Secondary(), strings);
  EXPECT_EQ(&env->StringProfile().Profile().Secondary(), strings);
  // Going German, English, German checks that every switch rebuilds the expanded texts, not just
  // the first one.
  for (WORD language : {0x0407, 0x0409, 0x0407}) {
    SCOPED_TRACE(language);
    ASSERT_TRUE(env->SetLanguage(language, true));
    const std::string hello = language == 0x0407 ? "Hallo LaserLine" : "Hello LaserLine";
    std::string text;
    ASSERT_TRUE(env->ConfigProfile().GetString("TEXTS", "TITLE", text));
    EXPECT_EQ(text, "<" + hello + ">");
    ASSERT_TRUE(env->CommandProfile().GetString("TEXTS", "TITLE", text));
    EXPECT_EQ(text, "(" + hello + ")");
    ASSERT_TRUE(env->StringProfile().GetString("MESSAGES", "HELLO", text));
    EXPECT_EQ(text, hello);
    ASSERT_TRUE(env->StringProfile().GetString("OWN", "WORD", text));
    EXPECT_EQ(text, language == 0x0407 ? "eins" : "one");
    // The string profile's own file tracks StringFile, so its OWN section changes language while
    // the shared token list stays one object.
    EXPECT_EQ(env->StringProfile().GetFile(), env->StringFile());
    // The configuration is read again for the language, not the data file.
    EXPECT_EQ(&env->ConfigProfile().Profile().Secondary(), strings);
    EXPECT_EQ(&env->StringProfile().Profile().Secondary(), strings);
  }
}

// The more specific key with .64.PRO wins over the plain version key on this system, and OS_DIR
// maps the resulting define to a directory name.
TEST_F(InstallEnvTest, OsDefineAndVariantsFollowTheSystem) {
  // Wine: Windows 7 SP1 workstation under 64-bit Windows.
  medium.Data("[OS_DEFINE]\r\n0X00020601 = W7\r\n0X00020601.64.PRO = W7X64\r\n[OS_DIR]\r\nW7X64 = Win7_64\r\n"
              "[OPTION]\r\nUSB_ONLY = 0\r\n[OPTION.W7X64.EN]\r\nUSB_ONLY = 1\r\n");
  ASSERT_TRUE(Start());
  EXPECT_EQ(env->OsDefine(), "W7X64");
  EXPECT_EQ(env->OsDirectory(), "Win7_64");
  // The OS-specific option section is read once the OS key is known: at the
  // next language switch.
  env->SetLanguage(0x0409, false);
  // Once the OS key is known, the OPTION.W7X64.EN variant overrides plain OPTION. FindVariant
  // finds it from the lowercase "option", so the section lookup ignores case.
  EXPECT_TRUE(env->Options().usbOnly);
  std::string variant;
  EXPECT_TRUE(env->DataProfile().FindVariant("option", variant));
  EXPECT_EQ(variant, "OPTION.W7X64.EN");
  EXPECT_NE(LogText().find("OS Define String = W7X64"), std::string::npos);
}

// The data file as an author might have saved it: what the run makes of it
// and the log line that says why.
TEST_F(InstallEnvTest, DataFilesOfEveryShapeAreNamedInTheLog) {
  // Each case below replaces setup.dat with raw bytes instead of going through Data, so the
  // program section is written out in full here.
  const std::string program = "[PROGRAM_INFO]\r\nMFG = HalvornTests\r\nMDL = Model 7\r\nVIDPID = VID_1234&PID_5678\r\nPROGRAM_NAME = " +
                              medium.Program() + "\r\nDESTINATION_DIR = " + medium.File("dest") + "\\\r\n";
  // The UTF-16 case is little-endian: the FF FE byte-order mark, then each ASCII character
  // followed by a zero byte.
  std::string utf16 = "\xFF\xFE";
  for (char c : program) utf16 += std::string(1, c) + '\0';
  std::string garbage;
  // Because the multiplier is odd, each run of 256 bytes holds every byte value, zero included,
  // which makes the reader treat the file as binary.
  for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 7919) % 256);
  struct Case {
    const char* name;
    std::string bytes;  // empty: a file over 64 MB
    bool starts;
    const char* logged;
  };
  const Case cases[] = {
      {"utf8_mark", "\xEF\xBB\xBF" + program, true, "] line 1 : UTF-8 byte-order mark skipped"},
      {"utf16", utf16, true, "] line 1 : UTF-16 text read in the system's code page"},
      {"long_line", "[OPTION]\r\nNOTE = " + std::string(5000, 'x') + "\r\n" + program, true,
       "] line 2 : a line of 5007 characters was cut to 4095"},
      {"open_comment", program + "[OPTION]\r\n/* NETWORK = 1\r\n", true,
       "] line 8 : a comment opened with /* is never closed"},
      {"garbage", garbage, false, " NUL bytes ignored: the file holds binary data"},
      {"huge", "", false, "] is larger than 64 MB: not read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string data = medium.File("setup.dat");
    // The huge file is made 65 MB long by moving the file pointer and setting end of file, so no
    // content has to be written to pass the 64 MB limit.
    if (c.bytes.empty()) {
      HANDLE file = CreateFileA(data.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
      ASSERT_NE(file, INVALID_HANDLE_VALUE);
      LARGE_INTEGER size;
      size.QuadPart = 65 * 1024 * 1024;
      SetFilePointerEx(file, size, nullptr, FILE_BEGIN);
      SetEndOfFile(file);
      CloseHandle(file);
    } else {
      medium.Write("setup.dat", c.bytes);
    }
    // StopEnvironment at the end of each round lets the next case start again from its own
    // setup.dat.
    EXPECT_EQ(Start(), c.starts) << LogText();
    const std::string log = LogText();
    EXPECT_NE(log.find("Script file [" + data + "]"), std::string::npos) << log;
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    // Only the cases that fail to start must also carry the general "fail!!" line.
    if (!c.starts) {
      EXPECT_NE(log.find("fail!!"), std::string::npos) << log;
    }
    StopEnvironment();
  }
}

TEST_F(InstallEnvTest, DestinationThatCannotBeMadeIsLoggedWithTheReason) {
  // A drive letter nothing is mapped to.
  std::string missingDrive;
  // Q through Y is scanned for a letter that GetDriveTypeA reports as having no root directory.
  // The test cannot run if all of them are mapped.
  for (char letter = 'Q'; letter <= 'Y' && missingDrive.empty(); ++letter) {
    const std::string root = std::string(1, letter) + ":\\";
    if (GetDriveTypeA(root.c_str()) == DRIVE_NO_ROOT_DIR) missingDrive = root;
  }
  ASSERT_FALSE(missingDrive.empty());
  medium.Write("blocker.txt", "a file where a folder should be");
  struct Case {
    std::string destination;
    DWORD error;  // 0: whichever the system gives (Wine and Windows differ), but one
  };
  // The first two cases only require some nonzero code. The third names an existing file as the
  // destination itself, which must give ERROR_DIRECTORY.
  const Case cases[] = {
      {missingDrive + "Printer", 0},
      {medium.File("blocker.txt") + "\\Printer", 0},
      {medium.File("blocker.txt"), ERROR_DIRECTORY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.destination);
    medium.Write("setup.dat", "[PROGRAM_INFO]\r\nMFG = HalvornTests\r\nMDL = Model 7\r\nVIDPID = VID_1234&PID_5678\r\n"
                              "PROGRAM_NAME = " + medium.Program() + "\r\nDESTINATION_DIR = " + c.destination + "\r\n");
    EXPECT_TRUE(Start());  // the run goes on: the pre-installer and the pages can still say more
    const std::string expected = "Create destination directory fail : " + c.destination + "\r\n";
    const std::string log = LogText();
    const size_t at = log.find(expected);
    ASSERT_NE(at, std::string::npos) << log;
    // "Error Code = " is 13 characters long, so strtoul starts reading at the decimal code right
    // after it.
    const size_t code = log.find("Error Code = ", at);
    ASSERT_NE(code, std::string::npos) << log;
    const unsigned long logged = std::strtoul(log.c_str() + code + 13, nullptr, 10);
    EXPECT_NE(logged, 0ul) << log;
    if (c.error != 0) {
      EXPECT_EQ(logged, c.error) << log;
    }
    StopEnvironment();
  }
  // Chosen later by the user: the same.
  medium.Data("");
  ASSERT_TRUE(Start());
  // A destination chosen later through SetDestination that cannot be made produces the same
  // failure line.
  env->SetDestination((missingDrive + "Elsewhere").c_str());
  EXPECT_NE(LogText().find("Create destination directory fail : " + missingDrive + "Elsewhere"), std::string::npos);
}

// Relative paths resolve against the source directory, ".." against its parent, and $...$ tokens
// are expanded first. Drive-rooted paths, UNC paths and a bare "D:" come back unchanged.
TEST_F(InstallEnvTest, ResolvePath) {
  medium.Data("");
  ASSERT_TRUE(Start());
  const std::string source = medium.Dir();
  // The parent is the source path cut at its last backslash, so "..\\x" is expected as that parent
  // plus \x.
  const std::string parent = source.substr(0, source.find_last_of('\\'));
  struct Case {
    const char* path;
    std::string expected;
  };
  const Case cases[] = {
      {".\\data\\x.hvi", source + "\\data\\x.hvi"},
      {"..\\x", parent + "\\x"},
      {"data\\y", source + "\\data\\y"},
      {"D:", "D:"},
      {"C:\\abs\\file", "C:\\abs\\file"},
      {"\\\\server\\share", "\\\\server\\share"},
      {"$SRC_DIR$\\z", source + "\\z"},
  };
  for (const Case& c : cases) EXPECT_EQ(env->ResolvePath(c.path, false), c.expected) << c.path;
  // With the existence check on, a missing file gives an empty string and a log line naming the
  // fully resolved path.
  EXPECT_EQ(env->ResolvePath(".\\missing.txt", true), "");
  EXPECT_NE(LogText().find("(" + source + "\\missing.txt) file does not exist."), std::string::npos);
}

// Candidates go from OS and language, to OS only, to language only, to plain. When option suffixes
// apply, each level lists its suffixed forms before the bare one.
TEST(SectionVariantTest, CandidatesForEveryOptionCombination) {
  using V = std::vector<std::string>;
  EXPECT_EQ(SectionVariantCandidates("S", "O", "L", false, false), (V{"S.O.L", "S.O", "S.L", "S"}));
  EXPECT_EQ(SectionVariantCandidates("S", "O", "L", true, false),
            (V{"S.O.L.NETWORK", "S.O.L", "S.O.NETWORK", "S.O", "S.L.NETWORK", "S.L", "S.NETWORK", "S"}));
  EXPECT_EQ(SectionVariantCandidates("S", "O", "L", false, true),
            (V{"S.O.L.USB", "S.O.L", "S.O.USB", "S.O", "S.L.USB", "S.L", "S.USB", "S"}));
  const V both = SectionVariantCandidates("S", "O", "L", true, true);
  // With both options each of the 4 levels has 4 forms, 16 in all. Indexes 3, 7 and 15 are the
  // bare forms, each following its three suffixed forms.
  ASSERT_EQ(both.size(), 16u);
  EXPECT_EQ(both[0], "S.O.L.NETWORK.USB");
  EXPECT_EQ(both[3], "S.O.L");
  EXPECT_EQ(both[7], "S.O");
  EXPECT_EQ(both[12], "S.NETWORK.USB");
  EXPECT_EQ(both[15], "S");
  // Before the OS key and language are known only the plain forms remain.
  EXPECT_EQ(SectionVariantCandidates("S", "", "", true, false), (V{"S.NETWORK", "S"}));
}

// The key is "0X" followed by the platform as four hex digits and then major and minor as two
// each: platform 2, 5 and 1 give 00020501.
TEST(OsVersionKeyTest, Format) {
  OsVersion xp;
  xp.platform = VER_PLATFORM_WIN32_NT;
  xp.major = 5;
  xp.minor = 1;
  EXPECT_EQ(OsVersionKey(xp), "0X00020501");
}

// Each id maps to its table entry, and 0x0436 yields EN just as 0x0409 does.
TEST(LanguageTest, AbbreviationsOfTheBuiltInTable) {
  EXPECT_STREQ(BuiltInAbbreviation(0x0404), "CT");
  EXPECT_STREQ(BuiltInAbbreviation(0x0804), "CP");
  EXPECT_STREQ(BuiltInAbbreviation(0x0416), "BP");
  EXPECT_STREQ(BuiltInAbbreviation(0x0816), "PT");
  EXPECT_STREQ(BuiltInAbbreviation(0x0407), "GR");
  EXPECT_STREQ(BuiltInAbbreviation(0x0411), "JP");
  EXPECT_STREQ(BuiltInAbbreviation(0x0409), "EN");
  EXPECT_STREQ(BuiltInAbbreviation(0x0436), "EN");
}

// Load writes the text to a temporary data.dat and builds a script profile from it, with null for
// the next two arguments. Create's result is not checked.
class LanguageTableTest : public ::testing::Test {
 protected:
  void Load(const std::string& text) {
    const std::string path = dir.Write("data.dat", text);
    profile.Create(path.c_str(), nullptr, nullptr, false);
  }
  TempDir dir;
  CScriptProfile profile;
};

TEST_F(LanguageTableTest, SupportMappingAndAttributes) {
  Load("[PROGRAM_LANG_INFO]\r\n0x040A\r\n0x0404 = Traditional\r\n0x0804 = Simplified\r\n"
       "[COUNTRY_LANG_CODE]\r\n0X0C04 = 0x0404\r\n"
       "[LANGUAGE_ABBR]\r\n0X000A = ES\r\n[LANGUAGE_DIR]\r\n0X040A = spanish\r\n");
  // The id is passed by pointer and rewritten to the listed entry. 0x0C0A has the same primary
  // language (low 10 bits, 0x0A) as the listed 0x040A, so it becomes 0x040A.
  WORD id = 0x0C0A;  // Spanish, modern sort: supported through its primary language
  EXPECT_TRUE(IsLanguageSupported(profile, &id));
  EXPECT_EQ(id, 0x040A);
  id = 0x0404;  // an exact entry wins over one of the same primary language
  EXPECT_TRUE(IsLanguageSupported(profile, &id));
  EXPECT_EQ(id, 0x0404);
  id = 0x0407;
  EXPECT_FALSE(IsLanguageSupported(profile, &id));

  WORD language = 0;
  WORD org = 0;
  ResolveLanguage(profile, 0x0C04, &language, &org);  // Hong Kong maps to traditional Chinese
  EXPECT_EQ(language, 0x0404);
  EXPECT_EQ(org, 0x0404);  // unmapped 0x0C04 is supported by primary language: first listed Chinese
  // An unsupported language with no mapping falls back to kEnglish for both outputs.
  ResolveLanguage(profile, 0x0407, &language, &org);
  EXPECT_EQ(language, kEnglish);
  EXPECT_EQ(org, kEnglish);

  // The abbreviation entry keyed by primary language 0X000A still matches 0x040A. 0x0404 has no
  // LANGUAGE_DIR entry, so its built-in abbreviation CT is returned instead.
  EXPECT_EQ(LanguageAttribute(profile, "LANGUAGE_ABBR", 0x040A), "ES");
  EXPECT_EQ(LanguageAttribute(profile, "LANGUAGE_DIR", 0x040A), "spanish");
  EXPECT_EQ(LanguageAttribute(profile, "LANGUAGE_DIR", 0x0404), "CT");
}

}  // namespace

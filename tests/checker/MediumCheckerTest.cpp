// The medium checker on small media that each test writes: a clean medium
// passes; each broken one gives exactly the lines expected.
#include "checker/MediumChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A medium that passes: one language, one page with one button whose
// command section ends the program, one item with its program.
const std::map<std::string, std::string> kCleanMedium = {
    {"setup.dat",
     "[PROGRAM_INFO]\nMFG = Maker\nMDL = Model\nVIDPID = VID_1&PID_2\n"
     "[PROGRAM_LANG_INFO]\n0x0409 = English\n"
     "[INSTALLER_FILE_INFO]\nCONFIGURE_FILE = .\\data\\c.hvi\nCOMMAND_FILE = .\\data\\c.cmd\n"
     "STRING_FILE_FORMAT = .\\data\\Lang_%s.str\n"
     "[ITEM_INFO]\nTOOL\n"
     "[TOOL]\nDISPLAY_NAME = @TOOL@\nINST_CMD = .\\data\\tool.exe\nUNINST_CMD = $DEST_DIR$\\tool.exe\n"},
    {"data/c.hvi",
     "[INSTALL_START_INFO]\nDIALOGS = PAGES\n"
     "[PAGES]\nNORMAL.ONE\n"
     "[NORMAL.ONE]\nNUM_OF_OBJ = 1\nOBJ_0 = BUTTON.GO\n"
     "[BUTTON.GO]\nNAME = @GO@\nCMD_TYPE = CT_COMMAND\nCMD_PARAM1 = FINISH\n"},
    {"data/c.cmd", "[FINISH]\nCT_APP_TERMINATE\n"},
    {"data/Lang_EN.str", "[MESSAGES]\nGO = Go\nTOOL = Tool\n"},
    {"data/tool.exe", "MZ"},
};

// A file of the medium: new text, or removed (kGone).
const char kGone[] = "\x01gone";

// changes maps a path on the medium to its new text or to kGone, and laid over kCleanMedium it
// gives one medium; expected holds the problem lines in any order, because both sides are sorted
// before they are compared.
struct Case {
  const char* name;
  std::map<std::string, std::string> changes;
  std::vector<std::string> expected;
};

// Each test gets its own folder in the temporary directory, named after the test, so tests do not
// share files.
class MediumCheckerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_root = fs::temp_directory_path() /
             ("mediumcheck-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears anything left by an earlier run that ended before its TearDown.
    fs::remove_all(m_root);
  }
  void TearDown() override { fs::remove_all(m_root); }

  // Writes the clean medium with changes laid over it; files set to kGone are not written at all.
  // It does not clear the folder itself: Run and SetUp do that.
  void Write(const std::map<std::string, std::string>& changes) {
    std::map<std::string, std::string> files = kCleanMedium;
    for (const auto& [path, text] : changes) files[path] = text;
    for (const auto& [path, text] : files) {
      if (text == kGone) continue;
      const fs::path file = m_root / path;
      // Folders such as data are made as needed, and binary mode writes each "\n" as it stands.
      fs::create_directories(file.parent_path());
      std::ofstream(file, std::ios::binary) << text;
    }
  }

  // Rewrites the medium from an empty folder on each call, so files from one case cannot carry
  // over to the next within a test.
  std::vector<std::string> Run(const std::map<std::string, std::string>& changes, MEDIUM_CHECK_OPTIONS options = {}) {
    fs::remove_all(m_root);
    Write(changes);
    CMediumChecker checker(options);
    // A medium that cannot be read at all shows up as a failure here, but the lines are still
    // collected and compared.
    EXPECT_TRUE(checker.Check(m_root.string()));
    std::vector<std::string> lines;
    // FormatProblem gives lines such as "file [section] key: text", or "file line N: text" for
    // what the script reader finds, the forms the cases expect.
    for (const MEDIUM_PROBLEM& problem : checker.Problems()) lines.push_back(FormatProblem(problem));
    std::sort(lines.begin(), lines.end());
    // Kept for tests that check how many programs were counted instead of looked for.
    m_skipped = checker.SkippedPrograms();
    return lines;
  }

  fs::path m_root;
  size_t m_skipped = 0;
};

TEST_F(MediumCheckerTest, CleanMediumHasNoProblem) { EXPECT_EQ(Run({}), std::vector<std::string>{}); }

// Calls the checker directly, because Run expects Check to succeed; with no setup.dat, Check
// returns false.
TEST_F(MediumCheckerTest, MediumWithoutDataFileCannotBeRead) {
  Write({{"setup.dat", kGone}});
  CMediumChecker checker;
  EXPECT_FALSE(checker.Check(m_root.string()));
}

// With skipPrograms set, the missing tool.exe gives no line, and the one item program is counted
// in SkippedPrograms instead.
TEST_F(MediumCheckerTest, ProgramsAreCountedNotLookedForWhenTheBuildLaysThemIn) {
  MEDIUM_CHECK_OPTIONS options;
  options.skipPrograms = true;
  EXPECT_EQ(Run({{"data/tool.exe", kGone}}, options), std::vector<std::string>{});
  EXPECT_EQ(m_skipped, 1u);
}

TEST_F(MediumCheckerTest, EachBrokenMediumGivesItsLines) {
  // Cases append sections to these texts: a section that appears again adds its keys to the first
  // one, so dat plus a second [PROGRAM_LANG_INFO] gives two languages.
  const std::string dat = kCleanMedium.at("setup.dat");
  const std::string hvi = kCleanMedium.at("data/c.hvi");
  // The data file without its items, the configuration without its page.
  const std::string datHead = dat.substr(0, dat.find("[ITEM_INFO]"));
  // The clean configuration without its [NORMAL.ONE] section, so that a case can give its own
  // page.
  const std::string hviHead =
      "[INSTALL_START_INFO]\nDIALOGS = PAGES\n[PAGES]\nNORMAL.ONE\n"
      "[BUTTON.GO]\nNAME = @GO@\nCMD_TYPE = CT_COMMAND\nCMD_PARAM1 = FINISH\n";
  // Rules shown by the rows: with no COMMAND_FILE the default data/rorevi.cmd is checked, and a
  // missing command file also leaves FINISH missing. Language 0x0407 gives the abbreviation GR,
  // used in the string and text file names. Paths outside the medium, such as $WIN_DIR$ or
  // $DEST_DIR$ targets, are not judged. UNSUPPORTED_OS names match without regard to case and
  // spaces. An INF class is read through its [Strings] section and matched without regard to case,
  // and file names on the medium match in any case.
  const Case cases[] = {
      {"configuration file missing",
       {{"data/c.hvi", kGone}},
       {"setup.dat [INSTALLER_FILE_INFO] CONFIGURE_FILE: configuration file data/c.hvi is missing"}},
      {"default command file missing",
       {{"setup.dat",
         "[PROGRAM_LANG_INFO]\n0x0409 = English\n[INSTALLER_FILE_INFO]\nCONFIGURE_FILE = .\\data\\c.hvi\n"
         "STRING_FILE_FORMAT = .\\data\\Lang_%s.str\n"}},
       {"setup.dat [INSTALLER_FILE_INFO] COMMAND_FILE: command file data/rorevi.cmd (the default) is missing",
        "data/c.hvi [BUTTON.GO] CMD_PARAM1: command section FINISH is missing"}},
      {"string file of a second language missing",
       {{"setup.dat", dat + "[PROGRAM_LANG_INFO]\n0x0407 = Deutsch\n"}},
       {"setup.dat [INSTALLER_FILE_INFO] STRING_FILE_FORMAT: string file data/Lang_GR.str of language 0x0407 (GR) "
        "is missing"}},
      {"message token missing in one language",
       {{"setup.dat", dat + "[PROGRAM_LANG_INFO]\n0x0407 = Deutsch\n"}, {"data/Lang_GR.str", "[MESSAGES]\nGO = Los\n"}},
       {"setup.dat [TOOL] DISPLAY_NAME: message token @TOOL@ is missing in data/Lang_GR.str"}},
      {"string token without an entry; a defined one is fine",
       {{"data/c.hvi", hvi + "[BUTTON.GO]\nTOOLTIP = %KNOWN% %UNKNOWN%\n"},
        {"setup.dat", dat + "[STRINGS]\n%KNOWN% = \"known\"\n"}},
       {"data/c.hvi [BUTTON.GO] TOOLTIP: string token %UNKNOWN% has no STRINGS entry"}},
      {"named helper libraries missing, also in a system's variant; defaults not looked for",
       {{"setup.dat", dat +
                          "[OS_DEFINE]\n0X00020501 = WINXP\n[INSTALLER_FILE_INFO]\nINSTALLER_DLL = .\\data\\Hvrun.dll\n"
                          "[INSTALLER_FILE_INFO.WINXP]\nUTILITY_DLL = .\\data\\xp\\Hvutil.dll\n"}},
       {"setup.dat [INSTALLER_FILE_INFO.WINXP] UTILITY_DLL: helper library data/xp/Hvutil.dll is missing",
        "setup.dat [INSTALLER_FILE_INFO] INSTALLER_DLL: helper library data/Hvrun.dll is missing"}},
      {"page list missing",
       {{"data/c.hvi", "[INSTALL_START_INFO]\nDIALOGS = PAGEZ\n"}},
       {"data/c.hvi [INSTALL_START_INFO] DIALOGS: page list section PAGEZ is missing"}},
      {"no install start section at all",
       {{"data/c.hvi", "[UNINST_START_INFO]\n"}},
       {"data/c.hvi [INSTALL_START_INFO]: the install start section is missing, and so is every variant of it"}},
      {"only a variant of the start section: its references are checked",
       {{"data/c.hvi", "[INSTALL_START_INFO.NETWORK]\nDIALOGS = PAGEZ\n"}},
       {"data/c.hvi [INSTALL_START_INFO.NETWORK] DIALOGS: page list section PAGEZ is missing"}},
      {"unknown page marker and a missing page",
       {{"data/c.hvi", hvi + "[PAGES]\nNORMA.TWO\nFINISH.END\n[NORMA.TWO]\nNUM_OF_OBJ = 0\n"}},
       {"data/c.hvi [PAGES] FINISH.END: page section FINISH.END is missing",
        "data/c.hvi [PAGES] NORMA.TWO: unknown page marker NORMA. in page name NORMA.TWO"}},
      {"missing base, object and fixed control sections; an object without marker",
       {{"data/c.hvi", hviHead + "[NORMAL.ONE]\nBASE_ON = NORMAL.FRAME\nNUM_OF_OBJ = 3\nOBJ_0 = BUTTON.GO\n"
                                 "OBJ_1 = BUTTON.GONE\nOBJ_2 = GO\nFIXED_NEXT = NEXT.ONE\nNORMAL_DESC = DESC.ONE\n"
                                 "[GO]\nNAME = x\n"}},
       {"data/c.hvi [NORMAL.ONE] BASE_ON: base section NORMAL.FRAME is missing",
        "data/c.hvi [NORMAL.ONE] FIXED_NEXT: command section NEXT.ONE is missing",
        "data/c.hvi [NORMAL.ONE] NORMAL_DESC: control section DESC.ONE is missing",
        "data/c.hvi [NORMAL.ONE] OBJ_1: object section BUTTON.GONE is missing",
        "data/c.hvi [NORMAL.ONE] OBJ_2: object section GO has no object marker (LINK., STATIC., BUTTON. ...): it is "
        "left out"}},
      {"objects inherited through BASE_ON are checked where they stand",
       {{"data/c.hvi", hviHead + "[NORMAL.ONE]\nBASE_ON = NORMAL.FRAME\n[NORMAL.FRAME]\nNUM_OF_OBJ = 2\n"
                                 "OBJ_0 = BUTTON.GO\nOBJ_1 = EDGE.GONE\n"}},
       {"data/c.hvi [NORMAL.FRAME] OBJ_1: object section EDGE.GONE is missing"}},
      {"pages opened by commands: Next's second page, a modal page, a page in a command section",
       {{"data/c.hvi", hviHead + "[NORMAL.ONE]\nNUM_OF_OBJ = 2\nOBJ_0 = BUTTON.GO\nOBJ_1 = LINK.ABOUT\n"
                                 "FIXED_NEXT = NEXT.ONE\n[NEXT.ONE]\nCMD_TYPE = CT_OPEN_DLG\nCMD_PARAM1 = NORMAL.ONE\n"
                                 "CMD_PARAM2 = FINISH.GONE - 1\n"
                                 "[LINK.ABOUT]\nCMD_TYPE = CT_DO_MODAL\nCMD_PARAM1 = NORMAL.ABOUT\n"},
        {"data/c.cmd", "[FINISH]\nCT_OPEN_DLG = CUSTOM.ITEMS\n"}},
       {"data/c.cmd [FINISH] CT_OPEN_DLG: page section CUSTOM.ITEMS is missing",
        "data/c.hvi [LINK.ABOUT] CMD_PARAM1: page section NORMAL.ABOUT is missing",
        "data/c.hvi [NEXT.ONE] CMD_PARAM2: page section FINISH.GONE is missing"}},
      {"unknown command types in a command section and an object",
       {{"data/c.cmd", "[FINISH]\nCT_APP_TERMINATE\nCT_FROB = 1, 2\n"},
        {"data/c.hvi", hviHead + "[NORMAL.ONE]\nNUM_OF_OBJ = 2\nOBJ_0 = BUTTON.GO\nOBJ_1 = LINK.X\n"
                                 "[LINK.X]\nCMD_TYPE = CT_OPEN_DLGX\n"}},
       {"data/c.cmd [FINISH] CT_FROB: unknown command type CT_FROB",
        "data/c.hvi [LINK.X] CMD_TYPE: unknown command type CT_OPEN_DLGX"}},
      {"registry, copy and delete sections missing; a registry section without KEYNAME",
       {{"data/c.cmd",
         "[FINISH]\nCT_ADDREG = REG.GONE\nCT_DELREG = REG.NOKEY\nCT_COPY_FILE = COPY.GONE\n"
         "CT_DELETE_FILE = DEL.GONE\n[REG.NOKEY]\nVALUE = REG_SZ, a, b\n"}},
       {"data/c.cmd [FINISH] CT_ADDREG: registry section REG.GONE is missing",
        "data/c.cmd [FINISH] CT_COPY_FILE: copy section COPY.GONE is missing",
        "data/c.cmd [FINISH] CT_DELETE_FILE: delete section DEL.GONE is missing",
        "data/c.cmd [REG.NOKEY] KEYNAME: registry section has no KEYNAME: the command fails"}},
      {"copy sources of the medium missing; target paths not judged",
       {{"data/c.cmd",
         "[FINISH]\nCT_COPY_FILE = COPY.X\n[COPY.X]\nFILE = $SRC_DIR$\\data\\readme.txt, $DEST_DIR$\\r.txt\n"
         "FILE = $WIN_DIR$\\win.ini, $DEST_DIR$\\w.ini\nDIRECTORY = .\\data\\Driver, $DEST_DIR$\\D\n"
         "[COPY_FILE_INFO]\nFILES.GONE\n[SHORTCUT_INFO]\nSC_GONE\n"}},
       {"data/c.cmd [COPY.X] DIRECTORY: source folder data/Driver is missing",
        "data/c.cmd [COPY.X] FILE: source file data/readme.txt is missing",
        "data/c.cmd [COPY_FILE_INFO] FILES.GONE: copy section FILES.GONE is missing",
        "data/c.cmd [SHORTCUT_INFO] SC_GONE: shortcut section SC_GONE is missing"}},
      {"files of objects: an animation, a text file per language",
       {{"setup.dat", dat + "[PROGRAM_LANG_INFO]\n0x0407 = Deutsch\n"},
        {"data/Lang_GR.str", "[MESSAGES]\nGO = Los\nTOOL = Werkzeug\n"},
        {"data/EN.txt", "text"},
        {"data/c.hvi", hviHead + "[NORMAL.ONE]\nNUM_OF_OBJ = 3\nOBJ_0 = BUTTON.GO\nOBJ_1 = AVI.RUN\n"
                                 "OBJ_2 = EDIT.README\n[AVI.RUN]\nAVI_FILE = .\\data\\run.avi\n"
                                 "[EDIT.README]\nTEXT_FILE = .\\data\\$LANG_ABBR$.txt\n"}},
       {"data/c.hvi [AVI.RUN] AVI_FILE: animation data/run.avi is missing",
        "data/c.hvi [EDIT.README] TEXT_FILE: text file data/GR.txt is missing (language GR)"}},
      {"item program missing",
       {{"data/tool.exe", kGone}},
       {"setup.dat [TOOL] INST_CMD: program data/tool.exe is missing",
        "setup.dat [TOOL]: item can never be valid: its INST_CMD is missing"}},
      {"item with only a display name; an item without section",
       {{"setup.dat", datHead + "[ITEM_INFO]\nTOOL\nGHOST\n[TOOL]\nDISPLAY_NAME = @TOOL@\n"}},
       {"setup.dat [ITEM_INFO] GHOST: item section GHOST is missing",
        "setup.dat [TOOL]: item can never be valid: it has neither INF_FILE nor INST_CMD"}},
      {"item with nothing at all",
       {{"setup.dat",
         "[PROGRAM_LANG_INFO]\n0x0409 = English\n[INSTALLER_FILE_INFO]\nCONFIGURE_FILE = .\\data\\c.hvi\n"
         "COMMAND_FILE = .\\data\\c.cmd\nSTRING_FILE_FORMAT = .\\data\\Lang_%s.str\n[ITEM_INFO]\nBARE\n"
         "[BARE]\nUNINST_KEY = Bare\n"}},
       {"setup.dat [BARE]: item can never be valid: it has no INF_FILE, no INST_CMD and no DISPLAY_NAME"}},
      {"INF item whose class no installer type takes",
       {{"setup.dat", dat + "[ITEM_INFO]\nDRIVER\n[DRIVER]\nDISPLAY_NAME = Driver\nINF_FILE = .\\data\\d.inf\n"},
        {"data/d.inf", "[Version]\nSignature=\"$Windows NT$\"\nClass=Printer\n"}},
       {"setup.dat [DRIVER]: item can never be valid: the class Printer of its INF file is the class of no usable "
        "installer type of ITEM_TYPE_INFO, and it has no INST_CMD"}},
      {"INF item taken by an installer type of its class",
       {{"setup.dat", dat + "[ITEM_INFO]\nDRIVER\n[DRIVER]\nDISPLAY_NAME = Driver\nINF_FILE = .\\data\\d.inf\n"
                            "[ITEM_TYPE_INFO]\nPRINTERS\n[PRINTERS]\nCLASS = printer\nINSTALLER = .\\data\\tool.exe\n"},
        {"data/d.inf", "[Version]\nClass=%PrinterClass%\n[Strings]\nPrinterClass=\"Printer\"\n"}},
       {}},
      {"INF item whose INF and installer are missing",
       {{"setup.dat",
         dat + "[ITEM_INFO]\nDRIVER\n[DRIVER]\nDISPLAY_NAME = Driver\nINF_FILE = .\\data\\gone.inf\n"
               "[ITEM_TYPE_INFO]\nPRINTERS\nOTHERS\n[PRINTERS]\nCLASS = Printer\nINSTALLER = .\\data\\i.exe\n"}},
       {"setup.dat [DRIVER] INF_FILE: INF file data/gone.inf is missing",
        "setup.dat [DRIVER]: item can never be valid: its INF file is missing and it has no INST_CMD",
        "setup.dat [ITEM_TYPE_INFO] OTHERS: installer type section OTHERS is missing",
        "setup.dat [PRINTERS] INSTALLER: installer data/i.exe is missing"}},
      {"item not valid on one system only; an item no system takes",
       {{"setup.dat", dat +
                          "[OS_DEFINE]\n0X00020501 = WINXP\n0X00020601 = WIN7\n"
                          "[TOOL]\nINST_CMD.WIN7 = .\\data\\gone.exe\n[ITEM_INFO]\nOLD\n"
                          "[OLD]\nDISPLAY_NAME = Old\nINST_CMD = .\\data\\tool.exe\nUNSUPPORTED_OS = winxp , WIN7\n"}},
       {"setup.dat [OLD] UNSUPPORTED_OS: item is unsupported on every system of OS_DEFINE",
        "setup.dat [TOOL] INST_CMD.WIN7: program data/gone.exe is missing",
        "setup.dat [TOOL]: item is not valid on WIN7: its INST_CMD is missing"}},
      {"what the script reader finds: an unclosed comment",
       {{"data/c.cmd", "[FINISH]\nCT_APP_TERMINATE\n/* never closed\n"}},
       {"data/c.cmd line 3: a comment opened with /* is never closed: the rest of the file is ignored"}},
      {"what the script reader finds: text before the first section",
       {{"data/Lang_EN.str", "GO = Go\n[MESSAGES]\nGO = Go\nTOOL = Tool\n"}},
       {"data/Lang_EN.str line 1: text before the first section header is ignored"}},
      {"names of the medium's files match without regard to case",
       {{"data/tool.exe", kGone}, {"data/TOOL.EXE", "MZ"}},
       {}},
  };
  // Each case writes a fresh medium through Run, and its expected lines are sorted the same way
  // Run sorts what it found.
  for (const Case& c : cases) {
    std::vector<std::string> expected = c.expected;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Run(c.changes), expected) << c.name;
  }
}

// Relative turns a script path into a path on the medium with forward slashes. Quotes, outer
// spaces, a leading ".\\" or "$SRC_DIR$\\", "." parts and a trailing backslash are dropped. A
// drive, a UNC share, "..", any other $ variable, and an empty path each make it return false.
TEST(MediumPathsTest, ScriptPathsOnTheMediumAndOffIt) {
  const struct {
    const char* script;
    const char* relative;  // nullptr: not on the medium
  } cases[] = {
      {".\\data\\x.inf", "data/x.inf"},
      {"data\\String\\Lang_EN.str", "data/String/Lang_EN.str"},
      {"\"$SRC_DIR$\\data\\setup.exe\"", "data/setup.exe"},
      {"  .\\data\\.\\Driver\\  ", "data/Driver"},
      {"C:\\Windows\\notepad.exe", nullptr},
      {"\\\\server\\share\\x", nullptr},
      {"..\\other\\x", nullptr},
      {"$DEST_DIR$\\x.exe", nullptr},
      {".\\data\\$OS_DIR$\\x.inf", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    std::string relative;
    const bool on = CMediumPaths::Relative(c.script, relative);
    EXPECT_EQ(on, c.relative != nullptr) << c.script;
    // The string is compared only when the path is on the medium; otherwise its content is not
    // checked.
    if (on && c.relative != nullptr) {
      EXPECT_EQ(relative, c.relative) << c.script;
    }
  }
}

}  // namespace

// The copy-progress page in a real wizard over a copy list of the test's own
// (files copied, the bar, the move on, cancel with resume and with exit, the
// undo that puts replaced files back, the reinstall and uninstall runs) and
// the destination box on a plain page (layout, browse, refresh).
#include "wizard/CopyPage.h"
#include "wizard/DestinationBox.h"

#include "fileops/InstallHistory.h"
#include "support/TestSupport.h"
#include "wizard/WizardFixture.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using testing_support::ReadFileBytes;
using testing_support::TempDir;

const char kCopyPages[] =
    "[INSTALL_START_INFO]\r\nDIALOGS = PAGES\r\nCMD_TYPE = CT_OPEN_DLG\r\nCMD_PARAM1 = COPYFILE.RUN\r\n"
    "[PAGES]\r\nCOPYFILE.RUN\r\nNORMAL.DONE\r\n"
    "[COPYFILE.RUN]\r\nCOPY_FILE_NAME = FILE_LINE\r\nCOPY_FILE_DESC = DESC_LINE\r\nFIXED_CANCEL = CANCEL\r\n"
    "PROGRESS_BAR = BAR\r\nSTR_FILE_DESC = Copying to %s\r\nSTR_DELETE_FILE = Taking it back\r\n"
    "FIXED_NEXT = NEXT.COPY\r\n"
    "[FILE_LINE]\r\nPOSITION = 10,10\r\nSIZE = 300,16\r\n[DESC_LINE]\r\nPOSITION = 10,30\r\nSIZE = 300,16\r\n"
    "[CANCEL]\r\nNAME = Cancel\r\nPOSITION = 220,150\r\nSIZE = 80,24\r\n"
    "[BAR]\r\nPOSITION = 10,60\r\nSIZE = 300,12\r\n"
    "[NEXT.COPY]\r\nCMD_TYPE = CT_OPEN_DLG\r\nCMD_PARAM1 = NORMAL.DONE\r\n"
    "[CANCEL_DLG]\r\nCANCEL_MSG = Stop copying?\r\n"
    "[NORMAL.DONE]\r\n";

// The test's cancel click: given when the file line first names a file,
// while the worker waits for the page to show it.
struct CancelClick {
  std::string atFile;
  HWND page = nullptr;
  WNDPROC original = nullptr;
  bool clicked = false;
};
CancelClick* g_click = nullptr;

LRESULT CALLBACK FileLineProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = CallWindowProcA(g_click->original, window, message, wParam, lParam);
  if (message == WM_SETTEXT && !g_click->clicked) {
    const std::string text = reinterpret_cast<const char*>(lParam);
    if (text.size() >= g_click->atFile.size() &&
        text.compare(text.size() - g_click->atFile.size(), std::string::npos, g_click->atFile) == 0) {
      g_click->clicked = true;
      SendMessageA(g_click->page, WM_COMMAND, MAKEWPARAM(CCopyPage::kCancelId, BN_CLICKED),
                   reinterpret_cast<LPARAM>(GetDlgItem(g_click->page, CCopyPage::kCancelId)));
    }
  }
  return result;
}

std::vector<std::string> Listing(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = entry.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileA(search, &entry));
  FindClose(search);
  std::sort(names.begin(), names.end());
  return names;
}

class CopyPageTest : public testing_support::WizardTest {
 protected:
  // Sources a.txt, b.txt and keep.txt in the medium; a and b go to a folder
  // that is not there yet, keep.txt replaces a file already there.
  void Prepare() {
    Start(kCopyPages);
    medium.Write("data\\a.txt", "alpha");
    medium.Write("data\\b.txt", "beta");
    medium.Write("data\\keep.txt", "newer");
    dest.Write("keep.txt", "earlier");
    env->SetDestination(dest.Path().c_str());
    WriteEntry("1_A", medium.File("data\\a.txt"), dest.File("Sub\\a.txt"));
    WriteEntry("2_B", medium.File("data\\b.txt"), dest.File("Sub\\b.txt"));
    WriteEntry("3_KEEP", medium.File("data\\keep.txt"), dest.File("keep.txt"));
  }
  void WriteEntry(const char* name, const std::string& source, const std::string& target) {
    const std::string entry = env->InstallingKey() + "\\CopyFiles\\" + name;
    CRegistry::SetValue(entry.c_str(), "Src", source.c_str(), HKEY_LOCAL_MACHINE);
    CRegistry::SetValue(entry.c_str(), "Dest", target.c_str(), HKEY_LOCAL_MACHINE);
    CRegistry::SetValue(entry.c_str(), "Description", "a file", HKEY_LOCAL_MACHINE);
    CRegistry::SetValue(entry.c_str(), "Delete", 1, HKEY_LOCAL_MACHINE);
  }
  // The copy page, made before it is shown so that a cancel click can wait
  // on its file line; then the start command shows it.
  CCopyPage* ShowCopyPage(const char* cancelAtFile = nullptr) {
    wizard->SetStartSection("INSTALL_START_INFO");
    auto* page = dynamic_cast<CCopyPage*>(wizard->Page(wizard->FindDialog("COPYFILE.RUN")));
    if (page == nullptr) return nullptr;
    if (cancelAtFile != nullptr) {
      click.atFile = cancelAtFile;
      click.page = page->Handle();
      g_click = &click;
      click.original = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
          GetDlgItem(page->Handle(), CCopyPage::kFileNameId), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FileLineProc)));
    }
    SendMessageA(wizard->Handle(), WM_USER_START, 1, 0);
    return page;
  }
  void TearDown() override {
    testing_support::WizardTest::TearDown();
    g_click = nullptr;
  }
  // Lets the wizard work, one message at a time, until done says so.
  template <typename Done>
  bool RunUntil(Done done) {
    for (int tick = 0; tick < 300; ++tick) {
      MSG message;
      while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
        if (done()) return true;
      }
      if (done()) return true;
      Sleep(30);
    }
    return false;
  }
  bool RunUntilShown(const char* section) {
    return RunUntil(
        [&] { return wizard->CurrentPage() != nullptr && wizard->CurrentPage()->SectionName() == section; });
  }
  static std::string Text(HWND page, int id) {
    char text[512] = {};
    GetDlgItemTextA(page, id, text, sizeof text);
    return text;
  }
  static int Position(HWND page) {
    return static_cast<int>(SendDlgItemMessageA(page, CCopyPage::kProgressId, PBM_GETPOS, 0, 0));
  }
  DWORD HistoryFiles() const {
    DWORD count = 0;
    CRegistry::GetValue(env->InstallingHistoryKey().c_str(), HistoryCountName(HISTORY_FILE), &count,
                        HKEY_LOCAL_MACHINE);
    return count;
  }

  TempDir dest;
  CancelClick click;
};

TEST_F(CopyPageTest, CopiesTheListShowsEachFileAndMovesOn) {
  Prepare();
  CCopyPage* page = ShowCopyPage();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(RunUntilShown("NORMAL.DONE")) << LogText();
  HWND window = page->Handle();
  EXPECT_FALSE(page->IsRunning());

  EXPECT_EQ(ReadFileBytes(dest.File("Sub\\a.txt")), "alpha");
  EXPECT_EQ(ReadFileBytes(dest.File("Sub\\b.txt")), "beta");
  EXPECT_EQ(ReadFileBytes(dest.File("keep.txt")), "newer");
  // The earlier keep.txt is not left aside once the run is kept.
  EXPECT_EQ(Listing(dest.Path()), (std::vector<std::string>{"Sub", "keep.txt"}));
  EXPECT_EQ(HistoryFiles(), 3u);

  EXPECT_EQ(Position(window), 3);
  EXPECT_EQ(SendDlgItemMessageA(window, CCopyPage::kProgressId, PBM_GETRANGE, FALSE, 0), 3);
  EXPECT_EQ(Text(window, CCopyPage::kFileNameId), dest.Path() + "\\...\\keep.txt");
  EXPECT_EQ(Text(window, CCopyPage::kFileDescriptionId), "Copying to " + dest.Path());
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window, CCopyPage::kCancelId)));
  EXPECT_TRUE(wizard->messages.empty());
  EXPECT_EQ(wizard->quits, 0);

  // The file line: the destination, then the name after the last backslash
  // (a path without one whole).
  const struct {
    const char* path;
    const char* shown;
  } kLines[] = {{"C:\\a\\b\\c.dll", "\\...\\c.dll"}, {"plain.txt", "\\...\\plain.txt"}};
  for (const auto& line : kLines) {
    SendMessageA(window, WM_USER_COPY_FILE, 0, reinterpret_cast<LPARAM>(line.path));
    EXPECT_EQ(Text(window, CCopyPage::kFileNameId), env->Destination() + line.shown) << line.path;
  }
  // A step of its own: range 10, step 10 / 4.
  SendMessageA(window, WM_USER_PROGRESS, 10, 4);
  EXPECT_EQ(Position(window), 0);
  SendMessageA(window, WM_USER_PROGRESS, 0, 0);
  SendMessageA(window, WM_USER_PROGRESS, 0, 0);
  EXPECT_EQ(Position(window), 4);
  SendMessageA(window, WM_USER_ENABLE_CANCEL, 0, 0);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, CCopyPage::kCancelId)));
  SendMessageA(window, WM_USER_ENABLE_CANCEL, 1, 0);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window, CCopyPage::kCancelId)));
}

TEST_F(CopyPageTest, CancelThenResumeGoesOnWithTheNextFile) {
  Prepare();
  wizard->answer = 1;  // resume
  CCopyPage* page = ShowCopyPage("a.txt");
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(RunUntilShown("NORMAL.DONE")) << LogText();
  EXPECT_TRUE(click.clicked);
  EXPECT_EQ(wizard->messages, (std::vector<std::string>{"Stop copying?"}));
  EXPECT_EQ(wizard->lastStyle, 0x36u);
  EXPECT_EQ(page->CancelStateNow(), CCopyPage::kRunning);
  EXPECT_EQ(ReadFileBytes(dest.File("Sub\\b.txt")), "beta");
  EXPECT_EQ(ReadFileBytes(dest.File("keep.txt")), "newer");
  EXPECT_EQ(Position(page->Handle()), 3);
  EXPECT_EQ(wizard->quits, 0);
}

// Exit takes everything copied back, last first: new files and the folder
// made for them go, the replaced file comes back with its earlier content,
// nothing is left aside or in the history, and the program ends.
class CopyPageExitTest : public CopyPageTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(CopyPageExitTest, ExitUndoesTheCopyAndEnds) {
  Prepare();
  wizard->answer = 2;  // exit
  CCopyPage* page = ShowCopyPage(GetParam());
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(RunUntil([&] { return wizard->quits > 0; })) << LogText();
  HWND window = page->Handle();
  EXPECT_TRUE(click.clicked);
  EXPECT_EQ(wizard->quits, 1);
  EXPECT_EQ(page->CancelStateNow(), CCopyPage::kCancelled);
  EXPECT_EQ(Listing(dest.Path()), (std::vector<std::string>{"keep.txt"}));
  EXPECT_EQ(ReadFileBytes(dest.File("keep.txt")), "earlier");
  EXPECT_EQ(Position(window), 0);
  EXPECT_EQ(Text(window, CCopyPage::kFileDescriptionId), "Taking it back");
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, CCopyPage::kCancelId)));
  EXPECT_NE(wizard->CurrentPage()->SectionName(), "NORMAL.DONE");
}

// At the first file (only it was copied) and at the last (all three were).
INSTANTIATE_TEST_SUITE_P(At, CopyPageExitTest, ::testing::Values("a.txt", "keep.txt"));

// The wizard closed while the worker copies: the page waits for it, and the
// copy cut short is taken back.
TEST_F(CopyPageTest, APageClosedInTheMiddleWaitsForItsWorkerAndTakesTheCopyBack) {
  Prepare();
  CCopyPage* page = ShowCopyPage();
  ASSERT_NE(page, nullptr);
  // Answer the worker until it shows its first file; it then copies it and
  // waits for the page to take its step.
  HWND line = GetDlgItem(page->Handle(), CCopyPage::kFileNameId);
  ASSERT_TRUE(RunUntil([&] {
    char text[512] = {};
    GetWindowTextA(line, text, sizeof text);
    return std::string(text).find("a.txt") != std::string::npos;
  }));
  EXPECT_TRUE(page->IsRunning());
  interpreter.reset();
  wizard.reset();
  EXPECT_EQ(Listing(dest.Path()), (std::vector<std::string>{"keep.txt"}));
  EXPECT_EQ(ReadFileBytes(dest.File("keep.txt")), "earlier");
  EXPECT_EQ(HistoryFiles(), 0u);
}

TEST_F(CopyPageTest, AListThatCannotBeLoadedEndsThePageAtOnce) {
  Start(kCopyPages);
  CCopyPage* page = ShowCopyPage();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(RunUntilShown("NORMAL.DONE"));
  EXPECT_EQ(Position(page->Handle()), 0);
  EXPECT_NE(LogText().find("Copy file Initial fail!!"), std::string::npos);
  EXPECT_EQ(wizard->quits, 0);
}

// Only a first installation (Setup_Type 1, or none recorded) can be cancelled.
TEST_F(CopyPageTest, CancelIsUsableOnlyForAFirstInstallation) {
  Start(kCopyPages);
  const struct {
    int setupType;  // -1: none recorded
    bool usable;
  } kRuns[] = {{-1, true}, {1, true}, {2, false}, {3, false}};
  const std::string installing = env->InstallingKey();
  auto* page = dynamic_cast<CCopyPage*>(wizard->Page(wizard->FindDialog("COPYFILE.RUN")));
  ASSERT_NE(page, nullptr);
  for (const auto& run : kRuns) {
    EnableWindow(GetDlgItem(page->Handle(), CCopyPage::kCancelId), TRUE);
    if (run.setupType < 0) CRegistry::DeleteValue(installing.c_str(), "Setup_Type", HKEY_LOCAL_MACHINE);
    else CRegistry::SetValue(installing.c_str(), "Setup_Type", run.setupType, HKEY_LOCAL_MACHINE);
    Open(0, "COPYFILE.RUN");
    ASSERT_TRUE(RunUntil([&] { return !page->IsRunning(); }));
    EXPECT_EQ(IsWindowEnabled(GetDlgItem(page->Handle(), CCopyPage::kCancelId)) != FALSE, run.usable) << run.setupType;
  }
}

// ---------------------------------------------------------------------------
// The destination box.

std::string DestinationPages(const std::string& boxKeys) {
  return "[INSTALL_START_INFO]\r\nDIALOGS = PAGES\r\n[PAGES]\r\nNORMAL.DEST\r\n"
         "[NORMAL.DEST]\r\nNUM_OF_OBJ = 1\r\nOBJ_0 = DEST_DIR.BOX\r\n"
         "[DEST_DIR.BOX]\r\nPOSITION = 10,100\r\nSIZE = 300,60\r\n" +
         boxKeys;
}

const char kFullBox[] =
    "ICON_RECT = 0,0,20,20\r\nDESC_RECT = 24,0,200,14\r\nDESC_NAME = Install to:\r\n"
    "PATH_RECT = 24,18,200,32\r\nBROWSE_RECT = 210,16,290,40\r\nBROWSE_NAME = Change...\r\n"
    "BROWSE_DLG = Pick a folder\r\n";

class DestinationBoxTest : public testing_support::WizardTest {
 protected:
  static CDestinationBox* FindBox(HWND page) {
    CDestinationBox* found = nullptr;
    EnumChildWindows(
        page,
        [](HWND child, LPARAM result) WINAPI -> BOOL {
          auto* box = dynamic_cast<CDestinationBox*>(CDialog::FromHandle(child));
          if (box != nullptr) *reinterpret_cast<CDestinationBox**>(result) = box;
          return box == nullptr;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
  }
  static std::string Text(HWND box, int id) {
    char text[512] = {};
    GetDlgItemTextA(box, id, text, sizeof text);
    return text;
  }
  static bool Enabled(HWND box, int id) { return IsWindowEnabled(GetDlgItem(box, id)) != FALSE; }
  static bool Shown(HWND box, int id) { return IsWindowVisible(GetDlgItem(box, id)) != FALSE; }

  TempDir folders;
};

TEST_F(DestinationBoxTest, IsLaidOutFromItsSectionAndBrowsesForANewDestination) {
  CScriptDlg* page = StartAndShow(DestinationPages(kFullBox));
  ASSERT_NE(page, nullptr);
  CDestinationBox* box = FindBox(page->Handle());
  ASSERT_NE(box, nullptr);
  HWND window = box->Handle();
  RECT placed;
  GetWindowRect(window, &placed);
  MapWindowPoints(nullptr, page->Handle(), reinterpret_cast<POINT*>(&placed), 2);
  EXPECT_EQ(placed.left, 10);
  EXPECT_EQ(placed.top, 100);
  EXPECT_EQ(placed.right - placed.left, 300);
  EXPECT_EQ(placed.bottom - placed.top, 60);
  RECT browseRect;
  GetWindowRect(GetDlgItem(window, CDestinationBox::kBrowseId), &browseRect);
  MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&browseRect), 2);
  EXPECT_EQ(browseRect.left, 210);
  EXPECT_EQ(browseRect.bottom - browseRect.top, 24);
  EXPECT_EQ(Text(window, CDestinationBox::kDescriptionId), "Install to:");
  EXPECT_EQ(Text(window, CDestinationBox::kBrowseId), "Change...");
  EXPECT_EQ(Text(window, CDestinationBox::kPathId), env->Destination());
  for (int id : {CDestinationBox::kIconId, CDestinationBox::kDescriptionId, CDestinationBox::kPathId,
                 CDestinationBox::kBrowseId})
    EXPECT_TRUE(Enabled(window, id) && Shown(window, id)) << id;

  // A cancelled browser and an empty choice change nothing.
  const std::string before = env->Destination();
  std::string chosen;
  bool confirm = false;
  std::string title;
  HWND owner = nullptr;
  box->SetFolderChooser([&](HWND parent, const std::string& caption, std::string& folder) {
    owner = parent;
    title = caption;
    folder = chosen;
    return confirm;
  });
  chosen = folders.File("Unused");
  SendDlgItemMessageA(window, CDestinationBox::kBrowseId, BM_CLICK, 0, 0);
  EXPECT_EQ(title, "Pick a folder");
  EXPECT_EQ(owner, page->Handle());
  confirm = true;
  chosen.clear();
  SendDlgItemMessageA(window, CDestinationBox::kBrowseId, BM_CLICK, 0, 0);
  EXPECT_EQ(env->Destination(), before);

  chosen = folders.File("Chosen");
  SendDlgItemMessageA(window, CDestinationBox::kBrowseId, BM_CLICK, 0, 0);
  EXPECT_EQ(env->Destination(), chosen);
  EXPECT_EQ(Text(window, CDestinationBox::kPathId), chosen);
  EXPECT_NE(LogText().find("Change Destination directory ==> " + chosen), std::string::npos);

  // Changed elsewhere: shown again when the item page says so.
  const std::string other = folders.File("Other");
  env->SetDestination(other.c_str());
  page->SendToChildren(WM_USER_DLG_END, 0, 0, false);
  EXPECT_EQ(Text(window, CDestinationBox::kPathId), chosen);
  page->SendToChildren(WM_USER_DLG_END, 1, 0, false);
  EXPECT_EQ(Text(window, CDestinationBox::kPathId), other);
}

// Disabled for a product installed before and with ENABLE = 0; a control
// without its rectangle is hidden.
TEST_F(DestinationBoxTest, IsDisabledWhenInstalledBeforeOrNotEnabled) {
  const struct {
    bool installedBefore;
    const char* extraKeys;
    bool usable;
  } kCases[] = {{true, "", false}, {false, "ENABLE = 0\r\n", false}, {false, "ENABLE = 1\r\n", true}};
  for (const auto& test : kCases) {
    SCOPED_TRACE(std::string(test.installedBefore ? "installed " : "new ") + test.extraKeys);
    Start(DestinationPages(std::string("DESC_RECT = 24,0,200,14\r\nDESC_NAME = To:\r\nPATH_RECT = 24,18,200,32\r\n"
                                       "BROWSE_RECT = 210,16,290,40\r\n") +
                           test.extraKeys));
    env->SetInstalledBefore(test.installedBefore);
    CScriptDlg* page = ShowStartPage();
    ASSERT_NE(page, nullptr);
    CDestinationBox* box = FindBox(page->Handle());
    ASSERT_NE(box, nullptr);
    HWND window = box->Handle();
    EXPECT_FALSE(Shown(window, CDestinationBox::kIconId));
    for (int id : {CDestinationBox::kDescriptionId, CDestinationBox::kPathId, CDestinationBox::kBrowseId}) {
      EXPECT_TRUE(Shown(window, id)) << id;
      EXPECT_EQ(Enabled(window, id), test.usable) << id;
    }
    EXPECT_EQ(Text(window, CDestinationBox::kBrowseId), "");  // no BROWSE_NAME
    TearDown();
  }
}

}  // namespace

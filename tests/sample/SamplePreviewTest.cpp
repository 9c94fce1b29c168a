// The page preview of the screenshot script on a copy of the sample medium:
// one picture per page of the start section that a switch selects, with the
// modal page of the options page's link and the cancel confirmation, each
// a picture of the screen that is no blank and no copy of the page before;
// and nothing installed by it.
#include "profile/Registry.h"
#include "support/TestSupport.h"

#include <windows.h>
#include <winspool.h>

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <set>
#include <string>
#include <vector>

using testing_support::BuildTreeFile;
using testing_support::CopyBuiltPrograms;
using testing_support::CopyTree;
using testing_support::KeyExists;
using testing_support::ReadFileBytes;
using testing_support::Replaced;
using testing_support::TempDir;
using testing_support::TestProgramDirectory;

namespace {

const std::string kSample = HALVORN_SAMPLE_DIR;
const char kPrinter[] = "Halvorn LaserLine 420";
const char kProductKey[] = "Software\\Halvorn";
const char kProgramKey[] = "Software\\Halvorn\\Halvorn Printer Installer Program";

struct PreviewCase {
  const char* switches;
  std::vector<std::string> pictures;  // in the order of the page list
};

void PrintTo(const PreviewCase& preview, std::ostream* out) { *out << "switches [" << preview.switches << "]"; }

// The sample's page lists (rorevi.hvi), as a script author expects them.
const PreviewCase kCases[] = {
    {"",
     {"INSTALL_START_INFO-01-NORMAL.WELCOME", "INSTALL_START_INFO-01-NORMAL.WELCOME-cancel",
      "INSTALL_START_INFO-02-LICENSE.AGREEMENT", "INSTALL_START_INFO-03-NORMAL.OPTIONS",
      "INSTALL_START_INFO-03-NORMAL.OPTIONS-modal-NORMAL.ABOUT", "INSTALL_START_INFO-04-CUSTOM.ITEMS",
      "INSTALL_START_INFO-05-COPYFILE.PRODUCT", "INSTALL_START_INFO-06-INSTALL1.RUN",
      "INSTALL_START_INFO-07-DEVICE_CONNECT.PRINTER", "INSTALL_START_INFO-08-TEST_PAGE.PRINT",
      "INSTALL_START_INFO-09-FINISH.END"}},
    {"/U",
     {"UNINST_START_INFO-01-NORMAL.UNINSTALL", "UNINST_START_INFO-01-NORMAL.UNINSTALL-cancel",
      "UNINST_START_INFO-02-CUSTOM.REMOVE", "UNINST_START_INFO-03-INSTALL1.REMOVE",
      "UNINST_START_INFO-04-NORMAL.REMOVED"}},
};

// The names of the files in a folder, and of its folders with withFolders.
std::set<std::string> FilesIn(const std::string& folder, bool withFolders = false) {
  std::set<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = found.cFileName;
    const bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (name != "." && name != ".." && (!isFolder || withFolders)) names.insert(name);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

// How many colours a 24-bit bitmap file of the screen's size shows; 0 when
// the file is no such bitmap.
size_t ColoursOfScreenBitmap(const std::string& bytes) {
  if (bytes.size() < sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) || bytes[0] != 'B' || bytes[1] != 'M')
    return 0;
  BITMAPFILEHEADER file;
  BITMAPINFOHEADER info;
  std::memcpy(&file, bytes.data(), sizeof file);
  std::memcpy(&info, bytes.data() + sizeof file, sizeof info);
  if (info.biBitCount != 24 || info.biWidth != GetSystemMetrics(SM_CXSCREEN) ||
      info.biHeight != GetSystemMetrics(SM_CYSCREEN))
    return 0;
  const size_t stride = (static_cast<size_t>(info.biWidth) * 3 + 3) & ~static_cast<size_t>(3);
  if (bytes.size() < file.bfOffBits + stride * static_cast<size_t>(info.biHeight)) return 0;
  std::set<unsigned> colours;
  for (LONG row = 0; row < info.biHeight; ++row) {
    const auto* pixel = reinterpret_cast<const unsigned char*>(bytes.data() + file.bfOffBits + stride * row);
    for (LONG column = 0; column < info.biWidth; ++column, pixel += 3)
      colours.insert(pixel[0] | (pixel[1] << 8) | (pixel[2] << 16));
  }
  return colours.size();
}

class SamplePreviewTest : public ::testing::TestWithParam<PreviewCase> {
 protected:
  void SetUp() override {
    RemoveProduct();
    medium.Write("setup.dat", Replaced(ReadFileBytes(kSample + "\\setup.dat"),
                                       "DESTINATION_DIR = $PROGRAM_FILES_DIR$\\Halvorn\\LaserLine 420",
                                       "DESTINATION_DIR = " + Destination()));
    CopyTree(kSample + "\\data", medium.File("data"));
    ASSERT_TRUE(CopyBuiltPrograms(medium.Path()));
  }
  void TearDown() override { RemoveProduct(); }

  std::string Destination() const { return medium.File("Program Files\\LaserLine 420"); }

  static void RemoveProduct() { CRegistry::DeleteKey(kProductKey, false, HKEY_LOCAL_MACHINE); }

  // The preview with the switches for setup, into the folder; its exit code.
  DWORD RunPreview(const std::string& switches, const std::string& out) {
    HANDLE process = testing_support::StartProgram(TestProgramDirectory() + "\\page_preview.exe",
                                                   "\"" + medium.File("setup.exe") + "\" \"" + out + "\" " + switches,
                                                   medium.Path());
    return process != nullptr ? testing_support::FinishProgram(process) : GetLastError();
  }

  TempDir medium;
  TempDir pictures;
};

TEST_P(SamplePreviewTest, EachPageAndBoxOfTheStartSectionIsPicturedAndNothingIsInstalled) {
  const PreviewCase& preview = GetParam();
  ASSERT_EQ(RunPreview(preview.switches, pictures.Path()), 0u);

  std::set<std::string> expected;
  for (const std::string& name : preview.pictures) expected.insert(name + ".bmp");
  EXPECT_EQ(FilesIn(pictures.Path()), expected);
  std::string previous;
  for (const std::string& name : preview.pictures) {
    const std::string bytes = ReadFileBytes(pictures.File(name + ".bmp"));
    // A page shows its header band, texts and buttons over the backdrop's
    // gradient: far more than a blank screen's one or two colours.
    EXPECT_GT(ColoursOfScreenBitmap(bytes), 20u) << name;
    EXPECT_TRUE(bytes != previous) << name << " shows what the picture before it shows";
    previous = bytes;
  }

  // No page's work ran: nothing copied (the start-up makes the destination
  // folder, as setup.exe's does), no printer, no installation recorded.
  EXPECT_TRUE(FilesIn(Destination(), true).empty());
  HANDLE printer = nullptr;
  EXPECT_FALSE(OpenPrinterA(const_cast<char*>(kPrinter), &printer, nullptr));
  if (printer != nullptr) ClosePrinter(printer);
  EXPECT_FALSE(KeyExists(std::string(kProgramKey) + "\\Installed"));

  // A second start that comes to the same start section leaves its pictures.
  const std::string first = ReadFileBytes(pictures.File(preview.pictures.front() + ".bmp"));
  ASSERT_EQ(RunPreview(preview.switches, pictures.Path()), 0u);
  EXPECT_EQ(FilesIn(pictures.Path()), expected);
  EXPECT_EQ(ReadFileBytes(pictures.File(preview.pictures.front() + ".bmp")), first);
}

INSTANTIATE_TEST_SUITE_P(StartSections, SamplePreviewTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PreviewCase>& info) {
                           return info.param.switches[0] == '\0' ? std::string("Install") : std::string("Uninstall");
                         });

}  // namespace

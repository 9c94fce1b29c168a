// CLog against real files: names that never overwrite, the header, the line
// format, error lines and many threads writing at once.
#include "app/Log.h"

#include "app/SystemError.h"
#include "support/TestSupport.h"

#include <cstring>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using testing_support::FileExists;
using testing_support::ReadFileBytes;
using testing_support::TempDir;

namespace {

// Returns the test executable's name without its directory: the directory plus one more character
// for the backslash is cut off. The log file is named after this.
std::string ProgramFileName() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  return std::string(path).substr(testing_support::TestProgramDirectory().size() + 1);
}

// Splits only on CR LF. A trailing piece without CR LF is still kept as a last line, so the count
// checks catch it.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t end = text.find("\r\n", pos);
    if (end == std::string::npos) {
      lines.push_back(text.substr(pos));  // a line without CR LF: a fault
      break;
    }
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  return lines;
}

// A log line starts with a bracketed time of three two-digit fields followed by two spaces, 12
// characters in all. This is why the tests compare substr(12).
const std::regex kStamp(R"(^\[\d\d\.\d\d\.\d\d\]  )");

// The first run takes name.log. Later runs insert a counter, starting at 0, before .log instead of
// replacing the earlier file.
TEST(LogTest, NamesNeverOverwriteEarlierRuns) {
  TempDir dir;
  const std::string base = dir.Path() + "\\" + ProgramFileName();
  std::vector<std::string> paths;
  for (int run = 0; run < 3; ++run) {
    CLog log(CLog::kDefaultProgramName, (dir.Path() + "\\").c_str());
    ASSERT_TRUE(log.IsOpen());
    log.Write("run %d", run);
    paths.push_back(log.GetPath());
  }
  EXPECT_EQ(paths[0], base + ".log");
  EXPECT_EQ(paths[1], base + "0.log");
  EXPECT_EQ(paths[2], base + "1.log");
  for (int run = 0; run < 3; ++run)
    EXPECT_NE(ReadFileBytes(paths[run]).find("run " + std::to_string(run)), std::string::npos);
}

// The header is a 60-character frame around the program name, then a blank line, the date line and
// two more blanks, so the first message sits at index 9 of 11 lines.
TEST(LogTest, HeaderAndLineFormat) {
  TempDir dir;
  std::string path;
  {
    CLog log("Halvorn Printer Installer Program", dir.Path().c_str());
    path = log.GetPath();
    log.Write("Parameter : %s", "/S");
    log.Write("%d%%", 50);
  }
  const std::vector<std::string> lines = Lines(ReadFileBytes(path));
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[0], std::string(60, '/'));
  EXPECT_EQ(lines[1], "//" + std::string(56, ' ') + "//");
  EXPECT_EQ(lines[2], "// Halvorn Printer Installer Program                      //");
  EXPECT_EQ(lines[2].size(), 60u);
  EXPECT_EQ(lines[3], lines[1]);
  EXPECT_EQ(lines[4], lines[0]);
  EXPECT_EQ(lines[5], "");

  SYSTEMTIME today;
  GetLocalTime(&today);
  static const char* const days[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  static const char* const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};
  char date[64];
  std::snprintf(date, sizeof date, "Data : %s, %s %02u, %04u", days[today.wDayOfWeek], months[today.wMonth - 1],
                today.wDay, today.wYear);
  EXPECT_EQ(lines[6], date);
  EXPECT_EQ(lines[7], "");
  EXPECT_EQ(lines[8], "");
  EXPECT_TRUE(std::regex_search(lines[9], kStamp)) << lines[9];
  EXPECT_EQ(lines[9].substr(12), "Parameter : /S");
  EXPECT_EQ(lines[10].substr(12), "50%");
}

// For a nonzero code WriteError adds a second line: "Error Code = N :", the system text and a
// trailing space. Code 0 adds nothing. An unknown code, 0x2FFFFFFF (805306367 in decimal), gets an
// empty text; 9 header lines plus 5 give 14.
TEST(LogTest, WriteErrorAddsTheSystemText) {
  TempDir dir;
  std::string path;
  {
    CLog log(CLog::kDefaultProgramName, dir.Path().c_str());
    path = log.GetPath();
    log.WriteError(ERROR_FILE_NOT_FOUND, "Open %s", "data\\rorevi.hvi");
    log.WriteError(0, "Nothing wrong");
    log.WriteError(0x2FFFFFFF, "No text for this one");
  }
  const std::vector<std::string> lines = Lines(ReadFileBytes(path));
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[9].substr(12), "Open data\\rorevi.hvi");
  const std::string text = GetSystemErrorText(ERROR_FILE_NOT_FOUND);
  ASSERT_FALSE(text.empty());
  EXPECT_TRUE(std::regex_search(lines[10], kStamp));
  EXPECT_EQ(lines[10].substr(12), "Error Code = 2 :" + text + " ");
  EXPECT_EQ(lines[11].substr(12), "Nothing wrong");
  EXPECT_EQ(lines[12].substr(12), "No text for this one");
  EXPECT_EQ(lines[13].substr(12), "Error Code = 805306367 : ");
}

// A 10000-character message is cut so that the line with its CR LF stays under kMaxLine while
// still holding over 4000 characters, and the next write is unaffected.
TEST(LogTest, LongMessageIsCutBelowTheLineLimit) {
  TempDir dir;
  std::string path;
  {
    CLog log(CLog::kDefaultProgramName, dir.Path().c_str());
    path = log.GetPath();
    log.Write("%s", std::string(10000, 'x').c_str());
    log.Write("after");
  }
  const std::vector<std::string> lines = Lines(ReadFileBytes(path));
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_LT(lines[9].size() + 2, CLog::kMaxLine);
  EXPECT_GT(lines[9].size(), 4000u);
  EXPECT_EQ(lines[10].substr(12), "after");
}

// Eight threads write 1500 lines each, and every tenth is a WriteError. Its error line must
// directly follow its own message, so each WriteError's two lines have to reach the file as one
// unit.
TEST(LogTest, ManyThreadsLoseNoLineAndInterleaveNone) {
  TempDir dir;
  constexpr int kThreads = 8;
  constexpr int kLines = 1500;
  std::string path;
  {
    CLog log(CLog::kDefaultProgramName, dir.Path().c_str());
    path = log.GetPath();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&log, t] {
        for (int i = 0; i < kLines; ++i) {
          if (i % 10 == 0) log.WriteError(ERROR_ACCESS_DENIED, "thread %d line %d %s", t, i, "with error");
          else log.Write("thread %d line %d %s", t, i, std::string(40 + (i % 50), '=').c_str());
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
  }

  const std::vector<std::string> lines = Lines(ReadFileBytes(path));
  const std::regex message(R"(^\[\d\d\.\d\d\.\d\d\]  thread (\d+) line (\d+) (=+|with error)$)");
  const std::regex error(R"(^\[\d\d\.\d\d\.\d\d\]  Error Code = 5 :.* $)");
  std::set<std::pair<int, int>> seen;
  // Index 9 skips the header, and the extra ++i below skips an error line that was already
  // checked.
  for (size_t i = 9; i < lines.size(); ++i) {
    std::smatch match;
    if (std::regex_match(lines[i], match, message)) {
      const int t = std::stoi(match[1]);
      const int n = std::stoi(match[2]);
      EXPECT_TRUE(seen.insert({t, n}).second) << "twice: " << lines[i];
      // An error line follows its message directly.
      if (match[3] == "with error") {
        ASSERT_LT(i + 1, lines.size());
        EXPECT_TRUE(std::regex_match(lines[i + 1], error)) << lines[i + 1];
        ++i;
      }
    } else {
      ADD_FAILURE() << "broken line " << i << ": " << lines[i].substr(0, 120);
    }
  }
  EXPECT_EQ(seen.size(), static_cast<size_t>(kThreads * kLines));
}

// The folder does not exist, so no file is created: IsOpen is false, the path is empty, and both
// writes return without effect.
TEST(LogTest, UncreatableFileDisablesLoggingQuietly) {
  TempDir dir;
  CLog log(CLog::kDefaultProgramName, (dir.Path() + "\\no\\such\\folder\\").c_str());
  EXPECT_FALSE(log.IsOpen());
  EXPECT_TRUE(log.GetPath().empty());
  log.Write("goes nowhere %d", 1);
  log.WriteError(2, "nor this");
}

}  // namespace

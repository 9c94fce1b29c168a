// The sample installation medium holds together: its scripts load, every
// message token they use exists in every language, and the driver INF is
// one the system's INF reader accepts as a printer INF.
#include "profile/Profile.h"
#include "support/TestSupport.h"

#include <setupapi.h>

#include <set>
#include <string>

namespace {

const std::string kSample = HALVORN_SAMPLE_DIR;

// Collects the names between pairs of '@': after a pair closes, the scan resumes past its closing
// '@', so "@A@ and @B@" gives {A, B}. A name that is empty or holds a blank is skipped, though its
// pair is still consumed.
std::set<std::string> MessageTokens(const std::string& text) {
  std::set<std::string> tokens;
  size_t open = text.find('@');
  while (open != std::string::npos) {
    const size_t close = text.find('@', open + 1);
    // An '@' with no partner ends the scan.
    if (close == std::string::npos) break;
    const std::string name = text.substr(open + 1, close - open - 1);
    if (!name.empty() && name.find_first_of(" \t\r\n") == std::string::npos) tokens.insert(name);
    open = text.find('@', close + 1);
  }
  return tokens;
}

TEST(SampleMediumTest, DataFileNamesTheProductAndItsItems) {
  CProfile data((kSample + "\\setup.dat").c_str());
  ASSERT_TRUE(data.IsLoaded());
  char value[256];
  ASSERT_EQ(data.GetString("PROGRAM_INFO", "MFG", value, sizeof value), ERROR_SUCCESS);
  EXPECT_STREQ(value, "Halvorn");
  ASSERT_EQ(data.GetString("PROGRAM_INFO", "VIDPID", value, sizeof value), ERROR_SUCCESS);
  EXPECT_STREQ(value, "VID_2E5A&PID_0420");
  for (const char* item : {"LASERLINE_DRIVER", "STATUS_MONITOR"}) {
    // Each item needs both its entry under ITEM_INFO and a section of its own.
    EXPECT_NE(data.Primary().FindKey("ITEM_INFO", item, 0), nullptr) << item;
    EXPECT_NE(data.Primary().FindSection(item), nullptr) << item;
  }
  for (const char* file : {"\\data\\rorevi.hvi", "\\data\\rorevi.cmd", "\\data\\Driver\\hvll420.inf"})
    EXPECT_TRUE(testing_support::FileExists(kSample + file)) << file;
}

TEST(SampleMediumTest, EveryMessageTokenExistsInEveryLanguage) {
  std::set<std::string> tokens;
  // Tokens from the data file and both scripts are merged into one set, so a token used in several
  // places is checked once.
  for (const char* file : {"\\setup.dat", "\\data\\rorevi.hvi", "\\data\\rorevi.cmd"}) {
    const std::set<std::string> found = MessageTokens(testing_support::ReadFileBytes(kSample + file));
    tokens.insert(found.begin(), found.end());
  }
  // An empty set would let the language check below pass without checking anything.
  ASSERT_FALSE(tokens.empty());
  for (const char* language : {"EN", "GR"}) {
    // Every language's string file must define each token as a key of its MESSAGES section.
    CProfile strings((kSample + "\\data\\String\\Lang_" + language + ".str").c_str());
    ASSERT_TRUE(strings.IsLoaded()) << language;
    for (const std::string& token : tokens)
      EXPECT_NE(strings.Primary().FindKey("MESSAGES", token.c_str(), 0), nullptr) << language << ": " << token;
  }
}

TEST(SampleMediumTest, DriverInfIsAPrinterInf) {
  const std::string inf = kSample + "\\data\\Driver\\hvll420.inf";
  UINT errorLine = 0;
  // Asking for the Printer class with INF_STYLE_WIN4 makes the open fail for an INF of another
  // class or style; errorLine then names the line where reading stopped.
  HINF handle = SetupOpenInfFileA(inf.c_str(), "Printer", INF_STYLE_WIN4, &errorLine);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE) << "line " << errorLine;
  EXPECT_EQ(SetupGetLineCountA(handle, "Manufacturer"), 1);
  INFCONTEXT context;
  // The model's line in the 64-bit models section; its first field names the install section.
  ASSERT_TRUE(SetupFindFirstLineA(handle, "Halvorn.NTamd64", "Halvorn LaserLine 420", &context));
  char section[64] = {};
  ASSERT_TRUE(SetupGetStringFieldA(&context, 1, section, sizeof section, nullptr));
  EXPECT_STREQ(section, "HVLL420");
  // The section buffer is reused for the DataFile name, which must be a file in the same Driver
  // folder as the INF.
  ASSERT_TRUE(SetupFindFirstLineA(handle, "HVLL420", "DataFile", &context));
  ASSERT_TRUE(SetupGetStringFieldA(&context, 1, section, sizeof section, nullptr));
  EXPECT_TRUE(testing_support::FileExists(kSample + "\\data\\Driver\\" + section)) << section;
  SetupCloseInfFile(handle);
}

}  // namespace

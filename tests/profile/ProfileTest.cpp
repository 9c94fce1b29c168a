// CProfile against real files: comments, quotes, limits, lookups, token
// expansion and writes through the system's INI writer.
#include "profile/Profile.h"

#include "support/TestSupport.h"

#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using testing_support::ReadFileBytes;
using testing_support::TempDir;

namespace {

// Reaches the protected steps that callers of the profile rely on.
class TestProfile : public CProfile {
 public:
  using CProfile::ConvertDefinedString;
  using CProfile::CProfile;
  using CProfile::GetStringValue;
  using CProfile::StringToDword;
};

// Turns an error into text: a missing key gives ERROR_INVALID_DATA (13), so the result is "<13>".
// The buffer is zeroed first, so a short write still ends in NUL.
std::string Lookup(const CProfile& profile, const char* section, const char* key) {
  char value[4096];
  std::memset(value, 0, sizeof value);
  const DWORD result = profile.GetString(section, key, value, sizeof value);
  return result == ERROR_SUCCESS ? std::string(value) : "<" + std::to_string(result) + ">";
}

class ProfileTest : public ::testing::Test {
 protected:
  // Every test has its own temporary folder; writing twice with the default name replaces
  // script.ini.
  std::string Write(const std::string& text, const char* name = "script.ini") { return dir.Write(name, text); }
  TempDir dir;
};

struct ParseCase {
  const char* name;
  const char* text;
  const char* key;
  const char* expected;  // "<13>" when the key must be missing
};

// Each text is parsed from its own file and looked up in section S. In "quote state spans lines",
// the quote opened on the k line is still open on the j line, so its // stays text. In "first
// equals splits", only the first '=' separates key from value.
const ParseCase kParseCases[] = {
    {"line comment ends value", "[S]\r\nk = a//b\r\n", "k", "a"},
    {"comment inside quotes kept", "[S]\r\nk = \"a//b\"\r\n", "k", "\"a//b\""},
    {"comment after value", "[S]\r\na = 1 // note\r\n", "a", "1"},
    {"block comment before key", "[S]\r\n/* note */b = 2\r\n", "b", "2"},
    {"block comment spans lines", "[S]\r\n/* y = 9\r\n more */c = 3\r\n", "y", "<13>"},
    {"after spanning comment", "[S]\r\n/* y = 9\r\n more */c = 3\r\n", "c", "3"},
    {"comment-only line vanishes", "[S]\r\n// k = 1\r\nj = 2\r\n", "j", "2"},
    {"indented comment line", "[S]\r\n   // k = 1\r\nj = 2\r\n", "k", "<13>"},
    {"unterminated comment ends file", "[S]\r\nk = 1\r\n/* open\r\nj = 2\r\n", "j", "<13>"},
    {"before unterminated comment", "[S]\r\nk = 1\r\n/* open\r\nj = 2\r\n", "k", "1"},
    {"quote state spans lines", "[S]\r\nk = \"x\r\nj = //y\"\r\n", "j", "//y\""},
    {"LF line ends", "[S]\nk = 1\nj = 2\n", "j", "2"},
    {"CR line ends", "[S]\rk = 1\rj = 2\r", "j", "2"},
    {"blank lines vanish", "[S]\r\n\r\n\r\n\r\nk = v\r\n", "k", "v"},
    {"no final line break", "[S]\r\nk = last", "k", "last"},
    {"blanks around key and value", "[S]\r\n \t key \t = \t value \t \r\n", "key", "value"},
    {"first equals splits", "[S]\r\nk = a=b\r\n", "k", "a=b"},
    {"line without equals", "[S]\r\nNAME\r\n", "NAME", ""},
    {"keys compare without case", "[S]\r\nKey = v\r\n", "kEY", "v"},
    {"bracketed header", "[[S]]\r\nk = v\r\n", "k", "v"},
    {"quoted header", "[ \"S\" ]\r\nk = v\r\n", "k", "v"},
    {"lines before first header ignored", "k = 0\r\n[S]\r\nj = 1\r\n", "k", "<13>"},
};

class ProfileParseTest : public ProfileTest, public ::testing::WithParamInterface<ParseCase> {};

TEST_P(ProfileParseTest, ReadsValue) {
  const ParseCase& c = GetParam();
  CProfile profile(Write(c.text).c_str());
  ASSERT_TRUE(profile.IsLoaded());
  EXPECT_EQ(Lookup(profile, "S", c.key), c.expected) << c.text;
}

// Test names may hold only letters, digits and underscores, so "line comment ends value" becomes
// line_comment_ends_value.
INSTANTIATE_TEST_SUITE_P(Cases, ProfileParseTest, ::testing::ValuesIn(kParseCases),
                         [](const ::testing::TestParamInfo<ParseCase>& info) {
                           std::string name = info.param.name;
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

TEST_F(ProfileTest, RepeatedSectionsMergeAndRepeatedKeysKeepOrder) {
  // "[ main ]" names the same section as "[Main]", so k appears twice: index 0 gives 1, index 1
  // gives 2, and index 2 finds nothing.
  CProfile profile(Write("[Main]\r\nk = 1\r\n[Other]\r\nx = 0\r\n[ main ]\r\nk = 2\r\nz = 3\r\n").c_str());
  ASSERT_TRUE(profile.IsLoaded());
  const CSectionList& list = profile.Primary();
  char value[16];
  ASSERT_TRUE(list.GetValue("Main", "k", value, sizeof value, 0));
  EXPECT_STREQ(value, "1");
  ASSERT_TRUE(list.GetValue("MAIN", "k", value, sizeof value, 1));
  EXPECT_STREQ(value, "2");
  EXPECT_FALSE(list.GetValue("Main", "k", value, sizeof value, 2));
  EXPECT_EQ(Lookup(profile, "Main", "z"), "3");

  // The merged section is listed once: "Main\0Other\0" plus a closing NUL, with Other at offset 5
  // and the extra NUL at 11.
  char names[64];
  ASSERT_EQ(profile.GetSectionName(names, sizeof names, true), ERROR_SUCCESS);
  EXPECT_STREQ(names, "Main");
  EXPECT_STREQ(names + 5, "Other");
  EXPECT_EQ(names[11], '\0');
}

TEST_F(ProfileTest, EmptyFileGivesEmptyLoadedProfile) {
  CProfile profile(Write("").c_str());
  EXPECT_TRUE(profile.IsLoaded());
  char names[16];
  // A file with no sections still loads, but asking for section names gives ERROR_INVALID_DATA.
  EXPECT_EQ(profile.GetSectionName(names, sizeof names, true), static_cast<DWORD>(ERROR_INVALID_DATA));
}

TEST_F(ProfileTest, MissingFileLeavesProfileEmpty) {
  CProfile profile(dir.File("absent.ini").c_str());
  EXPECT_FALSE(profile.IsLoaded());
  EXPECT_EQ(profile.GetLoadError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(Lookup(profile, "S", "k"), "<13>");
  // Nothing to write to: the system must not pick WIN.INI instead.
  EXPECT_EQ(profile.SetValue("S", "k", "v"), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(ProfileTest, OverlongLineIsCutAndReadingGoesOn) {
  // The long line is "long = " plus 5000 x, 5007 characters; 4095 are kept, which leaves 4088 x
  // after the seven-character prefix.
  const std::string text = "[S]\r\nbefore = 1\r\nlong = " + std::string(5000, 'x') + "\r\nafter = 2\r\n";
  CProfile profile(Write(text).c_str());
  ASSERT_TRUE(profile.IsLoaded());
  EXPECT_EQ(Lookup(profile, "S", "before"), "1");
  // The line is cut to 4095 characters, as values are: "long = " and the rest.
  EXPECT_EQ(Lookup(profile, "S", "long"), std::string(4095 - 7, 'x'));
  EXPECT_EQ(Lookup(profile, "S", "after"), "2");
}

// What a file holds, what one lookup then gives, and the one finding its
// reading leaves (line 0: the file as a whole), or none.
struct FindingCase {
  const char* name;
  std::string bytes;
  const char* section;
  const char* key;
  const char* value;  // "<13>" when missing
  size_t line;
  const char* finding;  // the start of its text; null: no finding
};

// Widens each ASCII byte with a zero byte, after it for little-endian and before it for
// big-endian: "A" gives 'A','\0' or '\0','A'. A mark of FF FE or FE FF goes in front when asked.
std::string Utf16(const std::string& ascii, bool bigEndian, bool mark) {
  std::string out = mark ? (bigEndian ? "\xFE\xFF" : "\xFF\xFE") : "";
  for (char c : ascii) {
    out += bigEndian ? std::string(1, '\0') + c : std::string(1, c) + '\0';
  }
  return out;
}

TEST_F(ProfileTest, DroppedOrConvertedTextIsNotedWithItsLine) {
  const FindingCase cases[] = {
      {"plain", "[S]\r\nk = v\r\n", "S", "k", "v", 0, nullptr},
      {"long_line", "[S]\r\n\r\n// note\r\nlong = " + std::string(4100, 'x') + "\r\nk = v\r\n", "S", "k", "v", 4,
       "a line of 4107 characters was cut to 4095"},
      {"utf8_mark", "\xEF\xBB\xBF[S]\r\nk = v\r\n", "S", "k", "v", 1, "UTF-8 byte-order mark skipped"},
      {"utf16_little", Utf16("[S]\r\nk = v\r\n", false, true), "S", "k", "v", 1, "UTF-16 text read"},
      {"utf16_big", Utf16("[S]\r\nk = v\r\n", true, true), "S", "k", "v", 1, "UTF-16 text read"},
      {"utf16_unmarked", Utf16("[S]\r\nk = v\r\n", false, false), "S", "k", "v", 1, "UTF-16 text read"},
      {"open_comment", "[S]\r\nk = v\r\n\r\n/* never\r\nclosed = 1\r\n", "S", "closed", "<13>", 4,
       "a comment opened with /* is never closed"},
      {"comment_lines_count", "[S]\r\n/* two\r\nlines */ k = v\n\n\rx = /* open", "S", "k", "v", 6,
       "a comment opened with /* is never closed"},
      {"nul_bytes", std::string("[S]\r\nk = v\0\0\r\n", 12), "S", "k", "v", 2, "2 NUL bytes ignored"},
      {"no_header", "k = v\r\nmore\r\n", "S", "k", "<13>", 0, "has no section header"},
      {"text_before_header", "\r\nlost = 1\r\n[S]\r\nk = v\r\n", "S", "k", "v", 2,
       "text before the first section header is ignored"},
  };
  for (const FindingCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a file named after it, so its finding can be matched to its own path.
    const std::string path = Write(c.bytes, (std::string(c.name) + ".ini").c_str());
    CProfile profile(path.c_str());
    ASSERT_TRUE(profile.IsLoaded());
    EXPECT_EQ(Lookup(profile, c.section, c.key), c.value);
    if (c.finding == nullptr) {
      EXPECT_TRUE(profile.Findings().empty());
      continue;
    }
    ASSERT_EQ(profile.Findings().size(), 1u);
    const PROFILE_FINDING& finding = profile.Findings()[0];
    EXPECT_EQ(finding.file, path);
    EXPECT_EQ(finding.line, c.line);
    EXPECT_EQ(finding.error, 0u);
    // rfind from position 0 returning 0 means the text starts with the expected words.
    EXPECT_EQ(finding.what.rfind(c.finding, 0), 0u) << finding.what;
  }
}

// A file of many kilobytes is read in pieces: what is found in it keeps the
// file's order and lines (comments and NUL bytes first, then the lines
// dropped), sections repeated far apart still merge, and every line of a
// section longer than a piece is found.
TEST_F(ProfileTest, LargeFileKeepsItsFindingsLinesAndSections) {
  std::string text = "lost = 1\r\n[Big]\r\n";
  size_t line = 3;
  size_t nulLine = 0;
  const int keys = 4000;  // about 90 KB: several pieces
  for (int i = 0; i < keys; ++i, ++line) {
    text += "key" + std::to_string(i) + " = value " + std::to_string(i);
    if (i == 2500) {
      text += std::string("\0\0", 2);
      nulLine = line;
    }
    text += "\r\n";
  }
  text += "[Other]\r\nx = 1\r\n\r\n[ big ]\r\nkey0 = again\r\n";
  // After the loop line is 4003. The five appended lines run from [Other] at 4003 to "key0 =
  // again" at 4007, so the long line is 4008 and the unclosed comment 4009.
  line += 5;
  const size_t longLine = line++;
  text += "long = " + std::string(5000, 'x') + "\r\n";
  const size_t commentLine = line;
  text += "/* never\r\nclosed = 1\r\n";

  CProfile profile(Write(text).c_str());
  ASSERT_TRUE(profile.IsLoaded());
  EXPECT_EQ(Lookup(profile, "Big", "key0"), "value 0");
  EXPECT_EQ(Lookup(profile, "BIG", "key2500"), "value 2500");
  EXPECT_EQ(Lookup(profile, "Big", ("key" + std::to_string(keys - 1)).c_str()), "value " + std::to_string(keys - 1));
  // Index 1 reaches the key0 from "[ big ]", thousands of lines after the first one.
  const LINE_LIST* again = profile.Primary().FindKey("Big", "key0", 1);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->value, "again");
  EXPECT_EQ(Lookup(profile, "Big", "long"), std::string(4095 - 7, 'x'));
  EXPECT_EQ(Lookup(profile, "Big", "closed"), "<13>");
  char names[32];
  // "Big\0Other\0" plus a closing NUL: Other starts at offset 4 and the final NUL is at 10.
  ASSERT_EQ(profile.GetSectionName(names, sizeof names, true), ERROR_SUCCESS);
  EXPECT_STREQ(names, "Big");
  EXPECT_STREQ(names + 4, "Other");
  EXPECT_EQ(names[10], '\0');

  const struct {
    size_t line;
    const char* what;
  } expected[] = {
      {commentLine, "a comment opened with /* is never closed"},
      {nulLine, "2 NUL bytes ignored"},
      {1, "text before the first section header is ignored"},
      {longLine, "a line of 5007 characters was cut to 4095"},
  };
  ASSERT_EQ(profile.Findings().size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(expected[i].what);
    EXPECT_EQ(profile.Findings()[i].line, expected[i].line);
    EXPECT_EQ(profile.Findings()[i].what.rfind(expected[i].what, 0), 0u) << profile.Findings()[i].what;
  }
}

TEST_F(ProfileTest, FilesThatCannotBeReadAreNotedWithTheirError) {
  // Larger than any script: refused before anything is read.
  const std::string huge = dir.File("huge.dat");
  {
    // Moving the end of file one byte past kMaxFileSize makes the file that size without writing
    // its contents.
    HANDLE file = CreateFileA(huge.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER size;
    size.QuadPart = CProfile::kMaxFileSize + 1;
    EXPECT_TRUE(SetFilePointerEx(file, size, nullptr, FILE_BEGIN));
    EXPECT_TRUE(SetEndOfFile(file));
    CloseHandle(file);
  }
  CProfile tooLarge(huge.c_str());
  EXPECT_FALSE(tooLarge.IsLoaded());
  EXPECT_EQ(tooLarge.GetLoadError(), static_cast<DWORD>(ERROR_OUTOFMEMORY));
  ASSERT_EQ(tooLarge.Findings().size(), 1u);
  EXPECT_EQ(tooLarge.Findings()[0].file, huge);
  EXPECT_EQ(tooLarge.Findings()[0].error, static_cast<DWORD>(ERROR_OUTOFMEMORY));
  // The finding's text names the 64 MB limit.
  EXPECT_NE(tooLarge.Findings()[0].what.find("64 MB"), std::string::npos);

  // A missing string file beside a good profile: the profile loads, the
  // string file is noted.
  const std::string absent = dir.File("absent.str");
  // The value uses a token, but the string file named for it does not exist.
  CProfile withStrings(Write("[S]\r\nk = %T%\r\n").c_str(), absent.c_str());
  EXPECT_TRUE(withStrings.IsLoaded());
  EXPECT_FALSE(withStrings.IsStringsLoaded());
  ASSERT_EQ(withStrings.Findings().size(), 1u);
  EXPECT_EQ(withStrings.Findings()[0].file, absent);
  EXPECT_EQ(withStrings.Findings()[0].error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // Reloading loads what it is given, no more, and starts the findings afresh.
  const std::string own = withStrings.GetPath();
  withStrings.Reload(own.c_str(), nullptr);
  EXPECT_TRUE(withStrings.IsLoaded());
  EXPECT_FALSE(withStrings.IsStringsLoaded());  // the earlier string file is not taken again
  EXPECT_TRUE(withStrings.Findings().empty());
  withStrings.Reload(nullptr, nullptr);
  EXPECT_FALSE(withStrings.IsLoaded());  // nothing named, nothing loaded
}

TEST_F(ProfileTest, LongestLineIsKeptAndFieldsAreCut) {
  // 4095 characters is the longest line; the key field holds 255 of them.
  const std::string key(300, 'k');
  const std::string value(4095 - 300 - 1, 'v');
  CProfile profile(Write("[S]\r\n" + key + "=" + value + "\r\nnext = 1\r\n").c_str());
  ASSERT_TRUE(profile.IsLoaded());
  const LINE_LIST* line = profile.Primary().FindKey("S", 0);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(std::string(line->key), key.substr(0, 255));
  EXPECT_EQ(std::string(line->value), value);
  EXPECT_EQ(Lookup(profile, "S", "next"), "1");
}

TEST_F(ProfileTest, GetStringCutsToSizeAndWritesNothingBeyond) {
  CProfile profile(Write("[S]\r\nk = abcdefgh\r\n").c_str());
  char buffer[8];
  std::memset(buffer, '#', sizeof buffer);
  // A size of 5 holds four characters and a NUL, so "abcd" ends at index 4 and index 5 still holds
  // '#'.
  EXPECT_EQ(profile.GetString("S", "k", buffer, 5), ERROR_SUCCESS);
  EXPECT_STREQ(buffer, "abcd");
  EXPECT_EQ(buffer[5], '#');

  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(profile.GetString("S", "missing", buffer, sizeof buffer), static_cast<DWORD>(ERROR_INVALID_DATA));
  EXPECT_EQ(buffer[0], '#');  // left as it was
}

TEST_F(ProfileTest, StringTokensExpandFromStringFileFirst) {
  // The string file gives %B% as "y", without its quotes, and %A% as x%B%, so %A% becomes "xy".
  // NAME, with no percent signs, still answers %NAME%.
  const std::string strings = Write("[STRINGS]\r\n%A% = x%B%\r\n%B% = \"y\"\r\nNAME = from strings\r\n", "lang.str");
  const std::string script = Write(
      "[STRINGS]\r\n%B% = primary\r\n%ONLY% = only here\r\n"
      "[S]\r\nt = %A%-%C%\r\nn = %NAME%\r\no = %ONLY%\r\nlit = 100%\r\n",
      "script.ini");
  TestProfile profile(script.c_str(), strings.c_str());
  ASSERT_TRUE(profile.IsLoaded());
  ASSERT_TRUE(profile.IsStringsLoaded());
  // The string file wins over the script's own %B%, an unknown %C% stays as written, and a lone %
  // in "100%" is kept.
  EXPECT_EQ(Lookup(profile, "S", "t"), "xy-%C%");
  EXPECT_EQ(Lookup(profile, "S", "n"), "from strings");
  EXPECT_EQ(Lookup(profile, "S", "o"), "only here");
  EXPECT_EQ(Lookup(profile, "S", "lit"), "100%");

  char text[64] = "%A%-%C%";
  // An unresolved token gives ERROR_INVALID_DATA, but what could be expanded is written all the
  // same.
  EXPECT_EQ(profile.ConvertDefinedString(text, sizeof text, false), static_cast<DWORD>(ERROR_INVALID_DATA));
  EXPECT_STREQ(text, "xy-%C%");

  char known[64] = "<%B%>";
  EXPECT_EQ(profile.ConvertDefinedString(known, sizeof known, false), ERROR_SUCCESS);
  EXPECT_STREQ(known, "<y>");
}

TEST_F(ProfileTest, SharedStringFileServesBothAndOutlivesTheLender) {
  const std::string strings = Write("[STRINGS]\r\n%MODEL% = LaserLine\r\n", "lang.str");
  auto lender = std::make_unique<CProfile>(Write("[S]\r\nk = <%MODEL%>\r\n", "a.ini").c_str(), strings.c_str());
  ASSERT_TRUE(lender->IsStringsLoaded());
  CProfile borrower;
  ASSERT_EQ(borrower.CreateSharingStrings(Write("[T]\r\nk = (%MODEL%)\r\n", "b.ini").c_str(), *lender),
            static_cast<DWORD>(ERROR_SUCCESS));
  ASSERT_TRUE(borrower.IsLoaded());
  ASSERT_TRUE(borrower.IsStringsLoaded());
  // The borrower holds the lender's parsed strings themselves, not a parse of its own, and keeps
  // them after the lender reloads or is destroyed.
  EXPECT_EQ(&borrower.Secondary(), &lender->Secondary());  // one parse, not two
  EXPECT_EQ(Lookup(borrower, "T", "k"), "(LaserLine)");
  // The lender reloading with other strings, or going away, leaves the
  // borrower with what it was lent.
  lender->Create(Write("[S]\r\nk = <%MODEL%>\r\n", "a.ini").c_str(),
                 Write("[STRINGS]\r\n%MODEL% = InkLine\r\n", "other.str").c_str());
  EXPECT_EQ(Lookup(*lender, "S", "k"), "<InkLine>");
  lender.reset();
  EXPECT_EQ(Lookup(borrower, "T", "k"), "(LaserLine)");

  // Nothing to share: no string file here either; a missing file stays missing.
  CProfile plain(Write("[S]\r\nk = v\r\n", "c.ini").c_str());
  CProfile none;
  // plain has no string file, so the borrower gets none and %MODEL% stays literal.
  none.CreateSharingStrings(Write("[T]\r\nk = %MODEL%\r\n", "d.ini").c_str(), plain);
  EXPECT_TRUE(none.IsLoaded());
  EXPECT_FALSE(none.IsStringsLoaded());
  EXPECT_EQ(Lookup(none, "T", "k"), "%MODEL%");
  // The same file serves as both profile and string file.
  const CProfile withStrings(strings.c_str(), strings.c_str());
  CProfile missing;
  missing.CreateSharingStrings(dir.File("absent.ini").c_str(), withStrings);
  EXPECT_FALSE(missing.IsLoaded());
  EXPECT_FALSE(missing.IsStringsLoaded());
}

TEST_F(ProfileTest, ExpansionThatDoesNotFitLeavesBufferAlone) {
  TestProfile profile(Write("[STRINGS]\r\n%L% = 0123456789\r\n[S]\r\nk = %L%\r\n").c_str());
  char text[8] = "%L%";
  // "0123456789" plus its NUL needs 11 bytes but the buffer holds 8, so the result is
  // ERROR_OUTOFMEMORY and the text is left as it was.
  EXPECT_EQ(profile.ConvertDefinedString(text, sizeof text, false), static_cast<DWORD>(ERROR_OUTOFMEMORY));
  EXPECT_STREQ(text, "%L%");
  // GetString still succeeds and hands back the plain value.
  char value[8];
  EXPECT_EQ(profile.GetString("S", "k", value, sizeof value), ERROR_SUCCESS);
  EXPECT_STREQ(value, "%L%");
}

TEST_F(ProfileTest, SelfReferringTokensStop) {
  TestProfile profile(Write("[STRINGS]\r\n%A% = a%A%\r\n%B% = %B%\r\n%C% = %C%%C%\r\n").c_str());
  for (const char* start : {"%A%", "%B%", "%C%"}) {
    // Sixteen '#' past the 4096 handed over act as a guard, to show that expansion that never ends
    // stops inside the buffer.
    std::vector<char> text(4096 + 16, '#');
    std::strcpy(text.data(), start);
    const DWORD result = profile.ConvertDefinedString(text.data(), 4096, false);
    EXPECT_NE(result, ERROR_SUCCESS) << start;
    EXPECT_LT(std::strlen(text.data()), 4096u) << start;
    EXPECT_EQ(text[4096], '#') << start;  // nothing written past the buffer
  }
}

TEST_F(ProfileTest, TokensThatLeadBackToThemselvesStandAsTheyAre) {
  CProfile profile(Write("[STRINGS]\r\n%SELF% = x%SELF%x\r\n%A% = %B%%B%\r\n%B% = %A%\r\n%C% = c\r\n"
                         "%D% = %C%%C%\r\n[T]\r\nself = <%SELF%>\r\nloop = <%A%>\r\nplain = <%D%>\r\n")
                       .c_str());
  // The loop is left where it would start again; anything else expands.
  EXPECT_EQ(Lookup(profile, "T", "self"), "<%SELF%>");
  EXPECT_EQ(Lookup(profile, "T", "loop"), "<%B%%B%>");
  EXPECT_EQ(Lookup(profile, "T", "plain"), "<cc>");
}

TEST_F(ProfileTest, EveryPlaceOfATokenExpandsHoweverOften) {
  // More places than the bound on distinct tokens: one token is one expansion.
  std::string places;
  // 600 places alternate %A% and %b%; %b% matches %B% regardless of case and goes through %A%, so
  // each place gives one 'a'.
  for (int i = 0; i < 600; ++i) places += i % 2 == 0 ? "%A%" : "%b%";
  CProfile profile(Write("[STRINGS]\r\n%A% = a\r\n%B% = %A%\r\n[T]\r\nk = " + places + "\r\n").c_str());
  EXPECT_EQ(Lookup(profile, "T", "k"), std::string(600, 'a'));
}

TEST_F(ProfileTest, TokensFollowTheStringsOfAReload) {
  CProfile profile(Write("[STRINGS]\r\n%A% = first\r\n[T]\r\nk = <%A%>\r\n").c_str());
  ASSERT_EQ(Lookup(profile, "T", "k"), "<first>");
  // Create replaces the strings as well, so tokens take the new file's values.
  ASSERT_EQ(profile.Create(Write("[STRINGS]\r\n%A% = second\r\n[T]\r\nk = <%A%>\r\n", "other.ini").c_str()),
            static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(Lookup(profile, "T", "k"), "<second>");
}

TEST_F(ProfileTest, EscapesBecomeLineBreaks) {
  TestProfile profile(Write("[S]\r\nk = one\\r\\ntwo\\x\r\n").c_str());
  char value[64];
  // With true, \r and \n become a carriage return and a line feed, and the unknown \x is kept;
  // with false, the value comes back untouched.
  ASSERT_EQ(profile.GetString("S", "k", value, sizeof value, true), ERROR_SUCCESS);
  EXPECT_STREQ(value, "one\r\ntwo\\x");
  ASSERT_EQ(profile.GetString("S", "k", value, sizeof value, false), ERROR_SUCCESS);
  EXPECT_STREQ(value, "one\\r\\ntwo\\x");
}

TEST_F(ProfileTest, GetDwordReadsNumbersWithoutExpansion) {
  // hex gives 31, "12abc" stops at the first letter to give 12, and %N% is not expanded, so it
  // reads as 0. A missing key leaves the 99 in place.
  CProfile profile(Write("[STRINGS]\r\n%N% = 7\r\n[S]\r\nhex = 0x1f\r\ndec = 12abc\r\ntok = %N%\r\n").c_str());
  DWORD value = 99;
  EXPECT_EQ(profile.GetDword("S", "hex", &value), ERROR_SUCCESS);
  EXPECT_EQ(value, 31u);
  EXPECT_EQ(profile.GetDword("S", "dec", &value), ERROR_SUCCESS);
  EXPECT_EQ(value, 12u);
  EXPECT_EQ(profile.GetDword("S", "tok", &value), ERROR_SUCCESS);
  EXPECT_EQ(value, 0u);
  value = 99;
  EXPECT_EQ(profile.GetDword("S", "missing", &value), static_cast<DWORD>(ERROR_INVALID_DATA));
  EXPECT_EQ(value, 99u);
}

TEST_F(ProfileTest, GetControlForms) {
  CProfile profile(Write("[S]\r\nsize = 320, 240\r\nhalf = 320\r\ncolour = 255,128,0\r\nwrap = 256,257,-1\r\n"
                         "rect = -1,2,30,40\r\nshort = 1,2,3\r\n")
                       .c_str());
  SIZE size = {};
  EXPECT_EQ(profile.GetControl("S", "size", &size), ERROR_SUCCESS);
  EXPECT_EQ(size.cx, 320);
  EXPECT_EQ(size.cy, 240);
  EXPECT_EQ(profile.GetControl("S", "missing", &size), static_cast<DWORD>(ERROR_INVALID_DATA));
  // A SIZE needs two numbers: one number gives ERROR_INVALID_PARAMETER, while a missing key gives
  // ERROR_INVALID_DATA.
  EXPECT_EQ(profile.GetControl("S", "half", &size), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  POINT point = {};
  EXPECT_EQ(profile.GetControl("S", "size", &point), ERROR_SUCCESS);
  EXPECT_EQ(point.x, 320);
  // For a POINT, a missing key gives ERROR_INVALID_PARAMETER, not ERROR_INVALID_DATA.
  EXPECT_EQ(profile.GetControl("S", "missing", &point), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  DWORD colour = 0;
  EXPECT_EQ(profile.GetControl("S", "colour", &colour), ERROR_SUCCESS);
  // Red is the low byte: 255,128,0 packs to 0x000080FF.
  EXPECT_EQ(colour, 0x000080FFu);
  EXPECT_EQ(profile.GetControl("S", "wrap", &colour), ERROR_SUCCESS);
  // Each part keeps only its low byte, so 256, 257 and -1 give 00, 01 and FF, and the result is
  // 0x00FF0100. "size" has two numbers, not three, so it is refused.
  EXPECT_EQ(colour, 0x00FF0100u);
  EXPECT_EQ(profile.GetControl("S", "missing", &colour), static_cast<DWORD>(ERROR_INVALID_DATA));
  EXPECT_EQ(profile.GetControl("S", "size", &colour), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  RECT rect = {};
  EXPECT_EQ(profile.GetControl("S", "rect", &rect), ERROR_SUCCESS);
  EXPECT_EQ(rect.left, -1);
  EXPECT_EQ(rect.bottom, 40);
  // A RECT needs four numbers, so three are refused, and so is a missing key.
  EXPECT_EQ(profile.GetControl("S", "short", &rect), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(profile.GetControl("S", "missing", &rect), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(ProfileTest, SectionNamesAsTextAndTooSmall) {
  CProfile profile(Write("[One]\r\n[Two]\r\n[Three]\r\n").c_str());
  char text[32];
  ASSERT_EQ(profile.GetSectionName(text, sizeof text, false), ERROR_SUCCESS);
  // With false the names are joined by blanks; the last byte of the buffer stays NUL.
  EXPECT_EQ(std::string(text).substr(0, 14), "One Two Three ");
  EXPECT_EQ(text[31], '\0');

  char small[10];
  std::memset(small, '#', sizeof small);
  // As a list, the names need 15 bytes ("One\0Two\0Three\0" plus a closing NUL), so 8 gives
  // ERROR_OUTOFMEMORY and nothing is written past byte 8.
  EXPECT_EQ(profile.GetSectionName(small, 8, true), static_cast<DWORD>(ERROR_OUTOFMEMORY));
  EXPECT_EQ(small[8], '#');
}

TEST_F(ProfileTest, GetAllKeyEntries) {
  CProfile profile(Write("[STRINGS]\r\n%D% = C:\\dest\r\n[S]\r\npath = %D%\\sub\r\nflag\r\nmsg = a\\nb\r\n").c_str());
  char buffer[128];
  // Entries come back as "key = value" with tokens and escapes expanded; a line without '=' is
  // listed by its name alone.
  ASSERT_EQ(profile.GetAllKey("S", buffer, sizeof buffer, false), ERROR_SUCCESS);
  const char* entry = buffer;
  EXPECT_STREQ(entry, "path = C:\\dest\\sub");
  entry += std::strlen(entry) + 1;
  EXPECT_STREQ(entry, "flag");
  entry += std::strlen(entry) + 1;
  EXPECT_STREQ(entry, "msg = a\nb");
  entry += std::strlen(entry) + 1;
  EXPECT_EQ(*entry, '\0');

  // With true, lines without a value are left out, so msg follows path directly.
  ASSERT_EQ(profile.GetAllKey("S", buffer, sizeof buffer, true), ERROR_SUCCESS);
  EXPECT_STREQ(buffer + std::strlen(buffer) + 1, "msg = a\nb");

  char small[24];
  std::memset(small, '#', sizeof small);
  // The first entry and its NUL take 19 of the 20 bytes, so "flag" cannot fit: the result is
  // ERROR_OUTOFMEMORY, with the first entry kept and byte 20 untouched.
  EXPECT_EQ(profile.GetAllKey("S", small, 20, false), static_cast<DWORD>(ERROR_OUTOFMEMORY));
  EXPECT_STREQ(small, "path = C:\\dest\\sub");
  EXPECT_EQ(small[20], '#');
  EXPECT_EQ(profile.GetAllKey("None", buffer, sizeof buffer, false), static_cast<DWORD>(ERROR_INVALID_DATA));
  EXPECT_EQ(profile.GetAllKey(nullptr, buffer, sizeof buffer, false), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// A bare "=" line (empty key and value) once listed as an empty entry, which
// ends a NUL-separated list: every line after it was lost to the caller.
TEST_F(ProfileTest, GetAllKeyListsThePastBareEqualsLines) {
  // Bare "=" lines are left out in both modes; "flag" is listed only when values are not required.
  CProfile profile(Write("[S]\r\na = 1\r\n=\r\n  =  \r\nflag\r\nb = 2\r\n").c_str());
  for (const bool valuesOnly : {false, true}) {
    char buffer[64];
    ASSERT_EQ(profile.GetAllKey("S", buffer, sizeof buffer, valuesOnly), ERROR_SUCCESS);
    std::vector<std::string> entries;
    for (const char* entry = buffer; *entry != '\0'; entry += std::strlen(entry) + 1) entries.push_back(entry);
    const std::vector<std::string> expected =
        valuesOnly ? std::vector<std::string>{"a = 1", "b = 2"} : std::vector<std::string>{"a = 1", "flag", "b = 2"};
    EXPECT_EQ(entries, expected) << "valuesOnly " << valuesOnly;
  }
}

TEST_F(ProfileTest, GetAllKeyStopsAtAnEntryThatCannotFitWhatIsLeft) {
  // %W% doubles seventeen times: far beyond any buffer.
  std::string strings = "[STRINGS]\r\n";
  // Each %Wi% is two copies of %Wi+1%, so %W0% would be 131072 copies of the five-character %W17%,
  // about 640 KB.
  for (int i = 0; i < 17; ++i)
    strings += "%W" + std::to_string(i) + "% = %W" + std::to_string(i + 1) + "%%W" + std::to_string(i + 1) + "%\r\n";
  CProfile profile(Write(strings + "[S]\r\nfirst = 1\r\nwide = %W0%\r\nlast = 2\r\n").c_str());
  // A buffer smaller than the work area: the entry that cannot fit ends the list.
  char buffer[256];
  EXPECT_EQ(profile.GetAllKey("S", buffer, sizeof buffer, false), static_cast<DWORD>(ERROR_OUTOFMEMORY));
  // A buffer larger than the work area: an entry that cannot be expanded
  // within the work area is listed as it stands, and the list goes on.
  std::vector<char> large(64 * 1024);
  ASSERT_EQ(profile.GetAllKey("S", large.data(), static_cast<DWORD>(large.size()), false), ERROR_SUCCESS);
  const char* entry = large.data();
  EXPECT_STREQ(entry, "first = 1");
  entry += std::strlen(entry) + 1;
  EXPECT_STREQ(entry, "wide = %W0%");
  entry += std::strlen(entry) + 1;
  EXPECT_STREQ(entry, "last = 2");
}

TEST_F(ProfileTest, WritesReachFileButNotListsUntilReload) {
  const std::string path = Write("[S]\r\nold = 1\r\n");
  CProfile profile(path.c_str());
  ASSERT_TRUE(profile.IsLoaded());

  // Writes go through the system INI writer to the file itself; the parsed lists change only on
  // Reload.
  EXPECT_EQ(profile.SetValue("S", "text", "hello"), ERROR_SUCCESS);
  EXPECT_EQ(profile.SetValue("S", "number", -5), ERROR_SUCCESS);
  const SIZE size = {640, 480};
  EXPECT_EQ(profile.SetValue("S", "size", &size), ERROR_SUCCESS);
  const DWORD colour = 0x000080FF;
  EXPECT_EQ(profile.SetValue("S", "colour", &colour), ERROR_SUCCESS);
  const RECT rect = {1, 2, 3, 4};
  EXPECT_EQ(profile.SetValue("New", "rect", &rect), ERROR_SUCCESS);
  EXPECT_EQ(Lookup(profile, "S", "text"), "<13>");  // not seen before Reload

  ASSERT_EQ(profile.Reload(path.c_str(), nullptr), ERROR_SUCCESS);
  EXPECT_EQ(Lookup(profile, "S", "old"), "1");
  EXPECT_EQ(Lookup(profile, "S", "text"), "hello");
  EXPECT_EQ(Lookup(profile, "S", "number"), "-5");
  EXPECT_EQ(Lookup(profile, "S", "size"), "640,480");
  // The colour is written as its three bytes from low to high, the reverse of GetControl:
  // 0x000080FF gives "255,128,0".
  EXPECT_EQ(Lookup(profile, "S", "colour"), "255,128,0");
  EXPECT_EQ(Lookup(profile, "New", "rect"), "1,2,3,4");

  // An empty key empties the section in the file and keeps its header.
  EXPECT_EQ(profile.SetValue("S", "", ""), ERROR_SUCCESS);
  ASSERT_EQ(profile.Reload(path.c_str(), nullptr), ERROR_SUCCESS);
  EXPECT_NE(profile.Primary().FindSection("S"), nullptr);
  EXPECT_EQ(profile.Primary().FindKey("S", 0), nullptr);
  EXPECT_EQ(Lookup(profile, "New", "rect"), "1,2,3,4");
  EXPECT_NE(ReadFileBytes(path).find("[S]"), std::string::npos);

  EXPECT_EQ(profile.SetValue("", "k", "v"), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(profile.SetValue("S", nullptr, "v"), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // A null data pointer is accepted with ERROR_SUCCESS.
  EXPECT_EQ(profile.WriteData("S", 1, 2, nullptr), ERROR_SUCCESS);
}

TEST_F(ProfileTest, RelativePathWritesBesideTheFileRead) {
  Write("[S]\r\nk = 1\r\n", "relative.ini");
  char previous[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, previous);
  ASSERT_TRUE(SetCurrentDirectoryA(dir.Path().c_str()));
  {
    // The profile is loaded by a bare name while the current folder is the temporary folder.
    CProfile profile("relative.ini");
    ASSERT_TRUE(profile.IsLoaded());
    EXPECT_EQ(profile.SetValue("S", "added", "2"), ERROR_SUCCESS);
  }
  SetCurrentDirectoryA(previous);
  // The system INI writer treats a name without a path as a file in the Windows folder, so finding
  // "added=2" here shows the write reached the file that was read.
  EXPECT_NE(ReadFileBytes(dir.File("relative.ini")).find("added=2"), std::string::npos);
}

TEST(StringToDwordTest, Rule) {
  struct Case {
    const char* text;
    DWORD expected;
  };
  // Hex keeps only the low 32 bits (0X123456789 gives 0x23456789), while an oversized decimal
  // stops at 0x7FFFFFFF. "-1" gives 0xFFFFFFFF, and reading stops at the first character that does
  // not fit, as in "0x1G".
  const Case cases[] = {
      {"0x1f", 31},        {"0X1F", 31},          {"12abc", 12},          {"0X123456789", 0x23456789},
      {"  42", 42},        {"-1", 0xFFFFFFFF},    {"+7", 7},              {"abc", 0},
      {"", 0},             {"0x", 0},             {"0x1G", 0x10},         {"1x0x2", 0x102},
      {"99999999999", 0x7FFFFFFF},
  };
  for (const Case& c : cases) EXPECT_EQ(TestProfile::StringToDword(c.text), c.expected) << c.text;
}

}  // namespace

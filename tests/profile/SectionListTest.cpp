// CSectionList in memory: ordering, replacement, deletion, key listing and
// the text written for a section.
#include "profile/SectionList.h"

#include "profile/Mbcs.h"
#include "support/TestSupport.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Follows the next links from Head, so names come out in list order.
std::vector<std::string> SectionNames(const CSectionList& list) {
  std::vector<std::string> names;
  for (const SECTION_LIST* s = list.Head(); s != nullptr; s = s->next) names.emplace_back(s->name);
  return names;
}

// FindKey(section, n) returns the section's n-th line whatever its key. The loop stops at the
// first nullptr.
std::vector<std::string> Keys(const CSectionList& list, const char* section) {
  std::vector<std::string> keys;
  for (int n = 0; const LINE_LIST* line = list.FindKey(section, n); ++n) keys.emplace_back(line->key);
  return keys;
}

// Walks the links both ways: every prev must mirror its next.
void ExpectConsistent(const CSectionList& list) {
  // Besides the prev links, this checks that each line's section pointer names the section that
  // holds it.
  const SECTION_LIST* previous = nullptr;
  for (const SECTION_LIST* s = list.Head(); s != nullptr; s = s->next) {
    EXPECT_EQ(s->prev, previous) << s->name;
    const LINE_LIST* before = nullptr;
    for (const LINE_LIST* line = s->lines; line != nullptr; line = line->next) {
      EXPECT_EQ(line->prev, before) << line->key;
      EXPECT_EQ(line->section, s) << line->key;
      before = line;
    }
    previous = s;
  }
}

// Every line of the section is found by its key and its place among the
// lines of that key, exactly as a walk of the list finds it.
void ExpectIndexAgreesWithTheList(const CSectionList& list, const char* section) {
  // For each line, n is its place among the lines whose keys match case-insensitively, and count
  // is how many such lines there are. FindKey must return that very line at n and nullptr at
  // count.
  const SECTION_LIST* holder = list.FindSection(section);
  ASSERT_NE(holder, nullptr);
  for (const LINE_LIST* line = holder->lines; line != nullptr; line = line->next) {
    int n = 0;
    int count = 0;
    for (const LINE_LIST* other = holder->lines; other != nullptr; other = other->next) {
      if (!mbcs::EqualNoCase(other->key.c_str(), line->key.c_str())) continue;
      if (other == line) n = count;
      ++count;
    }
    EXPECT_EQ(list.FindKey(section, line->key.c_str(), n), line) << line->key << " #" << n;
    EXPECT_EQ(list.FindKey(section, line->key.c_str(), count), nullptr) << line->key;
  }
}

TEST(SectionListTest, KeyLookupsFollowEveryChangeInSmallAndLargeSections) {
  // A few lines are searched line by line, many through the key index.
  for (int filler : {0, 3, 12, 40}) {
    SCOPED_TRACE(filler);
    CSectionList list;
    list.AddSection("S");
    list.AddLine("S", "k = 1");
    for (int i = 0; i < filler; ++i) list.AddLine("S", ("f" + std::to_string(i % 5) + " = x").c_str());
    list.AddLine("S", "K = 2");
    list.AddLine("S", "m = 3");
    ExpectIndexAgreesWithTheList(list, "S");
    list.AddLine("S", "k = between", false, "m");  // after m: the third k
    list.AddLine("S", "k = early", false, "k");    // after the first k: now the second
    // Key matching ignores case, so "K" at index 1 finds "early". The order is now k, early,
    // fillers, K, m, between.
    EXPECT_EQ(list.FindKey("S", "K", 1)->value, "early");
    EXPECT_EQ(list.FindKey("S", "k", 3)->value, "between");
    ExpectIndexAgreesWithTheList(list, "S");
    // With replace set, only the value of the first k changes, and it stays at index 0.
    EXPECT_EQ(list.AddLine("S", "k = replaced", true)->value, "replaced");
    EXPECT_EQ(list.FindKey("S", "k", 0)->value, "replaced");
    EXPECT_TRUE(list.DeleteLine("S", "k"));  // the first k goes
    EXPECT_EQ(list.FindKey("S", "k", 0)->value, "early");
    ExpectIndexAgreesWithTheList(list, "S");
    // Index 0 of a key that does not exist yet appends a new line. The index must then reflect
    // that new line.
    EXPECT_TRUE(list.SetValue("S", "new", "v", 0));
    ExpectIndexAgreesWithTheList(list, "S");
    ExpectConsistent(list);
    // DeleteAllLines empties the section but keeps it, so AddLine works on it again right after.
    EXPECT_TRUE(list.DeleteAllLines("S"));
    EXPECT_EQ(list.FindKey("S", "k", 0), nullptr);
    list.AddLine("S", "k = again");
    EXPECT_EQ(list.FindKey("S", "K", 0)->value, "again");
  }
}

// Sections are added with upper-case names and deleted by lower-case ones, so name matching
// ignores case. Every third of the 300 is removed, which leaves 200.
TEST(SectionListTest, SectionsStayFoundWhileOthersAreDeleted) {
  CSectionList list;
  for (int i = 0; i < 300; ++i) list.AddSection(("SECTION_" + std::to_string(i)).c_str());
  for (int i = 0; i < 300; i += 3) EXPECT_TRUE(list.DeleteSection(("section_" + std::to_string(i)).c_str()));
  for (int i = 0; i < 300; ++i) {
    const std::string name = "Section_" + std::to_string(i);
    if (i % 3 == 0) EXPECT_EQ(list.FindSection(name.c_str()), nullptr) << name;
    else EXPECT_NE(list.FindSection(name.c_str()), nullptr) << name;
  }
  EXPECT_EQ(SectionNames(list).size(), 200u);
  // Two names that are the same once cut to 255 characters: the first is
  // found until it goes, then the second.
  const std::string stem(255, 'n');
  // Both names cut to the same 255 characters, yet two separate sections are made. FindSection
  // returns the earlier one.
  SECTION_LIST* first = list.AddSection((stem + "first").c_str());
  SECTION_LIST* second = list.AddSection((stem + "second").c_str());
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(list.FindSection(stem.c_str()), first);
  EXPECT_TRUE(list.DeleteSection(stem.c_str()));
  EXPECT_EQ(list.FindSection(stem.c_str()), second);
  ExpectConsistent(list);
}

TEST(SectionListTest, SectionsAreInsertedAfterTheNamedOneAndNeverTwice) {
  CSectionList list;
  ASSERT_NE(list.AddSection("A"), nullptr);
  ASSERT_NE(list.AddSection("C"), nullptr);
  SECTION_LIST* b = list.AddSection("B", "A");
  ASSERT_NE(b, nullptr);
  // Surrounding spaces and brackets are stripped, so " [b] " finds B and returns it instead of
  // adding a duplicate.
  EXPECT_EQ(list.AddSection(" [b] "), b);  // same section, not a new one
  list.AddSection("D", "unknown");         // unknown after-name: at the end
  // Named after itself, a new section has nothing to follow yet: at the end
  // too, also when the name is only the same once cut to 255 characters.
  list.AddSection("E", "e");
  const std::string stem(255, 'n');
  list.AddSection((stem + "tail").c_str(), stem.c_str());
  // A name that is empty once stripped is refused.
  EXPECT_EQ(list.AddSection(""), nullptr);
  EXPECT_EQ(list.AddSection("[ ]"), nullptr);
  EXPECT_EQ(SectionNames(list), (std::vector<std::string>{"A", "B", "C", "D", "E", stem}));
  // A null name makes FindSection return the head.
  EXPECT_EQ(list.FindSection(nullptr), list.Head());
  ExpectConsistent(list);
}

TEST(SectionListTest, LinesSplitReplaceAndInsertAfterKey) {
  CSectionList list;
  list.AddSection("S");
  // The text is split at '=', with spaces trimmed from both the key and the value.
  list.AddLine("S", " one = 1 ");
  list.AddLine("S", "three=3");
  list.AddLine("S", "two = 2", false, "one");
  LINE_LIST* replaced = list.AddLine("S", "one = uno", true);
  ASSERT_NE(replaced, nullptr);
  EXPECT_EQ(replaced->value, "uno");
  list.AddLine("S", "one = again");  // without replace: a second line
  // Empty text and a section that does not exist both give nullptr.
  EXPECT_EQ(list.AddLine("S", ""), nullptr);
  EXPECT_EQ(list.AddLine("Missing", "k = v"), nullptr);

  EXPECT_EQ(Keys(list, "S"), (std::vector<std::string>{"one", "two", "three", "one"}));
  EXPECT_EQ(list.FindKey("S", "ONE", 1)->value, "again");
  EXPECT_EQ(list.FindKey("S", "one", 2), nullptr);
  // A negative index finds nothing.
  EXPECT_EQ(list.FindKey("S", -1), nullptr);
  ExpectConsistent(list);
}

TEST(SectionListTest, OverlongTextIsCutToTheFields) {
  CSectionList list;
  const std::string name(400, 'n');
  SECTION_LIST* section = list.AddSection(name.c_str());
  ASSERT_NE(section, nullptr);
  // A 400-character name is cut to 255, the key to 255 and the value to 4095.
  EXPECT_EQ(section->name.size(), 255u);

  const std::string text = std::string(300, 'k') + "=" + std::string(5000, 'v');
  LINE_LIST* line = list.AddLine(section, text.c_str());
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->key.size(), 255u);
  EXPECT_EQ(line->value.size(), 4095u);

  char small[4];
  std::memset(small, '#', sizeof small);
  // A size of 3 copies two characters plus a NUL. small[3] staying '#' shows nothing is written
  // past the limit.
  ASSERT_TRUE(list.GetValue(section->name.c_str(), line->key.c_str(), small, 3));
  EXPECT_STREQ(small, "vv");
  EXPECT_EQ(small[3], '#');
}

TEST(SectionListTest, SetValueCreatesOverwritesAndAppends) {
  CSectionList list;
  // SetValue creates the missing section. Later calls overwrite the first k, and an empty value is
  // stored as an empty string.
  EXPECT_TRUE(list.SetValue("New", "k", "1"));
  EXPECT_TRUE(list.SetValue("New", "k", "2"));
  EXPECT_TRUE(list.SetValue("New", "flag", ""));
  EXPECT_TRUE(list.SetValue("New", "k", "second", 1));  // no second k yet: appended
  char value[16];
  ASSERT_TRUE(list.GetValue("New", "k", value, sizeof value));
  EXPECT_STREQ(value, "2");
  ASSERT_TRUE(list.GetValue("New", "k", value, sizeof value, 1));
  EXPECT_STREQ(value, "second");
  EXPECT_EQ(list.FindKey("New", "flag")->value, "");
}

TEST(SectionListTest, DeletionUnlinksAndFrees) {
  CSectionList list;
  for (const char* name : {"A", "B", "C"}) {
    list.AddSection(name);
    list.AddLine(name, "x = 1");
    list.AddLine(name, "y = 2");
    list.AddLine(name, "z = 3");
  }
  // Removing the first, last and middle lines covers every unlink case. Deleting an already
  // removed line returns false.
  EXPECT_TRUE(list.DeleteLine("A", "x"));  // first line
  EXPECT_TRUE(list.DeleteLine("A", "z"));  // last line
  EXPECT_TRUE(list.DeleteLine("B", "y"));  // middle line
  EXPECT_FALSE(list.DeleteLine("B", "y"));
  EXPECT_EQ(Keys(list, "A"), (std::vector<std::string>{"y"}));
  EXPECT_EQ(Keys(list, "B"), (std::vector<std::string>{"x", "z"}));

  // Clearing all lines leaves the section itself findable.
  EXPECT_TRUE(list.DeleteAllLines("C"));
  EXPECT_NE(list.FindSection("C"), nullptr);
  EXPECT_EQ(list.FindKey("C", 0), nullptr);

  EXPECT_TRUE(list.DeleteSection("A"));
  EXPECT_TRUE(list.DeleteSection("C"));
  EXPECT_FALSE(list.DeleteSection("A"));
  EXPECT_EQ(SectionNames(list), (std::vector<std::string>{"B"}));
  ExpectConsistent(list);
  list.ClearAll();
  // ClearAll leaves the list with no head.
  EXPECT_EQ(list.Head(), nullptr);
}

TEST(SectionListTest, GetAllKeyCountsWhatItNeeds) {
  CSectionList list;
  list.AddSection("S");
  list.AddLine("S", "alpha = 1");
  // A line without '=' still counts as a key.
  list.AddLine("S", "beta");
  list.AddLine("S", "gamma = 3");

  char buffer[32];
  DWORD size = sizeof buffer;
  DWORD count = 99;
  ASSERT_EQ(list.GetAllKey("S", buffer, &size, &count), ERROR_SUCCESS);
  EXPECT_EQ(count, 3u);
  // The keys take 6 + 5 + 6 = 17 bytes. No extra trailing NUL is counted.
  EXPECT_EQ(size, 17u);  // "alpha" "beta" "gamma" with their NULs
  EXPECT_EQ(std::string(buffer, 16), std::string("alpha\0beta\0gamma", 16));

  // Room for alpha and beta only: the buffer is zeroed, the total still told.
  std::memset(buffer, '#', sizeof buffer);
  // With 12 bytes, alpha and beta fit in 11, but gamma would need 17. The call fails, reports the
  // 17 bytes needed and the 2 keys that fit, and zeroes only the 12 bytes given.
  size = 12;
  EXPECT_EQ(list.GetAllKey("S", buffer, &size, &count), static_cast<DWORD>(ERROR_OUTOFMEMORY));
  EXPECT_EQ(size, 17u);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(std::string(buffer, 12), std::string(12, '\0'));
  EXPECT_EQ(buffer[12], '#');

  size = sizeof buffer;
  // An unknown section gives ERROR_INVALID_DATA, and a null buffer gives ERROR_INVALID_PARAMETER.
  EXPECT_EQ(list.GetAllKey("None", buffer, &size, &count), static_cast<DWORD>(ERROR_INVALID_DATA));
  EXPECT_EQ(list.GetAllKey("S", nullptr, &size, &count), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(SectionListTest, SaveFileWritesSectionsAsText) {
  testing_support::TempDir dir;
  CSectionList list;
  list.AddSection("First");
  list.AddLine("First", "k = v");
  list.AddLine("First", "alone");
  list.AddSection("Empty");

  const std::string path = dir.File("saved.ini");
  // CREATE_NEW succeeds only because the file does not exist yet in the fresh temporary directory.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_EQ(list.SaveFile(file), ERROR_SUCCESS);
  CloseHandle(file);
  // Each section is written as its bracketed name, then its lines ("key = value", or a bare key),
  // then a blank line. An empty section still gets its header and blank line.
  EXPECT_EQ(testing_support::ReadFileBytes(path), "[First]\r\nk = v\r\nalone\r\n\r\n[Empty]\r\n\r\n");
}

}  // namespace

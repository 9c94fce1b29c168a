// The small text functions: tokens, token lists, hex text and trimming.
#include "profile/TextUtil.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(TextUtilTest, NthToken) {
  struct Case {
    const char* text;
    const char* delimiters;
    int n;
    bool found;
    const char* token;
  };
  // Each row traces a token split: a leading delimiter yields no empty token, so token 0 of "-A
  // x-y" is "A x" with its space kept; the doubled comma in "a,,b" still makes "b" token 1; a
  // negative index or an empty text is not found.
  const Case cases[] = {
      {"-A x-y", "/-", 0, true, "A x"},  {"-A x-y", "/-", 1, true, "y"},   {"-A x-y", "/-", 2, false, ""},
      {"a,,b", ",", 1, true, "b"},       {"a", ",", -1, false, ""},        {"", ",", 0, false, ""},
      {"/P 10.1.2.3", "/", 0, true, "P 10.1.2.3"},
  };
  for (const Case& c : cases) {
    // The buffer starts non-empty, and its contents are compared only for rows that expect a
    // token.
    char token[32] = "unchanged";
    EXPECT_EQ(GetNthToken(c.text, c.delimiters, c.n, token, sizeof token), c.found) << c.text << " " << c.n;
    if (c.found) {
      EXPECT_STREQ(token, c.token) << c.text << " " << c.n;
    }
  }

  // A size of 3 leaves room for two characters and the terminator, so "abcdef" gives "ab" and
  // small[3] must keep its '#' fill.
  char small[4];
  std::memset(small, '#', sizeof small);
  ASSERT_TRUE(GetNthToken("abcdef", ",", 0, small, 3));
  EXPECT_STREQ(small, "ab");
  EXPECT_EQ(small[3], '#');
}

TEST(TextUtilTest, TokenListContains) {
  // Matching ignores case and blanks around each entry, but covers whole entries only: "DEU" does
  // not match "DE", and a null list matches nothing.
  EXPECT_TRUE(TokenListContains("EN, de ,FR", "DE", ","));
  EXPECT_TRUE(TokenListContains("EN", "en", ","));
  EXPECT_FALSE(TokenListContains("EN,DEU", "DE", ","));
  EXPECT_FALSE(TokenListContains(nullptr, "DE", ","));
}

TEST(TextUtilTest, BytesToHexAppends) {
  const BYTE bytes[] = {0x00, 0x7F, 0xAB};
  std::string text = "id:";
  // The hex is upper case, two digits per byte, and goes after the text already there.
  EXPECT_TRUE(BytesToHex(bytes, 3, text));
  EXPECT_EQ(text, "id:007FAB");
}

TEST(TextUtilTest, TrimChars) {
  std::string text = " \t\"quoted\" \t";
  TrimChars(text, " \t\"");
  EXPECT_EQ(text, "quoted");
  // Text made only of blanks trims to empty.
  text = " \t ";
  TrimBlanks(text);
  EXPECT_EQ(text, "");
}

}  // namespace

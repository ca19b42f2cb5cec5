/*
 * Checks the platform text helpers against small tables of cases: substring search with and
 * without ASCII letter-case folding, removal of one final backslash from narrow and wide paths,
 * path separator tests and ASCII lower-casing.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/text.h"

namespace {
// An empty needle is found in any text, even an empty one. A haystack shorter than the needle
// never matches, even when it is the needle's prefix.
TEST(Text, SearchesWithAndWithoutLetterCase) {
  struct Case {
    const char* haystack;
    const char* needle;
    bool exact;
    bool noCase;
  } const cases[] = {
      {"setup.exe /FZVLQDVE", "/FZVLQDVE", true, true},
      {"setup.exe /fzvlqdve", "/FZVLQDVE", false, true},
      {"/FZVLQDV", "/FZVLQDVE", false, false},  // a cut switch is not the switch
      {"data root\\Gallery Templates\\a.tpl", "gallery templates", false, true},
      {"anything", "", true, true},
      {"", "x", false, false},
      {"[\\]", "{|}", false, false},  // only A-Z fold: the bytes 32 apart beyond them stay apart
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ContainsText(c.haystack, c.needle), c.exact) << c.haystack << " / " << c.needle;
    EXPECT_EQ(ContainsNoCase(c.haystack, c.needle), c.noCase) << c.haystack << " / " << c.needle;
  }
}

TEST(Text, DropsOneFinalBackslashOnly) {
  struct Case {
    const char* path;
    const char* dropped;
  } const cases[] = {
      {"C:\\Games\\Zarlo\\", "C:\\Games\\Zarlo"},
      {"C:\\Games\\Zarlo", "C:\\Games\\Zarlo"},
      {"C:\\Games\\\\", "C:\\Games\\"},
      {"C:/Games/", "C:/Games/"},  // a slash is not a backslash
      {"\\", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    char narrow[kPathSize];
    CopyText(narrow, sizeof narrow, c.path);
    // The return value is the length after the cut. For example, "C:\Games\Zarlo\" has 15
    // characters, so it returns 14. Only one backslash goes, so "C:\Games\\" keeps its first
    // backslash.
    EXPECT_EQ(DropFinalBackslash(narrow), TextLength(c.dropped)) << c.path;
    EXPECT_STREQ(narrow, c.dropped) << c.path;
    wchar_t wide[kPathSize];
    size_t i = 0;
    // Each byte is widened to wchar_t, which keeps these all-ASCII paths unchanged, so the wide
    // overload sees the same text as the narrow one.
    for (; c.path[i]; ++i) wide[i] = wchar_t(c.path[i]);
    wide[i] = 0;
    EXPECT_EQ(DropFinalBackslash(wide), TextLength(c.dropped)) << c.path;
    EXPECT_EQ(std::wstring(wide), std::wstring(c.dropped, c.dropped + TextLength(c.dropped))) << c.path;
  }
}

TEST(Text, SeparatorsAndLowerCase) {
  EXPECT_TRUE(IsPathSeparator('\\'));
  EXPECT_TRUE(IsPathSeparator('/'));
  EXPECT_TRUE(IsPathSeparator(L'/'));
  EXPECT_FALSE(IsPathSeparator(':'));
  EXPECT_FALSE(IsPathSeparator(L'|'));
  EXPECT_EQ(LowerAscii('A'), 'a');
  EXPECT_EQ(LowerAscii('Z'), 'z');
  EXPECT_EQ(LowerAscii('@'), '@');
  EXPECT_EQ(LowerAscii('['), '[');
  EXPECT_EQ(LowerAscii(char(0xC4)), char(0xC4));  // no code page: bytes above 127 stay
}
}  // namespace

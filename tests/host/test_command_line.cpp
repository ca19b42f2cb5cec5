// The switches of the three programs as one table: letter case, quotes, switches anywhere, unknown words
// and the relaunch switch among the others; the setup program's folder switch as a table of its own.
#include <gtest/gtest.h>

#include <string>

#include "platform/command_line.h"

namespace {
TEST(CommandLine, ReadsTheSwitchesAnywhereInAnyLetterCase) {
  const std::string longest(259, 'p'), tooLong(260, 'p');
  struct Case {
    std::string line;
    bool silent, help, relaunch;
    std::string log, unknown;
  } const cases[] = {
      {"", false, false, false, "", ""},
      {"   \t ", false, false, false, "", ""},
      {"/S", true, false, false, "", ""},
      {"/s", true, false, false, "", ""},
      {"\t/S\t", true, false, false, "", ""},
      {"/S /LOG=C:\\x.log", true, false, false, "C:\\x.log", ""},
      {"/log=C:\\x.log /s", true, false, false, "C:\\x.log", ""},
      {"/LoG=C:\\x.log", false, false, false, "C:\\x.log", ""},
      {"/LOG=\"C:\\a b\\x.log\" /S", true, false, false, "C:\\a b\\x.log", ""},
      {"\"/LOG=C:\\a b\\x.log\"", false, false, false, "C:\\a b\\x.log", ""},
      {"/LOG=C:\\\"a b\"\\x.log", false, false, false, "C:\\a b\\x.log", ""},
      {"/LOG=\"C:\\a b", false, false, false, "C:\\a b", ""},  // a quote left open ends with the line
      {"/LOG=a.log /LOG=b.log", false, false, false, "b.log", ""},
      {"/LOG=" + longest, false, false, false, longest, ""},
      {"/LOG=" + tooLong, false, false, false, "", ("/LOG=" + tooLong).substr(0, 63)},
      {"/LOG=\"" + tooLong + "\" /S", true, false, false, "", ("/LOG=" + tooLong).substr(0, 63)},
      {"/?", false, true, false, "", ""},
      {"/S /? /LOG=x.log", true, true, false, "x.log", ""},
      {"/FZVLQDVE", false, false, true, "", ""},
      {"/S /LOG=\"C:\\l g\\u.log\" /FZVLQDVE", true, false, true, "C:\\l g\\u.log", ""},
      {"/FZVLQDVE /s", true, false, true, "", ""},
      // The relaunch switch is known only as written; any other spelling is a word of nobody's.
      {"/fzvlqdve", false, false, false, "", "/fzvlqdve"},
      {"/FZVLQDVEX", false, false, false, "", "/FZVLQDVEX"},
      {"/S /bogus /X", true, false, false, "", "/bogus"},
      {"stray /S", true, false, false, "", "stray"},
      {"/SILENT", false, false, false, "", "/SILENT"},
      {"/S/LOG=x.log", false, false, false, "", "/S/LOG=x.log"},
      {"/LOG", false, false, false, "", "/LOG"},
      {"/LOG=", false, false, false, "", "/LOG="},
      {"/LOG=\"\" /S", true, false, false, "", "/LOG="},
      {"-S", false, false, false, "", "-S"},
      {"\"\"", false, false, false, "", ""},  // an empty word
  };
  for (const Case& c : cases) {
    Switches s;
    ReadSwitches(c.line.c_str(), &s);
    EXPECT_EQ(s.silent, c.silent) << c.line;
    EXPECT_EQ(s.help, c.help) << c.line;
    EXPECT_EQ(s.relaunch, c.relaunch) << c.line;
    EXPECT_EQ(std::string(s.logPath), c.log) << c.line;
    EXPECT_EQ(std::string(s.unknown), c.unknown) << c.line;
  }
}

// /D=PATH: read as /LOG= is, by the setup program; to the other two programs a word that is no switch.
TEST(CommandLine, ReadsTheFolderSwitchOfTheSetupProgramOnly) {
  const std::string longest(259, 'f'), tooLong(260, 'f');
  struct Case {
    std::string line;
    std::string folder, unknown;  // as the setup program reads the line
    std::string otherUnknown;     // as the uninstaller and the add-on setup read it
  } const cases[] = {
      {"/D=E:\\Games\\Zarlo", "E:\\Games\\Zarlo", "", "/D=E:\\Games\\Zarlo"},
      {"/d=e:\\games", "e:\\games", "", "/d=e:\\games"},
      {"/S /D=\"E:\\My Games\\Zarlo\"", "E:\\My Games\\Zarlo", "", "/D=E:\\My Games\\Zarlo"},
      {"\"/D=E:\\My Games\\Zarlo\" /S", "E:\\My Games\\Zarlo", "", "/D=E:\\My Games\\Zarlo"},
      {"/D=E:\\\"My Games\"\\Zarlo", "E:\\My Games\\Zarlo", "", "/D=E:\\My Games\\Zarlo"},
      // A backslash before the closing quote is part of the path, not an escape.
      {"/D=\"E:\\Games\\\" /S", "E:\\Games\\", "", "/D=E:\\Games\\"},
      // Unquoted, a blank ends the path: the rest is a word of its own.
      {"/D=E:\\My Games", "E:\\My", "Games", "/D=E:\\My"},
      // Taken as written; the installation refuses what cannot hold the game.
      {"/D=Games\\Zarlo", "Games\\Zarlo", "", "/D=Games\\Zarlo"},
      {"/D=C:\\", "C:\\", "", "/D=C:\\"},
      {"/D=" + longest, longest, "", ("/D=" + longest).substr(0, 63)},
      {"/D=" + tooLong, "", ("/D=" + tooLong).substr(0, 63), ("/D=" + tooLong).substr(0, 63)},
      {"/D=\"" + tooLong + "\"", "", ("/D=" + tooLong).substr(0, 63), ("/D=" + tooLong).substr(0, 63)},
      {"/D=", "", "/D=", "/D="},
      {"/D=\"\" /S", "", "/D=", "/D="},
      {"/D E:\\Games", "", "/D", "/D"},
      {"/DIR=E:\\Games", "", "/DIR=E:\\Games", "/DIR=E:\\Games"},
      // Repeated: the last one counts, as for /LOG=; one that names no path is unknown and counts for nothing.
      {"/D=E:\\One /D=E:\\Two", "E:\\Two", "", "/D=E:\\One"},
      {"/D=E:\\One /D=", "E:\\One", "/D=", "/D=E:\\One"},
  };
  for (const Case& c : cases) {
    Switches s;
    char folder[kPathSize] = "stale";
    ReadSwitches(c.line.c_str(), &s, folder);
    EXPECT_EQ(std::string(folder), c.folder) << c.line;
    EXPECT_EQ(std::string(s.unknown), c.unknown) << c.line;
    EXPECT_EQ(s.silent, c.line.find("/S") != std::string::npos) << c.line;
    EXPECT_STREQ(s.logPath, "") << c.line;
    ReadSwitches(c.line.c_str(), &s);
    EXPECT_EQ(std::string(s.unknown), c.otherUnknown) << c.line;
  }
  // The other switches beside it are read as always.
  Switches s;
  char folder[kPathSize];
  ReadSwitches("/log=C:\\x.log /D=\"E:\\G\" /s", &s, folder);
  EXPECT_TRUE(s.silent);
  EXPECT_STREQ(s.logPath, "C:\\x.log");
  EXPECT_STREQ(folder, "E:\\G");
  EXPECT_STREQ(s.unknown, "");
}

TEST(CommandLine, PassesTheSwitchesOnQuoted) {
  struct Case {
    const char* line;
    size_t capacity;
    bool fits;
    const char* passed;
  } const cases[] = {
      {"/S /LOG=\"C:\\a b\\x.log\" /FZVLQDVE", 64, true, "/S /LOG=\"C:\\a b\\x.log\""},
      {"/s", 64, true, "/S"},
      {"/log=C:\\x.log", 64, true, "/LOG=\"C:\\x.log\""},
      {"/? /bogus", 64, true, ""},
      // The uninstaller takes no /D=: with windows it ignores it, and its copy never sees it.
      {"/D=\"E:\\My Games\\Zarlo\" /log=C:\\x.log", 64, true, "/LOG=\"C:\\x.log\""},
      {"/S /LOG=C:\\x.log", 19, true, "/S /LOG=\"C:\\x.log\""},
      {"/S /LOG=C:\\x.log", 18, false, nullptr},
  };
  for (const Case& c : cases) {
    Switches s;
    ReadSwitches(c.line, &s);
    char text[64];
    EXPECT_EQ(PassOnSwitches(s, text, c.capacity), c.fits) << c.line;
    if (c.passed) {
      EXPECT_STREQ(text, c.passed) << c.line;
    }
    // What is passed on reads back as the same switches.
    if (c.fits) {
      Switches again;
      ReadSwitches(text, &again);
      EXPECT_EQ(again.silent, s.silent) << c.line;
      EXPECT_STREQ(again.logPath, s.logPath) << c.line;
      EXPECT_STREQ(again.unknown, "") << c.line;
    }
  }
}
}  // namespace

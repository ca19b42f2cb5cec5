// The switches of the three programs, in any letter case and anywhere on the command line: /S (no
// window and no message box at all), /LOG=PATH (a log of the run; quotes allowed, /LOG="C:\My Logs\x.log")
// and /? (the list of switches); the setup program also takes /D=PATH (the installation folder, quotes
// allowed as for /LOG=). The uninstaller's relaunch switch is a word of the command line too; its own
// test stays the exact substring test of start-up, so here it is known only as written.
#pragma once
#include "platform/text.h"

struct Switches {
  bool silent;               // /S
  bool help;                 // /?
  bool relaunch;             // the relaunch switch as a word of its own
  char logPath[kPathSize];   // /LOG=PATH without its quotes; empty without the switch
  char unknown[64];          // the first word that is none of these (cut to fit); empty when there is none
};

// The relaunch switch that the uninstaller passes to its copy in the temporary folder.
constexpr char kRelaunchSwitch[] = "/FZVLQDVE";

// Reads the command line after the program's name. Words are separated by blanks and tabs outside
// quotes; a quote only starts or ends quoting and is dropped (a backslash is an ordinary character, as
// Windows paths need). "/LOG=" with nothing after it, or with a path that does not fit, is unknown.
// folder (kPathSize characters) receives /D=PATH without its quotes, or is emptied without the switch;
// null when /D= is no switch of this program, which then reads it as any unknown word. "/D=" follows the
// rules of "/LOG=": nothing after it, or a path that does not fit, is unknown, and of several the last
// one counts. The folder is taken as written: whether it can hold the game is the installation's rule.
void ReadSwitches(const char* commandLine, Switches* switches, char* folder = nullptr);

// The switches that the relaunched copy must see as well: "/S" and /LOG="PATH", separated by a blank;
// false when they do not fit. (The uninstaller takes no /D=, so none is ever passed on.)
bool PassOnSwitches(const Switches& switches, char* text, size_t capacity);

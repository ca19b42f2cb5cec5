#include "platform/command_line.h"

namespace {
// One word of the command line, quotes removed; a word longer than the buffer is cut and marked.
struct Word {
  char text[kPathSize + 8];  // "/LOG=" or "/D=" and the longest path
  bool cut;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Reads the word at *at and moves past it; false at the end of the line.
bool NextWord(const char*& at, Word* word) {
  while (IsBlank(*at)) ++at;
  if (!*at) return false;
  size_t length = 0;
  word->cut = false;
  for (bool quoted = false; *at && (quoted || !IsBlank(*at)); ++at) {
    if (*at == '"') {
      quoted = !quoted;
    } else if (length + 1 < sizeof word->text) {
      word->text[length++] = *at;
    } else {
      word->cut = true;
    }
  }
  word->text[length] = 0;
  return true;
}

// True when text begins with prefix, letter case aside.
bool StartsNoCase(const char* text, const char* prefix) {
  for (; *prefix; ++text, ++prefix)
    if (LowerAscii(*text) != LowerAscii(*prefix)) return false;
  return true;
}

bool IsExactly(const char* text, const char* expected) {
  return TextLength(text) == TextLength(expected) && ContainsText(text, expected);
}

void NoteUnknown(Switches* switches, const char* word) {
  if (!switches->unknown[0]) CopyText(switches->unknown, sizeof switches->unknown, word);
}

// "/LOG=PATH" and "/D=PATH": the switch with a path that fits a path buffer.
bool IsPathSwitch(const Word& word, const char* name) {
  const size_t length = TextLength(name);
  return !word.cut && StartsNoCase(word.text, name) && word.text[length] && TextLength(word.text + length) < kPathSize;
}
}  // namespace

void ReadSwitches(const char* commandLine, Switches* switches, char* folder) {
  *switches = Switches{};
  if (folder) folder[0] = 0;
  Word word;
  for (const char* at = commandLine ? commandLine : ""; NextWord(at, &word);) {
    const char* text = word.text;
    if (!word.cut && CompareNoCase(text, "/S") == 0) {
      switches->silent = true;
    } else if (!word.cut && CompareNoCase(text, "/?") == 0) {
      switches->help = true;
    } else if (!word.cut && IsExactly(text, kRelaunchSwitch)) {
      switches->relaunch = true;
    } else if (IsPathSwitch(word, "/LOG=")) {
      CopyText(switches->logPath, sizeof switches->logPath, text + 5);  // the last one counts
    } else if (folder && IsPathSwitch(word, "/D=")) {
      CopyText(folder, kPathSize, text + 3);  // the last one counts, as for /LOG=
    } else {
      NoteUnknown(switches, text);
    }
  }
}

bool PassOnSwitches(const Switches& switches, char* text, size_t capacity) {
  if (!CopyText(text, capacity, switches.silent ? "/S" : "")) return false;
  if (!switches.logPath[0]) return true;
  return (!text[0] || AppendText(text, capacity, " ")) && AppendText(text, capacity, "/LOG=\"") &&
         AppendText(text, capacity, switches.logPath) && AppendText(text, capacity, "\"");
}

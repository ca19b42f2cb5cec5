#include "platform/run_log.h"

#include <cstdarg>

#include "platform/text.h"

namespace {
LogHandle gLog;
char gProgram[64];  // as the log names it, asked once

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

// Writes one line: the time, the program, the entry with its line breaks made blanks, CR LF.
void WriteLine(const char* utf8) {
  char line[3200];
  char time[32];
  SystemLogTime(time, sizeof time);
  if (!gProgram[0]) SystemLogProgram(gProgram, sizeof gProgram);
  FormatText(line, sizeof line - 2, "%s %s: ", time, gProgram);
  size_t length = TextLength(line);
  for (const char* at = utf8; *at && length + 3 < sizeof line;) {
    if (IsLineBreak(*at)) {
      while (IsLineBreak(*at)) ++at;
      if (*at) line[length++] = ' ';  // a break at the very end is simply dropped
      continue;
    }
    line[length++] = *at++;
  }
  line[length++] = '\r';
  line[length++] = '\n';
  SystemAppendLog(gLog, line, uint32_t(length));
}
}  // namespace

bool OpenRunLog(const char* path) {
  if (!gLog) gLog = SystemOpenLog(path);
  return gLog != nullptr;
}

bool RunLogIsOpen() { return gLog != nullptr; }

void CloseRunLog() {
  if (gLog) SystemCloseLog(gLog);
  gLog = nullptr;
}

void LogText(const char* text) {
  if (!gLog) return;
  char utf8[3072];  // an entry of up to 1024 characters, each taking up to three bytes
  SystemToUtf8(text, utf8, sizeof utf8);
  WriteLine(utf8);
}

void LogFormat(const char* format, ...) {
  if (!gLog) return;
  char text[1024];
  va_list args;
  va_start(args, format);
  FormatTextV(text, sizeof text, format, args);
  va_end(args);
  LogText(text);
}

void LogUtf8(const char* text) {
  if (gLog) WriteLine(text);
}

void LogMessage(const char* text) { LogFormat("Message: %s", text); }

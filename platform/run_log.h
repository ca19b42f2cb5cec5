// The run's log (/LOG=PATH): plain text in UTF-8, appended one line at a time, each line with the local
// time and the program (its file name and process id): every step, every message that a window shows or
// would show, every file that failed, and the result. A line is written as soon as it is known, so a run
// cut short leaves its log up to there, and the uninstaller and its relaunched copy can append to the
// same log in turn. Without an open log every call does nothing.
#pragma once
#include <cstddef>
#include <cstdint>

// Opens the log for appending, creating it when it is not there; false when it cannot be opened.
bool OpenRunLog(const char* path);
bool RunLogIsOpen();
void CloseRunLog();
// One entry, in the program's code page; each run of line breaks in it becomes one blank, so that an entry
// is always one line.
void LogText(const char* text);
// The same, composed with the formats of FormatText (platform/text.h).
void LogFormat(const char* format, ...);
// An entry that is UTF-8 already (a name that the code page cannot spell).
void LogUtf8(const char* text);
// A message that a window shows, or would have shown in an unattended run: "Message: TEXT".
void LogMessage(const char* text);

// ---- the back ends (run_log_win32.cpp, run_log_posix.cpp)

using LogHandle = void*;  // null means none
// Opened for appending only, shared for reading and writing (the relaunched copy appends too).
LogHandle SystemOpenLog(const char* path);
void SystemCloseLog(LogHandle log);
bool SystemAppendLog(LogHandle log, const char* bytes, uint32_t count);
// The local time as "YYYY-MM-DD HH:MM:SS".
void SystemLogTime(char* text, size_t capacity);
// The program as the log names it: its file name and process id, "Setup.exe[1234]".
void SystemLogProgram(char* text, size_t capacity);
// Text in the program's code page as UTF-8; false (and a cut text) when it does not fit.
bool SystemToUtf8(const char* text, char* utf8, size_t capacity);

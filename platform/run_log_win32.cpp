// The Windows back end of the run's log. The log is opened for appending only, so that every write lands
// at its end whoever else appended meanwhile (the uninstaller and its relaunched copy).
#include <windows.h>

#include "platform/run_log.h"
#include "platform/text.h"

LogHandle SystemOpenLog(const char* path) {
  HANDLE log = CreateFileA(path, FILE_APPEND_DATA | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  return log == INVALID_HANDLE_VALUE ? nullptr : log;
}

void SystemCloseLog(LogHandle log) { CloseHandle(static_cast<HANDLE>(log)); }

bool SystemAppendLog(LogHandle log, const char* bytes, uint32_t count) {
  DWORD written = 0;
  return WriteFile(static_cast<HANDLE>(log), bytes, count, &written, nullptr) && written == count;
}

void SystemLogTime(char* text, size_t capacity) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  char field[8];
  FormatText(text, capacity, "%u-", unsigned(now.wYear));
  const WORD parts[] = {now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
  const char* const after[] = {"-", " ", ":", ":", ""};
  for (int i = 0; i < 5; ++i) {
    FormatText(field, sizeof field, parts[i] < 10 ? "0%u%s" : "%u%s", unsigned(parts[i]), after[i]);
    AppendText(text, capacity, field);
  }
}

void SystemLogProgram(char* text, size_t capacity) {
  char path[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  path[MAX_PATH - 1] = 0;  // a name cut short at MAX_PATH is not terminated on older systems
  FormatText(text, capacity, "%s[%u]", LastPathPart(path), unsigned(GetCurrentProcessId()));
}

bool SystemToUtf8(const char* text, char* utf8, size_t capacity) {
  wchar_t wide[1024];
  utf8[0] = 0;
  int n = MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 1024);
  if (n <= 0) {  // longer than the buffer: the part that fits
    n = MultiByteToWideChar(CP_ACP, 0, text, 1023, wide, 1023);
    wide[n > 0 ? n : 0] = 0;
  }
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8, int(capacity), nullptr, nullptr);
  if (bytes <= 0) utf8[0] = 0;
  return bytes > 0;
}

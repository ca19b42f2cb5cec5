// A stand-in for a system DLL, planted where a careless program would find it: when anything loads it,
// it appends the loading program's path to C:\markers\<its own file name>.txt and refuses to load.
// One build, copied under each name the DLL-safety scenario plants.
#include <windows.h>

namespace {
// The file name part of a path (after the last backslash or slash).
const char* FileNamePart(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (*p == '\\' || *p == '/') name = p + 1;
  return name;
}

void Append(char* text, int capacity, const char* more) {
  int length = lstrlenA(text);
  lstrcpynA(text + length, more, capacity - length);
}
}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  char own[MAX_PATH] = "", host[MAX_PATH] = "", marker[MAX_PATH] = "C:\\markers\\";
  GetModuleFileNameA(self, own, MAX_PATH);
  GetModuleFileNameA(nullptr, host, MAX_PATH);
  Append(marker, MAX_PATH, FileNamePart(own));
  Append(marker, MAX_PATH, ".txt");
  Append(host, MAX_PATH - 2, "\r\n");
  CreateDirectoryA("C:\\markers", nullptr);
  HANDLE file = CreateFileA(marker, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    WriteFile(file, host, lstrlenA(host), &written, nullptr);
    CloseHandle(file);
  }
  return FALSE;  // a failed load: the program gets no functions from the impostor
}

/*
 * Implements the commands that act on the system rather than on a dialog: a registry key made
 * readable only, and two window watchers. WatchWindows and RunWatched each keep a static Watch and
 * run VisitNew over all top-level windows every 10 ms. Each new visible window of another process
 * is reported once, with the image path of its owner. RunWatched first fills the list with
 * VisitQuietly, so windows present before the start are never reported.
 */
#include "tests/e2e/ui_driver/system_state.h"

#include "tests/e2e/ui_driver/dialogs.h"
#include "tests/e2e/ui_driver/output.h"

namespace {
// Room for the handles one watch remembers; once it is full, no further window is added to seen.
constexpr int kMaxSeen = 256;

// done is set by VisitNew once a window of untilClass is seen; seen[0..count) holds the handles
// already reported or, in RunWatched, already present at the start.
struct Watch {
  DWORD ownProcess;
  const char* untilClass;
  bool done;
  HWND seen[kMaxSeen];
  int count;
};

// Leaves an empty string when the process cannot be opened or queried, so the seen line still
// prints with an empty IMAGE field.
void ProcessImage(DWORD process, char* image, DWORD capacity) {
  image[0] = 0;
  HANDLE handle = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process);
  if (!handle) return;
  if (!QueryFullProcessImageNameA(handle, 0, image, &capacity)) image[0] = 0;
  CloseHandle(handle);
}

// Notes a window as seen without reporting it.
BOOL CALLBACK VisitQuietly(HWND hwnd, LPARAM param) {
  Watch* watch = (Watch*)param;
  if (IsWindowVisible(hwnd) && watch->count < kMaxSeen) watch->seen[watch->count++] = hwnd;
  return TRUE;
}

BOOL CALLBACK VisitNew(HWND hwnd, LPARAM param) {
  Watch* watch = (Watch*)param;
  DWORD process = 0;
  GetWindowThreadProcessId(hwnd, &process);
  if (process == watch->ownProcess || !IsWindowVisible(hwnd)) return TRUE;
  for (int i = 0; i < watch->count; ++i)
    if (watch->seen[i] == hwnd) return TRUE;
  if (watch->count < kMaxSeen) watch->seen[watch->count++] = hwnd;
  char cls[64], image[MAX_PATH];
  ReadClassName(hwnd, cls, sizeof cls);
  ProcessImage(process, image, sizeof image);
  Put("seen\t");
  PutHex((ULONG_PTR)hwnd);
  Put("\t");
  Put(cls);
  Put("\t");
  PutLine(image);
  // The stop class is matched only on a new window of another process, and its seen line is
  // printed before done is set.
  if (watch->untilClass && lstrcmpA(cls, watch->untilClass) == 0) watch->done = true;
  return TRUE;
}
}  // namespace

int DenyKeyWrites(const char* subKey) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, subKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    Put("error\tcannot create HKLM\\");
    PutLine(subKey);
    return 6;
  }
  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  PSID everyone = nullptr;
  // 256 bytes; InitializeAcl is given this size, so an entry that does not fit makes
  // AddAccessAllowedAce fail and the command report an error.
  DWORD aclBytes[64];  // room for one access-allowed entry with the one-part Everyone SID
  PACL acl = (PACL)aclBytes;
  SECURITY_DESCRIPTOR descriptor;
  // Each step must succeed, in order; the PROTECTED flag keeps entries inherited from the parent
  // key out, leaving KEY_READ for Everyone as the only entry.
  bool done = AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone) &&
              InitializeAcl(acl, sizeof aclBytes, ACL_REVISION) &&
              AddAccessAllowedAce(acl, ACL_REVISION, KEY_READ, everyone) &&
              InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
              SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE) &&
              RegSetKeySecurity(key, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                &descriptor) == ERROR_SUCCESS;
  // The SID and the key are released whether or not the steps succeeded; 6 is the driver's exit
  // code for a registry failure.
  if (everyone) FreeSid(everyone);
  RegCloseKey(key);
  Put(done ? "denied\tHKLM\\" : "error\tcannot set the access list of HKLM\\");
  PutLine(subKey);
  return done ? 0 : 6;
}

int WatchWindows(DWORD timeoutMs, const char* untilClass) {
  // Static and so zero-initialised: done starts false and count at 0.
  static Watch watch;
  watch.ownProcess = GetCurrentProcessId();
  watch.untilClass = untilClass;
  PutLine("watching");
  double start = ElapsedMs();
  while (!watch.done && ElapsedMs() - start < timeoutMs) {
    EnumWindows(VisitNew, (LPARAM)&watch);
    Sleep(10);
  }
  // Without a class, the watch always runs its full time and succeeds.
  PutLine(watch.done || !untilClass ? "watched" : "timeout\twatch");
  return watch.done || !untilClass ? 0 : 1;
}

int RunWatched(DWORD timeoutMs, const char* program, const char* arguments) {
  // CreateProcessA takes a non-const command line, so it is built in a writable buffer; ARGUMENTS
  // are appended only if they, the space and the NUL all fit.
  static char commandLine[4096];
  lstrcpynA(commandLine, "\"", sizeof commandLine);
  lstrcatA(commandLine, program);
  lstrcatA(commandLine, "\"");
  if (arguments && *arguments && lstrlenA(commandLine) + lstrlenA(arguments) + 2 < (int)sizeof commandLine) {
    lstrcatA(commandLine, " ");
    lstrcatA(commandLine, arguments);
  }
  static Watch watch;
  watch.ownProcess = GetCurrentProcessId();
  // The windows there before the program starts are not its own.
  EnumWindows(VisitQuietly, (LPARAM)&watch);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started = {};
  if (!CreateProcessA(nullptr, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
    Put("error\tcannot start ");
    PutLine(commandLine);
    return 5;
  }
  CloseHandle(started.hThread);
  PutLine("started");
  double start = ElapsedMs();
  bool ended = false;
  while (!ended && ElapsedMs() - start < timeoutMs) {
    // A last look after the end too: a window shown just before it is seen.
    ended = WaitForSingleObject(started.hProcess, 10) == WAIT_OBJECT_0;
    EnumWindows(VisitNew, (LPARAM)&watch);
  }
  if (!ended) {
    TerminateProcess(started.hProcess, 1);
    // The killed process gets exit code 1 and up to 5 s to end before its handle is closed.
    WaitForSingleObject(started.hProcess, 5000);
    CloseHandle(started.hProcess);
    PutLine("timeout\trun");
    return 1;
  }
  DWORD code = 0;
  GetExitCodeProcess(started.hProcess, &code);
  CloseHandle(started.hProcess);
  Put("exit\t");
  // The DWORD is widened without sign extension, so a code such as 0xC0000005 prints as
  // 3221225477.
  PutNumber((long long)code);
  Put("\n");
  return 0;
}

#include "platform/waiting_uninstaller.h"

#include <winternl.h>

#include "platform/owned.h"

namespace {
// The signal is named after the waiting uninstaller's process, which the copy knows as its parent.
void SignalName(DWORD uninstaller, wchar_t* name) { wsprintfW(name, L"Local\\ZarloUninstallSucceeded%u", unsigned(uninstaller)); }

DWORD ParentProcessId() {
  using QueryCall = NTSTATUS(NTAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  QueryCall query = ntdll ? reinterpret_cast<QueryCall>(reinterpret_cast<void*>(GetProcAddress(ntdll, "NtQueryInformationProcess")))
                          : nullptr;
  PROCESS_BASIC_INFORMATION basic = {};
  if (!query || query(GetCurrentProcess(), ProcessBasicInformation, &basic, sizeof basic, nullptr) < 0) return 0;
  return DWORD(basic.InheritedFromUniqueProcessId);
}

// The copy's: the waiting uninstaller's signal, and the uninstaller itself. Held for the rest of the run
// and closed by the system when it ends (a static owner would need the C runtime's exit handling, which
// these programs do without).
HANDLE gSignal;
HANDLE gUninstaller;
}  // namespace

HANDLE MakeCopySucceededSignal() {
  wchar_t name[64];
  SignalName(GetCurrentProcessId(), name);
  HANDLE signal = CreateEventW(nullptr, TRUE, FALSE, name);
  // A signal of that name made by someone else is not this uninstaller's to trust.
  if (signal && GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(signal);
    return nullptr;
  }
  return signal;
}

DWORD WaitForCopy(HANDLE copy, HANDLE succeeded) {
  const HANDLE both[] = {copy, succeeded};
  const DWORD woken = WaitForMultipleObjects(succeeded ? 2 : 1, both, FALSE, INFINITE);
  if (woken == WAIT_OBJECT_0 + 1) return 0;
  DWORD code = 1603;
  if (woken != WAIT_OBJECT_0 || !GetExitCodeProcess(copy, &code)) code = 1603;
  return code;
}

bool UninstallerWaits() {
  const DWORD parent = ParentProcessId();
  if (!parent) return false;
  wchar_t name[64];
  SignalName(parent, name);
  OwnedHandle signal(OpenEventW(EVENT_MODIFY_STATE, FALSE, name));
  OwnedHandle uninstaller(OpenProcess(SYNCHRONIZE, FALSE, parent));
  if (!signal || !uninstaller) return false;
  gSignal = signal.Release();
  gUninstaller = uninstaller.Release();
  return true;
}

bool ReleaseWaitingUninstaller() {
  if (!gSignal || !SetEvent(gSignal)) return false;
  return WaitForSingleObject(gUninstaller, 60000) == WAIT_OBJECT_0;
}

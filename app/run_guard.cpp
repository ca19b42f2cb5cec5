#include "app/run_guard.h"

#include <sddl.h>

#include "platform/owned.h"

namespace {
// The guard's name in the global namespace; systems without one (no terminal services) have one namespace.
const wchar_t kGlobalName[] = L"Global\\Vantrel Zarlo Setup Run";
const wchar_t kLocalName[] = L"Vantrel Zarlo Setup Run";
}  // namespace

HANDLE TakeRunGuard() {
  OwnedLocal<PSECURITY_DESCRIPTOR> descriptor;
  // SYSTEM and the Administrators only: every run is one of them (the programs ask for administrator rights).
  ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;GA;;;SY)(A;;GA;;;BA)", SDDL_REVISION_1,
                                                       descriptor.Put(), nullptr);
  SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor.Get(), FALSE};
  OwnedHandle guard(CreateMutexW(&attributes, FALSE, kGlobalName));
  if (!guard && GetLastError() == ERROR_PATH_NOT_FOUND) guard.Reset(CreateMutexW(&attributes, FALSE, kLocalName));
  // A guard that exists but does not open is another account's run's.
  if (!guard) return nullptr;
  const DWORD waited = WaitForSingleObject(guard.Get(), 0);
  // Abandoned: the run that held it ended without letting go (it was killed); the guard is this run's now.
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) return nullptr;
  return guard.Release();
}

bool RunGuardIsFree() {
  HANDLE guard = TakeRunGuard();
  if (!guard) return false;
  ReleaseMutex(guard);
  CloseHandle(guard);
  return true;
}

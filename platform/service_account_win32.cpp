/*
 * Tells whether a SID is a service account: the three well-known service SIDs match directly,
 * otherwise it needs the NT authority and the service base as its first subauthority.
 */
#include "platform/service_account.h"

#include <windows.h>

#include "platform/process_token.h"

bool IsServiceAccount(const void* sid) {
  PSID account = const_cast<PSID>(sid);
  if (!account || !IsValidSid(account)) return false;
  if (IsWellKnownSid(account, WinLocalSystemSid) || IsWellKnownSid(account, WinLocalServiceSid) ||
      IsWellKnownSid(account, WinNetworkServiceSid))
    return true;
  // A service's virtual account: S-1-5-80-..., the NT authority's service identifiers.
  const SID_IDENTIFIER_AUTHORITY* authority = GetSidIdentifierAuthority(account);
  const SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  for (int i = 0; i < 6; ++i)
    if (authority->Value[i] != nt.Value[i]) return false;
  return *GetSidSubAuthorityCount(account) > 1 && *GetSidSubAuthority(account, 0) == SECURITY_SERVICE_ID_BASE_RID;
}

bool RunsAsServiceAccount() {
  // Read once on the first call; a token that cannot be read counts as no service account.
  static const bool service = [] {
    ProcessUser user;
    return ReadProcessUser(&user) && IsServiceAccount(user.Sid());
  }();
  return service;
}

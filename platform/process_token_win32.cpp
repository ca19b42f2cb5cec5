/*
 * Opens the current process's token for query and copies its TOKEN_USER, SID included, into the
 * caller's ProcessUser.
 */
#include "platform/process_token.h"

#include "platform/owned.h"

bool ReadProcessUser(ProcessUser* user) {
  OwnedHandle token;
  DWORD size = 0;
  return OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Put()) &&
         GetTokenInformation(token.Get(), TokenUser, user->bytes, sizeof user->bytes, &size);
}

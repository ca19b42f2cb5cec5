// The user the program runs as, read from its process token (Windows only).
#pragma once
#include <windows.h>

struct ProcessUser {
  union {
    TOKEN_USER user;
    BYTE bytes[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
  };
  PSID Sid() { return user.User.Sid; }
};
// False when the token cannot be read.
bool ReadProcessUser(ProcessUser* user);

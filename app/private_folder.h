// The folder the uninstaller copies itself into before it relaunches. Run as SYSTEM (as deployment tools
// run it), the temporary folder is C:\Windows\Temp, where every user may create files and whose entries a
// new folder inherits; so the folder gets a descriptor of its own that only the user who runs the
// program, SYSTEM and the Administrators can use, and is checked again once the copy is in it.
#pragma once
#include <windows.h>

#include "platform/owned.h"

// The folder's security descriptor: full control for the user of the process token, SYSTEM and the
// Administrators group, inherited by everything made inside; protected, so that none of the parent's
// entries reach it. False when the token or the conversion fails.
bool BuildPrivateFolderDescriptor(OwnedLocal<PSECURITY_DESCRIPTOR>& descriptor);
// Creates a new folder with that descriptor. False when it cannot be made, also when something of that
// name exists already (GetLastError() then says ERROR_ALREADY_EXISTS): a folder is never reused.
bool CreatePrivateFolder(const wchar_t* path);
// True when the folder holds one file, called name, and nothing else.
bool FolderHoldsOnly(const wchar_t* folder, const wchar_t* name);

// Deployment tools (Intune, Configuration Manager, PDQ) run the setup programs under a service account.
// Such an account has a profile that nobody signs in to: what a run makes for the current user (the
// uninstall shortcut in the user's own Start menu, the stamp under HKEY_CURRENT_USER) would land where
// nobody ever sees it, so a run under one makes only the machine's part.
#pragma once

// True for SYSTEM, LocalService, NetworkService and a service's own virtual account (NT SERVICE\...).
bool IsServiceAccount(const void* sid);
// True when the program runs under such an account (asked of the process token once).
bool RunsAsServiceAccount();

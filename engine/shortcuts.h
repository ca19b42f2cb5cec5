// The game's shell links in the Start menu and on the desktop, and the removal of a folder together
// with the parent folders it leaves empty.
#pragma once

// True when the last link it attempted was saved.
bool CreateShortcut(const char* target, const char* linkName, const char* description, bool desktop,
                    bool currentUser);
// The five shortcuts of the game, in table order, for the current group folder and desktop icons flag.
void CreateAllShortcuts();
void DeleteAllShortcuts();
// Removes base\sub and then each empty parent folder; never attempts a drive root.
void RemoveFolderChain(const char* base, const char* sub);

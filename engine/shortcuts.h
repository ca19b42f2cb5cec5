// The game's shell links in the Start menu and on the desktop.
#pragma once

// True when the last link it attempted was saved.
bool CreateShortcut(const char* target, const char* linkName, const char* description, bool desktop,
                    bool currentUser);
// The five shortcuts of the game, in table order, for the current group folder and desktop icons flag.
void CreateAllShortcuts();
// Deletes the links from every place an earlier installation may have used, and the group folders they
// leave empty.
void DeleteAllShortcuts();

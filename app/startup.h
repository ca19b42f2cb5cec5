// The steps of start-up that the entry point runs in order: caption, relaunch of the uninstaller, the
// Windows version check, the opening question and the message loop.
#pragma once
#include <windows.h>

#include "base/ui_text.h"

// Fixes the caption of every window and message box for the setup kind.
void ChooseCaption();
// The uninstaller started without "/FZVLQDVE" copies itself into a new folder of its own in the
// temporary folder and starts the copy there; true when the caller is to end (whatever the outcome).
bool RelaunchFromTemporaryFolder(const char* commandLine);
// The refusal text for a Windows version, or UiTextCount when it passes.
UiText VersionRefusal(DWORD platformId, DWORD major, DWORD minor);
// Reads the Windows version and shows the refusal; true when the version passes.
bool CheckWindowsVersion();
// Asks the opening question of the setup kind; posts the start message or destroys the background window.
void AskOpeningQuestion(const char* directXSentence);
// Runs until the background window is destroyed.
void RunMessageLoop();

// The steps of start-up that the entry point runs in order: caption, relaunch of the uninstaller, the
// Windows version check, the opening question and the message loop.
#pragma once
#include <windows.h>

#include "base/ui_text.h"
#include "platform/command_line.h"

// Fixes the caption of every window and message box for the setup kind.
void ChooseCaption();
// The list of switches and exit codes (/?), in a message box.
void ShowSwitches();
// The start of every run, before anything is done: reads the switches of the command line (after the
// program's name); /? shows their list and ends the run with 0; opens the log; unattended, a log that
// cannot be opened (or is refused) ends the run with 1603 and a word that is no switch with 1639 (the log
// names it). True when the run ends here, with *exitCode; otherwise *switches is read and the log is open
// when one was asked for and could be.
bool EndsAtTheStart(const char* commandLine, Switches* switches, int* exitCode);
// One run at a time (app/run_guard.h): takes the guard for this run, or for the uninstaller only looks
// that no other run holds it (its copy takes it). True when another run holds it: the run ends here,
// having changed nothing, with a message (unattended, in the log and with *exitCode 1618).
bool EndsForAnotherRun(const char* commandLine, int* exitCode);
// Removes the folders that earlier copies of the uninstaller left in the temporary folder and no longer
// use (app/private_folder.h), saying in the log how many went. Nothing is left for Windows to do at its
// next start.
void RemoveEarlierUninstallerCopies();
// Opens the log that /LOG names (its path made absolute) and notes the start of the run. False when an
// unattended run cannot open its log: it ends then. A run with windows says so and goes on without one.
bool OpenLogOfRun(Switches* switches, const char* commandLine);
// An unattended run's answer to a word that is no switch: the log names it; the exit code.
int RefuseCommandLine(const char* unknown);
// Notes the exit code in the log and closes it; returns the code.
int FinishRun(int exitCode);
// The uninstaller started without "/FZVLQDVE" copies itself into a new folder of its own in the
// temporary folder and starts the copy there with the switches it was given; true when the caller is to
// end then (whatever the outcome), with *exitCode: unattended, the copy's own (the uninstaller waits for
// it), or the failure to start it; else 0.
bool RelaunchFromTemporaryFolder(const char* commandLine, const Switches& switches, int* exitCode);
// The refusal text for a Windows version, or UiTextCount when it passes.
UiText VersionRefusal(DWORD platformId, DWORD major, DWORD minor);
// Reads the Windows version and shows the refusal; true when the version passes.
bool CheckWindowsVersion();
// Asks the opening question of the setup kind; posts the start message or destroys the background window.
void AskOpeningQuestion(const char* directXSentence);
// Runs until the background window is destroyed.
void RunMessageLoop();

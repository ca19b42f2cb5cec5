// The wizard pages: modal dialogs from the templates, owned by the background window, configured by the
// page description. Each page operation returns the id of the button that ended it.
#pragma once
#include <windows.h>

#include "base/ids.h"
#include "base/ui_text.h"

constexpr UiText kKeepText = UiTextCount;  // "no text passed": the description keeps its previous text

// Sets the page description that the next page applies. Flags are always stored; a text only when one
// is passed (kKeepText keeps the previous); the default button only when non-zero; picture 0 means
// IDB_PAGE_PICTURE.
void SetPageDescription(bool backEnabled, bool nextEnabled, bool cancelEnabled, UiText backLabel,
                        UiText nextLabel, UiText cancelLabel, UiText title, UiText body, int defaultButton,
                        int picture);
// Same, with a body that is not a row of the table (the composed DirectX message).
void SetPageBodyText(const char* body);

int ShowMessagePage();      // IDD_MESSAGE
int ShowLicencePage();      // IDD_LICENCE (FullSetup only; others return Next at once)
int ShowLocationPage();     // IDD_LOCATION
int ShowStartMenuPage();    // IDD_START_MENU
int ShowOrphanedPage();     // IDD_ORPHANED

enum class StartMenuResult { Back, Done };
// Deletes old shortcuts, shows the Start-menu page and, on Next, creates the five shortcuts.
StartMenuResult RunStartMenuStep();
// Shows the orphaned-files page (the uninstall run calls it when the installation folder is left); true
// when the user chose to remove what is left.
bool OfferOrphanedFiles();

// The folder that the command line names (gChosenFolder), taken as the installation folder before
// anything is done: it obeys the rules of a recorded folder (InstallFolderRule), and over a repair
// (gRepairFlag, gInstallFolder the recorded folder) it is the recorded folder, letter case and a final
// backslash aside. True with gInstallFolder the folder to settle; otherwise the refusal is shown, owned
// by page (unattended: in the log), and the installation folder is not changed.
bool TakeChosenFolder(HWND page);
// What Next on the location page settles, on gInstallFolder: its drive has the free space, and the folder
// is there (made on the user's word; without a page, at once). True with the folder's final backslash.
bool SettleInstallFolder(HWND page);
// Returns 1 when the drive of the folder has at least 30,720 KiB free, else 0 (with a message on lack
// of space, owned by page).
int CheckFreeSpace(HWND page, const char* folder);
// The disk query behind CheckFreeSpace; tests may replace it to simulate a drive.
using DiskFreeQuery = BOOL(WINAPI*)(LPCSTR root, LPDWORD sectorsPerCluster, LPDWORD bytesPerSector,
                                    LPDWORD freeClusters, LPDWORD totalClusters);
extern DiskFreeQuery gDiskFreeQuery;
// Program Files + "\Vantrel\Zarlo".
void DefaultInstallFolder(char* folder, size_t capacity);

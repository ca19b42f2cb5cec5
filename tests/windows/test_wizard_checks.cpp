// The checks around the wizard pages that need Windows: the free-space rule through the disk query seam,
// the default folder from the shell, the Windows version refusals and the status window's placement.
#include <windows.h>
#include <shlobj.h>

#include <string>

#include <gtest/gtest.h>

#include "app/startup.h"
#include "base/ui_text.h"
#include "message_watcher.h"
#include "platform/file_access.h"
#include "platform/process_state.h"
#include "wizard/pages.h"
#include "wizard/status_window.h"

namespace {
// A simulated drive: what the disk query answers, and the root it was asked about.
struct FakeDrive {
  // What the fake disk query reports: its return value and the three counts it writes back.
  BOOL answer;
  DWORD sectorsPerCluster, bytesPerSector, freeClusters;
  std::string askedRoot;
} gDrive;

// Stands in for the disk free-space query. It records the root it was asked about, reports the
// total clusters as equal to the free ones, and fills every output even when it answers FALSE.
BOOL WINAPI QueryFakeDrive(LPCSTR root, LPDWORD sectorsPerCluster, LPDWORD bytesPerSector, LPDWORD freeClusters,
                           LPDWORD totalClusters) {
  gDrive.askedRoot = root;
  *sectorsPerCluster = gDrive.sectorsPerCluster;
  *bytesPerSector = gDrive.bytesPerSector;
  *freeClusters = gDrive.freeClusters;
  *totalClusters = gDrive.freeClusters;
  return gDrive.answer;
}

// Each case's free bytes are sectors times bytes times clusters. For example, 1 × 1024 × 30720 is
// 31,457,280 bytes, exactly 30 MiB, and passes. One cluster less, or one byte less, fails with the
// no-free-space message. A failed query gives 0 with no message.
TEST(FreeSpace, ThirtyMebibytesIsTheLeastThatPasses) {
  struct Case {
    const char* what;
    BOOL answer;
    DWORD sectors, bytes, clusters;
    int result;
    bool message;
  };
  const Case cases[] = {
      {"exactly 30,720 KiB", TRUE, 1, 1024, 30720, 1, false},
      {"30,719 KiB", TRUE, 1, 1024, 30719, 0, true},
      {"30,720 KiB less one byte", TRUE, 1, 1, 30720 * 1024 - 1, 0, true},
      {"beyond 32 bits of bytes", TRUE, 64, 4096, 0xFFFFFFFF, 1, false},
      {"empty drive", TRUE, 8, 512, 0, 0, true},
      {"query fails", FALSE, 8, 512, 1000000, 0, false},
  };
  // The query seam is swapped for the fake and restored at the end, so later tests reach the real
  // drive.
  const DiskFreeQuery saved = gDiskFreeQuery;
  gDiskFreeQuery = QueryFakeDrive;
  // Drains the boxes left by earlier tests, so each case's list holds only its own messages.
  TakeMessageBoxes();
  for (const Case& c : cases) {
    // The recorded root is cleared for each case, so the next check sees only this call's root.
    gDrive = {c.answer, c.sectors, c.bytes, c.clusters, ""};
    EXPECT_EQ(CheckFreeSpace(nullptr, "Q:\\Games\\Zarlo"), c.result) << c.what;
    // Only the drive part of the path is queried: "Q:\Games\Zarlo" becomes "Q:\".
    EXPECT_EQ(gDrive.askedRoot, "Q:\\") << c.what;
    std::vector<WatchedBox> boxes = TakeMessageBoxes();
    if (c.message) {
      ASSERT_EQ(boxes.size(), 1u) << c.what;
      EXPECT_EQ(boxes[0].text, Text(NoFreeSpace)) << c.what;
      EXPECT_EQ(boxes[0].caption, gCaption) << c.what;
    } else {
      EXPECT_TRUE(boxes.empty()) << c.what;
    }
  }
  gDiskFreeQuery = saved;
}

TEST(FreeSpace, RealDriveOfTheSystemFolder) {
  // The system drive of the test prefix has far more than 30 MiB free; a missing drive letter is quiet.
  char system[MAX_PATH];
  ASSERT_GT(GetSystemDirectoryA(system, MAX_PATH), 0u);
  TakeMessageBoxes();
  EXPECT_EQ(CheckFreeSpace(nullptr, system), 1);
  // A share path has no drive letter: the check gives 0 and shows no message.
  EXPECT_EQ(CheckFreeSpace(nullptr, "\\\\server\\share\\Zarlo"), 0);
  EXPECT_TRUE(TakeMessageBoxes().empty());
}

TEST(DefaultFolder, ProgramFilesThenMakerAndProduct) {
  char programFiles[MAX_PATH] = "";
  ASSERT_TRUE(SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_PROGRAM_FILES, nullptr, 0, programFiles)));
  char folder[260];
  DefaultInstallFolder(folder, sizeof folder);
  // The expected folder is the shell's Program Files folder followed by the maker and product
  // folders.
  EXPECT_EQ(std::string(folder), std::string(programFiles) + "\\Vantrel\\Zarlo");
}

// VersionRefusal returns the refusal text, or UiTextCount when nothing is refused. Win32s is
// refused at any version. On the Windows platform only 4.0 is refused, and 4.10 and 4.90 pass. On
// NT, 3.x is refused and 4.0 or later passes.
TEST(WindowsVersion, RefusesWin32sWindows95AndNT3) {
  struct Case {
    DWORD platform, major, minor;
    UiText refusal;
  };
  const Case cases[] = {
      {VER_PLATFORM_WIN32s, 3, 10, NoWin32s},
      {VER_PLATFORM_WIN32s, 6, 0, NoWin32s},
      {VER_PLATFORM_WIN32_WINDOWS, 4, 0, NoWindows95},
      {VER_PLATFORM_WIN32_WINDOWS, 4, 10, UiTextCount},  // Windows 98
      {VER_PLATFORM_WIN32_WINDOWS, 4, 90, UiTextCount},  // Windows Me
      {VER_PLATFORM_WIN32_NT, 3, 51, NoWindowsNT3},
      {VER_PLATFORM_WIN32_NT, 3, 10, NoWindowsNT3},
      {VER_PLATFORM_WIN32_NT, 4, 0, UiTextCount},
      {VER_PLATFORM_WIN32_NT, 10, 0, UiTextCount},
  };
  for (const Case& c : cases)
    EXPECT_EQ(VersionRefusal(c.platform, c.major, c.minor), c.refusal)
        << c.platform << " " << c.major << "." << c.minor;
  TakeMessageBoxes();
  EXPECT_TRUE(CheckWindowsVersion());  // the Windows that Wine reports passes, without a message
  EXPECT_TRUE(TakeMessageBoxes().empty());
}

TEST(StatusWindow, CentredTopMostAndClosed) {
  // Gives ShowStatusWindow a module instance when nothing earlier set one.
  if (!gInstance) gInstance = GetModuleHandleA(nullptr);
  EXPECT_EQ(ShowStatusWindow(Text(Initialising), 400, 50), 1);
  HWND status = FindWindowA("StatusWindow", nullptr);
  ASSERT_NE(status, nullptr);
  RECT r;
  GetWindowRect(status, &r);
  // The window is centred. On a screen 1024 wide, left is (1024 − 400) / 2 = 312.
  EXPECT_EQ(r.left, (GetSystemMetrics(SM_CXSCREEN) - 400) / 2);
  EXPECT_EQ(r.top, (GetSystemMetrics(SM_CYSCREEN) - 50) / 2);
  EXPECT_EQ(r.right - r.left, 400);
  EXPECT_EQ(r.bottom - r.top, 50);
  EXPECT_TRUE(GetWindowLongA(status, GWL_EXSTYLE) & WS_EX_TOPMOST);
  char title[64];
  GetWindowTextA(status, title, sizeof title);
  EXPECT_STREQ(title, gCaption);
  EXPECT_EQ(CloseStatusWindow(), 1);
  EXPECT_EQ(FindWindowA("StatusWindow", nullptr), nullptr);
  // Closing when no window is left still reports 1.
  EXPECT_EQ(CloseStatusWindow(), 1);  // nothing left to close
}
}  // namespace

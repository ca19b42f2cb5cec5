// The registry records written, read back and deleted in the real registry (Wine's), as the 32-bit
// program sees it: on a 64-bit system its HKEY_LOCAL_MACHINE\Software lands in Wow6432Node.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <string>

#include "engine/install_state.h"
#include "engine/registry_records.h"
#include "platform/text.h"
#include "tests/windows/windows_fixture.h"

namespace {
// Tests open this key with no view flag and see it as this process sees it, so on a 64-bit system
// the 32-bit test reads the same redirected place the program writes.
const char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zarlo";
const char kMakerKey[] = "Software\\Vantrel\\Zarlo";

// When the key cannot be opened or the value is missing, found stays false and type and bytes keep
// 0 and empty, so a later comparison fails and does not crash.
struct Value {
  bool found = false;
  DWORD type = 0;
  std::string bytes;
};

// Reads at most 1024 bytes, so a larger value fails the query and comes back as not found; view
// adds a flag such as KEY_WOW64_64KEY to look past redirection.
Value ReadValue(HKEY root, const char* keyPath, const char* name, REGSAM view = 0) {
  Value v;
  HKEY key;
  if (RegOpenKeyExA(root, keyPath, 0, KEY_READ | view, &key) != ERROR_SUCCESS) return v;
  char data[1024];
  DWORD size = sizeof data;
  // size goes in as the buffer's capacity and comes back as the count of bytes stored, which for
  // REG_SZ includes the terminating NUL.
  if (RegQueryValueExA(key, name, nullptr, &v.type, reinterpret_cast<BYTE*>(data), &size) == ERROR_SUCCESS) {
    v.found = true;
    v.bytes.assign(data, size);
  }
  RegCloseKey(key);
  return v;
}

// Opening for reading succeeds only when the key exists, so a closed handle is all that is kept.
bool KeyExists(HKEY root, const char* keyPath, REGSAM view = 0) {
  HKEY key;
  if (RegOpenKeyExA(root, keyPath, 0, KEY_READ | view, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// Writes the raw bytes with any type, so a case can plant a value with no NUL, no bytes or a
// non-string type; the key is created when missing.
void SetLocation(const std::string& bytes, DWORD type = REG_SZ) {
  HKEY key;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kMakerKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(key, "Location", 0, type, reinterpret_cast<const BYTE*>(bytes.data()), DWORD(bytes.size()));
  RegCloseKey(key);
}

// REG_SZ data as stored ends with a NUL: Sz("Zarlo") is 6 bytes, the size checked for DisplayName.
std::string Sz(const std::string& text) { return text + std::string(1, '\0'); }

// An empty result on failure lets the caller assert that all three folders were found.
std::string ShellFolder(int csidl) {
  char path[MAX_PATH] = {};
  return SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path) == S_OK ? path : "";
}

// The FILETIME halves joined into one count of 100-nanosecond intervals, high half above low.
uint64_t Now() {
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  return (uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

// Needs at least 8 bytes; index 7 goes in first and is shifted highest, so bytes 01 00 00 00 00 00
// 00 00 give 1.
uint64_t Stamp(const Value& v) {
  uint64_t t = 0;
  for (int i = 7; i >= 0; --i) t = (t << 8) | uint8_t(v.bytes[i]);  // little-endian, low half first
  return t;
}

// Records are deleted before and after each test so keys left by an earlier run cannot decide a
// result; the shared gInstallFolder is emptied too.
class RegistryRecords : public ::testing::Test {
 protected:
  void SetUp() override { DeleteInstallRecords(); }
  void TearDown() override {
    DeleteInstallRecords();
    gInstallFolder[0] = 0;
  }
};
}  // namespace

TEST_F(RegistryRecords, WrittenReadBackAndDeleted) {
  // The trailing backslash is given here; the stored Location drops it and UninstallString adds
  // Uninstall\Uninstall.exe after it.
  CopyText(gInstallFolder, kPathSize, "D:\\Games\\Zarlo\\");
  // before and after bracket the write, so the stamp must fall between them.
  uint64_t before = Now();
  EXPECT_TRUE(WriteInstallRecords());
  uint64_t after = Now();

  Value name = ReadValue(HKEY_LOCAL_MACHINE, kUninstallKey, "DisplayName");
  EXPECT_EQ(name.type, DWORD(REG_SZ));
  EXPECT_EQ(name.bytes, Sz("Zarlo"));
  EXPECT_EQ(name.bytes.size(), 6u);
  Value command = ReadValue(HKEY_LOCAL_MACHINE, kUninstallKey, "UninstallString");
  EXPECT_EQ(command.type, DWORD(REG_SZ));
  EXPECT_EQ(command.bytes, Sz("\"D:\\Games\\Zarlo\\Uninstall\\Uninstall.exe\""));
  Value location = ReadValue(HKEY_LOCAL_MACHINE, kMakerKey, "Location");
  EXPECT_EQ(location.type, DWORD(REG_SZ));
  EXPECT_EQ(location.bytes, Sz("D:\\Games\\Zarlo"));

  Value machineStamp = ReadValue(HKEY_LOCAL_MACHINE, kMakerKey, "Last Installed");
  Value userStamp = ReadValue(HKEY_CURRENT_USER, kMakerKey, "Last Installed");
  EXPECT_EQ(machineStamp.type, DWORD(REG_BINARY));
  EXPECT_EQ(userStamp.type, DWORD(REG_BINARY));
  ASSERT_EQ(machineStamp.bytes.size(), 8u);
  EXPECT_EQ(userStamp.bytes, machineStamp.bytes);
  // GetSystemTime counts milliseconds: the stamp lies within the run, to the millisecond.
  EXPECT_GE(Stamp(machineStamp) + 10000, before);
  EXPECT_LE(Stamp(machineStamp), after);
  // No other values: a key with exactly the values above.
  HKEY key;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD values = 0;
  // Only the value count is asked for; every other output is left null.
  RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr, nullptr);
  RegCloseKey(key);
  // Two values: DisplayName and UninstallString.
  EXPECT_EQ(values, 2u);

  // A 32-bit program on a 64-bit system writes below Wow6432Node.
  BOOL wow64 = FALSE;
  // IsWow64Process reports a 32-bit process on a 64-bit system; reading the 64-bit view then finds
  // the key under Wow6432Node and not at the plain path.
  IsWow64Process(GetCurrentProcess(), &wow64);
  if (wow64) {
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, "Software\\Wow6432Node\\Vantrel\\Zarlo", KEY_WOW64_64KEY));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kMakerKey, KEY_WOW64_64KEY));
  }

  // Emptied first so the read must rebuild the folder, trailing backslash included, from the
  // Location value alone.
  gInstallFolder[0] = 0;
  EXPECT_TRUE(ReadInstallLocation());
  EXPECT_STREQ(gInstallFolder, "D:\\Games\\Zarlo\\");

  DeleteInstallRecords();
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kMakerKey));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kMakerKey));
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, "Software\\Vantrel"));  // the maker's key stays
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "Software\\Vantrel"));
  EXPECT_FALSE(ReadInstallLocation());
  EXPECT_STREQ(gInstallFolder, "");
  DeleteInstallRecords();  // nothing left: nothing happens
}

TEST_F(RegistryRecords, DriveRootIsStoredAsTheDriveAlone) {
  CopyText(gInstallFolder, kPathSize, "E:\\");
  WriteInstallRecords();
  // The drive's root loses its backslash like any other folder, while UninstallString is built
  // from the full "E:\" so the path stays whole.
  EXPECT_EQ(ReadValue(HKEY_LOCAL_MACHINE, kMakerKey, "Location").bytes, Sz("E:"));
  EXPECT_EQ(ReadValue(HKEY_LOCAL_MACHINE, kUninstallKey, "UninstallString").bytes,
            Sz("\"E:\\Uninstall\\Uninstall.exe\""));
  // Read back, a drive's root is no folder of the game's: removing the game would empty the drive.
  CopyText(gInstallFolder, kPathSize, "stale");
  EXPECT_FALSE(ReadInstallLocation());
  EXPECT_STREQ(gInstallFolder, "");
}

TEST_F(RegistryRecords, LastInstalledIsRewrittenOnEveryPass) {
  CopyText(gInstallFolder, kPathSize, "C:\\Games\\Zarlo\\");
  WriteInstallRecords();
  uint64_t first = Stamp(ReadValue(HKEY_CURRENT_USER, kMakerKey, "Last Installed"));
  // 20 ms is well beyond the stamp's millisecond resolution, so the second stamp must be strictly
  // greater.
  Sleep(20);
  WriteInstallRecords();
  uint64_t second = Stamp(ReadValue(HKEY_CURRENT_USER, kMakerKey, "Last Installed"));
  EXPECT_GT(second, first);
  // The machine's stamp is rewritten too and equals the user's.
  EXPECT_EQ(Stamp(ReadValue(HKEY_LOCAL_MACHINE, kMakerKey, "Last Installed")), second);
}

TEST_F(RegistryRecords, ReadingLocationValues) {
  // The system's folders are no installation, whatever the record says; a folder of the game's inside
  // one of them is.
  const std::string documents = ShellFolder(CSIDL_PERSONAL), programs = ShellFolder(CSIDL_PROGRAM_FILES),
                    windows = ShellFolder(CSIDL_WINDOWS);
  // Several cases are built from these paths, so the test stops if any is unknown.
  ASSERT_FALSE(documents.empty() || programs.empty() || windows.empty());
  ASSERT_TRUE(IsWhereNamed(documents)) << "Documents is a link out of the test's system";
  // The process id keeps the folder's name apart between runs; the folder is removed after the
  // loop.
  const std::string inside = documents + "\\Zarlo " + std::to_string(GetCurrentProcessId());
  ASSERT_TRUE(CreateDirectoryA(inside.c_str(), nullptr));
  // folder is what gInstallFolder must hold afterwards; with "C:\" plus 255 letters (258
  // characters) the added backslash makes 259 and the NUL the 260th, while 256 letters leave no
  // room.
  struct Case {
    const char* what;
    std::string bytes;
    DWORD type;
    bool installed;
    std::string folder;
  } cases[] = {
      {"plain folder", Sz("C:\\Program Files (x86)\\Vantrel\\Zarlo"), REG_SZ, true,
       "C:\\Program Files (x86)\\Vantrel\\Zarlo\\"},
      {"empty value: installed without a folder", Sz(""), REG_SZ, true, ""},
      {"no bytes at all", "", REG_SZ, true, ""},
      {"any type is accepted", Sz("C:\\Games"), REG_BINARY, true, "C:\\Games\\"},
      {"expandable string taken as it is: relative, so not installed", Sz("%TEMP%\\Zarlo"), REG_EXPAND_SZ, false, ""},
      {"a final backslash is tolerated", Sz("C:\\Games\\"), REG_SZ, true, "C:\\Games\\"},
      {"relative", Sz("Games\\Zarlo"), REG_SZ, false, ""},
      {"the current drive's root", Sz("\\Games\\Zarlo"), REG_SZ, false, ""},
      {"the drive's current folder", Sz("C:Games"), REG_SZ, false, ""},
      {"a device path", Sz("\\\\.\\C:\\Games"), REG_SZ, false, ""},
      {"a folder above", Sz("C:\\Games\\..\\Windows"), REG_SZ, false, ""},
      {"a network share's folder", Sz("\\\\server\\share\\Zarlo"), REG_SZ, true, "\\\\server\\share\\Zarlo\\"},
      {"258 characters still leave room for the backslash", Sz("C:\\" + std::string(255, 'a')), REG_SZ, true,
       "C:\\" + std::string(255, 'a') + "\\"},
      {"259 characters leave no room: not installed", Sz("C:\\" + std::string(256, 'b')), REG_SZ, false, ""},
      {"260 bytes without a NUL", "C:\\" + std::string(257, 'c'), REG_BINARY, false, ""},
      {"longer than the buffer", Sz("C:\\" + std::string(600, 'd')), REG_SZ, false, ""},
      {"the Documents folder", Sz(documents), REG_SZ, false, ""},
      {"a Program Files folder", Sz(programs), REG_SZ, false, ""},
      {"the Windows folder", Sz(windows + "\\"), REG_SZ, false, ""},
      {"a folder inside Documents", Sz(inside), REG_SZ, true, inside + "\\"},
  };
  for (const Case& c : cases) {
    SetLocation(c.bytes, c.type);
    // Filled with "stale" so each case shows that a refused value empties the global.
    CopyText(gInstallFolder, kPathSize, "stale");
    EXPECT_EQ(ReadInstallLocation(), c.installed) << c.what;
    EXPECT_EQ(std::string(gInstallFolder), c.folder) << c.what;
    ReleaseGameFolders();  // each record is read by a run of its own
  }
  RemoveDirectoryA(inside.c_str());
  // Deleted so the next read meets no key at all.
  DeleteInstallRecords();
  CopyText(gInstallFolder, kPathSize, "stale");
  EXPECT_FALSE(ReadInstallLocation());  // no key
  EXPECT_STREQ(gInstallFolder, "");
  HKEY key;
  // A bare maker key, made without Location, reaches the second way the read can fail.
  RegCreateKeyExA(HKEY_LOCAL_MACHINE, kMakerKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  RegCloseKey(key);
  EXPECT_FALSE(ReadInstallLocation());  // key without the value
}

TEST_F(RegistryRecords, DeleteRemovesSubkeysToo) {
  CopyText(gInstallFolder, kPathSize, "C:\\Games\\Zarlo\\");
  WriteInstallRecords();
  HKEY key;
  // A subkey two levels down under the user's maker key shows that deleting the records removes
  // keys beneath it.
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Vantrel\\Zarlo\\Settings\\Video", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(key);
  // A sibling under the maker's key must survive, since only the program's own key goes.
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Vantrel\\Other", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(key);
  DeleteInstallRecords();
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kMakerKey));
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "Software\\Vantrel\\Other"));
  // Removed here because DeleteInstallRecords in TearDown leaves the sibling in place.
  RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Vantrel\\Other");
}

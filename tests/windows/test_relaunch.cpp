// The uninstaller's relaunch folder: the descriptor it is made with, the folder as the system keeps it, a
// name that exists already, and the check that refuses a folder holding anything but the copy.
#include <windows.h>
#include <sddl.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/private_folder.h"
#include "windows_fixture.h"

namespace {
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

std::string Narrow(const wchar_t* text) {
  std::string narrow;
  for (; *text; ++text) narrow += char(*text < 0x80 ? *text : '?');
  return narrow;
}

// The user of this process's token, read here on its own.
std::vector<BYTE> TokenUserBytes() {
  std::vector<BYTE> buffer;
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return buffer;
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  buffer.resize(size);
  if (!GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) buffer.clear();
  CloseHandle(token);
  return buffer;
}

// How SDDL writes a SID: its alias where it has one (SY, BA, LA, ...), else its S-1-... form.
std::string SddlName(PSID sid) {
  SECURITY_DESCRIPTOR descriptor;
  InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
  SetSecurityDescriptorOwner(&descriptor, sid, FALSE);
  wchar_t* text = nullptr;
  if (!ConvertSecurityDescriptorToStringSecurityDescriptorW(&descriptor, SDDL_REVISION_1, OWNER_SECURITY_INFORMATION,
                                                            &text, nullptr))
    return "<unconvertible>";
  std::string name = Narrow(text);
  LocalFree(text);
  return name.compare(0, 2, "O:") == 0 ? name.substr(2) : "<" + name + ">";
}

std::string DaclText(PSECURITY_DESCRIPTOR descriptor) {
  wchar_t* text = nullptr;
  if (!ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                            &text, nullptr))
    return "<unconvertible>";
  std::string dacl = Narrow(text);
  LocalFree(text);
  return dacl;
}

// The entries of a DACL in SDDL, each "type;flags;rights;object;inherited object;SID".
std::vector<std::string> Entries(const std::string& dacl) {
  std::vector<std::string> entries;
  for (size_t open = dacl.find('('); open != std::string::npos; open = dacl.find('(', open + 1)) {
    const size_t close = dacl.find(')', open);
    if (close == std::string::npos) break;
    entries.push_back(dacl.substr(open + 1, close - open - 1));
  }
  return entries;
}

std::string SidOf(const std::string& entry) { return entry.substr(entry.rfind(';') + 1); }
}  // namespace

TEST(RelaunchFolder, DescriptorGrantsTheUserSystemAndAdministratorsOnly) {
  const std::vector<BYTE> token = TokenUserBytes();
  ASSERT_FALSE(token.empty());
  const std::string user = SddlName(reinterpret_cast<const TOKEN_USER*>(token.data())->User.Sid);
  OwnedLocal<PSECURITY_DESCRIPTOR> descriptor;
  ASSERT_TRUE(BuildPrivateFolderDescriptor(descriptor));
  ASSERT_TRUE(descriptor);
  // Full control, inherited by files and folders inside; protected ("P"): no entry of the parent's.
  EXPECT_EQ(DaclText(descriptor.Get()), "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;" + user + ")");
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  ASSERT_TRUE(GetSecurityDescriptorControl(descriptor.Get(), &control, &revision));
  EXPECT_TRUE(control & SE_DACL_PRESENT);
  EXPECT_TRUE(control & SE_DACL_PROTECTED);
}

// What the system keeps for the folder. Windows stores the descriptor as given and reads it back as
// "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;<user>)". Wine 8 here keeps no descriptor (no
// extended attributes): it turns the descriptor into the Unix mode (0700 for this one) and makes a DACL up
// from the mode when asked, "D:(A;OICI;FA;;;SY)(A;OICI;FA;;;<user>)"; a folder made without a descriptor
// (mode 0755) reads back with an entry for Everyone. So under Wine the test can show that nobody but the
// user (and SYSTEM) is let in, not the exact entries or the protection.
TEST(RelaunchFolder, MadeFolderLetsNobodyElseIn) {
  WinTempFolder temp;
  const std::wstring folder = Wide(temp / "ZarloUninstall7");
  ASSERT_TRUE(CreatePrivateFolder(folder.c_str()));
  EXPECT_TRUE(IsFolder(temp / "ZarloUninstall7"));

  DWORD size = 0;
  GetFileSecurityW(folder.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &size);
  ASSERT_GT(size, 0u);
  std::vector<BYTE> descriptor(size);
  ASSERT_TRUE(GetFileSecurityW(folder.c_str(), DACL_SECURITY_INFORMATION, descriptor.data(), size, &size));
  const std::string dacl = DaclText(descriptor.data());
  const std::vector<BYTE> token = TokenUserBytes();
  ASSERT_FALSE(token.empty());
  const std::string user = SddlName(reinterpret_cast<const TOKEN_USER*>(token.data())->User.Sid);

  int userEntries = 0;
  for (const std::string& entry : Entries(dacl)) {
    const std::string sid = SidOf(entry);
    for (const char* other : {"WD", "BU", "AU"}) EXPECT_NE(sid, other) << dacl;  // Everyone, Users, signed-in users
    if (sid == user && entry.compare(0, 2, "A;") == 0) ++userEntries;
  }
  EXPECT_EQ(userEntries, 1) << dacl;
}

// A name that exists is never taken over: the creation fails, says why, and leaves what is there alone.
TEST(RelaunchFolder, ExistingNameIsNeverReused) {
  WinTempFolder temp;
  MakeFolders(temp / "someone's folder");
  WriteBytes(temp / "someone's folder" + "\\Uninstall.exe", "not the uninstaller");
  WriteBytes(temp / "someone's file", "a file");
  struct Case {
    const char* name;
    DWORD error;
  };
  const Case cases[] = {
      {"someone's folder", ERROR_ALREADY_EXISTS},
      {"someone's file", ERROR_ALREADY_EXISTS},
      {"no such folder\\ZarloUninstall7", ERROR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_FALSE(CreatePrivateFolder(Wide(temp / c.name).c_str())) << c.name;
    EXPECT_EQ(GetLastError(), c.error) << c.name;
  }
  EXPECT_EQ(ReadBytes(temp / "someone's folder" + "\\Uninstall.exe"), "not the uninstaller");
  EXPECT_EQ(ReadBytes(temp / "someone's file"), "a file");
  EXPECT_FALSE(PathExists(temp / "no such folder"));

  // The same folder twice: the second creation fails.
  const std::wstring mine = Wide(temp / "ZarloUninstall8");
  ASSERT_TRUE(CreatePrivateFolder(mine.c_str()));
  SetLastError(0);
  EXPECT_FALSE(CreatePrivateFolder(mine.c_str()));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
}

// After the copy the folder must hold the copy and nothing else; the check only looks.
TEST(RelaunchFolderCheck, RefusesAFolderHoldingAnythingButTheCopy) {
  struct Case {
    const char* what;
    std::vector<std::string> files, folders;
    bool holdsOnly;
  };
  const Case cases[] = {
      {"the copy alone", {"Uninstall.exe"}, {}, true},
      {"the copy, its name in other letter case", {"UNINSTALL.exe"}, {}, true},
      {"nothing", {}, {}, false},
      {"the copy and a file of someone else's", {"Uninstall.exe", "version.dll"}, {}, false},
      {"someone's file listed before the copy", {"A.dll", "Uninstall.exe"}, {}, false},
      {"the copy and a folder", {"Uninstall.exe"}, {"sub"}, false},
      {"another file only", {"Uninstall.ex"}, {}, false},
      {"a folder of the copy's name", {}, {"Uninstall.exe"}, false},
  };
  for (const Case& c : cases) {
    WinTempFolder temp;
    for (const std::string& name : c.files) WriteBytes(temp / name, "bytes of " + name);
    for (const std::string& name : c.folders) MakeFolders(temp / name);
    EXPECT_EQ(FolderHoldsOnly(Wide(temp.path()).c_str(), L"Uninstall.exe"), c.holdsOnly) << c.what;
    for (const std::string& name : c.files) EXPECT_EQ(ReadBytes(temp / name), "bytes of " + name) << c.what;
    for (const std::string& name : c.folders) EXPECT_TRUE(IsFolder(temp / name)) << c.what;
  }
  WinTempFolder temp;
  EXPECT_FALSE(FolderHoldsOnly(Wide(temp / "missing").c_str(), L"Uninstall.exe"));
}

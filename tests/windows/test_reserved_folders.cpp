// The reserved folders, asked of the system the test runs on: every folder the shell names as the
// system's or a user's is reserved, reached by any spelling, and so is everything below the Windows
// folder and ProgramData\Microsoft; folders inside the others, and ordinary folders, are not.
// Candidates are opened the way the held folders open a folder (links on the way followed).
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <cwctype>
#include <string>
#include <vector>

#include "platform/held_folder.h"
#include "tests/windows/windows_fixture.h"

// The known folders' ids, defined here (the test asks for Vista's folders by id).
#include <initguid.h>
#include <knownfolders.h>

namespace {
std::wstring ShellFolder(int csidl) {
  wchar_t path[MAX_PATH] = {};
  if (SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path) != S_OK) return L"";
  return path;
}

// Vista's known folders, as a program that runs on older systems asks for them: only one that exists,
// or (made) wherever the system would put it.
constexpr DWORD kDoNotVerify = 0x4000;  // KF_FLAG_DONT_VERIFY
std::wstring Known(const GUID& id, DWORD flags = 0) {
  using Call = HRESULT(WINAPI*)(const GUID&, DWORD, HANDLE, wchar_t**);
  Call call = reinterpret_cast<Call>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("shell32.dll"), "SHGetKnownFolderPath")));
  wchar_t* found = nullptr;
  if (!call || FAILED(call(id, flags, nullptr, &found)) || !found) return L"";
  std::wstring path = found;
  CoTaskMemFree(found);
  return path;
}

std::wstring Environment(const wchar_t* name) {
  wchar_t value[MAX_PATH] = {};
  DWORD n = GetEnvironmentVariableW(name, value, MAX_PATH);
  return n && n < MAX_PATH ? value : L"";
}

std::wstring Parent(const std::wstring& path) {
  size_t end = path.find_last_of(L'\\');
  return end == std::wstring::npos ? L"" : path.substr(0, end);
}

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }
std::string Narrow(const std::wstring& text) {
  char out[MAX_PATH * 2] = {};
  WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, out, sizeof out, nullptr, nullptr);
  return out;
}

// Every letter in the other case: "C:\users\Root\Documents" becomes "c:\USERS\rOOT\dOCUMENTS".
std::wstring OtherCase(std::wstring path) {
  for (wchar_t& c : path) c = iswupper(c) ? towlower(c) : towupper(c);
  return path;
}

HANDLE OpenFolder(const std::wstring& path) {
  return CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES | FILE_LIST_DIRECTORY | FILE_TRAVERSE | SYNCHRONIZE,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// The final path of a folder, as the system names it (for the tests' own preconditions).
std::wstring FinalPath(const std::wstring& path) {
  using Call = DWORD(WINAPI*)(HANDLE, wchar_t*, DWORD, DWORD);
  Call call = reinterpret_cast<Call>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetFinalPathNameByHandleW")));
  HANDLE folder = OpenFolder(path);
  if (!call || folder == INVALID_HANDLE_VALUE) return L"";
  wchar_t name[1024] = {};
  DWORD n = call(folder, name, 1024, 0);
  CloseHandle(folder);
  return n && n < 1024 ? name : L"";
}

// Where a folder of the user's lies in the profile ("\Documents"); empty when it is not in it.
std::wstring InProfile(const std::wstring& folder) {
  const std::wstring profile = ShellFolder(CSIDL_PROFILE);
  bool inside = !profile.empty() && folder.size() > profile.size() + 1 &&
                CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, folder.c_str(), int(profile.size()), profile.c_str(),
                               -1) == CSTR_EQUAL &&
                folder[profile.size()] == L'\\';
  return inside ? folder.substr(profile.size()) : L"";
}
std::wstring InProfile(int csidl) { return InProfile(ShellFolder(csidl)); }

struct Case {
  const char* what;
  std::wstring path;
  bool reserved;
};

// Opens each case's folder and asks; the folder must exist (the shell named it, or the test made it).
void ExpectCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ": " + Narrow(c.path));
    ASSERT_FALSE(c.path.empty()) << "the system names no such folder";
    HANDLE folder = OpenFolder(c.path);
    ASSERT_NE(folder, INVALID_HANDLE_VALUE) << "cannot open it, error " << GetLastError();
    EXPECT_EQ(IsReservedFolder(folder), c.reserved);
    CloseHandle(folder);
  }
}

// A folder the test makes, with whatever of its path was missing, and removes again with only that.
class MadeFolder {
 public:
  explicit MadeFolder(const std::wstring& path) {
    for (size_t i = 3; i <= path.size(); ++i) {
      if (i != path.size() && path[i] != L'\\') continue;
      std::wstring part = path.substr(0, i);
      if (CreateDirectoryW(part.c_str(), nullptr)) made_.push_back(part);
    }
    path_ = path;
  }
  ~MadeFolder() {
    for (size_t i = made_.size(); i-- > 0;) DeleteTree(made_[i]);
  }
  const std::wstring& path() const { return path_; }
  bool Exists() const { return IsFolder(Narrow(path_)); }

 private:
  std::wstring path_;
  std::vector<std::wstring> made_;
};
}  // namespace

TEST(ReservedFolders, TheSystemsFoldersAndTheirHoldersAreReservedOrdinaryFoldersAreNot) {
  const std::wstring windows = ShellFolder(CSIDL_WINDOWS);
  const std::wstring documents = ShellFolder(CSIDL_PERSONAL);
  const std::wstring programsX86 = ShellFolder(CSIDL_PROGRAM_FILESX86);
  ASSERT_FALSE(windows.empty());
  ASSERT_FALSE(documents.empty());
  // Program Files as the 64-bit system names it (a 32-bit program's CSIDL shows it the x86 one).
  std::wstring native = Environment(L"ProgramW6432");
  if (native.empty()) native = ShellFolder(CSIDL_PROGRAM_FILES);
  wchar_t shortName[MAX_PATH] = {};
  GetShortPathNameW(programsX86.c_str(), shortName, MAX_PATH);

  const std::wstring programData = ShellFolder(CSIDL_COMMON_APPDATA);
  ASSERT_FALSE(programData.empty());
  // The 64-bit System32's drivers, which a 32-bit program reaches through Sysnative.
  std::wstring drivers = windows + L"\\Sysnative\\drivers";
  if (GetFileAttributesW(drivers.c_str()) == INVALID_FILE_ATTRIBUTES) drivers = ShellFolder(CSIDL_SYSTEM) + L"\\drivers";

  WinTempFolder temp;
  MadeFolder game(L"C:\\Games\\Zarlo");
  MadeFolder underTemp(Wide(temp / "Zarlo"));
  MadeFolder inProgramFiles(programsX86 + L"\\Vantrel\\Zarlo");
  MadeFolder inProgramData(programData + L"\\Vantrel\\Zarlo");
  MadeFolder belowWindows(windows + L"\\Temp\\Zarlo");
  MadeFolder belowMicrosoft(programData + L"\\Microsoft\\Zarlo");
  // The public Downloads is a known folder that Wine names but does not make: the system's list holds
  // it all the same.
  const std::wstring publicDownloads = Known(FOLDERID_PublicDownloads, kDoNotVerify);
  ASSERT_FALSE(publicDownloads.empty());
  MadeFolder madePublicDownloads(publicDownloads);
  for (const MadeFolder* made : {&game, &underTemp, &inProgramFiles, &inProgramData, &belowWindows, &belowMicrosoft,
                                 &madePublicDownloads})
    ASSERT_TRUE(made->Exists()) << Narrow(made->path());

  ExpectCases({
      {"the Windows folder", windows, true},
      {"the System folder", ShellFolder(CSIDL_SYSTEM), true},
      {"the 32-bit System folder (SysWOW64 on a 64-bit system)", ShellFolder(CSIDL_SYSTEMX86), true},
          {"System32\\drivers, below the Windows folder", drivers, true},
      {"the Windows folder's Temp", windows + L"\\Temp", true},
      {"the Windows folder's Fonts", ShellFolder(CSIDL_FONTS), true},
      {"a new folder below the Windows folder", belowWindows.path(), true},
      {"Program Files", ShellFolder(CSIDL_PROGRAM_FILES), true},
      {"Program Files (x86)", programsX86, true},
      {"the 64-bit Program Files", native, true},
      {"Common Files", ShellFolder(CSIDL_PROGRAM_FILES_COMMON), true},
      {"the 32-bit Common Files", ShellFolder(CSIDL_PROGRAM_FILES_COMMONX86), true},
      {"ProgramData", programData, true},
      {"ProgramData\\Microsoft", programData + L"\\Microsoft", true},
      {"a new folder below ProgramData\\Microsoft", belowMicrosoft.path(), true},
      {"the profile", ShellFolder(CSIDL_PROFILE), true},
      {"Desktop", ShellFolder(CSIDL_DESKTOPDIRECTORY), true},
      {"Documents", documents, true},
      {"Pictures", ShellFolder(CSIDL_MYPICTURES), true},
      {"Music", ShellFolder(CSIDL_MYMUSIC), true},
      {"Videos", ShellFolder(CSIDL_MYVIDEO), true},
      {"Downloads", Known(FOLDERID_Downloads), true},
      {"Saved Games", Known(FOLDERID_SavedGames), true},
      {"Favorites", Known(FOLDERID_Favorites), true},
      {"Links", Known(FOLDERID_Links), true},
      {"Contacts", Known(FOLDERID_Contacts), true},
      {"Searches", Known(FOLDERID_SavedSearches), true},
      {"Templates", ShellFolder(CSIDL_TEMPLATES), true},
      {"SendTo", ShellFolder(CSIDL_SENDTO), true},
      {"AppData\\Roaming, a child of AppData", ShellFolder(CSIDL_APPDATA), true},
      {"AppData, which holds it", Parent(ShellFolder(CSIDL_APPDATA)), true},
      {"AppData\\Local, a child of AppData", ShellFolder(CSIDL_LOCAL_APPDATA), true},
      {"AppData\\LocalLow, a child of AppData", Known(FOLDERID_LocalAppDataLow), true},
      {"the Start menu", ShellFolder(CSIDL_STARTMENU), true},
      {"Programs", ShellFolder(CSIDL_PROGRAMS), true},
      {"Public Documents", ShellFolder(CSIDL_COMMON_DOCUMENTS), true},
      {"the public Music", ShellFolder(CSIDL_COMMON_MUSIC), true},
      {"the public Pictures", ShellFolder(CSIDL_COMMON_PICTURES), true},
      {"the public Videos", ShellFolder(CSIDL_COMMON_VIDEO), true},
      {"the public Downloads", madePublicDownloads.path(), true},
      {"the public Desktop", ShellFolder(CSIDL_COMMON_DESKTOPDIRECTORY), true},
      {"the public profile, which holds them", Parent(ShellFolder(CSIDL_COMMON_DOCUMENTS)), true},
      {"the common Programs", ShellFolder(CSIDL_COMMON_PROGRAMS), true},
      {"the profiles folder", Parent(ShellFolder(CSIDL_PROFILE)), true},
      {"the drive's root", windows.substr(0, 3), true},
      // Other spellings of the same folders.
      {"Documents in the other letter case", OtherCase(documents), true},
      {"Documents with a final backslash", documents + L"\\", true},
      {"the Windows folder as System\\..", ShellFolder(CSIDL_SYSTEM) + L"\\..", true},
      {"Program Files (x86) by its short name", shortName, true},
      // Ordinary folders.
      {"a folder of the game's", game.path(), false},
      {"the folder that holds it", L"C:\\Games", false},
      {"a new folder in the temporary folder", underTemp.path(), false},
      {"Program Files (x86)\\Vantrel\\Zarlo", inProgramFiles.path(), false},
      {"ProgramData\\Vantrel\\Zarlo", inProgramData.path(), false},
  });
}

// Known folders that not every system has (Wine names neither): reserved where the system names them.
TEST(ReservedFolders, OneDriveAnd3DObjectsWhereTheSystemNamesThem) {
  const struct {
    const char* what;
    std::wstring path;
  } folders[] = {{"OneDrive", Known(FOLDERID_OneDrive)}, {"3D Objects", Known(FOLDERID_Objects3D)}};
  std::vector<Case> cases;
  std::string unnamed;
  for (const auto& folder : folders) {
    if (!folder.path.empty()) cases.push_back({folder.what, folder.path, true});
    else unnamed += std::string(unnamed.empty() ? "" : ", ") + folder.what;
  }
  ExpectCases(cases);
  if (!unnamed.empty()) GTEST_SKIP() << "not checked, the system names no such folder: " << unnamed;
}

TEST(ReservedFolders, AFolderInsideAKnownFolderIsNot) {
  const std::wstring documents = ShellFolder(CSIDL_PERSONAL);
  ASSERT_FALSE(documents.empty());
  ASSERT_TRUE(IsWhereNamed(Narrow(documents))) << "Documents is a link to " << Narrow(FinalPath(documents));
  MadeFolder game(documents + L"\\My Games\\Zarlo");
  ASSERT_TRUE(game.Exists());
  ExpectCases({
      {"Documents\\My Games\\Zarlo", game.path(), false},
      {"Documents\\My Games", Parent(game.path()), false},
      {"Documents itself", documents, true},
  });
}

TEST(ReservedFolders, AnotherUsersProfileAndItsKnownFolders) {
  const std::wstring profile = ShellFolder(CSIDL_PROFILE);
  ASSERT_FALSE(profile.empty());
  const std::wstring profiles = Parent(profile);
  // Where the current user's folders lie in the profile, the other user's lie in theirs.
  ASSERT_FALSE(InProfile(CSIDL_PERSONAL).empty() || InProfile(CSIDL_LOCAL_APPDATA).empty() ||
               InProfile(CSIDL_PROGRAMS).empty() || InProfile(Known(FOLDERID_Links)).empty() ||
               InProfile(CSIDL_SENDTO).empty());
  const std::wstring other = profiles + L"\\someoneelse";
  MadeFolder documents(other + InProfile(CSIDL_PERSONAL));
  MadeFolder local(other + InProfile(CSIDL_LOCAL_APPDATA));
  MadeFolder programs(other + InProfile(CSIDL_PROGRAMS));
  MadeFolder links(other + InProfile(Known(FOLDERID_Links)));
  MadeFolder sendTo(other + InProfile(CSIDL_SENDTO));
  MadeFolder games(other + L"\\Games");
  MadeFolder saves(other + InProfile(CSIDL_PERSONAL) + L"\\My Games\\Zarlo");
  ASSERT_TRUE(documents.Exists() && local.Exists() && programs.Exists() && links.Exists() && sendTo.Exists() &&
              games.Exists() && saves.Exists());
  ExpectCases({
      {"the other profile", other, true},
      {"its Documents", documents.path(), true},
      {"its Local AppData", local.path(), true},
      {"its AppData, which holds that", Parent(local.path()), true},
      {"its Programs", programs.path(), true},
      {"its Links", links.path(), true},
      {"its SendTo", sendTo.path(), true},
      {"its Documents in the other letter case", OtherCase(documents.path()), true},
      {"a folder of its own", games.path(), false},
      {"a folder inside its Documents", saves.path(), false},
  });
}

// run.sh maps a scratch folder to a drive of its own (ZARLO_SCRATCH_DRIVE), lays links to the roots of
// drive C and of that drive and to the Windows folder in a folder that it names in ZARLO_ALIASES, and
// links the user's Music folder to a folder there and names the user's Pictures to the shell through a
// link there. A drive's root is reserved even when it holds none of the system's folders; a folder
// reached through a link is the folder it reaches; a known folder is reserved where it really is, and in
// every profile, whether the profile's entry or the shell's name for it is the link.
TEST(ReservedFolders, LinksAndRedirectedFoldersCountWhereTheyLead) {
  const char* aliases = getenv("ZARLO_ALIASES");
  const char* scratch = getenv("ZARLO_SCRATCH_DRIVE");
  const std::wstring links = aliases ? Wide(aliases) : L"";
  const std::wstring drive = scratch ? Wide(scratch) : L"";
  const std::wstring redirected = links + L"\\redirected\\My Music";
  if (links.empty() || drive.empty() || !IsFolder(Narrow(links + L"\\drive c alias")) ||
      !IsFolder(Narrow(redirected)))
    GTEST_SKIP() << "run.sh lays the links and redirects Music";
  const std::wstring music = ShellFolder(CSIDL_MYMUSIC);
  ASSERT_NE(FinalPath(music).find(L"redirected"), std::wstring::npos) << "Music is not redirected";
  ASSERT_FALSE(InProfile(CSIDL_MYMUSIC).empty());
  MadeFolder otherMusic(Parent(ShellFolder(CSIDL_PROFILE)) + L"\\someoneelse" + InProfile(CSIDL_MYMUSIC));
  MadeFolder beside(links + L"\\redirected\\Other");
  MadeFolder besideLinks(links + L"\\Other");
  MadeFolder onTheDrive(drive + L"\\Games");
  // Pictures as the shell names it lies outside the profile's name; only its final name is in the
  // profile.
  const std::wstring pictures = ShellFolder(CSIDL_MYPICTURES);
  const std::wstring profileFinal = FinalPath(ShellFolder(CSIDL_PROFILE)), picturesFinal = FinalPath(pictures);
  ASSERT_EQ(pictures.find(links), 0u) << "Pictures is not named through a link";
  ASSERT_FALSE(profileFinal.empty());
  ASSERT_EQ(picturesFinal.find(profileFinal + L"\\"), 0u);
  MadeFolder otherPictures(Parent(ShellFolder(CSIDL_PROFILE)) + L"\\someoneelse" +
                           picturesFinal.substr(profileFinal.size()));
  ASSERT_TRUE(otherMusic.Exists() && beside.Exists() && besideLinks.Exists() && onTheDrive.Exists() &&
              otherPictures.Exists());
  ExpectCases({
      {"the scratch drive's root, which holds none of them", drive + L"\\", true},
      {"that root through a link", links + L"\\scratch drive alias", true},
      {"a folder on that drive", onTheDrive.path(), false},
      {"drive C's root through a link", links + L"\\drive c alias", true},
      {"the Windows folder through a link", links + L"\\windows alias", true},
      {"Music as the shell names it", music, true},
      {"Music where it really is", redirected, true},
      {"the folder that holds it there", Parent(redirected), true},
      {"a folder beside it", beside.path(), false},
      {"another user's Music", otherMusic.path(), true},
      {"Pictures as the shell names it, through a link", pictures, true},
      {"another user's Pictures", otherPictures.path(), true},
      {"a folder beside the links", besideLinks.path(), false},
  });
}

TEST(ReservedFolders, NoFolderIsNone) { EXPECT_FALSE(IsReservedFolder(nullptr)); }

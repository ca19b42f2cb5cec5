// The uninstaller's relaunch folder: the descriptor it is made with, the folder as the system keeps it,
// names that exist already (folders, files and links planted at the folder's or the copy's name are
// never reused, followed or written), the copy held while it starts, and the check that refuses a
// folder holding anything but the copy.
#include <windows.h>
#include <sddl.h>

#include <algorithm>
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

std::string DescriptorText(PSECURITY_DESCRIPTOR descriptor, SECURITY_INFORMATION parts) {
  wchar_t* text = nullptr;
  if (!ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1, parts, &text, nullptr))
    return "<unconvertible>";
  std::string converted = Narrow(text);
  LocalFree(text);
  return converted;
}

// The mandatory label of a descriptor, read from its SACL directly (Wine 8's SDDL conversion leaves labels
// out): "ML;OICI;NW;;;HI" for a High label, inherited, no write up; "" for none.
std::string LabelText(PSECURITY_DESCRIPTOR descriptor) {
  BOOL present = FALSE, defaulted = FALSE;
  PACL sacl = nullptr;
  if (!GetSecurityDescriptorSacl(descriptor, &present, &sacl, &defaulted) || !present || !sacl) return "";
  std::string text;
  for (DWORD i = 0; i < sacl->AceCount; ++i) {
    ACE_HEADER* ace = nullptr;
    if (!GetAce(sacl, i, reinterpret_cast<void**>(&ace)) || ace->AceType != 0x11) continue;  // SYSTEM_MANDATORY_LABEL_ACE
    const DWORD mask = *reinterpret_cast<DWORD*>(ace + 1);
    PSID sid = reinterpret_cast<BYTE*>(ace) + sizeof(ACE_HEADER) + sizeof(DWORD);
    const DWORD level = *GetSidSubAuthority(sid, *GetSidSubAuthorityCount(sid) - 1);
    text += std::string(text.empty() ? "" : "|") + "ML;" +
            ((ace->AceFlags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE)) == (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE) ? "OICI" : "?") +
            ";" + (mask == 1 ? "NW" : "mask " + std::to_string(mask)) + ";;;" +
            (level == 0x3000 ? "HI" : "level " + std::to_string(level));
  }
  return text;
}

std::string UserSddlName() {
  const std::vector<BYTE> token = TokenUserBytes();
  return token.empty() ? "<no token>" : SddlName(reinterpret_cast<const TOKEN_USER*>(token.data())->User.Sid);
}

// A file of the test program's own, the stand-in for the uninstaller that is copied.
std::wstring ThisProgram() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  return length && length < MAX_PATH ? std::wstring(path) : std::wstring();
}

std::string ProgramBytes() {
  const std::wstring program = ThisProgram();
  return ReadBytes(std::string(program.begin(), program.end()));
}

HANDLE OpenFolder(const std::string& path) {
  return CreateFileA(path.c_str(), FILE_LIST_DIRECTORY | FILE_TRAVERSE | SYNCHRONIZE,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

void ThisRunsDescriptor(OwnedLocal<PSECURITY_DESCRIPTOR>& descriptor) {
  FolderStanding standing;
  EXPECT_TRUE(ReadFolderStanding(&standing));
  EXPECT_TRUE(BuildPrivateFolderDescriptor(standing, descriptor));
}

std::vector<std::string> Listing(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = found.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}
}  // namespace

// The descriptor for each standing of the token. Elevated (an administrator's elevated run, SYSTEM):
// SYSTEM and the Administrators only, owned by the Administrators where the token may say so, with the
// High label (no write up) where the system has integrity levels. Not elevated: the user as well, and no
// label. Protected in every case: no entry of the parent's.
TEST(RelaunchFolder, DescriptorForEachStanding) {
  const std::string user = UserSddlName();
  struct Case {
    const char* what;
    FolderStanding standing;
    std::string entries, label;
  };
  const Case cases[] = {
      {"elevated, with integrity levels", {true, true, true}, "O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)", "ML;OICI;NW;;;HI"},
      {"elevated, the owner left to the token", {true, false, true}, "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)",
       "ML;OICI;NW;;;HI"},
      {"elevated, no integrity levels (Windows XP)", {true, true, false}, "O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)", ""},
      {"not elevated", {false, false, true}, "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;" + user + ")", ""},
  };
  for (const Case& c : cases) {
    OwnedLocal<PSECURITY_DESCRIPTOR> descriptor;
    ASSERT_TRUE(BuildPrivateFolderDescriptor(c.standing, descriptor)) << c.what;
    SECURITY_INFORMATION parts = DACL_SECURITY_INFORMATION;
    if (c.standing.elevated && c.standing.administratorsOwn) parts |= OWNER_SECURITY_INFORMATION;
    EXPECT_EQ(DescriptorText(descriptor.Get(), parts), c.entries) << c.what;
    EXPECT_EQ(LabelText(descriptor.Get()), c.label) << c.what;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ASSERT_TRUE(GetSecurityDescriptorControl(descriptor.Get(), &control, &revision));
    EXPECT_TRUE(control & SE_DACL_PROTECTED) << c.what;
  }
}

// The standing as the token gives it. Wine 8 runs a program as an administrator with a full token: the
// Administrators group enabled and owner-capable, integrity level High (its default owner is the user's
// primary group); so the tests here run the elevated row, as the setup programs do on Windows.
TEST(RelaunchFolder, StandingIsReadFromTheToken) {
  FolderStanding standing;
  ASSERT_TRUE(ReadFolderStanding(&standing));
  BYTE administrators[SECURITY_MAX_SID_SIZE];
  DWORD size = sizeof administrators;
  ASSERT_TRUE(CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &size));
  BOOL member = FALSE;
  ASSERT_TRUE(CheckTokenMembership(nullptr, administrators, &member));
  EXPECT_EQ(standing.elevated, member != FALSE);
  if (standing.elevated) {
    OwnedLocal<PSECURITY_DESCRIPTOR> descriptor;
    ASSERT_TRUE(BuildPrivateFolderDescriptor(standing, descriptor));
    const std::string dacl = DaclText(descriptor.Get());
    EXPECT_EQ(dacl.find(UserSddlName()), std::string::npos) << dacl;  // not the token's user
  }
}

// What the system keeps for a folder made with the run's descriptor. Windows stores the descriptor as
// given and reads it back (elevated: "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)", owner BA, label
// "S:(ML;OICI;NW;;;HI)"). Wine 8 here keeps no descriptor (no extended attributes): it turns the DACL into
// the Unix mode (0700 for this one) and makes a DACL up from the mode when asked (SYSTEM and the user),
// with no protection and no label. So under Wine the test shows that nobody but SYSTEM and the user is
// let in; where the system keeps the descriptor (the protection reads back), it shows the exact entries.
TEST(RelaunchFolder, MadeFolderLetsNobodyElseIn) {
  WinTempFolder temp;
  OwnedHandle parent(OpenFolder(temp.path()));
  ASSERT_TRUE(parent);
  OwnedLocal<PSECURITY_DESCRIPTOR> descriptor;
  ThisRunsDescriptor(descriptor);
  DWORD error = 0;
  OwnedHandle folder(CreatePrivateFolderIn(parent.Get(), L"ZarloUninstall7", descriptor.Get(), &error));
  ASSERT_TRUE(folder) << error;
  EXPECT_TRUE(IsFolder(temp / "ZarloUninstall7"));
  EXPECT_TRUE(IsNamedIn(folder.Get(), parent.Get(), L"ZarloUninstall7"));
  EXPECT_TRUE(IsNamedIn(folder.Get(), parent.Get(), L"zarlouninstall7"));  // as the file system compares
  EXPECT_FALSE(IsNamedIn(folder.Get(), parent.Get(), L"ZarloUninstall8"));
  EXPECT_FALSE(IsNamedIn(parent.Get(), folder.Get(), L"ZarloUninstall7"));

  const std::wstring path = Wide(temp / "ZarloUninstall7");
  DWORD size = 0;
  const SECURITY_INFORMATION parts = DACL_SECURITY_INFORMATION | LABEL_SECURITY_INFORMATION;
  GetFileSecurityW(path.c_str(), parts, nullptr, 0, &size);
  ASSERT_GT(size, 0u);
  std::vector<BYTE> kept(size);
  ASSERT_TRUE(GetFileSecurityW(path.c_str(), parts, kept.data(), size, &size));
  const std::string text = DescriptorText(kept.data(), parts);
  for (const std::string& entry : Entries(text)) {
    const std::string sid = SidOf(entry);
    for (const char* other : {"WD", "BU", "AU", "IU"}) EXPECT_NE(sid, other) << text;  // Everyone, Users, ...
  }
  if (text.compare(0, 3, "D:P") == 0) {  // the system keeps descriptors (Windows)
    EXPECT_EQ(text, DescriptorText(descriptor.Get(), parts));
    EXPECT_EQ(LabelText(kept.data()), LabelText(descriptor.Get()));
  }
}

// A name that exists is never taken over, whatever is there: the creation fails, says why, and leaves
// what is there alone.
TEST(RelaunchFolder, ExistingNameIsNeverReused) {
  WinTempFolder temp;
  MakeFolders(temp / "someone's folder");
  WriteBytes(temp / "someone's folder" + "\\Uninstall.exe", "not the uninstaller");
  WriteBytes(temp / "someone's file", "a file");
  OwnedHandle parent(OpenFolder(temp.path()));
  ASSERT_TRUE(parent);
  OwnedLocal<PSECURITY_DESCRIPTOR> descriptor;
  ThisRunsDescriptor(descriptor);
  for (const wchar_t* name : {L"someone's folder", L"SOMEONE'S FILE"}) {
    DWORD error = 0;
    EXPECT_EQ(CreatePrivateFolderIn(parent.Get(), name, descriptor.Get(), &error), nullptr);
    EXPECT_EQ(error, DWORD(ERROR_ALREADY_EXISTS));
  }
  EXPECT_EQ(ReadBytes(temp / "someone's folder" + "\\Uninstall.exe"), "not the uninstaller");
  EXPECT_EQ(ReadBytes(temp / "someone's file"), "a file");

  // The same folder twice: the second creation fails.
  DWORD error = 0;
  OwnedHandle mine(CreatePrivateFolderIn(parent.Get(), L"ZarloUninstall8", descriptor.Get(), &error));
  ASSERT_TRUE(mine);
  EXPECT_EQ(CreatePrivateFolderIn(parent.Get(), L"ZarloUninstall8", descriptor.Get(), &error), nullptr);
  EXPECT_EQ(error, DWORD(ERROR_ALREADY_EXISTS));
}

// The copy is created new: a file, a folder or anything else planted at its name first is refused and
// keeps its bytes (a copy that overwrote would put the uninstaller into someone else's file, or run
// someone else's program in its place).
TEST(RelaunchFolder, TheCopyIsNeverMadeOverAPlantedFile) {
  WinTempFolder temp;
  WriteBytes(temp / "Uninstall.exe", "a program planted first");
  MakeFolders(temp / "Folder.exe");
  OwnedHandle folder(OpenFolder(temp.path()));
  ASSERT_TRUE(folder);
  const std::wstring program = ThisProgram();
  for (const wchar_t* name : {L"Uninstall.exe", L"UNINSTALL.EXE", L"Folder.exe"}) {
    OwnedHandle source(CreateFileW(program.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_NE(source.Get(), INVALID_HANDLE_VALUE);
    DWORD error = 0;
    EXPECT_FALSE(CopyFileInto(folder.Get(), name, source.Get(), &error)) << Narrow(name);
    EXPECT_EQ(error, DWORD(ERROR_ALREADY_EXISTS)) << Narrow(name);
  }
  EXPECT_EQ(ReadBytes(temp / "Uninstall.exe"), "a program planted first");
  EXPECT_TRUE(IsFolder(temp / "Folder.exe"));
  // Where nothing is, the copy is made, byte for byte.
  OwnedHandle source(CreateFileW(program.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  DWORD error = 0;
  ASSERT_TRUE(CopyFileInto(folder.Get(), L"Copy.exe", source.Get(), &error)) << error;
  EXPECT_TRUE(ReadBytes(temp / "Copy.exe") == ProgramBytes());
}

// The whole preparation: planted folders and files at the first names are passed by, the copy lands in a
// new folder, byte for byte, alone; while it is held nobody can write, rename or delete it. Given up, the
// copy and its folder go and what was planted stays.
TEST(RelaunchFolder, PreparationPassesEveryNameTakenAndHoldsTheCopy) {
  WinTempFolder temp;
  MakeFolders(temp / "ZarloUninstall31");
  WriteBytes(temp / "ZarloUninstall31\\Uninstall.exe", "someone's");
  WriteBytes(temp / "ZarloUninstall32", "a file");
  const std::wstring program = ThisProgram();
  const std::string name = Narrow(program.c_str()).substr(Narrow(program.c_str()).rfind('\\') + 1);
  wchar_t failed[kWidePathSize] = L"";
  {
    RelaunchCopy copy;
    ASSERT_TRUE(PrepareRelaunchCopy(program.c_str(), Wide(temp.folder()).c_str(), 31, &copy, failed)) << Narrow(failed);
    EXPECT_EQ(Narrow(copy.folderName), "ZarloUninstall33");
    EXPECT_EQ(Narrow(copy.folderPath), temp / "ZarloUninstall33");
    EXPECT_EQ(Narrow(copy.copyPath), temp / "ZarloUninstall33\\" + name);
    EXPECT_EQ(Listing(temp / "ZarloUninstall33"), std::vector<std::string>{name});
    EXPECT_TRUE(ReadBytes(temp / "ZarloUninstall33\\" + name) == ProgramBytes());
    // Held for reading only: no write, no rename, no delete.
    const std::string copyPath = Narrow(copy.copyPath);
    EXPECT_EQ(CreateFileA(copyPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_FALSE(MoveFileA(copyPath.c_str(), (temp / "moved.exe").c_str()));
    EXPECT_FALSE(DeleteFileA(copyPath.c_str()));
    AbandonRelaunchCopy(&copy);
  }
  EXPECT_FALSE(PathExists(temp / "ZarloUninstall33"));
  EXPECT_EQ(ReadBytes(temp / "ZarloUninstall31\\Uninstall.exe"), "someone's");
  EXPECT_EQ(ReadBytes(temp / "ZarloUninstall32"), "a file");
  {
    // Held to the end of the scope, then let go: the folder and copy stay for the copy to run from.
    RelaunchCopy copy;
    ASSERT_TRUE(PrepareRelaunchCopy(program.c_str(), Wide(temp.folder()).c_str(), 31, &copy, failed));
    EXPECT_EQ(Narrow(copy.folderName), "ZarloUninstall33");
  }
  EXPECT_EQ(Listing(temp / "ZarloUninstall33"), std::vector<std::string>{name});
}

// What cannot be made is named: the temporary folder when it is missing, the copy when its source is.
TEST(RelaunchFolder, PreparationThatFailsNamesWhatFailedAndLeavesNothing) {
  WinTempFolder temp;
  wchar_t failed[kWidePathSize] = L"";
  RelaunchCopy copy;
  const std::wstring missing = Wide(temp / "no such folder\\");
  EXPECT_FALSE(PrepareRelaunchCopy(ThisProgram().c_str(), missing.c_str(), 5, &copy, failed));
  EXPECT_EQ(Narrow(failed), temp / "no such folder\\");
  const std::wstring noProgram = Wide(temp / "gone\\Uninstall.exe");
  EXPECT_FALSE(PrepareRelaunchCopy(noProgram.c_str(), Wide(temp.folder()).c_str(), 5, &copy, failed));
  EXPECT_EQ(Narrow(failed), temp / "ZarloUninstall5\\Uninstall.exe");
  EXPECT_TRUE(Listing(temp.path()).empty());
}

// Links laid by run.sh in a folder that stands for the temporary folder (Windows programs cannot make
// them under Wine): ZarloUninstall4242 leads to a folder of the user's, ZarloUninstall4243 nowhere. Both
// are passed by (Windows: a reparse point at the name is a name taken; Wine: the folder cannot be made
// where a link is), and nothing lands behind them.
TEST(RelaunchFolder, ALinkPlantedAtTheFoldersNameIsNeverUsed) {
  const char* drive = getenv("ZARLO_SCRATCH_DRIVE");
  const std::string root = drive ? std::string(drive) + "\\relaunch" : "";
  if (root.empty() || !PathExists(root + "\\temp\\ZarloUninstall4242")) GTEST_SKIP() << "run.sh lays the links";
  wchar_t failed[kWidePathSize] = L"";
  {
    RelaunchCopy copy;
    ASSERT_TRUE(PrepareRelaunchCopy(ThisProgram().c_str(), Wide(root + "\\temp\\").c_str(), 4242, &copy, failed))
        << Narrow(failed);
    EXPECT_EQ(Narrow(copy.folderName), "ZarloUninstall4244");
    // The folder held is the one its path names; the planted link leads elsewhere.
    OwnedHandle temporary(OpenFolder(root + "\\temp"));
    OwnedHandle planted(OpenFolder(root + "\\temp\\ZarloUninstall4242"));
    ASSERT_TRUE(planted);
    EXPECT_TRUE(IsNamedIn(copy.folder.Get(), temporary.Get(), L"ZarloUninstall4244"));
    EXPECT_FALSE(IsNamedIn(planted.Get(), temporary.Get(), L"ZarloUninstall4242"));
    AbandonRelaunchCopy(&copy);
  }
  EXPECT_EQ(Listing(root + "\\victim"), std::vector<std::string>{"doc.txt"});
  EXPECT_EQ(ReadBytes(root + "\\victim\\doc.txt"), "the user's");
  EXPECT_FALSE(PathExists(root + "\\nowhere"));
  EXPECT_FALSE(PathExists(root + "\\temp\\ZarloUninstall4244"));
  // Deleting through the held folder never takes what a link leads to: Windows deletes the link as
  // itself, Wine (which reached the user's folder) leaves it.
  OwnedHandle temporary(OpenFolder(root + "\\temp"));
  DeletePartOf(temporary.Get(), L"ZarloUninstall4242");
  EXPECT_EQ(ReadBytes(root + "\\victim\\doc.txt"), "the user's");
}

// The temporary folder of the relaunch: GetTempPath2W where the system offers it (Windows 11 and the
// latest Windows 10; for SYSTEM the system's own folder), else GetTempPathW, as under Wine 8.
TEST(RelaunchFolder, TemporaryFolderIsTheSystemsChoice) {
  wchar_t mine[kWidePathSize], expected[kWidePathSize];
  ASSERT_TRUE(GetRelaunchTemporaryFolder(mine));
  using TempPathCall = DWORD(WINAPI*)(DWORD, LPWSTR);
  TempPathCall second = reinterpret_cast<TempPathCall>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetTempPath2W")));
  ASSERT_GT(second ? second(kWidePathSize, expected) : GetTempPathW(kWidePathSize, expected), 0u);
  EXPECT_EQ(Narrow(mine), Narrow(expected));
  EXPECT_EQ(mine[wcslen(mine) - 1], L'\\');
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
    OwnedHandle folder(OpenFolder(temp.path()));
    ASSERT_TRUE(folder) << c.what;
    EXPECT_EQ(FolderHoldsOnly(folder.Get(), L"Uninstall.exe"), c.holdsOnly) << c.what;
    for (const std::string& name : c.files) EXPECT_EQ(ReadBytes(temp / name), "bytes of " + name) << c.what;
    for (const std::string& name : c.folders) EXPECT_TRUE(IsFolder(temp / name)) << c.what;
  }
  EXPECT_FALSE(FolderHoldsOnly(nullptr, L"Uninstall.exe"));
}

// Each start tidies up after earlier copies: the relaunch's own folders that hold the copy (or nothing)
// go; anything else of a similar name, a copy in use, and the running program's own folder stay. (A folder
// whose access list lets others in stays too; Wine keeps no access lists, so that is not shown here.) The
// temporary folder here is a test folder (TMP).
TEST(EarlierCopies, OnlyTheRelaunchsOwnFoldersNoLongerInUseGo) {
  WinTempFolder temp;
  char saved[MAX_PATH] = "";
  GetEnvironmentVariableA("TMP", saved, MAX_PATH);
  ASSERT_TRUE(SetEnvironmentVariableA("TMP", temp.path().c_str()));
  OwnedHandle parent(OpenFolder(temp.path()));
  ASSERT_TRUE(parent);
  OwnedLocal<PSECURITY_DESCRIPTOR> descriptor;
  ThisRunsDescriptor(descriptor);
  auto made = [&](const wchar_t* name, const char* file) {
    DWORD error = 0;
    OwnedHandle folder(CreatePrivateFolderIn(parent.Get(), name, descriptor.Get(), &error));
    EXPECT_TRUE(folder) << error;
    if (file) WriteBytes(temp / (Narrow(name) + "\\" + file), "a copy");
  };
  made(L"ZarloUninstall1", "Uninstall.exe");   // an earlier copy: goes
  made(L"ZarloUninstall2", nullptr);           // an earlier folder left empty: goes
  made(L"ZarloUninstall3", "notes.txt");       // holds something else: stays
  made(L"ZarloUninstall4", "Uninstall.exe");   // its copy in use: stays
  made(L"ZarloUninstall5", "Uninstall.exe");   // the running program's own: stays
  made(L"ZarloUninstallX", "Uninstall.exe");   // not a name of the relaunch's: stays
  OwnedHandle inUse(CreateFileA((temp / "ZarloUninstall4\\Uninstall.exe").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(inUse);
  const std::wstring program = Wide(temp / "ZarloUninstall5\\Uninstall.exe");
  EXPECT_EQ(RemoveEarlierCopies(program.c_str()), 2);
  std::vector<std::string> left = Listing(temp.path());
  std::sort(left.begin(), left.end());
  SetEnvironmentVariableA("TMP", saved[0] ? saved : nullptr);
  EXPECT_EQ(left, (std::vector<std::string>{"ZarloUninstall3", "ZarloUninstall4", "ZarloUninstall5", "ZarloUninstallX"}));
  EXPECT_EQ(ReadBytes(temp / "ZarloUninstall3\\notes.txt"), "a copy");
}

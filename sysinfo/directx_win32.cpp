// DirectX detection on Windows: the diagnostics provider of the DirectX runtime through COM, else the
// file versions of the DirectX system libraries.
#include <windows.h>

#include "base/ui_text.h"
#include "platform/memory_blocks.h"
#include "platform/owned.h"
#include "platform/system_library.h"
#include "platform/text.h"
#include "sysinfo/directx.h"

// The diagnostics provider's interfaces, declared here: not every tool chain ships their header. They stay
// outside the anonymous namespace: the objects come from the system, and a class with internal linkage
// and no implementation here would let the optimiser assume that no object of it can exist.
const CLSID kDxDiagProvider = {0xA65B8071, 0x3BFE, 0x4213, {0x9A, 0x5B, 0x49, 0x1D, 0xA4, 0x46, 0x1C, 0xA7}};
const IID kIDxDiagProvider = {0x9C6B4CB0, 0x23F8, 0x49CC, {0xA3, 0xED, 0x45, 0xA5, 0x50, 0x00, 0xA6, 0xD2}};

struct DxDiagInitParams {
  DWORD size;
  DWORD headerVersion;
  BOOL allowWhqlChecks;
  void* reserved;
};
constexpr DWORD kDxDiagHeaderVersion = 111;  // the DirectX 9 runtime's header version

struct IDxDiagContainer : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetNumberOfChildContainers(DWORD* count) = 0;
  virtual HRESULT STDMETHODCALLTYPE EnumChildContainerNames(DWORD index, WCHAR* name, DWORD capacity) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetChildContainer(const WCHAR* name, IDxDiagContainer** child) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetNumberOfProps(DWORD* count) = 0;
  virtual HRESULT STDMETHODCALLTYPE EnumPropNames(DWORD index, WCHAR* name, DWORD capacity) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetProp(const WCHAR* name, VARIANT* value) = 0;
};

struct IDxDiagProvider : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Initialize(DxDiagInitParams* params) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetRootContainer(IDxDiagContainer** root) = 0;
};

namespace {
char gSummary[128];

// A number property of the container, written to *number when it is one.
bool ReadNumberProp(IDxDiagContainer* info, const WCHAR* name, uint32_t* number) {
  OwnedVariant value;
  if (FAILED(info->GetProp(name, &value.value)) || value.value.vt != VT_UI4) return false;
  *number = value.value.ulVal;
  return true;
}

// Reads the three version properties of the system-info container; each accepted one is written at once.
bool ReadVersionProps(IDxDiagContainer* info, uint32_t* major, uint32_t* minor, char* letter) {
  const bool gotMajor = ReadNumberProp(info, L"dwDirectXVersionMajor", major);
  const bool gotMinor = ReadNumberProp(info, L"dwDirectXVersionMinor", minor);
  OwnedVariant value;
  const bool gotLetter = SUCCEEDED(info->GetProp(L"szDirectXVersionLetter", &value.value)) &&
                         value.value.vt == VT_BSTR && value.value.bstrVal;
  if (gotLetter) {
    char text[10] = {};
    WideCharToMultiByte(CP_ACP, 0, value.value.bstrVal, -1, text, sizeof text, nullptr, nullptr);
    *letter = text[0];  // an empty string gives NUL, which formats like no letter
  }
  return gotMajor && gotMinor && gotLetter;
}


bool ReadVersionThroughSystem(const char* path, uint64_t* version, void*) { return ReadFileVersion(path, version); }

using VersionSizeCall = DWORD(WINAPI*)(LPCSTR, LPDWORD);
using VersionInfoCall = BOOL(WINAPI*)(LPCSTR, DWORD, DWORD, LPVOID);
using VersionQueryCall = BOOL(WINAPI*)(LPCVOID, LPCSTR, LPVOID*, PUINT);

// version.dll is loaded from the system folder on first use, never imported.
struct VersionCalls {
  bool tried;
  VersionSizeCall size;
  VersionInfoCall info;
  VersionQueryCall query;
} gVersion;

bool LoadVersionCalls() {
  if (!gVersion.tried) {
    gVersion.tried = true;
    if (HMODULE library = LoadSystemLibrary("version.dll")) {
      gVersion.size = FindLibraryCall<VersionSizeCall>(library, "GetFileVersionInfoSizeA");
      gVersion.info = FindLibraryCall<VersionInfoCall>(library, "GetFileVersionInfoA");
      gVersion.query = FindLibraryCall<VersionQueryCall>(library, "VerQueryValueA");
    }
  }
  return gVersion.size && gVersion.info && gVersion.query;
}
}  // namespace

bool QueryDiagnosticsVersion(uint32_t* major, uint32_t* minor, char* letter) {
  ComApartment apartment;
  // Released in reverse order, the apartment last.
  OwnedCom<IDxDiagProvider> provider;
  OwnedCom<IDxDiagContainer> root;
  OwnedCom<IDxDiagContainer> info;
  if (FAILED(CoCreateInstance(kDxDiagProvider, nullptr, CLSCTX_INPROC_SERVER, kIDxDiagProvider,
                              reinterpret_cast<void**>(provider.Put()))))
    return false;
  DxDiagInitParams params = {sizeof(DxDiagInitParams), kDxDiagHeaderVersion, FALSE, nullptr};
  return SUCCEEDED(provider->Initialize(&params)) && SUCCEEDED(provider->GetRootContainer(root.Put())) &&
         SUCCEEDED(root->GetChildContainer(L"DxDiag_SystemInfo", info.Put())) &&
         ReadVersionProps(info.Get(), major, minor, letter);
}

bool InferVersionFromFiles(uint32_t* major, uint32_t* minor, char* letter) {
  char systemFolder[kPathSize];
  UINT length = GetSystemDirectoryA(systemFolder, sizeof systemFolder);
  systemFolder[sizeof systemFolder - 1] = 0;
  if (length == 0 || length >= sizeof systemFolder) {
    *major = 0;
    *minor = 0;
    *letter = ' ';
    return true;
  }
  InferVersionFromFileTable(systemFolder, ReadVersionThroughSystem, nullptr, major, minor, letter);
  return true;
}

bool ReadFileVersion(const char* path, uint64_t* version) {
  if (!LoadVersionCalls()) return false;
  DWORD handle = 0;
  DWORD size = gVersion.size(path, &handle);
  if (size == 0) return false;
  void* block = AllocateBlock(int32_t(size), false);
  if (!block) return false;
  bool found = false;
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT fixedSize = 0;
  char root[] = "\\";
  if (gVersion.info(path, 0, size, block) &&
      gVersion.query(block, root, reinterpret_cast<void**>(&fixed), &fixedSize) && fixed &&
      fixedSize >= sizeof(VS_FIXEDFILEINFO)) {
    *version = (uint64_t(fixed->dwFileVersionMS) << 32) | fixed->dwFileVersionLS;
    found = true;
  }
  FreeBlock(block);
  return found;
}

void DetectDirectXVersion(uint32_t* packed, char* text, int capacity) {
  if (packed) *packed = 0;
  if (text && capacity > 0) text[0] = 0;
  uint32_t major = 0, minor = 0;
  char letter = ' ';
  if (!QueryDiagnosticsVersion(&major, &minor, &letter)) InferVersionFromFiles(&major, &minor, &letter);
  letter = LowerAscii(letter);
  if (packed) *packed = PackDirectXVersion(major, minor, letter);
  FormatDirectXVersion(major, minor, letter, text, capacity);
}

const char* DescribeDirectXVersion() {
  char version[10];
  DetectDirectXVersion(&gDirectXPacked, version, sizeof version);
  CopyText(gSummary, sizeof gSummary, Text(DirectXMissing));
  if (gDirectXPacked) FormatText(gSummary, sizeof gSummary, Text(DirectXVersion), version);
  return gSummary;
}

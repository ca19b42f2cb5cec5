// DirectX detection for real: Wine's diagnostics provider, and (in run.sh's second pass, with the
// provider disabled and ZARLO_NO_DXDIAG set) the file versions of Wine's own DirectX libraries.
#include <gtest/gtest.h>
#include <windows.h>
#include <objbase.h>

#include <cstdlib>
#include <string>

#include "sysinfo/directx.h"
#include "windows_fixture.h"

namespace {
// Only presence matters: an empty value also counts as disabled.
bool ProviderDisabled() { return getenv("ZARLO_NO_DXDIAG") != nullptr; }

std::string SystemFile(const char* name) {
  char folder[MAX_PATH];
  GetSystemDirectoryA(folder, MAX_PATH);
  return std::string(folder) + "\\" + name;
}

// Packs four 16-bit version parts, most significant first: V(5, 3, 1, 904) puts 5 in bits 48 to
// 63, 3 in 32 to 47, 1 in 16 to 31 and 904 in 0 to 15. A part above 0xFFFF would spill into the
// next part.
constexpr uint64_t V(uint64_t a, uint64_t b, uint64_t c, uint64_t d) { return (a << 48) | (b << 32) | (c << 16) | d; }

class DirectX : public ::testing::Test {
 protected:
  // Start-up enters the apartment before the detection runs; the detection nests its own.
  void SetUp() override { CoInitialize(nullptr); }
  void TearDown() override { CoUninitialize(); }
};
}  // namespace

TEST_F(DirectX, DiagnosticsProviderReports90c) {
  if (ProviderDisabled()) GTEST_SKIP() << "provider disabled in this pass";
  // The starting values differ from the expected ones, so the test fails if the query leaves an
  // output untouched.
  uint32_t major = 0, minor = 7;
  char letter = '?';
  ASSERT_TRUE(QueryDiagnosticsVersion(&major, &minor, &letter));
  EXPECT_EQ(major, 9u);
  EXPECT_EQ(minor, 0u);
  EXPECT_EQ(letter, 'c');

  uint32_t packed = 1;
  // The sentinel and the stale string show that detection overwrites both outputs; ten bytes hold
  // "9.0c" and its terminator.
  char text[10] = "stale";
  DetectDirectXVersion(&packed, text, sizeof text);
  EXPECT_EQ(packed, 0x90003u);
  EXPECT_STREQ(text, "9.0c");
  DetectDirectXVersion(nullptr, nullptr, 0);  // every output may be absent

  // Cleared first, so the check below shows that DescribeDirectXVersion stores the packed value.
  gDirectXPacked = 0;
  EXPECT_STREQ(DescribeDirectXVersion(), "DirectX version 9.0c is currently installed");
  EXPECT_EQ(gDirectXPacked, 0x90003u);
}

TEST_F(DirectX, WithoutTheProviderTheFilesGive90) {
  if (!ProviderDisabled()) GTEST_SKIP() << "runs in the pass with the provider disabled";
  uint32_t major = 5, minor = 5;
  char letter = 'x';
  EXPECT_FALSE(QueryDiagnosticsVersion(&major, &minor, &letter));
  EXPECT_TRUE(InferVersionFromFiles(&major, &minor, &letter));
  EXPECT_EQ(major, 9u);
  EXPECT_EQ(minor, 0u);
  // A blank letter stands for a version that has no letter, matching the text "9.0" below.
  EXPECT_EQ(letter, ' ');

  uint32_t packed = 1;
  // Left uninitialized: the string check passes only if detection writes a terminated string.
  char text[10];
  DetectDirectXVersion(&packed, text, sizeof text);
  EXPECT_EQ(packed, 0x90000u);
  EXPECT_STREQ(text, "9.0");
  EXPECT_STREQ(DescribeDirectXVersion(), "DirectX version 9.0 is currently installed");
  EXPECT_EQ(gDirectXPacked, 0x90000u);
}

TEST_F(DirectX, FileVersionsOfRealSystemLibraries) {
  // Wine 8's own DirectX libraries carry these versions.
  struct Case {
    const char* file;
    uint64_t version;
  } cases[] = {
      {"d3d9.dll", V(5, 3, 1, 904)},
      {"ddraw.dll", V(5, 3, 1, 904)},
      {"dpnet.dll", V(5, 3, 0, 900)},
      {"dinput.dll", V(5, 1, 2600, 881)},
  };
  for (const Case& c : cases) {
    uint64_t version = 0;
    EXPECT_TRUE(ReadFileVersion(SystemFile(c.file).c_str(), &version)) << c.file;
    EXPECT_EQ(version, c.version) << c.file;
  }
  // 123 is a sentinel: the final check shows that neither failed read touches the output.
  uint64_t version = 123;
  EXPECT_FALSE(ReadFileVersion(SystemFile("d3drg8x.dll").c_str(), &version));  // not there
  WinTempFolder dir;
  // A file that exists but has no version resource must also fail.
  WriteBytes(dir / "plain.dll", "no version resource here");
  EXPECT_FALSE(ReadFileVersion((dir / "plain.dll").c_str(), &version));
  EXPECT_EQ(version, 123u);
}

// Signed programs: the packer still finds the package in a program signed with osslsigncode, names the
// signer, notices a program changed after signing, and reads nothing outside a damaged or hostile
// certificate table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "archive/md5.h"
#include "package_fixture.h"
#include "temp_folder.h"
#include "tools/zpack/inspect.h"
#include "tools/zpack/package_file.h"
#include "tools/zpack/pe_resources.h"
#include "tools/zpack/signature.h"

namespace {
// The common name the test certificate carries; ReadSignature must report exactly this as the
// signer, and the changed-bytes test searches for the same name, in quotes, inside a problem line.
const char kSigner[] = "Zarlo Test Signer";

// Reads a 32-bit field at any byte offset in host byte order; memcpy means the offset need not be
// aligned.
uint32_t U32At(const std::string& bytes, size_t at) {
  uint32_t v;
  memcpy(&v, &bytes[at], 4);
  return v;
}

// One small setup program (a package and its digest as resources 121 and 132), built with MinGW, and
// the same program signed with a throwaway code-signing certificate. Made once for all the tests.
class SignedProgram : public ::testing::Test {
 protected:
  // Runs once for the whole suite. If any of the four tools is missing, it returns with work_
  // still null, so every test skips in SetUp. If the build or the signing fails, it returns with
  // signed_ empty, so SetUp fails and prints build.log. The fixed -time gives every run the same
  // signing time.
  static void SetUpTestSuite() {
    if (system("(command -v i686-w64-mingw32-windres && command -v i686-w64-mingw32-gcc && "
               "command -v osslsigncode && command -v openssl) > /dev/null") != 0)
      return;
    work_ = new TempFolder;
    std::vector<uint8_t> archive = BuildArchive({MakeEntry("Zarlo.exe", NoiseBytes(70000, 3), kMethodStored),
                                                 MakeEntry("readme.txt", TextBytes(std::string(9000, 'z')))});
    // The package's MD5 is computed over exactly the archive bytes and embedded beside it as
    // resource 132, so Verify can report DigestCheck::Matches without a digest file.
    uint8_t digest[16];
    Md5Context context;
    Md5Start(&context);
    Md5Add(&context, archive.data(), uint32_t(archive.size()));
    Md5Finish(&context, digest);
    WriteAll(*work_ / "package.bin", std::string(archive.begin(), archive.end()));
    WriteAll(*work_ / "package.md5", std::string(reinterpret_cast<char*>(digest), 16));
    WriteAll(*work_ / "main.c", "int main(void) { return 0; }\n");
    WriteAll(*work_ / "setup.rc", "121 BINARY \"package.bin\"\n132 BINARY \"package.md5\"\n");
    // All the steps run in the work folder as one shell chain joined by &&, so the first failing
    // step stops the rest, and its output is left in build.log.
    std::string cd = "cd '" + work_->path() + "' && ";
    std::string commands = cd + "i686-w64-mingw32-windres setup.rc -O coff -o setup.res && " +
                           "i686-w64-mingw32-gcc -s main.c setup.res -o Setup.exe && '" ZARLO_SOURCE_DIR
                           "/tests/signing/make_certs.sh' certs && osslsigncode sign -pkcs12 certs/signer.pfx "
                           "-readpass certs/password -h sha256 -time 1773489600 -in Setup.exe -out Signed.exe";
    if (system((commands + " > build.log 2>&1").c_str()) != 0) return;
    unsigned_ = ReadAll(*work_ / "Setup.exe");
    signed_ = ReadAll(*work_ / "Signed.exe");
  }
  static void TearDownTestSuite() {
    delete work_;
    work_ = nullptr;
  }
  // Each test starts from three offsets in the signed program: the certificate table, the security
  // directory entry and the PE checksum field. The cases below patch bytes at these positions.
  void SetUp() override {
    if (!work_) GTEST_SKIP() << "no MinGW toolchain, openssl or osslsigncode";
    ASSERT_FALSE(signed_.empty()) << ReadAll(*work_ / "build.log");
    SignatureLayout layout;
    std::string error;
    ASSERT_EQ(FindCertificateTable(Bytes(signed_), signed_.size(), &layout, &error), ResourceResult::Found) << error;
    table_ = layout.tableOffset;
    securityEntry_ = layout.securityEntry;
    checksum_ = layout.checksumField;
  }
  static const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }
  static SignatureReport Read(const std::string& s) { return ReadSignature(Bytes(s), s.size()); }
  // Takes the bytes as if loaded from a program named Signed.exe and verifies them with no
  // separate digest file, so any digest check relies on what TakePackageBytes found inside the
  // program.
  static VerifyReport Verify(const std::string& s) {
    PackageFile package;
    std::string error;
    VerifyReport report;
    EXPECT_TRUE(TakePackageBytes("Signed.exe", std::vector<uint8_t>(s.begin(), s.end()), &package, &error)) << error;
    VerifyPackage(package, nullptr, &report);
    return report;
  }

  // Built once and shared by every test; only the offsets that SetUp fills in belong to each
  // fixture object.
  static TempFolder* work_;
  static std::string unsigned_, signed_;
  size_t table_ = 0, securityEntry_ = 0, checksum_ = 0;
};
TempFolder* SignedProgram::work_ = nullptr;
std::string SignedProgram::unsigned_, SignedProgram::signed_;

TEST_F(SignedProgram, UnsignedProgramHasNoSignature) {
  EXPECT_EQ(Read(unsigned_).state, SignatureState::Unsigned);
  VerifyReport report = Verify(unsigned_);
  EXPECT_TRUE(report.fromProgram);
  EXPECT_EQ(report.signature.state, SignatureState::Unsigned);
  EXPECT_TRUE(report.problems.empty());
}

TEST_F(SignedProgram, SignedProgramNamesItsSignerAndKeepsItsPackage) {
  SignatureReport signature = Read(signed_);
  EXPECT_EQ(signature.state, SignatureState::Signed) << signature.problem;
  EXPECT_EQ(signature.signer, kSigner);
  EXPECT_EQ(signature.digestName, "SHA256");
  // Signing appends the table after the sections; the package is found where it was, byte for byte.
  EXPECT_EQ(table_, unsigned_.size());
  PackageFile before, after;
  std::string error;
  ASSERT_TRUE(TakePackageBytes("a", std::vector<uint8_t>(unsigned_.begin(), unsigned_.end()), &before, &error));
  ASSERT_TRUE(TakePackageBytes("b", std::vector<uint8_t>(signed_.begin(), signed_.end()), &after, &error));
  EXPECT_EQ(after.offset, before.offset);
  ASSERT_EQ(after.size, before.size);
  EXPECT_EQ(memcmp(after.data(), before.data(), before.size), 0);
  VerifyReport report = Verify(signed_);
  EXPECT_EQ(report.digest, DigestCheck::Matches);
  EXPECT_EQ(report.signature.state, SignatureState::Signed);
  EXPECT_TRUE(report.problems.empty()) << report.problems[0];
}

// Each case flips the lowest bit of one byte in a fresh copy of the signed program. Of the four
// bytes, only the checksum is left out of what the signature covers, so only that case stays
// Signed. Only the package byte also breaks the package's own MD5.
TEST_F(SignedProgram, ChangedBytesAfterSigning) {
  PackageFile package;
  std::string error;
  ASSERT_TRUE(TakePackageBytes("s", std::vector<uint8_t>(signed_.begin(), signed_.end()), &package, &error));
  struct Case {
    const char* what;
    size_t at;
    SignatureState state;
    bool digestMismatch;   // the package's own digest notices it too
  } cases[] = {
      {"a byte of the package", package.offset + package.size / 2, SignatureState::Changed, true},
      {"a byte of the DOS stub", 0x48, SignatureState::Changed, false},
      {"the byte before the table", table_ - 1, SignatureState::Changed, false},
      {"the checksum, which the signature leaves out", checksum_, SignatureState::Signed, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string changed = signed_;
    changed[c.at] ^= 0x01;
    EXPECT_EQ(Read(changed).state, c.state);
    VerifyReport report = Verify(changed);
    EXPECT_EQ(report.digest == DigestCheck::Mismatch, c.digestMismatch);
    bool named = false;
    // A problem line that names the signer must appear exactly when the state is Changed, and must
    // not appear when the state stays Signed.
    for (const std::string& p : report.problems)
      named = named || p.find("changed after \"Zarlo Test Signer\" signed it") != std::string::npos;
    EXPECT_EQ(named, c.state == SignatureState::Changed);
  }
}

TEST_F(SignedProgram, DamagedCertificateTables) {
  // The security entry is two words: the table's file offset, then its size. tableLength is the
  // second word.
  uint32_t tableLength = U32At(signed_, securityEntry_ + 4);
  struct Case {
    const char* what;
    size_t at;            // a 32-bit word to change (npos: append bytes instead)
    uint32_t value;
    const char* problem;
  } cases[] = {
      {"table inside the sections", securityEntry_, uint32_t(table_ - 4096), "overlaps the headers or a section"},
      {"table past the end", securityEntry_ + 4, tableLength + 8, "runs past the end of the file"},
      {"bytes after the table", std::string::npos, 0, "data follow the certificate table"},
      {"entry longer than its table", table_, tableLength + 1, "does not fit its table"},
      {"an X.509 certificate, not PKCS#7", table_ + 4, 0x00010200, "holds no Authenticode signature"},
      {"not DER", table_ + 8, 0xFFFFFFFF, "not readable PKCS#7 signed data"},
  };
  // One fault per case. The table start moves 4096 bytes back into the sections. The size claims 8
  // bytes more than the file holds. 8 bytes are appended after the table. The first
  // WIN_CERTIFICATE's length is one more than the table. The revision and type words at table_+4
  // are rewritten in one 32-bit write. The start of the signature at table_+8 becomes 0xFF bytes.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string changed = signed_;
    if (c.at == std::string::npos) {
      changed += std::string(8, '\0');
    } else {
      memcpy(&changed[c.at], &c.value, 4);
    }
    SignatureReport report = Read(changed);
    EXPECT_EQ(report.state, SignatureState::Damaged);
    EXPECT_NE(report.problem.find(c.problem), std::string::npos) << report.problem;
  }
  // Without a security directory entry the program counts as unsigned.
  std::string cleared = signed_;
  // Zeroing both words of the entry, the offset and the size, leaves no table to read. That counts
  // as Unsigned, not Damaged.
  memset(&cleared[securityEntry_], 0, 8);
  EXPECT_EQ(Read(cleared).state, SignatureState::Unsigned);
}

// Cut short anywhere in the table, or any byte of its header and of the signature's first 600 bytes
// changed: an answer, never a read outside the file (the sanitizer build watches).
TEST_F(SignedProgram, HostileTablesAreReadSafely) {
  // Steps of 7 bytes try cut points across the whole table, including ones inside its 8-byte
  // header. Every cut file is shorter than the table claims, so every result must be Damaged.
  for (size_t length = table_; length < signed_.size(); length += 7) {
    std::string cut = signed_.substr(0, length);
    EXPECT_EQ(Read(cut).state, SignatureState::Damaged) << length;
  }
  std::string changed = signed_;
  // The 608 bytes are the 8-byte entry header plus the first 600 bytes of the signature. The size
  // check stops earlier if the file ends first.
  for (size_t at = table_; at < table_ + 608 && at < changed.size(); ++at) {
    // Each value is written in turn, and the original byte is put back before the next one, so the
    // file never differs from the signed program in more than one byte.
    for (uint8_t value : {uint8_t(0x00), uint8_t(0x80), uint8_t(0xFF)}) {
      char kept = changed[at];
      changed[at] = char(value);
      SignatureReport report = Read(changed);
      // The security entry still points at the table, so whatever was changed, the answer can be
      // any state but Unsigned. A Damaged answer must also carry a reason.
      EXPECT_NE(report.state, SignatureState::Unsigned) << at;
      if (report.state == SignatureState::Damaged) { EXPECT_FALSE(report.problem.empty()) << at; }
      changed[at] = kept;
    }
  }
}
}  // namespace

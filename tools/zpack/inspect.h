// zpack list and zpack verify: what a package holds, and whether every byte of it is sound.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/zpack/package_file.h"
#include "tools/zpack/signature.h"

// Prints every directory record (index, stored size, block count, data offset, time stamp, name) and a
// summary line. False, with the reason in error, when the package cannot be opened.
bool ListPackage(const PackageFile& package, FILE* out, std::string* error);

enum class DigestCheck { NotChecked, Matches, Mismatch };

struct VerifyReport {
  DigestCheck digest = DigestCheck::NotChecked;
  std::string digestSource;            // the digest file, or the program's resource
  uint32_t entries = 0;
  uint32_t blocks = 0;                 // blocks decoded
  std::vector<std::string> problems;   // each names the entry it concerns
  bool fromProgram = false;            // the package came out of a setup program,
  SignatureReport signature;           // which may be signed
};

// Checks the digest (against digestFile when given, else against the setup program's digest resource),
// the archive's structure, every block of every entry and the install manifest; of a setup program also
// its signature, when it has one.
void VerifyPackage(const PackageFile& package, const char* digestFile, VerifyReport* report);
void PrintVerifyReport(const VerifyReport& report, FILE* out);

// "2026-03-14T12:00:01Z" for a FILETIME.
std::string FileTimeText(uint64_t filetime);

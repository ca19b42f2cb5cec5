// The package that list, verify and extract work on: a package archive file as it is, or the package
// carried by a built setup program (resource BINARY 121, with its digest BINARY 132).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct PackageFile {
  std::vector<uint8_t> bytes;   // the whole file
  size_t offset = 0;            // where the package archive lies inside bytes
  uint32_t size = 0;            // and its length
  bool fromProgram = false;     // taken out of a setup program's resources
  bool hasDigest = false;       // the program carries a digest resource of at least 16 bytes
  uint8_t digest[16] = {};
  const uint8_t* data() const { return bytes.data() + offset; }
};

// Reads name into package; false with the reason in error (a program without a package, a damaged
// program, a file that cannot be read or is 4 GiB or larger).
bool LoadPackageFile(const char* name, PackageFile* package, std::string* error);
// The same for bytes already in memory; `name` only names the file in messages.
bool TakePackageBytes(const char* name, std::vector<uint8_t> bytes, PackageFile* package, std::string* error);

// Reads a whole file; false with the reason in error.
bool ReadWholeFile(const char* name, std::vector<uint8_t>* bytes, std::string* error);

// zpack build: a version-1 package archive of a game folder, its install manifest and its MD5 digest.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "archive/format.h"
#include "tools/zpack/game_folder.h"

struct PackOptions {
  const char* gameDir = nullptr;
  const char* output = nullptr;          // the package archive
  const char* digest = nullptr;          // the raw 16-byte MD5 of the archive; null: none written
  unsigned threads = 0;                  // compression workers; 0: one per hardware thread
  bool showProgress = false;             // a progress line on standard error
  bool withManifest = true;              // false for an add-on package: it must not replace the game's manifest
  std::vector<AddedFile> added;          // files packed beside the folder's own
  uint64_t sizeLimit = kPackageSizeLimit;  // an archive must stay below this many bytes
};

struct PackSummary {
  uint32_t entries = 0;
  uint32_t blocks = 0;
  uint32_t storedBlocks = 0;
  uint64_t inputBytes = 0;
  uint32_t archiveBytes = 0;
  uint8_t digest[16] = {};
};

// Builds the package. The outputs appear complete or not at all: they are written under temporary names
// beside them and renamed at the end. On failure returns false with the reason (naming the file) in error.
bool BuildPackage(const PackOptions& options, PackSummary* summary, std::string* error);

// The 32 lower-case hexadecimal digits of a digest.
std::string DigestText(const uint8_t digest[16]);

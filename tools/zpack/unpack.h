// zpack extract: every entry of a package written below a folder by the installer's own ExtractEntry.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/zpack/package_file.h"

// Extracts every entry below dest (created when missing), with its time stamp. Entries that fail are
// named in failed (the core has shown its message); the others count in extracted. False, with the reason
// in error, when the package cannot be opened or dest cannot be used.
bool ExtractPackage(const PackageFile& package, const char* dest, uint32_t* extracted,
                    std::vector<std::string>* failed, std::string* error);

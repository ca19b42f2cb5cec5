// The install run: checks the package against its digest and extracts every entry into the
// installation folder while the progress display advances.
#pragma once
#include <cstddef>
#include <cstdint>

// True when every entry of the package is on disk.
bool RunInstall();
// Digest check and extraction loop over the BINARY resources with these ids.
bool CopyPackage(int packageId, int digestId);

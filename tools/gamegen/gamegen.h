// The sample game's data folder, written the same way on every machine: fixed names, contents from fixed
// seeds, and fixed modification times on every file and folder.
#pragma once
#include <cstddef>
#include <cstdint>

// 2026-03-14 12:00:00 UTC. Folders get this time; each file a whole number of seconds after it.
constexpr int64_t kGameTime = 1773489600;

// Writes "data root/" with the game's 146 data files (or, with addOn, the add-on's few files) into outDir,
// which must not hold a "data root" folder yet. Prints the reason to stderr and returns false on failure;
// on success stores the number of files and bytes written.
bool WriteDataFolder(const char* outDir, bool addOn, size_t* files, uint64_t* bytes);

// The largest scale the generator writes.
constexpr int kMostRegions = 64;
// A game for measuring at scale: the game's files `regions` times, each kScaleGrowth times its size, the
// first set under "data root/" as in the sample game, set k under "data root/region k/" (same kinds,
// seeds from the full names). Same failure rules as WriteDataFolder.
constexpr uint32_t kScaleGrowth = 4;
bool WriteScaledDataFolder(const char* outDir, int regions, size_t* files, uint64_t* bytes);

// Builds small package archives in memory for the tests: entries with stored or zlib blocks, and ways
// to damage them. Independent of the packer, so the reader is not tested against itself.
#pragma once
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "archive/format.h"

struct FixtureBlock {
  std::vector<uint8_t> data;     // the bytes this block contributes to the file
  uint32_t method = kMethodZlib;
};

struct FixtureEntry {
  std::string name;
  std::vector<FixtureBlock> blocks;
  uint64_t time = 0x01D9000000000000ull;
};

// Splits content into blocks of kBlockSize with one method.
inline FixtureEntry MakeEntry(const std::string& name, const std::vector<uint8_t>& content,
                              uint32_t method = kMethodZlib, uint64_t time = 0x01D9000000000000ull) {
  FixtureEntry e{name, {}, time};
  for (size_t at = 0; at < content.size(); at += kBlockSize) {
    size_t n = std::min<size_t>(kBlockSize, content.size() - at);
    e.blocks.push_back({std::vector<uint8_t>(content.begin() + at, content.begin() + at + n), method});
  }
  return e;
}

inline std::vector<uint8_t> TextBytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

inline std::vector<uint8_t> NoiseBytes(size_t n, uint32_t seed) {
  std::vector<uint8_t> v(n);
  uint32_t x = seed | 1;
  for (auto& b : v) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    b = uint8_t(x);
  }
  return v;
}

template <class T>
void PutBytes(std::vector<uint8_t>& out, const T& value) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(&value);
  out.insert(out.end(), p, p + sizeof value);
}

// A version-1 archive of the entries in the given order.
inline std::vector<uint8_t> BuildArchive(const std::vector<FixtureEntry>& entries, uint32_t version = 1) {
  std::vector<uint8_t> out(sizeof(ArchiveHeader));
  std::vector<DirectoryRecord> records;
  for (const FixtureEntry& e : entries) {
    DirectoryRecord r{};
    r.magic = kRecordMagic;
    strncpy(r.name, e.name.c_str(), sizeof r.name - 1);
    r.blockCount = uint32_t(e.blocks.size());
    r.dataOffset = uint32_t(out.size());
    r.timeLow = uint32_t(e.time);
    r.timeHigh = uint32_t(e.time >> 32);
    for (const FixtureBlock& b : e.blocks) {
      std::vector<uint8_t> stored = b.data;
      if (b.method == kMethodZlib) {
        uLongf n = compressBound(uLong(b.data.size()));
        stored.resize(n);
        compress2(stored.data(), &n, b.data.data(), uLong(b.data.size()), 9);
        stored.resize(n);
      }
      uint32_t method = b.method;
      if (method == kMethodZlib && stored.size() >= b.data.size()) {  // compression does not pay: store
        stored = b.data;
        method = kMethodStored;
      }
      BlockHeader h{kBlockId, uint32_t(stored.size()), uint32_t(b.data.size()), method};
      PutBytes(out, h);
      out.insert(out.end(), stored.begin(), stored.end());
    }
    r.storedSize = uint32_t(out.size() - r.dataOffset);
    records.push_back(r);
  }
  ArchiveHeader header{kArchiveMagic, version, uint32_t(records.size()), uint32_t(out.size())};
  memcpy(out.data(), &header, sizeof header);
  for (const DirectoryRecord& r : records) PutBytes(out, r);
  return out;
}

// Offset of the first block header of entry i (from its directory record).
inline uint32_t EntryDataOffset(const std::vector<uint8_t>& archive, size_t i) {
  ArchiveHeader h;
  memcpy(&h, archive.data(), sizeof h);
  DirectoryRecord r;
  memcpy(&r, archive.data() + h.directoryOffset + i * sizeof r, sizeof r);
  return r.dataOffset;
}

inline void PokeU32(std::vector<uint8_t>& archive, size_t at, uint32_t value) { memcpy(&archive[at], &value, 4); }

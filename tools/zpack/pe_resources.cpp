#include "tools/zpack/pe_resources.h"

#include <string.h>

namespace {
const uint32_t kSubdirectoryBit = 0x80000000u;
const uint32_t kResourceDirectoryIndex = 2;
const uint32_t kSecurityDirectoryIndex = 4;

// Little-endian reads that fail instead of running past the end.
struct Bytes {
  const uint8_t* data;
  size_t size;
  bool Has(size_t at, size_t count) const { return at <= size && count <= size - at; }
  bool U16(size_t at, uint32_t* v) const {
    if (!Has(at, 2)) return false;
    *v = uint32_t(data[at]) | uint32_t(data[at + 1]) << 8;
    return true;
  }
  bool U32(size_t at, uint32_t* v) const {
    if (!Has(at, 4)) return false;
    *v = uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16 | uint32_t(data[at + 3]) << 24;
    return true;
  }
};

ResourceResult Damaged(std::string* error, const char* what) {
  *error = std::string("damaged Windows program: ") + what;
  return ResourceResult::Damaged;
}

// The resource section: where it lies in the file and which addresses it covers.
struct Section {
  size_t fileOffset;
  size_t fileSize;
  uint32_t address;   // relative virtual address of the resource directory
};

// File offset of a relative virtual address, through the section table.
bool AddressToOffset(const Bytes& b, size_t sectionTable, uint32_t sections, uint32_t rva, size_t* offset,
                     size_t* room) {
  for (uint32_t i = 0; i < sections; ++i) {
    size_t at = sectionTable + size_t(i) * 40;
    uint32_t virtualSize, address, rawSize, rawOffset;
    if (!b.U32(at + 8, &virtualSize) || !b.U32(at + 12, &address) || !b.U32(at + 16, &rawSize) ||
        !b.U32(at + 20, &rawOffset))
      return false;
    uint32_t span = virtualSize > rawSize ? virtualSize : rawSize;
    if (rva < address || rva - address >= span) continue;
    uint32_t into = rva - address;
    if (into >= rawSize || !b.Has(rawOffset, rawSize)) return false;  // not backed by file bytes
    *offset = size_t(rawOffset) + into;
    *room = rawSize - into;
    return true;
  }
  return false;
}

// The headers every lookup starts from.
struct Headers {
  size_t checksumField;
  size_t directories;     // the data directory entries
  uint32_t directoryCount;
  size_t sectionTable;
  uint32_t sections;
};

// Null when the headers are sound, else what is wrong with them.
const char* ReadHeaders(const Bytes& b, Headers* h) {
  uint32_t peOffset, signature, optionalSize, magic;
  if (!LooksLikeProgram(b.data, b.size) || !b.U32(0x3C, &peOffset)) return "no DOS header";
  if (!b.U32(peOffset, &signature) || signature != 0x00004550) return "no PE signature";
  size_t coff = size_t(peOffset) + 4;
  size_t optional = coff + 20;
  if (!b.U16(coff + 2, &h->sections) || !b.U16(coff + 16, &optionalSize) || !b.U16(optional, &magic))
    return "truncated file header";
  size_t countField;
  if (magic == 0x10B) {
    countField = optional + 92, h->directories = optional + 96;
  } else if (magic == 0x20B) {
    countField = optional + 108, h->directories = optional + 112;
  } else {
    return "unknown optional header";
  }
  h->checksumField = optional + 64;
  if (!b.U32(countField, &h->directoryCount)) return "truncated optional header";
  h->sectionTable = optional + optionalSize;
  if (!b.Has(h->sectionTable, size_t(h->sections) * 40)) return "truncated section table";
  return nullptr;
}

// Data directory entry `index`: Missing when the program has none (or an empty one), Damaged when the
// entry runs into the section table.
ResourceResult ReadDirectory(const Bytes& b, const Headers& h, uint32_t index, uint32_t* address, uint32_t* size) {
  if (h.directoryCount <= index) return ResourceResult::Missing;
  size_t entry = h.directories + size_t(index) * 8;
  if (entry + 8 > h.sectionTable || !b.U32(entry, address) || !b.U32(entry + 4, size)) return ResourceResult::Damaged;
  return *address == 0 || *size == 0 ? ResourceResult::Missing : ResourceResult::Found;
}

// Looks up one entry of a resource directory at `dir` (relative to the resource section) by id, by the
// name "BINARY", or (first) takes the first entry. Returns the raw OffsetToData field.
bool FindDirectoryEntry(const Bytes& rsrc, uint32_t dir, int id, const char* name, uint32_t* target) {
  uint32_t named, ids;
  if (!rsrc.U16(size_t(dir) + 12, &named) || !rsrc.U16(size_t(dir) + 14, &ids)) return false;
  for (uint32_t i = 0; i < named + ids; ++i) {
    size_t entry = size_t(dir) + 16 + size_t(i) * 8;
    uint32_t key, data;
    if (!rsrc.U32(entry, &key) || !rsrc.U32(entry + 4, &data)) return false;
    bool match = false;
    if (name == nullptr && id < 0) {
      match = true;
    } else if (name && (key & kSubdirectoryBit)) {
      // A counted UTF-16 name; resource compilers store type names in upper case.
      size_t at = key & ~kSubdirectoryBit;
      uint32_t length;
      size_t wanted = strlen(name);
      if (!rsrc.U16(at, &length) || !rsrc.Has(at + 2, size_t(length) * 2)) return false;
      match = length == wanted;
      for (uint32_t c = 0; match && c < length; ++c) {
        uint32_t ch = 0;
        rsrc.U16(at + 2 + c * 2, &ch);
        uint32_t upper = (ch >= 'a' && ch <= 'z') ? ch - 32 : ch;
        match = upper == uint32_t((unsigned char)name[c]);
      }
    } else if (!name && id >= 0 && !(key & kSubdirectoryBit)) {
      match = key == uint32_t(id);
    }
    if (match) {
      *target = data;
      return true;
    }
  }
  *target = 0;
  return true;
}
}  // namespace

bool LooksLikeProgram(const uint8_t* bytes, size_t size) { return size >= 2 && bytes[0] == 'M' && bytes[1] == 'Z'; }

ResourceResult FindBinaryResourceInProgram(const uint8_t* bytes, size_t size, int id, size_t* offset,
                                           size_t* length, std::string* error) {
  Bytes b{bytes, size};
  Headers h;
  if (const char* problem = ReadHeaders(b, &h)) return Damaged(error, problem);
  uint32_t rva, rsize;
  switch (ReadDirectory(b, h, kResourceDirectoryIndex, &rva, &rsize)) {
    case ResourceResult::Damaged: return Damaged(error, "truncated data directories");
    case ResourceResult::Missing: return ResourceResult::Missing;
    case ResourceResult::Found: break;
  }

  size_t rsrcOffset, room;
  if (!AddressToOffset(b, h.sectionTable, h.sections, rva, &rsrcOffset, &room))
    return Damaged(error, "the resource directory lies outside the file's sections");
  Bytes rsrc{bytes + rsrcOffset, room};

  // Three levels: type ("BINARY"), id, language (the first one).
  uint32_t typeEntry, idEntry, languageEntry;
  if (!FindDirectoryEntry(rsrc, 0, -1, "BINARY", &typeEntry)) return Damaged(error, "broken resource directory");
  if (typeEntry == 0) return ResourceResult::Missing;
  if (!(typeEntry & kSubdirectoryBit)) return Damaged(error, "resource type BINARY is not a directory");
  if (!FindDirectoryEntry(rsrc, typeEntry & ~kSubdirectoryBit, id, nullptr, &idEntry))
    return Damaged(error, "broken resource directory");
  if (idEntry == 0) return ResourceResult::Missing;
  if (!(idEntry & kSubdirectoryBit)) return Damaged(error, "resource id is not a directory");
  if (!FindDirectoryEntry(rsrc, idEntry & ~kSubdirectoryBit, -1, nullptr, &languageEntry))
    return Damaged(error, "broken resource directory");
  if (languageEntry == 0) return ResourceResult::Missing;
  if (languageEntry & kSubdirectoryBit) return Damaged(error, "resource language entry is a directory");

  uint32_t dataRva, dataSize;
  if (!rsrc.U32(languageEntry, &dataRva) || !rsrc.U32(size_t(languageEntry) + 4, &dataSize))
    return Damaged(error, "broken resource data entry");
  size_t dataOffset, dataRoom;
  if (!AddressToOffset(b, h.sectionTable, h.sections, dataRva, &dataOffset, &dataRoom) || dataSize > dataRoom)
    return Damaged(error, "resource data lie outside the file");
  *offset = dataOffset;
  *length = dataSize;
  return ResourceResult::Found;
}

ResourceResult FindCertificateTable(const uint8_t* bytes, size_t size, SignatureLayout* layout, std::string* error) {
  Bytes b{bytes, size};
  Headers h;
  if (const char* problem = ReadHeaders(b, &h)) return Damaged(error, problem);
  *layout = SignatureLayout{h.checksumField, h.directories + kSecurityDirectoryIndex * 8, 0, 0};
  // Unlike the other directories, the security directory holds a file offset: the table is not loaded.
  uint32_t offset, length;
  switch (ReadDirectory(b, h, kSecurityDirectoryIndex, &offset, &length)) {
    case ResourceResult::Damaged: return Damaged(error, "truncated data directories");
    case ResourceResult::Missing: return ResourceResult::Missing;
    case ResourceResult::Found: break;
  }
  // The table follows the headers and the data of every section, so nothing that is loaded (the package
  // among it) can lie inside it, and it ends the file.
  uint64_t loadedEnd = h.sectionTable + uint64_t(h.sections) * 40;
  for (uint32_t i = 0; i < h.sections; ++i) {
    uint32_t rawSize = 0, rawOffset = 0;
    b.U32(h.sectionTable + size_t(i) * 40 + 16, &rawSize);
    b.U32(h.sectionTable + size_t(i) * 40 + 20, &rawOffset);
    if (rawSize > 0 && uint64_t(rawOffset) + rawSize > loadedEnd) loadedEnd = uint64_t(rawOffset) + rawSize;
  }
  if (offset < loadedEnd) return Damaged(error, "the certificate table overlaps the headers or a section");
  if (!b.Has(offset, length)) return Damaged(error, "the certificate table runs past the end of the file");
  if (size_t(offset) + length != size) return Damaged(error, "data follow the certificate table");
  layout->tableOffset = offset;
  layout->tableLength = length;
  return ResourceResult::Found;
}

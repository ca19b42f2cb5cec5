// The package reader: one package archive open at a time, read straight from memory through the file
// access layer's memory file. The directory is read where it lies in the package, once it is known to
// lie inside it: nothing of the package is copied to a file.
#pragma once
#include <cstdint>

#include "archive/format.h"
#include "platform/file_access.h"
#include "platform/held_folder.h"
#include "platform/text.h"

// Process-wide state of the reader.
struct PackageReader {
  FileHandle archive;          // the memory archive handle while a package is open
  ArchiveHeader header;        // copy of the archive header
  const unsigned char* directory;  // the first directory record in the archive's bytes; null without one
  DirectoryRecord current;     // the record that the walk or a lookup left
  uint32_t cursor;             // records handed out since the last rewind
  const unsigned char* data;   // the archive's bytes, where they lie
  uint32_t size;               // bytes of the archive
  // What the extraction keeps while the package is open: its block buffer (made on first use) and the
  // folders held on the way to the folder the last entry went into.
  unsigned char* block;
  HeldPath held;
};
extern PackageReader gPackage;

bool OpenPackage(const void* data, uint32_t length);
bool RewindDirectory();
bool NextRecord();
// Reads directory record index into current, as the walk would have reached it.
bool ReadRecord(uint32_t index);
uint32_t FindEntry(const char* name);   // data offset of the entry, 0 when not found
bool ClosePackage();

// The entry-name rules: which names the core writes below a folder and the uninstall run deletes. A
// name passes when Windows, joining it to a folder, reaches exactly the one file it spells, below that
// folder: nothing absolute, no way up, no device, nothing Windows would rewrite or refuse.
#pragma once

enum class EntryNameFault {
  None,
  Absolute,            // begins with a separator: the root of the drive, or a network path
  Colon,               // a drive ("C:"), or a stream ("a.txt:x")
  ParentPart,          // a ".." part
  EmptyPart,           // an empty name, a doubled or a trailing separator
  TrailingDotOrSpace,  // a part that ends in a dot or a space (a "." part too): Windows drops them
  ReservedCharacter,   // < > " | ? *
  ControlCharacter,    // a byte below 0x20
  DeviceName,          // CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0-9, LPT0-9, with or without an extension
};

// The first fault of the name, reading it from the left; separators are '\' and '/'.
EntryNameFault FindEntryNameFault(const char* name);

inline bool IsUnsafeEntryName(const char* name) { return FindEntryNameFault(name) != EntryNameFault::None; }

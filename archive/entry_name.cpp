#include "archive/entry_name.h"

#include <cstddef>

#include "platform/text.h"

namespace {
// True when the n characters at text spell word (upper case), letter case ignored.
bool SpellsNoCase(const char* text, size_t n, const char* word) {
  size_t i = 0;
  for (; i < n && word[i]; ++i)
    if (LowerAscii(text[i]) != LowerAscii(word[i])) return false;
  return i == n && !word[i];
}

// Windows takes a part for a device when what stands before its first dot, trailing spaces dropped, is
// a device name, whatever follows: "nul", "Aux.txt", "com1 .log" and "con.tar.gz" all open devices.
bool IsDevicePart(const char* part, size_t length) {
  static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  size_t n = 0;
  while (n < length && part[n] != '.') ++n;
  while (n && part[n - 1] == ' ') --n;
  for (const char* device : kDevices)
    if (SpellsNoCase(part, n, device)) return true;
  if (n != 4 || !(SpellsNoCase(part, 3, "COM") || SpellsNoCase(part, 3, "LPT"))) return false;
  // The ports take one digit, or the superscripts 1, 2 and 3 of the ANSI code page (0xB9, 0xB2, 0xB3);
  // port 0 is reserved as well.
  unsigned char digit = static_cast<unsigned char>(part[3]);
  return (digit >= '0' && digit <= '9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3;
}

bool IsReserved(char c) { return c == '<' || c == '>' || c == '"' || c == '|' || c == '?' || c == '*'; }
}  // namespace

EntryNameFault FindEntryNameFault(const char* name) {
  if (IsPathSeparator(name[0])) return EntryNameFault::Absolute;
  for (const char* part = name;;) {
    size_t n = 0;
    for (; part[n] && !IsPathSeparator(part[n]); ++n) {
      if (static_cast<unsigned char>(part[n]) < 0x20) return EntryNameFault::ControlCharacter;
      if (part[n] == ':') return EntryNameFault::Colon;
      if (IsReserved(part[n])) return EntryNameFault::ReservedCharacter;
    }
    if (n == 0) return EntryNameFault::EmptyPart;
    if (n == 2 && part[0] == '.' && part[1] == '.') return EntryNameFault::ParentPart;
    if (part[n - 1] == '.' || part[n - 1] == ' ') return EntryNameFault::TrailingDotOrSpace;
    if (IsDevicePart(part, n)) return EntryNameFault::DeviceName;
    if (!part[n]) return EntryNameFault::None;
    part += n + 1;
  }
}

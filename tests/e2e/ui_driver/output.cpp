/*
 * Writes the driver's report to one handle: either a file that OpenOutput creates and CloseOutput
 * closes, or standard output, which is never closed here. Every Put function funnels through
 * Write, which silently drops text when there is no handle.
 */
#include "tests/e2e/ui_driver/output.h"

#include <windows.h>

namespace {
HANDLE gOut = INVALID_HANDLE_VALUE;
bool gOwnFile = false;

void Write(const char* text, DWORD length) {
  if (gOut == INVALID_HANDLE_VALUE || gOut == nullptr || length == 0) return;
  DWORD written = 0;
  WriteFile(gOut, text, length, &written, nullptr);
}
}  // namespace

bool OpenOutput(const char* fileName) {
  if (fileName) {
    // CREATE_ALWAYS empties the file left by an earlier run; FILE_SHARE_READ lets a reader follow
    // it while it is written.
    gOut = CreateFileA(fileName, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    gOwnFile = true;
    return gOut != INVALID_HANDLE_VALUE;
  }
  gOut = GetStdHandle(STD_OUTPUT_HANDLE);
  return true;
}

void CloseOutput() {
  if (gOwnFile && gOut != INVALID_HANDLE_VALUE) CloseHandle(gOut);
  gOut = INVALID_HANDLE_VALUE;
}

void Put(const char* text) { Write(text, (DWORD)lstrlenA(text)); }

void PutLine(const char* text) {
  Put(text);
  Write("\n", 1);
}

void PutNumber(long long value) {
  char digits[24];
  int n = 0;
  bool negative = value < 0;
  unsigned long long v = negative ? (unsigned long long)(-value) : (unsigned long long)value;
  // Digits come out lowest first and are reversed below: -42 collects '2', '4', '-' and is written
  // as '-42'.
  do {
    digits[n++] = char('0' + v % 10);
    v /= 10;
  } while (v);
  if (negative) digits[n++] = '-';
  char text[24];
  int i = 0;
  while (n) text[i++] = digits[--n];
  Write(text, (DWORD)i);
}

void PutHex(unsigned long long value) {
  char text[20];
  int i = 0;
  text[i++] = '0';
  text[i++] = 'x';
  // Always eight hex digits, the low 32 bits: 0x1A2B prints as 0x00001A2B.
  for (int shift = 28; shift >= 0; shift -= 4) text[i++] = "0123456789ABCDEF"[(value >> shift) & 15];
  Write(text, (DWORD)i);
}

void PutEscaped(const char* text) {
  for (const unsigned char* p = (const unsigned char*)text; *p; ++p) {
    // *p is compared as unsigned, so bytes of 0x80 and above are written unchanged rather than
    // escaped; 0x1B prints as \x1B.
    char c = (char)*p;
    if (c == '\r') Write("\\r", 2);
    else if (c == '\n') Write("\\n", 2);
    else if (c == '\t') Write("\\t", 2);
    else if (*p < 0x20) {
      char esc[4] = {'\\', 'x', "0123456789ABCDEF"[*p >> 4], "0123456789ABCDEF"[*p & 15]};
      Write(esc, 4);
    } else {
      Write(&c, 1);
    }
  }
}

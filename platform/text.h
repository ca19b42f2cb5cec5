// Bounded text helpers. Every path and message of the program lives in a fixed buffer; these are the
// only ways the code copies, appends or formats into one. Each returns false (and leaves a
// NUL-terminated, cut text) when the result does not fit, so callers can refuse instead of overrunning.
#pragma once
#include <cstddef>
#include <cstdarg>

constexpr size_t kPathSize = 260;     // Windows path length, terminating NUL included
constexpr size_t kMessageSize = 512;  // the shared message buffer

size_t TextLength(const char* text);
bool CopyText(char* dest, size_t capacity, const char* source);
bool AppendText(char* dest, size_t capacity, const char* source);
// Formats with %s, %d, %u, %c and %% only; no locale, no floating point.
bool FormatText(char* dest, size_t capacity, const char* format, ...);
bool FormatTextV(char* dest, size_t capacity, const char* format, va_list args);
// ASCII-only case helpers (A-Z and a-z fold, every other byte compares exactly).
inline char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
int CompareNoCase(const char* a, const char* b);
bool ContainsNoCase(const char* haystack, const char* needle);
// The same search with letter case exact.
bool ContainsText(const char* haystack, const char* needle);
bool EndsWithChar(const char* text, char c);

// Path helpers: both slashes separate parts (the file system accepts either).
inline bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }
inline bool IsPathSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }
// The last part of path: what follows its last separator (all of it when it has none).
const char* LastPathPart(const char* path);
// Drops one final backslash, if there is one; returns the new length.
size_t DropFinalBackslash(char* path);
size_t DropFinalBackslash(wchar_t* path);

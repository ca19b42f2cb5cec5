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
// ASCII-only case-insensitive helpers (A-Z and a-z fold, every other byte compares exactly).
int CompareNoCase(const char* a, const char* b);
bool ContainsNoCase(const char* haystack, const char* needle);
bool EndsWithChar(const char* text, char c);

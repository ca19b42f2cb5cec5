/*
 * Bounded copying, appending, formatting and ASCII search over NUL-terminated buffers. Every
 * writer keeps one byte of its capacity for the terminator and, when text does not fit, keeps what
 * fits and reports false; the formatter does the same through a Sink that drops characters once
 * full.
 */
#include "platform/text.h"

size_t TextLength(const char* text) {
  size_t n = 0;
  while (text[n]) ++n;
  return n;
}

bool CopyText(char* dest, size_t capacity, const char* source) {
  if (capacity == 0) return false;
  dest[0] = 0;
  return AppendText(dest, capacity, source);
}

// Appends what fits and cuts the rest: capacity 4, dest "ab", source "cde" gives "abc" and false.
// A dest already as long as capacity is cut to capacity - 1 characters.
bool AppendText(char* dest, size_t capacity, const char* source) {
  if (capacity == 0) return false;
  size_t used = TextLength(dest);
  if (used >= capacity) {
    dest[capacity - 1] = 0;
    return false;
  }
  while (*source) {
    if (used + 1 >= capacity) {
      dest[used] = 0;
      return false;
    }
    dest[used++] = *source++;
  }
  dest[used] = 0;
  return true;
}

namespace {
struct Sink {
  char* dest;
  size_t capacity;
  size_t used;
  bool fits;
  // Keeps room for the NUL; once full, characters are dropped but formatting goes on, so every
  // argument is still read.
  void Put(char c) {
    if (used + 1 < capacity) dest[used++] = c;
    else fits = false;
  }
};

// 32-bit figures only: 64-bit division would bring the compiler's helper routines into every program.
void PutUnsigned(Sink& sink, unsigned value) {
  char digits[24];
  int n = 0;
  // Digits come out lowest first, so they are put back in reverse; the do-while makes zero print
  // as "0".
  do {
    digits[n++] = char('0' + value % 10);
    value /= 10;
  } while (value);
  while (n) sink.Put(digits[--n]);
}
}  // namespace

bool FormatTextV(char* dest, size_t capacity, const char* format, va_list args) {
  if (capacity == 0) return false;
  Sink sink{dest, capacity, 0, true};
  for (const char* p = format; *p; ++p) {
    if (*p != '%') {
      sink.Put(*p);
      continue;
    }
    switch (*++p) {
      case 's': {
        const char* s = va_arg(args, const char*);
        while (s && *s) sink.Put(*s++);
        break;
      }
      case 'd': {
        const int v = va_arg(args, int);
        if (v < 0) sink.Put('-');
        PutUnsigned(sink, v < 0 ? 0u - unsigned(v) : unsigned(v));  // also right for the most negative int
        break;
      }
      case 'u':
        PutUnsigned(sink, va_arg(args, unsigned));
        break;
      case 'c':
        sink.Put(char(va_arg(args, int)));
        break;
      case '%':
        sink.Put('%');
        break;
      case 0:
        --p;  // a lone % at the end is dropped
        break;
      // An unknown conversion such as %x is written as it stands and takes no argument.
      default:
        sink.Put('%');
        sink.Put(*p);
        break;
    }
  }
  dest[sink.used] = 0;
  return sink.fits;
}

bool FormatText(char* dest, size_t capacity, const char* format, ...) {
  va_list args;
  va_start(args, format);
  bool fits = FormatTextV(dest, capacity, format, args);
  va_end(args);
  return fits;
}

int CompareNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    unsigned char x = (unsigned char)LowerAscii(*a), y = (unsigned char)LowerAscii(*b);
    // Bytes compare unsigned after folding, so a shorter text sorts first and bytes above 127 sort
    // after ASCII.
    if (x != y) return x < y ? -1 : 1;
    if (!x) return 0;
  }
}

static bool Contains(const char* haystack, const char* needle, bool ignoreCase) {
  // An empty needle is found in any haystack, even an empty one.
  if (!*needle) return true;
  for (; *haystack; ++haystack) {
    const char* h = haystack;
    const char* n = needle;
    while (*h && *n && (ignoreCase ? LowerAscii(*h) == LowerAscii(*n) : *h == *n)) ++h, ++n;
    if (!*n) return true;
  }
  return false;
}

bool ContainsNoCase(const char* haystack, const char* needle) { return Contains(haystack, needle, true); }
bool ContainsText(const char* haystack, const char* needle) { return Contains(haystack, needle, false); }

bool EndsWithChar(const char* text, char c) {
  size_t n = TextLength(text);
  return n > 0 && text[n - 1] == c;
}

template <class Char>
static size_t DropFinal(Char* path) {
  size_t n = 0;
  while (path[n]) ++n;
  // Drops even the backslash of a root, so "C:\" becomes "C:".
  if (n && path[n - 1] == Char('\\')) path[--n] = 0;
  return n;
}

const char* LastPathPart(const char* path) {
  const char* part = path + TextLength(path);
  while (part > path && !IsPathSeparator(part[-1])) --part;
  return part;
}

size_t DropFinalBackslash(char* path) { return DropFinal(path); }
size_t DropFinalBackslash(wchar_t* path) { return DropFinal(path); }

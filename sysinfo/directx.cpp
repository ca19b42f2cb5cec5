#include "sysinfo/directx.h"

#include "base/ui_text.h"
#include "platform/text.h"

uint32_t gDirectXPacked;

void ComposeDirectXRefusal(const char* sentence, char* text, size_t capacity) {
  FormatText(text, capacity, "%s, %s", sentence, Text(DirectXTooOld));
}

uint32_t PackDirectXVersion(uint32_t major, uint32_t minor, char letter) {
  uint32_t packed = ((major * 256) + minor) * 256;
  char lower = LowerAscii(letter);
  if (lower >= 'a' && lower <= 'z') packed += uint32_t(lower - 'a' + 1);
  return packed;
}

void FormatDirectXVersion(uint32_t major, uint32_t minor, char letter, char* text, int capacity) {
  if (!text || capacity <= 0) return;
  char lower = LowerAscii(letter);
  // A NUL letter (an empty letter string from the diagnostics) formats like no letter.
  if (lower == ' ' || lower == 0) FormatText(text, size_t(capacity), "%u.%u", major, minor);
  else FormatText(text, size_t(capacity), "%u.%u%c", major, minor, lower);
  text[capacity - 1] = 0;  // a cut text still ends inside the buffer
}

namespace {
constexpr uint64_t Version(uint64_t a, uint64_t b, uint64_t c, uint64_t d) {
  return (a << 48) | (b << 32) | (c << 16) | d;
}

// One row of the file table: the file, the lowest version for a file of major part 4 (or of any major
// part when the row has no second bound), the lowest for major part 5, and the version it stands for.
struct FileCheck {
  const char* file;
  uint64_t least;        // 0: any readable version
  uint64_t leastMajor5;  // 0: the row does not split by major part
  uint32_t major;
  uint32_t minor;
  char letter;
};

const FileCheck kFileChecks[] = {
    {"\\ddraw.dll", Version(4, 2, 0, 95), 0, 1, 0, ' '},
    {"\\ddraw.dll", Version(4, 3, 0, 1096), 0, 2, 0, ' '},
    {"\\ddraw.dll", Version(4, 4, 0, 68), 0, 3, 0, ' '},
    {"\\d3drg8x.dll", Version(4, 4, 0, 70), 0, 3, 0, 'a'},
    {"\\ddraw.dll", Version(4, 5, 0, 155), 0, 5, 0, ' '},
    {"\\ddraw.dll", Version(4, 6, 0, 318), 0, 6, 0, ' '},
    {"\\ddraw.dll", Version(4, 6, 0, 436), 0, 6, 1, ' '},
    {"\\dplayx.dll", Version(4, 6, 3, 518), 0, 6, 1, 'a'},
    {"\\ddraw.dll", Version(4, 7, 0, 700), 0, 7, 0, ' '},
    {"\\dinput.dll", Version(4, 7, 0, 716), 0, 7, 0, 'a'},
    {"\\ddraw.dll", Version(4, 8, 0, 400), Version(5, 1, 2258, 400), 8, 0, ' '},
    {"\\d3d8.dll", Version(4, 8, 1, 881), Version(5, 1, 2600, 881), 8, 1, ' '},
    {"\\d3d8.dll", Version(4, 8, 1, 901), Version(5, 1, 2600, 901), 8, 1, 'a'},
    {"\\mpg2splt.ax", Version(6, 3, 1, 885), 0, 8, 1, 'b'},
    {"\\dpnet.dll", Version(4, 9, 0, 134), Version(5, 2, 3677, 134), 8, 2, ' '},
    {"\\d3d9.dll", 0, 0, 9, 0, ' '},
};

bool Holds(const FileCheck& check, uint64_t version) {
  if (!check.leastMajor5) return version >= check.least;
  uint64_t majorPart = version >> 48;
  return (majorPart == 4 && version >= check.least) || (majorPart == 5 && version >= check.leastMajor5);
}
}  // namespace

void InferVersionFromFileTable(const char* systemFolder, FileVersionReader read, void* context,
                               uint32_t* major, uint32_t* minor, char* letter) {
  *major = 0;
  *minor = 0;
  *letter = ' ';
  for (const FileCheck& check : kFileChecks) {
    char path[kPathSize];
    if (!CopyText(path, sizeof path, systemFolder) || !AppendText(path, sizeof path, check.file)) continue;
    uint64_t version = 0;
    if (!read(path, &version, context)) continue;
    // Every check that holds overwrites the answer: the last one that holds wins.
    if (Holds(check, version)) {
      *major = check.major;
      *minor = check.minor;
      *letter = check.letter;
    }
  }
}

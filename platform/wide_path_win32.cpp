#include "platform/wide_path.h"

#include <cwchar>

#include "platform/text.h"

bool WidenPath(const char* path, wchar_t* wide) {
  int n = MultiByteToWideChar(CP_ACP, 0, path, -1, wide, int(kWidePathSize));
  if (n <= 0) wide[0] = 0;
  return n > 0;
}

bool NarrowPath(const wchar_t* wide, char* path) {
  // UTF-8 takes no best-fit flag. Whatever the code page, the text must give the same name back, or it
  // names another file (or none): a character it cannot spell, a lone surrogate.
  const DWORD flags = GetACP() == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  int n = WideCharToMultiByte(CP_ACP, flags, wide, -1, path, int(kPathSize), nullptr, nullptr);
  wchar_t back[kPathSize];
  const bool same = n > 0 && MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, path, -1, back, int(kPathSize)) > 0 &&
                    wcscmp(back, wide) == 0;
  if (!same) path[0] = 0;
  return same;
}

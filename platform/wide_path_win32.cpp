#include "platform/wide_path.h"

bool WidenPath(const char* path, wchar_t* wide) {
  int n = MultiByteToWideChar(CP_ACP, 0, path, -1, wide, int(kWidePathSize));
  if (n <= 0) wide[0] = 0;
  return n > 0;
}

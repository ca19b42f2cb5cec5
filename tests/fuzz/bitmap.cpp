// libFuzzer target: any bytes as a bitmap resource, loaded, expanded, turned grey and revealed.
#include <cstdint>

#include "platform/bitmap_image.h"
#include "platform/host_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResetHostRecord();
  ImageRecord colour{}, display{};
  if (LoadBitmapBytes(data, uint32_t(size), &colour) && LoadBitmapBytes(data, uint32_t(size), &display)) {
    MakeGreyImage(&display);
    RevealRows(colour, &display, 0, display.height);
  }
  FreeImage(&colour);
  FreeImage(&display);
  return 0;
}

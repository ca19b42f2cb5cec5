// The bitmap resources of the program's own module, and the two copies of the background picture.
#include <windows.h>

#include "base/setup_kind.h"
#include "platform/bitmap_image.h"
#include "platform/file_access.h"
#include "platform/message_box.h"
#include "platform/process_state.h"

bool LoadBitmapImage(int resourceId, ImageRecord* image) {
  HRSRC found = FindResourceA(gInstance, MAKEINTRESOURCEA(resourceId), MAKEINTRESOURCEA(2));  // RT_BITMAP
  if (!found) return false;
  HGLOBAL loaded = LoadResource(gInstance, found);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) return false;
  return LoadBitmapBytes(data, SizeofResource(gInstance, found), image);
}

bool LoadBackgroundImages(int resourceId, ImageRecord* colour, ImageRecord* display) {
  LoadBitmapImage(resourceId, colour);
  LoadBitmapImage(resourceId, display);
  // The setup programs start grey and regain colour while copying; the uninstaller shows colour.
  ImageRecord* grey = kSetupKind == Uninstaller ? colour : display;
  if (!MakeGreyImage(grey))
    ShowMessageBox(gBackgroundWindow,
                   "Unable to make a monochrome bitmap, the bitmap is not paletted or 24 bits per pixel.", MB_ICONERROR);
  return true;
}

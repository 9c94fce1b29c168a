/*
 * Loads a named bitmap as a DIB section, taking it from the resource library when that holds the
 * name, else from the executable.
 */
#include "wizard/Bitmaps.h"

HBITMAP LoadBitmapByName(const char* name, HMODULE resourceModule) {
  if (name == nullptr || *name == '\0') return nullptr;
  if (resourceModule != nullptr && FindResourceA(resourceModule, name, MAKEINTRESOURCEA(2)) != nullptr) {
    HBITMAP bitmap = static_cast<HBITMAP>(LoadImageA(resourceModule, name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (bitmap != nullptr) return bitmap;
  }
  // Also reached when the library holds the name but loading it from there fails.
  return static_cast<HBITMAP>(LoadImageA(GetModuleHandleA(nullptr), name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
}

// Bitmaps of the user interface are resources loaded by name: from the
// family's resource library when it holds one of that name, else from the
// program's own resources.
#pragma once

#include <windows.h>

// The bitmap (owned by the caller), or null when neither module holds it.
HBITMAP LoadBitmapByName(const char* name, HMODULE resourceModule);

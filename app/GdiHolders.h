// Owners of GDI objects, so that every path deletes them.
#pragma once

#include "profile/Win32Holders.h"

#include <windows.h>

// A GDI object of one kind (HBRUSH, HBITMAP, HFONT, HPEN).
template <typename Handle>
struct GdiObjectTraits {
  using Type = Handle;
  static Type Invalid() { return nullptr; }
  static bool IsValid(Type h) { return h != nullptr; }
  static void Close(Type h) { DeleteObject(h); }
};

using UniqueBrush = UniqueResource<GdiObjectTraits<HBRUSH>>;
using UniqueBitmap = UniqueResource<GdiObjectTraits<HBITMAP>>;
using UniqueFont = UniqueResource<GdiObjectTraits<HFONT>>;

// An owner of a print spooler handle (OpenPrinter, AddPrinter), closed on every path.
#pragma once

#include "profile/Win32Holders.h"

#include <windows.h>
#include <winspool.h>

struct PrinterHandleTraits {
  using Type = HANDLE;
  static Type Invalid() { return nullptr; }
  static bool IsValid(Type h) { return h != nullptr; }
  static void Close(Type h) { ClosePrinter(h); }
};

using UniquePrinter = UniqueResource<PrinterHandleTraits>;

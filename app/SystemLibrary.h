// System libraries that are not known DLLs, loaded from the system directory
// by their full path.
//
// The loader looks for every library a program imports statically in the
// program's own folder first, unless the system maps it itself (the known
// DLLs). A medium copied into a downloads folder may lie beside any file, so
// the program and the family's libraries import statically only known DLLs
// and reach every other system library through the tables declared here:
// one table per library (app/*Imports.cpp), loaded the first time one of
// its functions is called and kept until the process ends.
//
// A table defines the import slot (__imp__Name@N) and the direct symbol
// (_Name@N) of each of its functions, so callers keep calling the functions
// by their usual names; the linker takes these definitions instead of the
// import library, which is not linked any more. When the library or the
// function is missing, the call returns the function's failure result and
// sets the last error to the load error or ERROR_PROC_NOT_FOUND.
#pragma once

#include <windows.h>

// Loads the library of that file name from the system directory by its full
// path; its own dependencies are searched in the system directory too.
// Null with the last error set when it cannot be loaded.
HMODULE LoadSystemLibrary(const char* name);

// One system library, loaded once.
class CSystemLibrary {
 public:
  explicit CSystemLibrary(const char* name);
  CSystemLibrary(const CSystemLibrary&) = delete;
  CSystemLibrary& operator=(const CSystemLibrary&) = delete;

  // The address of the export, or null.
  FARPROC Find(const char* function) const;
  // What a missing function reports: the load error of the library, or
  // ERROR_PROC_NOT_FOUND when the library was loaded.
  DWORD MissingError() const { return m_module != nullptr ? ERROR_PROC_NOT_FOUND : m_loadError; }

 private:
  HMODULE m_module = nullptr;
  DWORD m_loadError = ERROR_SUCCESS;
};

// The table's library: HALVORN_SYSTEM_LIBRARY(Accessor, "file.dll").
#define HALVORN_SYSTEM_LIBRARY(accessor, file)            \
  namespace {                                             \
  const CSystemLibrary& accessor() {                      \
    static const CSystemLibrary library(file); /* once */ \
    return library;                                       \
  }                                                       \
  }

// One function of the table: the library's accessor, result type, name,
// size of the arguments in bytes (the N of Name@N), parameters, arguments,
// and the failure result, which may use `error` (the code just set as the
// last error).
#define HALVORN_SYSTEM_FUNCTION(accessor, ret, name, bytes, params, args, fallback)                                    \
  namespace {                                                                                                          \
  ret WINAPI Call_##name params {                                                                                      \
    static const auto function = reinterpret_cast<decltype(&::name)>(reinterpret_cast<void*>(accessor().Find(#name))); \
    if (function == nullptr) {                                                                                         \
      const DWORD error = accessor().MissingError();                                                                   \
      SetLastError(error);                                                                                             \
      (void)error;                                                                                                     \
      return fallback;                                                                                                 \
    }                                                                                                                  \
    return function args;                                                                                              \
  }                                                                                                                    \
  }                                                                                                                    \
  extern "C" {                                                                                                         \
  void* ImportSlot_##name __asm__("__imp__" #name "@" #bytes) = reinterpret_cast<void*>(&Call_##name);                 \
  }                                                                                                                    \
  __asm__(".text\n.globl _" #name "@" #bytes "\n_" #name "@" #bytes ":\n\tjmp *__imp__" #name "@" #bytes "\n");

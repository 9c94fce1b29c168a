/*
 * Binds each system function in the table to a slot at run time and gives each one a wrapper that
 * falls back when the slot is empty. Load loads the seven libraries in the order of the Library
 * enum, then resolves every row and SetupCloseInfFile by name. Unload clears the slots before it
 * frees the modules, so no slot outlives its library. Has finds a slot by comparing names.
 * SharedApiFunctions loads one instance for the whole process on first use.
 */
#include "app/APIFunction.h"

#include "app/SystemLibrary.h"

#include <cstdio>
#include <cstring>

namespace {

// Indexed by the Library enum, so the order here must match kMpr through kAdvapi32.
const char* const kLibraryNames[CAPIFunction::kLibraryCount] = {
    "MPR.dll", "Msimg32.dll", "Kernel32.dll", "User32.dll", "SetupAPI.dll", "Netapi32.dll", "ADVAPI32.dll",
};

void TraceMissing(const char* name) {
  char text[128];
  // snprintf cuts a long name short to fit the 128 bytes rather than overrunning them.
  std::snprintf(text, sizeof text, "GetProcAddress (%s) fail!!\n", name);
  OutputDebugStringA(text);
}

template <typename Pointer>
void Resolve(HMODULE library, const char* name, Pointer& slot) {
  // A library that failed to load gives a null slot without calling GetProcAddress. The cast
  // through void* turns the FARPROC into the slot's exact pointer type.
  slot = library != nullptr ? reinterpret_cast<Pointer>(reinterpret_cast<void*>(GetProcAddress(library, name)))
                            : nullptr;
}

}  // namespace

CAPIFunction::CAPIFunction() = default;

CAPIFunction::~CAPIFunction() { Unload(); }

bool CAPIFunction::Load() {
  // Unloading first lets a second Load free the modules of the first one.
  Unload();
  for (int i = 0; i < kLibraryCount; ++i) m_libraries[i] = LoadSystemLibrary(kLibraryNames[i]);
#define HALVORN_API_RESOLVE(lib, ret, name, params, args, fallback) Resolve(m_libraries[lib], #name, m_##name);
  HALVORN_API_FUNCTIONS(HALVORN_API_RESOLVE)
#undef HALVORN_API_RESOLVE
  Resolve(m_libraries[kSetupApi], "SetupCloseInfFile", m_SetupCloseInfFile);
  // The result is always true: a missing library or export shows only as a null slot, which Has
  // reports.
  return true;
}

void CAPIFunction::Unload() {
// Slots are cleared before FreeLibrary, so no slot is left pointing into an unloaded module.
#define HALVORN_API_CLEAR(lib, ret, name, params, args, fallback) m_##name = nullptr;
  HALVORN_API_FUNCTIONS(HALVORN_API_CLEAR)
#undef HALVORN_API_CLEAR
  m_SetupCloseInfFile = nullptr;
  for (HMODULE& library : m_libraries) {
    if (library != nullptr) FreeLibrary(library);
    library = nullptr;
  }
}

// A name that matches no entry gives false, as does null.
bool CAPIFunction::Has(const char* name) const {
  if (name == nullptr) return false;
#define HALVORN_API_HAS(lib, ret, fn, params, args, fallback) \
  if (std::strcmp(name, #fn) == 0) return m_##fn != nullptr;
  HALVORN_API_FUNCTIONS(HALVORN_API_HAS)
#undef HALVORN_API_HAS
  if (std::strcmp(name, "SetupCloseInfFile") == 0) return m_SetupCloseInfFile != nullptr;
  return false;
}

#define HALVORN_API_DEFINE(lib, ret, name, params, args, fallback) \
  ret CAPIFunction::name params const {                            \
    if (m_##name == nullptr) {                                     \
      TraceMissing(#name);                                         \
      return (ret)(fallback);                                      \
    }                                                              \
    return m_##name args;                                          \
  }
// Expands to one wrapper definition per row. The fallback is cast to the row's result type, for
// example INVALID_HANDLE_VALUE to HINF.
HALVORN_API_FUNCTIONS(HALVORN_API_DEFINE)
#undef HALVORN_API_DEFINE

void CAPIFunction::SetupCloseInfFile(HINF inf) const {
  if (m_SetupCloseInfFile == nullptr) {
    TraceMissing("SetupCloseInfFile");
    return;
  }
  m_SetupCloseInfFile(inf);
}

const CAPIFunction& SharedApiFunctions() {
  static CAPIFunction api;
  // A local static is initialised once, so Load runs only on the first call, even when several
  // threads make that call at once.
  static const bool loaded = api.Load();
  (void)loaded;
  return api;
}

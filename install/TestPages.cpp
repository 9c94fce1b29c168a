/*
 * Prints a test page for the three test-page commands through the helper library's functions. When
 * a function reports -1, it falls back to the system's own test page, which is reached through
 * printui.dll's PrintUIEntryW or shell32.dll's SHInvokePrinterCommandA, depending on the OS
 * family. Each library is loaded for the call and held by UniqueLibrary until the call returns.
 */
#include "install/TestPages.h"

#include "app/HelperLibraries.h"
#include "app/InstallEnv.h"
#include "app/Log.h"
#include "app/SystemLibrary.h"
#include "app/WinApp.h"
#include "install/CommandStruct.h"
#include "profile/Registry.h"
#include "profile/Win32Holders.h"

#include <cstdio>
#include <vector>

namespace {

using PrintUIEntry = void(WINAPI*)(HWND, HINSTANCE, LPCWSTR, int);
using InvokePrinterCommand = BOOL(WINAPI*)(HWND, UINT, LPCSTR, LPCSTR, BOOL);
constexpr UINT kPrintActionTestPage = 4;  // PRINTACTION_TESTPAGE

template <typename Function>
Function Export(HMODULE module, const char* name) {
  // GetProcAddress gives null for a missing export; the result is cast through void* to the
  // requested function type.
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

std::wstring Widen(const std::string& text) {
  // With -1 as the input length, the first call returns the size needed including the terminator;
  // the second call fills the buffer.
  const int length = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
  // A conversion failure gives an empty string.
  if (length <= 0) return std::wstring();
  std::vector<wchar_t> wide(static_cast<size_t>(length));
  MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), length);
  return std::wstring(wide.data());
}

}  // namespace

bool CTestPages::Print(Kind kind, const CMD_STRUCT& command) const {
  CWaitCursor wait;
  // result starts at -1, so a kind that matches no case also falls back to the system page.
  int result = -1;
  switch (kind) {
    case kTextPage:
      result = m_helpers.PrintTestPage(command.param1, command.param2, command.param3, m_helpers.ResourcePath().c_str(),
                                       command.param4);
      break;
    case kMetaPage:
      result = m_helpers.MetaTestPage(command.param1, command.param2);
      break;
    case kPrnPage:
      result = m_helpers.PrintPrnFile(command.param1, command.param2);
      break;
  }
  // Only an exact -1 triggers the fallback, and the fallback's result is not used, so Print
  // returns true in every case.
  if (result == -1) PrintSystemTestPage(command.param1);
  return true;
}

bool CTestPages::PrintSystemTestPage(const std::string& printer) const {
  std::string name = printer;
  if (name.empty()) {
    // With no printer given, the name comes from Default_Printer under the Installing key; if that
    // read fails, the empty name is still used.
    char stored[CRegistry::kMaxString] = {};
    if (CRegistry::GetValue(m_env.InstallingKey().c_str(), "Default_Printer", stored, HKEY_LOCAL_MACHINE) ==
        ERROR_SUCCESS)
      name = stored;
  }
  m_env.Log().Write("Print the system test page [%s]", name.c_str());

  // The OS family value 17 takes the PrintUI entry; every other family takes the shell32 route.
  if (m_env.Os().family == 17) {
    UniqueLibrary printUi(LoadSystemLibrary("printui.dll"));
    const auto entry = printUi ? Export<PrintUIEntry>(printUi.get(), "PrintUIEntryW") : nullptr;
    if (entry == nullptr) {
      m_env.Log().Write("Call PrintUIEntryW ==> NULL");
      return false;
    }
    char line[CRegistry::kMaxString + 16];
    // The command line is /k /n"<name>"; a name too long for the buffer is cut off by snprintf.
    std::snprintf(line, sizeof line, "/k /n\"%s\"", name.c_str());
    entry(m_owner, GetModuleHandleA(nullptr), Widen(line).c_str(), SW_SHOWNORMAL);
    return true;
  }
  UniqueLibrary shell(LoadSystemLibrary("shell32.dll"));
  const auto invoke = shell ? Export<InvokePrinterCommand>(shell.get(), "SHInvokePrinterCommandA") : nullptr;
  if (invoke == nullptr) {
    m_env.Log().Write("Call SHInvokePrinterCommandA ==> NULL");
    return false;
  }
  // The results of entry and invoke are ignored, so true here means only that the function was
  // found.
  invoke(m_owner, kPrintActionTestPage, name.c_str(), nullptr, TRUE);
  return true;
}

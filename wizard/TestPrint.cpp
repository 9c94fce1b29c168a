/*
 * Builds and runs the interpreter command that prints a test page on the printer the host names.
 * The page type and its keys come from the page's CDlgInfo. When helpers are given, Print waits
 * for the device to appear and runs a diagnosis command before the print command.
 */
#include "wizard/TestPrint.h"

#include "app/HelperLibraries.h"
#include "app/InstallEnv.h"
#include "app/WinApp.h"
#include "profile/Mbcs.h"
#include "profile/TextUtil.h"
#include "wizard/DlgInfo.h"
#include "wizard/PageHost.h"

namespace {

constexpr UINT kConnectMessageStyle = MB_OKCANCEL | MB_ICONEXCLAMATION;  // 0x31
constexpr DWORD kPortBuffer = 260;

}  // namespace

// Trims first and then compares without case, so a value written as "Prn" inside quotes gives
// kPrinterFile.
CTestPrint::Type CTestPrint::TypeOf(std::string text) {
  TrimChars(text, " \"\t");
  if (mbcs::EqualNoCase(text.c_str(), "WMF")) return kMetafile;
  if (mbcs::EqualNoCase(text.c_str(), "PRN")) return kPrinterFile;
  return kStandardPage;
}

std::string CTestPrint::Key(const char* key) const {
  std::string value;
  m_info.Lookup(key, value, false);
  return value;
}

CTestPrint::Type CTestPrint::PageType() const { return TypeOf(Key("TEST_PAGE_TYPE")); }

// The device counts as connected when at least one port is reported; the call's return value is
// not looked at.
bool CTestPrint::DeviceConnected(CHelperLibraries& helpers) const {
  char ports[kPortBuffer] = {};
  DWORD count = 0;
  helpers.GetDevicePort(m_env.Manufacturer().c_str(), m_env.Model().c_str(), m_env.VidPid().c_str(), ports, &count);
  return count >= 1;
}

bool CTestPrint::Print(CHelperLibraries* helpers) const {
  const std::string printer = m_host.TestPagePrinter();
  const Type type = PageType();
  CommandText command;
  command.params[0] = printer;
  if (type == kStandardPage) {
    command.type = "CT_PRINT_TEST_PAGE";
    command.params[1] = Key("TESTPAGE_STRING");
    command.params[2] = Key("TESTPAGE_URL");
    command.params[3] = Key("TESTPAGE_BITMAP");
  } else {
    command.type = type == kMetafile ? "CT_PRINT_META_TEST_PAGE" : "CT_PRINT_PRN_TEST_PAGE";
    command.params[1] = Key("TESTPAGE_FILE");
  }
  if (helpers != nullptr) {
    const std::string connect = Key("DEVICE_CONNECT_MSG");
    // Asks again each time the device is still missing. Any answer other than 1 (OK) ends Print
    // with false before anything is printed.
    while (!DeviceConnected(*helpers)) {
      if (m_host.ShowMessage(connect.c_str(), nullptr, kConnectMessageStyle) != 1) return false;
    }
  }
  CWaitCursor wait;
  if (helpers != nullptr) {
    CommandText diagnosis;
    diagnosis.type = "CT_DIAGNOSIS";
    diagnosis.params[0] = printer;
    m_host.RunPageCommand(diagnosis);
  }
  m_host.RunPageCommand(command);
  return true;
}

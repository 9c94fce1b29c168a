// CTestPrint: the test page that the finish and test-print pages print for
// the printer of this run, of the kind TEST_PAGE_TYPE names, through the
// interpreter's test-page commands.
#pragma once

#include <windows.h>

#include <string>

class CInstallEnv;
class CDlgInfo;
class CPageHost;
class CHelperLibraries;

class CTestPrint {
 public:
  enum Type { kStandardPage = 0, kPrinterFile = 1, kMetafile = 2 };

  // TEST_PAGE_TYPE without blanks, double quotes and tabs: "WMF" a metafile,
  // "PRN" a printer file, anything else the standard test page.
  static Type TypeOf(std::string text);

  // Keys from the page's section (own, then base).
  CTestPrint(const CInstallEnv& env, const CDlgInfo& info, CPageHost& host) : m_env(env), m_info(info), m_host(host) {}

  Type PageType() const;
  // Prints the test page; with helpers, first waits for the printer to be
  // connected (asking the user with DEVICE_CONNECT_MSG) and runs the
  // diagnosis. False only when the user gave up waiting.
  bool Print(CHelperLibraries* helpers) const;

 private:
  std::string Key(const char* key) const;
  bool DeviceConnected(CHelperLibraries& helpers) const;

  const CInstallEnv& m_env;
  const CDlgInfo& m_info;
  CPageHost& m_host;
};

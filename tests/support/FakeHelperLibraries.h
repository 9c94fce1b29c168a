// A helper-library table of the test's own: the network calls return what
// the test scripts and write down what they were given; every other call
// returns its library's fallback, as when the library is missing.
#pragma once

#include "app/HelperLibraries.h"

#include <windows.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace testing_support {

// Stands in for the helper libraries with no module loaded. The network calls append a text to
// calls and answer from the public fields, which a test sets before the code under test runs; the
// other calls record nothing and answer a fixed value.
class FakeHelperLibraries : public CHelperLibraries {
 public:
  // One network printer as the set-IP library reports it.
  struct NetPrinter {
    // Copied into bytes 7 to 46 of its record and cut at 40 bytes, so a name of exactly 40 bytes
    // ends up with no terminating NUL.
    std::string name;
    // Bytes 47 to 52 of the record; the three addresses that follow take bytes 53, 57 and 61, four
    // bytes each.
    BYTE mac[6];
    BYTE ip[4];
    BYTE mask[4];
    BYTE gateway[4];
  };
  // Answer of MyGetPrinterDesc for one address.
  struct Description {
    // Returned as it stands; the text is copied into the caller's buffer whatever this value is.
    DWORD result;
    std::string text;
  };

  // --- scripted answers
  std::vector<NetPrinter> netPrinters;
  // Returned only when GetNetPrinter gets a buffer and a nonzero size; the sizing call always
  // returns 0.
  DWORD netPrinterResult = 0;                       // of the call with a buffer
  // Lets a test report a count other than the records written, e.g. 5 when the buffer held only 2.
  DWORD reportedCount = 0;                          // when not 0: the count the call with a buffer reports
  // An address without an entry gets 4096, and its description buffer is left as it was.
  std::map<std::string, Description> descriptions;  // by address; others do not answer (4096)
  BOOL devicePortResult = FALSE;
  // Written to *portCount as it stands, whether or not it matches the names in devicePorts.
  DWORD devicePortCount = 0;
  // Exactly size() bytes reach the caller, with no terminator added, so any closing NUL must be
  // part of the string itself.
  std::string devicePorts;  // packed names, each NUL-terminated
  int setNetworkPortResult = 1;
  // When 0, MyGetIPX leaves the caller's address buffer untouched.
  int getIpxResult = 1;
  std::string ipx = "00000000:0000C0A80001";
  DWORD setIpResult = 0;

  // --- what was asked
  std::vector<std::string> calls;      // "Function(arg,arg,...)" in order
  // Kept apart from calls so a test can check the size passed to each call, which is 0 for a
  // sizing call.
  std::vector<DWORD> netPrinterSizes;  // the size of each GetNetPrinter call
  // The publicOid argument of each MyGetPrinterDesc call, in call order.
  std::vector<int> usePublicOid;

  // Counts the recorded calls that begin with prefix: "MyGetIPX(" counts every such call, while
  // "GetNetPrinter(0)" counts only the calls made with a size of 0.
  int Count(const std::string& prefix) const {
    int n = 0;
    for (const std::string& call : calls)
      if (call.compare(0, prefix.size(), prefix) == 0) ++n;
    return n;
  }

  // No library module is loaded, and every path getter below returns the same empty string.
  HMODULE Module(Library) const override { return nullptr; }
  const std::string& ResourcePath() const override { return m_empty; }
  const std::string& NetworkPath() const override { return m_empty; }
  const std::string& UninstallerPath() const override { return m_empty; }
  const std::string& OpenHelperPath() const override { return m_empty; }
  PFN_DoRemoteInstall DoRemoteInstallFunction() const override { return nullptr; }

  BOOL GetDevicePort(const char* mfg, const char* mdl, const char* vidpid, char* ports, DWORD* portCount) override {
    calls.push_back(std::string("GetDevicePort(") + mfg + "," + mdl + "," + vidpid + ")");
    std::memcpy(ports, devicePorts.data(), devicePorts.size());
    *portCount = devicePortCount;
    return devicePortResult;
  }
  // From here to DiagnosisEx the calls record nothing and return fixed values: FALSE or 0 for
  // most, -1 for the two test-page calls, and 1 for printing and diagnosis.
  BOOL StartPreventPnP(const char*) override { return FALSE; }
  BOOL EndPreventPnP(const char*) override { return FALSE; }
  BOOL RemoveHardwareWizardDialog() override { return FALSE; }
  BOOL MySetForegroundNHWdDialog() override { return FALSE; }
  BOOL SystemRefresh(const char*, const char*) override { return FALSE; }
  BOOL RemoveUnknownDev(const char*, const char*) override { return FALSE; }
  int MyGetDeviceIDFromPort(const char*, char*) override { return 0; }
  int SaveFile(const char*, const char*, int) override { return 0; }
  int DoRemoteInstall(REMOTE_INSTALL_PARAM*) override { return 0; }
  int MyInstall(HWND, const char*, const char*, int) override { return 0; }
  int MyCreateShortCut(HWND, const char*, const char*) override { return 0; }
  int PrintTestPage(const char*, const char*, const char*, const char*, const char*) override { return -1; }
  int MetaTestPage(const char*, const char*) override { return -1; }
  int PrintPrnFile(const char*, const char*) override { return 1; }
  int Diagnosis(const char*, const char*, const char*, const char*) override { return 1; }
  int DiagnosisEx(const char*, const char*, const char*, const char*, int) override { return 1; }
  // Records the address and the OID flag before the lookup, so an address that does not answer
  // still shows in calls.
  DWORD MyGetPrinterDesc(const char* ip, char* description, int publicOid) override {
    calls.push_back(std::string("MyGetPrinterDesc(") + ip + ")");
    usePublicOid.push_back(publicOid);
    auto found = descriptions.find(ip);
    if (found == descriptions.end()) return 4096;
    // At most 16383 characters plus a NUL are written to description.
    lstrcpynA(description, found->second.text.c_str(), 16384);
    return found->second.result;
  }
  int MyGetIPX(const char* ip, char* address) override {
    calls.push_back(std::string("MyGetIPX(") + ip + ")");
    if (getIpxResult != 0) lstrcpyA(address, ipx.c_str());
    return getIpxResult;
  }
  int Preinstall(const char*, HWND) override { return -1; }
  int MySetNetworkPort(const char* port, const char* ip, const char* monitor, const char* monitorFile,
                       const char* mutexName, int standardMonitor) override {
    calls.push_back(std::string("MySetNetworkPort(") + port + "," + ip + "," + monitor + "," + monitorFile + "," +
                    mutexName + "," + std::to_string(standardMonitor) + ")");
    return setNetworkPortResult;
  }
  // Records all eight arguments in order and answers with the same setNetworkPortResult as
  // MySetNetworkPort.
  int MySetNetworkPortEx(const char* port, const char* ip, const char* mac, const char* ipxAddress, const char* monitor,
                         const char* monitorFile, const char* mutexName, int standardMonitor) override {
    calls.push_back(std::string("MySetNetworkPortEx(") + port + "," + ip + "," + mac + "," + ipxAddress + "," +
                    monitor + "," + monitorFile + "," + mutexName + "," + std::to_string(standardMonitor) + ")");
    return setNetworkPortResult;
  }
  // Always answers 1, since no field scripts this result.
  int MyDelNetworkPort(const char* port, const char* mutexName, int standardMonitor) override {
    calls.push_back(std::string("MyDelNetworkPort(") + port + "," + mutexName + "," + std::to_string(standardMonitor) +
                    ")");
    return 1;
  }
  DWORD GetDiskFreeSpaceHV(const char*) override { return 0; }
  // Records the arguments in the order they are given (ip, gateway, mask, mac) and answers
  // setIpResult.
  DWORD SetIP(const char* ip, const char* gateway, const char* mask, const char* mac) override {
    calls.push_back(std::string("SetIP(") + ip + "," + gateway + "," + mask + "," + mac + ")");
    return setIpResult;
  }
  // Without a buffer: the number of printers; with one: 65-byte records.
  DWORD GetNetPrinter(void* records, DWORD* size, DWORD* count) override {
    // *size is read before anything else, so size must point at a valid DWORD even on the sizing
    // call.
    netPrinterSizes.push_back(*size);
    calls.push_back("GetNetPrinter(" + std::to_string(*size) + ")");
    // Sizing call: a null buffer or a zero size gets the full scripted count and a result of 0,
    // and netPrinterResult is not used.
    if (records == nullptr || *size == 0) {
      *count = static_cast<DWORD>(netPrinters.size());
      return 0;
    }
    auto* bytes = static_cast<BYTE*>(records);
    size_t n = 0;
    for (const NetPrinter& printer : netPrinters) {
      // Only whole records are written. With *size 130 and three printers, two records fit (2 ×
      // 65); for the third, 3 × 65 = 195 exceeds 130, so the loop stops.
      if ((n + 1) * 65 > *size) break;
      BYTE* record = bytes + n * 65;
      std::memset(record, 0xEE, 65);  // the bytes the program must not read as text
      // Zeroes the name field first so that a shorter name is padded with NULs.
      std::memset(record + 7, 0, 40);
      std::memcpy(record + 7, printer.name.data(), printer.name.size() < 40 ? printer.name.size() : 40);
      std::memcpy(record + 47, printer.mac, 6);
      std::memcpy(record + 53, printer.ip, 4);
      std::memcpy(record + 57, printer.mask, 4);
      std::memcpy(record + 61, printer.gateway, 4);
      ++n;
    }
    *count = reportedCount != 0 ? reportedCount : static_cast<DWORD>(n);
    return netPrinterResult;
  }

 private:
  // The one empty string that every path getter returns by reference; it lives as long as the
  // object does.
  std::string m_empty;
};

}  // namespace testing_support

// CNetPrinterInfo: the network side of printer setup.
//
// Holds what NETWORK_PRINTER_INFO says about the network model and its
// messages (COMMON_MESSAGES); searches the network (set-IP library) and the
// local ports (utility library) for printers of this model; checks the
// printer at an address; makes TCP/IP ports through the network library and
// local ports for shared printers; and keeps the list of the network ports it
// made under "<Installing key>\Port" so that they can be removed again.
//
// Risky calls (helper libraries, spooler, network connection) run under the
// fault guard: a fault is logged and turns into a failure. Message boxes go
// through one replaceable function; with logged messages (a silent run)
// nothing is shown and a question is answered No.
#pragma once

#include "install/NetworkPorts.h"
#include "printer/NetworkSetup.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

class CInstallEnv;
class CHelperLibraries;
class CMyPrinter;
class CLog;

class CNetPrinterInfo : public CNetworkSetup, public CNetworkPorts {
 public:
  static constexpr int kMaxIdStrings = 10;
  static constexpr DWORD kRecordSize = 65;  // one record of GetNetPrinter
  static constexpr size_t kDescriptionSize = 16384;
  static constexpr size_t kLocalPortsSize = 16384;
  static constexpr const char* kDefaultMutexName = "QuillsetMutex";

  // Shows a message box: owner, text, caption, MB_ flags; the answer.
  using MessageFunction = std::function<int(HWND owner, const char* text, const char* caption, UINT type)>;
  enum ServiceAction { kQueryService, kStopService, kStartService };
  // Service control: 0 or a system error; the service's state in *state.
  using ServiceControl = std::function<DWORD(ServiceAction action, const char* name, DWORD* state)>;
  // Adds the network connection to a shared printer: 0 or a system error.
  using ConnectFunction = std::function<DWORD(HWND owner, const char* unc)>;

  CNetPrinterInfo(CInstallEnv& env, CHelperLibraries& helpers, CMyPrinter& printers);
  CNetPrinterInfo(const CNetPrinterInfo&) = delete;
  CNetPrinterInfo& operator=(const CNetPrinterInfo&) = delete;

  // NETWORK_PRINTER_INFO of the configuration (again).
  void ReadSettings();
  // The fixed messages of COMMON_MESSAGES in the current language (again).
  void ReadMessages();

  void SetMessageFunction(MessageFunction show) { m_show = std::move(show); }
  void SetServiceControl(ServiceControl control) { m_service = std::move(control); }
  void SetConnectFunction(ConnectFunction connect) { m_connect = std::move(connect); }
  // A run without windows: messages go to the log, questions are answered No.
  void SetMessagesLogged(bool logged) { m_messagesLogged = logged; }

  // CNetworkSetup
  void SetOwner(HWND owner) override { m_owner = owner; }
  bool SearchPrinter() override;
  const std::vector<NET_PRINTER_ENTRY>& Entries() const override { return m_entries; }
  int NetworkCount() const override { return m_networkCount; }
  int TotalCount() const override { return static_cast<int>(m_entries.size()); }
  bool Matched() const override { return m_matched; }
  int CheckIP(const char* ip, bool showMessages, bool quiet) override;
  bool CreateTCPIPPort(const char* port, const char* ip, const char* mac) override;
  bool SetTCPIPPort(const char* ip, const char* port, bool quiet) override;
  bool CreatePortForEntry(int index, std::string& port) override;
  bool ConnectUNC(const char* unc) override;
  bool SetPrinterIP(const char* mac, const char* ip, const char* mask, const char* gateway) override;
  // CNetworkSetup and CNetworkPorts
  void DeleteNetworkPorts() override;

  // kUncSameModel when the shared printer's driver is ours, kUncOtherModel
  // when it is another, kUncError when it cannot be read.
  int CheckUNCPort(const char* unc);
  // The installed name of the first printer record, when that record names
  // a printer.
  bool GetPrinterDriverName(std::string& name) const;
  // Appends a port to the registry list.
  void RecordNetworkPort(const char* port);
  // The registry list, in order.
  std::vector<std::string> RecordedPorts() const;
  // The key of the registry list.
  std::string PortListKey() const;
  // The local port named after a shared printer, the way the system family
  // makes it (15: AddPortExW, 17: the Local Port monitor; others: none).
  // *faulted (when given) tells a fault from a failure.
  bool AddLocalPort(const char* unc, int family, bool* faulted = nullptr);
  // Four numbers separated by points.
  static bool IsIPText(const char* text);

  // The settings.
  const std::vector<std::string>& IdStrings() const { return m_idStrings; }
  const std::string& MonitorFile() const { return m_monitorFile; }
  const std::string& MonitorName() const { return m_monitorName; }
  const std::string& SnmpFile() const { return m_snmpFile; }
  const std::vector<std::string>& CopySections() const { return m_copySections; }
  const std::string& MutexName() const { return m_mutexName; }
  // No monitor of our own: the system's standard TCP/IP monitor.
  bool StandardMonitor() const { return m_monitorFile.empty(); }
  // A fixed message by its key ("FIXED_IP_ERROR" ...); "" for another key.
  std::string Message(const char* key) const;

 private:
  // The fixed messages by key.
  enum MessageId { kUncErrorMessage, kIpErrorMessage, kNotMatchedMessage, kMonitorErrorMessage, kMessageCount };

  void ClearList();
  // The network part of the search: records of the set-IP library.
  void SearchNetwork();
  // The local part: ports where the utility library finds this model.
  void SearchLocal();
  void AddRecord(const BYTE* record, int index);
  void CopyMonitorFiles();
  // Adds the network connection: 0 connected, 85 already there, else the error.
  // *faulted is set when the call faulted.
  DWORD AddConnection(const char* unc, bool* faulted);
  // The warning box of a message with its one "%s" filled.
  void ShowWarning(MessageId id, const char* argument);
  // The Yes/No question of a message; true for Yes.
  bool AskYesNo(MessageId id, const char* argument);
  int Show(const std::string& text, UINT type, int loggedAnswer);

  CInstallEnv& m_env;
  CHelperLibraries& m_helpers;
  CMyPrinter& m_printers;
  CLog& m_log;
  HWND m_owner = nullptr;
  MessageFunction m_show;
  ServiceControl m_service;
  ConnectFunction m_connect;
  bool m_messagesLogged = false;

  std::vector<std::string> m_idStrings;
  std::string m_monitorFile;
  std::string m_monitorName;
  std::string m_snmpFile;
  std::vector<std::string> m_copySections;
  std::string m_mutexName;
  std::string m_messages[kMessageCount];

  std::vector<NET_PRINTER_ENTRY> m_entries;
  int m_networkCount = 0;
  bool m_matched = false;
};

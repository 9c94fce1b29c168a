/*
 * Runs an install or an uninstall with no windows. Each run builds a SilentInterpreter, a command
 * operator whose host runs no page and logs every message, and joins it to the item list until the
 * run returns. Install loads the items, copies files, sets the command-line port and runs each
 * checked item. It then either takes everything back through the Installing history or moves that
 * history to the installed one. Uninstall runs each installed item and deletes everything only
 * when none failed.
 */
#include "setup/SilentRun.h"

#include "app/InstallEnv.h"
#include "app/Log.h"
#include "fileops/CopyFile.h"
#include "fileops/InstallHistory.h"
#include "install/CmdOperator.h"
#include "install/CommandStruct.h"
#include "install/InstallRun.h"
#include "install/ItemList.h"
#include "install/PrinterTable.h"
#include "printer/NetPrinterInfo.h"
#include "profile/Registry.h"
#include "setup/ExitCodes.h"

#include <memory>

namespace {

// The interpreter's host in a run without windows: no page, no message box.
class CSilentHost : public CCommandHost {
 public:
  explicit CSilentHost(CLog& log) : m_log(log) {}
  HWND WizardWindow() const override { return nullptr; }
  HWND BackgroundWindow() const override { return nullptr; }
  bool RunModalPage(const char*) override { return false; }
  bool ToggleObjects(const char*) override { return false; }
  void RefreshPages() override {}
  // Every message is logged and answered with the same fixed value, 2, whatever buttons or title
  // it asked for.
  int ShowMessage(const char* text, const char*, UINT) override {
    m_log.Write("Silent run, message not shown: %s", text != nullptr ? text : "");
    return 2;
  }
  void Quit(int) override {}

 private:
  CLog& m_log;
};

// The run's interpreter, joined to the item list while it lives.
struct SilentInterpreter {
  // Fields are built in declaration order. Host and buffer come before commands, which takes both,
  // so reordering the fields would hand the operator an unbuilt host or a null buffer.
  SilentInterpreter(CInstallEnv& env, CHelperLibraries& helpers, CItemList& items, CPrinterTable& printers)
      : host(env.Log()), buffer(std::make_unique<CMD_STRUCT>()), commands(env, helpers, host, *buffer), list(items) {
    commands.SetItems(&items, &printers);
    items.SetCommandRunner(&commands);
  }
  // The body runs before the fields are destroyed, so the list is unhooked while the operator
  // still exists.
  ~SilentInterpreter() { list.SetCommandRunner(nullptr); }
  CSilentHost host;
  std::unique_ptr<CMD_STRUCT> buffer;
  CCmdOperator commands;
  CItemList& list;
};

}  // namespace

bool CSilentRun::MakeCommandLineIPPort(const std::string& address, std::string& port) {
  if (m_network == nullptr) return false;
  // The name is written before any check, so on a false return port already holds IP_ plus the
  // address.
  port = "IP_" + address;
  // Nobody is there to answer a message: each goes to the log.
  m_network->SetMessagesLogged(true);
  m_network->ReadSettings();
  m_network->ReadMessages();
  // Only the no-answer result stops here; any other result goes on to make the port.
  if (m_network->CheckIP(address.c_str(), false, true) == kCheckIpNoAnswer) return false;
  return m_network->CreateTCPIPPort(port.c_str(), address.c_str(), "");
}

void CSilentRun::ApplyCommandLinePort() {
  if (!m_env.CommandLinePort() || m_env.Port().empty()) return;
  std::string port = m_env.Port();
  // A value starting with a digit is taken as an address, the same rule CommandLinePortName uses.
  if (port[0] >= '0' && port[0] <= '9') {
    const std::string address = port;
    // On failure the command-line port is dropped: the flag is cleared, the default port is
    // restored, and every printer's port is set with the second argument false.
    if (!MakeCommandLineIPPort(address, port)) {
      // The printers keep the port their installers give them.
      m_env.Log().Write("Set Printer Port : no TCP/IP port for [%s], the printers keep their port", address.c_str());
      m_env.SetCommandLinePort(false);
      m_env.SetPort(m_env.DefaultPort().c_str());
      m_printers.SetAllPorts(m_env.Port().c_str(), false);
      return;
    }
    m_env.SetIP(address.c_str());
    m_env.SetPort(port.c_str());
    m_env.SetNetworkPort(true);
  }
  m_env.Log().Write("Set Printer Port : %s", port.c_str());
  m_printers.SetAllPorts(port.c_str(), true);
}

int CSilentRun::Install(bool reinstall) {
  SilentInterpreter interpreter(m_env, m_helpers, m_items, m_printers);
  CCmdOperator& commands = interpreter.commands;
  const std::string copyKey = m_env.InstallingKey() + "\\CopyFiles";
  // A run that ends without an installation takes back what it made, the
  // destination that start-up created among it.
  CInstallHistory history(&m_env.Log());
  // undo takes back what the Installing history recorded, deletes the Installing key and passes
  // the code through, so every early return is written as return undo(code).
  auto undo = [&](int code) {
    history.Uninstall(m_env.InstallingHistoryKey().c_str());
    CRegistry::DeleteKey(m_env.InstallingKey().c_str(), false, HKEY_LOCAL_MACHINE);
    return code;
  };
  commands.SendCommand("CT_SET_INST_TYPE", "SILENT_INST");
  if (!m_items.Load("ITEM_INFO")) {
    m_env.Log().Write("Initialize installed item information fail");
    return undo(kExitNoValidItem);
  }
  if (m_items.GetCount() == 0) {
    m_env.Log().Write("There is no valid item!!!");
    return undo(kExitNoValidItem);
  }
  m_items.FillPrinterTable(true);
  commands.SendCommand("CT_WRITE_ITEM_INFO");

  // A product without copy sections has no copy list: nothing to copy.
  if (CRegistry::KeyExists(copyKey.c_str()) && !CCopyFile(m_env.InstallingHistoryKey(), &m_env.Log()).CopyAll(copyKey.c_str()))
    return undo(kExitCopyFailed);
  // 3 is the reinstall mode in the numbering of setup/StartSection.h.
  if (reinstall) CRegistry::SetValue(m_env.InstallingKey().c_str(), "Setup_Type", 3u, HKEY_LOCAL_MACHINE);
  // The port is set after the copy and before any item runs.
  ApplyCommandLinePort();

  CInstallRun run(m_env, m_items, m_helpers, m_printers);
  int chosen = 0;
  int failed = 0;
  for (int index = 0; index < m_items.GetCount(); ++index) {
    if (!m_items.GetItem(index)->checked) continue;
    ++chosen;
    const bool succeeded = run.RunItem(index, m_items.GetItemName(index));
    run.RecordResult(index, succeeded, true);
    if (!succeeded) ++failed;
  }
  // An item counts only if it is checked and flagged installed after the loop, so one success
  // among several failures is enough.
  bool anyInstalled = false;
  for (int index = 0; index < m_items.GetCount(); ++index)
    if (m_items.GetItem(index)->checked && m_items.GetItem(index)->installed) anyInstalled = true;
  for (int n = 0; n < m_items.FailureCount(); ++n)
    m_env.Log().Write("Install fail [%s]", m_items.FailureDisplayName(n).c_str());
  // Example: two items chosen and both failing give kExitItemsFailed with rollback; nothing
  // checked gives kExitNoValidItem; three chosen with one failing go on to kExitSomeItemsFailed.
  if (!anyInstalled) {
    m_env.Log().Write("Silent installation: no item was installed, the run is taken back");
    return undo(chosen == 0 ? kExitNoValidItem : kExitItemsFailed);
  }
  commands.SendCommand("CT_INSTALL_UPDATE");
  // What this run made joins the installed history before its key goes:
  // the uninstall removes it from there.
  MoveHistory(m_env.InstallingHistoryKey().c_str(), m_env.InstalledHistoryKey().c_str());
  CRegistry::DeleteKey(m_env.InstallingKey().c_str(), false, HKEY_LOCAL_MACHINE);
  return failed > 0 ? kExitSomeItemsFailed : kExitSuccess;
}

int CSilentRun::Uninstall() {
  SilentInterpreter interpreter(m_env, m_helpers, m_items, m_printers);
  CCmdOperator& commands = interpreter.commands;
  commands.SendCommand("CT_SET_INST_TYPE", "SILENT_INST");
  // A load failure returns before Setup_Type is written and leaves the Installing key in place.
  if (!m_items.Load("ITEM_INFO")) {
    m_env.Log().Write("Initialize installed item information fail");
    return kExitNoValidItem;
  }
  CRegistry::SetValue(m_env.InstallingKey().c_str(), "Setup_Type", 2u, HKEY_LOCAL_MACHINE);
  m_items.FillPrinterTable(false);
  commands.SendCommand("CT_WRITE_ITEM_INFO");
  CInstallRun run(m_env, m_items, m_helpers, m_printers);
  int failed = 0;
  for (int index = 0; index < m_items.GetCount(); ++index) {
    if (!m_items.GetItem(index)->installed) continue;
    const bool succeeded = run.RunItem(index, m_items.GetItemName(index));
    run.RecordResult(index, succeeded, true);
    if (!succeeded) ++failed;
  }
  // CT_DELETE_ALL follows only when every uninstall succeeded; the Installing key is deleted
  // either way.
  if (failed == 0) commands.SendCommand("CT_DELETE_ALL");
  CRegistry::DeleteKey(m_env.InstallingKey().c_str(), false, HKEY_LOCAL_MACHINE);
  return failed == 0 ? kExitSuccess : kExitUninstallFailed;
}

// The printer settings pages in a real wizard, on a printer table of the
// test's own. Message boxes are recorded by the test wizard, not shown.
#pragma once

#include "printer/DefaultPrinterPage.h"
#include "printer/MyPrinter.h"
#include "printer/SetPrinterPage.h"
#include "printer/TestPrinters.h"
#include "wizard/WizardFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace testing_support {

// Page factory handed to the wizard. For the two printer settings templates it builds a page bound
// to the printer table and OS identity held here, and for any other template it returns null. It
// keeps references to env and printers, so both must outlive it; the fixture's TearDown resets it
// before the printer table.
class SettingsPages : public CPageFactory {
 public:
  SettingsPages(const CInstallEnv& env, CMyPrinter& printers, std::string itemRoot, const OsIdentity* os)
      : m_env(env), m_printers(printers), m_itemRoot(std::move(itemRoot)), m_os(os) {}
  // The lambda captures its own copy of the item root, so page item paths are built without
  // reaching back into this factory: item 3 under root R gives R\Item3.
  std::unique_ptr<CScriptDlg> MakePage(int templateNumber, CPageHost& host, HWND parent) override {
    if (templateNumber == CSetPrinterPage::kTemplate) {
      const std::string root = m_itemRoot;
      CSetPrinterPage::Services services{m_printers,
                                         [root](int item) { return root + "\\Item" + std::to_string(item); }, m_os};
      return std::make_unique<CSetPrinterPage>(m_env, host, parent, services);
    }
    if (templateNumber == CDefaultPrinterPage::kTemplate)
      return std::make_unique<CDefaultPrinterPage>(m_env, host, parent,
                                                   CDefaultPrinterPage::Services{m_printers, m_os});
    return nullptr;
  }
  // No item is ever reported as checked by this factory.
  std::vector<std::string> CheckedItemNames() const override { return {}; }

 private:
  const CInstallEnv& m_env;
  CMyPrinter& m_printers;
  std::string m_itemRoot;
  // May be null (Begin's default) and is passed unchanged to both pages.
  const OsIdentity* m_os;
};

class SettingsPageTest : public WizardTest {
 protected:
  // The wizard on config with a table of sources: the page on show.
  CScriptDlg* Begin(const std::string& config, const std::vector<PRINTER_SOURCE>& sources,
                    const OsIdentity* os = nullptr) {
    // When the configuration does not start, the wizard stays null and Begin returns null before
    // any printer table or factory is built.
    Start(config);
    if (wizard == nullptr) return nullptr;
    // The table needs the environment that Start creates, so it is made after Start; records are
    // added in the order given.
    printers = std::make_unique<CMyPrinter>(*env, externals);
    for (const PRINTER_SOURCE& source : sources) printers->AddRecord(source);
    pages = std::make_unique<SettingsPages>(*env, *printers, key.Path("Items"), os);
    // The factory is installed before the start page is shown, so that first page already comes
    // from it.
    wizard->SetPageFactory(pages.get());
    return ShowStartPage();
  }
  void TearDown() override {
    // The wizard and interpreter go first, then the factory that refers to the printer table, then
    // the table. The test printers and their driver are deleted next, and the environment they
    // were all built on is stopped last.
    interpreter.reset();
    wizard.reset();
    pages.reset();
    printers.reset();
    testPrinters.reset();
    StopEnvironment();
  }
  // Dispatches every message queued for this thread, so notifications the pages post are handled
  // before a test checks the result.
  static void Pump() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
  // Installed and printer name are the same. The inf path is derived from the item, so item 2
  // gives C:\drv\2.inf; an empty share name is the default.
  static PRINTER_SOURCE Source(int item, const std::string& name, const char* shareName = "",
                               bool makeDefault = false) {
    PRINTER_SOURCE source;
    source.itemIndex = item;
    source.installedName = name;
    source.printerName = name;
    source.shareName = shareName;
    source.makeDefault = makeDefault;
    source.infPath = "C:\\drv\\" + std::to_string(item) + ".inf";
    return source;
  }
  PRINTER_RECORD Record(int index) const {
    PRINTER_RECORD record;
    printers->GetRecord(index, record);
    return record;
  }
  // Text longer than 511 characters comes back cut to 511.
  static std::string Text(HWND window) {
    char text[512] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
  }
  // Replaces an edit's text as typing would: the edit tells its parent.
  static void Type(HWND edit, const char* text) {
    // Selecting from 0 to -1 selects all of the text, so the replacement takes the place of
    // everything already in the edit.
    SendMessageA(edit, EM_SETSEL, 0, -1);
    SendMessageA(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text));
  }
  // BM_CLICK makes the button act as if clicked, so its parent gets the same notification a user's
  // click sends.
  static void Click(HWND button) { SendMessageA(button, BM_CLICK, 0, 0); }
  static bool Checked(HWND button) { return SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }
  // The page change may arrive as a posted message, so the queue is pumped before the current
  // page's section is compared with NORMAL.DONE.
  bool Moved() {
    Pump();
    return wizard->CurrentPage() != nullptr && wizard->CurrentPage()->SectionName() == "NORMAL.DONE";
  }

  std::unique_ptr<CMyPrinter> printers;
  std::unique_ptr<SettingsPages> pages;
  // Each fixture object makes its own set, and TearDown deletes them before the environment stops.
  std::unique_ptr<TestPrinters> testPrinters = std::make_unique<TestPrinters>();
};

}  // namespace testing_support

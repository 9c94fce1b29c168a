// CPageHost: what a page and its objects need from the wizard that holds
// them.
#pragma once

#include "wizard/ObjectRecord.h"

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

class CPageHost {
 public:
  virtual ~CPageHost() = default;
  // Posts a command to the wizard's interpreter.
  virtual void PostPageCommand(const CommandText& command) = 0;
  // The family's resource library, or null: where bitmaps are looked for first.
  virtual HMODULE ResourceModule() const = 0;
  // Display names of the items chosen for this run, in item-list order.
  virtual std::vector<std::string> CheckedItemNames() const = 0;
  // The program's message box owned by the wizard: 1 for its first button,
  // 2 for its second; a null or empty caption is the program name.
  virtual int ShowMessage(const char* text, const char* caption, UINT style) = 0;
  // Makes directory the run's destination (what the destination box chose).
  virtual void SetDestination(const char* directory) = 0;
  // Runs a command at once, for a page that needs its result or its effect
  // before it goes on; false without an interpreter.
  virtual bool RunPageCommand(const CommandText& command) = 0;
  // The end command of the start section (else the one of the setup type).
  virtual void RunEndCommand() = 0;
  // The printer a test page goes to: the one this run installed, else the
  // run's default printer; empty when neither is known.
  virtual std::string TestPagePrinter() const = 0;
};

class CScriptDlg;

// Makes the pages whose behaviour lives above the wizard (items,
// installation, printers, devices); the application object provides it.
class CPageFactory {
 public:
  virtual ~CPageFactory() = default;
  // A page of the template's type, or null when the type is none of the
  // factory's (the wizard then makes a page of its own).
  virtual std::unique_ptr<CScriptDlg> MakePage(int templateNumber, CPageHost& host, HWND parent) = 0;
  // Display names of the items chosen for this run.
  virtual std::vector<std::string> CheckedItemNames() const = 0;
  // The first printer this run installed; empty when none (or unknown).
  virtual std::string InstalledPrinterName() const { return std::string(); }
};

// The two sides of the link between the wizard and the command interpreter.
//
// The interpreter lies above the wizard: it reaches the wizard only through
// CCommandHost (so that it also runs without windows: silent runs, tests),
// and the wizard reaches it only through CCommandRunner. The application
// object makes both and joins them.
#pragma once

#include <windows.h>

// What the interpreter needs from the wizard and the application.
class CCommandHost {
 public:
  virtual ~CCommandHost() = default;
  // The wizard window; null in a silent run (page commands then do nothing).
  virtual HWND WizardWindow() const = 0;
  // The background window, null when there is none.
  virtual HWND BackgroundWindow() const = 0;
  // Shows a page as a modal dialog; false when no page of that name can be made.
  virtual bool RunModalPage(const char* name) = 0;
  // Shows or hides objects of the current page; false when no page is current.
  virtual bool ToggleObjects(const char* names) = 0;
  // Every page again in the current language.
  virtual void RefreshPages() = 0;
  // The program's message box: 1 for its first button, 2 for its second;
  // a null or empty caption is the program name.
  virtual int ShowMessage(const char* text, const char* caption, UINT style) = 0;
  // Ends the message loop; the program's exit code.
  virtual void Quit(int exitCode) = 0;
};

// What the wizard asks of the interpreter.
class CCommandRunner {
 public:
  virtual ~CCommandRunner() = default;
  // Reads the cancel type of the configuration, once the wizard window exists.
  virtual void ReadCancelType() = 0;
  // Runs a command now; its result.
  virtual bool SendCommand(const char* type, const char* p1 = nullptr, const char* p2 = nullptr,
                           const char* p3 = nullptr, const char* p4 = nullptr, const char* p5 = nullptr) = 0;
  // Posts a command to the wizard window, to run when its message arrives.
  virtual bool PostCommand(const char* type, const char* p1 = nullptr, const char* p2 = nullptr,
                           const char* p3 = nullptr, const char* p4 = nullptr, const char* p5 = nullptr) = 0;
  // Runs the record that a posted-command message carries (its lParam).
  virtual bool RunPostedCommand(LPARAM record) = 0;
};

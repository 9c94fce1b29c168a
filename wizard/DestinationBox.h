// CDestinationBox: the child dialog that a DEST_DIR. object places on a page
// (template 147). It shows the destination directory and lets the user
// browse for another one; its icon, description, path and browse button are
// laid out from the object's section.
#pragma once

#include "app/Wnd.h"

#include <windows.h>

#include <functional>
#include <string>

class CInstallEnv;
class CPageHost;

class CDestinationBox : public CDialog {
 public:
  static constexpr int kTemplate = 147;
  static constexpr int kDescriptionId = 1002;
  static constexpr int kPathId = 1066;
  static constexpr int kBrowseId = 1067;
  static constexpr int kIconId = 1068;

  // Asks for a folder: true and folder filled when the user chose one.
  using FolderChooser = std::function<bool(HWND owner, const std::string& title, std::string& folder)>;

  CDestinationBox(const CInstallEnv& env, CPageHost& host, std::string section);

  // The box as a child of page, placed and laid out from its section.
  bool Create(HWND page);
  // Replaces the system's folder browser (tests choose without it).
  void SetFolderChooser(FolderChooser chooser) { m_chooser = std::move(chooser); }
  // The browse button's work: ask, and take a non-empty folder as the destination.
  void Browse();
  const std::string& Section() const { return m_section; }

 protected:
  bool OnInitDialog() override;
  bool OnCommand(WORD id, WORD code, HWND control) override;
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;

 private:
  void Layout();
  void ShowDestination();

  const CInstallEnv& m_env;
  CPageHost& m_host;
  std::string m_section;
  FolderChooser m_chooser;
};

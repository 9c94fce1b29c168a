// CSearchAnimation: the small window ("SEARCH_AVI.") shown over a page while
// it searches for printers. Its section's SEARCH_AVI key names an object
// section whose NAME is the video and whose POSITION places the 100 x 30
// animation (centred without one); the video plays from its first frame to
// its last, again and again, while the window is shown.
#pragma once

#include "wizard/ScriptDlg.h"

#include <windows.h>

#include <string>

class CSearchAnimation : public CScriptDlg {
 public:
  static constexpr int kTemplate = 140;
  static constexpr int kAnimationId = 1046;
  static constexpr int kAnimationWidth = 100;
  static constexpr int kAnimationHeight = 30;

  CSearchAnimation(const CInstallEnv& env, CPageHost& host, HWND parent);

  bool Create(HWND parent) override;
  // Shows the window centred over window (in its parent's coordinates)
  // and starts the video; Hide stops it.
  void ShowOver(HWND window);
  void Hide();

  HWND Animation() const { return m_animation; }
  // The video file as resolved; empty when the section names none.
  const std::string& Video() const { return m_video; }
  bool VideoOpened() const { return m_opened; }

 protected:
  bool OnInitDialog() override;

 private:
  void CreateAnimation();

  HWND m_animation = nullptr;
  std::string m_video;
  bool m_opened = false;
};

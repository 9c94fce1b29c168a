/*
 * Shows a dialog that plays a configured video while a printer search runs. Create registers the
 * animation control class before the dialog is made, OnInitDialog adds the control, and ShowOver
 * and Hide start and stop playback around each search. Without a video, or when it fails to open,
 * the dialog still shows but nothing plays.
 */
#include "printer/SearchAnimation.h"

#include "app/InstallEnv.h"
#include "app/Log.h"

#include <commctrl.h>

CSearchAnimation::CSearchAnimation(const CInstallEnv& env, CPageHost& host, HWND parent)
    : CScriptDlg(env, host, parent, kTemplate) {}

bool CSearchAnimation::Create(HWND parent) {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_ANIMATE_CLASS};
  InitCommonControlsEx(&controls);
  return CScriptDlg::Create(parent);
}

bool CSearchAnimation::OnInitDialog() {
  const bool result = CScriptDlg::OnInitDialog();
  CreateAnimation();
  return result;
}

void CSearchAnimation::CreateAnimation() {
  std::string object;
  POINT position = {0, 0};
  bool placed = false;
  if (m_info.Lookup("SEARCH_AVI", object, false) && !object.empty()) {
    const CScriptProfile& config = m_env.ConfigProfile();
    std::string name;
    if (config.GetString(object.c_str(), "NAME", name) && !name.empty())
      m_video = m_env.ResolvePath(name.c_str(), false);
    placed = config.GetPoint(object.c_str(), "POSITION", &position);
  }
  // Without a POSITION in the SEARCH_AVI object, the control is centred in the dialog's client
  // area.
  if (!placed) {
    RECT client;
    GetClientRect(Handle(), &client);
    position.x = (client.right - kAnimationWidth) / 2;
    position.y = (client.bottom - kAnimationHeight) / 2;
  }
  m_animation =
      CreateWindowExA(0, ANIMATE_CLASSA, "", WS_CHILD | WS_VISIBLE | ACS_TRANSPARENT | ACS_CENTER, position.x,
                      position.y, kAnimationWidth, kAnimationHeight, Handle(),
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(kAnimationId)), GetModuleHandleA(nullptr), nullptr);
  // m_opened stays false without a control or a video, so ShowOver and Hide never send it play or
  // stop.
  if (m_animation == nullptr || m_video.empty()) return;
  m_opened = SendMessageA(m_animation, ACM_OPENA, 0, reinterpret_cast<LPARAM>(m_video.c_str())) != 0;
  if (!m_opened) m_env.Log().Write("Open AVI file fail [%s]", m_video.c_str());
}

void CSearchAnimation::ShowOver(HWND window) {
  RECT over;
  GetWindowRect(window, &over);
  // The target's screen rectangle is turned into the coordinates of this dialog's parent, where
  // SetWindowPos places it; a target from 100 to 500 and an own width of 200 give left = 100 +
  // (400 - 200) / 2 = 200.
  MapWindowPoints(HWND_DESKTOP, GetParent(Handle()), reinterpret_cast<POINT*>(&over), 2);
  RECT own;
  GetWindowRect(Handle(), &own);
  const int width = own.right - own.left;
  const int height = own.bottom - own.top;
  const int left = over.left + ((over.right - over.left) - width) / 2;
  const int top = over.top + ((over.bottom - over.top) - height) / 2;
  SetWindowPos(Handle(), HWND_TOP, left, top, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
  EnableWindow(Handle(), TRUE);
  // From the first frame to the last, again and again.
  if (m_opened) SendMessageA(m_animation, ACM_PLAY, static_cast<WPARAM>(-1), MAKELPARAM(0, 0xFFFF));
  UpdateWindow(Handle());
}

void CSearchAnimation::Hide() {
  if (m_opened) SendMessageA(m_animation, ACM_STOP, 0, 0);
  ShowWindow(Handle(), SW_HIDE);
}

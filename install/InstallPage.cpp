/*
 * Runs the chosen items on one worker thread and the finishing step on a second while the page
 * shows progress. OnShow resets the display and starts RunMain, which runs each checked item
 * through m_run and reports with WM_USER_ITEM_STATUS; OnMessage turns those reports into the
 * OnItemStarted, OnItemResult and OnItemsDone hooks, OnItemsDone starts FinishMain, and its
 * WM_USER_FINISH_DONE leads to OnFinished and the next script command. m_workers counts live
 * workers and m_closing tells the workers and the message handler to stop. The result page draws a
 * result list and a smoothed progress bar; the status page draws configured lines with animated
 * icons.
 */
#include "install/InstallPage.h"

#include "app/InstallEnv.h"
#include "app/Log.h"
#include "app/PrivateMessages.h"
#include "app/WinApp.h"
#include "install/Item.h"
#include "install/ItemList.h"
#include "profile/TextUtil.h"

#include <commctrl.h>

CInstallPage::CInstallPage(CInstallEnv& env, CPageHost& host, HWND parent, int templateNumber, const Services& services,
                           bool setPrinterArguments)
    : CScriptDlg(env, host, parent, templateNumber),
      m_run(env, services.items, services.helpers, services.printers),
      m_services(services),
      m_setPrinterArguments(setPrinterArguments) {}

CInstallPage::~CInstallPage() { WaitForWorkers(); }

void CInstallPage::WaitForWorkers() {
  // Set first, so RunMain stops before its next item and FinishMain skips Finish.
  m_closing = true;
  // The workers report with SendMessage: the page keeps answering (and
  // ignores what they say) until they are gone.
  while (m_workers.load() > 0) {
    HANDLE threads[2];
    DWORD count = 0;
    if (m_runThread) threads[count++] = m_runThread.get();
    if (m_finishThread) threads[count++] = m_finishThread.get();
    // With no thread handle there is nothing to wait on, so the loop ends instead of spinning on
    // the count.
    if (count == 0) break;
    WaitStepWithMessages(threads, count, 100);
  }
}

std::string CInstallPage::PageText(const char* key, const char* fallback, const std::string& name) const {
  std::string text;
  if (!m_info.Lookup(key, text, false)) text = fallback;
  // Without the key the fallback is used, so PageText("STR_INSTALLING", "%s", "Driver") then gives
  // just "Driver".
  return ReplaceEveryPlaceholder(text, name);
}

void CInstallPage::OnShow(const std::string& parameter) {
  CScriptDlg::OnShow(parameter);
  if (IsRunning()) return;  // shown again while its run goes on
  if (HWND wizard = GetParent(Handle())) RedrawWindow(wizard, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  const int steps = m_run.CheckedCount() + 1;  // the last step is the finishing phase
  if (m_env.Options().deviceInstall && m_services.startPnPWatch) m_services.startPnPWatch();
  // The display is reset before the worker exists, so no report can reach it first.
  OnRunStarting(steps);
  // The count goes up before the thread starts, so IsRunning is already true and the worker's own
  // decrement can never come first; it is taken back when creation fails.
  ++m_workers;
  m_runThread.reset(CreateThread(nullptr, 0, &CInstallPage::RunMain, this, 0, nullptr));
  if (!m_runThread) {
    --m_workers;
    m_env.Log().WriteError(GetLastError(), "Create install thread error!!");
    // Nothing was installed: every chosen item failed.
    for (int index = 0; index < Items().GetCount(); ++index)
      if (Items().GetItem(index)->checked) OnItemResult(index, false);
    // The posted kAllDone still leads to the finishing step, so the page moves on as after a
    // normal run.
    PostMessageA(Handle(), WM_USER_ITEM_STATUS, kAllDone, 0);
  }
}

DWORD WINAPI CInstallPage::RunMain(void* self) {
  auto* page = static_cast<CInstallPage*>(self);
  CItemList& items = page->Items();
  HWND window = page->Handle();
  bool first = true;
  // m_closing is read before each item, so a closing page stops the run between items, not within
  // one.
  for (int index = 0; index < items.GetCount() && !page->m_closing; ++index) {
    const CItem* item = items.GetItem(index);
    if (item == nullptr || !item->checked) continue;
    // With printer arguments each item sends its own kStarted with its index; otherwise only the
    // first item sends one, with index 0, and the page moves its lines on from the results.
    if (page->m_setPrinterArguments) {
      items.SetPrinterArgument(index);
      SendMessageA(window, WM_USER_ITEM_STATUS, kStarted, index);
    } else if (first) {
      // The status lines start once; each result moves them on.
      SendMessageA(window, WM_USER_ITEM_STATUS, kStarted, 0);
    }
    first = false;
    const bool succeeded = page->m_run.RunItem(index, item->displayName);
    // SendMessage blocks until the page has handled the result, so each result is recorded before
    // the next item starts.
    SendMessageA(window, WM_USER_ITEM_STATUS, succeeded ? kSucceeded : kFailed, index);
  }
  // Posted, not sent, so the worker can end without waiting for the page; the count drops only
  // after every report is out.
  PostMessageA(window, WM_USER_ITEM_STATUS, kAllDone, 0);
  --page->m_workers;
  return 0;
}

bool CInstallPage::StartFinishing() {
  ++m_workers;
  m_finishThread.reset(CreateThread(nullptr, 0, &CInstallPage::FinishMain, this, 0, nullptr));
  if (m_finishThread) return true;
  --m_workers;
  OutputDebugStringA("Creat thread error!!");
  return false;
}

DWORD WINAPI CInstallPage::FinishMain(void* self) {
  auto* page = static_cast<CInstallPage*>(self);
  if (!page->m_closing) page->m_run.Finish(page->m_services.runner);
  PostMessageA(page->Handle(), WM_USER_FINISH_DONE, 0, 0);
  --page->m_workers;
  return 0;
}

bool CInstallPage::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
  switch (message) {
    case WM_USER_ITEM_STATUS:
      if (!m_closing) {
        const int index = static_cast<int>(lParam);
        if (wParam == kStarted) OnItemStarted(index);
        else if (wParam == kSucceeded || wParam == kFailed) OnItemResult(index, wParam == kSucceeded);
        else if (wParam == kAllDone) OnItemsDone();
      }
      result = 0;
      return true;
    case WM_USER_FINISH_DONE:
      if (!m_closing) OnFinished();
      result = 0;
      return true;
    case WM_TIMER:
      if (!m_closing) OnTimer(wParam);
      result = 0;
      return true;
    default:
      return CScriptDlg::OnMessage(message, wParam, lParam, result);
  }
}

// ---------------------------------------------------------------------------
// The result page.

bool CInstallResultPage::OnInitDialog() {
  m_results.Init(GetDlgItem(Handle(), kResultListId), m_env.Options().rightAlign);
  return CInstallPage::OnInitDialog();
}

void CInstallResultPage::InitFixedControls() {
  CInstallPage::InitFixedControls();
  ConfigureFixedControl("FIXED_STATIC_STATE", GetDlgItem(Handle(), kStateId), kFixedText);
  HWND list = GetDlgItem(Handle(), kResultListId);
  ConfigureFixedControl("FIXED_LIST_RESULT", list, kFixedList);
  // Column 0 is sized from its header text, or to the remaining width when it is the last column.
  if (list != nullptr) SendMessageA(list, LVM_SETCOLUMNWIDTH, 0, LVSCW_AUTOSIZE_USEHEADER);
  ConfigureFixedControl("PROGRESS_BAR", GetDlgItem(Handle(), kProgressId), kFixedPlain);
}

int CInstallResultPage::Position() const {
  return static_cast<int>(SendDlgItemMessageA(Handle(), kProgressId, PBM_GETPOS, 0, 0));
}

void CInstallResultPage::OnRunStarting(int steps) {
  m_results.Clear();
  // The bar's range is the smoother's kRange, so positions the smoother returns can be set
  // directly.
  SendDlgItemMessageA(Handle(), kProgressId, PBM_SETRANGE32, 0, CProgressSmoother::kRange);
  SendDlgItemMessageA(Handle(), kProgressId, PBM_SETPOS, 0, 0);
  m_smoother.Start(steps);
  SetDlgItemTextA(Handle(), kStateId, "");
  // Both timers run until OnFinished kills them: the bar moves every second and the list every 300
  // ms.
  SetTimer(Handle(), kProgressTimer, 1000, nullptr);
  SetTimer(Handle(), kListTimer, 300, nullptr);
}

void CInstallResultPage::OnItemStarted(int index) {
  const CItem* item = Items().GetItem(index);
  if (item == nullptr) return;
  SetDlgItemTextA(Handle(), kStateId, PageText("STR_INSTALLING", "%s", item->displayName).c_str());
  m_results.AddRunningRow(item->displayName);
}

void CInstallResultPage::OnItemResult(int index, bool succeeded) {
  const CItem* item = Items().GetItem(index);
  if (item == nullptr) return;
  const std::string text = PageText(succeeded ? "STR_COMPLETED" : "STR_FAIL", "%s", item->displayName);
  // The third argument is true here and false on the status page.
  m_run.RecordResult(index, succeeded, true);
  m_smoother.ItemDone(Position());
  // When no row is running, as when OnShow could not start the worker and reports every item
  // failed, a row is added first so the result has a place.
  if (m_results.CurrentRow() < 0) m_results.AddRunningRow(item->displayName);
  m_results.SetResult(text, succeeded);
}

void CInstallResultPage::OnItemsDone() {
  SetDlgItemTextA(Handle(), kStateId, PageText("STR_SYSTEMUPDATE", "STR_SYSTEMUPDATE").c_str());
  // If the finishing worker cannot start, the done message is posted at once so OnFinished still
  // runs.
  if (!StartFinishing()) PostMessageA(Handle(), WM_USER_FINISH_DONE, 0, 0);
}

void CInstallResultPage::OnFinished() {
  if (HWND wizard = GetParent(Handle())) SetForegroundWindow(wizard);
  SendDlgItemMessageA(Handle(), kProgressId, PBM_SETPOS, CProgressSmoother::kRange, 0);
  const std::string update = PageText("STR_SYSTEMUPDATE", "STR_SYSTEMUPDATE");
  m_results.AddRunningRow(update);
  m_results.SetResult(update, true);
  KillTimer(Handle(), kProgressTimer);
  KillTimer(Handle(), kListTimer);
  // Painting now makes the full bar and the last row visible before the sleep holds the thread.
  UpdateWindow(Handle());
  Sleep(1000);  // the full bar stays in sight a moment
  const int failures = Items().FailureCount();
  // The summary lists each failed item's display name under the STR_INST_ERROR text, and only when
  // showInstError is on.
  if (failures > 0 && m_env.Options().showInstError) {
    std::string summary = PageText("STR_INST_ERROR", "STR_INST_ERROR") + "\r\n\r\n";
    for (int n = 0; n < failures; ++n) summary += Items().FailureDisplayName(n) + "\r\n";
    m_host.ShowMessage(summary.c_str(), m_env.ProgramName().c_str(), MB_OK | MB_ICONEXCLAMATION);
  }
  RunNextCommand(true);
}

void CInstallResultPage::OnTimer(UINT_PTR id) {
  // The smoother gets the current position and returns the next, so the bar keeps moving between
  // results.
  if (id == kProgressTimer)
    SendDlgItemMessageA(Handle(), kProgressId, PBM_SETPOS, static_cast<WPARAM>(m_smoother.Tick(Position())), 0);
  else if (id == kListTimer) m_results.Tick();
}

// ---------------------------------------------------------------------------
// The status page.

CInstallStatusPage::~CInstallStatusPage() {
  WaitForWorkers();
  DestroyLines();
}

void CInstallStatusPage::InitFixedControls() {
  CInstallPage::InitFixedControls();
  ConfigureFixedControl("FIXED_CANCEL", GetDlgItem(Handle(), kCancelId), kFixedPlain);
  MakeLines();
}

void CInstallStatusPage::DestroyLines() {
  for (Line& line : m_lines) {
    if (line.text != nullptr) DestroyWindow(line.text);
    if (line.icon != nullptr) DestroyWindow(line.icon);
  }
  m_lines.clear();
  if (m_backBrush != nullptr) DeleteObject(m_backBrush);
  m_backBrush = nullptr;
}

void CInstallStatusPage::MakeLines() {
  DestroyLines();
  DWORD count = 0;
  if (!m_info.LookupNumber("NUM_OF_CONTENT", &count, false)) return;
  const CScriptProfile& config = m_env.ConfigProfile();
  auto lookup = [&](auto read) {
    // The page's own section is tried first, then its base section when it has one.
    return read(m_info.Section().c_str()) || (!m_info.BaseSection().empty() && read(m_info.BaseSection().c_str()));
  };
  DWORD colour = 0;
  if (lookup([&](const char* section) { return config.GetColour(section, "CONTENT_BK_COLOR", &colour); })) {
    m_background = static_cast<COLORREF>(colour);
    m_backBrush = CreateSolidBrush(m_background);
  }
  // At most 64 lines are made; NUM_OF_CONTENT 3 reads CONTENT_RECT_0 to CONTENT_RECT_2.
  for (DWORD i = 0; i < count && i < 64; ++i) {
    const std::string key = "CONTENT_RECT_" + std::to_string(i);
    RECT rect = {};
    Line line;
    if (lookup([&](const char* section) { return config.GetRect(section, key.c_str(), &rect); })) {
      line.text = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, rect.left, rect.top,
                                  rect.right - rect.left, rect.bottom - rect.top, Handle(), nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
      if (line.text != nullptr) SendMessageA(line.text, WM_SETFONT, SendMessageA(Handle(), WM_GETFONT, 0, 0), FALSE);
      line.icon = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_ICON, rect.left - 32, rect.top, 32, 32,
                                  Handle(), nullptr, GetModuleHandleA(nullptr), nullptr);
    }
    // A line whose rect is missing is still kept, without windows, so line k stays matched to the
    // k-th chosen item.
    m_lines.push_back(line);
    ShowIcon(m_lines.back(), kWaitingIcon);
  }
}

void CInstallStatusPage::ShowIcon(Line& line, int iconId) {
  line.iconId = iconId;
  // The id is kept even without an icon window, so LineIcon still reports it.
  if (line.icon == nullptr) return;
  // Shared icons belong to the module: nothing to free.
  HANDLE icon = LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(iconId), IMAGE_ICON, 32, 32, LR_SHARED);
  SendMessageA(line.icon, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
}

std::string CInstallStatusPage::LineText(int line) const {
  if (line < 0 || line >= LineCount() || m_lines[static_cast<size_t>(line)].text == nullptr) return std::string();
  char text[1024] = {};
  GetWindowTextA(m_lines[static_cast<size_t>(line)].text, text, sizeof text);
  return text;
}

int CInstallStatusPage::LineIcon(int line) const {
  return line >= 0 && line < LineCount() ? m_lines[static_cast<size_t>(line)].iconId : 0;
}

void CInstallStatusPage::OnRunStarting(int) {
  // Line k reports the k-th chosen item, under its display name.
  m_lineItems.clear();
  for (int index = 0; index < Items().GetCount(); ++index)
    if (Items().GetItem(index)->checked) m_lineItems.push_back(index);
  for (size_t k = 0; k < m_lines.size(); ++k) {
    Line& line = m_lines[k];
    line.done = false;
    const std::string label = k < m_lineItems.size() ? Items().GetItem(m_lineItems[k])->displayName : std::string();
    if (line.text != nullptr) SetWindowTextA(line.text, label.c_str());
    ShowIcon(line, kWaitingIcon);
  }
  m_current = -1;
  m_frame = 0;
  // An item half installed cannot be taken back by a cancel.
  EnableWindow(GetDlgItem(Handle(), kCancelId), FALSE);
}

void CInstallStatusPage::OnItemStarted(int) {
  // The status page only gets one kStarted, so the index is unused and the lines start at 0;
  // results move m_current on.
  m_current = 0;
  m_frame = 0;
  SetTimer(Handle(), kAnimationTimer, 300, nullptr);
}

void CInstallStatusPage::OnItemResult(int index, bool succeeded) {
  const CItem* item = Items().GetItem(index);
  if (item == nullptr) return;
  m_run.RecordResult(index, succeeded, false);
  if (!succeeded) Items().GetItem(index)->installed = false;
  // A result beyond the last line is recorded but not shown.
  if (m_current < 0 || m_current >= LineCount()) return;
  Line& line = m_lines[static_cast<size_t>(m_current)];
  const std::string text = PageText(succeeded ? "STR_COMPLETED" : "STR_FAIL", "%s", item->displayName);
  if (line.text != nullptr) SetWindowTextA(line.text, text.c_str());
  line.done = true;
  ShowIcon(line, succeeded ? kDoneIcon : kFailedIcon);
  ++m_current;  // the next line reports the next item
  m_frame = 0;
}

void CInstallStatusPage::OnItemsDone() {
  // The whole page stays disabled while the finishing worker runs; OnFinished enables it again.
  EnableWindow(Handle(), FALSE);
  if (!StartFinishing()) PostMessageA(Handle(), WM_USER_FINISH_DONE, 0, 0);
}

void CInstallStatusPage::OnFinished() {
  EnableWindow(Handle(), TRUE);
  KillTimer(Handle(), kAnimationTimer);
  EnableWindow(GetDlgItem(Handle(), kCancelId), TRUE);
  if (HWND wizard = GetParent(Handle())) SetForegroundWindow(wizard);
  RunNextCommand(true);
}

void CInstallStatusPage::OnTimer(UINT_PTR id) {
  if (id != kAnimationTimer || m_current < 0 || m_current >= LineCount()) return;
  Line& line = m_lines[static_cast<size_t>(m_current)];
  if (line.done) return;
  // Frames cycle through five icons: m_frame 7 shows kFirstFrameIcon + 2, and a done line keeps
  // its final icon.
  ShowIcon(line, kFirstFrameIcon + m_frame % 5);
  ++m_frame;
}

bool CInstallStatusPage::OnCommand(WORD id, WORD code, HWND control) {
  if (id == kCancelId && code == BN_CLICKED) {
    // While a worker runs the click is swallowed; otherwise it posts CT_DLG_CANCEL to the host as
    // a page command.
    if (!IsRunning()) {
      CommandText cancel;
      cancel.type = "CT_DLG_CANCEL";
      m_host.PostPageCommand(cancel);
    }
    return true;
  }
  return CInstallPage::OnCommand(id, code, control);
}

bool CInstallStatusPage::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
  // Only the lines' own controls are coloured, and only when a background colour was configured;
  // returning the brush makes the control paint with it.
  if (message == WM_CTLCOLORSTATIC && m_backBrush != nullptr) {
    for (const Line& line : m_lines) {
      if (reinterpret_cast<HWND>(lParam) != line.text && reinterpret_cast<HWND>(lParam) != line.icon) continue;
      SetBkColor(reinterpret_cast<HDC>(wParam), m_background);
      result = reinterpret_cast<INT_PTR>(m_backBrush);
      return true;
    }
  }
  return CInstallPage::OnMessage(message, wParam, lParam, result);
}

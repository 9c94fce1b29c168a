#include "wizard/CopyPage.h"

#include "app/InstallEnv.h"
#include "app/Log.h"
#include "app/PrivateMessages.h"
#include "app/WinApp.h"
#include "fileops/CopyFile.h"
#include "fileops/FileEngine.h"
#include "fileops/InstallHistory.h"
#include "profile/Mbcs.h"
#include "profile/TextUtil.h"
#include "wizard/MessageBox.h"

#include <commctrl.h>


namespace {

constexpr UINT kResumeOrExit = 0x36;

bool IsFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The folders of the chain down to folder that are not there yet, deepest
// first; a drive root is never one of them.
std::vector<std::string> MissingFolders(std::string folder) {
  std::vector<std::string> missing;
  while (folder.size() > 3 && GetFileAttributesA(folder.c_str()) == INVALID_FILE_ATTRIBUTES) {
    missing.push_back(folder);
    folder = DirectoryOf(folder);
  }
  return missing;
}

// Puts the earlier target under a free name beside it (the same volume, so a
// rename); a copy when it cannot be moved (in use). Empty when neither works.
std::string KeepAside(const std::string& target) {
  char aside[MAX_PATH] = {};
  if (GetTempFileNameA(DirectoryOf(target).c_str(), "prv", 0, aside) == 0) return std::string();
  if (MoveFileExA(target.c_str(), aside, MOVEFILE_REPLACE_EXISTING)) return aside;
  if (CopyFileA(target.c_str(), aside, FALSE)) return aside;
  DeleteFileA(aside);
  return std::string();
}

bool PutBack(const std::string& aside, const std::string& target) {
  if (MoveFileExA(aside.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  return CopyFileA(aside.c_str(), target.c_str(), FALSE) && DeleteFileNowOrAtRestart(aside.c_str());
}

}  // namespace

CCopyPage::~CCopyPage() { WaitForWorker(); }

void CCopyPage::WaitForWorker() {
  m_closing = true;
  // The worker reports with SendMessage: the page keeps answering (and
  // ignores what it says) until it is gone.
  while (m_running.load() && m_thread) {
    HANDLE thread = m_thread.get();
    WaitStepWithMessages(&thread, 1, 100);
  }
}

void CCopyPage::InitFixedControls() {
  CScriptDlg::InitFixedControls();
  ConfigureFixedControl("COPY_FILE_NAME", GetDlgItem(Handle(), kFileNameId), kFixedText);
  ConfigureFixedControl("COPY_FILE_DESC", GetDlgItem(Handle(), kFileDescriptionId), kFixedText);
  ConfigureFixedControl("FIXED_CANCEL", GetDlgItem(Handle(), kCancelId), kFixedPlain);
  ConfigureFixedControl("PROGRESS_BAR", GetDlgItem(Handle(), kProgressId), kFixedPlain);
}

void CCopyPage::OnShow(const std::string& parameter) {
  // Only a first installation can be taken back.
  if (m_env.SetupType() != 1) EnableWindow(GetDlgItem(Handle(), kCancelId), FALSE);
  CScriptDlg::OnShow(parameter);
  if (IsRunning()) return;  // shown again while its copy goes on
  m_cancelState = kRunning;
  m_countingDown = false;
  m_step = 0;
  m_doneHandled = false;
  m_running = true;
  m_thread.reset(CreateThread(nullptr, 0, &CCopyPage::CopyMain, this, 0, nullptr));
  if (!m_thread) {
    m_running = false;
    m_env.Log().WriteError(GetLastError(), "Create copy thread error!!");
  }
}

DWORD WINAPI CCopyPage::CopyMain(void* self) {
  auto* page = static_cast<CCopyPage*>(self);
  page->RunCopy();
  page->m_running = false;
  return 0;
}

void CCopyPage::RunCopy() {
  HWND window = Handle();
  CCopyFile list(m_env.InstallingHistoryKey(), &m_env.Log());
  const std::string key = m_env.InstallingKey() + "\\CopyFiles";
  if (!list.LoadList(key.c_str())) {
    m_env.Log().Write("Copy file Initial fail!!");
    PostMessageA(window, WM_USER_COPY_DONE, 0, 0);
    return;
  }
  const size_t count = list.Records().size();
  // What the copy records in the history goes out again with an undo: an
  // uninstall must not take away the earlier files that the undo put back.
  const std::string& history = m_env.InstallingHistoryKey();
  const DWORD filesBefore = HistoryCount(history.c_str(), HISTORY_FILE);
  const DWORD foldersBefore = HistoryCount(history.c_str(), HISTORY_DIR);
  PostMessageA(window, WM_USER_PROGRESS, count, static_cast<LPARAM>(count));
  std::vector<Copied> done;
  std::string folder;
  for (size_t index = 0; index < count; ++index) {
    // The question may stay open for long, or the program be ended there.
    if (m_cancelState.load() == kAsking) list.FlushHistory();
    while (m_cancelState.load() == kAsking && !m_closing) Sleep(500);
    if (m_cancelState.load() == kCancelled || m_closing) break;
    const COPY_RECORD& record = list.Records()[index];
    const std::string target = DirectoryOf(record.target);
    if (index == 0 || !mbcs::EqualNoCase(target.c_str(), folder.c_str())) {
      folder = target;
      SendMessageA(window, WM_USER_COPY_FILE, 1, reinterpret_cast<LPARAM>(folder.c_str()));
    }
    SendMessageA(window, WM_USER_COPY_FILE, 0, reinterpret_cast<LPARAM>(record.target.c_str()));
    done.push_back(CopyEntry(list, index));
    SendMessageA(window, WM_USER_PROGRESS, 0, 0);
  }
  // The history is read and taken back below, and read by the page once it
  // hears that the copy is done: nothing may wait in the list's batch.
  list.FlushHistory();
  // A question still open decides whether what was copied stays.
  while (m_cancelState.load() == kAsking && !m_closing) Sleep(500);
  // A page closed in the middle of its copy leaves the system as it found it.
  if (m_cancelState.load() == kCancelled || m_closing) {
    Undo(list, done);
    TruncateHistory(history.c_str(), HISTORY_FILE, filesBefore);
    TruncateHistory(history.c_str(), HISTORY_DIR, foldersBefore);
  } else {
    for (const Copied& copied : done)
      if (!copied.aside.empty()) DeleteFileNowOrAtRestart(copied.aside.c_str());
  }
  PostMessageA(window, WM_USER_COPY_DONE, 0, 0);
}

CCopyPage::Copied CCopyPage::CopyEntry(CCopyFile& list, size_t index) {
  const COPY_RECORD& record = list.Records()[index];
  Copied copied;
  // A file copied onto itself changes nothing: there is nothing to keep.
  const bool sameFile = mbcs::EqualNoCase(record.source.c_str(), record.target.c_str());
  copied.existed = IsFile(record.target);
  if (copied.existed && !sameFile) copied.aside = KeepAside(record.target);
  copied.createdFolders = MissingFolders(DirectoryOf(record.target));
  copied.copied = !sameFile && list.CopyItem(index);
  if (!copied.copied && !copied.aside.empty() && PutBack(copied.aside, record.target)) copied.aside.clear();
  return copied;
}

void CCopyPage::Undo(CCopyFile& list, const std::vector<Copied>& done) {
  HWND window = Handle();
  for (size_t index = done.size(); index-- > 0;) {
    const Copied& copied = done[index];
    const std::string& target = list.Records()[index].target;
    SendMessageA(window, WM_USER_COPY_FILE, 0, reinterpret_cast<LPARAM>(target.c_str()));
    if (copied.copied) {
      if (!copied.aside.empty()) {
        if (!list.DeleteItem(index) || !PutBack(copied.aside, target))
          m_env.Log().Write("Restore %s fail!!", target.c_str());
      } else if (!copied.existed) {
        // A target whose earlier file could not be kept stays: deleting it would lose both.
        list.DeleteItem(index);
      }
    }
    SendMessageA(window, WM_USER_PROGRESS, 0, 0);
  }
  for (size_t index = done.size(); index-- > 0;)
    for (const std::string& folder : done[index].createdFolders) RemoveDirectoryA(folder.c_str());
}

bool CCopyPage::OnCommand(WORD id, WORD code, HWND control) {
  if (id == kCancelId && code == BN_CLICKED) {
    if (IsWindowVisible(Handle())) OnCancel();
    return true;
  }
  return CScriptDlg::OnCommand(id, code, control);
}

void CCopyPage::OnCancel() {
  m_cancelState = kAsking;  // the worker waits before its next file
  std::string text;
  if (!m_env.ConfigProfile().GetString("CANCEL_DLG", "CANCEL_MSG", text)) text = kDefaultCancelMessage;
  if (m_host.ShowMessage(text.c_str(), nullptr, kResumeOrExit) != 2) {
    m_cancelState = kRunning;
    return;
  }
  m_cancelState = kCancelled;
  m_countingDown = true;
  std::string deleting;
  m_info.Lookup("STR_DELETE_FILE", deleting, false);
  SetDlgItemTextA(Handle(), kFileDescriptionId, deleting.c_str());
  EnableWindow(GetDlgItem(Handle(), kCancelId), FALSE);
  // Without a worker (it could not start) nothing is left to take back.
  if (!IsRunning()) PostMessageA(Handle(), WM_USER_COPY_DONE, 0, 0);
}

void CCopyPage::OnProgress(WPARAM wParam, LPARAM lParam) {
  HWND bar = GetDlgItem(Handle(), kProgressId);
  if (wParam != 0 && lParam != 0) {
    SendMessageA(bar, PBM_SETRANGE32, 0, static_cast<LPARAM>(wParam));
    SendMessageA(bar, PBM_SETPOS, 0, 0);
    m_step = static_cast<int>(wParam / static_cast<WPARAM>(lParam));
    return;
  }
  const int position = static_cast<int>(SendMessageA(bar, PBM_GETPOS, 0, 0));
  SendMessageA(bar, PBM_SETPOS, static_cast<WPARAM>(m_countingDown ? position - m_step : position + m_step), 0);
}

void CCopyPage::OnCopyFile(WPARAM wParam, const char* text) {
  const std::string path = text != nullptr ? text : "";
  if (wParam == 1) {
    std::string format;
    if (!m_info.Lookup("STR_FILE_DESC", format, false)) format = "%s";
    SetDlgItemTextA(Handle(), kFileDescriptionId, ReplaceEveryPlaceholder(format, path).c_str());
    return;
  }
  // The destination, then the file's own name: the folders between would not fit.
  const std::string line = m_env.Destination() + "\\...\\" + NameOf(path);
  SetDlgItemTextA(Handle(), kFileNameId, line.c_str());
}

bool CCopyPage::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
  switch (message) {
    case WM_USER_PROGRESS:
      if (!m_closing) OnProgress(wParam, lParam);
      break;
    case WM_USER_COPY_FILE:
      if (!m_closing) OnCopyFile(wParam, reinterpret_cast<const char*>(lParam));
      break;
    case WM_USER_ENABLE_CANCEL:
      EnableWindow(GetDlgItem(Handle(), kCancelId), wParam != 0);
      break;
    case WM_USER_COPY_DONE:
      if (m_closing || m_doneHandled) break;
      m_doneHandled = true;
      if (m_cancelState.load() == kCancelled) {
        CommandText terminate;
        terminate.type = "CT_APP_TERMINATE";
        m_host.PostPageCommand(terminate);
      } else {
        RunNextCommand(true);
      }
      break;
    default:
      return CScriptDlg::OnMessage(message, wParam, lParam, result);
  }
  result = 0;
  return true;
}

// CResultList: the list of the installation page that shows each item as it
// runs (an animated mark) and then its result (succeeded or failed). A
// report list-view with one column as wide as the list.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>

class CResultList {
 public:
  // Images of the list: five animation frames, then the marks.
  enum { kFrames = 5, kSucceeded = 5, kFailed = 6, kRunning = 7 };

  CResultList() = default;
  ~CResultList();
  CResultList(const CResultList&) = delete;
  CResultList& operator=(const CResultList&) = delete;

  // Takes the list-view, gives it the program's images (bitmap 142, or 145
  // right to left) and its one column.
  bool Init(HWND list, bool rightAlign);
  // Empties the list.
  void Clear();
  // Appends a row for the item now running; it becomes the current row.
  int AddRunningRow(const std::string& text);
  // The result of a row (-1: the current one); the animation stops.
  void SetResult(const std::string& text, bool succeeded, int row = -1);
  // One step of the animation on the current row.
  void Tick();

  HWND Handle() const { return m_list; }
  int CurrentRow() const { return m_current; }
  int FrameCounter() const { return m_frame; }
  bool IsInitialised() const { return m_initialised; }

 private:
  HWND m_list = nullptr;
  HIMAGELIST m_images = nullptr;
  int m_current = -1;
  int m_frame = 0;
  bool m_initialised = false;
};

// CProgressSmoother: the progress bar of the installation result page.
//
// The bar (0 to 100000) moves on a timer while an item runs: fast at the
// start of the share expected for the item, slower as it nears the end of
// that share, and never past 98000 before the finish. Each item's result
// adjusts the speed by how far the bar came during that item, so that the
// next item's share is crossed in about the time the last one took.
#pragma once

class CProgressSmoother {
 public:
  static constexpr int kRange = 100000;
  static constexpr int kTimerCeiling = 98000;

  // steps: the checked items plus one for the finishing phase.
  explicit CProgressSmoother(int steps = 1) { Start(steps); }

  void Start(int steps);
  // An item ended with the bar at position; adjusts the step and the
  // share of the next item.
  void ItemDone(int position);
  // The bar's next position on a timer tick.
  int Tick(int position) const;

  int Step() const { return m_step; }
  int StartPoint() const { return m_startPoint; }
  int PeriodSize() const { return m_periodSize; }
  int EndPoint() const { return m_endPoint; }
  int RemainingSteps() const { return m_remaining; }

 private:
  int m_step = 0;
  int m_startPoint = 0;
  int m_periodSize = 0;
  int m_endPoint = 0;
  int m_remaining = 0;
};

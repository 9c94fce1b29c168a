#include "install/ProgressSmoother.h"

namespace {

// A share of the period, truncated as the bar's integers are.
int Part(int period, double factor) { return static_cast<int>(period * factor); }
int Scaled(int step, double factor) { return static_cast<int>(step * factor); }

}  // namespace

void CProgressSmoother::Start(int steps) {
  if (steps < 1) steps = 1;
  m_step = steps <= 2 ? 1998 : steps == 3 ? 1332 : 666;
  m_startPoint = 0;
  m_periodSize = kRange / steps;
  m_endPoint = kRange / steps;
  m_remaining = steps;
}

void CProgressSmoother::ItemDone(int position) {
  if (m_remaining > 0) --m_remaining;
  const int period = m_periodSize;
  const int done = position - m_startPoint;  // what the bar made during the item
  if (done < Part(period, 0.1)) {
    m_step = Scaled(Scaled(m_step, 4), 3);
  } else if (done < Part(period, 0.25)) {
    m_step = Scaled(m_step, 3);
  } else if (done < Part(period, 0.5)) {
    m_step = Scaled(m_step, 2);
  } else if (done < Part(period, 0.7)) {
    m_step = Scaled(m_step, 1.5);
  } else if (done < period) {
  } else if (done < Part(period, 1.25)) {
    m_step = Scaled(m_step, 0.5);
  } else if (Part(period, 1.25) < done && done < Part(period, 1.5)) {
    m_step = Scaled(m_step, 0.3);
  } else if (done == Part(period, 1.5)) {
    m_step = Scaled(m_step, 0.2);
  }
  if (m_step < 20) m_step = 20;
  m_startPoint = position;
  // The last result leaves the finishing phase; a stray extra result must
  // not divide by zero.
  const unsigned left = position < kRange ? static_cast<unsigned>(kRange - position) : 0u;
  m_periodSize = m_remaining > 0 ? static_cast<int>(left / static_cast<unsigned>(m_remaining)) : 0;
  m_endPoint = position + m_periodSize;
}

int CProgressSmoother::Tick(int position) const {
  if (position >= kTimerCeiling) return position;
  const int period = m_periodSize;
  const int done = position - m_startPoint;
  int increment = 0;
  if (done < Part(period, 0.5)) increment = m_step;
  else if (done < Part(period, 0.7)) increment = Scaled(m_step, 0.5);
  else if (done < period) increment = Scaled(m_step, 0.3);
  else if (done < Part(period, 1.5)) increment = Scaled(m_step, 0.2);
  const int next = position + increment;
  // Only the finish takes the bar past the ceiling.
  return next > kTimerCeiling ? kTimerCeiling : next;
}

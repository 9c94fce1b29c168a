// The installation result page's progress bar, step by step: the speed it
// starts with, how each result changes it, and where the timer takes it.
#include "install/ProgressSmoother.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgressSmootherTest, StartsWithAStepByTheNumberOfSteps) {
  struct Case {
    int steps, step, period;
  } cases[] = {{1, 1998, 100000}, {2, 1998, 50000}, {3, 1332, 33333}, {4, 666, 25000}, {6, 666, 16666}};
  for (const Case& c : cases) {
    const CProgressSmoother smoother(c.steps);
    EXPECT_EQ(smoother.Step(), c.step) << c.steps;
    EXPECT_EQ(smoother.PeriodSize(), c.period) << c.steps;
    EXPECT_EQ(smoother.EndPoint(), c.period) << c.steps;
    EXPECT_EQ(smoother.RemainingSteps(), c.steps) << c.steps;
  }
}

// Five steps: a share of 20000 and a step of 666 when the first item ends.
TEST(ProgressSmootherTest, AResultSpeedsUpOrSlowsDownByHowFarTheBarCame) {
  struct Case {
    int position, step;
  } cases[] = {
      {1000, 7992},   // under a tenth: four times, then three times
      {3000, 1998},   // under a quarter
      {6000, 1332},   // under a half
      {12000, 999},   // under 0.7
      {19999, 666},   // under the share: as it was
      {20000, 333},   // a little past it: half
      {25000, 666},   // exactly a quarter past: no rule takes it
      {27000, 199},   // between 1.25 and 1.5 shares
      {30000, 133},   // exactly 1.5 shares
      {40000, 666},   // far past: as it was
  };
  for (const Case& c : cases) {
    CProgressSmoother smoother(5);
    smoother.ItemDone(c.position);
    EXPECT_EQ(smoother.Step(), c.step) << c.position;
    EXPECT_EQ(smoother.StartPoint(), c.position);
    EXPECT_EQ(smoother.RemainingSteps(), 4);
    EXPECT_EQ(smoother.PeriodSize(), (100000 - c.position) / 4) << c.position;
    EXPECT_EQ(smoother.EndPoint(), c.position + (100000 - c.position) / 4) << c.position;
  }
}

TEST(ProgressSmootherTest, TheStepNeverFallsBelowTwenty) {
  CProgressSmoother smoother(5);
  smoother.ItemDone(30000);  // exactly 1.5 shares: 133
  ASSERT_EQ(smoother.Step(), 133);
  ASSERT_EQ(smoother.PeriodSize(), 17500);
  smoother.ItemDone(30000 + 26250);  // 1.5 shares again: 26
  ASSERT_EQ(smoother.Step(), 26);
  smoother.ItemDone(56250 + smoother.PeriodSize() * 3 / 2);  // 5 would be too slow
  EXPECT_EQ(smoother.Step(), 20);
}

TEST(ProgressSmootherTest, TheTimerSlowsNearTheShareAndStopsShortOfTheEnd) {
  const CProgressSmoother smoother(5);  // step 666, share 20000 from 0
  struct Case {
    int position, next;
  } cases[] = {
      {0, 666},         {9999, 10665},    // first half of the share: the whole step
      {10000, 10333},   {13998, 14331},   // to 0.7 (20000 * 0.7 truncates to 13999): half
      {14000, 14199},   {19999, 20198},   // to the share: 0.3
      {20000, 20133},   {29999, 30132},   // to 1.5 shares: 0.2
      {30000, 30000},                     // beyond: it waits for the result
  };
  for (const Case& c : cases) EXPECT_EQ(smoother.Tick(c.position), c.next) << c.position;
}

TEST(ProgressSmootherTest, OnlyTheFinishTakesTheBarPastTheCeiling) {
  CProgressSmoother smoother(2);
  smoother.ItemDone(1000);  // far too fast an item: a big step
  ASSERT_GT(smoother.Step(), 2000);
  int position = 1000;
  for (int tick = 0; tick < 1000; ++tick) position = smoother.Tick(position);
  EXPECT_EQ(position, CProgressSmoother::kTimerCeiling);
  EXPECT_EQ(smoother.Tick(97990), CProgressSmoother::kTimerCeiling);
}

}  // namespace

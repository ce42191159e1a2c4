#include "platform/terminal/pacing.h"

#include <gtest/gtest.h>

namespace vp::platform::terminal {
namespace {

TEST(PollGovernor, NapsOnlyAfterARunOfQuickIdlePolls) {
  PollGovernor g;
  int64_t t = 1'000'000;
  for (size_t i = 0; i < PollGovernor::kIdleRun; ++i) EXPECT_FALSE(g.IdlePoll(t += 100)) << i;
  EXPECT_TRUE(g.IdlePoll(t += 100));  // the ninth within 50 ms
  EXPECT_TRUE(g.IdlePoll(t += 100));
  // A key read (or any other activity) ends the run: the next test answers at once.
  g.Activity();
  EXPECT_FALSE(g.IdlePoll(t += 100));
}

TEST(PollGovernor, TheRunLastsWhileThePollsKeepComing) {
  PollGovernor g;
  int64_t t = 1'000'000;
  for (size_t i = 0; i < PollGovernor::kIdleRun; ++i) g.IdlePoll(t += 100);
  ASSERT_TRUE(g.IdlePoll(t += 100));
  // Each poll now naps, so they come a nap apart: still the same run.
  for (int i = 0; i < 50; ++i) EXPECT_TRUE(g.IdlePoll(t += PollGovernor::kNapMs * 1000)) << i;
  // A longer gap means the program did other work: the next poll answers at once.
  EXPECT_FALSE(g.IdlePoll(t += 100'000));
}

TEST(PollGovernor, SlowPollingNeverNaps) {
  PollGovernor g;
  int64_t t = 0;
  for (int i = 0; i < 100; ++i) EXPECT_FALSE(g.IdlePoll(t += 7'000)) << i;  // 9 polls span 56 ms
}

TEST(SpeakerBell, ATonePlusASweepIsOneBell) {
  SpeakerBell b;
  int64_t t = 1'000'000;
  int rings = 0;
  // Two siren cycles: 1202 tones each, no silence in between.
  for (int i = 0; i < 2 * 1202; ++i) rings += b.Sound(t += 1'500) ? 1 : 0;
  EXPECT_EQ(rings, 1);
  b.NoSound();
  EXPECT_TRUE(b.Sound(t += 200'000));  // a new tone after silence rings again
  b.NoSound();
  EXPECT_FALSE(b.Sound(t += 10'000));  // but not so soon after the last bell
}

TEST(SpeakerBell, TheBellCharacterRingsUnlessTooSoon) {
  SpeakerBell b;
  EXPECT_TRUE(b.Bell(1'000'000));
  EXPECT_FALSE(b.Bell(1'050'000));
  EXPECT_TRUE(b.Bell(1'200'000));
}

TEST(WritePacer, FastModeChargesNothing) {
  WritePacer fast(false);
  EXPECT_EQ(fast.Charge(VideoWrite::Positioned, 80, 5'000), 5'000);
  EXPECT_EQ(fast.DoneAt(5'000), 5'000);
}

TEST(WritePacer, KeepsTheEmulatedClockOfABurstOfWrites) {
  WritePacer p(true);
  const int64_t one = WritePacer::CostUs(VideoWrite::Positioned, 1);
  const int64_t t = 1'000'000;
  EXPECT_EQ(p.Charge(VideoWrite::Positioned, 1, t), t + one);
  EXPECT_EQ(p.Charge(VideoWrite::Positioned, 1, t), t + 2 * one);
  // A late wake-up within the slack is made up: the charged time goes on.
  EXPECT_EQ(p.Charge(VideoWrite::Positioned, 1, t + 2 * one + 5'000), t + 3 * one);
  EXPECT_EQ(p.DoneAt(t + 3 * one + 5'000), t + 3 * one);
  // A delay ends on the emulated clock.
  p.Waited(t + 3 * one + 20'000);
  EXPECT_EQ(p.DoneAt(t + 3 * one + 20'500), t + 3 * one + 20'000);
  // After a long pause the next write starts from the clock, not from the old debt.
  const int64_t later = t + 1'000'000;
  EXPECT_EQ(p.DoneAt(later), later);
  EXPECT_EQ(p.Charge(VideoWrite::Positioned, 1, later), later + one);
  // A block copy of the whole screen costs less than a dozen single-cell writes.
  EXPECT_LT(WritePacer::CostUs(VideoWrite::Block, 2000), 12 * one);
}

TEST(WritePacer, ABatchIsChargedAsTheWritesItStandsFor) {
  WritePacer one_by_one(true), batched(true);
  const int64_t t = 1'000'000;
  int64_t done = 0;
  // 77 writes of one cell, 3 of them cut off the text window.
  for (int i = 0; i < 77; ++i) done = one_by_one.Charge(VideoWrite::Positioned, i < 74 ? 1 : 0, t);
  EXPECT_EQ(batched.ChargeWrites(VideoWrite::Positioned, 77, 74, t), done);
  EXPECT_EQ(batched.ChargeWrites(VideoWrite::Positioned, 0, 0, t), done);
  WritePacer fast(false);
  EXPECT_EQ(fast.ChargeWrites(VideoWrite::Positioned, 77, 77, t), t);
}

}  // namespace
}  // namespace vp::platform::terminal

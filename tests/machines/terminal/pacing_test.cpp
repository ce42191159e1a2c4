#include <vendaris/machines/common/pacing.h>
#include <vendaris/machines/terminal/internal/frame_clock.h>
#include <vendaris/machines/terminal/internal/nap_length.h>
#include <vendaris/machines/terminal/internal/owed_wait.h>

#include <gtest/gtest.h>

#include <vector>

namespace vp::platform::terminal {
namespace {

// The terminal's own pacing rules are tested with the machines' common ones.
using machines::PollGovernor;
using machines::SpeakerBell;
using machines::WritePacer;

TEST(PollGovernor, NapsOnlyAfterARunOfQuickIdlePolls) {
  PollGovernor g;
  int64_t t = 1'000'000;
  for (size_t i = 0; i < PollGovernor::kIdleRun; ++i) EXPECT_EQ(g.IdlePoll(t += 100), 0) << i;
  EXPECT_EQ(g.IdlePoll(t += 100), PollGovernor::kFirstNapUs);  // the ninth within 50 ms
  EXPECT_GT(g.IdlePoll(t += 100), 0);
  // A key read (or any other activity) ends the run: the next test answers at once.
  g.Activity();
  EXPECT_EQ(g.IdlePoll(t += 100), 0);
}

// At rest the naps double from 10 ms, and the one that would pass a second
// lasts until something happens: a program that only polls is not woken at
// all. One that sounds tones or makes delays that take no time between its
// polls (the siren under `fast`) is not at rest, and its naps stay at a
// second. After activity the next run starts with short naps again.
TEST(PollGovernor, TheNapsGrowWhileNothingHappensUntilOneLastsUntilInput) {
  constexpr int64_t kRest = PollGovernor::kUntilInput;
  const std::vector<int64_t> doubling = {10'000, 20'000, 40'000, 80'000, 160'000, 320'000, 640'000};
  for (const bool stirred : {false, true}) {
    SCOPED_TRACE(stirred ? "stirred between the polls" : "nothing but polls");
    PollGovernor g;
    int64_t t = 1'000'000;
    for (size_t i = 0; i < PollGovernor::kIdleRun; ++i) g.IdlePoll(t += 100);
    std::vector<int64_t> naps;
    int64_t nap = g.IdlePoll(t += 100);
    for (int i = 0; i < 10; ++i) {
      naps.push_back(nap);
      if (stirred) g.Stirred();
      // Each poll comes when the last nap is over; after a nap until input,
      // a minute later.
      nap = g.IdlePoll(t += nap == kRest ? 60'000'000 : nap);
    }
    std::vector<int64_t> expected = doubling;
    for (int i = 0; i < 3; ++i) expected.push_back(stirred ? PollGovernor::kLongestNapUs : kRest);
    EXPECT_EQ(naps, expected);

    g.Activity();
    for (size_t i = 0; i < PollGovernor::kIdleRun; ++i) EXPECT_EQ(g.IdlePoll(t += 100), 0);
    nap = g.IdlePoll(t += 100);
    EXPECT_EQ(nap, PollGovernor::kFirstNapUs);
    // Activity forgets the stirring: a run of nothing but polls rests again.
    for (int i = 0; i < 7; ++i) nap = g.IdlePoll(t += nap);
    EXPECT_EQ(nap, kRest);
  }
}

TEST(PollGovernor, TheRunLastsWhileThePollsKeepComing) {
  PollGovernor g;
  int64_t t = 1'000'000;
  for (size_t i = 0; i < PollGovernor::kIdleRun; ++i) g.IdlePoll(t += 100);
  int64_t nap = g.IdlePoll(t += 100);
  ASSERT_GT(nap, 0);
  // A key test and a mouse read take a nap each, a nap apart: still the run.
  for (int i = 0; i < 5; ++i) {
    nap = g.IdlePoll(t += nap);
    EXPECT_GT(nap, 0) << i;
  }
  // A gap longer than the last nap means the program did other work: the
  // next poll answers at once.
  EXPECT_EQ(g.IdlePoll(t += nap + PollGovernor::kGapUs + 1), 0);
}

TEST(PollGovernor, SlowPollingNeverNaps) {
  PollGovernor g;
  int64_t t = 0;
  for (int i = 0; i < 100; ++i) EXPECT_EQ(g.IdlePoll(t += 7'000), 0) << i;  // 9 polls span 56 ms
}

TEST(NapFor, ThePrinterLoopShortensTheNapAndHeldBackKeysLeaveNone) {
  constexpr int64_t kRest = PollGovernor::kUntilInput;
  PrinterWatch printer;
  const int64_t t = 10'000'000;
  EXPECT_EQ(NapFor(kRest, t, printer, false), kRest);  // no printer call yet
  printer.Called(t);
  struct Case {
    int64_t granted, now;
    bool keys_waiting;
    int64_t nap;
  };
  const Case cases[] = {
      {kRest, t + 100, false, PrinterWatch::kStatusNapUs},  // the status loop
      {1'000'000, t + 100, false, PrinterWatch::kStatusNapUs},
      {20'000, t + 100, false, 20'000},  // shorter than the cap
      {kRest, t + PrinterWatch::kLoopUs, false, PrinterWatch::kStatusNapUs},
      {kRest, t + PrinterWatch::kLoopUs + 1, false, kRest},  // the loop is over
      {1'000'000, t + PrinterWatch::kLoopUs + 1, false, 1'000'000},
      {kRest, t + 100, true, 0},  // a held-back key goes at the program's next look
      {kRest, t + 2'000'000, true, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NapFor(c.granted, c.now, printer, c.keys_waiting), c.nap)
        << c.now - t << " keys waiting " << c.keys_waiting;
}

// The first write after a quiet spell starts the frame clock instead of
// sending a frame: a highlight move becomes one frame, presented by the next
// wait, while an animation is still shown in frames of a 70 Hz refresh.
TEST(FrameClock, AShortBurstIsOneFrameALongOneIsShownStepByStep) {
  FrameClock clock;
  int64_t t = 5'000'000;
  bool pending = false;
  // A highlight move: the old bar erased, the new one drawn, then a key test.
  EXPECT_FALSE(clock.Write(t, pending));
  pending = true;
  EXPECT_FALSE(clock.Write(t += 40, pending));

  // After a quiet second, a 250 ms animation of writes 60 us apart.
  pending = false;  // the key test presented the frame
  t += 1'000'000;
  const int64_t start = t;
  int frames = 0;
  for (; t - start < 250'000; t += 60) {
    if (clock.Write(t, pending)) {
      ++frames;
      pending = false;  // presented, this write included
    } else {
      pending = true;
    }
  }
  EXPECT_GE(frames, 16);
  EXPECT_LE(frames, 18);
}

TEST(FrameClock, AFrameIsDueAFrameAfterTheClockStarted) {
  FrameClock clock;
  EXPECT_FALSE(clock.Write(1'000'000, false));
  EXPECT_FALSE(clock.Write(1'000'000 + FrameClock::kFrameUs - 1, true));
  EXPECT_TRUE(clock.Write(1'000'000 + FrameClock::kFrameUs, true));
  // A write after the frame was presented starts the clock again.
  EXPECT_FALSE(clock.Write(1'000'000 + FrameClock::kFrameUs + 10, false));
  EXPECT_FALSE(clock.Write(1'000'000 + 2 * FrameClock::kFrameUs, true));
}

// The siren's sweeps are 1202 delays of 1 or 2 ms: owed while it sweeps, they
// are slept in one piece at the key test; a wait too long to owe is slept at once.
TEST(OwedWait, ASweepIsSleptInOnePiece) {
  OwedWait owed;
  EXPECT_EQ(owed.until(), 0);
  const int64_t now = 1'000'000;
  int64_t until = now;
  for (int i = 0; i < 1202; ++i) {
    until += (i < 601 ? 2 : 1) * 1000;
    EXPECT_TRUE(owed.Owe(until, now + i)) << i;
  }
  EXPECT_EQ(owed.TakeOver(), now + 1'803'000);
  EXPECT_EQ(owed.until(), 0);

  EXPECT_TRUE(owed.Owe(now + OwedWait::kLongestUs, now));
  EXPECT_FALSE(owed.Owe(now + OwedWait::kLongestUs + 1, now));
  EXPECT_EQ(owed.TakeOver(), now + OwedWait::kLongestUs + 1);  // all of it, slept now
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

#include "platform/terminal/burst_pacer.h"

#include <gtest/gtest.h>

#include <string>

namespace vp::platform::terminal {
namespace {

constexpr int64_t kGap = BurstPacer::kIntervalUs;

// Takes every key that is ready at `now`, as a program that reads keys as
// long as the key test says one waits.
std::string TakeReady(BurstPacer& p, int64_t now) {
  std::string out;
  while (p.Ready(now)) out += static_cast<char>(p.Take(now).ch);
  return out;
}

void AddText(BurstPacer& p, const std::string& text, bool paced) {
  for (char c : text) p.Add({static_cast<uint8_t>(c), 0}, paced);
}

TEST(BurstPacer, ABurstGivesOneKeyPerIntervalAfterTheProgramTookThePrevious) {
  BurstPacer p;
  const int64_t t0 = 1'000'000;
  AddText(p, "Hello", true);
  EXPECT_EQ(TakeReady(p, t0), "H");  // the first at once
  // A program that looks again right away finds nothing: "e" is no extended code.
  EXPECT_FALSE(p.Ready(t0 + 1));
  ASSERT_TRUE(p.NextDueUs().has_value());
  EXPECT_EQ(*p.NextDueUs(), t0 + kGap);
  EXPECT_FALSE(p.Ready(t0 + kGap - 1));
  EXPECT_EQ(TakeReady(p, t0 + kGap), "e");
  // The interval counts from the take, not from when the key became ready.
  ASSERT_TRUE(p.Ready(t0 + 5 * kGap));
  EXPECT_EQ(p.Take(t0 + 5 * kGap).ch, 'l');
  EXPECT_FALSE(p.Ready(t0 + 6 * kGap - 1));
  EXPECT_EQ(TakeReady(p, t0 + 6 * kGap), "l");
  EXPECT_EQ(TakeReady(p, t0 + 7 * kGap), "o");
  EXPECT_FALSE(p.NextDueUs().has_value());
  EXPECT_TRUE(p.empty());
}

TEST(BurstPacer, KeysReadWhileBusyAreAllWaitingAtOnce) {
  BurstPacer p;
  AddText(p, "abc", false);
  ASSERT_TRUE(p.NextDueUs().has_value());
  EXPECT_LE(*p.NextDueUs(), 500);  // due already: a nap must not wait for them
  EXPECT_EQ(TakeReady(p, 500), "abc");
}

TEST(BurstPacer, TypeAheadBehindABurstKeepsItsPlace) {
  BurstPacer p;
  AddText(p, "xy", true);
  AddText(p, "z", false);  // read later, while the program was busy
  EXPECT_EQ(TakeReady(p, 0), "x");
  EXPECT_EQ(TakeReady(p, kGap), "yz");  // z waits behind y, then is ready with it
}

TEST(BurstPacer, ASpecialKeyStaysOneEvent) {
  BurstPacer p;
  p.Add({0, 72}, true);
  p.Add({0, 80}, true);
  ASSERT_TRUE(p.Ready(0));
  const KeyEvent k = p.Take(0);
  EXPECT_EQ(k.ch, 0);
  EXPECT_EQ(k.ext, 72);
  EXPECT_FALSE(p.Ready(1));
}

TEST(BurstPacer, AFullBufferDropsTheRest) {
  BurstPacer p;
  for (size_t i = 0; i < BurstPacer::kLimit + 10; ++i) p.Add({'k', 0}, false);
  EXPECT_EQ(p.size(), BurstPacer::kLimit);
  p.Clear();
  EXPECT_TRUE(p.empty());
  EXPECT_FALSE(p.Ready(0));
}

TEST(BurstPacer, OnlySeveralKeysReadWhilePollingAreABurst) {
  struct Case {
    size_t keys;
    int64_t since_last_look_us;
    bool waited, burst;
  } cases[] = {
      {1, 0, true, false},                        // a key alone
      {5, 2'000'000, true, true},                 // came during a wait on the terminal
      {5, 1'000, false, true},                    // a busy poll loop found them
      {5, BurstPacer::kBusyGapUs, false, false},  // waiting after the program was busy
      {5, 2'000'000, false, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BurstPacer::IsBurst(c.keys, c.since_last_look_us, c.waited), c.burst)
        << c.keys << " keys, " << c.since_last_look_us << " us since the last look, waited "
        << c.waited;
}

}  // namespace
}  // namespace vp::platform::terminal

#include <vendaris/machines/common/burst_pacer.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vp::machines {
namespace {

constexpr int64_t kGap = BurstPacer::kIntervalUs;
constexpr int64_t kMs = 1'000;

// Takes every key that is ready at `now`, as a program that reads keys as
// long as the key test says one waits.
std::string TakeReady(BurstPacer& p, int64_t now) {
  std::string out;
  while (p.Ready(now)) out += static_cast<char>(p.Take(now).ch);
  return out;
}

void AddText(BurstPacer& p, const std::string& text, Arrival how, int64_t now = 0) {
  for (char c : text) p.Add({static_cast<uint8_t>(c), 0}, how, now);
}

TEST(BurstPacer, ABurstGivesOneKeyPerIntervalAfterTheProgramTookThePrevious) {
  BurstPacer p;
  const int64_t t0 = 1'000'000;
  AddText(p, "Hello", Arrival::kBurst, t0);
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
  AddText(p, "abc", Arrival::kAlone);
  ASSERT_TRUE(p.NextDueUs().has_value());
  EXPECT_LE(*p.NextDueUs(), 500);  // due already: a nap must not wait for them
  EXPECT_EQ(TakeReady(p, 500), "abc");
}

// What a reader like the line editor makes of keys as they come: every
// millisecond it takes a key when one is ready and, when another one is
// ready at that same moment, takes it as the first one's second code. A pair
// shows as [xy]; a key taken alone as itself.
struct Arriving {
  int64_t at_ms;
  std::string keys;
  Arrival how;
};

std::string EditorReads(const std::vector<Arriving>& arriving, int64_t until_ms) {
  BurstPacer p;
  std::string out;
  size_t next = 0;
  for (int64_t ms = 0; ms <= until_ms; ++ms) {
    const int64_t now = ms * kMs;
    for (; next < arriving.size() && arriving[next].at_ms == ms; ++next)
      AddText(p, arriving[next].keys, arriving[next].how, now);
    if (!p.Ready(now)) continue;
    const char first = static_cast<char>(p.Take(now).ch);
    if (p.Ready(now)) {
      out += std::string("[") + first + static_cast<char>(p.Take(now).ch) + "]";
    } else {
      out += first;
    }
  }
  return out;
}

TEST(BurstPacer, NothingPairsWithAKeyItDidNotComeWith) {
  std::vector<Arriving> abc;  // five times: "ab" in one read, "c" 5 ms later
  for (int64_t i = 0; i < 5; ++i) {
    abc.push_back({10 * i, "ab", Arrival::kBurst});
    abc.push_back({10 * i + 5, "c", Arrival::kAlone});
  }
  struct Case {
    const char* name;
    std::vector<Arriving> arriving;
    std::string read;
  } cases[] = {
      {"keys alone behind a burst wait their turn", abc, "abcabcabcabcabc"},
      {"a burst behind a burst", {{0, "ab", Arrival::kBurst}, {3, "cd", Arrival::kBurst}}, "abcd"},
      // A key typed while a paste is handed out ends it: f..j are dropped,
      // and x comes by itself (a..e took 0-80 ms, f was due at 100).
      {"a key ends a paste",
       {{0, "abcdefghij", Arrival::kPasted}, {90, "x", Arrival::kAlone}},
       "abcdex"},
      {"a paste ended by a burst",
       {{0, "abcdef", Arrival::kPasted}, {50, "xy", Arrival::kBurst}},
       "abcxy"},
      // Keys typed ahead while the program was busy pair, as on the PC.
      {"type-ahead", {{0, "ab", Arrival::kAlone}}, "[ab]"},
  };
  for (const Case& c : cases) EXPECT_EQ(EditorReads(c.arriving, 1'000), c.read) << c.name;
}

// A key that comes alone just after the program took the last held key is
// held too: a program that looks for a second code a moment later finds none.
TEST(BurstPacer, AKeyRightAfterTheLastHeldKeyWaitsItsTurn) {
  BurstPacer p;
  AddText(p, "ab", Arrival::kBurst);
  EXPECT_EQ(TakeReady(p, 0), "a");
  EXPECT_EQ(TakeReady(p, kGap), "b");
  AddText(p, "x", Arrival::kAlone, kGap + 1);
  EXPECT_FALSE(p.Ready(kGap + 2));
  EXPECT_EQ(p.NextDueUs(), 2 * kGap);
  EXPECT_EQ(TakeReady(p, 2 * kGap), "x");
  // Once the interval has passed, a key alone is ready at once again.
  AddText(p, "y", Arrival::kAlone, 3 * kGap + 1);
  EXPECT_EQ(TakeReady(p, 3 * kGap + 1), "y");
}

// A pasted key the program was told of (its key test said a key waits) is
// still taken; only the keys behind it go.
TEST(BurstPacer, APasteEndsBehindTheKeyAlreadyAnnounced) {
  BurstPacer p;
  AddText(p, "q", Arrival::kBurst);
  AddText(p, "abc", Arrival::kPasted);
  EXPECT_EQ(TakeReady(p, 0), "q");
  ASSERT_TRUE(p.Ready(kGap));  // "a" announced
  AddText(p, "x", Arrival::kAlone, kGap);
  EXPECT_EQ(p.size(), 2u);
  EXPECT_EQ(TakeReady(p, kGap), "a");
  EXPECT_EQ(TakeReady(p, 2 * kGap - 1), "");
  EXPECT_EQ(TakeReady(p, 2 * kGap), "x");
  EXPECT_TRUE(p.empty());
  // A second paste behind a first joins it: a paste is not typed by hand.
  AddText(p, "12", Arrival::kPasted, 3 * kGap);
  AddText(p, "34", Arrival::kPasted, 3 * kGap);
  std::string all;
  for (int i = 3; i < 8; ++i) all += TakeReady(p, i * kGap);
  EXPECT_EQ(all, "1234");
}

TEST(BurstPacer, WithheldKeysComeOneAtATimeAfterwards) {
  BurstPacer p;
  p.Withhold(true);
  AddText(p, "r", Arrival::kAlone, 0);
  AddText(p, "r", Arrival::kAlone, 5 * kMs);
  AddText(p, "\r", Arrival::kAlone, 10 * kMs);
  EXPECT_FALSE(p.Ready(10 * kGap));
  EXPECT_FALSE(p.NextDueUs().has_value());  // nothing to wake a nap for
  const int64_t t = 100 * kGap;
  p.Withhold(false);
  EXPECT_EQ(TakeReady(p, t), "r");
  EXPECT_EQ(TakeReady(p, t + kGap - 1), "");
  EXPECT_EQ(TakeReady(p, t + kGap), "r");
  EXPECT_EQ(TakeReady(p, t + 2 * kGap), "\r");
  // A key already announced waits too while the keys are withheld.
  AddText(p, "z", Arrival::kAlone, t + 10 * kGap);
  ASSERT_TRUE(p.Ready(t + 10 * kGap));
  p.Withhold(true);
  EXPECT_FALSE(p.Ready(t + 11 * kGap));
  p.Withhold(false);
  EXPECT_EQ(TakeReady(p, t + 11 * kGap), "z");
}

TEST(BurstPacer, ASpecialKeyStaysOneEvent) {
  BurstPacer p;
  p.Add({0, 72}, Arrival::kBurst, 0);
  p.Add({0, 80}, Arrival::kBurst, 0);
  ASSERT_TRUE(p.Ready(0));
  const platform::KeyEvent k = p.Take(0);
  EXPECT_EQ(k.ch, 0);
  EXPECT_EQ(k.ext, 72);
  EXPECT_FALSE(p.Ready(1));
}

TEST(BurstPacer, AFullBufferDropsTheRest) {
  BurstPacer p;
  for (size_t i = 0; i < BurstPacer::kLimit; ++i) ASSERT_TRUE(p.Add({'k', 0}, Arrival::kAlone, 0));
  EXPECT_FALSE(p.Add({'k', 0}, Arrival::kAlone, 0));
  EXPECT_FALSE(p.Add({'k', 0}, Arrival::kPasted, 0));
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
}  // namespace vp::machines

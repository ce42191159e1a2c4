#include <vendaris/machines/common/burst_pacer.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vp::machines {
namespace {

// A key test as the machines make it: a key is ready, or the program is told
// that none waits.
bool KeyTest(BurstPacer& p) {
  if (p.Ready()) return true;
  p.FoundNone();
  return false;
}

// The keys a program takes one right after the other, until a key test says
// none waits.
std::string TakeInARow(BurstPacer& p) {
  std::string out;
  while (KeyTest(p)) out += static_cast<char>(p.Take().ch);
  return out;
}

void AddText(BurstPacer& p, const std::string& text, Arrival how) {
  for (char c : text) p.Add({static_cast<uint8_t>(c), 0}, how);
}

TEST(BurstPacer, ABurstGivesOneKeyEachTimeTheProgramFoundNoneWaiting) {
  BurstPacer p;
  AddText(p, "Hello", Arrival::kBurst);
  EXPECT_TRUE(p.Waiting());  // a nap must not wait for them
  EXPECT_EQ(TakeInARow(p), "H");
  // Looking again and again within one key test hands nothing over: only the
  // answer the program hears counts.
  EXPECT_TRUE(p.Ready());
  EXPECT_EQ(p.Take().ch, 'e');
  EXPECT_FALSE(p.Ready());
  EXPECT_FALSE(p.Ready());
  EXPECT_TRUE(p.Waiting());
  p.FoundNone();
  EXPECT_EQ(TakeInARow(p), "l");
  EXPECT_EQ(TakeInARow(p), "l");
  EXPECT_EQ(TakeInARow(p), "o");
  EXPECT_EQ(TakeInARow(p), "");
  EXPECT_FALSE(p.Waiting());
  EXPECT_TRUE(p.empty());
}

TEST(BurstPacer, KeysReadWhileBusyAreAllWaitingAtOnce) {
  BurstPacer p;
  AddText(p, "abc", Arrival::kAlone);
  EXPECT_TRUE(p.Waiting());
  EXPECT_EQ(TakeInARow(p), "abc");
}

// What a reader like the line editor makes of keys as they come: every
// millisecond it tests for a key, takes one when it is there and at once
// tests again, taking a key found then as the first one's second code. A
// pair shows as [xy]; a key taken alone as itself. The reader is as fast as
// a program can be: nothing else happens between its looks.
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
    for (; next < arriving.size() && arriving[next].at_ms == ms; ++next)
      AddText(p, arriving[next].keys, arriving[next].how);
    if (!KeyTest(p)) continue;
    const char first = static_cast<char>(p.Take().ch);
    if (KeyTest(p)) {
      out += std::string("[") + first + static_cast<char>(p.Take().ch) + "]";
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
      {"a burst behind a burst", {{0, "ab", Arrival::kBurst}, {1, "cd", Arrival::kBurst}}, "abcd"},
      // A key typed while a paste is handed out ends it: d..j are dropped,
      // and x comes by itself (a, b, c went at 0, 1 and 2 ms).
      {"a key ends a paste",
       {{0, "abcdefghij", Arrival::kPasted}, {3, "x", Arrival::kAlone}},
       "abcx"},
      {"a paste ended by a burst",
       {{0, "abcdef", Arrival::kPasted}, {2, "xy", Arrival::kBurst}},
       "abxy"},
      {"a key after a paste", {{0, "abc", Arrival::kPasted}, {9, "x", Arrival::kAlone}}, "abcx"},
      // Keys typed ahead while the program was busy pair, as on the PC.
      {"type-ahead", {{0, "ab", Arrival::kAlone}}, "[ab]"},
  };
  for (const Case& c : cases) EXPECT_EQ(EditorReads(c.arriving, 100), c.read) << c.name;
}

// A key that comes alone after the program took the last held key, before
// it looked again, is held too: the program's look for a second code finds
// none. Once the program has found none waiting, a key alone is ready at once.
TEST(BurstPacer, AKeyRightAfterTheLastHeldKeyWaitsItsTurn) {
  BurstPacer p;
  AddText(p, "ab", Arrival::kBurst);
  EXPECT_EQ(TakeInARow(p), "a");
  ASSERT_TRUE(KeyTest(p));
  EXPECT_EQ(p.Take().ch, 'b');
  AddText(p, "x", Arrival::kAlone);
  EXPECT_FALSE(KeyTest(p));
  EXPECT_EQ(TakeInARow(p), "x");
  AddText(p, "yz", Arrival::kAlone);
  EXPECT_EQ(TakeInARow(p), "yz");
  // Keys alone behind a key alone are no burst: nothing holds them.
  ASSERT_TRUE(p.Add({'1', 0}, Arrival::kAlone));
  ASSERT_TRUE(KeyTest(p));
  EXPECT_EQ(p.Take().ch, '1');
  ASSERT_TRUE(p.Add({'2', 0}, Arrival::kAlone));
  EXPECT_TRUE(p.Ready());
}

// A pasted key the program was told of (its key test said a key waits) is
// still taken; only the keys behind it go.
TEST(BurstPacer, APasteEndsBehindTheKeyAlreadyAnnounced) {
  BurstPacer p;
  AddText(p, "q", Arrival::kBurst);
  AddText(p, "abc", Arrival::kPasted);
  EXPECT_EQ(TakeInARow(p), "q");
  ASSERT_TRUE(KeyTest(p));  // "a" announced
  AddText(p, "x", Arrival::kAlone);
  EXPECT_EQ(p.size(), 2u);
  EXPECT_EQ(TakeInARow(p), "a");
  EXPECT_EQ(TakeInARow(p), "x");
  EXPECT_TRUE(p.empty());
  // A second paste behind a first joins it: a paste is not typed by hand.
  AddText(p, "12", Arrival::kPasted);
  AddText(p, "34", Arrival::kPasted);
  std::string all;
  for (int i = 0; i < 5; ++i) all += TakeInARow(p);
  EXPECT_EQ(all, "1234");
}

TEST(BurstPacer, WithheldKeysComeOneAtATimeAfterwards) {
  BurstPacer p;
  p.Withhold(true);
  AddText(p, "r", Arrival::kAlone);
  AddText(p, "r", Arrival::kAlone);
  AddText(p, "\r", Arrival::kAlone);
  EXPECT_EQ(TakeInARow(p), "");
  EXPECT_FALSE(p.Waiting());  // nothing to wake a nap for
  p.Withhold(false);
  EXPECT_TRUE(p.Waiting());
  EXPECT_EQ(TakeInARow(p), "r");
  EXPECT_EQ(TakeInARow(p), "r");
  EXPECT_EQ(TakeInARow(p), "\r");
  // A key already announced waits too while the keys are withheld.
  AddText(p, "z", Arrival::kAlone);
  ASSERT_TRUE(KeyTest(p));
  p.Withhold(true);
  EXPECT_FALSE(KeyTest(p));
  p.Withhold(false);
  EXPECT_EQ(TakeInARow(p), "z");
}

TEST(BurstPacer, ASpecialKeyStaysOneEvent) {
  BurstPacer p;
  p.Add({0, 72}, Arrival::kBurst);
  p.Add({0, 80}, Arrival::kBurst);
  ASSERT_TRUE(KeyTest(p));
  const platform::KeyEvent k = p.Take();
  EXPECT_EQ(k.ch, 0);
  EXPECT_EQ(k.ext, 72);
  EXPECT_FALSE(p.Ready());
}

TEST(BurstPacer, AFullBufferDropsTheRest) {
  BurstPacer p;
  for (size_t i = 0; i < BurstPacer::kLimit; ++i) ASSERT_TRUE(p.Add({'k', 0}, Arrival::kAlone));
  EXPECT_FALSE(p.Add({'k', 0}, Arrival::kAlone));
  EXPECT_FALSE(p.Add({'k', 0}, Arrival::kPasted));
  EXPECT_EQ(p.size(), BurstPacer::kLimit);
  p.Clear();
  EXPECT_TRUE(p.empty());
  EXPECT_FALSE(p.Ready());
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

// The web machine on a page of the test's own: the emulated clock and its
// sleeps, naps at rest, blocking reads, the tone log, and the demonstration
// program run to its end.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include <vendaris/machines/web/internal/panel_printer.h>
#include <vendaris/machines/web/machine.h>
#include <vendaris/platform/cp866.h>
#include "demo/program.h"

namespace vp::platform::web {
namespace {

// A page with a clock of its own: sleeping moves it on (plus `late_us`, a
// browser that wakes late). A sleep that waits for input asks `on_wait`,
// which may press keys; with nothing pressed a wait for input would never
// end, so the test fails.
class FakePage final : public Page {
 public:
  int64_t now_us = 1'000'000;
  int64_t late_us = 0;
  struct Slept {
    int64_t us;
    bool wake;
  };
  std::vector<Slept> sleeps;
  int presents = 0;
  std::vector<std::pair<uint16_t, int64_t>> tones;
  std::function<void()> on_wait;

  int64_t NowUs() override { return now_us; }
  void Sleep(int64_t us, bool wake_on_input) override {
    sleeps.push_back({us, wake_on_input});
    if (us > 0) now_us += us + late_us;
    if (wake_on_input && on_wait) on_wait();
    if (us < 0 && !on_wait) throw std::runtime_error("waits for input that never comes");
  }
  void Present() override { ++presents; }
  void Tone(uint16_t hz, int64_t at_us) override { tones.emplace_back(hz, at_us); }
  void Bell(int64_t) override {}

  int64_t SleptUs() const {
    int64_t total = 0;
    for (const auto& s : sleeps) total += s.us > 0 ? s.us : 0;
    return total;
  }
};

struct Rig {
  FakePage page;
  PanelPrinter printer;
  WebSettings settings;
  std::unique_ptr<WebMachine> machine;
  explicit Rig(bool fast = false) {
    settings.fast = fast;
    machine = std::make_unique<WebMachine>(settings, page, printer);
  }
  int Run(const std::function<void(Platform&)>& body) {
    return machine->Run([&](Platform& pc) {
      body(pc);
      return 0;
    });
  }
};

TEST(WebClock, ShortDelaysSleepOnlyWhenTenMsAhead) {
  Rig r;
  r.Run([](Platform& pc) {
    for (int i = 0; i < 100; ++i) pc.crt.Delay(1);
  });
  int long_sleeps = 0;
  for (const auto& s : r.page.sleeps) {
    if (s.us == 0) continue;
    EXPECT_GE(s.us, EmulatedClock::kSleepAheadMs * 1000);
    ++long_sleeps;
  }
  EXPECT_EQ(long_sleeps, 10);
  EXPECT_EQ(r.page.SleptUs(), 100'000);
  EXPECT_EQ(r.machine->emulated_ms(), 100u);
}

TEST(WebClock, LateWakeUpsAreMadeUp) {
  Rig r;
  r.page.late_us = 4'000;  // every sleep ends 4 ms late
  const int64_t start = r.page.now_us;
  r.Run([](Platform& pc) {
    for (int i = 0; i < 1000; ++i) pc.crt.Delay(1);
  });
  // A second of delays takes a second and at most one late wake-up more, not
  // a second plus 4 ms for each of its sleeps.
  EXPECT_LE(r.page.now_us - start, 1'000'000 + 4'000);
  EXPECT_GE(r.page.now_us - start, 990'000);
}

TEST(WebClock, AfterAWaitTheClockStartsFromRealTime) {
  Rig r;
  r.Run([&](Platform& pc) {
    pc.crt.Delay(5);
    r.page.now_us += 2'000'000;  // the program waited for the user
    const size_t before = r.page.sleeps.size();
    pc.crt.Delay(20);
    ASSERT_EQ(r.page.sleeps.size(), before + 1);
    EXPECT_EQ(r.page.sleeps.back().us, 20'000);  // the delay is not swallowed by the gap
  });
}

TEST(WebClock, FastDelaysNeverSleep) {
  Rig r(true);
  r.Run([](Platform& pc) {
    for (int i = 0; i < 1000; ++i) pc.crt.Delay(100);
  });
  EXPECT_EQ(r.page.SleptUs(), 0);
}

TEST(WebClock, VideoWritesArePacedLikeAPeriodPc) {
  Rig r;
  r.Run([](Platform& pc) {
    // 200 positioned writes of 10 cells: 200 x 65 us = 13 ms on the period PC.
    for (int i = 0; i < 200; ++i) pc.video.NoteWrite(VideoWrite::Positioned, 10);
  });
  EXPECT_GE(r.page.SleptUs(), 10'000);
  EXPECT_LE(r.page.SleptUs(), 13'000);
  EXPECT_GT(r.page.presents, 0);
}

TEST(WebRest, EmptyPollsNapLongerAndLongerAndKeysEndIt) {
  Rig r;
  int polls = 0;
  r.page.on_wait = [&] {
    if (++polls == 12) r.machine->KeyDown({"x", "KeyX"});
  };
  r.Run([](Platform& pc) {
    while (!pc.crt.KeyPressed()) {
    }
    EXPECT_EQ(pc.crt.ReadKey(), 'x');
  });
  std::vector<int64_t> naps;
  for (const auto& s : r.page.sleeps)
    if (s.us > 0) {
      EXPECT_TRUE(s.wake);
      naps.push_back(s.us / 1000);
    }
  ASSERT_GE(naps.size(), 6u);
  EXPECT_EQ(naps[0], EmulatedClock::kFirstNapMs);
  EXPECT_EQ(naps[1], 2 * EmulatedClock::kFirstNapMs);
  EXPECT_EQ(naps.back(), EmulatedClock::kMaxNapMs);
}

// At rest the naps grow to the longest, and then the machine waits for input
// alone: no more timed wake-ups, however long nothing comes.
TEST(WebRest, AfterTheLongestNapOnlyInputEndsTheWait) {
  Rig r;
  int waits = 0;
  r.page.on_wait = [&] {
    if (++waits == 60) r.machine->KeyDown({"x", "KeyX"});
  };
  r.Run([](Platform& pc) {
    while (!pc.crt.KeyPressed()) {
    }
    EXPECT_EQ(pc.crt.ReadKey(), 'x');
  });
  std::vector<int64_t> naps;
  size_t untimed = 0;
  for (const auto& s : r.page.sleeps) {
    if (s.us > 0) {
      EXPECT_EQ(untimed, 0u) << "a timed nap after waiting for input";
      naps.push_back(s.us / 1000);
    } else if (s.us < 0) {
      EXPECT_TRUE(s.wake);
      ++untimed;
    }
  }
  EXPECT_EQ(naps, (std::vector<int64_t>{10, 20, 40, 80, 160, EmulatedClock::kMaxNapMs}));
  EXPECT_GT(untimed, 30u);
}

TEST(WebRest, ABlockingKeyReadSleepsUntilInput) {
  Rig r;
  r.page.on_wait = [&] { r.machine->KeyDown({"ArrowDown", "ArrowDown"}); };
  r.Run([](Platform& pc) {
    EXPECT_EQ(pc.crt.ReadKey(), 0);
    EXPECT_EQ(pc.crt.ReadKey(), 80);
  });
  ASSERT_EQ(r.page.sleeps.size(), 1u);
  EXPECT_LT(r.page.sleeps[0].us, 0);
  EXPECT_TRUE(r.page.sleeps[0].wake);
}

// A siren (tones, delays and key tests), then a tone left on while the
// program waits for a key, then silence. Paced, the page plays every tone;
// fast, the siren's tones have no length and are not played: the page hears
// only the tone that sounds through the wait, and the silence after it.
TEST(WebSpeaker, FastPlaysOnlyTheTonesThatLast) {
  for (const bool fast : {false, true}) {
    SCOPED_TRACE(fast ? "fast" : "paced");
    Rig r(fast);
    bool reading = false;  // keys come only to the blocking read
    r.page.on_wait = [&] {
      if (reading) r.machine->KeyDown({"x", "KeyX"});
    };
    r.Run([&](Platform& pc) {
      for (uint16_t hz = 200; hz <= 800 && !pc.crt.KeyPressed(); ++hz) {
        pc.crt.Sound(hz);
        pc.crt.Delay(2);
      }
      pc.crt.NoSound();
      pc.crt.Sound(440);
      reading = true;
      EXPECT_EQ(pc.crt.ReadKey(), 'x');
      pc.crt.NoSound();
    });
    std::vector<uint16_t> heard;
    for (const auto& [hz, at] : r.page.tones) heard.push_back(hz);
    if (fast) {
      EXPECT_EQ(heard, (std::vector<uint16_t>{440, 0}));
    } else {
      ASSERT_EQ(heard.size(), 601u + 3u);
      EXPECT_EQ(heard.front(), 200);
      EXPECT_EQ(heard[600], 800);
      EXPECT_EQ(std::vector<uint16_t>(heard.end() - 3, heard.end()),
                (std::vector<uint16_t>{0, 440, 0}));
    }
    EXPECT_EQ(r.machine->tones().size(), 601u + 3u);  // the log keeps all the program asked
  }
}

TEST(WebInput, PasteIsHandedOverOneKeyAtATimeAsTextAndCrLfIsOneEnter) {
  Rig r;
  std::string got;
  int64_t took = 0;
  r.Run([&](Platform& pc) {
    EXPECT_FALSE(r.machine->Paste(U"Да\r\nx\ny€\t\x1bz"));
    EXPECT_TRUE(pc.crt.KeyPressed());
    got += static_cast<char>(pc.crt.ReadKey());
    EXPECT_FALSE(pc.crt.KeyPressed());  // the next one is held back
    const int64_t start = r.page.now_us;
    for (int i = 0; i < 7; ++i) got += static_cast<char>(pc.crt.ReadKey());
    took = r.page.now_us - start;
  });
  EXPECT_EQ(got, Utf8ToCp866("Да") + "\rx\ry z");  // a tab is a blank, ESC never comes
  // The keys go at the program's speed: its reads wait for nothing.
  EXPECT_EQ(took, 0);
}

// A key pressed while a paste is handed out ends it and comes itself, after
// the keys already taken; a paste longer than the limit is cut there, and
// the page is told.
TEST(WebInput, AKeyEndsAPasteAndALongPasteIsCut) {
  Rig r;
  std::string got;
  bool cut = true;
  r.Run([&](Platform& pc) {
    cut = r.machine->Paste(U"abcdefghij");
    got += static_cast<char>(pc.crt.ReadKey());
    got += static_cast<char>(pc.crt.ReadKey());
    r.machine->KeyDown({"x", "KeyX"});
    EXPECT_FALSE(pc.crt.KeyPressed());  // not the second code of "b"
    got += static_cast<char>(pc.crt.ReadKey());
    EXPECT_FALSE(pc.crt.KeyPressed());
    EXPECT_EQ(r.machine->keys_waiting(), 0u);
  });
  EXPECT_FALSE(cut);
  EXPECT_EQ(got, "abx");

  Rig l;
  l.Run([&](Platform&) {
    EXPECT_TRUE(l.machine->Paste(std::u32string(5000, U'ё')));
    EXPECT_EQ(l.machine->keys_waiting(), machines::PasteDecoder::kCharLimit);
    EXPECT_EQ(l.machine->paste_cuts().longest, 5000u);
    EXPECT_EQ(l.machine->paste_cuts().longest_kept, machines::PasteDecoder::kCharLimit);
    // The keyboard is full: a second paste types nothing and is cut too.
    EXPECT_TRUE(l.machine->Paste(U"more"));
    EXPECT_EQ(l.machine->paste_cuts().pastes, 2u);
    // The page tells the paste it was given, not the longest one before it.
    EXPECT_EQ(l.machine->paste_cuts().last, 4u);
    EXPECT_EQ(l.machine->paste_cuts().last_kept, 0u);
    EXPECT_EQ(l.machine->paste_cuts().longest, 5000u);
  });
}

// Text from an input method or a phone's keyboard: a lone character is a key
// ready at once, several that came together are handed over one at a time,
// a line break is Enter, and what code page 866 lacks is dropped.
TEST(WebInput, TypedTextIsKeysAndSeveralCharactersAreABurst) {
  Rig r;
  std::string got;
  r.Run([&](Platform& pc) {
    r.machine->Type(U"ж");
    EXPECT_TRUE(pc.crt.KeyPressed());
    got += static_cast<char>(pc.crt.ReadKey());
    r.machine->Type(U"a€b\n");
    got += static_cast<char>(pc.crt.ReadKey());
    EXPECT_FALSE(pc.crt.KeyPressed());  // "b" is not a second code of "a"
    got += static_cast<char>(pc.crt.ReadKey());
    got += static_cast<char>(pc.crt.ReadKey());
    EXPECT_EQ(r.machine->keys_waiting(), 0u);
  });
  EXPECT_EQ(got, Utf8ToCp866("ж") + "ab\r");
}

// The page hides its pointer over the screen only while the program reads
// the mouse: not before its first read, not after the run.
TEST(WebInput, TheMouseCountsAsReadFromTheProgramsFirstReadToTheRunsEnd) {
  Rig r;
  bool before = true, after_reset = true, after_read = false;
  r.Run([&](Platform& pc) {
    before = r.machine->mouse_read();
    pc.mouse.Reset();
    after_reset = r.machine->mouse_read();
    pc.mouse.Read();
    after_read = r.machine->mouse_read();
  });
  EXPECT_FALSE(before);
  EXPECT_FALSE(after_reset);
  EXPECT_TRUE(after_read);
  EXPECT_FALSE(r.machine->mouse_read());
}

TEST(WebRun, EveryEndGivesItsCodeAndTheRunCanStartAgain) {
  Rig r;
  EXPECT_EQ(r.machine->Run([](Platform& pc) {
    pc.dos.Exit(255);
    return 0;
  }),
            255);
  EXPECT_FALSE(r.machine->running());
  EXPECT_EQ(r.machine->Run([](Platform&) -> int { throw std::bad_alloc(); }), 203);
  EXPECT_EQ(r.machine->error(), "Runtime error 203: heap overflow.");
  EXPECT_EQ(r.machine->Run([](Platform&) -> int { throw std::runtime_error("lost"); }), 70);
  EXPECT_EQ(r.machine->error(), "internal error: lost");
  EXPECT_EQ(r.machine->Run([](Platform&) { return 1; }), 1);
  EXPECT_EQ(r.machine->error(), "");
}

// The whole program: the start-up show to the main menu, ВЫХОД chosen (Left
// from ОКНА wraps to it), exit code 0; the siren is not heard on the way.
TEST(WebProgram, RunsToTheMainMenuAndEndsThroughExit) {
  Rig r;
  bool chosen = false;
  r.page.on_wait = [&] {
    if (chosen) return;
    const uint8_t* mem = r.machine->video().Active();
    if (mem[2 * (4 * 80 + 4) + 1] != 0x4E) return;  // ОКНА highlighted: the menu waits
    chosen = true;
    r.machine->KeyDown({"ArrowLeft", "ArrowLeft"});
    r.machine->KeyDown({"Enter", "Enter"});
  };
  const int code = r.machine->Run([](Platform& pc) -> int {
    demo::DemoProgram program(pc);
    program.Run();
  });
  EXPECT_TRUE(chosen);
  EXPECT_EQ(code, 0);
  // The start-up show's delays were kept: several seconds of emulated time.
  EXPECT_GT(r.machine->emulated_ms(), 1000u);
}

}  // namespace
}  // namespace vp::platform::web

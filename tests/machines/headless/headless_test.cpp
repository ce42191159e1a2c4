// The headless machine: virtual clock and idle logic, keyboard, mouse and
// printer scripts, speaker log, screen helpers, and the video adapter.
#include <vendaris/machines/headless/headless.h>

#include <gtest/gtest.h>

#include <vendaris/platform/cp866.h>

namespace vp::platform {
namespace {

// The machine moves its clock only after this many empty polls in a row. The counts below are
// written in terms of it, so they follow the constant.
constexpr int kRun = HeadlessMachine::kIdleRun;

// Polls the key test until it is true; returns how many polls it took.
int PollUntilKey(ScreenUnit& crt, int limit = 1000) {
  // The successful poll is counted too, so a key reached by one full run gives kRun, not kRun - 1.
  // With no input left to come, HeadlessStarved passes through to the caller.
  for (int n = 1; n <= limit; ++n)
    if (crt.KeyPressed()) return n;
  return -1;
}

TEST(HeadlessIdle, ARunOfEmptyPollsMovesTheClockToATimedKey) {
  HeadlessMachine m;
  ScreenUnit& crt = m.crt();
  m.KeyAt(5000, 'k');
  for (int i = 1; i < kRun; ++i) ASSERT_FALSE(crt.KeyPressed()) << "poll " << i;
  EXPECT_EQ(m.now_ms(), 0u) << "one short of a run: the clock stands";
  // This is poll number kRun: it completes the run, moves the clock and already reports the key in
  // the same call.
  EXPECT_TRUE(crt.KeyPressed());
  EXPECT_EQ(m.now_ms(), 5000u);
  EXPECT_EQ(crt.ReadKey(), 'k');
}

TEST(HeadlessIdle, AnyOtherPlatformCallBreaksTheRun) {
  HeadlessMachine m;
  ScreenUnit& crt = m.crt();
  m.KeyAt(100, 'a');
  m.KeyAt(200, 'b');
  m.KeyAt(300, 'c');
  MouseDriver& mouse = m.platform().mouse;
  // Empty mouse reads and printer status requests count as polls too.
  for (int i = 0; i < kRun - 2; ++i) ASSERT_FALSE(crt.KeyPressed());
  // The mouse read and the status request are the last two polls of the run, so the clock reaches
  // 100 without a key test completing it.
  mouse.Read();
  m.platform().printer.Status(0);
  EXPECT_EQ(m.now_ms(), 100u);
  EXPECT_EQ(crt.ReadKey(), 'a');
  // A cursor move, a video write, a delay or a tone in between starts the run again.
  const std::vector<std::function<void()>> breaks = {
      [&] { crt.GotoXY(1, 1); }, [&] { crt.Write("x"); },
      [&] { m.video().NoteWrite(VideoWrite::Positioned, 1); }, [&] { crt.Sound(440); }};
  // Each round stops one poll short of a run. If a call in the list failed to restart the count,
  // the first poll of the next round would move the clock to 200.
  for (const auto& other_call : breaks) {
    for (int i = 0; i < kRun - 1; ++i) ASSERT_FALSE(crt.KeyPressed());
    other_call();
  }
  EXPECT_EQ(m.now_ms(), 100u);
  EXPECT_EQ(PollUntilKey(crt), kRun);
  EXPECT_EQ(m.now_ms(), 200u);
  // A delay moves the clock by itself.
  crt.ReadKey();
  // From 200 the delay leads to 350, past the key at 300, so the very next poll finds it without a
  // run.
  crt.Delay(150);
  EXPECT_EQ(m.now_ms(), 350u);
  EXPECT_TRUE(crt.KeyPressed());
  EXPECT_EQ(crt.ReadKey(), 'c');
}

TEST(HeadlessIdle, BlockingReadAdvancesAtOnceAndStarvationThrows) {
  HeadlessMachine m;
  ScreenUnit& crt = m.crt();
  // A special key takes two reads, 0 and then its code. Both belong to the one scripted event, so
  // the second read leaves the clock alone.
  m.SpecialAt(2500, 80);
  EXPECT_EQ(crt.ReadKey(), 0);
  EXPECT_EQ(m.now_ms(), 2500u);
  EXPECT_EQ(crt.ReadKey(), 80);
  EXPECT_THROW(crt.ReadKey(), HeadlessStarved);
  int polls = 0;
  try {
    while (!crt.KeyPressed()) ++polls;
    FAIL() << "a key appeared from nowhere";
  } catch (const HeadlessStarved&) {
  }
  // The poll that throws is number kRun, and it never reaches the increment.
  EXPECT_EQ(polls, kRun - 1);
}

TEST(HeadlessIdle, TheIdleHandlerCanFeedMoreInput) {
  HeadlessMachine m;
  ScreenUnit& crt = m.crt();
  int calls = 0;
  // The handler is asked once the script is empty. Its third call adds nothing, and that is what
  // makes the last ReadKey throw.
  m.OnIdle([&](HeadlessMachine& machine) {
    ++calls;
    if (calls == 1) machine.Key('1');
    if (calls == 2) machine.KeyAt(machine.now_ms() + 1000, '2');
  });
  EXPECT_EQ(crt.ReadKey(), '1');
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(PollUntilKey(crt), 2 * kRun) << "one run to ask, one to reach the key's time";
  EXPECT_EQ(m.now_ms(), 1000u);
  EXPECT_EQ(crt.ReadKey(), '2');
  EXPECT_THROW(crt.ReadKey(), HeadlessStarved);
  EXPECT_EQ(calls, 3);
}

TEST(HeadlessIdle, ALoopThatDelaysBetweenEmptyPollsStillEnds) {
  // A siren: tone and delay between key tests, so no run of polls ever forms.
  auto siren = [](ScreenUnit& crt) {
    while (!crt.KeyPressed()) {
      for (uint16_t f = 200; f <= 800; ++f) {
        crt.Sound(f);
        crt.Delay(2);
      }
    }
    crt.NoSound();
    return crt.ReadKey();
  };
  HeadlessMachine timed;
  timed.KeyAt(5000, 27);
  EXPECT_EQ(siren(timed.crt()), 27);
  EXPECT_GE(timed.now_ms(), 5000u);
  // A sweep is 601 tones of 2 ms, 1202 ms, and keys are tested only between sweeps. The tests fall
  // at 4808 and then 6010, so the key at 5000 is noticed late, but by less than one sweep.
  EXPECT_LT(timed.now_ms(), 5000u + 1202u);

  HeadlessMachine idle;
  EXPECT_THROW(siren(idle.crt()), HeadlessStarved);
  // Without a run of polls, virtual time spent without input decides. It is checked between sweeps
  // at the earliest, so the end may come somewhat after kStallMs.
  EXPECT_GE(idle.now_ms(), HeadlessMachine::kStallMs);
  EXPECT_LT(idle.now_ms(), 2 * HeadlessMachine::kStallMs);

  HeadlessMachine fed;
  // The handler gets its chance here too, although no run of polls forms, so the siren ends by its
  // key instead of by HeadlessStarved.
  fed.OnIdle([](HeadlessMachine& machine) { machine.Key(13); });
  EXPECT_EQ(siren(fed.crt()), 13);
}

TEST(HeadlessKeys, UntimedKeysComeAtOnceAndTimedOnesInTimeOrder) {
  using namespace vp::literals;
  HeadlessMachine m;
  ScreenUnit& crt = m.crt();
  m.KeyAt(3000, 'c');
  m.KeyAt(1000, 'b');
  // The _cp literal holds code page 866 bytes, where the Russian letter is a single byte. Four
  // reads therefore take everything; in UTF-8 they would stop one short.
  m.Keys("Яa"_cp);
  std::string got;
  for (int i = 0; i < 4; ++i) got.push_back(static_cast<char>(crt.ReadKey()));
  EXPECT_EQ(got, std::string("Яa"_cp) + "bc");
  EXPECT_EQ(m.now_ms(), 3000u);
  EXPECT_EQ(m.keys_pending(), 0u);
}

TEST(HeadlessMouse, EachScriptedStateIsReadOnceWhenDue) {
  HeadlessMachine m;
  MouseDriver& mouse = m.platform().mouse;
  EXPECT_NE(mouse.Reset(), 0);
  m.MouseState(1, 319, 99);
  m.MouseState(0, 360, 130, 500);
  MouseStatus s = mouse.Read();
  EXPECT_EQ(s.buttons, 1);
  EXPECT_EQ(s.x, 319);
  s = mouse.Read();  // the next state is not due: the last buttons stay
  EXPECT_EQ(s.buttons, 1);
  EXPECT_EQ(m.now_ms(), 0u);
  // Two reads are done, the first of which took a state and so was not empty. The count ends at
  // kRun because the read that finds y 130 is not added.
  int reads = 2;
  while (mouse.Read().y != 130) ++reads;
  EXPECT_EQ(reads, kRun) << "the run of empty reads moves the clock to the state";
  EXPECT_EQ(m.now_ms(), 500u);
  // Setting the position changes what the next read reports without using up a scripted state; the
  // buttons stay as the last state left them.
  mouse.SetPosition(319, 99);
  s = mouse.Read();
  EXPECT_EQ(s.buttons, 0);
  EXPECT_EQ(s.x, 319);
  EXPECT_EQ(s.y, 99);
  EXPECT_EQ(m.mouse_sets(), 1u);
  // Two more than the count: the read that ended the loop and the one after SetPosition.
  EXPECT_EQ(m.mouse_reads(), static_cast<unsigned long>(reads + 2));

  HeadlessMachine none;
  none.SetMouseInstalled(false);
  EXPECT_EQ(none.platform().mouse.Reset(), 0);
}

TEST(HeadlessPrinter, StatusesAndResultsAreConsumedOnePerCall) {
  HeadlessMachine m;
  PrinterBios& printer = m.platform().printer;
  EXPECT_EQ(printer.Status(0), 144) << "a ready printer unless scripted";
  m.PrinterStatuses({24, 56, 144});
  m.PrintResults({25, 144});
  EXPECT_EQ(printer.Status(0), 24);
  EXPECT_EQ(printer.Status(0), 56);
  EXPECT_EQ(printer.Status(0), 144);
  EXPECT_EQ(printer.Status(0), 144);
  // The result also decides whether the byte is kept: 'A' is missing from printed(), yet its call
  // still counts among the eight, five status requests and three prints.
  EXPECT_EQ(printer.Print(0, 'A'), 25);  // time-out: not taken
  EXPECT_EQ(printer.Print(0, 'B'), 144);
  EXPECT_EQ(printer.Print(0, '\r'), 144);
  EXPECT_EQ(m.printed(), "B\r");
  EXPECT_EQ(m.printer_calls(), 8u);
}

TEST(HeadlessPrinter, AStatusThatNeverChangesIsWaitedOutLikeAKeyTest) {
  HeadlessMachine m;
  // The last scripted status is repeated for further requests, so only the key can end the loop
  // below. A return to the ready status 144 would end it at time 0.
  m.PrinterStatuses({24});
  m.KeyAt(700, 27);
  ScreenUnit& crt = m.crt();
  // A printer's status loop: status request, key test, and again.
  while (m.platform().printer.Status(0) != 144 && !crt.KeyPressed()) {
  }
  EXPECT_EQ(m.now_ms(), 700u);
  EXPECT_EQ(crt.ReadKey(), 27);
}

TEST(HeadlessSpeaker, TonesAndBellsAreLogged) {
  HeadlessMachine m;
  ScreenUnit& crt = m.crt();
  crt.Sound(200);
  crt.Delay(2);
  crt.Sound(800);
  crt.Delay(1);
  crt.NoSound();
  crt.Write("\a\a");
  // NoSound is logged as an entry of 0 Hz, which makes three entries for two tones. Their times
  // are the sums of the delays before them: 0, 2 and 2 + 1.
  ASSERT_EQ(m.tones().size(), 3u);
  EXPECT_EQ(m.tones()[0].hz, 200);
  EXPECT_EQ(m.tones()[1].at_ms, 2u);
  EXPECT_EQ(m.tones()[1].hz, 800);
  EXPECT_EQ(m.tones()[2].at_ms, 3u);
  EXPECT_EQ(m.tones()[2].hz, 0);
  EXPECT_EQ(m.bells(), 2u);
}

TEST(HeadlessScreen, HelpersReadTheShownSegmentAsUtf8) {
  HeadlessMachine m;
  uint8_t* colour = m.video().Segment(kColourSegment);
  uint8_t* mono = m.video().Segment(kMonoSegment);
  ASSERT_NE(colour, nullptr);
  ASSERT_NE(mono, nullptr);
  EXPECT_EQ(m.video().Segment(0xA000), nullptr);
  EXPECT_EQ(m.Row(1), std::string(80, ' ')) << "the screen starts blank";
  EXPECT_EQ(m.Attr(1, 1), 0x07);
  const uint8_t text[] = {0xC9, 0xCD, 0x8E, 0x00, 0x10};  // ╔ ═ О, code 0 as a blank, ►
  // A cell is two bytes, character then attribute, in rows of 80. Index 80 + 2 is row 2, column 3
  // for the helpers, which count from 1.
  for (int i = 0; i < 5; ++i) {
    colour[2 * (80 + 2 + i)] = text[i];
    colour[2 * (80 + 2 + i) + 1] = 0x1F;
  }
  mono[2 * (80 + 2)] = 'M';
  EXPECT_EQ(m.Text(3, 2, 5), "╔═О ►");
  EXPECT_EQ(m.Row(2), "  ╔═О ►" + std::string(73, ' '));
  EXPECT_EQ(m.Char(5, 2), 0x8E);
  EXPECT_EQ(m.Attr(5, 2), 0x1F);
  // The corners are left, top, right, bottom, all inclusive: columns 2 to 4 of rows 1 and 2.
  const auto rect = m.Rect(2, 1, 4, 2);
  ASSERT_EQ(rect.size(), 2u);
  EXPECT_EQ(rect[0], "   ");
  EXPECT_EQ(rect[1], " ╔═");
  const std::string screen = m.Screen();
  EXPECT_EQ(std::count(screen.begin(), screen.end(), '\n'), 24);
  // Row 1 is 80 one-byte blanks and a line break, so row 2 starts at byte 81. Its length is taken
  // from Row because the frame characters need several bytes each in UTF-8.
  EXPECT_EQ(screen.substr(81, m.Row(2).size()), m.Row(2));
  // Mode 7 makes the helpers read the monochrome segment, where only the 'M' was stored.
  m.video().video_mode = 7;
  EXPECT_EQ(m.video().Active(), mono);
  EXPECT_EQ(m.Text(1, 2, 3), "  M");
}

TEST(HeadlessScreen, CursorIsSeenOnlyOnTheScreen) {
  HeadlessMachine m;
  // The adapter takes page, row and column counted from 0; the helpers answer counted from 1. Row
  // 25 further down is thus the first one below the screen.
  m.video().SetCursorPosition(0, 3, 7);
  EXPECT_EQ(m.CursorCol(), 8);
  EXPECT_EQ(m.CursorRow(), 4);
  EXPECT_TRUE(m.CursorVisible());
  m.video().SetCursorPosition(1, 10, 10);  // another display page is not kept
  EXPECT_EQ(m.CursorRow(), 4);
  m.video().SetCursorPosition(0, 25, 0);
  EXPECT_FALSE(m.CursorVisible());
}

TEST(HeadlessRecording, WritesAreChargedOnlyWhenAskedAndTheWatcherSeesEach) {
  HeadlessMachine m;
  int told = 0;
  uint64_t last_us = 0;
  m.OnVideoChange([&](const HeadlessMachine& machine) {
    ++told;
    last_us = machine.now_us();
  });
  m.video().NoteWrite(VideoWrite::Positioned, 80);
  EXPECT_EQ(m.now_us(), 0u);  // not charged yet
  m.ChargeVideoWrites(true);
  m.video().NoteWrite(VideoWrite::Positioned, 10);  // 50 + 15 us
  EXPECT_EQ(m.now_us(), 65u);
  m.video().NoteWrite(VideoWrite::Block, 2000);  // 10 + 300 us
  m.video().NoteWrite(VideoWrite::Text, 2);      // like a positioned write: 53 us
  EXPECT_EQ(m.now_us(), 428u);
  EXPECT_EQ(last_us, 428u);
  // A positioned write costs 50 us even with no cells, so these add 100 000 us to the 428 already
  // charged. The 428 us stay as a remainder below a millisecond and must not get lost.
  for (int i = 0; i < 2000; ++i) m.video().NoteWrite(VideoWrite::Positioned, 0);
  EXPECT_EQ(m.now_ms(), 100u);  // whole milliseconds reach the clock
  EXPECT_EQ(m.now_us(), 100'428u);
  m.video().SetCursorPosition(0, 1, 1);
  // Four single writes, the 2000 of the loop and the cursor move. The write made before charging
  // was switched on is included.
  EXPECT_EQ(told, 2005);
}

TEST(HeadlessMachines, TwoMachinesShareNothing) {
  HeadlessMachine a, b;
  // Only a's window moves its origin to column 5, row 5. A window shared between machines would
  // put b's letter there as well.
  a.crt().Window(5, 5, 10, 10);
  a.crt().Write("A");
  a.Key('x');
  b.crt().Write("B");
  EXPECT_EQ(a.Text(5, 5, 1), "A");
  EXPECT_EQ(b.Text(5, 5, 1), " ");
  EXPECT_EQ(b.Text(1, 1, 1), "B");
  EXPECT_EQ(b.crt().Edges().left, 0);
  EXPECT_FALSE(b.crt().KeyPressed());
  EXPECT_TRUE(a.crt().KeyPressed());
  b.crt().Delay(100);
  EXPECT_EQ(a.now_ms(), 0u);
}

TEST(HeadlessKeys, TypedTextComesOneCharacterAtATimeAfterTheKeysBefore) {
  HeadlessMachine m;
  ScreenUnit& crt = m.crt();
  m.KeyAt(1000, 'a');
  constexpr uint64_t kGap = HeadlessMachine::kTypingIntervalMs;
  // Type returns the time of its last character. The text is queued behind the key at 1000, so 'b'
  // comes one gap later and 'c' two.
  EXPECT_EQ(m.Type("bc"), 1000 + 2 * kGap);
  EXPECT_EQ(crt.ReadKey(), 'a');
  // Right after each character nothing is waiting: it is not taken for the
  // second half of a special key.
  EXPECT_FALSE(crt.KeyPressed());
  EXPECT_EQ(crt.ReadKey(), 'b');
  EXPECT_EQ(m.now_ms(), 1000 + kGap);
  EXPECT_FALSE(crt.KeyPressed());
  EXPECT_EQ(crt.ReadKey(), 'c');
  EXPECT_EQ(m.now_ms(), 1000 + 2 * kGap);
  // With nothing scripted the text starts from now.
  crt.Delay(5000);
  EXPECT_EQ(m.Type("d", 10), m.now_ms() + 10);
}

TEST(HeadlessRun, GivesTheResultOrTheExitCodeAndLetsStarvationThrough) {
  HeadlessMachine m;
  EXPECT_EQ(m.Run([](Platform&) { return 7; }), 7);
  // Exit does not return to the program: Run turns it into its own result, and what was written
  // before stays on the screen.
  EXPECT_EQ(m.Run([](Platform& pc) -> int {
    pc.crt.Write("bye");
    pc.dos.Exit(3);
    return 0;  // not reached
  }),
            3);
  EXPECT_EQ(m.Text(1, 1, 3), "bye");
  EXPECT_THROW(m.Run([](Platform& pc) { return static_cast<int>(pc.crt.ReadKey()); }),
               HeadlessStarved);
  EXPECT_THROW(m.Run([](Platform&) -> int { throw std::logic_error("fault"); }), std::logic_error);
}

TEST(VideoAdapterPort, RetraceComesOnceEveryPeriodAndIsCounted) {
  VideoAdapter v;
  std::string bits;
  for (unsigned i = 0; i < 3 * VideoAdapter::kRetracePeriod; ++i)
    bits.push_back(static_cast<char>('0' + v.ReadStatusPort()));
  // Each read of the port is one step of time. With a period of four, three reads give 0 and the
  // fourth gives 1.
  EXPECT_EQ(bits, "000100010001");
  EXPECT_EQ(v.port_reads(), 12u);
  EXPECT_EQ(v.retraces_started(), 3u);
  // A synchronised store: wait out a retrace under way, then for the next.
  auto sync = [&] {
    while (v.ReadStatusPort() & 1) {
    }
    while (!(v.ReadStatusPort() & 1)) {
    }
  };
  // The twelve reads above ended on a retrace. This call reads 0, 0, 0, 1 and stops at the fourth
  // retrace; the next call does the same for the fifth.
  sync();
  sync();
  EXPECT_EQ(v.retraces_started(), 5u);
}

TEST(VideoAdapterObserver, EveryWriteAndCursorMoveIsReported) {
  struct Counter : VideoObserver {
    unsigned writes = 0, cells = 0, moves = 0;
    void OnVideoWrite(VideoWrite kind, unsigned n) override {
      ++writes;
      if (kind == VideoWrite::Text) cells += n;
    }
    void OnCursorMove() override { ++moves; }
  };
  struct NoConsole : Console {
    bool KeyAvailable() override { return false; }
    KeyEvent TakeKey() override { return {}; }
    void Delay(uint16_t) override {}
    void Sound(uint16_t) override {}
    void NoSound() override {}
    void Bell() override {}
  };
  VideoAdapter v;
  NoConsole console;
  Counter counter;
  // Attached before the ScreenUnit exists, so the counts also cover whatever its setup and the
  // Window call report.
  v.SetObserver(&counter);
  ScreenUnit crt(v, console);
  crt.Window(1, 1, 4, 2);
  // Taken after the window is set, so the rise checked at the end comes from Write alone.
  const unsigned long gen = v.generation();
  crt.Write("abcdefghi");  // nine cells and a scroll of the 4 x 2 window
  EXPECT_EQ(counter.writes, 1u);
  // Nine characters plus the 4 x 2 = 8 cells that the scroll rewrites, reported together in one
  // call.
  EXPECT_EQ(counter.cells, 17u);
  EXPECT_EQ(counter.moves, 2u);
  EXPECT_EQ(v.write_calls(), 1u);
  EXPECT_GT(v.generation(), gen);
}

}  // namespace
}  // namespace vp::platform

// The web machine's key mapping, printer panel and pointer tracking.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <vendaris/machines/common/click_rule.h>
#include <vendaris/machines/web/internal/key_map.h>
#include <vendaris/machines/web/internal/panel_printer.h>
#include <vendaris/platform/cp866.h>

namespace vp::platform::web {
namespace {

// One row pairs a browser key with the verdict MapBrowserKey must give. There are three outcomes:
// taken with a code, left to the browser, or taken without a code, as for the euro sign, so that
// neither side acts on it. A row with ch 0 is an extended key, told apart by ext alone: ArrowUp is
// 0 and 72.
struct KeyCase {
  BrowserKey key;
  bool taken;
  int ch;  // -1: no PC key
  int ext;
};

TEST(WebKeys, TakenKeysGivePcCodesAndTheBrowsersOwnAreLeft) {
  const KeyCase cases[] = {
      {{"ArrowUp", "ArrowUp"}, true, 0, 72},
      {{"ArrowLeft", "ArrowLeft", true}, true, 0, 115},  // Ctrl-Left
      {{"PageDown", "PageDown"}, true, 0, 81},
      {{"Home", "Home", false, false, true}, true, 0, 71},  // Shift gives the plain code
      {{"Delete", "Delete"}, true, 0, 83},
      {{"Insert", "Insert", true}, true, 0, 146},  // Ctrl-Insert stays the PC's
      {{"F1", "F1"}, true, 0, 59},
      {{"F10", "F10"}, true, 0, 68},
      {{"F2", "F2", false, false, true}, true, 0, 85},  // Shift-F2
      {{"F3", "F3", true}, true, 0, 96},                // Ctrl-F3
      {{"Enter", "Enter"}, true, 13, 0},
      {{"Escape", "Escape"}, true, 27, 0},
      {{"Backspace", "Backspace"}, true, 8, 0},
      {{"Tab", "Tab"}, true, 9, 0},
      {{"Tab", "Tab", false, false, true}, true, 0, 15},
      {{"a", "KeyA", true}, true, 1, 0},
      {{"ф", "KeyA", true}, true, 1, 0},  // Ctrl by the physical key on a Russian layout
      {{"z", "KeyZ", true}, true, 26, 0},
      {{"x", "KeyX"}, true, 'x', 0},
      {{"Ы", "KeyS", false, false, true}, true, 0x9B, 0},
      {{"ё", "Backquote"}, true, 0xF1, 0},
      {{" ", "Space"}, true, ' ', 0},
      {{"€", "KeyE", true, true}, true, -1, 0},   // AltGr: a character CP866 lacks, swallowed
      {{"@", "KeyQ", true, true}, true, '@', 0},  // AltGr character
      // The browser's own.
      {{"F5", "F5"}, false, -1, 0},
      {{"F11", "F11"}, false, -1, 0},
      {{"F12", "F12"}, false, -1, 0},
      {{"Insert", "Insert", false, false, true}, false, -1, 0},  // Shift-Insert pastes
      {{"w", "KeyW", true}, false, -1, 0},
      {{"n", "KeyN", true}, false, -1, 0},
      {{"t", "KeyT", true}, false, -1, 0},
      {{"Tab", "Tab", true}, false, -1, 0},
      {{"+", "Equal", true, false, true}, false, -1, 0},
      {{"-", "Minus", true}, false, -1, 0},
      {{"0", "Digit0", true}, false, -1, 0},
      {{"x", "KeyX", false, true}, false, -1, 0},                // Alt
      {{"c", "KeyC", false, false, false, true}, false, -1, 0},  // Meta
      {{"I", "KeyI", true, false, true}, false, -1, 0},          // Ctrl-Shift
      {{"Shift", "ShiftLeft"}, false, -1, 0},
      {{"Dead", "Quote"}, false, -1, 0},
  };
  for (const KeyCase& c : cases) {
    // The trace names the failing row by character and physical key, because several rows share
    // one of the two: KeyA stands under both a Latin and a Russian letter.
    SCOPED_TRACE(std::string(c.key.key) + " " + std::string(c.key.code));
    const KeyVerdict v = MapBrowserKey(c.key);
    EXPECT_EQ(v.taken, c.taken);
    // A missing code has to match a ch of -1. The ext of such a row is not compared, so its 0 says
    // nothing.
    ASSERT_EQ(v.pc.has_value(), c.ch >= 0);
    if (v.pc) {
      EXPECT_EQ(v.pc->ch, c.ch);
      EXPECT_EQ(v.pc->ext, c.ext);
    }
  }
}

TEST(WebPrinter, EachPanelStateHasItsStatusAndPrintResult) {
  struct Case {
    PanelState state;
    uint8_t status, print;
  };
  for (const Case& c :
       {Case{PanelState::kReady, 144, 144}, Case{PanelState::kOffline, 24, 25},
        Case{PanelState::kNoPaper, 56, 57}, Case{PanelState::kSwitchedOff, 200, 201}}) {
    // A new printer for each state keeps the "A" printed in the ready state out of the output
    // checked for the others.
    PanelPrinter p;
    p.SetState(c.state);
    EXPECT_EQ(p.Status(0), c.status);
    // Outside the ready state the print result is the status plus one, such as 24 and 25 when
    // offline, and the byte is not added to the output.
    EXPECT_EQ(p.Print(0, 'A'), c.print);
    EXPECT_EQ(p.output(), c.state == PanelState::kReady ? "A" : "");
  }
  // This printer is left in its initial state. The refusal comes from the number 1, which answers
  // with the same 200 and 201 as a switched-off printer.
  PanelPrinter p;
  EXPECT_EQ(p.Status(1), 200);  // only printer 0 exists
  EXPECT_EQ(p.Print(1, 'A'), 201);
  EXPECT_EQ(p.output(), "");
}

TEST(WebPrinter, OutputDownloadsInEitherEncoding) {
  PanelPrinter p;
  const std::string cp866 = Utf8ToCp866("Да") + "\r\n";
  // Print takes one code page 866 byte at a time. The two letters, CR and LF make four calls, and
  // the UTF-8 form is made only when Encoded asks for it.
  for (const char c : cp866) p.Print(0, static_cast<uint8_t>(c));
  EXPECT_EQ(p.Encoded(PrinterEncoding::kUtf8), "Да\r\n");
  EXPECT_EQ(p.Encoded(PrinterEncoding::kCp866), cp866);
}

TEST(WebPointer, MotionMovesEightUnitsACellFromWhereTheProgramPutIt) {
  machines::DriverPointer t;
  t.Feed(10, 5, 0, 0, 0);  // the first position only starts the track
  EXPECT_EQ(t.Read(0).x, 320);
  // Two cells right and one up from (10, 5): 320 + 2 * 8 = 336 and 100 - 8 = 92.
  t.Feed(12, 4, 0, 0, 0);
  MouseStatus s = t.Read(0);
  EXPECT_EQ(s.x, 336);
  EXPECT_EQ(s.y, 92);
  // This changes the reported position but not the last cell fed. The next step is therefore
  // counted from cell 12 to cell 11, which gives 320 - 8 = 312.
  t.SetPosition(320, 100);  // the program re-centres it
  t.Feed(11, 4, 0, 0, 0);
  s = t.Read(0);
  EXPECT_EQ(s.x, 312);
  EXPECT_EQ(s.y, 100);
  t.SetPosition(700, 300);  // kept inside the screen
  EXPECT_EQ(t.Read(0).x, 639);
  EXPECT_EQ(t.Read(0).y, 199);
  // Leaving forgets the last cell, so the next feed starts a new track. Without it, going from
  // column 11 to 0 would take 88 units off the 639.
  t.Leave();  // back over the screen elsewhere: no jump
  t.Feed(0, 0, 0, 0, 0);
  EXPECT_EQ(t.Read(0).x, 639);
}

TEST(WebPointer, AClickBetweenTwoReadsShowsHeldForTheNextReadWithin250Ms) {
  machines::DriverPointer t;
  t.Feed(1, 1, 0, 0, 0);
  // The fourth argument is the button state and the last one the time in microseconds. The press
  // and release both come before the first read, which still has to report the click.
  t.Feed(1, 1, 0, 1, 1'000);
  t.Feed(1, 1, 0, 0, 2'000);
  EXPECT_TRUE(t.has_unread(100'000));
  EXPECT_EQ(t.Read(100'000).buttons, 1);
  // The first read used the click up, so the second shows the real state, released.
  EXPECT_EQ(t.Read(110'000).buttons, 0);

  // This click ends at 210 ms and is first read at 510 ms, 300 ms later and so past the limit of
  // 250.
  t.Feed(1, 1, 0, 2, 200'000);
  t.Feed(1, 1, 0, 0, 210'000);
  EXPECT_EQ(t.Read(210'000 + 300'000).buttons, 0);  // too late: the click is gone

  // No release follows this press. The time limit applies to finished clicks only, so the button
  // still reads as held 1.4 seconds later.
  t.Feed(1, 1, 0, 1, 600'000);
  EXPECT_EQ(t.Read(700'000).buttons, 1);  // held
  EXPECT_EQ(t.Read(2'000'000).buttons, 1);
  t.Reset();
  EXPECT_EQ(t.Read(2'000'000).buttons, 0);
}

}  // namespace
}  // namespace vp::platform::web

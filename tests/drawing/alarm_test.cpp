// The alarm box and its siren.
#include <string>
#include <vector>

#include <vendaris/platform/cp866.h>
#include "drawing_fixture.h"

namespace vp {
namespace {

using namespace vp::literals;
using testing_support::DrawingTest;
using testing_support::ScreenRecorder;

// The paper colour is in the high four bits and the ink in the low four: 4 * 16 + 2 = 66.
constexpr uint8_t kBoxAttr = 4 * 16 + 2;  // green on red
constexpr uint8_t kWindowAttr = 1 * 16 + 14;

// A patterned screen under the slot's own window (never shown), whose colours
// have been changed since it was selected.
class AlarmTest : public DrawingTest {
 protected:
  // SetInk(3) moves the current attribute from 30 to 19, so ExpectScreenRestored can tell whether
  // AlarmBox brings back the window's own colours. The screen is saved last, once nothing more
  // changes it.
  void SetUp() override {
    FillScreenPattern();
    w.OpenWindow(1, 1, 80, 25, 1, 14);
    base_ = w.current();
    w.SetInk(3);
    before_ = ScreenBytes();
  }
  // Columns and rows count from 1 and a cell takes two bytes, character then attribute: (10, 20)
  // is at (19 * 80 + 9) * 2 = 3058.
  Cell Before(int col, int row) const {
    const size_t i = static_cast<size_t>(((row - 1) * 80 + col - 1) * 2);
    return {before_[i], before_[i + 1]};
  }
  static Cell In(const std::array<uint8_t, 4000>& screen, int col, int row) {
    const size_t i = static_cast<size_t>(((row - 1) * 80 + col - 1) * 2);
    return {screen[i], screen[i + 1]};
  }
  // Besides the screen, the box's own window must be gone from the slot and the attribute must be
  // 30 again, not the 19 set before the call.
  void ExpectScreenRestored() {
    EXPECT_EQ(ScreenBytes(), before_);
    EXPECT_EQ(w.current(), base_);
    EXPECT_EQ(w.windows_in_slot(1), 1u);
    EXPECT_EQ(w.attr(), kWindowAttr);
  }

  WindowRecord* base_ = nullptr;
  std::array<uint8_t, 4000> before_{};
};

struct BoxCase {
  const char* name;
  uint8_t col, row;
  std::string text;
  int x, y;      // where the box's top-left cell lands
  size_t shown;  // characters of the text in the box
};
void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

// A box is the text plus 5 columns wide and 4 rows high, shadow included, and is moved until it
// fits. Twenty characters need 25 columns, so column 70 becomes 56 (56 + 24 = 80) and row 24
// becomes 22 (22 + 3 = 25). Text is cut at 80 - 5 = 75 characters.
const std::vector<BoxCase> kBoxes = {
    {"documented_place", 10, 20, "Неверное число: 1234"_cp, 10, 20, 20},
    {"empty_text", 30, 10, "", 30, 10, 0},
    {"against_both_edges", 56, 22, "Неверное число: 1234"_cp, 56, 22, 20},
    {"past_the_right_and_bottom_edges", 70, 24, "Неверное число: 1234"_cp, 56, 22, 20},
    {"row_past_the_bottom", 5, 25, "abc", 5, 22, 3},
    {"column_and_row_zero", 0, 0, "abc", 1, 1, 3},
    {"widest_text_that_fits", 3, 2, std::string(75, 'x'), 1, 2, 75},
    {"text_too_wide_for_the_screen", 1, 1, std::string(79, 'y'), 1, 1, 75},
    {"text_longer_than_79", 200, 5, std::string(100, 'z'), 1, 5, 75},
};

class AlarmBoxes : public AlarmTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(AlarmBoxes, BoxOverTheScreenThenTheScreenAsBefore) {
  const BoxCase& c = GetParam();
  // The key is queued before the call because the siren inside AlarmBox sounds until one arrives.
  pc.Key('x');
  ScreenRecorder rec(pc.video());
  AlarmBox(w, c.col, c.row, c.text);

  // One screen with the box, then the screen as it was.
  ASSERT_EQ(rec.states().size(), 2u);
  const auto& box = rec.states()[0];
  const int n = static_cast<int>(c.shown);
  // The last column and row of the box, both belonging to the shadow.
  const int x2 = c.x + n + 4, y2 = c.y + 3;
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) {
      const Cell got = In(box, col, row);
      const int wc = col - c.x + 1, wr = row - c.y + 1;  // position in the box
      Cell want = Before(col, row);
      if (col < c.x || col > x2 || row < c.y || row > y2) {
        // outside the box
      } else if (wr == 4 || wc == n + 5) {
        // The shadow recolours the cell and keeps the character under it. Its first cell in the
        // bottom row and in the right column stay untouched, which sets it off from the box.
        if (!(wc == 1 || wr == 1)) want.attr = 15;  // the shadow
      } else if (wr == 2 && wc >= 3 && wc <= n + 2) {
        // The text starts in the box's third column: 20 characters fill columns 3 to 22 of its
        // second row.
        want = {static_cast<uint8_t>(c.text[static_cast<size_t>(wc - 3)]), kBoxAttr};
      } else {
        want = {32, kBoxAttr};
      }
      EXPECT_EQ(got, want) << "screen " << col << "," << row;
    }
  ExpectScreenRestored();
}

INSTANTIATE_TEST_SUITE_P(Places, AlarmBoxes, ::testing::ValuesIn(kBoxes),
                         [](const auto& p) { return std::string(p.param.name); });

// Checks the same layout with literal coordinates, independent of the arithmetic above: 20
// characters at (10, 20) give columns 10 to 34 and rows 20 to 23, with the shadow in column 34 and
// row 23.
TEST_F(AlarmTest, DocumentedBoxCells) {
  pc.Key(13);
  ScreenRecorder rec(pc.video());
  AlarmBox(w, 10, 20, "Неверное число: 1234"_cp);
  ASSERT_EQ(rec.states().size(), 2u);
  const auto& box = rec.states()[0];
  std::string message;
  for (int col = 12; col <= 31; ++col) message += static_cast<char>(In(box, col, 21).ch);
  EXPECT_EQ(Cp866ToUtf8(message), "Неверное число: 1234");
  EXPECT_EQ(In(box, 12, 21).attr, kBoxAttr);
  EXPECT_EQ(In(box, 34, 21), (Cell{Before(34, 21).ch, 15}));
  EXPECT_EQ(In(box, 34, 23), (Cell{Before(34, 23).ch, 15}));
  EXPECT_EQ(In(box, 11, 23), (Cell{Before(11, 23).ch, 15}));
  EXPECT_EQ(In(box, 10, 23), Before(10, 23));
  EXPECT_EQ(In(box, 34, 20), Before(34, 20));
  EXPECT_EQ(In(box, 33, 22), (Cell{32, kBoxAttr}));
}

TEST_F(AlarmTest, KeyAlreadyWaitingEndsTheSirenBeforeAnyTone) {
  pc.Key(27);
  AlarmBox(w, 10, 20, "abc");
  ASSERT_EQ(pc.tones().size(), 1u);
  EXPECT_EQ(pc.tones()[0].hz, 0) << "only the speaker turned off";
  EXPECT_EQ(pc.keys_pending(), 0u);
  EXPECT_FALSE(pc.crt().KeyPressed()) << "the key is consumed";
  ExpectScreenRestored();
}

// A special key arrives as two reads. The siren takes only the first, so the code 72 is left for
// the caller.
TEST_F(AlarmTest, SpecialKeyLeavesItsExtendedCodePending) {
  pc.Special(72);
  AlarmBox(w, 10, 20, "abc");
  ASSERT_EQ(pc.tones().size(), 1u);
  EXPECT_TRUE(pc.crt().KeyPressed());
  EXPECT_EQ(pc.crt().ReadKey(), 72);
  EXPECT_FALSE(pc.crt().KeyPressed());
  ExpectScreenRestored();
}

// The tone log of whole cycles: 200 to 800 Hz with 2 ms waits, back to 200 Hz
// with 1 ms waits, and silence once the key is seen between two cycles.
TEST_F(DrawingTest, SirenSweepsUpAndDownUntilAKeyIsPressed) {
  struct Case {
    uint64_t key_at_ms;
    int cycles;
  };
  for (const Case& c : {Case{100, 1}, Case{1900, 2}}) {
    // A fresh machine for each case, so that the clock and the tone log start anew.
    platform::HeadlessMachine m;
    Vendaris v(m.platform());
    m.MouseState(1, 320, 100, 0);  // a mouse click does not end the siren
    m.KeyAt(c.key_at_ms, 'q');
    const uint64_t start = m.now_ms();
    Siren(v);

    const auto& tones = m.tones();
    // A cycle is 601 tones up and 601 down, with 800 Hz sounded twice at the turn; the one extra
    // entry is the speaker being turned off. The loop below relies on it when it reads tones[t +
    // 1] for the last tone.
    ASSERT_EQ(tones.size(), static_cast<size_t>(c.cycles * 1202 + 1)) << c.key_at_ms;
    std::vector<std::string> failures;
    for (int k = 0; k < c.cycles; ++k) {
      for (int i = 0; i < 1202; ++i) {
        const size_t t = static_cast<size_t>(k * 1202 + i);
        const int want_hz = i <= 600 ? 200 + i : 800 - (i - 601);
        const uint64_t wait = i <= 600 ? 2 : 1;
        if (tones[t].hz != want_hz || tones[t + 1].at_ms - tones[t].at_ms != wait)
          failures.push_back("tone " + std::to_string(t) + ": " + std::to_string(tones[t].hz) +
                             " Hz, next after " +
                             std::to_string(tones[t + 1].at_ms - tones[t].at_ms) + " ms");
      }
    }
    // The message is built only when the check fails, so front() is never called on an empty list.
    EXPECT_TRUE(failures.empty()) << failures.size() << " wrong, first: " << failures.front();
    EXPECT_EQ(tones.front().at_ms, start);
    EXPECT_EQ(tones.back().hz, 0);
    // A cycle lasts 601 * 2 + 601 * 1 = 1803 ms. The key at 100 ms is noticed only at 1803, and
    // the one at 1900 falls in the second cycle and is noticed at 3606.
    EXPECT_EQ(tones.back().at_ms, start + static_cast<uint64_t>(c.cycles) * 1803);
    EXPECT_EQ(m.keys_pending(), 0u);
    EXPECT_FALSE(m.crt().KeyPressed());
    EXPECT_EQ(m.mouse_reads(), 0u) << "the siren reads only the keyboard";
  }
}

}  // namespace
}  // namespace vp

// The session as an asciicast v2 recording: what each frame sends, and the
// screen a player shows at the end.
#include "platform/asciicast.h"

#include <gtest/gtest.h>

#include <sstream>

#include "../cast_replay.h"
#include "platform/headless.h"

namespace vp::platform {
namespace {

using testing_support::CastScreen;
using testing_support::ParseCast;

// Tests draw straight into the machine's active video memory, then hand snapshots of it to the
// writer and compare what a player would show.
class Asciicast : public ::testing::Test {
 protected:
  HeadlessMachine m;
  // Column and row count from 1, and a cell is a character byte followed by its attribute: column
  // 40 of row 12 starts at 2 * (11 * 80 + 39) = 1838. Nothing is clipped, so the text must end
  // within the 80x25 screen.
  void Put(int col, int row, std::string_view text, uint8_t attr) {
    uint8_t* mem = m.video().Active();
    for (const char c : text) {
      const auto at = static_cast<size_t>(2 * ((row - 1) * 80 + (col++ - 1)));
      mem[at] = static_cast<uint8_t>(c);
      mem[at + 1] = attr;
    }
  }
};

TEST_F(Asciicast, HeaderThenFramesTimedFromTheFirstWithOnlyTheChanges) {
  std::ostringstream out;
  AsciicastWriter cast(out, 1700000000);
  // The text is code page 866, one byte to a cell. The same frame in UTF-8 would fill nine cells.
  Put(1, 1, "\xC9\xCD\xBB", 0x1E);  // ╔═╗
  cast.Frame(m.Snapshot(), 5'000'000);
  cast.Frame(m.Snapshot(), 5'100'000);            // nothing changed: no event
  Put(40, 12, "\x8F\xE0\xA8\xA2\xA5\xE2", 0x4F);  // Привет
  // The cursor counts from 0, unlike Put: row 11, column 45 is sent as 12;46, just after the word.
  m.video().SetCursorPosition(0, 11, 45);
  cast.Frame(m.Snapshot(), 6'250'000);
  Put(80, 25, "Z", 0x07);
  m.video().SetCursorPosition(0, 25, 0);  // off the screen: hidden
  cast.Frame(m.Snapshot(), 7'000'001);

  const auto parsed = ParseCast(out.str());
  EXPECT_TRUE(parsed.well_formed);
  EXPECT_EQ(parsed.header,
            "{\"version\": 2, \"width\": 80, \"height\": 25, \"timestamp\": 1700000000, "
            "\"env\": {\"TERM\": \"xterm-256color\"}}");
  // Four frames give three events. Times count from the first frame, not from the previous event:
  // 6.25 s - 5 s = 1.25.
  ASSERT_EQ(parsed.events.size(), 3u);
  EXPECT_DOUBLE_EQ(parsed.events[0].time, 0.0);
  EXPECT_DOUBLE_EQ(parsed.events[1].time, 1.25);
  EXPECT_DOUBLE_EQ(parsed.events[2].time, 2.000001);
  // The second frame: the six changed cells in one run, then the cursor
  // (shown since the first frame).
  EXPECT_EQ(parsed.events[1].data, "\x1b[12;40H\x1b[0;97;41mПривет\x1b[12;46H");
  EXPECT_EQ(parsed.events[2].data, "\x1b[25;80H\x1b[0;37;40mZ\x1b[?25l");

  CastScreen screen;
  // Events after the first carry only changes, so they must be played in order on one screen to
  // build up the final picture.
  for (const auto& e : parsed.events) screen.Play(e.data);
  EXPECT_EQ(screen.stray, 0);
  // The three box characters take three bytes each in UTF-8, hence nine.
  EXPECT_EQ(screen.Row(1).substr(0, 9), "╔═╗");
  EXPECT_EQ(screen.Row(12), m.Row(12));
  EXPECT_EQ(screen.Row(25), m.Row(25));
  EXPECT_FALSE(screen.cursor_visible);
}

TEST_F(Asciicast, AWholeScreenOfEveryCodePlaysBackAsTheScreen) {
  for (int code = 0; code < 256; ++code) {
    const char c = static_cast<char>(code);
    // Each code is also its own attribute, so one frame covers all 256 values of both. Code 255
    // lands in column 16 of row 4. The explicit length of 1 keeps code 0, which would end a C
    // string.
    Put(1 + code % 80, 1 + code / 80, std::string_view(&c, 1), static_cast<uint8_t>(code));
  }
  std::ostringstream out;
  AsciicastWriter cast(out, 0);
  cast.Frame(m.Snapshot(), 0);
  const auto parsed = ParseCast(out.str());
  ASSERT_TRUE(parsed.well_formed);
  ASSERT_EQ(parsed.events.size(), 1u);
  CastScreen screen;
  screen.Play(parsed.events[0].data);
  EXPECT_EQ(screen.stray, 0);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(screen.Row(row), m.Row(row)) << "row " << row;
}

TEST(AsciicastJson, EscapesQuotesBackslashesAndControls) {
  EXPECT_EQ(AsciicastWriter::JsonString("a\"b\\c\x1b[0m\x7F\n\xD0\x9F"),
            "\"a\\\"b\\\\c\\u001b[0m\\u007f\\u000a\xD0\x9F\"");
}

}  // namespace
}  // namespace vp::platform

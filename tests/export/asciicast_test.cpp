// The session as an asciicast v2 recording: what each frame sends, and the
// screen a player shows at the end.
#include <vendaris/export/asciicast.h>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <sstream>
#include <vector>

#include <vendaris/host/internal/held_write.h>
#include <vendaris/machines/headless/headless.h>
#include "tests/support/cast_replay.h"
#include "tests/support/temp_folder.h"

namespace vp::platform {
namespace {

namespace fs = std::filesystem;
using testing_support::CastScreen;
using testing_support::ParseCast;

class Asciicast : public ::testing::Test {
 protected:
  HeadlessMachine m;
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
  Put(1, 1, "\xC9\xCD\xBB", 0x1E);  // ╔═╗
  cast.Frame(m.Snapshot(), 5'000'000);
  cast.Frame(m.Snapshot(), 5'100'000);            // nothing changed: no event
  Put(40, 12, "\x8F\xE0\xA8\xA2\xA5\xE2", 0x4F);  // Привет
  m.video().SetCursorPosition(0, 11, 45);
  cast.Frame(m.Snapshot(), 6'250'000);
  Put(80, 25, "Z", 0x07);
  m.video().SetCursorPosition(0, 25, 0);  // off the screen: hidden
  cast.Frame(m.Snapshot(), 7'000'001);

  const auto parsed = ParseCast(out.str());
  EXPECT_TRUE(parsed.well_formed);
  // The theme: light grey on black, and the VGA colours in ANSI order (red
  // before green, brown as yellow, blue fifth), so that a player shows the
  // colours of the SGR numbers as the PC showed them.
  EXPECT_EQ(parsed.header,
            "{\"version\": 2, \"width\": 80, \"height\": 25, \"timestamp\": 1700000000, "
            "\"env\": {\"TERM\": \"xterm-256color\"}, \"theme\": {\"fg\": \"#aaaaaa\", "
            "\"bg\": \"#000000\", \"palette\": \"#000000:#aa0000:#00aa00:#aa5500:#0000aa:"
            "#aa00aa:#00aaaa:#aaaaaa:#555555:#ff5555:#55ff55:#ffff55:#5555ff:#ff55ff:#55ffff:"
            "#ffffff\"}}");
  ASSERT_EQ(parsed.events.size(), 3u);
  EXPECT_DOUBLE_EQ(parsed.events[0].time, 0.0);
  EXPECT_DOUBLE_EQ(parsed.events[1].time, 1.25);
  EXPECT_DOUBLE_EQ(parsed.events[2].time, 2.000001);
  // The second frame: the six changed cells in one run, then the cursor
  // (shown since the first frame).
  EXPECT_EQ(parsed.events[1].data, "\x1b[12;40H\x1b[0;97;41mПривет\x1b[12;46H");
  EXPECT_EQ(parsed.events[2].data, "\x1b[25;80H\x1b[0;37;40mZ\x1b[?25l");

  CastScreen screen;
  for (const auto& e : parsed.events) screen.Play(e.data);
  EXPECT_EQ(screen.stray, 0);
  EXPECT_EQ(screen.Row(1).substr(0, 9), "╔═╗");
  EXPECT_EQ(screen.Row(12), m.Row(12));
  EXPECT_EQ(screen.Row(25), m.Row(25));
  EXPECT_FALSE(screen.cursor_visible);
}

// The cast ends by giving the player's terminal back as a shell expects it:
// plain attributes and a visible cursor, at the time of the last frame.
TEST_F(Asciicast, FinishResetsTheAttributesAndShowsTheCursorAfterTheLastFrame) {
  std::ostringstream out;
  AsciicastWriter cast(out, 0);
  Put(1, 1, "A", 0x9E);                   // blinking yellow on blue, the pen left set
  m.video().SetCursorPosition(0, 25, 0);  // hidden
  cast.Frame(m.Snapshot(), 1'000'000);
  cast.Frame(m.Snapshot(), 3'500'000);  // unchanged: no event, but the session went on
  cast.Finish();
  Put(1, 1, "B", 0x07);
  cast.Frame(m.Snapshot(), 4'000'000);  // after the end: not recorded
  cast.Finish();

  const auto parsed = ParseCast(out.str());
  ASSERT_TRUE(parsed.well_formed);
  ASSERT_EQ(parsed.events.size(), 2u);
  EXPECT_DOUBLE_EQ(parsed.events[1].time, 2.5);
  EXPECT_EQ(parsed.events[1].data, "\x1b[0m\x1b[?25h");
  EXPECT_EQ(cast.stopped_at_us(), std::nullopt);
}

TEST_F(Asciicast, AFullDeviceStopsTheRecordingAtItsHeader) {
  HeldFileBuf file;
  ASSERT_TRUE(file.Open("/dev/full"));
  std::ostream out(&file);
  AsciicastWriter cast(out, 0);
  EXPECT_EQ(cast.stopped_at_us(), int64_t{0});
  EXPECT_EQ(file.error(), ENOSPC);
  cast.Frame(m.Snapshot(), 7'000'000);
  cast.Finish();
  EXPECT_EQ(cast.stopped_at_us(), int64_t{0});  // the first line missing stays the one told
}

// A write that fails part way through an event (here the file size limit,
// as a full disk does) leaves the file with the header and the events before
// it, each whole; nothing is written after it, not even a later frame that
// would fit again, since a player would draw its changes on a screen it never
// saw.
TEST_F(Asciicast, AWriteErrorLeavesTheEventsBeforeItWholeAndNothingAfter) {
  const std::vector<std::pair<std::string_view, int64_t>> frames = {
      {"\xC9\xCD\xBB", 2'000'000}, {"\x8F\xE0\xA8\xA2\xA5\xE2", 2'750'000}, {"Z", 3'000'000}};
  const auto record = [&](std::ostream& out, const std::function<void()>& before_last) {
    Put(1, 3, std::string(30, ' '), 0x07);  // the same screen for each recording
    AsciicastWriter cast(out, 0);
    int col = 1;
    for (const auto& [text, at] : frames) {
      if (at == frames.back().second) before_last();
      Put(col, 3, text, 0x1F);
      col += 10;
      cast.Frame(m.Snapshot(), at);
    }
    cast.Finish();
    return cast.stopped_at_us();
  };
  std::ostringstream whole;
  record(whole, [] {});
  const std::string all = whole.str();
  // The limit falls in the middle of the second event's line.
  const size_t second = all.find('\n', all.find('\n') + 1) + 1;
  const size_t limit = second + (all.find('\n', second) - second) / 2;

  const testing_support::TempFolder folder;
  const fs::path path = folder / "cut.cast";
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {  // the limit is the child's alone
    const rlimit lim{limit, RLIM_INFINITY};
    int64_t told[2] = {-1, 0};
    if (setrlimit(RLIMIT_FSIZE, &lim) == 0) {
      HeldFileBuf file;
      if (file.Open(path.string())) {
        std::ostream out(&file);
        // The size limit lifted again before the last frame.
        const auto at = record(out, [] {
          const rlimit none{RLIM_INFINITY, RLIM_INFINITY};
          setrlimit(RLIMIT_FSIZE, &none);
        });
        told[0] = at.value_or(-1);
        told[1] = file.error();
      }
    }
    _exit(write(report[1], told, sizeof told) == sizeof told ? 0 : 1);
  }
  close(report[1]);
  int64_t told[2] = {};
  const bool reported = read(report[0], told, sizeof told) == sizeof told;
  close(report[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(reported && WIFEXITED(status) && WEXITSTATUS(status) == 0);

  EXPECT_EQ(told[0], 750'000) << "the time of the first event missing";
  EXPECT_EQ(told[1], EFBIG);
  const std::string kept = testing_support::ReadFile(path);
  EXPECT_EQ(kept, all.substr(0, second));
  const auto parsed = ParseCast(kept);
  EXPECT_TRUE(parsed.well_formed);
  EXPECT_EQ(parsed.events.size(), 1u);
}

TEST_F(Asciicast, AWholeScreenOfEveryCodePlaysBackAsTheScreen) {
  for (int code = 0; code < 256; ++code) {
    const char c = static_cast<char>(code);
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

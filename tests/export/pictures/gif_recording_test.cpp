// A session recorded as a GIF while it runs: the file decoded again (giflib)
// gives the screens that were shown, at their times, with the blink.
#include <vendaris/export/pictures/gif_recording.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include <vendaris/export/pictures/gif.h>
#include "tests/support/temp_folder.h"

namespace vp::pictures {
namespace {

// A screen with `text` on row 1 in white on blue, the rest blank.
platform::VideoSnapshot Screen(std::string_view text, uint8_t attr = 0x1F) {
  platform::VideoSnapshot s;
  for (size_t i = 0; i < s.cells.size(); i += 2) {
    s.cells[i] = ' ';
    s.cells[i + 1] = 0x07;
  }
  for (size_t i = 0; i < text.size(); ++i) {
    s.cells[2 * i] = static_cast<uint8_t>(text[i]);
    s.cells[2 * i + 1] = attr;
  }
  return s;
}

// One image as seen: what the canvas shows after it, and how long.
struct Seen {
  RgbPicture canvas;
  int delay_cs = 0;
};

std::vector<Seen> Decode(const std::string& bytes) {
  const testing_support::TempFolder folder;
  const std::string path = (folder / "r.gif").string();
  std::ofstream(path, std::ios::binary) << bytes;
  const DecodedGif gif = ReadGif(path);
  EXPECT_EQ(gif.width, kScreenWidth);
  EXPECT_EQ(gif.height, kScreenHeight);
  std::vector<Seen> seen;
  RgbPicture canvas = gif.Canvas();
  for (const GifImage& image : gif.images) {
    Apply(image, canvas);
    seen.push_back({canvas, image.delay_cs});
  }
  return seen;
}

// Empty when the canvas shows the screen drawn with `look`, else where not.
std::string Differs(const RgbPicture& canvas, const platform::VideoSnapshot& screen,
                    RenderOptions look) {
  const platform::CellPosition at =
      FirstDifferentCell(canvas, Render(screen, look), {0, 0, kScreenWidth, kScreenHeight});
  if (at.col == 0) return {};
  return "differs at column " + std::to_string(at.col) + " row " + std::to_string(at.row);
}

constexpr RenderOptions kOn{.blink_on = true, .cursor = true};

struct Shown {
  std::string text;  // row 1 of the screen
  int delay_cs;
};

struct TimingCase {
  const char* what;
  std::vector<std::pair<int64_t, std::string>> frames;  // at us, row 1
  std::vector<Shown> images;
};

// Times as the terminal machine gives them (any clock: the first frame is
// the start), screens that change or not.
TEST(GifRecording, FramesAtTheirTimesMergedIntoTwoHundredths) {
  const std::vector<TimingCase> cases = {
      {"each frame at its time, the last held",
       {{5'000'000, "A"}, {5'300'000, "B"}, {5'345'000, "C"}},
       {{"A", 30}, {"B", 5}, {"C", 400}}},
      {"a change within 20 ms of a frame's start is merged into it, the later screen shown",
       {{0, "A"}, {100'000, "B"}, {110'000, "C"}, {119'999, "D"}, {120'000, "E"}},
       {{"A", 10}, {"D", 2}, {"E", 400}}},
      {"a merged change that comes back to the frame before is no frame",
       {{0, "A"}, {500'000, "B"}, {510'000, "A"}, {900'000, "C"}},
       {{"A", 90}, {"C", 400}}},
      {"the same screen again adds nothing",
       {{0, "A"}, {200'000, "A"}, {400'000, "B"}, {600'000, "B"}},
       {{"A", 40}, {"B", 400}}},
      {"delays are differences of rounded start times, so the pace is kept",
       {{0, "A"}, {24'000, "B"}, {48'000, "C"}, {72'000, "D"}},
       {{"A", 2}, {"B", 3}, {"C", 2}, {"D", 400}}},
  };
  for (const TimingCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::ostringstream out;
    GifRecording gif(out);
    for (const auto& [at, text] : c.frames) gif.Frame(Screen(text), at);
    gif.Finish();
    gif.Frame(Screen("after the end"), 99'000'000);
    EXPECT_EQ(gif.images_written(), static_cast<int64_t>(c.images.size()));
    EXPECT_EQ(gif.stopped_at_us(), std::nullopt);
    const std::vector<Seen> seen = Decode(out.str());
    ASSERT_EQ(seen.size(), c.images.size());
    for (size_t i = 0; i < seen.size(); ++i) {
      EXPECT_EQ(Differs(seen[i].canvas, Screen(c.images[i].text), kOn), "") << "image " << i;
      EXPECT_EQ(seen[i].delay_cs, c.images[i].delay_cs) << "image " << i;
    }
  }
}

// The VGA's blink while a screen stays: characters 16 frames on and 16 off
// (228.3 ms each at 70.086 frames a second), the cursor 8 and 8; a phase
// change closer than 20 ms to a frame's edge waits for the next frame.
TEST(GifRecording, TheBlinkAndTheCursorBlinkWhileTheScreenStays) {
  EXPECT_EQ(BlinkPhaseAt(0).blink_on, true);
  EXPECT_EQ(BlinkPhaseAt(228'000).blink_on, true);
  EXPECT_EQ(BlinkPhaseAt(229'000).blink_on, false);
  EXPECT_EQ(BlinkPhaseAt(114'000).cursor, true);
  EXPECT_EQ(BlinkPhaseAt(115'000).cursor, false);
  EXPECT_EQ(BlinkPhaseAt(229'000).cursor, true);

  const platform::VideoSnapshot blinking = Screen("Alarm", 0x9F);  // bit 7: blinks
  platform::VideoSnapshot cursor = Screen("Name:");
  cursor.cursor_visible = true;
  cursor.cursor_col = 6;
  cursor.cursor_row = 0;
  const platform::VideoSnapshot end = Screen("end");

  std::ostringstream out;
  GifRecording gif(out);
  gif.Frame(blinking, 0);
  gif.Frame(cursor, 1'000'000);
  gif.Frame(end, 1'460'000);
  gif.Finish();
  const std::vector<Seen> seen = Decode(out.str());

  struct Expected {
    const platform::VideoSnapshot* screen;
    RenderOptions look;
    int delay_cs;
  };
  const std::vector<Expected> expected = {
      // Character phase changes at 228.3, 456.6, 684.9 and 913.2 ms.
      {&blinking, {.blink_on = true}, 23},
      {&blinking, {.blink_on = false}, 23},
      {&blinking, {.blink_on = true}, 22},
      {&blinking, {.blink_on = false}, 23},
      {&blinking, {.blink_on = true}, 9},
      // The cursor at 1,027.3 (27 ms in: a piece of its own), 1,141.5,
      // 1,255.6 and 1,369.7 ms; 1,483.9 is after the end.
      {&cursor, {.cursor = true}, 3},
      {&cursor, {.cursor = false}, 11},
      {&cursor, {.cursor = true}, 12},
      {&cursor, {.cursor = false}, 11},
      {&cursor, {.cursor = true}, 9},
      {&end, kOn, 400},
  };
  ASSERT_EQ(seen.size(), expected.size());
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(Differs(seen[i].canvas, *expected[i].screen, expected[i].look), "") << "image " << i;
    EXPECT_EQ(seen[i].delay_cs, expected[i].delay_cs) << "image " << i;
  }
  // The cursor's two phases do differ: the check above can tell them apart.
  EXPECT_NE(Differs(seen[5].canvas, cursor, {.cursor = false}), "");
}

// A stream that takes `room` bytes and then fails, as a full disk does.
class FullAfter : public std::streambuf {
 public:
  explicit FullAfter(size_t room) : room_(room) {}
  std::string taken;

 protected:
  std::streamsize xsputn(const char* data, std::streamsize size) override {
    if (taken.size() + static_cast<size_t>(size) > room_) return 0;
    taken.append(data, static_cast<size_t>(size));
    return size;
  }
  int_type overflow(int_type ch) override {
    const char c = traits_type::to_char_type(ch);
    return xsputn(&c, 1) == 1 ? ch : traits_type::eof();
  }

 private:
  size_t room_;
};

// Once a frame cannot be written, nothing more is: not a later frame that
// would fit, not the trailer. The time told is that of the first image
// missing; a stream that keeps its trailer gets none from the recording.
TEST(GifRecording, AFailedWriteStopsTheRecordingAtTheFirstImageMissing) {
  const auto record = [](std::ostream& out, bool trailer_kept) {
    GifRecording gif(out, {.trailer_kept_by_stream = trailer_kept});
    gif.Frame(Screen("first"), 1'000'000);
    gif.Frame(Screen("second, a longer line of text"), 1'500'000);
    gif.Frame(Screen("x"), 2'000'000);
    gif.Frame(Screen("y"), 2'250'000);
    gif.Finish();
    return std::pair(gif.images_written(), gif.stopped_at_us());
  };
  std::ostringstream whole;
  EXPECT_EQ(record(whole, false).first, 4);
  EXPECT_EQ(whole.str().back(), ';');
  std::ostringstream without;
  record(without, true);
  EXPECT_EQ(without.str() + ";", whole.str());

  // Room for the header and the first image but not the second.
  std::ostringstream one;
  {
    GifRecording gif(one);
    gif.Frame(Screen("first"), 0);
    gif.Finish();
  }
  FullAfter full(one.str().size() + 10);
  std::ostream out(&full);
  const auto [images, stopped] = record(out, false);
  EXPECT_EQ(images, 1);
  EXPECT_EQ(stopped, 500'000);
  const std::vector<Seen> seen = Decode(full.taken + ";");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(Differs(seen[0].canvas, Screen("first"), kOn), "");
}

}  // namespace
}  // namespace vp::pictures

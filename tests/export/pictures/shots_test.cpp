// The README's pictures: frames at the real pace, and the committed files
// still what the program draws.
#include "demo/shots/shots.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vp::demo::shots {
namespace {

namespace fs = std::filesystem;

platform::VideoSnapshot ScreenWith(uint8_t ch) {
  platform::VideoSnapshot s;
  s.cells[0] = ch;
  return s;
}

std::vector<int> Delays(const std::vector<Frame>& frames) {
  std::vector<int> delays;
  for (const Frame& f : frames) delays.push_back(f.delay_cs);
  return delays;
}

TEST(FrameRecorder, ChangesWithinTwoHundredthsMergeIntoOneFrame) {
  FrameRecorder r;
  r.Note(1'000'000, ScreenWith('a'));
  r.Note(1'005'000, ScreenWith('b'));  // merged: the frame shows b
  r.Note(1'019'999, ScreenWith('c'));  // still merged
  r.Note(1'020'000, ScreenWith('c'));  // the same screen: no frame
  r.Note(1'030'000, ScreenWith('d'));
  r.Note(1'040'000, ScreenWith('c'));  // back to the frame before: merged away
  r.Note(1'100'000, ScreenWith('e'));
  const std::vector<Frame> frames = r.Finish(300);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].screen, ScreenWith('c'));
  EXPECT_EQ(frames[1].screen, ScreenWith('e'));
  EXPECT_EQ(Delays(frames), (std::vector<int>{10, 300}));
}

TEST(FrameRecorder, DelaysRoundWithCarrySoTheWholeKeepsItsPace) {
  FrameRecorder r;
  // Starts at 0, 2.5, 4.5, 6.5 and 8.9 hundredths: each delay is the
  // difference of the rounded starts (0, 3, 5, 7, 9), not a gap rounded alone.
  const uint64_t starts[] = {0, 25'000, 45'000, 65'000, 89'000};
  for (size_t i = 0; i < std::size(starts); ++i) r.Note(starts[i], ScreenWith(uint8_t('a' + i)));
  EXPECT_EQ(Delays(r.Finish(7)), (std::vector<int>{3, 2, 2, 2, 7}));

  FrameRecorder even;
  const uint64_t halves[] = {0, 25'000, 50'000, 75'000};
  for (size_t i = 0; i < std::size(halves); ++i) even.Note(halves[i], ScreenWith(uint8_t('a' + i)));
  const std::vector<int> d = Delays(even.Finish(1));
  EXPECT_EQ(d[0] + d[1] + d[2], 8);  // 7.5 rounded, not 3 * 3
  for (int i = 0; i < 3; ++i) EXPECT_GE(d[static_cast<size_t>(i)], 2);
}

TEST(StartupShow, RunsAtLeastTheShowsOwnTimeInFramesOfTwoHundredthsOrMore) {
  const std::vector<Frame> frames = RecordStartupShow();
  ASSERT_GT(frames.size(), 20u);
  int total_cs = 0;
  for (size_t i = 0; i + 1 < frames.size(); ++i) {
    EXPECT_GE(frames[i].delay_cs, 2) << "frame " << i;
    total_cs += frames[i].delay_cs;
  }
  EXPECT_EQ(frames.back().delay_cs, kFinalHoldCs);
  // The show's waits alone take 21.58 s; the charged writes add to them.
  EXPECT_GE(total_cs, 2158);
  EXPECT_LT(total_cs, 2600);
}

const fs::path kSource = fs::path(VP_TEST_DATA_DIR) / ".." / "..";

TEST(CommittedPictures, StillShowWhatTheProgramDraws) {
  const std::vector<std::string> problems =
      CheckPictures(kSource / "docs" / "pictures", kSource / "demo" / "docs");
  for (const std::string& p : problems) ADD_FAILURE() << p << " (make pictures draws them anew)";
}

TEST(CommittedPictures, AreAtMostOneMegabyteTogether) {
  uintmax_t total = 0;
  int files = 0;
  for (const auto& entry : fs::directory_iterator(kSource / "docs" / "pictures")) {
    total += entry.file_size();
    ++files;
  }
  EXPECT_EQ(files, 8);
  EXPECT_LE(total, 1'000'000u);
}

}  // namespace
}  // namespace vp::demo::shots

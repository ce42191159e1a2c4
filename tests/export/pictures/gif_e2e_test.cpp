// vpdemo --gif in a real terminal: the file decodes to the program's screens,
// and a file that cannot be written is told as --cast tells it.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include <vendaris/export/pictures/gif.h>
#include <vendaris/export/pictures/gif_recording.h>
#include "demo/shots/shots.h"
#include "tests/demo/vpdemo_pane.h"
#include "tests/support/shell.h"
#include "tests/support/temp_folder.h"

namespace vp::demo::testing {
namespace {

using testing_support::RunShell;
using testing_support::ShellQuote;
using testing_support::TempFolder;

// The session from the start to the main menu and out through ВЫХОД (left
// of the first item): its images as seen. The main menu is the one the
// headless machine draws (the README's picture of it), in one phase or the
// other of the blink; the last screen, the program's goodbye, stays 4 s.
TEST(GifEndToEnd, TheSessionDecodesToTheProgramsScreens) {
  TempFolder folder;
  folder.CopyDocuments();
  const std::string gif = (folder / "session.gif").string();
  TmuxPane vpdemo;
  ASSERT_TRUE(StartVpdemo(vpdemo, folder.path(), "--fast --gif " + ShellQuote(gif)));
  ASSERT_TRUE(vpdemo.WaitForText("Enter выбрать команду")) << vpdemo.last();
  // A screen that stands for less than two hundredths is merged into the
  // next one: the menu stands a while, as it does for a person.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  Press(vpdemo, "Left");
  Press(vpdemo, "Enter");
  ASSERT_EQ(vpdemo.ExitStatus(), 0);

  const pictures::DecodedGif file = pictures::ReadGif(gif);
  ASSERT_GE(file.images.size(), 2u);
  const std::vector<shots::Still> stills = shots::TakeStills(testing_support::DocsFolder());
  ASSERT_EQ(stills.front().name, "main-menu");
  const platform::VideoSnapshot& menu = stills.front().screen;
  pictures::RgbPicture seen = file.Canvas();
  const pictures::PixelRect all{0, 0, pictures::kScreenWidth, pictures::kScreenHeight};
  int menus = 0;
  for (size_t i = 0; i < file.images.size(); ++i) {
    pictures::Apply(file.images[i], seen);
    EXPECT_GE(file.images[i].delay_cs, 2) << "image " << i;
    for (const bool cursor : {false, true})
      if (pictures::FirstDifferentCell(seen, pictures::Render(menu, {.cursor = cursor}), all).col ==
          0) {
        ++menus;
        break;
      }
  }
  EXPECT_GE(menus, 1) << "no image shows the main menu";
  EXPECT_EQ(file.images.back().delay_cs, 400);
  EXPECT_EQ(pictures::FirstDifferentCell(seen, pictures::Render(menu), all).col == 0, false)
      << "the last image is still the main menu, not the end of the session";
}

// A terminal that goes away (its tmux server ended) ends the session by a
// hang-up, and a second SIGHUP follows when the pane's shell goes: the
// recording is still finished, its last screen held.
TEST(GifEndToEnd, AHangUpStillFinishesTheFile) {
  using namespace std::chrono_literals;
  TempFolder folder;
  folder.CopyDocuments();
  const std::string gif = (folder / "session.gif").string();
  TmuxPane vpdemo;
  ASSERT_TRUE(StartVpdemo(vpdemo, folder.path(), "--gif " + ShellQuote(gif)));
  // Into the start-up show, at its own pace.
  ASSERT_TRUE(vpdemo.WaitForText("(C) 1991")) << vpdemo.last();
  std::this_thread::sleep_for(500ms);
  vpdemo.Tmux("kill-server");
  int last_delay = -1;
  for (const auto end = std::chrono::steady_clock::now() + TmuxPane::kDeadline;
       last_delay != 400 && std::chrono::steady_clock::now() < end;
       std::this_thread::sleep_for(50ms)) {
    try {
      const pictures::DecodedGif file = pictures::ReadGif(gif);
      if (!file.images.empty()) last_delay = file.images.back().delay_cs;
    } catch (const std::exception&) {
    }
  }
  EXPECT_EQ(last_delay, 400);
}

// A file size limit (ulimit -f, 8 KB: the header and the first screen fit)
// ends the recording, not the session: the file keeps whole images only and
// its trailer, so it still decodes; after the session one line tells why.
TEST(GifEndToEnd, AFileSizeLimitLeavesWholeImagesAndTheTrailer) {
  TempFolder folder;
  const std::string gif = (folder / "session.gif").string();
  TmuxPane vpdemo;
  TmuxPane::Options o;
  o.cwd = folder.path();
  ASSERT_TRUE(vpdemo.Start("ulimit -f 16\nenv LC_ALL=C.UTF-8 TERM=tmux-256color " +
                               ShellQuote(VpdemoPath().string()) + " --fast --gif " +
                               ShellQuote(gif) + "\n" + vpdemo.KeepOpen(),
                           o));
  ASSERT_TRUE(vpdemo.WaitForText("Enter выбрать команду")) << vpdemo.last();
  for (int i = 0; i < 4; ++i) Press(vpdemo, "Right");
  for (int i = 0; i < 4; ++i) Press(vpdemo, "Left");
  Press(vpdemo, "Left");
  Press(vpdemo, "Enter");  // ВЫХОД: its full screen no longer fits
  EXPECT_EQ(vpdemo.ExitStatus(), 0);
  const std::string pane = vpdemo.JoinedScreen();
  EXPECT_NE(pane.find("\nvpdemo: --gif: recording to " + gif + " stopped at "), std::string::npos)
      << pane;
  EXPECT_NE(pane.find(" s: File too large\n"), std::string::npos) << pane;

  const std::string kept = testing_support::ReadFile(gif);
  EXPECT_LE(kept.size(), 8192u);
  ASSERT_FALSE(kept.empty());
  EXPECT_EQ(kept.back(), ';');
  const pictures::DecodedGif file = pictures::ReadGif(gif);
  ASSERT_GE(file.images.size(), 1u);
  EXPECT_EQ(file.images.front().rect.w, pictures::kScreenWidth);
}

// The refusal comes before the screen is touched, with the exit status of a
// bad option.
TEST(GifEndToEnd, AFileThatCannotBeWrittenIsRefusedBeforeTheScreen) {
  const std::string out =
      RunShell("cd / && TERM=xterm script -qec " +
               ShellQuote(ShellQuote(VpdemoPath().string()) + " --gif /no-such-folder/x.gif") +
               " /dev/null; echo \"[$?]\"")
          .out;
  EXPECT_EQ(out, "vpdemo: --gif: cannot write /no-such-folder/x.gif\r\n[2]\n");
}

// A device that is always full takes not even the header: the session runs
// to its end, and the terminal, given back, says when and why the recording
// stopped.
TEST(GifEndToEnd, AFullDeviceStopsTheRecordingWithALineAfterTheSession) {
  TempFolder folder;
  TmuxPane vpdemo;
  ASSERT_TRUE(StartVpdemo(vpdemo, folder.path(), "--fast --gif /dev/full"));
  EXPECT_TRUE(vpdemo.WaitForText("Enter выбрать команду")) << vpdemo.last();
  Press(vpdemo, "Left");
  Press(vpdemo, "Enter");
  EXPECT_EQ(vpdemo.ExitStatus(), 0);
  const std::string pane = vpdemo.JoinedScreen();
  EXPECT_NE(
      pane.find(
          "\nvpdemo: --gif: recording to /dev/full stopped at 0.00 s: No space left on device\n"),
      std::string::npos)
      << pane;
}

}  // namespace
}  // namespace vp::demo::testing

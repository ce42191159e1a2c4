// vpdemo --cast in a real terminal: the recording holds the emulated 80x25
// screen whatever the size of the terminal it ran in.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "helpers.h"
#include "tests/support/cast_replay.h"
#include "tests/support/shell.h"
#include "vpdemo_pane.h"

namespace vp::demo::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using testing_support::CastScreen;
using testing_support::ParseCast;
using testing_support::RunShell;
using testing_support::ShellQuote;

// Waits up to the driver's deadline for ok to hold.
bool WaitFor(const std::function<bool()>& ok) {
  const auto end = std::chrono::steady_clock::now() + TmuxPane::kDeadline;
  while (!ok() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(50ms);
  return ok();
}

// ВЫХОД is left of the first item.
void ChooseExit(const TmuxPane& pane) {
  Press(pane, "Left");
  Press(pane, "Enter");
}

// Runs vpdemo --fast --cast in a tmux pane of the given size, waits until the
// recording shows the main menu, then leaves through ВЫХОД. The recording.
std::string RecordIn(int cols, int rows) {
  TempFolder cast_folder;
  const fs::path cast = cast_folder.path() / "session.cast";
  TmuxPane vpdemo;
  EXPECT_TRUE(StartVpdemo(vpdemo, cast_folder.path(), "--fast --cast " + cast.string(),
                          "TERM=tmux-256color", cols, rows));
  const bool menu =
      WaitFor([&] { return ReadFile(cast).find("Enter выбрать команду") != std::string::npos; });
  EXPECT_TRUE(menu) << "the recording never showed the main menu";
  ChooseExit(vpdemo);
  if (cols < 80 || rows < 25) {
    // A too small terminal shows only a notice, and keys wait until the
    // screen is seen: the program ends once the terminal has grown.
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(vpdemo.Ended()) << "the keys acted while the notice was shown";
    vpdemo.Resize(80, 25);
  }
  EXPECT_EQ(vpdemo.ExitStatus(), 0) << "vpdemo did not end as after ВЫХОД";
  return ReadFile(cast);
}

void ExpectTheEmulatedScreen(const std::string& recording) {
  const auto cast = ParseCast(recording);
  EXPECT_TRUE(cast.well_formed);
  EXPECT_NE(cast.header.find("\"width\": 80, \"height\": 25"), std::string::npos) << cast.header;
  ASSERT_FALSE(cast.events.empty());
  CastScreen screen;
  bool menu_seen = false;
  double last = 0;
  for (const auto& e : cast.events) {
    EXPECT_GE(e.time, last);
    last = e.time;
    screen.Play(e.data);
    // The main menu where the program draws it, at the top left of its own
    // 80x25 screen: no centring, no size notice.
    if (screen.Row(5).find("ОКНА   ЛИНИИ") != std::string::npos &&
        screen.Row(23).find("Enter выбрать команду") != std::string::npos)
      menu_seen = true;
    EXPECT_EQ(screen.Row(1).find("small"), std::string::npos);
  }
  EXPECT_TRUE(menu_seen);
  EXPECT_EQ(screen.stray, 0);
  // The player's terminal is left with a visible cursor and plain attributes.
  EXPECT_EQ(cast.events.back().data, "\x1b[0m\x1b[?25h");
}

TEST(CastEndToEnd, ALargeTerminalRecordsTheEmulatedScreen) {
  ExpectTheEmulatedScreen(RecordIn(100, 30));
}

TEST(CastEndToEnd, ATooSmallTerminalStillRecordsTheWholeScreen) {
  ExpectTheEmulatedScreen(RecordIn(60, 20));
}

// The message only, before the screen is touched: nothing is drawn, the
// exit status is that of a bad option.
TEST(CastCommandLine, AFileThatCannotBeWrittenIsRefusedBeforeTheScreen) {
  const std::string out =
      RunShell("cd / && TERM=xterm script -qec " +
               ShellQuote(ShellQuote(VpdemoPath().string()) + " --cast /no-such-folder/x.cast") +
               " /dev/null; echo \"[$?]\"")
          .out;
  EXPECT_EQ(out, "vpdemo: --cast: cannot write /no-such-folder/x.cast\r\n[2]\n");
}

// A device that is always full takes not even the header: the session runs
// on to its end and its exit status; the terminal, given back, then says
// that the recording stopped, when and why.
TEST(CastEndToEnd, AFullDeviceStopsTheRecordingWithALineAfterTheSession) {
  TempFolder folder;
  TmuxPane vpdemo;
  ASSERT_TRUE(StartVpdemo(vpdemo, folder.path(), "--fast --cast /dev/full"));
  EXPECT_TRUE(vpdemo.WaitForText("Enter выбрать команду")) << vpdemo.last();
  ChooseExit(vpdemo);
  EXPECT_EQ(vpdemo.ExitStatus(), 0);
  const std::string pane = vpdemo.JoinedScreen();
  EXPECT_NE(
      pane.find(
          "\nvpdemo: --cast: recording to /dev/full stopped at 0.00 s: No space left on device\n"),
      std::string::npos)
      << pane;
  EXPECT_EQ(pane.find("выбрать"), std::string::npos) << "not the shell's screen:\n" << pane;
}

}  // namespace
}  // namespace vp::demo::testing

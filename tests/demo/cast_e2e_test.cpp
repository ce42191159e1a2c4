// vpdemo --cast in a real terminal: the recording holds the emulated 80x25
// screen whatever the size of the terminal it ran in.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "../cast_replay.h"
#include "scenario.h"

namespace vp::demo::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const fs::path kProgram = fs::path(VP_BINARY_DIR) / "vpdemo";

std::string Shell(const std::string& command) {
  std::string out;
  FILE* p = ::popen((command + " </dev/null 2>&1").c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  return out;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs vpdemo --fast --cast in a tmux pane of the given size, waits until the
// recording shows the main menu, then leaves through ВЫХОД. The recording.
std::string RecordIn(int cols, int rows) {
  TempFolder folder;
  const std::string server = "vpcast-" + std::to_string(::getpid()) + "-" + std::to_string(cols);
  const fs::path cast = folder.path() / "session.cast";
  const fs::path done = folder.path() / "exit.code";
  const std::string tmux = "env -u TMUX timeout 10 tmux -u -L " + server + " -f /dev/null ";
  const std::string command = "env LC_ALL=C.UTF-8 TERM=tmux-256color " + kProgram.string() +
                              " --fast --cast " + cast.string() + "; echo $? > " + done.string() +
                              "; sleep 60";
  Shell(tmux + "new-session -d -s c -x " + std::to_string(cols) + " -y " + std::to_string(rows) +
        " '" + command + "' \\; set-option -s escape-time 0");
  auto wait_for = [](const std::function<bool()>& ok) {
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (!ok() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(50ms);
    return ok();
  };
  const bool menu =
      wait_for([&] { return ReadFile(cast).find("Enter выбрать команду") != std::string::npos; });
  EXPECT_TRUE(menu) << "the recording never showed the main menu";
  // ВЫХОД is left of the first item. A too small terminal shows only a
  // notice, and keys wait until the screen is seen: the program ends once the
  // terminal has grown.
  Shell(tmux + "send-keys -t c Left");
  std::this_thread::sleep_for(200ms);
  Shell(tmux + "send-keys -t c Enter");
  if (cols < 80 || rows < 25) {
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(ReadFile(done).empty()) << "the keys acted while the notice was shown";
    Shell(tmux + "resize-window -t c -x 80 -y 25");
  }
  EXPECT_TRUE(wait_for([&] { return !ReadFile(done).empty(); })) << "vpdemo did not end";
  EXPECT_EQ(ReadFile(done), "0\n");
  Shell(tmux + "kill-server");
  return ReadFile(cast);
}

void ExpectTheEmulatedScreen(const std::string& recording) {
  const auto cast = testing_support::ParseCast(recording);
  EXPECT_TRUE(cast.well_formed);
  EXPECT_NE(cast.header.find("\"width\": 80, \"height\": 25"), std::string::npos) << cast.header;
  ASSERT_FALSE(cast.events.empty());
  testing_support::CastScreen screen;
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
}

TEST(CastEndToEnd, ALargeTerminalRecordsTheEmulatedScreen) {
  ExpectTheEmulatedScreen(RecordIn(100, 30));
}

TEST(CastEndToEnd, ATooSmallTerminalStillRecordsTheWholeScreen) {
  ExpectTheEmulatedScreen(RecordIn(60, 20));
}

TEST(CastCommandLine, AFileThatCannotBeWrittenIsRefusedBeforeTheScreen) {
  const std::string out = Shell("cd / && TERM=xterm script -qec '" + kProgram.string() +
                                " --cast /no-such-folder/x.cast' /dev/null; echo \"[$?]\"");
  EXPECT_NE(out.find("vpdemo: --cast: cannot write /no-such-folder/x.cast"), std::string::npos)
      << out;
}

}  // namespace
}  // namespace vp::demo::testing

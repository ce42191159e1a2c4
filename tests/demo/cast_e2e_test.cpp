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

bool WaitFor(const std::function<bool()>& ok) {
  const auto end = std::chrono::steady_clock::now() + 20s;
  while (!ok() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(50ms);
  return ok();
}

// vpdemo with the given arguments in a tmux pane of its own; the exit status
// is written to a file when it ends, and the pane stays open.
class TmuxVpdemo {
 public:
  TmuxVpdemo(const std::string& args, int cols, int rows)
      : server_("vpcast-" + std::to_string(::getpid()) + "-" + std::to_string(cols) + "x" +
                std::to_string(rows)),
        done_(folder_.path() / "exit.code") {
    const std::string command = "env LC_ALL=C.UTF-8 TERM=tmux-256color " + kProgram.string() +
                                " " + args + "; echo $? > " + done_.string() + "; sleep 60";
    Tmux("new-session -d -s c -x " + std::to_string(cols) + " -y " + std::to_string(rows) + " '" +
         command + "' \\; set-option -s escape-time 0");
  }
  ~TmuxVpdemo() { Tmux("kill-server"); }
  TmuxVpdemo(const TmuxVpdemo&) = delete;
  TmuxVpdemo& operator=(const TmuxVpdemo&) = delete;

  const fs::path& folder() const { return folder_.path(); }
  std::string Pane() const { return Tmux("capture-pane -p -J -t c"); }
  // ВЫХОД is left of the first item.
  void ChooseExit() const {
    Tmux("send-keys -t c Left");
    std::this_thread::sleep_for(200ms);
    Tmux("send-keys -t c Enter");
  }
  bool Running() const { return ReadFile(done_).empty(); }
  void Resize(int cols, int rows) const {
    Tmux("resize-window -t c -x " + std::to_string(cols) + " -y " + std::to_string(rows));
  }
  // The exit status, once the program has ended ("" if it did not).
  std::string ExitCode() const {
    WaitFor([&] { return !ReadFile(done_).empty(); });
    return ReadFile(done_);
  }

 private:
  std::string Tmux(const std::string& command) const {
    return Shell("env -u TMUX timeout 10 tmux -u -L " + server_ + " -f /dev/null " + command);
  }

  TempFolder folder_;
  std::string server_;
  fs::path done_;
};

// Runs vpdemo --fast --cast in a tmux pane of the given size, waits until the
// recording shows the main menu, then leaves through ВЫХОД. The recording.
std::string RecordIn(int cols, int rows) {
  TempFolder cast_folder;
  const fs::path cast = cast_folder.path() / "session.cast";
  TmuxVpdemo vpdemo("--fast --cast " + cast.string(), cols, rows);
  const bool menu =
      WaitFor([&] { return ReadFile(cast).find("Enter выбрать команду") != std::string::npos; });
  EXPECT_TRUE(menu) << "the recording never showed the main menu";
  vpdemo.ChooseExit();
  if (cols < 80 || rows < 25) {
    // A too small terminal shows only a notice, and keys wait until the
    // screen is seen: the program ends once the terminal has grown.
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(vpdemo.Running()) << "the keys acted while the notice was shown";
    vpdemo.Resize(80, 25);
  }
  EXPECT_EQ(vpdemo.ExitCode(), "0\n") << "vpdemo did not end as after ВЫХОД";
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
  const std::string out = Shell("cd / && TERM=xterm script -qec '" + kProgram.string() +
                                " --cast /no-such-folder/x.cast' /dev/null; echo \"[$?]\"");
  EXPECT_EQ(out, "vpdemo: --cast: cannot write /no-such-folder/x.cast\r\n[2]\n");
}

// A device that is always full takes not even the header: the session runs
// on to its end and its exit status; the terminal, given back, then says
// that the recording stopped, when and why.
TEST(CastEndToEnd, AFullDeviceStopsTheRecordingWithALineAfterTheSession) {
  TmuxVpdemo vpdemo("--fast --cast /dev/full", 80, 25);
  EXPECT_TRUE(WaitFor([&] { return vpdemo.Pane().find("Enter выбрать команду") != std::string::npos; }))
      << vpdemo.Pane();
  vpdemo.ChooseExit();
  EXPECT_EQ(vpdemo.ExitCode(), "0\n");
  const std::string pane = vpdemo.Pane();
  EXPECT_NE(
      pane.find("\nvpdemo: --cast: recording to /dev/full stopped at 0.00 s: No space left on device\n"),
      std::string::npos)
      << pane;
  EXPECT_EQ(pane.find("выбрать"), std::string::npos) << "not the shell's screen:\n" << pane;
}

}  // namespace
}  // namespace vp::demo::testing

// A program in a real terminal: a tmux server of the test's own with one
// pane, typed at with send-keys and read back with capture-pane. The pane's
// shell runs a script that the test writes; the script's end can keep the
// pane open and leave the program's exit status behind. Each pane has a
// folder of its own (the script, the server's socket, whatever the test puts
// there), removed with the object after the server is ended. Every tmux
// command has a time limit, and every wait a deadline.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/pane_capture.h"
#include "tests/support/temp_folder.h"

namespace vp::testing_support {

class TmuxPane {
 public:
  static constexpr std::chrono::milliseconds kDeadline{15000};

  struct Options {
    int cols = 80, rows = 25;
    std::string shell = "sh";   // that runs the script; bash for job control
    std::filesystem::path cwd;  // the pane's working folder; empty: the pane's own folder
    // Every byte the program sends to the terminal goes to the file
    // "output" in the pane's folder; the script starts once it is piped.
    bool record_output = false;
  };

  TmuxPane();
  ~TmuxPane();
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  // True when tmux can be run here.
  static bool Available();

  // Writes the script into the pane's folder and starts the pane, whose
  // shell runs it. False when tmux could not start the session.
  bool Start(const std::string& script, const Options& options);
  bool Start(const std::string& script) { return Start(script, Options{}); }

  // The lines that end a script: the exit status of the command before them
  // is shown as "[exit N]" and written to the file "exit.code", `more` (shell
  // lines) runs in between, and the pane stays open so that it can be read.
  std::string KeepOpen(std::string_view more = {}) const;
  // The status that the KeepOpen lines wrote, once they have (nullopt at the
  // deadline); Ended() looks without waiting.
  std::optional<int> ExitStatus(std::chrono::milliseconds deadline = kDeadline) const;
  bool Ended() const { return !File("exit.code").empty(); }

  const std::filesystem::path& folder() const { return folder_.path(); }
  // A file of the pane's folder; "" while it is missing or empty.
  std::string File(std::string_view name) const { return ReadFile(folder_ / name); }
  // The file once it has something in it, or "" at the deadline.
  std::string WaitForFile(std::string_view name,
                          std::chrono::milliseconds deadline = kDeadline) const;

  // A tmux command (its arguments as for sh) on this server; what it printed.
  std::string Tmux(const std::string& args) const;

  // The pane's rows as text, blanks at their ends kept.
  std::string Screen() const;
  // The same with the rows the terminal wrapped joined again.
  std::string JoinedScreen() const;
  // The screen with the history scrolled off its top before it.
  std::string History() const;
  // The pane's cells with their colours and attributes.
  PaneScreen Cells() const;
  // A tmux format about the pane (#{cursor_x}, #{alternate_on}, ...).
  std::string Format(const std::string& format) const;

  // A tmux key name (Enter, Up, F1, C-a, M-x, ...).
  void Key(const std::string& name) const;
  // Literal text, in one write.
  void Text(std::string_view text) const;
  // Bytes in one write.
  void Bytes(const std::vector<int>& bytes) const;
  // An X10 mouse report (as for TERM=tmux-256color and xterm, kmous=\E[M):
  // the button code and the 1-based column and row, each plus 32.
  void Mouse(int code, int col, int row) const;
  // Pastes text through a tmux buffer: bracketed when the program asked for
  // it, else as if typed at once. tmux turns a line feed into CR unless
  // `raw`.
  void Paste(std::string_view text, bool bracketed, bool raw = false) const;
  void Resize(int cols, int rows) const;

  // Polls the screen until `ok` holds for it; false at the deadline. The
  // screen last read stays in last().
  bool WaitFor(const std::function<bool(const std::string&)>& ok,
               std::chrono::milliseconds deadline = kDeadline) const;
  bool WaitForText(std::string_view text, std::chrono::milliseconds deadline = kDeadline) const;
  const std::string& last() const { return last_; }

 private:
  TempFolder folder_;
  std::string server_;
  std::string socket_dir_;  // TMUX_TMPDIR for this server
  mutable std::string last_;
};

}  // namespace vp::testing_support

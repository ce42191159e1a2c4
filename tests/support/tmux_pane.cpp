/*
 * Drives a private tmux server by running one shell command per action. `Start` writes the script
 * and opens the session `vp`, which the later calls name as their target; keys, bytes and pastes
 * go in through `Tmux`, and screens come back as its output. Programs run on their own time, so
 * the waiting methods read again and again until a condition holds or the deadline passes. Results
 * of the script itself travel through files in the pane's folder.
 */
#include "tests/support/tmux_pane.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <thread>

#include "tests/support/shell.h"

namespace vp::testing_support {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr auto kPoll = 30ms;

std::string WithoutLineEnd(std::string s) {
  while (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

}  // namespace

TmuxPane::TmuxPane() {
  // The process id keeps test processes that run side by side apart, the counter the panes within
  // one process.
  static int panes = 0;
  server_ = "vp-" + std::to_string(::getpid()) + "-" + std::to_string(++panes);
  // The server's socket goes into the pane's folder, and with it, whatever
  // happens to the server. A socket's path has room for about 100 bytes:
  // under a deeper temporary folder tmux's own folder serves, and the socket
  // is removed by name.
  const std::string socket =
      folder().string() + "/tmux-" + std::to_string(::getuid()) + "/" + server_;
  if (socket.size() < 100) socket_dir_ = folder().string();
  // Without the escape delay a lone ESC reaches the program at once; without the status line the
  // pane has all the rows; a pane whose program has ended can still be read.
  std::ofstream(folder_ / "tmux.conf") << "set -g escape-time 0\n"
                                          "set -g status off\n"
                                          "set -g remain-on-exit on\n";
}

TmuxPane::~TmuxPane() {
  // Only a running server can tell its socket's path, so this comes before `kill-server`.
  const std::string socket =
      socket_dir_.empty() ? WithoutLineEnd(Tmux("display-message -p '#{socket_path}'")) : "";
  Tmux("kill-server");
  std::error_code ec;
  if (!socket.empty()) fs::remove(socket, ec);
}

bool TmuxPane::Available() { return RunShell("tmux -V").status == 0; }

std::string TmuxPane::Tmux(const std::string& args) const {
  // Unsetting TMUX lets the tests run inside someone's tmux session. The exit status is dropped
  // and error text comes back as output, so callers must judge by the text.
  const std::string socket_dir =
      socket_dir_.empty() ? "" : " TMUX_TMPDIR=" + ShellQuote(socket_dir_);
  return RunShell("timeout 10 env -u TMUX" + socket_dir + " tmux -u -L " + server_ + " -f " +
                  ShellQuote((folder_ / "tmux.conf").string()) + " " + args)
      .out;
}

bool TmuxPane::Start(const std::string& script, const Options& o) {
  const fs::path run = folder_ / "run.sh";
  {
    // The inner block closes the file, so the script is complete on disk before tmux starts the
    // shell. When recording, the script first waits for `output`, which the piped `cat` creates.
    std::ofstream out(run);
    if (o.record_output)
      out << "while [ ! -e " << ShellQuote((folder_ / "output").string())
          << " ]; do sleep 0.05; done\n";
    out << script << "\n";
  }
  const fs::path cwd = o.cwd.empty() ? folder() : o.cwd;
  // The pane's output is piped before the shell has started the program.
  const std::string pipe =
      o.record_output ? " \\; pipe-pane -o -t vp " +
                            ShellQuote("cat > " + ShellQuote((folder_ / "output").string()))
                      : "";
  // The command is quoted twice: once for the shell that runs tmux, once for the shell that tmux
  // starts.
  Tmux("new-session -d -s vp -x " + std::to_string(o.cols) + " -y " + std::to_string(o.rows) +
       " -c " + ShellQuote(cwd.string()) + " " +
       ShellQuote(o.shell + " " + ShellQuote(run.string())) + pipe);
  // An error message in place of the session's name compares unequal, so a failed start gives
  // false.
  return Format("#{session_name}") == "vp";
}

std::string TmuxPane::KeepOpen(std::string_view more) const {
  // Must come first, as any other command would overwrite `$?`. The file is written after `more`,
  // so once `ExitStatus` has a value those lines are done too.
  std::string lines = "status=$?\n";
  if (!more.empty()) lines += std::string(more) + "\n";
  return lines + "echo \"[exit $status]\"\necho $status > " +
         ShellQuote((folder_ / "exit.code").string()) + "\nexec sleep 120\n";
}

std::optional<int> TmuxPane::ExitStatus(std::chrono::milliseconds deadline) const {
  const std::string code = WaitForFile("exit.code", deadline);
  if (code.empty()) return std::nullopt;
  return std::stoi(code);
}

std::string TmuxPane::WaitForFile(std::string_view name, std::chrono::milliseconds deadline) const {
  const auto end = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    std::string content = File(name);
    // The file is read before the clock is checked, so even a zero deadline gets one look.
    if (!content.empty() || std::chrono::steady_clock::now() > end) return content;
    std::this_thread::sleep_for(kPoll);
  }
}

std::string TmuxPane::Screen() const { return Tmux("capture-pane -p -N -t vp"); }
std::string TmuxPane::JoinedScreen() const { return Tmux("capture-pane -p -J -t vp"); }
std::string TmuxPane::History() const { return Tmux("capture-pane -p -N -S - -t vp"); }
PaneScreen TmuxPane::Cells() const { return ParseCapture(Tmux("capture-pane -p -e -N -t vp")); }

std::string TmuxPane::Format(const std::string& format) const {
  return WithoutLineEnd(Tmux("display-message -p -t vp " + ShellQuote(format)));
}

void TmuxPane::Key(const std::string& name) const { Tmux("send-keys -t vp " + ShellQuote(name)); }

void TmuxPane::Text(std::string_view text) const {
  // `-l` stops words such as Enter from being taken as key names, and `--` lets the text begin
  // with a dash.
  Tmux("send-keys -t vp -l -- " + ShellQuote(text));
}

void TmuxPane::Bytes(const std::vector<int>& bytes) const {
  std::string hex;
  char b[4];
  for (const int v : bytes) {
    std::snprintf(b, sizeof b, "%02x", v & 0xff);
    hex += std::string(" ") + b;
  }
  Tmux("send-keys -t vp -H" + hex);
}

void TmuxPane::Mouse(int code, int col, int row) const {
  // Button 0 at column 10, row 5 sends 1b 5b 4d 20 2a 25. Columns and rows up to 223 fit, since 32
  // + 223 is 255.
  Bytes({0x1b, '[', 'M', 32 + code, 32 + col, 32 + row});
}

void TmuxPane::Paste(std::string_view text, bool bracketed, bool raw) const {
  const fs::path buffer = folder_ / "paste.buffer";
  // The temporary stream closes at the end of the statement, so the file is complete when
  // `load-buffer` reads it.
  std::ofstream(buffer, std::ios::binary)
      .write(text.data(), static_cast<std::streamsize>(text.size()));
  Tmux("load-buffer -b p " + ShellQuote(buffer.string()) + " \\; paste-buffer -b p -t vp" +
       (bracketed ? " -p" : "") + (raw ? " -r" : ""));
}

void TmuxPane::Resize(int cols, int rows) const {
  Tmux("resize-window -t vp -x " + std::to_string(cols) + " -y " + std::to_string(rows));
}

bool TmuxPane::WaitFor(const std::function<bool(const std::string&)>& ok,
                       std::chrono::milliseconds deadline) const {
  const auto end = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    // Kept before the test, so after a timeout `last()` shows the screen that failed it.
    last_ = Screen();
    if (ok(last_)) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(kPoll);
  }
}

bool TmuxPane::WaitForText(std::string_view text, std::chrono::milliseconds deadline) const {
  // Rows are separated by line feeds here, so text that wraps onto a second row is not found.
  return WaitFor([&](const std::string& s) { return s.find(text) != std::string::npos; }, deadline);
}

}  // namespace vp::testing_support

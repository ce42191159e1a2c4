// vpdemo in a real terminal: tmux runs the program in an 80x25 pane of its
// own server, in a prepared folder; the test types one key at a time, reads
// the pane back, runs every command once and ends through ВЫХОД.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <thread>

#include "scenario.h"
#include "tests/machines/terminal/pane_capture.h"

namespace vp::demo::testing {
namespace {

using namespace std::chrono_literals;

const std::filesystem::path kProgram = std::filesystem::path(VP_BINARY_DIR) / "vpdemo";
constexpr auto kDeadline = 15s;  // for every wait; generous for sanitizer builds

struct Result {
  int status = -1;
  std::string out;
};

// Runs a shell command and collects its standard output; standard input is
// /dev/null, so nothing waits for a terminal.
Result Shell(const std::string& command) {
  Result r;
  FILE* p = ::popen((command + " </dev/null 2>&1").c_str(), "r");
  if (p == nullptr) return r;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  const int st = ::pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TmuxSession {
 public:
  // `env`: the program's TERM and any more variables, as env(1) takes them.
  TmuxSession(const std::filesystem::path& folder, const std::string& args,
              const std::string& env = "TERM=tmux-256color")
      : server_("vpdemo-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(++sessions_)),
        folder_(folder) {
    const auto conf = folder_ / "tmux.conf";
    std::ofstream(conf) << "set -g escape-time 0\n"
                           "set -g status off\n"
                           "set -g default-terminal tmux-256color\n"
                           "set -g remain-on-exit on\n";
    // The program writes its exit status next to the pane's folder.
    const std::string command = "env LC_ALL=C.UTF-8 " + env + " " + kProgram.string() + " " + args +
                                "; echo $? > " + (folder_ / "exit.code").string();
    started_ = Tmux("-f " + conf.string() + " new-session -d -s e2e -x 80 -y 25 -c " +
                    folder_.string() + " '" + command + "'")
                   .status == 0;
    if (started_) {
      socket_ = Tmux("display-message -p '#{socket_path}'").out;
      while (!socket_.empty() && socket_.back() == '\n') socket_.pop_back();
    }
  }
  // The server goes, and its socket with it.
  ~TmuxSession() {
    Tmux("kill-server");
    if (!socket_.empty()) {
      std::error_code ec;
      std::filesystem::remove(socket_, ec);
    }
  }
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  bool started() const { return started_; }

  std::string Screen() { return Tmux("capture-pane -p -t e2e").out; }
  test_pane::PaneScreen Cells() {
    return test_pane::ParseCapture(Tmux("capture-pane -p -e -t e2e").out);
  }
  // Pastes text through a tmux buffer: bracketed when the program asked for
  // it (-p), else as if typed at once (tmux turns line feeds into CR then).
  void Paste(const std::string& text, bool bracketed) {
    std::ofstream(folder_ / "paste.buffer", std::ios::binary) << text;
    Tmux("load-buffer -b p " + (folder_ / "paste.buffer").string());
    Tmux(std::string("paste-buffer -b p -t e2e") + (bracketed ? " -p" : ""));
  }
  // Literal text in one write, at once (no pause after it).
  void Text(const std::string& text) { Tmux("send-keys -t e2e -l '" + text + "'"); }
  void Resize(int cols, int rows) {
    Tmux("resize-window -t e2e -x " + std::to_string(cols) + " -y " + std::to_string(rows));
  }
  // Bytes sent to the program in one write, as two-digit hex numbers.
  void Bytes(const std::string& hex) { Tmux("send-keys -t e2e -H " + hex); }
  // The normal screen with its history: what a short-lived program wrote
  // may have scrolled out of the pane by the time it is read.
  std::string AllOutput() { return Tmux("capture-pane -p -S - -t e2e").out; }

  // One key (a tmux key name such as Enter, Right, Escape, IC, or a
  // character), then a short pause so that the next one comes on its own.
  void Key(const std::string& key) {
    Tmux("send-keys -t e2e " + (key.size() == 1 ? "-l '" + key + "'" : key));
    std::this_thread::sleep_for(100ms);
  }

  // Waits until the pane shows every text; false at the deadline.
  bool WaitFor(std::initializer_list<std::string_view> texts, bool present = true) {
    return WaitUntil([&](const std::string& screen) {
      for (std::string_view t : texts)
        if ((screen.find(t) != std::string::npos) != present) return false;
      return true;
    });
  }

  bool WaitUntil(const std::function<bool(const std::string&)>& ok,
                 std::chrono::milliseconds deadline = kDeadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < end) {
      last_ = Screen();
      if (ok(last_)) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }

  const std::string& last() const { return last_; }

  // The program's exit status as the pane's shell wrote it, once it has.
  std::string ExitCode() {
    const auto file = folder_ / "exit.code";
    WaitUntil([&](const std::string&) { return !ReadFile(file).empty(); });
    return ReadFile(file);
  }

 private:
  Result Tmux(const std::string& args) {
    return Shell("env -u TMUX tmux -u -L " + server_ + " " + args);
  }

  static inline int sessions_ = 0;
  std::string server_;
  std::filesystem::path folder_;
  bool started_ = false;
  std::string socket_;
  std::string last_;
};

constexpr std::string_view kMainMenu = "Enter выбрать команду";

TEST(TerminalEndToEnd, EveryCommandOnceThenExit) {
  if (!std::filesystem::exists(kProgram)) GTEST_SKIP() << kProgram << " is not built";
  if (Shell("command -v tmux").status != 0) GTEST_SKIP() << "tmux is not installed";

  TempFolder folder;
  folder.CopyDocument("VENDARIS.DOC");
  folder.CopyDocument("PELKAN.DOC");
  folder.Write("A.TXT", "alpha\r\n");
  folder.Write("B.DAT", std::string(1234, 'b'));
  TmuxSession t(folder.path(), "--fast --printer " + (folder.path() / "printer.out").string());
  ASSERT_TRUE(t.started());

  ASSERT_TRUE(t.WaitFor({"ОКНА", "ВЫХОД", kMainMenu})) << t.last();
  EXPECT_NE(t.last().find("(C) 1991 Кооператив ТЕЛИР"), std::string::npos);

  // ОКНА: with --fast the show runs at once and the main menu is back.
  t.Key("Enter");
  ASSERT_TRUE(t.WaitFor({kMainMenu})) << t.last();

  // ЛИНИИ: a vertical line from a style, three numbers and a key.
  t.Key("Right");
  t.Key("Enter");
  ASSERT_TRUE(t.WaitFor({"Lines testing procedures", "Вертикальная одинарная"})) << t.last();
  t.Key("Enter");
  for (const char* prompt_and_value : {"Введите y1|3", "Введите y2|9", "Введите x|40"}) {
    const std::string pv = prompt_and_value;
    const std::string prompt = pv.substr(0, pv.find('|'));
    const std::string value = pv.substr(pv.find('|') + 1);
    ASSERT_TRUE(t.WaitFor({prompt})) << t.last();
    for (char c : value) t.Key(std::string(1, c));
    ASSERT_TRUE(t.WaitFor({"│" + value})) << t.last();  // the field after the frame
    t.Key("Enter");
  }
  ASSERT_TRUE(t.WaitFor({"Введите"}, false)) << t.last();  // the key wait
  EXPECT_NE(t.last().find("│"), std::string::npos);
  t.Key("q");
  ASSERT_TRUE(t.WaitFor({"Горизонтальная одинарная"})) << t.last();
  t.Key("Escape");
  ASSERT_TRUE(t.WaitFor({kMainMenu, "ОКНА"})) << t.last();
  ASSERT_TRUE(t.WaitFor({"Lines testing"}, false)) << t.last();

  // РЕДАКТОР: two characters into line 1, then ESC.
  t.Key("Right");
  t.Key("Enter");
  ASSERT_TRUE(t.WaitFor({"Для редактирования текста из 10 строк используйте:"})) << t.last();
  t.Key("H");
  t.Key("i");
  ASSERT_TRUE(t.WaitFor({"Hi"})) << t.last();
  t.Key("Escape");
  ASSERT_TRUE(t.WaitFor({"Для редактирования"}, false)) << t.last();

  // ФАЙЛЫ: the prepared folder's files; Ins marks the first.
  t.Key("Right");
  t.Key("Enter");
  ASSERT_TRUE(t.WaitFor({"Страница > 1", "A.TXT", "size > 1234"})) << t.last();
  t.Key("IC");
  ASSERT_TRUE(t.WaitFor({"1  ►"})) << t.last();
  t.Key("Escape");
  ASSERT_TRUE(t.WaitFor({"Страница"}, false)) << t.last();

  // ПРИНТЕР: the ten lines reach the printer target, the edit included.
  t.Key("Right");
  t.Key("Enter");
  const auto printed = folder.path() / "printer.out";
  ASSERT_TRUE(t.WaitUntil([&](const std::string&) {
    return ReadFile(printed).find("и распечатать его командой  ПРИНТЕР") != std::string::npos;
  })) << ReadFile(printed);
  ASSERT_TRUE(t.WaitFor({kMainMenu})) << t.last();
  EXPECT_EQ(ReadFile(printed).substr(0, 4), "Hi\r\n");

  // Vendaris and Pelkan: the first page, the next, ESC.
  t.Key("Right");
  t.Key("Enter");
  ASSERT_TRUE(t.WaitFor({"П А К Е Т   О К О Н   V E N D A R I S"})) << t.last();
  t.Key("Space");
  ASSERT_TRUE(t.WaitFor({"СОДЕРЖАНИЕ"})) << t.last();
  t.Key("Escape");
  ASSERT_TRUE(t.WaitFor({"СОДЕРЖАНИЕ"}, false)) << t.last();
  t.Key("Right");
  t.Key("Enter");
  ASSERT_TRUE(t.WaitFor({"П А К Е Т   М Е Н Ю   P E L K A N"})) << t.last();
  t.Key("Escape");
  ASSERT_TRUE(t.WaitFor({"P E L K A N"}, false)) << t.last();

  // ВЫХОД: exit code 0 and the start-up line on the normal screen.
  t.Key("Right");
  t.Key("Enter");
  const auto exit_code = folder.path() / "exit.code";
  ASSERT_TRUE(t.WaitUntil([&](const std::string&) {
    return std::filesystem::exists(exit_code) && !ReadFile(exit_code).empty();
  })) << t.last();
  EXPECT_EQ(ReadFile(exit_code), "0\n");
  const std::string out = t.AllOutput();
  EXPECT_NE(out.find("Vendaris и Pelkan: демонстрационная программа."), std::string::npos) << out;
}

// ---- pasting, colourless terminals, clicks, the last frame -----------------

std::vector<std::string> Lines(const std::string& screen) {
  std::vector<std::string> lines;
  std::stringstream ss(screen);
  for (std::string line; std::getline(ss, line);) lines.push_back(line);
  return lines;
}

// Line n (1-10) of the editor's text as the pane shows it: what stands
// between the box's sides after the two columns of margin, without the
// blanks at its end.
std::string EditorLine(const std::string& screen, int n) {
  const std::vector<std::string> lines = Lines(screen);
  const auto row = static_cast<size_t>(6 + n);
  if (row >= lines.size()) return "?";
  const std::string& line = lines[row];
  const std::string side = "│";
  const size_t left = line.find(side);
  const size_t right = line.rfind(side);
  if (left == std::string::npos || right <= left) return "?";
  std::string text = line.substr(left + side.size(), right - left - side.size());
  text = text.size() >= 2 ? text.substr(2) : "";
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

constexpr std::string_view kEditorHint = "Для редактирования текста из 10 строк используйте:";

// vpdemo --fast in a fresh folder with its editor open.
class EditorSession {
 public:
  EditorSession() : t_(folder_.path(), "--fast") {}
  TmuxSession& Open() {
    EXPECT_TRUE(t_.started());
    EXPECT_TRUE(t_.WaitFor({kMainMenu})) << t_.last();
    t_.Key("Right");
    t_.Key("Right");
    t_.Key("Enter");
    EXPECT_TRUE(t_.WaitFor({kEditorHint})) << t_.last();
    return t_;
  }

 private:
  TempFolder folder_;
  TmuxSession t_;
};

// Waits until the screen has been the same for `quiet`; the screen then.
std::string Settled(TmuxSession& t, std::chrono::milliseconds quiet = 600ms) {
  std::string last = t.Screen();
  auto since = std::chrono::steady_clock::now();
  const auto end = since + kDeadline;
  while (std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(50ms);
    const std::string now = t.Screen();
    if (now != last) {
      last = now;
      since = std::chrono::steady_clock::now();
    } else if (std::chrono::steady_clock::now() - since >= quiet) {
      break;
    }
  }
  return last;
}

// A paste into the editor is typed text: nothing of it is taken for a
// special key's second code, with bracketed paste and without.
TEST(TerminalEndToEnd, PastedTextArrivesWholeInTheEditor) {
  if (!std::filesystem::exists(kProgram)) GTEST_SKIP() << kProgram << " is not built";
  if (Shell("command -v tmux").status != 0) GTEST_SKIP() << "tmux is not installed";
  for (const bool bracketed : {true, false}) {
    SCOPED_TRACE(bracketed ? "paste-buffer -p" : "paste-buffer");
    {
      EditorSession e;
      TmuxSession& t = e.Open();
      t.Paste("Hello, world! Привет, мир", bracketed);
      const std::string screen = Settled(t);
      EXPECT_EQ(EditorLine(screen, 1), "Hello, world! Привет, мир") << screen;
    }
    {
      EditorSession e;
      TmuxSession& t = e.Open();
      const std::string before = Settled(t);
      ASSERT_EQ(EditorLine(before, 1), "") << before;
      t.Paste("a\nb\nc", bracketed);
      const std::string screen = Settled(t);
      EXPECT_EQ(EditorLine(screen, 1), "a") << screen;
      EXPECT_EQ(EditorLine(screen, 2), "b" + EditorLine(before, 2)) << screen;
      EXPECT_EQ(EditorLine(screen, 3), "c" + EditorLine(before, 3)) << screen;
    }
  }
  // An ESC inside a bracketed paste is dropped: the editor stays open.
  EditorSession e;
  TmuxSession& t = e.Open();
  t.Paste("x\x1by\x1b", true);
  const std::string screen = Settled(t);
  EXPECT_NE(screen.find(kEditorHint), std::string::npos) << screen;
  EXPECT_EQ(EditorLine(screen, 1), "xy") << screen;
}

// Keys that come while held-back keys are still being handed out are never
// taken for the second code of the last of them. A key typed during a paste
// ends the paste and comes right after what was typed of it; a key that comes
// behind a burst (keys of one read) is typed after it.
TEST(TerminalEndToEnd, AKeyAfterAPasteOrABurstIsTypedByItself) {
  if (!std::filesystem::exists(kProgram)) GTEST_SKIP() << kProgram << " is not built";
  if (Shell("command -v tmux").status != 0) GTEST_SKIP() << "tmux is not installed";
  auto is_prefix = [](const std::string& part, const std::string& whole) {
    return whole.rfind(part, 0) == 0;
  };
  {
    SCOPED_TRACE("a paste, then x 0.1 s later");
    EditorSession e;
    TmuxSession& t = e.Open();
    const std::string pasted = "abcdefghij";
    t.Paste(pasted, true);
    std::this_thread::sleep_for(100ms);
    t.Text("x");
    const std::string line = EditorLine(Settled(t), 1);
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line.back(), 'x') << line;
    EXPECT_TRUE(is_prefix(line.substr(0, line.size() - 1), pasted)) << line;
  }
  {
    SCOPED_TRACE("five times ab, 5 ms, c");
    EditorSession e;
    TmuxSession& t = e.Open();
    for (int i = 0; i < 5; ++i) {
      t.Text("ab");
      std::this_thread::sleep_for(5ms);
      t.Text("c");
    }
    EXPECT_EQ(EditorLine(Settled(t), 1), "abcabcabcabcabc");
  }
  {
    // A paste of 40 characters takes 0.8 s to type; ESC 0.1 s after it ends
    // it there and closes the editor, which keeps what was typed.
    SCOPED_TRACE("a paste, then ESC 0.1 s later");
    EditorSession e;
    TmuxSession& t = e.Open();
    const std::string pasted = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN";
    t.Paste(pasted, true);
    std::this_thread::sleep_for(100ms);
    t.Key("Escape");
    ASSERT_TRUE(t.WaitFor({kEditorHint}, false)) << t.last();
    t.Key("Enter");  // РЕДАКТОР again
    ASSERT_TRUE(t.WaitFor({kEditorHint})) << t.last();
    const std::string line = EditorLine(Settled(t), 1);
    EXPECT_TRUE(is_prefix(line, pasted)) << line;
    EXPECT_LT(line.size(), pasted.size() - 1) << line;
  }
}

// While the notice of a terminal too small is shown, nothing acts unseen:
// keys wait and are handed over once the screen is back, and a click made
// over the notice is dropped (a click in the main menu is Enter).
TEST(TerminalEndToEnd, NothingActsWhileTheTooSmallNoticeIsShown) {
  if (!std::filesystem::exists(kProgram)) GTEST_SKIP() << kProgram << " is not built";
  if (Shell("command -v tmux").status != 0) GTEST_SKIP() << "tmux is not installed";
  TempFolder folder;
  TmuxSession t(folder.path(), "--fast");
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.WaitFor({kMainMenu})) << t.last();
  const auto exit_code = folder.path() / "exit.code";
  auto still_running = [&] {
    std::this_thread::sleep_for(700ms);
    return !std::filesystem::exists(exit_code);
  };
  t.Key("Left");  // ВЫХОД
  t.Resize(79, 24);
  ASSERT_TRUE(t.WaitFor({"Terminal too small: 79x24"})) << t.last();
  t.Bytes("1b 5b 4d 20 48 2c 1b 5b 4d 23 48 2c");  // a left click
  EXPECT_TRUE(still_running()) << "the click over the notice chose ВЫХОД";
  t.Resize(80, 25);
  ASSERT_TRUE(t.WaitFor({kMainMenu})) << t.last();
  EXPECT_TRUE(still_running()) << "the click over the notice chose ВЫХОД afterwards";

  t.Resize(79, 24);
  ASSERT_TRUE(t.WaitFor({"Terminal too small: 79x24"})) << t.last();
  t.Key("Right");  // ОКНА
  t.Key("Left");   // ВЫХОД
  t.Key("Enter");
  EXPECT_TRUE(still_running()) << "the keys acted while the notice was shown";
  t.Resize(80, 25);
  EXPECT_EQ(t.ExitCode(), "0\n");
}

// The cell at the first glyph of `text` on the screen.
std::optional<test_pane::PaneCell> CellOf(const test_pane::PaneScreen& cells,
                                          const std::string& text) {
  for (const auto& row : cells) {
    std::string line;
    std::vector<size_t> starts;  // byte offset of each cell's glyph
    for (const auto& cell : row) {
      starts.push_back(line.size());
      line += cell.glyph;
    }
    const size_t at = line.find(text);
    if (at == std::string::npos) continue;
    const auto it = std::find(starts.begin(), starts.end(), at);
    if (it != starts.end()) return row[static_cast<size_t>(it - starts.begin())];
  }
  return std::nullopt;
}

std::string Look(const test_pane::PaneCell& c) {
  return "fg " + std::to_string(c.fg) + " bg " + std::to_string(c.bg) + (c.bold ? " bold" : "") +
         (c.reverse ? " reverse" : "") + (c.blink ? " blink" : "") +
         (c.underline ? " underline" : "");
}

// Under NO_COLOR and on a terminal without colours, every highlight of the
// menus and the file list still looks unlike its items, without any colour.
TEST(TerminalEndToEnd, HighlightsShowWithoutColours) {
  if (!std::filesystem::exists(kProgram)) GTEST_SKIP() << kProgram << " is not built";
  if (Shell("command -v tmux").status != 0) GTEST_SKIP() << "tmux is not installed";
  for (const char* env : {"NO_COLOR=1 TERM=xterm-256color", "TERM=vt100"}) {
    SCOPED_TRACE(env);
    TempFolder folder;
    folder.Write("A.TXT", "alpha\r\n");
    folder.Write("B.DAT", "beta");
    TmuxSession t(folder.path(), "--fast", env);
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.WaitFor({kMainMenu})) << t.last();
    auto differ = [&](const std::string& highlighted, const std::string& normal) {
      Settled(t, 300ms);
      const test_pane::PaneScreen cells = t.Cells();
      const auto h = CellOf(cells, highlighted), n = CellOf(cells, normal);
      ASSERT_TRUE(h && n) << highlighted << " or " << normal << " not on the screen:\n" << t.last();
      EXPECT_NE(Look(*h), Look(*n)) << highlighted << " against " << normal;
      for (const auto& row : cells)
        for (const auto& cell : row) ASSERT_TRUE(cell.fg == -1 && cell.bg == -1) << Look(cell);
    };
    differ("ОКНА", "ЛИНИИ");  // the main menu
    t.Key("Right");
    t.Key("Enter");
    ASSERT_TRUE(t.WaitFor({"Вертикальная двойная"})) << t.last();
    differ("Вертикальная одинарная", "Вертикальная двойная");  // the style menu
    t.Key("Escape");
    ASSERT_TRUE(t.WaitFor({"Вертикальная двойная"}, false)) << t.last();
    t.Key("Right");
    t.Key("Right");
    t.Key("Enter");
    ASSERT_TRUE(t.WaitFor({"A.TXT", "B.DAT"})) << t.last();
    differ("A.TXT", "B.DAT");  // the file list's page
  }
}

// The mouse: a click sent in one write is still seen by a program that
// reads the mouse (left: Enter in the main menu; right: Ins in the file list).
TEST(TerminalEndToEnd, AQuickClickStillChooses) {
  if (!std::filesystem::exists(kProgram)) GTEST_SKIP() << kProgram << " is not built";
  if (Shell("command -v tmux").status != 0) GTEST_SKIP() << "tmux is not installed";
  TempFolder folder;
  folder.Write("A.TXT", "alpha\r\n");
  TmuxSession t(folder.path(), "--fast");
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.WaitFor({kMainMenu})) << t.last();
  t.Key("Right");
  t.Key("Right");
  t.Key("Right");  // ФАЙЛЫ
  // Left press and release at column 40, row 12, in one write.
  t.Bytes("1b 5b 4d 20 48 2c 1b 5b 4d 23 48 2c");
  ASSERT_TRUE(t.WaitFor({"Страница > 1", "A.TXT"})) << t.last();
  t.Bytes("1b 5b 4d 22 48 2c 1b 5b 4d 23 48 2c");  // right press and release
  EXPECT_TRUE(t.WaitFor({"1  ►"})) << t.last();
}

// Clicks made while nothing reads the mouse are not acted on later: during
// the start-up show, and during an alarm box's siren.
TEST(TerminalEndToEnd, ClicksNothingReadsAreForgotten) {
  if (!std::filesystem::exists(kProgram)) GTEST_SKIP() << kProgram << " is not built";
  if (Shell("command -v tmux").status != 0) GTEST_SKIP() << "tmux is not installed";
  TempFolder folder;
  TmuxSession t(folder.path(), "");  // not --fast: the show takes its time
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.WaitFor({"ТЕЛИР"})) << t.last();
  for (int i = 0; i < 3; ++i) {
    t.Bytes("1b 5b 4d 20 48 2c 1b 5b 4d 23 48 2c");
    std::this_thread::sleep_for(300ms);
  }
  ASSERT_TRUE(
      t.WaitUntil([](const std::string& s) { return s.find(kMainMenu) != std::string::npos; }, 60s))
      << t.last();
  const std::string menu = t.last();
  const test_pane::PaneScreen cells = t.Cells();
  const auto windows = CellOf(cells, "ОКНА"), lines = CellOf(cells, "ЛИНИИ");
  ASSERT_TRUE(windows && lines) << menu;
  EXPECT_NE(Look(*windows), Look(*lines)) << "ОКНА is not highlighted";
  // For two seconds nothing runs: the screen stays the menu's.
  const auto end = std::chrono::steady_clock::now() + 2s;
  while (std::chrono::steady_clock::now() < end) {
    ASSERT_EQ(t.Screen(), menu);
    std::this_thread::sleep_for(100ms);
  }

  // ЛИНИИ, the first style, a value that is no number: the siren.
  t.Key("Right");
  t.Key("Enter");
  ASSERT_TRUE(t.WaitFor({"Вертикальная одинарная"})) << t.last();
  t.Key("Enter");
  ASSERT_TRUE(t.WaitFor({"Введите y1"})) << t.last();
  t.Key("z");
  t.Key("Enter");
  ASSERT_TRUE(t.WaitFor({"Нечисловое значение !!!"})) << t.last();
  t.Bytes("1b 5b 4d 20 48 2c 1b 5b 4d 23 48 2c");  // a click while the siren sounds
  std::this_thread::sleep_for(500ms);
  t.Key("Space");
  ASSERT_TRUE(t.WaitFor({"Нечисловое значение !!!"}, false)) << t.last();
  // The box is closed for good: the click does not bring it back.
  const auto later = std::chrono::steady_clock::now() + 1500ms;
  while (std::chrono::steady_clock::now() < later) {
    ASSERT_EQ(t.Screen().find("Нечисловое значение !!!"), std::string::npos) << t.Screen();
    std::this_thread::sleep_for(100ms);
  }
}

// On a terminal without an alternate screen the program's last frame (the
// DOS screen with the start-up line) stays, once, with nothing of the menus.
TEST(TerminalEndToEnd, TheLastFrameStaysWithoutAnAlternateScreen) {
  if (!std::filesystem::exists(kProgram)) GTEST_SKIP() << kProgram << " is not built";
  if (Shell("command -v tmux").status != 0) GTEST_SKIP() << "tmux is not installed";
  // No GPM server serves a tmux pane, and GPM's client library, which
  // ncurses loads for TERM=linux, leaks a few bytes when it finds none: the
  // sanitizer build would count them against the program.
  const std::string kNoGpm = "NCURSES_GPM_TERMS=";
  struct Case {
    std::string term;
    const char* args;
  } cases[] = {
      {"TERM=linux " + kNoGpm, "--fast"}, {"TERM=vt100", "--fast"}, {"TERM=linux " + kNoGpm, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term + " " + c.args);
    TempFolder folder;
    TmuxSession t(folder.path(), c.args, c.term);
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.WaitUntil(
        [](const std::string& s) { return s.find(kMainMenu) != std::string::npos; }, 60s))
        << t.last();
    for (int i = 0; i < 7; ++i) t.Key("Right");
    t.Key("Enter");  // ВЫХОД
    EXPECT_EQ(t.ExitCode(), "0\n");
    const std::string screen = t.Screen();
    const std::string startup = "Vendaris и Pelkan: демонстрационная программа.";
    const size_t at = screen.find(startup);
    ASSERT_NE(at, std::string::npos) << screen;
    EXPECT_EQ(screen.find(startup, at + 1), std::string::npos) << "printed twice:\n" << screen;
    for (const char* gone : {"ВЫХОД", "ОКНА", "═", "Кооператив ТЕЛИР"})
      EXPECT_EQ(screen.find(gone), std::string::npos) << gone << " left on the screen:\n" << screen;
  }
}

// What the program refuses, it refuses with one line and exit status 2
// before the screen is touched; --help and --version need no terminal.
TEST(ProgramCommandLine, RefusalsAndInformation) {
  if (!std::filesystem::exists(kProgram)) GTEST_SKIP() << kProgram << " is not built";
  const std::string p = kProgram.string();
  struct Case {
    std::string command;
    int status;
    const char* says;
  } cases[] = {
      {p + " --bogus", 2, "vpdemo: unknown option --bogus"},
      {p + " --printer-encoding ebcdic", 2, "vpdemo: --printer-encoding: "},
      {p, 2, "vpdemo: needs a terminal"},  // standard input is /dev/null
      {p + " --help", 0, "Usage: vpdemo [OPTION]..."},
      {p + " --version", 0, "vpdemo 1.0.0"},
  };
  for (const Case& c : cases) {
    const Result r = Shell(c.command);
    EXPECT_EQ(r.status, c.status) << c.command;
    EXPECT_EQ(r.out.rfind(c.says, 0), 0u) << c.command << ": " << r.out;
    if (c.status == 2) {
      EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    }
  }
}

TEST(ProgramCommandLine, UnreadablePlaybackFileIsRefusedInATerminal) {
  if (!std::filesystem::exists(kProgram)) GTEST_SKIP() << kProgram << " is not built";
  if (Shell("command -v tmux").status != 0) GTEST_SKIP() << "tmux is not installed";
  TempFolder folder;
  TmuxSession t(folder.path(), "--play missing.key");
  ASSERT_TRUE(t.started());
  EXPECT_EQ(t.ExitCode(), "2\n");
  const std::string out = t.AllOutput();
  EXPECT_NE(out.find("vpdemo: --play: cannot read missing.key"), std::string::npos) << out;
  EXPECT_EQ(out.find("ОКНА"), std::string::npos) << out;
}

}  // namespace
}  // namespace vp::demo::testing

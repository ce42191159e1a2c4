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
#include <thread>

#include "scenario.h"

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
  TmuxSession(const std::filesystem::path& folder, const std::string& args)
      : server_("vpdemo-e2e-" + std::to_string(::getpid())), folder_(folder) {
    const auto conf = folder_ / "tmux.conf";
    std::ofstream(conf) << "set -g escape-time 0\n"
                           "set -g status off\n"
                           "set -g default-terminal tmux-256color\n"
                           "set -g remain-on-exit on\n";
    // The program writes its exit status next to the pane's folder.
    const std::string command = "env LC_ALL=C.UTF-8 TERM=tmux-256color " + kProgram.string() + " " +
                                args + "; echo $? > " + (folder_ / "exit.code").string();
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

  bool WaitUntil(const std::function<bool(const std::string&)>& ok) {
    const auto end = std::chrono::steady_clock::now() + kDeadline;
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

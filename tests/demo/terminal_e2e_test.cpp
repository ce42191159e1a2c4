// vpdemo in a real terminal: tmux runs the program in an 80x25 pane of its
// own server, in a prepared folder; the test types one key at a time, reads
// the pane back, runs every command once and ends through ВЫХОД.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "helpers.h"
#include "tests/support/shell.h"
#include "vpdemo_pane.h"

namespace vp::demo::testing {
namespace {

using namespace std::chrono_literals;

// A left press and release at column 40, row 12, in one write.
const std::vector<int> kClick = {0x1b, '[', 'M', 0x20, 0x48, 0x2c,
                                 0x1b, '[', 'M', 0x23, 0x48, 0x2c};

constexpr std::string_view kMainMenu = "Enter выбрать команду";

TEST(TerminalEndToEnd, EveryCommandOnceThenExit) {
  if (!std::filesystem::exists(VpdemoPath())) GTEST_SKIP() << VpdemoPath() << " is not built";
  if (!TmuxPane::Available()) GTEST_SKIP() << "tmux is not installed";

  TempFolder folder;
  folder.CopyDocument("VENDARIS.DOC");
  folder.CopyDocument("PELKAN.DOC");
  folder.Write("A.TXT", "alpha\r\n");
  folder.Write("B.DAT", std::string(1234, 'b'));
  TmuxPane t;
  ASSERT_TRUE(StartVpdemo(t, folder.path(),
                          "--fast --printer " + (folder.path() / "printer.out").string()));

  ASSERT_TRUE(WaitForAll(t, {"ОКНА", "ВЫХОД", kMainMenu})) << t.last();
  EXPECT_NE(t.last().find("(C) 1991 Кооператив ТЕЛИР"), std::string::npos);

  // ОКНА: with --fast the show runs at once and the main menu is back.
  Press(t, "Enter");
  ASSERT_TRUE(WaitForAll(t, {kMainMenu})) << t.last();

  // ЛИНИИ: a vertical line from a style, three numbers and a key.
  Press(t, "Right");
  Press(t, "Enter");
  ASSERT_TRUE(WaitForAll(t, {"Lines testing procedures", "Вертикальная одинарная"})) << t.last();
  Press(t, "Enter");
  for (const char* prompt_and_value : {"Введите y1|3", "Введите y2|9", "Введите x|40"}) {
    const std::string pv = prompt_and_value;
    const std::string prompt = pv.substr(0, pv.find('|'));
    const std::string value = pv.substr(pv.find('|') + 1);
    ASSERT_TRUE(WaitForAll(t, {prompt})) << t.last();
    for (char c : value) Press(t, std::string(1, c));
    ASSERT_TRUE(WaitForAll(t, {"│" + value})) << t.last();  // the field after the frame
    Press(t, "Enter");
  }
  ASSERT_TRUE(WaitForAll(t, {"Введите"}, false)) << t.last();  // the key wait
  EXPECT_NE(t.last().find("│"), std::string::npos);
  Press(t, "q");
  ASSERT_TRUE(WaitForAll(t, {"Горизонтальная одинарная"})) << t.last();
  Press(t, "Escape");
  ASSERT_TRUE(WaitForAll(t, {kMainMenu, "ОКНА"})) << t.last();
  ASSERT_TRUE(WaitForAll(t, {"Lines testing"}, false)) << t.last();

  // РЕДАКТОР: two characters into line 1, then ESC.
  Press(t, "Right");
  Press(t, "Enter");
  ASSERT_TRUE(WaitForAll(t, {"Для редактирования текста из 10 строк используйте:"})) << t.last();
  Press(t, "H");
  Press(t, "i");
  ASSERT_TRUE(WaitForAll(t, {"Hi"})) << t.last();
  Press(t, "Escape");
  ASSERT_TRUE(WaitForAll(t, {"Для редактирования"}, false)) << t.last();

  // ФАЙЛЫ: the prepared folder's files; Ins marks the first.
  Press(t, "Right");
  Press(t, "Enter");
  ASSERT_TRUE(WaitForAll(t, {"Страница > 1", "A.TXT", "size > 1234"})) << t.last();
  Press(t, "IC");
  ASSERT_TRUE(WaitForAll(t, {"1  ►"})) << t.last();
  Press(t, "Escape");
  ASSERT_TRUE(WaitForAll(t, {"Страница"}, false)) << t.last();

  // ПРИНТЕР: the ten lines reach the printer target, the edit included.
  Press(t, "Right");
  Press(t, "Enter");
  const auto printed = folder.path() / "printer.out";
  ASSERT_TRUE(t.WaitFor([&](const std::string&) {
    return ReadFile(printed).find("и распечатать его командой  ПРИНТЕР") != std::string::npos;
  })) << ReadFile(printed);
  ASSERT_TRUE(WaitForAll(t, {kMainMenu})) << t.last();
  EXPECT_EQ(ReadFile(printed).substr(0, 4), "Hi\r\n");

  // Vendaris and Pelkan: the first page, the next, ESC.
  Press(t, "Right");
  Press(t, "Enter");
  ASSERT_TRUE(WaitForAll(t, {"П А К Е Т   О К О Н   V E N D A R I S"})) << t.last();
  Press(t, "Space");
  ASSERT_TRUE(WaitForAll(t, {"СОДЕРЖАНИЕ"})) << t.last();
  Press(t, "Escape");
  ASSERT_TRUE(WaitForAll(t, {"СОДЕРЖАНИЕ"}, false)) << t.last();
  Press(t, "Right");
  Press(t, "Enter");
  ASSERT_TRUE(WaitForAll(t, {"П А К Е Т   М Е Н Ю   P E L K A N"})) << t.last();
  Press(t, "Escape");
  ASSERT_TRUE(WaitForAll(t, {"P E L K A N"}, false)) << t.last();

  // ВЫХОД: exit code 0 and the start-up line on the normal screen.
  Press(t, "Right");
  Press(t, "Enter");
  EXPECT_EQ(t.ExitStatus(), 0) << t.Screen();
  const std::string out = t.History();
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
  TmuxPane& Open() {
    EXPECT_TRUE(StartVpdemo(t_, folder_.path(), "--fast"));
    EXPECT_TRUE(WaitForAll(t_, {kMainMenu})) << t_.last();
    Press(t_, "Right");
    Press(t_, "Right");
    Press(t_, "Enter");
    EXPECT_TRUE(WaitForAll(t_, {kEditorHint})) << t_.last();
    return t_;
  }

 private:
  TempFolder folder_;
  TmuxPane t_;
};

// Waits until the screen has been the same for `quiet`; the screen then.
std::string Settled(TmuxPane& t, std::chrono::milliseconds quiet = 600ms) {
  std::string last = t.Screen();
  auto since = std::chrono::steady_clock::now();
  const auto end = since + TmuxPane::kDeadline;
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
  if (!std::filesystem::exists(VpdemoPath())) GTEST_SKIP() << VpdemoPath() << " is not built";
  if (!TmuxPane::Available()) GTEST_SKIP() << "tmux is not installed";
  for (const bool bracketed : {true, false}) {
    SCOPED_TRACE(bracketed ? "paste-buffer -p" : "paste-buffer");
    {
      EditorSession e;
      TmuxPane& t = e.Open();
      t.Paste("Hello, world! Привет, мир", bracketed);
      const std::string screen = Settled(t);
      EXPECT_EQ(EditorLine(screen, 1), "Hello, world! Привет, мир") << screen;
    }
    {
      EditorSession e;
      TmuxPane& t = e.Open();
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
  TmuxPane& t = e.Open();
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
  if (!std::filesystem::exists(VpdemoPath())) GTEST_SKIP() << VpdemoPath() << " is not built";
  if (!TmuxPane::Available()) GTEST_SKIP() << "tmux is not installed";
  auto is_prefix = [](const std::string& part, const std::string& whole) {
    return whole.rfind(part, 0) == 0;
  };
  {
    SCOPED_TRACE("a paste, then x 0.1 s later");
    EditorSession e;
    TmuxPane& t = e.Open();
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
    TmuxPane& t = e.Open();
    for (int i = 0; i < 5; ++i) {
      t.Text("ab");
      std::this_thread::sleep_for(5ms);
      t.Text("c");
    }
    EXPECT_EQ(EditorLine(Settled(t), 1), "abcabcabcabcabc");
  }
  {
    // ESC typed while a long paste is still being typed ends it there and
    // closes the editor, which keeps what was typed: the paste's last line
    // never comes.
    SCOPED_TRACE("a paste of 4,000 characters, then ESC");
    EditorSession e;
    TmuxPane& t = e.Open();
    const std::string before = Settled(t);
    std::string first;
    for (int i = 0; i < 4000; ++i) first += static_cast<char>('a' + i % 26);
    t.Paste(first + "\nzzz", true);
    Press(t, "Escape");
    ASSERT_TRUE(WaitForAll(t, {kEditorHint}, false)) << t.last();
    Press(t, "Enter");  // РЕДАКТОР again
    ASSERT_TRUE(WaitForAll(t, {kEditorHint})) << t.last();
    const std::string screen = Settled(t);
    // A full line keeps its first 59 characters; later ones take the last place.
    const std::string line = EditorLine(screen, 1);
    EXPECT_TRUE(is_prefix(line.substr(0, 59), first)) << line;
    EXPECT_EQ(EditorLine(screen, 2), EditorLine(before, 2)) << screen;
  }
}

// While the notice of a terminal too small is shown, nothing acts unseen:
// keys wait and are handed over once the screen is back, and a click made
// over the notice is dropped (a click in the main menu is Enter).
TEST(TerminalEndToEnd, NothingActsWhileTheTooSmallNoticeIsShown) {
  if (!std::filesystem::exists(VpdemoPath())) GTEST_SKIP() << VpdemoPath() << " is not built";
  if (!TmuxPane::Available()) GTEST_SKIP() << "tmux is not installed";
  TempFolder folder;
  TmuxPane t;
  ASSERT_TRUE(StartVpdemo(t, folder.path(), "--fast"));
  ASSERT_TRUE(WaitForAll(t, {kMainMenu})) << t.last();
  auto still_running = [&] {
    std::this_thread::sleep_for(700ms);
    return !t.Ended();
  };
  Press(t, "Left");  // ВЫХОД
  t.Resize(79, 24);
  ASSERT_TRUE(WaitForAll(t, {"Terminal too small: 79x24"})) << t.last();
  t.Bytes(kClick);  // a left click
  EXPECT_TRUE(still_running()) << "the click over the notice chose ВЫХОД";
  t.Resize(80, 25);
  ASSERT_TRUE(WaitForAll(t, {kMainMenu})) << t.last();
  EXPECT_TRUE(still_running()) << "the click over the notice chose ВЫХОД afterwards";

  t.Resize(79, 24);
  ASSERT_TRUE(WaitForAll(t, {"Terminal too small: 79x24"})) << t.last();
  Press(t, "Right");  // ОКНА
  Press(t, "Left");   // ВЫХОД
  Press(t, "Enter");
  EXPECT_TRUE(still_running()) << "the keys acted while the notice was shown";
  t.Resize(80, 25);
  EXPECT_EQ(t.ExitStatus(), 0);
}

// The cell at the first glyph of `text` on the screen.
std::optional<testing_support::PaneCell> CellOf(const testing_support::PaneScreen& cells,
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

std::string Look(const testing_support::PaneCell& c) {
  return "fg " + std::to_string(c.fg) + " bg " + std::to_string(c.bg) + (c.bold ? " bold" : "") +
         (c.reverse ? " reverse" : "") + (c.blink ? " blink" : "") +
         (c.underline ? " underline" : "");
}

// Under NO_COLOR and on a terminal without colours, every highlight of the
// menus and the file list still looks unlike its items, without any colour.
TEST(TerminalEndToEnd, HighlightsShowWithoutColours) {
  if (!std::filesystem::exists(VpdemoPath())) GTEST_SKIP() << VpdemoPath() << " is not built";
  if (!TmuxPane::Available()) GTEST_SKIP() << "tmux is not installed";
  for (const char* env : {"NO_COLOR=1 TERM=xterm-256color", "TERM=vt100"}) {
    SCOPED_TRACE(env);
    TempFolder folder;
    folder.Write("A.TXT", "alpha\r\n");
    folder.Write("B.DAT", "beta");
    TmuxPane t;
    ASSERT_TRUE(StartVpdemo(t, folder.path(), "--fast", env));
    ASSERT_TRUE(WaitForAll(t, {kMainMenu})) << t.last();
    auto differ = [&](const std::string& highlighted, const std::string& normal) {
      Settled(t, 300ms);
      const testing_support::PaneScreen cells = t.Cells();
      const auto h = CellOf(cells, highlighted), n = CellOf(cells, normal);
      ASSERT_TRUE(h && n) << highlighted << " or " << normal << " not on the screen:\n" << t.last();
      EXPECT_NE(Look(*h), Look(*n)) << highlighted << " against " << normal;
      for (const auto& row : cells)
        for (const auto& cell : row) ASSERT_TRUE(cell.fg == -1 && cell.bg == -1) << Look(cell);
    };
    differ("ОКНА", "ЛИНИИ");  // the main menu
    Press(t, "Right");
    Press(t, "Enter");
    ASSERT_TRUE(WaitForAll(t, {"Вертикальная двойная"})) << t.last();
    differ("Вертикальная одинарная", "Вертикальная двойная");  // the style menu
    Press(t, "Escape");
    ASSERT_TRUE(WaitForAll(t, {"Вертикальная двойная"}, false)) << t.last();
    Press(t, "Right");
    Press(t, "Right");
    Press(t, "Enter");
    ASSERT_TRUE(WaitForAll(t, {"A.TXT", "B.DAT"})) << t.last();
    differ("A.TXT", "B.DAT");  // the file list's page
  }
}

// The mouse: a click sent in one write is still seen by a program that
// reads the mouse (left: Enter in the main menu; right: Ins in the file list).
TEST(TerminalEndToEnd, AQuickClickStillChooses) {
  if (!std::filesystem::exists(VpdemoPath())) GTEST_SKIP() << VpdemoPath() << " is not built";
  if (!TmuxPane::Available()) GTEST_SKIP() << "tmux is not installed";
  TempFolder folder;
  folder.Write("A.TXT", "alpha\r\n");
  TmuxPane t;
  ASSERT_TRUE(StartVpdemo(t, folder.path(), "--fast"));
  ASSERT_TRUE(WaitForAll(t, {kMainMenu})) << t.last();
  Press(t, "Right");
  Press(t, "Right");
  Press(t, "Right");  // ФАЙЛЫ
  // Left press and release at column 40, row 12, in one write.
  t.Bytes(kClick);
  ASSERT_TRUE(WaitForAll(t, {"Страница > 1", "A.TXT"})) << t.last();
  t.Bytes({0x1b, '[', 'M', 0x22, 0x48, 0x2c, 0x1b, '[', 'M', 0x23, 0x48, 0x2c});  // right
  EXPECT_TRUE(WaitForAll(t, {"1  ►"})) << t.last();
}

// A click made while nothing reads the mouse is not acted on later: here
// during an alarm box's siren, which reads only the keyboard. (During an
// animation at the real pace: the terminal machine's own end-to-end tests.)
TEST(TerminalEndToEnd, ClicksNothingReadsAreForgotten) {
  if (!std::filesystem::exists(VpdemoPath())) GTEST_SKIP() << VpdemoPath() << " is not built";
  if (!TmuxPane::Available()) GTEST_SKIP() << "tmux is not installed";
  TempFolder folder;
  TmuxPane t;
  ASSERT_TRUE(StartVpdemo(t, folder.path(), "--fast"));
  ASSERT_TRUE(WaitForAll(t, {kMainMenu})) << t.last();

  // ЛИНИИ, the first style, a value that is no number: the siren.
  Press(t, "Right");
  Press(t, "Enter");
  ASSERT_TRUE(WaitForAll(t, {"Вертикальная одинарная"})) << t.last();
  Press(t, "Enter");
  ASSERT_TRUE(WaitForAll(t, {"Введите y1"})) << t.last();
  Press(t, "z");
  Press(t, "Enter");
  ASSERT_TRUE(WaitForAll(t, {"Нечисловое значение !!!"})) << t.last();
  t.Bytes(kClick);  // a click while the siren sounds
  std::this_thread::sleep_for(500ms);
  Press(t, "Space");
  ASSERT_TRUE(WaitForAll(t, {"Нечисловое значение !!!"}, false)) << t.last();
  // The box is closed for good: the click does not bring it back.
  const auto later = std::chrono::steady_clock::now() + 1500ms;
  while (std::chrono::steady_clock::now() < later) {
    ASSERT_EQ(t.Screen().find("Нечисловое значение !!!"), std::string::npos) << t.Screen();
    std::this_thread::sleep_for(100ms);
  }
}

// On a terminal without an alternate screen the program's last frame (the
// DOS screen with the start-up line) stays, once, with nothing of the menus.
// (At the real pace, with the last writes held back by the pacing when the
// program ends: the terminal machine's own end-to-end tests.)
TEST(TerminalEndToEnd, TheLastFrameStaysWithoutAnAlternateScreen) {
  if (!std::filesystem::exists(VpdemoPath())) GTEST_SKIP() << VpdemoPath() << " is not built";
  if (!TmuxPane::Available()) GTEST_SKIP() << "tmux is not installed";
  // No GPM server serves a tmux pane, and GPM's client library, which
  // ncurses loads for TERM=linux, leaks a few bytes when it finds none: the
  // sanitizer build would count them against the program.
  for (const char* term : {"TERM=linux NCURSES_GPM_TERMS=", "TERM=vt100"}) {
    SCOPED_TRACE(term);
    TempFolder folder;
    TmuxPane t;
    ASSERT_TRUE(StartVpdemo(t, folder.path(), "--fast", term));
    ASSERT_TRUE(WaitForAll(t, {kMainMenu})) << t.last();
    for (int i = 0; i < 7; ++i) Press(t, "Right");
    Press(t, "Enter");  // ВЫХОД
    EXPECT_EQ(t.ExitStatus(), 0);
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
  if (!std::filesystem::exists(VpdemoPath())) GTEST_SKIP() << VpdemoPath() << " is not built";
  const std::string p = VpdemoPath().string();
  struct Case {
    std::string command;
    int status;
    const char* says;
  } cases[] = {
      {p + " --bogus", 2, "vpdemo: unknown option --bogus"},
      {p + " --printer-encoding ebcdic", 2, "vpdemo: --printer-encoding: "},
      {p, 2, "vpdemo: needs a terminal"},  // standard input is /dev/null
      {p + " --help", 0, "Usage: vpdemo [OPTION]..."},
      {p + " --version", 0, "vpdemo 2.0.0"},
  };
  for (const Case& c : cases) {
    const testing_support::ShellResult r = testing_support::RunShell(c.command);
    EXPECT_EQ(r.status, c.status) << c.command;
    EXPECT_EQ(r.out.rfind(c.says, 0), 0u) << c.command << ": " << r.out;
    if (c.status == 2) {
      EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    }
  }
}

TEST(ProgramCommandLine, UnreadablePlaybackFileIsRefusedInATerminal) {
  if (!std::filesystem::exists(VpdemoPath())) GTEST_SKIP() << VpdemoPath() << " is not built";
  if (!TmuxPane::Available()) GTEST_SKIP() << "tmux is not installed";
  TempFolder folder;
  TmuxPane t;
  ASSERT_TRUE(StartVpdemo(t, folder.path(), "--play missing.key"));
  EXPECT_EQ(t.ExitStatus(), 2);
  const std::string out = t.History();
  EXPECT_NE(out.find("vpdemo: --play: cannot read missing.key"), std::string::npos) << out;
  EXPECT_EQ(out.find("ОКНА"), std::string::npos) << out;
}

}  // namespace
}  // namespace vp::demo::testing

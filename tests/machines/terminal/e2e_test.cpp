// End-to-end tests: the probe program (tests/machines/terminal/probe) runs on the
// terminal machine in a real terminal, a tmux pane, and the tests read the
// pane back with capture-pane (the driver: tests/support/tmux_pane.h).
#include <signal.h>

#include <gtest/gtest.h>
#include <valgrind/valgrind.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <vendaris/machines/terminal/internal/cell_style.h>
#include <vendaris/platform/cp866.h>
#include "tests/support/shell.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tmux_pane.h"

namespace vp::platform::terminal {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::PaneCell;
using testing_support::PaneScreen;
using testing_support::RunShell;
using testing_support::ShellQuote;
using testing_support::ShellResult;
using testing_support::TempFolder;
using testing_support::TmuxPane;

const std::string kProbe = VP_BINARY_DIR "/termprobe";

std::string Utf8(char32_t cp) {
  std::string s;
  AppendUtf8(s, cp);
  return s;
}

// How the pane's shell starts the probe.
struct ProbeOptions {
  std::string term = "tmux-256color";
  std::string lang = "C.UTF-8";
  std::string args;
  std::string env;       // more "export" lines for the pane's shell
  std::string launcher;  // a command that starts the probe ("setsid -w")
  // Job control in the pane's shell: a stopped probe is reported, and the
  // shell continues it (fg) when Enter is typed.
  bool job_control = false;
  // With job control: what the shell does once the probe has stopped.
  std::string after_stop = "read _\nfg\n";
  // Every byte the probe sends to the terminal goes to the file "output".
  bool record_output = false;
  int cols = 80, rows = 25;
};

// The probe in a tmux pane. The pane's folder gets the terminal's modes
// before and after the probe (stty.before, stty.after) and its process id
// (pid); the screen shows "[exit N]" when it has ended.
class TerminalEndToEnd : public testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxPane::Available())
      GTEST_FAIL()
          << "tmux is needed for these tests (the Debian package tmux; make deps installs it)";
    ASSERT_TRUE(fs::exists(kProbe)) << kProbe << " is not built";
  }

  // Starts the probe, without waiting for it.
  void Launch(const ProbeOptions& o = {}) {
    const std::string d = pane.folder().string();
    const std::string probe = kProbe + " --pid-file " + d + "/pid " + o.args;
    std::string script = "stty -g > " + d + "/stty.before\nexport TERM=" + o.term +
                         " LANG=" + o.lang + "\nunset LC_ALL LC_CTYPE LC_MESSAGES NO_COLOR\n" +
                         o.env + "\n";
    if (o.job_control) {
      script += "set -m\n" + probe + "\necho \"[stopped $?]\"\n" + o.after_stop;
    } else {
      script += "timeout --foreground 120 " + o.launcher + " " + probe + "\n";
    }
    script += pane.KeepOpen("stty -g > " + d + "/stty.after");
    TmuxPane::Options po;
    po.shell = o.job_control ? "bash" : "sh";
    po.record_output = o.record_output;
    po.cols = o.cols;
    po.rows = o.rows;
    ASSERT_TRUE(pane.Start(script, po)) << "tmux did not start";
  }

  // Starts the probe and waits for its first screen.
  void Start(const ProbeOptions& o = {}) {
    Launch(o);
    ASSERT_TRUE(pane.WaitForText("#1 mouse driver")) << pane.Screen();
  }

  // The probe's process id, once it has written it.
  int Pid() const {
    const std::string pid = pane.WaitForFile("pid");
    return pid.empty() ? 0 : std::stoi(pid);
  }

  // Types one key and waits for the probe's log line about it.
  void Type(const std::string& key, bool literal, const std::string& logged) {
    ++events;
    if (literal) {
      pane.Text(key);
    } else {
      pane.Key(key);
    }
    const std::string line = "#" + std::to_string(events) + " " + logged + " ";
    EXPECT_TRUE(pane.WaitForText(line)) << "after " << key << ", wanted \"" << line << "\":\n"
                                        << pane.Screen();
  }

  TmuxPane pane;
  int events = 1;  // the probe's log lines so far
};

// ---- glyphs and colours ---------------------------------------------------

struct ColourCase {
  const char* name;
  const char* term;
  const char* args;
  const char* env;
};

void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }

class GlyphsAndColours : public TerminalEndToEnd, public testing::WithParamInterface<ColourCase> {};

// How the attributes look where the terminal shows no colours (NO_COLOR, or
// none to show): one row per paper, one column per ink 0-F. Blue, green and
// cyan paper are reversed, a bright ink is bold, ink on a paper of its own
// colour is a blank of that paper; with bit 7 set (papers 8-F) the same
// blinks. '-' plain, 'B' bold, 'r' reversed, 'R' reversed and bold, '_' a
// blank, '=' a reversed blank.
constexpr const char* kColourlessLooks[8] = {
    "_-------BBBBBBBB",  // black
    "r=rrrrrrRRRRRRRR",  // blue
    "rr=rrrrrRRRRRRRR",  // green
    "rrr=rrrrRRRRRRRR",  // cyan
    "----_---BBBBBBBB",  // red
    "-----_--BBBBBBBB",  // magenta
    "------_-BBBBBBBB",  // brown
    "-------_BBBBBBBB",  // light grey
};

// The same on the monochrome adapter: ink 0 on paper 0 is invisible (a
// blank, also with the bright bit), ink 0 on paper 7 reverse, and every
// other attribute normal text, underlined with ink 1 and bold with bit 3;
// bit 7 blinks. 'u' underlined, 'U' underlined and bold.
constexpr const char* kMonoLooks[8] = {
    "_u------_UBBBBBB",  // paper 0
    "-u------BUBBBBBB",  // 1: papers 1-6 as normal text
    "-u------BUBBBBBB",  // 2
    "-u------BUBBBBBB",  // 3
    "-u------BUBBBBBB",  // 4
    "-u------BUBBBBBB",  // 5
    "-u------BUBBBBBB",  // 6
    "ru------rUBBBBBB",  // 7: ink 0 is reverse
};

TEST_P(GlyphsAndColours, EveryCodeAndEveryAttributeAsThePcShowsThem) {
  const ColourCase& c = GetParam();
  ProbeOptions o;
  o.term = c.term;
  o.args = c.args;
  o.env = c.env;
  o.record_output = true;
  Start(o);
  const bool mono = std::string(c.args) == "--mono";
  // NO_COLOR and a terminal without colours change only how the colours
  // are shown: the program still has a colour adapter.
  const bool colourless =
      std::string(c.env).find("NO_COLOR") != std::string::npos || std::string(c.term) == "vt100";
  EXPECT_NE(pane.Screen().find(mono ? "video mode 7" : "video mode 3"), std::string::npos)
      << pane.Screen();
  pane.Text("g");
  ASSERT_TRUE(pane.WaitForText("attributes")) << pane.Screen();
  const PaneScreen screen = pane.Cells();
  ASSERT_GE(screen.size(), 25u);
  const bool eight = std::string(c.term) == "screen";
  for (int code = 0; code < 256; ++code) {
    const auto row = static_cast<size_t>(2 + code / 16);
    const auto glyph_col = static_cast<size_t>(2 + code % 16);
    const size_t attr_col = glyph_col + 30;
    ASSERT_GT(screen[row].size(), attr_col) << "row " << row;
    // The glyph grid: code page 866 in UTF-8, light grey on black.
    EXPECT_EQ(screen[row][glyph_col].glyph, Utf8(GlyphFor(static_cast<uint8_t>(code))))
        << "code " << code;
    // The attribute grid: '#' in attribute `code`.
    const PaneCell& cell = screen[row][attr_col];
    const int ink = code & 15, paper = (code >> 4) & 7;
    const bool blink = (code & 0x80) != 0;
    SCOPED_TRACE("attribute " + std::to_string(code));
    if (colourless || mono) {
      const char look = (mono ? kMonoLooks : kColourlessLooks)[paper][ink];
      const bool blank = look == '_' || look == '=';
      EXPECT_EQ(cell.glyph, blank ? " " : "#");
      if (mono && blank) continue;
      EXPECT_EQ(cell.fg, -1);
      EXPECT_EQ(cell.bg, -1);
      EXPECT_EQ(cell.bold, look == 'B' || look == 'R' || look == 'U');
      EXPECT_EQ(cell.underline, look == 'u' || look == 'U');
      EXPECT_EQ(cell.reverse, look == 'r' || look == 'R' || look == '=');
      EXPECT_EQ(cell.blink, blink);
    } else if (eight) {
      EXPECT_EQ(cell.bg, TerminalColour(paper));
      EXPECT_EQ(cell.blink, blink);
      if ((code & 0x77) == 0x77) continue;  // grey on grey: a blank of that paper
      EXPECT_EQ(cell.glyph, "#");
      EXPECT_EQ(cell.fg, TerminalColour(ink & 7));
      EXPECT_EQ(cell.bold, (ink & 8) != 0);
    } else {
      EXPECT_EQ(cell.glyph, "#");
      EXPECT_EQ(cell.fg, TerminalColour(ink));
      EXPECT_EQ(cell.bg, TerminalColour(paper));
      EXPECT_EQ(cell.blink, blink);
      EXPECT_FALSE(cell.bold);
    }
  }
  // The spot checks of a few well-known ones, independent of the tables.
  if (colourless) {
    // Not one colour parameter went to the terminal.
    const std::string out = pane.File("output");
    ASSERT_NE(out.find("attributes"), std::string::npos);
    for (size_t at = out.find("\x1b["); at != std::string::npos; at = out.find("\x1b[", at + 2)) {
      size_t end = at + 2;
      while (end < out.size() && !(out[end] >= 0x40 && out[end] <= 0x7e)) ++end;
      if (end >= out.size() || out[end] != 'm') continue;
      std::stringstream ss(out.substr(at + 2, end - at - 2));
      std::string item;
      while (std::getline(ss, item, ';')) {
        const int p = item.empty() ? 0 : std::stoi(item);
        EXPECT_FALSE((p >= 30 && p <= 49) || (p >= 90 && p <= 107))
            << "colour parameter " << p << " in " << out.substr(at + 1, end - at);
      }
    }
  }
  if (!mono && !eight && !colourless) {
    EXPECT_EQ(screen[2 + 0x1E / 16][32 + 0x1E % 16].fg, 11);  // yellow ink
    EXPECT_EQ(screen[2 + 0x1E / 16][32 + 0x1E % 16].bg, 4);   // on blue paper
    EXPECT_EQ(screen[2 + 0x4F / 16][32 + 0x4F % 16].bg, 1);   // red paper
  }
  if (mono) {
    EXPECT_TRUE(screen[2 + 0x70 / 16][32].reverse);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, GlyphsAndColours,
    testing::Values(ColourCase{"SixteenColours", "tmux-256color", "", ""},
                    ColourCase{"EightColours", "screen", "", ""},
                    ColourCase{"Mono", "tmux-256color", "--mono", ""},
                    ColourCase{"NoColor", "tmux-256color", "", "export NO_COLOR=1"},
                    ColourCase{"NoColorXterm", "xterm-256color", "", "export NO_COLOR=1"},
                    ColourCase{"Vt100", "vt100", "", ""}),
    [](const testing::TestParamInfo<ColourCase>& p) { return std::string(p.param.name); });

// ---- keyboard -------------------------------------------------------------

TEST_F(TerminalEndToEnd, KeysReachTheProgramAsPcKeys) {
  Start();
  struct K {
    const char* key;
    bool literal;
    const char* logged;
  };
  const K keys[] = {
      {"a", true, "key 97"},        {"Enter", false, "key 13"},   {"Escape", false, "key 27"},
      {"BSpace", false, "key 8"},   {"Tab", false, "key 9"},      {"C-a", false, "key 1"},
      {"C-c", false, "key 3"},      {"Up", false, "key 0 72"},    {"Down", false, "key 0 80"},
      {"Left", false, "key 0 75"},  {"Right", false, "key 0 77"}, {"Home", false, "key 0 71"},
      {"End", false, "key 0 79"},   {"PPage", false, "key 0 73"}, {"NPage", false, "key 0 81"},
      {"IC", false, "key 0 82"},    {"DC", false, "key 0 83"},    {"F1", false, "key 0 59"},
      {"F10", false, "key 0 68"},   {"F12", false, "key 0 134"},  {"S-F1", false, "key 0 84"},
      {"C-Up", false, "key 0 141"}, {"M-x", false, "key 0 45"},   {"ж", true, "key 166"},
      {"Ё", true, "key 240"},       {"Escape", false, "key 27"},
  };
  for (const K& k : keys) Type(k.key, k.literal, k.logged);
}

// A bracketed paste is typed text: a line break is Enter, a tab a blank,
// and nothing in it acts as a key or a mouse report of its own (ESC, a cursor
// key's sequence, a mouse report, Ctrl-C and Ctrl-Z are dropped).
TEST_F(TerminalEndToEnd, APasteIsTextAndNeverKeys) {
  Start();
  // Raw: the CR LF goes as it is (tmux would make the LF a second CR).
  pane.Paste("a\x1b[Ah\x1b[M !!i\td\r\nj\x03\x1a\x1b", /*bracketed=*/true, /*raw=*/true);
  ASSERT_TRUE(pane.WaitForText("key 106 ")) << pane.Screen();
  const std::string screen = pane.Screen();
  const char* logged[] = {"#2 key 97 ",  "#3 key 104 ", "#4 key 105 ", "#5 key 32 ",
                          "#6 key 100 ", "#7 key 13 ",  "#8 key 106 "};
  for (const char* line : logged)
    EXPECT_NE(screen.find(line), std::string::npos) << line << "\n" << screen;
  EXPECT_EQ(screen.find("#9"), std::string::npos) << screen;
  EXPECT_NE(screen.find("mouse buttons 0 x 320 y 100"), std::string::npos) << screen;
  // Typed keys after the paste are keys again.
  events = 8;
  Type("Up", false, "key 0 72");
}

// Sequences that the pane's terminfo entry does not describe (Home and End
// of xterm-256color inside tmux, the modified keys of screen, tmux's F-keys
// for TERM=linux) come through the fallback table.
struct TermKeys {
  const char* term;
  std::vector<std::pair<const char*, const char*>> keys;  // tmux key name, logged text
};

void PrintTo(const TermKeys& t, std::ostream* os) { *os << t.term; }

class KeysUnderOtherTerms : public TerminalEndToEnd,
                            public testing::WithParamInterface<TermKeys> {};

TEST_P(KeysUnderOtherTerms, StillGiveThePcCodes) {
  ProbeOptions o;
  o.term = GetParam().term;
  Start(o);
  for (const auto& [key, logged] : GetParam().keys) Type(key, false, logged);
}

INSTANTIATE_TEST_SUITE_P(
    Terms, KeysUnderOtherTerms,
    testing::Values(TermKeys{"xterm-256color",
                             {{"Home", "key 0 71"}, {"End", "key 0 79"}, {"C-Left", "key 0 115"}}},
                    TermKeys{"screen",
                             {{"C-Up", "key 0 141"},
                              {"M-Right", "key 0 157"},
                              {"S-F1", "key 0 84"},
                              {"C-F2", "key 0 95"},
                              {"C-DC", "key 0 147"},
                              {"Home", "key 0 71"}}},
                    TermKeys{"linux",
                             {{"F1", "key 0 59"},
                              {"F5", "key 0 63"},
                              {"F12", "key 0 134"},
                              {"End", "key 0 79"},
                              {"C-Right", "key 0 116"}}}),
    [](const testing::TestParamInfo<TermKeys>& p) {
      std::string name = p.param.term;
      for (char& c : name)
        if (c == '-') c = '_';
      return name;
    });

// Under a locale that is not UTF-8 the program's character handling becomes
// C.UTF-8: the frame and the Russian texts show, and Cyrillic typing works.
TEST_F(TerminalEndToEnd, PlainCLocaleStillShowsAndReadsUtf8) {
  ProbeOptions o;
  o.lang = "C";
  Start(o);
  EXPECT_NE(pane.Screen().find("╔═══"), std::string::npos) << pane.Screen();
  EXPECT_NE(pane.Screen().find("ожидание"), std::string::npos) << pane.Screen();
  Type("я", true, "key 239");
}

// A locale of the character set built under dir (its name is
// LANGUAGE.CHARSET, LOCPATH=dir finds it); false when the system cannot
// build it (no localedef, or no locale sources: Debian's package locales).
bool MakeLocale(const fs::path& dir, const std::string& language, const std::string& charset) {
  const std::string name = language + "." + charset;
  return RunShell("localedef -i " + language + " -f " + charset + " " +
                  ShellQuote((dir / name).string()))
             .status == 0;
}

// A terminal whose character set is KOI8-R, emulated by luit between tmux
// (UTF-8) and the program: the program speaks KOI8-R, the locale's set. The
// frames and the Russian texts show, Cyrillic typing reads as the PC's
// codes, the glyphs KOI8-R lacks show as near ones, and the transcript
// comes back in KOI8-R too.
TEST_F(TerminalEndToEnd, AKoi8rLocaleIsSpokenInKoi8r) {
  if (RunShell("command -v luit").status != 0)
    GTEST_SKIP() << "luit (Debian package x11-utils) is needed to emulate a KOI8-R terminal";
  const TempFolder locales;
  if (!MakeLocale(locales.path(), "ru_RU", "KOI8-R"))
    GTEST_SKIP() << "cannot build a KOI8-R locale";
  ProbeOptions o;
  o.env = "export LOCPATH=" + locales.path().string() + " LC_ALL=ru_RU.KOI8-R";
  o.launcher = "luit -encoding KOI8-R --";
  Start(o);
  EXPECT_NE(pane.Screen().find("╔═══"), std::string::npos) << pane.Screen();
  EXPECT_NE(pane.Screen().find("ожидание"), std::string::npos) << pane.Screen();
  Type("я", true, "key 239");
  Type("Ж", true, "key 134");
  pane.Text("g");
  ASSERT_TRUE(pane.WaitForText("attributes")) << pane.Screen();
  // The rows of codes 00h-1Fh and F0h-FFh: the PC's symbols as ASCII, the
  // letters KOI8-R lacks as near ones; the frames and blocks as themselves.
  const std::string glyphs = pane.Screen();
  EXPECT_NE(glyphs.find("oo****·#o#oo***"), std::string::npos) << glyphs;
  EXPECT_NE(glyphs.find("><|!PS■|^v><L-^v"), std::string::npos) << glyphs;
  EXPECT_NE(glyphs.find("░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"), std::string::npos) << glyphs;
  EXPECT_NE(glyphs.find("ЁёЕеIiУу°"), std::string::npos) << glyphs;
  pane.Text(" ");
  ASSERT_TRUE(pane.WaitForText("glyphs shown")) << pane.Screen();
  pane.Text("t");
  ASSERT_TRUE(pane.WaitForText("text line written")) << pane.Screen();
  pane.Text("q");
  ASSERT_TRUE(pane.WaitForText("[exit 0]")) << pane.Screen();
  EXPECT_NE(pane.Screen().find("termprobe: строка текста"), std::string::npos) << pane.Screen();
}

// A character set without the Russian letters cannot show the program's
// texts: one line that says what to do, and exit status 2.
TEST_F(TerminalEndToEnd, ALocaleWithoutRussianLettersIsRefused) {
  const TempFolder locales;
  if (!MakeLocale(locales.path(), "en_US", "ISO-8859-1"))
    GTEST_SKIP() << "cannot build a Latin-1 locale";
  ProbeOptions o;
  o.env = "export LOCPATH=" + locales.path().string() + " LC_ALL=en_US.ISO-8859-1";
  Launch(o);
  ASSERT_TRUE(pane.WaitForText("[exit 2]")) << pane.Screen();
  EXPECT_NE(pane.Screen().find(
                "termprobe: the locale's ISO-8859-1 has no Russian letters: use a UTF-8 locale\n"),
            std::string::npos)
      << pane.Screen();
}

// The hardware cursor is shown where the program put it, and hidden while
// it is parked below the screen (the window package parks it).
TEST_F(TerminalEndToEnd, TheCursorIsWhereTheProgramPutIt) {
  Start();
  EXPECT_EQ(pane.Format("#{cursor_flag}"), "0");
  Type("c", true, "key 99");
  ASSERT_TRUE(pane.WaitForText("#3 cursor at 10,5")) << pane.Screen();
  EXPECT_TRUE(pane.WaitFor([&](const std::string&) {
    return pane.Format("#{cursor_flag} #{cursor_x} #{cursor_y}") == "1 9 4";
  })) << pane.Format("#{cursor_flag} #{cursor_x} #{cursor_y}");
  events = 3;
  Type("a", true, "key 97");
  EXPECT_TRUE(
      pane.WaitFor([&](const std::string&) { return pane.Format("#{cursor_flag}") == "0"; }));
}

// ---- mouse ----------------------------------------------------------------

TEST_F(TerminalEndToEnd, ClicksMotionAndTheWheelReachTheMouseDriver) {
  Start();
  pane.Mouse(0, 10, 5);  // left press: the first report only places the pointer
  pane.Mouse(3, 10, 5);  // release
  ASSERT_TRUE(pane.WaitForText("#3 buttons 0")) << pane.Screen();
  EXPECT_NE(pane.Screen().find("#2 buttons 1"), std::string::npos) << pane.Screen();
  pane.Mouse(32 + 3, 13, 5);  // motion with no button, three columns right
  ASSERT_TRUE(pane.WaitForText("mouse buttons 0 x 344 y 100")) << pane.Screen();
  pane.Mouse(65, 13, 5);  // wheel down: two rows
  ASSERT_TRUE(pane.WaitForText("mouse buttons 0 x 344 y 116")) << pane.Screen();
  pane.Mouse(2, 13, 5);  // right press
  ASSERT_TRUE(pane.WaitForText("#4 buttons 2")) << pane.Screen();
  pane.Mouse(32 + 2, 11, 6);  // motion while held: the button stays down
  ASSERT_TRUE(pane.WaitForText("mouse buttons 2 x 328 y 124")) << pane.Screen();
  pane.Text("r");  // function 4 re-centres the pointer
  ASSERT_TRUE(pane.WaitForText("mouse re-centred")) << pane.Screen();
  pane.Mouse(3, 11, 6);
  ASSERT_TRUE(pane.WaitForText("mouse buttons 0 x 319 y 99")) << pane.Screen();
}

TEST_F(TerminalEndToEnd, MouseActionsDoNotEndADirectKeyWait) {
  Start();
  Type("w", true, "key 119");
  ASSERT_TRUE(pane.WaitForText("#3 waiting for a key")) << pane.Screen();
  events = 3;
  pane.Mouse(0, 40, 12);
  pane.Mouse(32 + 3, 45, 12);
  pane.Mouse(32 + 3, 45, 15);
  pane.Mouse(3, 45, 15);
  pane.Mouse(64, 45, 15);  // wheel up
  // Give the reports time to arrive; the wait must go on.
  EXPECT_FALSE(
      pane.WaitFor([](const std::string& s) { return s.find("#4") != std::string::npos; }, 500ms))
      << pane.Screen();
  Type("z", true, "wait ended by key 122");
  // The motion went to the mouse driver; the click, made while nothing read
  // the mouse and long before the next read, is gone.
  EXPECT_TRUE(pane.WaitForText("mouse buttons 0 x 360 y 108")) << pane.Screen();
  EXPECT_FALSE(pane.WaitFor(
      [](const std::string& s) { return s.find("#5 buttons") != std::string::npos; }, 500ms))
      << pane.Screen();
}

// A click made during an animation at the real pace, while nothing reads the
// mouse, is gone by the time the program reads the mouse again; a click once
// the program reads it again is seen.
TEST_F(TerminalEndToEnd, AClickDuringAnAnimationIsForgotten) {
  Start();  // not --fast: the explosion, a pause and the implosion take a second
  Type("e", true, "key 101");
  pane.Mouse(0, 40, 12);  // a click in one write, while the window explodes
  pane.Mouse(3, 40, 12);
  // The animation was still running when the click came.
  ASSERT_EQ(pane.Screen().find("#3 explode"), std::string::npos) << pane.Screen();
  ASSERT_TRUE(pane.WaitForText("#3 explode")) << pane.Screen();
  EXPECT_FALSE(pane.WaitForText("buttons 1", 500ms)) << pane.Screen();
  pane.Mouse(0, 40, 12);
  pane.Mouse(3, 40, 12);
  EXPECT_TRUE(pane.WaitForText("#4 buttons 1")) << pane.Screen();
}

// ---- rest -----------------------------------------------------------------

// How often the process has gone to sleep and been woken so far.
long VoluntarySwitches(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  const std::string field = "voluntary_ctxt_switches:";
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(field.size()));
  ADD_FAILURE() << "no " << field << " for process " << pid;
  return -1;
}

// The wake-ups of the process over `span`, once `settle` has let its naps
// grow (the longest ends about 1.3 s after the last activity).
long WakeUps(int pid, std::chrono::milliseconds settle = 1500ms,
             std::chrono::milliseconds span = 1500ms) {
  std::this_thread::sleep_for(settle);
  const long before = VoluntarySwitches(pid);
  std::this_thread::sleep_for(span);
  return VoluntarySwitches(pid) - before;
}

// A program at rest, polling the keyboard and the mouse, is not woken at
// all, on its screen and behind the notice of a terminal too small; what it
// waits for still comes at once.
TEST_F(TerminalEndToEnd, AProgramAtRestIsNotWoken) {
  Start();
  const int pid = Pid();
  ASSERT_GT(pid, 0);
  EXPECT_EQ(WakeUps(pid), 0);
  Type("a", true, "key 97");
  pane.Resize(60, 20);
  ASSERT_TRUE(pane.WaitForText("Terminal too small: 60x20")) << pane.Screen();
  EXPECT_EQ(WakeUps(pid), 0);
  pane.Resize(80, 25);
  ASSERT_TRUE(pane.WaitForText("#2 key 97")) << pane.Screen();
  Type("a", true, "key 97");
}

// A siren is never at rest: under --fast its delays take no time, and its
// sweeps go on between the key tests, which nap a second at most.
TEST_F(TerminalEndToEnd, ASirenUnderFastKeepsSweeping) {
  ProbeOptions o;
  o.args = "--fast";
  Start(o);
  const int pid = Pid();
  ASSERT_GT(pid, 0);
  Type("s", true, "key 115");
  ASSERT_TRUE(pane.WaitForText("Сирена")) << pane.Screen();
  EXPECT_GT(WakeUps(pid), 0);
  Type(" ", true, "siren ended");
}

// ---- size -----------------------------------------------------------------

TEST_F(TerminalEndToEnd, TooSmallNoticeThenTheScreenComesBack) {
  Start();
  pane.Resize(60, 20);
  ASSERT_TRUE(pane.WaitForText("Terminal too small: 60x20")) << pane.Screen();
  EXPECT_NE(pane.Screen().find("80x25"), std::string::npos);
  EXPECT_EQ(pane.Screen().find("╔"), std::string::npos) << pane.Screen();
  // A key typed over the notice waits until the screen is seen again; a
  // click made over it is dropped.
  pane.Text("a");
  pane.Mouse(0, 10, 5);
  pane.Mouse(3, 10, 5);
  std::this_thread::sleep_for(300ms);
  pane.Resize(100, 30);
  ASSERT_TRUE(pane.WaitForText("#2 key 97")) << pane.Screen();
  EXPECT_FALSE(pane.WaitFor(
      [](const std::string& s) { return s.find("buttons 1") != std::string::npos; }, 500ms))
      << pane.Screen();
  // Centred: two rows and ten columns of margin.
  const PaneScreen centred = pane.Cells();
  ASSERT_GT(centred.size(), 2u);
  ASSERT_GT(centred[2].size(), 10u);
  EXPECT_EQ(centred[2][10].glyph, "╔");
  EXPECT_EQ(centred[2][9].glyph, " ");
  pane.Resize(80, 25);
  ASSERT_TRUE(pane.WaitFor([](const std::string& s) { return s.rfind("╔", 0) == 0; }))
      << pane.Screen();
}

TEST_F(TerminalEndToEnd, WithoutMouseSupportThereIsNoDriver) {
  ProbeOptions o;
  o.term = "vt100";  // no mouse in its terminfo entry
  Launch(o);
  ASSERT_TRUE(pane.WaitForText("#1 mouse driver: no")) << pane.Screen();
  EXPECT_EQ(pane.Format("#{mouse_any_flag} #{mouse_standard_flag}"), "0 0");
}

// ---- suspending ------------------------------------------------------------

TEST_F(TerminalEndToEnd, CtrlZSuspendsAndResumingRepaints) {
  ProbeOptions o;
  o.job_control = true;
  Start(o);
  Type("a", true, "key 97");
  pane.Key("C-z");
  ASSERT_TRUE(pane.WaitForText("[stopped 148]")) << pane.Screen();
  EXPECT_EQ(pane.Format("#{alternate_on} #{cursor_flag} #{mouse_any_flag}"), "0 1 0");
  pane.Key("Enter");  // the shell continues the probe
  // The whole screen again, with any-event mouse tracking back on.
  ASSERT_TRUE(pane.WaitForText("#2 key 97")) << pane.Screen();
  EXPECT_TRUE(pane.WaitForText("╔═══")) << pane.Screen();
  // Keypad mode too, at once, not only once a key has been read.
  EXPECT_EQ(pane.Format("#{alternate_on} #{mouse_any_flag} #{keypad_cursor_flag}"), "1 1 1");
  Type("z", true, "key 122");  // the keyboard works after resuming
  pane.Text("q");
  ASSERT_TRUE(pane.WaitForText("[exit 0]")) << pane.Screen();
}

// The shell's kill of a stopped job (SIGTERM, then SIGCONT while the job is
// still in the background) ends the probe without its touching the terminal:
// it does not stop again for wanting the terminal, and leaves it as it was.
TEST_F(TerminalEndToEnd, KillingTheSuspendedJobEndsItCleanly) {
  ProbeOptions o;
  o.job_control = true;
  // bash's wait returns 148 at once while the job is still stopped, and the
  // job may be reaped before a second wait: watch the process id instead,
  // and read how it ended from the shell's job notice.
  o.after_stop =
      "p=$(jobs -p %1)\nkill %1\nwhile kill -0 $p 2>/dev/null; do sleep 0.05; done\n"
      "echo \"[killed]\"\n";
  Start(o);
  pane.Key("C-z");
  ASSERT_TRUE(pane.WaitForText("[killed]")) << pane.Screen();
  EXPECT_NE(pane.Screen().find("Terminated"), std::string::npos) << pane.Screen();
  EXPECT_EQ(pane.Format("#{alternate_on} #{cursor_flag} #{mouse_any_flag} #{keypad_cursor_flag}"),
            "0 1 0 0");
  ASSERT_TRUE(pane.WaitFor([&](const std::string&) { return !pane.File("stty.after").empty(); }));
  EXPECT_EQ(pane.File("stty.after"), pane.File("stty.before"));
}

// ---- leaving --------------------------------------------------------------

struct EndCase {
  const char* name;
  const char* args;
  const char* key;  // a key that ends the probe, or nullptr
  int signo;        // else this signal
  int exit_code;    // as the shell reports it
  const char* message;
  bool key_name = false;  // `key` is a tmux key name (C-c), not text
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class Leaving : public TerminalEndToEnd, public testing::WithParamInterface<EndCase> {};

TEST_P(Leaving, GivesTheTerminalBackAsItWas) {
  const EndCase& c = GetParam();
  ProbeOptions o;
  o.args = c.args;
  Start(o);
  const std::string before =
      pane.Format("#{alternate_on} #{cursor_flag} #{mouse_any_flag} #{keypad_cursor_flag}");
  EXPECT_EQ(before, "1 0 1 1");  // the session is set up as expected
  if (c.key != nullptr && c.key_name) {
    pane.Key(c.key);
  } else if (c.key != nullptr) {
    pane.Text(c.key);
  } else {
    const int pid = Pid();
    ASSERT_GT(pid, 0);
    // Valgrind keeps the last real-time signal for itself and refuses to send it.
    if (kill(pid, c.signo) != 0 && RUNNING_ON_VALGRIND)
      GTEST_SKIP() << "signal " << c.signo << " cannot be sent under valgrind";
  }
  const std::string status = "[exit " + std::to_string(c.exit_code) + "]";
  ASSERT_TRUE(pane.WaitForText(status)) << pane.Screen();
  // The normal screen, the cursor shown, mouse reporting and keypad mode off,
  // the terminal modes exactly as before.
  EXPECT_EQ(pane.Format("#{alternate_on} #{cursor_flag} #{mouse_any_flag} #{mouse_button_flag} "
                        "#{mouse_standard_flag} #{keypad_cursor_flag} #{keypad_flag}"),
            "0 1 0 0 0 0 0");
  ASSERT_TRUE(pane.WaitFor([&](const std::string&) { return !pane.File("stty.after").empty(); }));
  EXPECT_EQ(pane.File("stty.after"), pane.File("stty.before"));
  const std::string screen = pane.Screen();
  if (c.message[0] != '\0') {
    EXPECT_NE(screen.find(c.message), std::string::npos) << screen;
  }
  // The screen unit's own output comes back on the normal screen, after a
  // crash too.
  EXPECT_NE(screen.find("termprobe: проба терминала"), std::string::npos) << screen;
}

INSTANTIATE_TEST_SUITE_P(
    Paths, Leaving,
    testing::Values(EndCase{"DosExit", "--exit 7", "q", 0, 7, ""},
                    EndCase{"HeapOverflow", "", "b", 0, 203, "Runtime error 203: heap overflow."},
                    EndCase{"Exception", "", "x", 0, 70, "termprobe: internal error: the probe"},
                    EndCase{"Crash", "", "k", 0, 128 + SIGSEGV, ""},
                    // The handler has no stack left but the alternate one.
                    EndCase{"StackOverflow", "", "o", 0, 128 + SIGSEGV, ""},
                    // The message goes on past the pane's 80 columns.
                    EndCase{"SecondMachine", "", "n", 0, 70,
                            "termprobe: internal error: TerminalMachine::Run: another terminal"},
                    EndCase{"Sigterm", "", nullptr, SIGTERM, 128 + SIGTERM, ""},
                    EndCase{"Sighup", "", nullptr, SIGHUP, 128 + SIGHUP, ""},
                    EndCase{"Sigint", "", nullptr, SIGINT, 128 + SIGINT, ""},
                    // Without the setting Ctrl-C is the key 3 (KeysReachTheProgramAsPcKeys).
                    EndCase{"CtrlCWhenItEnds", "--ctrl-c-ends", "C-c", 0, 128 + SIGINT, "", true},
                    // Every other signal whose default action ends the process.
                    EndCase{"Sigquit", "", nullptr, SIGQUIT, 128 + SIGQUIT, ""},
                    EndCase{"Sigusr1", "", nullptr, SIGUSR1, 128 + SIGUSR1, ""},
                    EndCase{"Sigusr2", "", nullptr, SIGUSR2, 128 + SIGUSR2, ""},
                    EndCase{"Sigalrm", "", nullptr, SIGALRM, 128 + SIGALRM, ""},
                    EndCase{"Sigvtalrm", "", nullptr, SIGVTALRM, 128 + SIGVTALRM, ""},
                    EndCase{"Sigprof", "", nullptr, SIGPROF, 128 + SIGPROF, ""},
                    EndCase{"Sigxcpu", "", nullptr, SIGXCPU, 128 + SIGXCPU, ""},
                    EndCase{"Sigxfsz", "", nullptr, SIGXFSZ, 128 + SIGXFSZ, ""},
                    EndCase{"Sigpipe", "", nullptr, SIGPIPE, 128 + SIGPIPE, ""},
                    EndCase{"Sigio", "", nullptr, SIGIO, 128 + SIGIO, ""},
                    EndCase{"Sigpwr", "", nullptr, SIGPWR, 128 + SIGPWR, ""},
                    EndCase{"Sigrtmin", "", nullptr, SIGRTMIN, 128 + SIGRTMIN, ""},
                    EndCase{"Sigrtmax", "", nullptr, SIGRTMAX, 128 + SIGRTMAX, ""},
                    EndCase{"Sigabrt", "", nullptr, SIGABRT, 128 + SIGABRT, ""}),
    [](const testing::TestParamInfo<EndCase>& p) { return std::string(p.param.name); });

// Without an alternate screen the probe's last frame stays, with the
// shell's prompt below it, at the real pace too: there the last writes are
// still held back by the write pacing when the program ends. The glyph
// window is gone from it, the log line written just before the end is
// there, and the unit's own text output, under the probe's window, is not
// written out again.
TEST_F(TerminalEndToEnd, TheLastFrameStaysWithoutAnAlternateScreenAtTheRealPace) {
  ProbeOptions o;
  o.term = "linux";
  // GPM's client library, which ncurses loads for TERM=linux, leaks a few
  // bytes when no GPM server answers: the sanitizer build would count them.
  o.env = "export NCURSES_GPM_TERMS=";
  Start(o);
  pane.Text("g");
  ASSERT_TRUE(pane.WaitForText("attributes")) << pane.Screen();
  pane.Text(" ");
  ASSERT_TRUE(pane.WaitForText("#3 glyphs shown")) << pane.Screen();
  pane.Text("q");
  ASSERT_TRUE(pane.WaitForText("[exit 0]")) << pane.Screen();
  const std::string screen = pane.Screen();
  const size_t bottom = screen.find("╚═══");
  ASSERT_NE(bottom, std::string::npos) << screen;
  EXPECT_GT(screen.find("[exit 0]"), bottom) << screen;
  EXPECT_NE(screen.find("#4 key 113 "), std::string::npos) << screen;
  EXPECT_EQ(screen.find("attributes"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("termprobe: проба терминала"), std::string::npos) << screen;
  EXPECT_EQ(pane.Format("#{alternate_on}"), "0");
}

// A terminal that goes away (here one that the probe does not even have as
// its controlling terminal, so that no SIGHUP comes) ends the program: it
// does not spin on reads that fail for ever.
TEST_F(TerminalEndToEnd, AHangUpEndsTheProgram) {
  ProbeOptions o;
  o.launcher = "setsid -w";
  Start(o);
  const int pid = Pid();
  ASSERT_GT(pid, 0);
  pane.Tmux("kill-pane -t vp");
  const auto end = std::chrono::steady_clock::now() + TmuxPane::kDeadline;
  while (kill(pid, 0) == 0 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(30ms);
  EXPECT_NE(kill(pid, 0), 0) << "the probe still runs after its terminal went away";
}

TEST_F(TerminalEndToEnd, RefusesADumbTerminal) {
  ProbeOptions o;
  o.term = "dumb";
  Launch(o);
  ASSERT_TRUE(pane.WaitForText("[exit 2]")) << pane.Screen();
  EXPECT_NE(pane.Screen().find("termprobe: needs a full-screen terminal, and TERM is dumb"),
            std::string::npos)
      << pane.Screen();
}

TEST(TerminalWithoutTty, RefusesWithOneLineAndCode2) {
  ASSERT_TRUE(fs::exists(kProbe)) << kProbe << " is not built";
  const ShellResult r = RunShell("TERM=xterm " + kProbe);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "termprobe: needs a terminal: standard input and output must be a terminal\n");
}

}  // namespace
}  // namespace vp::platform::terminal

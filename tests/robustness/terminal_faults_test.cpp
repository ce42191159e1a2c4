// vpdemo on a pseudo-terminal of its own, under faults that only the real
// program meets: signals in the middle of an animation, file names made of
// control characters and escape sequences, the heap running out, a
// recording onto a full disk. On every way out the terminal must be given
// back as it was (modes, screen, settings) and nothing drawn after that.
#include <gtest/gtest.h>
#include <iconv.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fixture.h"
#include "pty_session.h"
#include "tests/support/cast_replay.h"
#include "tests/support/shell.h"

namespace vp::robustness {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::string_view kRight = "\x1b[C";
constexpr std::string_view kSmcup = "\x1b[?1049h";
constexpr std::string_view kRmcup = "\x1b[?1049l";
// A word of the first hint line: the command loop has begun.
constexpr std::string_view kHintWord = "передвижения";

// The settings a fresh pseudo-terminal starts with.
termios FreshModes() {
  int master = -1, slave = -1;
  termios t{};
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) {
    tcgetattr(master, &t);
    close(slave);
    close(master);
  }
  return t;
}

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

struct Sequence {
  size_t at;
  std::string text;  // the whole sequence, ESC included
};

// The escape sequences in the output: CSI (ESC [ ... final), OSC and DCS
// (to their terminator), and two-character ones (ESC x, ESC ( x).
std::vector<Sequence> Sequences(const std::string& out) {
  std::vector<Sequence> seqs;
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i] != '\x1b' || i + 1 >= out.size()) continue;
    size_t j = i + 1;
    const char kind = out[j];
    if (kind == '[') {
      ++j;
      while (j < out.size() && (out[j] < 0x40 || out[j] > 0x7e)) ++j;
    } else if (kind == ']' || kind == 'P') {
      while (j < out.size() && out[j] != '\x07' && !(out[j] == '\\' && out[j - 1] == '\x1b')) ++j;
    } else if (kind == '(' || kind == ')') {
      ++j;
    }
    seqs.push_back({i, out.substr(i, std::min(j + 1, out.size()) - i)});
    i = j;
  }
  return seqs;
}

// What is wrong with the way the program left the terminal; empty when
// nothing is. Every private mode it switched on is off again (the cursor,
// which it hides, is shown again; autowrap is the terminal's own default),
// the alternate screen is left last, and after that only mode resets and
// plain text (the transcript) follow: nothing more is drawn.
std::string GivenBack(const std::string& out) {
  const size_t enter = out.rfind(kSmcup);
  const size_t leave = out.rfind(kRmcup);
  if (enter == std::string::npos) return "the alternate screen was never entered";
  if (leave == std::string::npos || leave < enter) return "the alternate screen was not left";
  std::map<std::string, char> modes;  // the last h or l of each private mode
  for (const Sequence& seq : Sequences(out)) {
    const std::string& t = seq.text;
    const char final = t.back();
    if (t.starts_with("\x1b[?") && (final == 'h' || final == 'l')) {
      std::stringstream params(t.substr(3, t.size() - 4));
      for (std::string mode; std::getline(params, mode, ';');) modes[mode] = final;
    }
    if (seq.at <= leave) continue;
    const bool reset_mode = t.starts_with("\x1b[?") && final == 'l';
    const bool pop_title = t.starts_with("\x1b[23;") && final == 't';
    const bool plain_attrs = t == "\x1b[m" || t == "\x1b[0m" || t == "\x1b(B" || t == "\x1b[39;49m";
    const bool keypad_off = t == "\x1b>";
    if (!reset_mode && !pop_title && !plain_attrs && !keypad_off) {
      std::string shown;
      for (char c : t) shown += c == '\x1b' ? std::string("ESC") : std::string(1, c);
      return "written after the terminal was given back: " + shown;
    }
  }
  for (const auto& [mode, last] : modes) {
    if (mode == "7") continue;
    const char wanted = mode == "25" ? 'h' : 'l';
    if (last != wanted) return "private mode " + mode + " left as " + std::string(1, last);
  }
  return {};
}

class TerminalFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    vpdemo_ = FindVpdemo(VP_BINARY_DIR);
    if (vpdemo_.empty()) GTEST_SKIP() << "vpdemo is not built (the terminal backend is off)";
    dir_.CopyDocuments();
  }

  PtySession::Options Options(std::vector<std::string> args = {}) {
    args.insert(args.begin(), vpdemo_.string());
    return {args, dir_.path(), {}, 25, 80};
  }

  static void WaitForMainMenu(PtySession& s) {
    ASSERT_TRUE(s.ReadUntil(kHintWord, 60000)) << "no main menu; output:\n" << s.output();
    s.ReadUntilQuiet(200, 5000);
  }

  static void Keys(PtySession& s, std::string_view keys) {
    s.Write(keys);
    s.ReadUntilQuiet(200, 5000);
  }

  fs::path vpdemo_;
  TempFolder dir_;
};

struct SignalCase {
  const char* name;
  int signo;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class SignalMidAnimation : public TerminalFaults,
                           public ::testing::WithParamInterface<SignalCase> {};

TEST_P(SignalMidAnimation, TerminalRestoredAndNothingDrawnAfter) {
  const SignalCase& c = GetParam();
  PtySession s(Options());
  // The start-up animates for seconds, paced as on the PC: the title
  // screen's explode, then windows gliding across it. The signal comes in
  // its first second, while the writes go on.
  ASSERT_TRUE(s.ReadUntil(kSmcup, 20000)) << "the program never took the terminal";
  s.ReadFor(150);
  const size_t before = s.output().size();
  s.ReadFor(150);
  ASSERT_GT(s.output().size(), before) << "the program was not drawing when the signal came";
  ASSERT_EQ(s.output().find(kHintWord), std::string::npos) << "the start-up had ended already";

  kill(s.pid(), c.signo);
  const auto status = s.WaitExit(10000);
  ASSERT_TRUE(status.has_value()) << "the program did not end after signal " << c.signo;
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == c.signo)
      << "ended by " << DescribeStatus(*status);
  EXPECT_EQ(GivenBack(s.output()), "");
  EXPECT_TRUE(SameModes(s.Modes(), FreshModes())) << "the terminal's settings were not restored";
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalMidAnimation,
                         ::testing::Values(SignalCase{"Sigterm", SIGTERM},
                                           SignalCase{"Sighup", SIGHUP},
                                           SignalCase{"Crash", SIGSEGV}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Text in another character set, by the C library's converter.
std::string Encoded(const std::string& utf8, const char* charset) {
  iconv_t cd = iconv_open(charset, "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  std::string in = utf8, out(4 * utf8.size() + 4, '\0');
  char* from = in.data();
  char* to = out.data();
  size_t left = in.size(), room = out.size();
  const size_t done = iconv(cd, &from, &left, &to, &room);
  iconv_close(cd);
  if (done == static_cast<size_t>(-1)) return {};
  out.resize(out.size() - room);
  return out;
}

struct CharsetCase {
  const char* name;
  const char* charset;
  const char* frame;  // a frame's corner and line as the terminal is to show them, in UTF-8
};

void PrintTo(const CharsetCase& c, std::ostream* os) { *os << c.name; }

class EightBitLocale : public TerminalFaults, public ::testing::WithParamInterface<CharsetCase> {};

// In a locale of an 8-bit character set the program speaks that set: the
// Russian texts and the frames go out in it (as ASCII where it has no frame
// lines), nothing in UTF-8, and Cyrillic typed in it reaches the editor.
TEST_P(EightBitLocale, TheProgramReadsAndWritesTheLocalesCharacterSet) {
  const CharsetCase& c = GetParam();
  const std::string locale = std::string("ru_RU.") + c.charset;
  const fs::path locales = dir_ / "locales";
  fs::create_directories(locales);
  const std::string make = "localedef -i ru_RU -f " + std::string(c.charset) + " " +
                           testing_support::ShellQuote((locales / locale).string());
  if (testing_support::RunShell(make).status != 0)
    GTEST_SKIP() << "cannot build the locale " << locale;
  const std::string hint = Encoded(std::string(kHintWord), c.charset);
  const std::string frame = Encoded(c.frame, c.charset);
  const std::string letter = Encoded("я", c.charset);
  ASSERT_FALSE(hint.empty() || frame.empty() || letter.empty());

  PtySession::Options o = Options({"--fast"});
  o.env = {{"LOCPATH", locales.string()}, {"LC_ALL", locale}};
  PtySession s(o);
  ASSERT_TRUE(s.ReadUntil(hint, 60000)) << "no main menu in " << c.charset;
  s.ReadUntilQuiet(200, 5000);
  EXPECT_NE(s.output().find(frame), std::string::npos) << "no frame " << c.frame;
  Keys(s, std::string(kRight) + std::string(kRight));
  Keys(s, "\r");  // РЕДАКТОР
  const size_t typed_from = s.output().size();
  Keys(s, letter);
  EXPECT_NE(s.output().find(letter, typed_from), std::string::npos)
      << "the letter typed did not show";
  Keys(s, "\x1b");
  for (int i = 0; i < 5; ++i) Keys(s, kRight);
  s.Write("\r");  // ВЫХОД
  const auto status = s.WaitExit(20000);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(DescribeStatus(*status), "exit 0");
  EXPECT_EQ(s.output().find(kHintWord), std::string::npos) << "UTF-8 was written";
  EXPECT_EQ(s.output().find("═"), std::string::npos) << "UTF-8 was written";
  EXPECT_EQ(GivenBack(s.output()), "");
}

INSTANTIATE_TEST_SUITE_P(Charsets, EightBitLocale,
                         ::testing::Values(CharsetCase{"Koi8r", "KOI8-R", "╔═"},
                                           CharsetCase{"Iso8859_5", "ISO-8859-5", "+="},
                                           CharsetCase{"Cp1251", "CP1251", "+="}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(TerminalFaults, HostileFileNamesNeverReachTheTerminalRaw) {
  // Each name is a terminal command if it reached the terminal as it is:
  // set the title, leave the alternate screen, reset the terminal, ask for
  // the cursor position, switch bracketed paste on, a C1 control in UTF-8
  // and as a raw byte, a device control string, the bell, line breaks.
  const std::vector<std::string> names = {"\x1b]2;PWNED\x07",
                                          "\x1b[?1049l",
                                          "\x1b"
                                          "c",
                                          "\x1b[6n",
                                          "\x1b[?2004h",
                                          "\xc2\x9b"
                                          "2J",
                                          "\x9b"
                                          "1;1H",
                                          "\x1bP+q544e\x1b\\",
                                          "bell\x07\x07",
                                          "new\nline",
                                          "\xff\xfe\xfd.bin",
                                          "tab\there"};
  for (const auto& name : names) dir_.Write(name, "x");

  PtySession s(Options({"--fast"}));
  WaitForMainMenu(s);
  Keys(s, std::string(kRight) + std::string(kRight) + std::string(kRight));
  const size_t list_from = s.output().size();
  Keys(s, "\r");  // ФАЙЛЫ
  const std::string list = s.output().substr(list_from);
  EXPECT_NE(list.find("size >"), std::string::npos) << "the file list did not come up";
  EXPECT_NE(list.find("PWNED"), std::string::npos) << "the names are not in the list";
  Keys(s, "\r");
  Keys(s, std::string(kRight) + std::string(kRight) + std::string(kRight) + std::string(kRight));
  s.Write("\r");  // ВЫХОД
  const auto status = s.WaitExit(20000);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(DescribeStatus(*status), "exit 0");

  const std::string& out = s.output();
  // While the list is shown, no name goes out as it is (rmcup is also the
  // program's own farewell, so only the list's bytes are searched).
  for (const auto& name : names) {
    if (name.find('\x1b') != std::string::npos || name.find('\x9b') != std::string::npos) {
      EXPECT_EQ(list.find(name), std::string::npos)
          << "name " << ::testing::PrintToString(name) << " reached the terminal as it is";
    }
  }
  EXPECT_EQ(out.find("\x1b]"), std::string::npos) << "an operating system command was sent";
  EXPECT_EQ(out.find("\x1bP"), std::string::npos) << "a device control string was sent";
  EXPECT_EQ(out.find("\x1b"
                     "c"),
            std::string::npos)
      << "the terminal was reset";
  EXPECT_EQ(out.find("\x1b[6n"), std::string::npos);
  // Bracketed paste is the program's own, asked for once at start-up.
  EXPECT_EQ(out.find("\x1b[?2004h", list_from), std::string::npos);
  EXPECT_EQ(out.find('\x07'), std::string::npos) << "the bell rang";
  for (size_t i = 0; i + 1 < out.size(); ++i) {
    const auto b = static_cast<uint8_t>(out[i]);
    const auto next = static_cast<uint8_t>(out[i + 1]);
    ASSERT_FALSE(b == 0xc2 && next >= 0x80 && next <= 0x9f) << "a C1 control was sent";
  }
  EXPECT_EQ(GivenBack(out), "");
  EXPECT_TRUE(SameModes(s.Modes(), FreshModes()));
}

TEST_F(TerminalFaults, HeapExhaustionEndsWith203AndGivesTheTerminalBack) {
  if (UnderSanitizer() || UnderValgrind())
    GTEST_SKIP() << "a memory limit does not mix with the sanitizer's or valgrind's heap";
  // The file list's fifteen pages of long names.
  const std::string stem(230, 'n');
  for (int i = 0; i < 300; ++i) dir_.Write(stem + std::to_string(i), "");

  // The program's memory is bounded, so the heap is made to run out: its
  // allocator keeps no room to spare (nothing on top of the heap beyond what
  // is in use, a block of 4 KiB or more straight from the system), and the
  // address space is held where it stands at the main menu. The file list's
  // first sizeable block (the directory's read buffer, a page window) then
  // cannot be had.
  PtySession::Options options = Options({"--fast"});
  options.env.push_back(
      {"GLIBC_TUNABLES",
       "glibc.malloc.top_pad=0:glibc.malloc.trim_threshold=0:glibc.malloc.mmap_threshold=4096"});
  PtySession s(options);
  WaitForMainMenu(s);
  const auto size_kb = s.StatusKb("VmSize");
  ASSERT_TRUE(size_kb.has_value());
  const rlim_t limit = static_cast<rlim_t>(*size_kb) * 1024;
  const rlimit lim{limit, limit};
  ASSERT_EQ(prlimit(s.pid(), RLIMIT_AS, &lim, nullptr), 0);

  Keys(s, std::string(kRight) + std::string(kRight) + std::string(kRight));
  s.Write("\r");  // ФАЙЛЫ
  const auto status = s.WaitExit(20000);
  ASSERT_TRUE(status.has_value()) << "the program did not end";
  EXPECT_EQ(DescribeStatus(*status), "exit 203");
  const std::string& out = s.output();
  EXPECT_EQ(GivenBack(out), "");
  const size_t leave = out.rfind(kRmcup);
  ASSERT_NE(leave, std::string::npos);
  EXPECT_NE(out.find("203", leave), std::string::npos) << "no report of error 203";
  EXPECT_TRUE(SameModes(s.Modes(), FreshModes()));
}

// A key that the recording cannot take ends the program with the write
// error's message, seen again on the normal screen after the program, and
// the terminal given back.
void ExpectRecordingWriteErrorAfterAKey(PtySession& s) {
  s.Write(kRight);
  const auto status = s.WaitExit(20000);
  ASSERT_TRUE(status.has_value()) << "the program did not end";
  EXPECT_EQ(DescribeStatus(*status), "exit 1");
  const std::string& out = s.output();
  EXPECT_EQ(GivenBack(out), "");
  const size_t leave = out.rfind(kRmcup);
  ASSERT_NE(leave, std::string::npos);
  EXPECT_NE(out.find("Ошибка записи демонстрационного файла", leave), std::string::npos)
      << out.substr(leave);
  EXPECT_TRUE(SameModes(s.Modes(), FreshModes()));
}

TEST_F(TerminalFaults, RecordingOntoAFullDiskEndsWithItsMessage) {
  PtySession s(Options({"--fast", "--record", "/dev/full"}));
  WaitForMainMenu(s);
  ExpectRecordingWriteErrorAfterAKey(s);
}

// Text typed into the editor reaches it whole however it arrives: typed one
// key at a time, typed at full speed (all of it in one write while the editor
// waits), or pasted (bracketed paste, in one write, with a tab and a CR LF
// line break). The printed lines and the recording of DEF's answers are the
// same each time: the recording of a paste is that of typing its text.
TEST_F(TerminalFaults, FastTypingAndPastingGiveWhatTypingSlowlyGives) {
  struct Way {
    const char* name;
    std::vector<std::string> writes;  // each one write to the terminal
  };
  const std::string text = "Hello, world! Привет, мир\rok";
  Way slowly{"slowly", {}};
  for (size_t i = 0; i < text.size();) {  // a UTF-8 character per write
    size_t len = 1;
    while (i + len < text.size() && (static_cast<uint8_t>(text[i + len]) & 0xC0) == 0x80) ++len;
    slowly.writes.push_back(text.substr(i, len));
    i += len;
  }
  const Way ways[] = {
      slowly,
      {"at full speed", {text}},
      {"pasted", {"\x1b[200~Hello,\tworld! Привет, мир\r\nok\x1b[201~"}},
  };
  std::string printed_slowly, recorded_slowly;
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    const fs::path printed = dir_ / (std::string("printed ") + way.name);
    const fs::path recorded = dir_ / (std::string("recorded ") + way.name);
    PtySession s(Options({"--fast", "--printer", printed.string(), "--record", recorded.string()}));
    WaitForMainMenu(s);
    Keys(s, kRight);
    Keys(s, kRight);
    const size_t editor_from = s.output().size();
    Keys(s, "\r");  // РЕДАКТОР
    ASSERT_NE(s.output().find("Для редактирования", editor_from), std::string::npos);
    for (const std::string& w : way.writes) {
      s.Write(w);
      s.ReadUntilQuiet(60, 5000);
    }
    s.ReadUntilQuiet(500, 10000);
    Keys(s, "\x1b");
    Keys(s, kRight);
    Keys(s, kRight);
    Keys(s, "\r");  // ПРИНТЕР
    for (int i = 0; i < 3; ++i) Keys(s, kRight);
    s.Write("\r");  // ВЫХОД
    const auto status = s.WaitExit(20000);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    EXPECT_EQ(DescribeStatus(*status), "exit 0");
    const std::string lines = ReadFile(printed), keys = ReadFile(recorded);
    if (printed_slowly.empty()) {
      printed_slowly = lines;
      recorded_slowly = keys;
      ASSERT_EQ(lines.rfind("Hello, world! Привет, мир\r\nok", 0), 0u) << lines;
    } else {
      EXPECT_EQ(lines, printed_slowly);
      EXPECT_EQ(keys, recorded_slowly);
    }
  }
}

// A paste longer than the limit (here 200 KB into the editor) is cut there:
// the terminal's bell rings once, the rest never acts as keys, an ESC typed
// while the paste is still being typed ends it and closes the editor at once,
// and after the session a line on standard error tells of the cut.
TEST_F(TerminalFaults, ALongPasteIsCutWithTheBellAndEscStillEndsTheEditor) {
  PtySession s(Options({"--fast"}));
  WaitForMainMenu(s);
  Keys(s, kRight);
  Keys(s, kRight);
  const size_t editor_from = s.output().size();
  Keys(s, "\r");  // РЕДАКТОР
  ASSERT_NE(s.output().find("Для редактирования", editor_from), std::string::npos);
  std::string text;
  for (size_t i = 0; text.size() < 200 * 1024; ++i)
    text += i % 61 == 60 ? '\x1b' : static_cast<char>('a' + i % 26);
  const size_t pasted_from = s.output().size();
  s.Write("\x1b[200~" + text + "\x1b[201~");
  ASSERT_TRUE(s.ReadUntil("\a", 10000, pasted_from)) << "no bell for the cut";
  s.ReadFor(500);
  s.Write("\x1b");  // the editor still types the paste: ESC ends both
  s.ReadUntilQuiet(300, 5000);
  for (int i = 0; i < 3; ++i) Keys(s, "\x1b[D");  // to ВЫХОД, in the menu again
  s.Write("\r");
  const auto status = s.WaitExit(10000);
  ASSERT_TRUE(status.has_value()) << "the program did not end: ESC did not reach the editor";
  EXPECT_EQ(DescribeStatus(*status), "exit 0");
  const std::string& out = s.output();
  EXPECT_EQ(std::count(out.begin() + static_cast<std::ptrdiff_t>(pasted_from), out.end(), '\a'), 1);
  EXPECT_EQ(GivenBack(out), "");
  const size_t leave = out.rfind(kRmcup);
  ASSERT_NE(leave, std::string::npos);
  const std::string told = "vpdemo: a paste of " +
                           std::to_string(text.size() - static_cast<size_t>(std::count(
                                                            text.begin(), text.end(), '\x1b'))) +
                           " characters was cut after its first 4096";
  EXPECT_NE(out.find(told, leave), std::string::npos) << out.substr(leave);
}

TEST_F(TerminalFaults, SignalEndsAReadThroughAGiantLine) {
  // A document of one line 256 GiB long (a sparse file): the viewer reads
  // through it to skip the rest of the line, which takes minutes.
  dir_.Write("VENDARIS.DOC", "");
  ASSERT_EQ(::truncate((dir_ / "VENDARIS.DOC").c_str(), 256LL << 30), 0);
  PtySession s(Options({"--fast"}));
  WaitForMainMenu(s);
  Keys(s, std::string(kRight) + std::string(kRight) + std::string(kRight) + std::string(kRight) +
              std::string(kRight));
  s.Write("\r");  // Vendaris
  s.ReadFor(500);
  ASSERT_FALSE(s.exited());
  // Still reading, not waiting for a key: the process is running.
  bool running = false;
  for (int i = 0; i < 20 && !running; ++i) {
    std::ifstream stat("/proc/" + std::to_string(s.pid()) + "/stat");
    std::string pid, name, state;
    stat >> pid >> name >> state;
    running = state == "R";
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_TRUE(running) << "the program is not reading";

  kill(s.pid(), SIGTERM);
  const auto status = s.WaitExit(5000);
  ASSERT_TRUE(status.has_value()) << "the read held the signal up";
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM)
      << "ended by " << DescribeStatus(*status);
  EXPECT_EQ(GivenBack(s.output()), "");
  EXPECT_TRUE(SameModes(s.Modes(), FreshModes()));
}

// A file size limit (ulimit -f) put on the running program: from now on no
// regular file of it may grow.
void LimitFileSize(pid_t pid, rlim_t bytes) {
  const rlimit lim{bytes, bytes};
  ASSERT_EQ(prlimit(pid, RLIMIT_FSIZE, &lim, nullptr), 0);
}

// A size limit reached by --cast ends the recording, not the session: the
// file keeps whole events only, and once the terminal is given back a line
// says that the recording stopped and why.
TEST_F(TerminalFaults, FileSizeLimitEndsTheCastNotTheSession) {
  const fs::path cast = dir_ / "session.cast";
  PtySession s(Options({"--fast", "--cast", cast.string()}));
  WaitForMainMenu(s);
  const uintmax_t limit = fs::file_size(cast) + 100;
  LimitFileSize(s.pid(), limit);
  Keys(s, std::string(kRight) + std::string(kRight));  // frames past the limit
  s.ReadFor(300);
  ASSERT_FALSE(s.exited()) << DescribeStatus(*s.WaitExit(0));
  EXPECT_LE(fs::file_size(cast), limit);
  Keys(s, std::string(kRight) + std::string(kRight) + std::string(kRight) + std::string(kRight) +
              std::string(kRight));
  s.Write("\r");  // ВЫХОД
  const auto status = s.WaitExit(10000);
  ASSERT_TRUE(status.has_value()) << "the program did not end";
  EXPECT_EQ(DescribeStatus(*status), "exit 0");

  const std::string kept = ReadFile(cast);
  ASSERT_FALSE(kept.empty());
  EXPECT_EQ(kept.back(), '\n') << "cut in the middle of an event";
  EXPECT_TRUE(testing_support::ParseCast(kept).well_formed);
  const std::string& out = s.output();
  const size_t told = out.find("vpdemo: --cast: recording to " + cast.string() + " stopped at ");
  ASSERT_NE(told, std::string::npos) << out.substr(out.size() > 400 ? out.size() - 400 : 0);
  EXPECT_GT(told, out.rfind(kRmcup)) << "told before the terminal was given back";
  EXPECT_NE(out.find(" s: File too large\r\n", told), std::string::npos) << out.substr(told);
  EXPECT_EQ(GivenBack(out), "");
}

// A session ended by a signal still closes its recording: the last event
// resets the colours and shows the cursor, so that a player of the file
// gives its terminal back as the program gave back its own.
TEST_F(TerminalFaults, ASignalsEndStillClosesTheCast) {
  const fs::path cast = dir_ / "session.cast";
  PtySession s(Options({"--fast", "--cast", cast.string()}));
  WaitForMainMenu(s);
  kill(s.pid(), SIGTERM);
  const auto status = s.WaitExit(10000);
  ASSERT_TRUE(status.has_value()) << "the program did not end";
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM) << DescribeStatus(*status);
  const std::string kept = ReadFile(cast);
  ASSERT_FALSE(kept.empty());
  EXPECT_TRUE(testing_support::ParseCast(kept).well_formed);
  const size_t last = kept.rfind('\n', kept.size() - 2);
  EXPECT_NE(kept.find("\"o\", \"\\u001b[0m\\u001b[?25h\"]", last == std::string::npos ? 0 : last),
            std::string::npos)
      << kept.substr(last == std::string::npos ? 0 : last);
}

// True when bytes end with a whole UTF-8 character.
bool EndsOnAWholeCharacter(const std::string& bytes) {
  size_t start = bytes.size();
  while (start > 0 && (static_cast<unsigned char>(bytes[start - 1]) & 0xC0) == 0x80) --start;
  if (start == 0) return bytes.empty();
  const auto lead = static_cast<unsigned char>(bytes[start - 1]);
  const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  return bytes.size() - (start - 1) == length;
}

struct PrinterLimit {
  const char* encoding;
  uintmax_t smallest_file;  // what the 100 bytes allowed must hold at least
};

void PrintTo(const PrinterLimit& c, std::ostream* os) { *os << c.encoding; }

class PrinterFileSizeLimit : public TerminalFaults,
                             public ::testing::WithParamInterface<PrinterLimit> {};

// In UTF-8 the 100th byte of the printed text falls inside a Cyrillic letter:
// the letter is left out whole.
TEST_P(PrinterFileSizeLimit, IsOutOfPaperAndCutsNoCharacter) {
  PtySession s(Options({"--fast", "--printer-encoding", GetParam().encoding}));
  WaitForMainMenu(s);
  LimitFileSize(s.pid(), 100);
  Keys(s, std::string(kRight) + std::string(kRight) + std::string(kRight) + std::string(kRight));
  const size_t from = s.output().size();
  s.Write("\r");  // ПРИНТЕР into LPT1.TXT
  ASSERT_TRUE(s.ReadUntil("Нет бумаги", 10000, from)) << s.output().substr(from);
  s.ReadFor(300);
  ASSERT_FALSE(s.exited()) << DescribeStatus(*s.WaitExit(0));
  const std::string printed = ReadFile(dir_ / "LPT1.TXT");
  EXPECT_LE(printed.size(), 100u);
  EXPECT_GE(printed.size(), GetParam().smallest_file);
  EXPECT_TRUE(EndsOnAWholeCharacter(printed)) << "the file ends in part of a character";

  s.Write("\x1b");  // ESC ends the printing; then ВЫХОД
  s.ReadUntilQuiet(300, 5000);
  Keys(s, std::string(kRight) + std::string(kRight) + std::string(kRight));
  s.Write("\r");
  const auto status = s.WaitExit(10000);
  ASSERT_TRUE(status.has_value()) << "the program did not end";
  EXPECT_EQ(DescribeStatus(*status), "exit 0");
  EXPECT_EQ(GivenBack(s.output()), "");
}

INSTANTIATE_TEST_SUITE_P(Encodings, PrinterFileSizeLimit,
                         ::testing::Values(PrinterLimit{"cp866", 100}, PrinterLimit{"utf-8", 97}),
                         [](const auto& param_info) {
                           return std::string(param_info.param.encoding) == "cp866" ? "Cp866"
                                                                                    : "Utf8";
                         });

// A printer command that never reads and never ends: the program ends at
// most a second later than with one that ends when its input closes, says
// that it ended the command, and leaves none of its processes behind; when a
// signal ends the session too.
TEST_F(TerminalFaults, PrinterCommandThatDoesNotEndIsEndedWithTheProgram) {
  enum class Leave { kExitCommand, kSigterm };
  const auto run = [&](const std::string& command, Leave leave, std::string* after_leaving) {
    PtySession s(Options({"--fast", "--printer", "|" + command}));
    WaitForMainMenu(s);
    Keys(s, std::string(kRight) + std::string(kRight) + std::string(kRight) + std::string(kRight));
    Keys(s, "\r");  // ПРИНТЕР: starts the command
    Keys(s, std::string(kRight) + std::string(kRight) + std::string(kRight));
    const size_t from = s.output().size();
    const auto start = std::chrono::steady_clock::now();
    if (leave == Leave::kExitCommand) {
      s.Write("\r");  // ВЫХОД
    } else {
      kill(s.pid(), SIGTERM);
    }
    const auto status = s.WaitExit(10000);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(status.has_value()) << "the program did not end";
    if (status) {
      EXPECT_EQ(DescribeStatus(*status), leave == Leave::kExitCommand ? "exit 0" : "signal 15");
    }
    EXPECT_EQ(GivenBack(s.output()), "");
    if (after_leaving != nullptr) *after_leaving = s.output().substr(from);
    return took;
  };
  // The command ignores SIGHUP, so that the end of the terminal's session
  // leader (here the program itself) does not end it as a user's shell would not.
  const fs::path pids = dir_ / "pids";
  const std::string never_ends =
      "trap '' HUP; sleep 30 & echo $$ $! > '" + pids.string() + "'; wait";
  for (const Leave leave : {Leave::kExitCommand, Leave::kSigterm}) {
    SCOPED_TRACE(leave == Leave::kExitCommand ? "ВЫХОД" : "SIGTERM");
    fs::remove(pids);
    const auto quick = run("cat > /dev/null", leave, nullptr);
    std::string told;
    const auto slow = run(never_ends, leave, &told);
    EXPECT_LT(slow - quick, 1600ms) << "the end waited for the command far longer than a second";
    EXPECT_NE(told.find("vpdemo: the printer command 'trap"), std::string::npos)
        << "not told that the command was ended:\n"
        << told;
    std::ifstream in(pids);
    pid_t shell = 0, sleeper = 0;
    in >> shell >> sleeper;
    ASSERT_GT(shell, 0) << "the command never started";
    for (const pid_t pid : {shell, sleeper}) {
      std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
      std::string line;
      const bool running = std::getline(stat, line) && line.rfind(')') != std::string::npos &&
                           line[line.rfind(')') + 2] != 'Z';
      EXPECT_FALSE(running) << "process " << pid << " of the command was left running: " << line;
      if (running) kill(pid, SIGKILL);
    }
  }
}

TEST_F(TerminalFaults, FileSizeLimitIsAWriteErrorForARecording) {
  const fs::path recording = dir_ / "keys.rec";
  PtySession s(Options({"--fast", "--record", recording.string()}));
  WaitForMainMenu(s);
  LimitFileSize(s.pid(), fs::file_size(recording));
  ExpectRecordingWriteErrorAfterAKey(s);
}

}  // namespace
}  // namespace vp::robustness

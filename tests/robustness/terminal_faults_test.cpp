// vpdemo on a pseudo-terminal of its own, under faults that only the real
// program meets: signals in the middle of an animation, file names made of
// control characters and escape sequences, the heap running out, a
// recording onto a full disk. On every way out the terminal must be given
// back as it was (modes, screen, settings) and nothing drawn after that.
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fixture.h"
#include "pty_session.h"

namespace vp::robustness {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::string_view kRight = "\x1b[C";
constexpr std::string_view kSmcup = "\x1b[?1049h";
constexpr std::string_view kRmcup = "\x1b[?1049l";
// A word of the first hint line: the command loop has begun.
constexpr std::string_view kHintWord = "передвижения";

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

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
    dir_.CopyDocs();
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
  TempDir dir_;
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
    const std::string lines = ReadAll(printed), keys = ReadAll(recorded);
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

// A size limit reached by --cast ends the recording, not the session.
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
}

TEST_F(TerminalFaults, FileSizeLimitIsOutOfPaperForThePrinter) {
  PtySession s(Options({"--fast", "--printer-encoding", "cp866"}));
  WaitForMainMenu(s);
  LimitFileSize(s.pid(), 100);
  Keys(s, std::string(kRight) + std::string(kRight) + std::string(kRight) + std::string(kRight));
  const size_t from = s.output().size();
  s.Write("\r");  // ПРИНТЕР into LPT1.TXT
  ASSERT_TRUE(s.ReadUntil("Нет бумаги", 10000, from)) << s.output().substr(from);
  s.ReadFor(300);
  ASSERT_FALSE(s.exited()) << DescribeStatus(*s.WaitExit(0));
  EXPECT_EQ(fs::file_size(dir_ / "LPT1.TXT"), 100u);

  s.Write("\x1b");  // ESC ends the printing; then ВЫХОД
  s.ReadUntilQuiet(300, 5000);
  Keys(s, std::string(kRight) + std::string(kRight) + std::string(kRight));
  s.Write("\r");
  const auto status = s.WaitExit(10000);
  ASSERT_TRUE(status.has_value()) << "the program did not end";
  EXPECT_EQ(DescribeStatus(*status), "exit 0");
  EXPECT_EQ(GivenBack(s.output()), "");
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

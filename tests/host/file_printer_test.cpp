#include <vendaris/host/file_printer.h>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <vendaris/platform/cp866.h>
#include "tests/support/temp_folder.h"

namespace vp::platform {
namespace {

namespace fs = std::filesystem;
using namespace vp::literals;
using namespace std::chrono_literals;
using std::chrono::steady_clock;

// A clock that moves only when the test says so (the printer's lock thread
// reads it too).
struct ManualClock {
  std::atomic<steady_clock::time_point> now{};
  FilePrinter::Clock Fn() {
    return [this] { return now.load(); };
  }
  void Pass(std::chrono::milliseconds ms) { now = now.load() + ms; }
};

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::string bytes(static_cast<size_t>(std::max<std::streamoff>(in.tellg(), 0)), '\0');
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

void WriteAll(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Calls poll until it returns true or five seconds of real time have passed:
// for conditions that a started command produces in its own time.
bool Eventually(const std::function<bool()>& poll) {
  const auto deadline = steady_clock::now() + std::chrono::seconds(5);
  while (!poll()) {
    if (steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// True when the process has ended (gone, or a zombie that nobody reaps).
bool Gone(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const size_t name_end = line.rfind(')');
  return name_end == std::string::npos || line.substr(name_end + 2, 1) == "Z";
}

bool SigpipePending() {
  sigset_t pending;
  sigpending(&pending);
  return sigismember(&pending, SIGPIPE) == 1;
}

class FilePrinterTest : public ::testing::Test {
 protected:
  PrinterSettings To(const std::string& target,
                     PrinterEncoding encoding = PrinterEncoding::kUtf8) const {
    return {target, encoding};
  }

  // Prints every byte of a CP866 string; each must be taken.
  static void PrintAll(FilePrinter& printer, std::string_view text) {
    for (char c : text) ASSERT_EQ(printer.Print(0, static_cast<uint8_t>(c)), 144) << int(c);
  }

  testing_support::TempFolder folder_;
  const fs::path dir_ = folder_.path();
  ManualClock clock_;
};

TEST_F(FilePrinterTest, AppendsToAFileInEitherEncoding) {
  // Controls pass unchanged in both encodings; in utf-8 every other code
  // becomes its glyph (7Fh is the house, B3h a box-drawing line).
  const std::string text = "A\xef\r\n\x0c\x01\x7f\xb3";  // "Aя", CR LF FF 01h, 7Fh, "│"
  struct Case {
    PrinterEncoding encoding;
    std::string expected;
  } cases[] = {
      {PrinterEncoding::kCp866, "old\n" + text},
      {PrinterEncoding::kUtf8, "old\nAя\r\n\x0c\x01⌂│"},
  };
  for (const Case& c : cases) {
    const fs::path file = dir_ / "out.txt";
    WriteAll(file, "old\n");
    {
      FilePrinter printer(To(file.string(), c.encoding), clock_.Fn());
      EXPECT_EQ(printer.Status(0), 144);
      PrintAll(printer, text);
      // Written through: the bytes are in the file while the printer is open.
      EXPECT_EQ(ReadAll(file), c.expected);
      EXPECT_EQ(printer.Status(0), 144);
    }
    EXPECT_EQ(ReadAll(file), c.expected);
  }
}

TEST_F(FilePrinterTest, DefaultsToLpt1TxtInTheCurrentDirectory) {
  const fs::path before = fs::current_path();
  fs::current_path(dir_);
  {
    FilePrinter printer;
    EXPECT_EQ(printer.settings().encoding, PrinterEncoding::kUtf8);
    PrintAll(printer, "П"_cp);
  }
  fs::current_path(before);
  EXPECT_EQ(ReadAll(dir_ / "LPT1.TXT"), "\u041f");
}

TEST_F(FilePrinterTest, FullDiskReadsAsOutOfPaperUntilTriedAgain) {
  FilePrinter printer(To("/dev/full"), clock_.Fn());
  EXPECT_EQ(printer.Status(0), 144);  // nothing is known before a write
  EXPECT_EQ(printer.Print(0, 'A'), 57);
  EXPECT_EQ(printer.Status(0), 56);
  clock_.Pass(FilePrinter::kRetryInterval - std::chrono::milliseconds(1));
  EXPECT_EQ(printer.Status(0), 56);
  EXPECT_EQ(printer.Print(0, 'A'), 57);
  // Once the condition has rested, the next attempt really writes again.
  clock_.Pass(std::chrono::milliseconds(1));
  EXPECT_EQ(printer.Print(0, 'A'), 57);
  EXPECT_EQ(printer.Status(0), 56);
}

TEST_F(FilePrinterTest, UnopenableTargetIsSwitchedOffUntilItAppears) {
  const fs::path folder = dir_ / "missing";
  const fs::path file = folder / "out.txt";
  FilePrinter printer(To(file.string()), clock_.Fn());
  EXPECT_EQ(printer.Status(0), 200);
  EXPECT_EQ(printer.Print(0, 'A'), 201);

  fs::create_directory(folder);
  clock_.Pass(FilePrinter::kRetryInterval / 2);
  EXPECT_EQ(printer.Status(0), 200) << "tried again too soon";
  EXPECT_FALSE(fs::exists(file));

  clock_.Pass(FilePrinter::kRetryInterval);
  EXPECT_EQ(printer.Status(0), 144);
  EXPECT_EQ(printer.Print(0, 'B'), 144);
  EXPECT_EQ(ReadAll(file), "B");
}

TEST_F(FilePrinterTest, MissingDeviceIsNotCreated) {
  const fs::path device = "/dev/vp-no-such-printer";
  ASSERT_FALSE(fs::exists(device));
  FilePrinter printer(To(device.string()), clock_.Fn());
  EXPECT_EQ(printer.Status(0), 200);
  EXPECT_EQ(printer.Print(0, 'A'), 201);
  EXPECT_FALSE(fs::exists(device));
  fs::remove(device);  // a faulty printer must not leave a file in /dev
}

TEST_F(FilePrinterTest, OnlyPrinterZeroExists) {
  FilePrinter printer(To((dir_ / "out.txt").string()), clock_.Fn());
  EXPECT_EQ(printer.Status(1), 200);
  EXPECT_EQ(printer.Print(1, 'A'), 201);
  EXPECT_EQ(ReadAll(dir_ / "out.txt"), "");
}

TEST_F(FilePrinterTest, ReaderThatTakesNothingIsBusy) {
  // A named pipe whose reader does not read: the printer waits instead of
  // blocking the program, and goes on once the reader catches up.
  const fs::path fifo = dir_ / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  fcntl(reader, F_SETPIPE_SZ, 4096);  // fills sooner
  FilePrinter printer(To(fifo.string(), PrinterEncoding::kCp866), clock_.Fn());
  size_t taken = 0;
  uint8_t result = 0;
  while ((result = printer.Print(0, 'x')) == 144) ASSERT_LT(++taken, 1u << 20);
  EXPECT_EQ(result, 17);
  EXPECT_EQ(printer.Status(0), 16);

  std::string drained;
  char buffer[8192];
  for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;)
    drained.append(buffer, static_cast<size_t>(n));
  EXPECT_EQ(drained, std::string(taken, 'x'));
  EXPECT_EQ(printer.Status(0), 144);
  EXPECT_EQ(printer.Print(0, 'y'), 144);
  EXPECT_EQ(read(reader, buffer, sizeof buffer), 1);

  close(reader);  // the reader goes away
  EXPECT_EQ(printer.Status(0), 8);
  EXPECT_EQ(printer.Print(0, 'z'), 9);
}

TEST_F(FilePrinterTest, CommandReceivesTheCharacters) {
  const fs::path out = dir_ / "spool.txt";
  FilePrinter printer(To("|cat > '" + out.string() + "'"), clock_.Fn());
  EXPECT_EQ(printer.Status(0), 144);
  PrintAll(printer, "Да\r\n"_cp);
  // Closing the pipe ends the command; the printer waits for it, and there
  // is nothing to tell.
  EXPECT_EQ(printer.Finish(), "");
  EXPECT_EQ(ReadAll(out), "\u0414\u0430\r\n");
}

TEST_F(FilePrinterTest, CommandStillRunningASecondAfterItsInputClosedIsEndedWithItsGroup) {
  // The shell starts another process of its group and waits for it; neither
  // reads its input.
  const fs::path pids = dir_ / "pids";
  FilePrinter printer(To("|sleep 30 & echo $$ $! > '" + pids.string() + "'; wait"), clock_.Fn());
  EXPECT_EQ(printer.Print(0, 'A'), 144);
  ASSERT_TRUE(Eventually([&] { return ReadAll(pids).find('\n') != std::string::npos; }));
  pid_t shell = 0, sleeper = 0;
  std::istringstream(ReadAll(pids)) >> shell >> sleeper;
  ASSERT_GT(shell, 0);
  ASSERT_GT(sleeper, 0);

  const auto start = steady_clock::now();
  const std::string note = printer.Finish();
  const auto took = steady_clock::now() - start;
  EXPECT_GE(took, FilePrinter::kCommandEndWait);
  EXPECT_LT(took, FilePrinter::kCommandEndWait + 1s) << "the end waited far longer than a second";
  EXPECT_NE(note.find("'sleep 30 & echo"), std::string::npos) << note;
  EXPECT_NE(note.find("ended"), std::string::npos) << note;
  EXPECT_TRUE(Eventually([&] { return Gone(shell) && Gone(sleeper); }))
      << "left running: " << (Gone(shell) ? "" : "the shell ") << (Gone(sleeper) ? "" : "sleep");

  // Once ended, the printer is switched off, and ending it again says nothing.
  EXPECT_EQ(printer.Status(0), 200);
  EXPECT_EQ(printer.Print(0, 'B'), 201);
  EXPECT_EQ(printer.Finish(), "");
}

TEST_F(FilePrinterTest, ClosedPipeIsAnIoErrorAndDoesNotEndTheProgram) {
  struct sigaction before {};
  sigaction(SIGPIPE, nullptr, &before);
  for (const char* target : {"|true", "|exec 0<&-"}) {
    SCOPED_TRACE(target);
    {
      // Found by the status request: the reader has gone.
      FilePrinter printer(To(target), clock_.Fn());
      ASSERT_TRUE(Eventually([&] { return printer.Status(0) == 8; }));
      EXPECT_EQ(printer.Print(0, 'A'), 9);
      EXPECT_EQ(printer.Status(0), 8);
    }
    {
      // Found by writing into the pipe: the write fails instead of raising
      // a signal that ends the process.
      FilePrinter printer(To(target), clock_.Fn());
      ASSERT_TRUE(Eventually([&] { return printer.Print(0, 'A') == 9; }));
      EXPECT_EQ(printer.Status(0), 8);
    }
  }
  EXPECT_FALSE(SigpipePending());
  struct sigaction after {};
  sigaction(SIGPIPE, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler) << "the process's SIGPIPE handling changed";
}

TEST_F(FilePrinterTest, CommandIsStartedAgainOnceItCanRead) {
  const fs::path flag = dir_ / "ready";
  const fs::path out = dir_ / "spool.txt";
  {
    // The command reads only when the flag file exists; without it, it exits.
    FilePrinter printer(To("|[ -e '" + flag.string() + "' ] && exec cat > '" + out.string() + "'"),
                        clock_.Fn());
    ASSERT_TRUE(Eventually([&] { return printer.Status(0) == 8; }));
    WriteAll(flag, "");
    EXPECT_EQ(printer.Status(0), 8);  // still the same condition
    clock_.Pass(FilePrinter::kCommandRest);
    EXPECT_EQ(printer.Status(0), 144);
    EXPECT_EQ(printer.Print(0, 'X'), 144);
  }
  EXPECT_EQ(ReadAll(out), "X");
}

TEST_F(FilePrinterTest, CommandThatCannotReadFailsWhileCallsKeepComing) {
  // Each start of the command leaves a line in the log, and none reads:
  // one exits at once, one closes its input and lives on, one does not exist.
  const fs::path log = dir_ / "starts";
  const std::string note = "echo >> '" + log.string() + "'; ";
  const std::string targets[] = {
      "|" + note + "false",
      "|" + note + "exec 0<&-; sleep 1",
      "|" + note + "vp-no-such-command-here",
  };
  for (const std::string& target : targets) {
    SCOPED_TRACE(target);
    fs::remove(log);
    const auto starts = [&] {
      const std::string lines = ReadAll(log);
      return std::count(lines.begin(), lines.end(), '\n');
    };
    FilePrinter printer(To(target), clock_.Fn());
    ASSERT_TRUE(Eventually([&] { return printer.Status(0) == 8 && starts() == 1; }));
    // A status window polling for ESC: calls come all the time, for many
    // retry intervals, and the failure stands without a new start.
    for (int i = 0; i < 12; ++i) {
      clock_.Pass(FilePrinter::kCommandRest / 4);
      EXPECT_EQ(printer.Status(0), 8);
      EXPECT_EQ(printer.Print(0, 'A'), 9);
    }
    clock_.Pass(FilePrinter::kCommandRest - std::chrono::milliseconds(1));
    EXPECT_EQ(printer.Status(0), 8) << "a pause just short of the rest";
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(starts(), 1);
    // The printer left alone for the rest: the next call starts it anew.
    clock_.Pass(FilePrinter::kCommandRest);
    printer.Status(0);
    EXPECT_TRUE(Eventually([&] { return starts() == 2; }));
    EXPECT_TRUE(Eventually([&] { return printer.Status(0) == 8; }));
  }
}

TEST_F(FilePrinterTest, FileDeletedOrReplacedUnderThePrinterIsOpenedAnew) {
  const fs::path file = dir_ / "LPT1.TXT";
  const fs::path moved = dir_ / "moved.txt";
  struct Case {
    const char* what;
    std::function<void()> change;
  } cases[] = {
      {"deleted", [&] { fs::remove(file); }},
      {"renamed", [&] { fs::rename(file, moved); }},
      {"replaced",
       [&] {
         WriteAll(moved, "new:");
         fs::rename(moved, file);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(file);
    fs::remove(moved);
    FilePrinter printer(To(file.string(), PrinterEncoding::kCp866), clock_.Fn());
    PrintAll(printer, "A");
    c.change();
    // The name is looked at only now and then, not for every character.
    clock_.Pass(FilePrinter::kRetryInterval - std::chrono::milliseconds(1));
    PrintAll(printer, "B");
    clock_.Pass(std::chrono::milliseconds(1));
    PrintAll(printer, "C");
    EXPECT_EQ(ReadAll(file), std::string(c.what) == "replaced" ? "new:C" : "C");
    if (std::string(c.what) == "renamed") {
      EXPECT_EQ(ReadAll(moved), "AB");
    }
  }
  // Left in place, the file is simply appended to.
  fs::remove(file);
  FilePrinter printer(To(file.string(), PrinterEncoding::kCp866), clock_.Fn());
  for (const char ch : std::string("xyz")) {
    PrintAll(printer, std::string(1, ch));
    clock_.Pass(FilePrinter::kRetryInterval);
  }
  EXPECT_EQ(ReadAll(file), "xyz");
}

TEST_F(FilePrinterTest, FileSizeLimitIsAFullDiskAndNoSignal) {
  // Run in a child: the limit and a stray SIGXFSZ (its default action ends
  // the process with a core) must not touch the test runner.
  const fs::path file = dir_ / "out.txt";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit limit{3, 3};
    setrlimit(RLIMIT_FSIZE, &limit);
    FilePrinter printer(To(file.string(), PrinterEncoding::kCp866), clock_.Fn());
    bool ok = printer.Print(0, 'A') == 144 && printer.Print(0, 'B') == 144 &&
              printer.Print(0, 'C') == 144;
    ok = ok && printer.Print(0, 'D') == 57 && printer.Status(0) == 56;
    sigset_t pending;
    sigpending(&pending);
    ok = ok && sigismember(&pending, SIGXFSZ) == 0;
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(ReadAll(file), "ABC");
}

TEST_F(FilePrinterTest, FileSizeLimitTakesACharacterWholeOrNotAtAll) {
  // A character whose bytes do not all fit under the limit is refused as
  // out of paper and none of it is written; a shorter one that fits, once
  // the condition has rested, still is. Each case runs in a child, since the
  // limit is the process's, with SIGXFSZ ignored as a shell may leave it.
  struct Case {
    rlim_t limit;
    PrinterEncoding encoding;
    std::string text;  // CP866
    std::vector<int> results;
    std::string file;
  } cases[] = {
      {5, PrinterEncoding::kUtf8, "ЯЯЯ"_cp, {144, 144, 57}, "ЯЯ"},
      {5, PrinterEncoding::kUtf8, "A││B"_cp, {144, 144, 57, 144}, "A│B"},
      {2, PrinterEncoding::kCp866, "ЯЯЯ"_cp, {144, 144, 57}, "\x9f\x9f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path file = dir_ / "out.txt";
    fs::remove(file);
    int results[2];
    ASSERT_EQ(pipe(results), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(results[0]);
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{c.limit, c.limit};
      setrlimit(RLIMIT_FSIZE, &limit);
      {
        FilePrinter printer(To(file.string(), c.encoding), clock_.Fn());
        for (const char ch : c.text) {
          const uint8_t result = printer.Print(0, static_cast<uint8_t>(ch));
          if (write(results[1], &result, 1) != 1) _exit(2);
          if (result != 144) clock_.Pass(FilePrinter::kRetryInterval);
        }
      }
      _exit(0);
    }
    close(results[1]);
    std::vector<int> got;
    uint8_t result = 0;
    while (read(results[0], &result, 1) == 1) got.push_back(result);
    close(results[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(got, c.results);
    EXPECT_EQ(ReadAll(file), c.file);
  }
}

TEST_F(FilePrinterTest, PrintRunsOnOneFileTakeTurns) {
  // Two printers on one file, as two programs have them: a run holds the
  // file until its printer has been left alone for the rest, and the other
  // printer is busy meanwhile, then prints its own run after it.
  const fs::path file = dir_ / "LPT1.TXT";
  ManualClock other_clock;
  FilePrinter first(To(file.string(), PrinterEncoding::kCp866), clock_.Fn());
  FilePrinter second(To(file.string(), PrinterEncoding::kCp866), other_clock.Fn());
  EXPECT_EQ(first.Status(0), 144);
  PrintAll(first, "a1\r\n");
  EXPECT_EQ(second.Status(0), 16);
  EXPECT_EQ(second.Print(0, 'b'), 17);
  // Calls that come within the rest keep the run going, however long the
  // real time between them.
  clock_.Pass(FilePrinter::kRunRest - 1ms);
  PrintAll(first, "a2\r\n");
  clock_.Pass(FilePrinter::kRunRest - 1ms);
  std::this_thread::sleep_for(FilePrinter::kRunRest + 50ms);
  EXPECT_EQ(second.Status(0), 16);
  clock_.Pass(1ms);
  ASSERT_TRUE(Eventually([&] { return second.Status(0) == 144; }));
  PrintAll(second, "b1\r\n");
  EXPECT_EQ(first.Status(0), 16);
  EXPECT_EQ(first.Print(0, 'a'), 17);
  EXPECT_EQ(ReadAll(file), "a1\r\na2\r\nb1\r\n");
  // A printer that ends gives its run up at once.
  second.Finish();
  EXPECT_EQ(first.Status(0), 144);
}

TEST_F(FilePrinterTest, TwoProgramsPrintingAtOnceDoNotMixTheirLines) {
  // Two processes print many lines to one file at the same moment, each as
  // the printing program does: it waits while the printer is busy and sends
  // a refused character again.
  const fs::path file = dir_ / "LPT1.TXT";
  constexpr int kLines = 500;
  constexpr size_t kWidth = 40;
  int start[2];
  ASSERT_EQ(pipe(start), 0);
  std::vector<pid_t> children;
  for (const char letter : {'a', 'b'}) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(start[1]);
      char go = 0;
      if (read(start[0], &go, 1) != 0) _exit(2);  // both start when the pipe closes
      {
        FilePrinter printer(To(file.string(), PrinterEncoding::kCp866));
        const std::string line = std::string(kWidth, letter) + "\r\n";
        for (int n = 0; n < kLines; ++n) {
          for (const char ch : line) {
            while (printer.Status(0) != 144) std::this_thread::sleep_for(1ms);
            while ((printer.Print(0, static_cast<uint8_t>(ch)) & 1) != 0)
              std::this_thread::sleep_for(1ms);
          }
        }
      }
      _exit(0);
    }
    children.push_back(child);
  }
  close(start[0]);
  close(start[1]);
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  std::map<std::string, int> lines;
  std::istringstream in(ReadAll(file));
  for (std::string line; std::getline(in, line);) ++lines[line];
  const std::map<std::string, int> whole = {{std::string(kWidth, 'a') + "\r", kLines},
                                            {std::string(kWidth, 'b') + "\r", kLines}};
  EXPECT_EQ(lines, whole) << lines.size() << " different lines";
}

TEST(PrinterSettingsTest, ValuesAreCheckedBeforeUse) {
  struct Case {
    const char* target;
    bool accepted;
  } targets[] = {
      {"LPT1.TXT", true}, {"/dev/usb/lp0", true}, {"|lp", true},    {"| lp -d office", true},
      {"", false},        {"|", false},           {"|  \t", false},
  };
  for (const Case& c : targets) {
    SCOPED_TRACE(c.target);
    PrinterSettings settings;
    const std::string error = SetPrinterTarget(settings, c.target);
    EXPECT_EQ(error.empty(), c.accepted) << error;
    EXPECT_EQ(settings.target, c.accepted ? c.target : "LPT1.TXT");
  }
  PrinterSettings settings;
  EXPECT_FALSE(SetPrinterTarget(settings, std::string_view("a\0b", 3)).empty());

  struct EncodingCase {
    const char* value;
    bool accepted;
    PrinterEncoding result;
  } encodings[] = {
      {"cp866", true, PrinterEncoding::kCp866}, {"UTF-8", true, PrinterEncoding::kUtf8},
      {"utf8", true, PrinterEncoding::kUtf8},   {"koi8-r", false, PrinterEncoding::kUtf8},
      {"", false, PrinterEncoding::kUtf8},
  };
  for (const EncodingCase& c : encodings) {
    SCOPED_TRACE(c.value);
    PrinterSettings s;
    // Start from the other encoding, so that an accepted value shows.
    s.encoding =
        c.result == PrinterEncoding::kUtf8 ? PrinterEncoding::kCp866 : PrinterEncoding::kUtf8;
    const PrinterEncoding before = s.encoding;
    const std::string error = SetPrinterEncoding(s, c.value);
    EXPECT_EQ(error.empty(), c.accepted) << error;
    EXPECT_EQ(s.encoding, c.accepted ? c.result : before);
  }
  EXPECT_NE(SetPrinterEncoding(settings, "latin1").find("latin1"), std::string::npos);
}

}  // namespace
}  // namespace vp::platform

// Documentation files that are not what the viewer expects: huge, binary,
// one endless line, a directory, a FIFO, a file whose reads fail. The
// viewer must show what it can, never block, and give the main menu back
// exactly as it was; only a failing end-of-file test stops the program, with
// the run-time error of the failed read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <random>
#include <string>

#include <vendaris/platform/cp866.h>
#include <vendaris/platform/dos.h>
#include "demo/runtime_error.h"
#include "fixture.h"
#include "tests/support/demo_run.h"

namespace vp::robustness {
namespace {

namespace fs = std::filesystem;

constexpr int kVendarisDoc = 6;
constexpr int kExit = 8;

enum class Outcome { kPages, kNotice, kRunTimeError };

struct DocFault {
  const char* name;
  std::function<void(const TempFolder&)> make;
  Outcome outcome;
  int pages = 0;                     // pages expected before the viewer closes (kPages)
  int esc_after = 1 << 20;           // ESC after this many pages
  const char* first_line = nullptr;  // the first page's first line, from column 5 of row 10
};

void PrintTo(const DocFault& f, std::ostream* os) { *os << f.name; }

std::string FirstPage() {
  std::string s;
  for (int i = 1; i <= 13; ++i) s += "Line " + std::to_string(i) + " of the first page\r\n";
  return s + "@\r\n";
}

void MakeHuge(const TempFolder& dir) {
  // Five GiB: a first page, then a hole that reads as zero bytes.
  dir.Write("VENDARIS.DOC", FirstPage());
  ASSERT_EQ(::truncate((dir / "VENDARIS.DOC").c_str(), 5LL << 30), 0);
}

void MakeBinary(const TempFolder& dir) {
  std::mt19937 rng(866);
  std::string bytes(static_cast<size_t>(CutDown(256, 32)) * 1024, '\0');
  for (auto& b : bytes) {
    b = static_cast<char>(rng() & 0xFF);
    if (b == '\x1a') b = '\x1b';  // 1Ah would end the file early
  }
  dir.Write("VENDARIS.DOC", bytes);
}

void MakeOneLine(const TempFolder& dir) {
  std::string bytes(static_cast<size_t>(CutDown(4096, 256)) * 1024, ' ');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('A' + i % 26);
  dir.Write("VENDARIS.DOC", bytes);
}

void MakeDirectory(const TempFolder& dir) { fs::create_directory(dir / "VENDARIS.DOC"); }

void MakeFifo(const TempFolder& dir) {
  ASSERT_EQ(::mkfifo((dir / "VENDARIS.DOC").c_str(), 0644), 0);
}

void MakeReadError(const TempFolder& dir) {
  // A regular file to stat and open whose first read fails in the kernel
  // (EIO: address 0 of the reading process is not mapped).
  fs::create_symlink("/proc/self/mem", dir / "VENDARIS.DOC");
}

const DocFault kFaults[] = {
    {"Huge", MakeHuge, Outcome::kPages, 1, 1, "Line 1 of the first page"},
    {"Binary", MakeBinary, Outcome::kPages, 0},
    {"NoLineEnds", MakeOneLine, Outcome::kPages, 1, 1 << 20, "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEF"},
    {"Directory", MakeDirectory, Outcome::kNotice},
    {"Fifo", MakeFifo, Outcome::kNotice},
    {"ReadError", MakeReadError, Outcome::kRunTimeError},
};

class BadDocument : public ::testing::TestWithParam<DocFault> {};

TEST_P(BadDocument, ViewerCopesAndGivesTheMenuBack) {
  const DocFault& fault = GetParam();
  TempFolder dir(TempFolder::kEnter);
  fault.make(dir);

  DemoRun run;
  ScreenImage before;
  int pages = 0;
  int notices = 0;
  bool back = false;
  DemoRun::Step watch = [&](HeadlessMachine& m) {
    if (OnScreen(m, "Нажмите любую клавишу для продолжения или ESC - возврат")) {
      if (++pages == 1 && fault.first_line != nullptr) {
        EXPECT_EQ(m.Text(5, 10, static_cast<int>(std::string_view(fault.first_line).size())),
                  fault.first_line);
      }
      m.Key(pages >= fault.esc_after ? kEsc : ' ');
      run.Then(watch);
    } else if (OnScreen(m, "Нет файла VENDARIS.DOC")) {
      ++notices;
      m.Key(' ');
      run.Then(watch);
    } else if (run.AtMainMenu()) {
      back = true;
      EXPECT_EQ(Capture(m), before) << "the screen under the viewer was not put back";
      run.ChooseNow(m, kExit);
    } else {
      ADD_FAILURE() << "unexpected screen:\n" << m.Screen();
    }
  };
  // The highlight goes to the command first, so that the screen before it
  // runs is the screen it must leave behind.
  run.Then([&](HeadlessMachine& m) {
    for (int i = 1; i < kVendarisDoc; ++i) m.Special(kRight);
  });
  run.Then([&](HeadlessMachine& m) {
    before = Capture(m);
    m.Key(kEnter);
    run.Then(watch);
  });
  const DemoRun::Result r = run.RunToEnd();
  ASSERT_TRUE(r.error.empty()) << r.error;

  switch (fault.outcome) {
    case Outcome::kPages:
      EXPECT_EQ(r.exit_code, 0);
      EXPECT_TRUE(back);
      EXPECT_EQ(notices, 0);
      if (fault.pages > 0) {
        EXPECT_EQ(pages, fault.pages);
      } else {
        EXPECT_GT(pages, 1);
      }
      break;
    case Outcome::kNotice:
      EXPECT_EQ(r.exit_code, 0);
      EXPECT_TRUE(back);
      EXPECT_EQ(notices, 1);
      EXPECT_EQ(pages, 0);
      break;
    case Outcome::kRunTimeError:
      EXPECT_EQ(r.exit_code, platform::kDosReadFault);
      EXPECT_FALSE(back);
      EXPECT_NE(
          run.machine().crt().transcript().find(demo::RunTimeErrorText(platform::kDosReadFault)),
          std::string::npos)
          << run.machine().crt().transcript();
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(Documents, BadDocument, ::testing::ValuesIn(kFaults),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace vp::robustness

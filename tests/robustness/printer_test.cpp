// The ПРИНТЕР command on printer targets that fail for real: a file in a
// folder that does not exist, a full disk (/dev/full), a command that goes
// away without reading. The status window must say why, ESC must end the
// printing, and the program must go on with the screen as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include <vendaris/devices/printer.h>
#include <vendaris/host/file_printer.h>
#include <vendaris/windows/vendaris.h>
#include "fixture.h"
#include "tests/support/demo_run.h"

namespace vp::robustness {
namespace {

namespace fs = std::filesystem;

constexpr int kPrinterCommand = 5;
constexpr int kExit = 8;

struct PrinterFault {
  const char* name;
  std::string target;  // "@" stands for the test's folder
  const char* message;
  const char* second_line;  // nullptr when the message has none
};

void PrintTo(const PrinterFault& f, std::ostream* os) { *os << f.name; }

const PrinterFault kFaults[] = {
    {"MissingFolder", "@/no/such/folder/LPT1.TXT", "Включите принтер", nullptr},
    {"DiskFull", "/dev/full", "Нет бумаги", nullptr},
    {"ReaderGone", "|exec true", "Сбой принтера", "Ошибка # "},
};

class FailingPrinter : public ::testing::TestWithParam<PrinterFault> {};

TEST_P(FailingPrinter, StatusWindowSaysWhyAndEscGoesBack) {
  const PrinterFault& fault = GetParam();
  TempFolder dir(TempFolder::kEnter);
  platform::PrinterSettings settings;
  settings.target = fault.target;
  if (settings.target.front() == '@')
    settings.target = dir.path().string() + fault.target.substr(1);
  platform::FilePrinter printer(settings);

  DemoRun run(&printer);
  ScreenImage before;
  int attempts = 0;
  bool failed = false;
  // A command may take the first text into its pipe before it has ended;
  // the command is run again until the reader's absence shows.
  DemoRun::Step watch = [&](HeadlessMachine& m) {
    if (run.AtMainMenu() && !failed && attempts < 5) {
      ++attempts;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      m.Key(kEnter);  // ПРИНТЕР again
      run.Then(watch);
      return;
    }
    ASSERT_FALSE(run.AtMainMenu()) << "printed " << attempts << " times without a failure";
    EXPECT_TRUE(OnScreen(m, fault.message)) << m.Screen();
    if (fault.second_line != nullptr) {
      EXPECT_TRUE(OnScreen(m, fault.second_line)) << m.Screen();
    }
    failed = true;
    m.Key(kEsc);
    run.Then([&](HeadlessMachine& machine) {
      EXPECT_TRUE(run.AtMainMenu()) << machine.Screen();
      EXPECT_EQ(Capture(machine), before);
      run.ChooseNow(machine, kExit);
    });
  };
  run.Then([](HeadlessMachine& m) {
    for (int i = 1; i < kPrinterCommand; ++i) m.Special(kRight);
  });
  run.Then([&](HeadlessMachine& m) {
    before = Capture(m);
    ++attempts;
    m.Key(kEnter);
    run.Then(watch);
  });
  const auto r = run.RunToEnd();
  ASSERT_TRUE(r.error.empty()) << r.error;
  EXPECT_TRUE(failed);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_FALSE(fs::exists(dir / "no")) << "a missing folder must not be created";
}

INSTANTIATE_TEST_SUITE_P(Targets, FailingPrinter, ::testing::ValuesIn(kFaults),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// A printer that refuses every character with the same status keeps
// PrintChar sending; the key that ends it must still be seen (the machine
// once spun here without ever reaching the key's time).
TEST(PrintCharRefused, OverAndOverStillSeesEsc) {
  HeadlessMachine m;
  Vendaris w(m.platform());
  m.PrintResults({57});
  m.KeyAt(5000, kEsc);
  bool aborted = false;
  alarm(20);  // a spin ends the test program rather than the whole run
  PrintChar(w, 'A', aborted);
  alarm(0);
  EXPECT_TRUE(aborted);
  EXPECT_EQ(m.printed(), "");
  EXPECT_GE(m.now_ms(), 5000u);
}

}  // namespace
}  // namespace vp::robustness

/*
 * Runs the demonstration program on a headless machine under the control of a queue of steps.
 * Whenever the machine goes idle, its handler takes the front step and runs it, so the keys typed
 * by one step are used up before the next looks at the screen. With the queue empty the handler
 * throws, which unwinds the program back into Run, and Run turns each way of ending into its own
 * field of the result.
 */
#include "program_run.h"

#include <exception>

#include "platform/cp866.h"

namespace vp::robustness {
namespace {

// Thrown by the idle handler after the last step.
struct Stop {};

platform::Platform WithPrinter(platform::Platform pc, platform::PrinterBios* printer) {
  if (printer == nullptr) return pc;
  return {pc.crt, pc.video, pc.mouse, *printer, pc.dos};
}

}  // namespace

std::string ScreenBytes(const HeadlessMachine& m) {
  std::string s;
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) {
      s += static_cast<char>(m.Char(col, row));
      s += static_cast<char>(m.Attr(col, row));
    }
  return s;
}

bool OnScreen(const HeadlessMachine& m, std::string_view utf8) {
  // The screen holds CP866 bytes, so the text is converted once and compared byte for byte, row by
  // row; text broken over two rows is not found.
  const std::string wanted = Utf8ToCp866(utf8);
  for (int row = 1; row <= 25; ++row) {
    std::string line;
    for (int col = 1; col <= 80; ++col) line += static_cast<char>(m.Char(col, row));
    if (line.find(wanted) != std::string::npos) return true;
  }
  return false;
}

ProgramRun::ProgramRun(platform::PrinterBios* printer)
    : program_(std::make_unique<demo::DemoProgram>(WithPrinter(m_.platform(), printer))) {
  m_.OnIdle([this](HeadlessMachine& m) {
    if (steps_.empty()) throw Stop{};
    Step step = std::move(steps_.front());
    // The step leaves the queue before it runs, because it may call Then itself.
    steps_.pop_front();
    step(m);
  });
}

ProgramRun& ProgramRun::Then(Step step) {
  steps_.push_back(std::move(step));
  return *this;
}

bool ProgramRun::AtMainMenu() {
  auto& w = program_->windows();
  return w.windows_in_slot(1) == 1 && w.windows_in_slot(2) == 1 && w.windows_in_slot(3) == 0 &&
         w.current_slot() == 2 && w.snapshot_depth() == 0 && program_->menus().current_menu() == 1;
}

void ProgramRun::ChooseNow(HeadlessMachine& m, int command) {
  const int from = program_->chosen_item();
  // The menu wraps: from item 5 to 8 takes 3 moves, from 8 to 1 takes (1 - 8 + 8) % 8 = 1.
  for (int i = 0; i < (command - from + 8) % 8; ++i) m.Special(kRight);
  m.Key(kEnter);
}

ProgramRun& ProgramRun::Choose(int command) {
  return Then([this, command](HeadlessMachine& m) {
    if (!AtMainMenu()) throw std::runtime_error("the main menu does not wait for a command");
    ChooseNow(m, command);
  });
}

ProgramRun::Result ProgramRun::Run() {
  Result r;
  try {
    program_->Run();
  } catch (const platform::ProgramExit& e) {
    r.exit_code = e.code;
  } catch (const Stop&) {
    r.stopped = true;
  } catch (const platform::HeadlessStarved& e) {
    r.error = e.what();
  } catch (const std::exception& e) {
    r.error = std::string("exception: ") + e.what();
  }
  return r;
}

}  // namespace vp::robustness

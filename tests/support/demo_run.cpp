/*
 * Runs the demo program on a headless machine, feeding it scripted input and reading its screen
 * back. Steps queue up first, and nothing executes until the program is run. Each time the machine
 * goes idle, the handler takes one step off the queue and lets it act on the machine. Idling with
 * an empty queue throws to unwind the program, which the run reports as stopped rather than
 * exited.
 */
#include "tests/support/demo_run.h"

#include <gtest/gtest.h>

#include <exception>
#include <stdexcept>
#include <vector>

#include <vendaris/platform/cp866.h>
#include <vendaris/platform/keys.h>

namespace vp::testing_support {

namespace {

// The main menu's items stand on screen row 5, from these columns.
constexpr int kMainItemColumns[] = {5, 12, 20, 31, 39, 49, 60, 69};
constexpr int kMainMenuRow = 5;
constexpr uint8_t kHighlightAttr = 0x4E;  // yellow on red

// Thrown by the idle handler when the program waits after the last step.
struct Stop {};

platform::Platform WithPrinter(platform::Platform pc, platform::PrinterBios* printer) {
  if (printer == nullptr) return pc;
  return {pc.crt, pc.video, pc.mouse, *printer, pc.dos, pc.checks};
}

}  // namespace

DemoRun::DemoRun(platform::PrinterBios* printer)
    : program_(std::make_unique<demo::DemoProgram>(WithPrinter(m_.platform(), printer))) {
  m_.OnIdle([this](HeadlessMachine& m) {
    if (steps_.empty()) throw Stop{};
    // The step leaves the queue before it runs, so a step that throws is not counted among the
    // steps left.
    Step step = std::move(steps_.front());
    steps_.pop_front();
    step(m);
  });
}

DemoRun& DemoRun::Then(Step step) {
  steps_.push_back(std::move(step));
  return *this;
}

// Slots 1 and 2 must hold one window each, with slot 2 current, so an open submenu or a saved
// snapshot makes this false.
bool DemoRun::AtMainMenu() {
  auto& w = program_->windows();
  return w.windows_in_slot(1) == 1 && w.windows_in_slot(2) == 1 && w.windows_in_slot(3) == 0 &&
         w.current_slot() == 2 && w.snapshot_depth() == 0 && program_->menus().current_menu() == 1;
}

void DemoRun::ChooseNow(HeadlessMachine& m, int command) {
  using namespace platform::typing;
  EXPECT_TRUE(AtMainMenu()) << "the main menu does not wait for a command; screen:\n" << m.Screen();
  const int from = program_->chosen_item();
  // Moves right only, wrapping past item 8: from item 7 to command 2 is (2 - 7 + 8) % 8 = 3
  // presses, through 8 and 1. If the item is already chosen, only Enter is typed.
  std::vector<Key> typed(static_cast<size_t>((command - from + 8) % 8), Special(keys::kRight));
  typed.push_back({keys::kEnter});
  Type(m, typed);
}

DemoRun& DemoRun::Choose(int command) {
  return Then([this, command](HeadlessMachine& m) {
    // Checked when the step runs, not when it is queued. Throwing ends the run here, where the
    // expectation in ChooseNow would record a failure and type anyway.
    if (!AtMainMenu())
      throw std::runtime_error("the main menu does not wait for a command; screen:\n" + m.Screen());
    ChooseNow(m, command);
  });
}

DemoRun::Result DemoRun::RunToEnd() {
  Result r;
  try {
    program_->Run();
  } catch (const platform::ProgramExit& e) {
    r.exit_code = e.code;
  } catch (const Stop&) {
    // Stop does not derive from std::exception, so it needs its own handler.
    r.stopped = true;
  } catch (const platform::HeadlessStarved& e) {
    r.error = e.what();
  } catch (const std::exception& e) {
    r.error = std::string("exception: ") + e.what();
  }
  return r;
}

// Only a program exit yields a value; the other endings add a test failure and return nullopt.
std::optional<int> DemoRun::Run() {
  const Result r = RunToEnd();
  if (r.exit_code) {
    EXPECT_EQ(steps_.size(), 0u) << "the program ended before its last steps; screen:\n"
                                 << m_.Screen();
  } else if (r.stopped) {
    ADD_FAILURE() << "the program waits for input after the last step; screen:\n" << m_.Screen();
  } else {
    ADD_FAILURE() << r.error << " (" << steps_.size() << " steps left); screen:\n" << m_.Screen();
  }
  return r.exit_code;
}

// Clears the cursor fields so that comparing two captures ignores the cursor.
ScreenImage Capture(const HeadlessMachine& m) {
  ScreenImage img = m.Snapshot();
  img.cursor_col = img.cursor_row = 0;
  img.cursor_visible = false;
  return img;
}

// Items count from 1 to 8; the index is not checked.
int MainItemColumn(int item) { return kMainItemColumns[item - 1]; }

int HighlightedMainItem(const HeadlessMachine& m) {
  for (int item = 1; item <= 8; ++item)
    if (m.Attr(MainItemColumn(item), kMainMenuRow) == kHighlightAttr) return item;
  return 0;
}

// CP866 has one byte per cell, so a match at offset 4 means column 5. Text that continues on the
// next row is not found.
int FindOnRow(const HeadlessMachine& m, int row, std::string_view utf8) {
  const std::string wanted = Utf8ToCp866(utf8);
  std::string line;
  for (int col = 1; col <= 80; ++col) line += static_cast<char>(m.Char(col, row));
  const size_t at = line.find(wanted);
  return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
}

bool OnScreen(const HeadlessMachine& m, std::string_view utf8) {
  for (int row = 1; row <= 25; ++row)
    if (FindOnRow(m, row, utf8) != 0) return true;
  return false;
}

}  // namespace vp::testing_support

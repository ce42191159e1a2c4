// The whole demonstration program on the headless machine, driven by a queue
// of steps: each step runs when the program next waits for input with
// nothing left to read, looks at the screen and types what comes next. After
// the last step the run stops the next time the program waits.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <vendaris/export/screen_export.h>
#include <vendaris/machines/headless/headless.h>
#include <vendaris/machines/headless/typing.h>
#include <vendaris/platform/printer.h>
#include "demo/program.h"

namespace vp::testing_support {

using platform::HeadlessMachine;

class DemoRun {
 public:
  // printer: a printer service of the test's own in place of the machine's
  // scripted printer.
  explicit DemoRun(platform::PrinterBios* printer = nullptr);
  DemoRun(const DemoRun&) = delete;
  DemoRun& operator=(const DemoRun&) = delete;

  HeadlessMachine& machine() { return m_; }
  demo::DemoProgram& program() { return *program_; }

  using Step = std::function<void(HeadlessMachine&)>;
  // Adds a step for the next time the program waits with nothing to read.
  DemoRun& Then(Step step);
  // A step that checks that the main menu waits for a command, then chooses
  // the command (1..8) as ChooseNow does.
  DemoRun& Choose(int command);
  // Types, as a person does, the keys that move the main menu's highlight to
  // the command and run it (from inside a step).
  void ChooseNow(HeadlessMachine& m, int command);
  // True when the main menu waits for a key with no command open.
  bool AtMainMenu();
  int steps_left() const { return static_cast<int>(steps_.size()); }

  struct Result {
    std::optional<int> exit_code;  // the program ended with this code
    bool stopped = false;          // it waited after the last step
    std::string error;             // it stopped in another way
  };
  // Runs the program until it ends or waits after the last step, and tells
  // how it went; fails no test.
  Result RunToEnd();
  // Runs the program, which must end after its last step: the exit code. A
  // test failure (and nullopt) when it waited after the last step, ended
  // before it or stopped in another way.
  std::optional<int> Run();

 private:
  HeadlessMachine m_;
  std::unique_ptr<demo::DemoProgram> program_;
  std::deque<Step> steps_;
};

// ---- the demonstration program's screen

// The whole screen, characters and attributes (the cursor left out), for
// exact comparisons; a failing EXPECT_EQ prints both screens in colour.
using ScreenImage = platform::VideoSnapshot;
ScreenImage Capture(const HeadlessMachine& m);

// The main menu item (1..8) shown highlighted, or 0 when none is.
int HighlightedMainItem(const HeadlessMachine& m);
// Screen column of a main menu item's first character.
int MainItemColumn(int item);

// Finds a UTF-8 text on a screen row; the column or 0.
int FindOnRow(const HeadlessMachine& m, int row, std::string_view utf8);
// True when the text stands anywhere on the screen.
bool OnScreen(const HeadlessMachine& m, std::string_view utf8);

}  // namespace vp::testing_support

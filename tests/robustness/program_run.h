// The demonstration program on a headless machine, driven by steps: each
// step runs when the program waits for input with nothing left to read.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "demo/program.h"
#include "machines/headless/headless.h"
#include "platform/keys.h"
#include "platform/printer.h"

namespace vp::robustness {

using platform::HeadlessMachine;
using namespace vp::keys;

// The whole screen, characters and attributes.
std::string ScreenBytes(const HeadlessMachine& m);
// True when the UTF-8 text stands anywhere on the screen.
bool OnScreen(const HeadlessMachine& m, std::string_view utf8);

class ProgramRun {
 public:
  // printer: the printer service instead of the machine's scripted one.
  explicit ProgramRun(platform::PrinterBios* printer = nullptr);
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  HeadlessMachine& machine() { return m_; }
  demo::DemoProgram& program() { return *program_; }

  using Step = std::function<void(HeadlessMachine&)>;
  ProgramRun& Then(Step step);
  // A step that walks the main menu's highlight to the command and enters it.
  ProgramRun& Choose(int command);
  // Types the keys for Choose at once (from inside a step).
  void ChooseNow(HeadlessMachine& m, int command);
  // True when the main menu waits for a key with no command open.
  bool AtMainMenu();

  struct Result {
    std::optional<int> exit_code;  // the program ended with this code
    bool stopped = false;          // it waited after the last step
    std::string error;             // it stopped in another way
  };
  Result Run();

 private:
  HeadlessMachine m_;
  std::unique_ptr<demo::DemoProgram> program_;
  std::deque<Step> steps_;
};

}  // namespace vp::robustness

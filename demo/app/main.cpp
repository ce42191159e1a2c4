// vpdemo: the demonstration program of the window package Vendaris and the
// menu package Pelkan, on the emulated PC in a real terminal.
#include <iostream>
#include <string>
#include <vector>

#include "demo/options.h"
#include "demo/program.h"
#include "platform/file_printer.h"
#include "platform/terminal/terminal.h"

namespace {

constexpr int kExitUsage = vp::platform::TerminalMachine::kExitUsage;

int Fail(const std::string& why) {
  std::cerr << "vpdemo: " << why << "\n";
  return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  using vp::demo::CommandLineAction;
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const vp::demo::CommandLine command_line = vp::demo::ParseCommandLine(args);
  switch (command_line.action) {
    case CommandLineAction::kHelp:
      std::cout << vp::demo::HelpText();
      return 0;
    case CommandLineAction::kVersion:
      std::cout << vp::demo::VersionText();
      return 0;
    case CommandLineAction::kError:
      return Fail(command_line.error);
    case CommandLineAction::kRun:
      break;
  }
  const vp::demo::DemoOptions& options = command_line.options;

  // Everything that can be refused is refused before the screen is touched.
  if (std::string why = vp::platform::TerminalMachine::CheckTerminal(); !why.empty())
    return Fail(why);
  if (std::string why = vp::demo::CheckDemoFile(options); !why.empty()) return Fail(why);

  vp::platform::FilePrinter printer(options.printer);
  vp::platform::TerminalMachine machine({.fast = options.fast, .mono = options.mono}, printer);
  std::string demo_error;
  const int code = machine.Run([&](vp::platform::Platform& pc) {
    vp::demo::DemoProgram program(pc);
    demo_error = vp::demo::StartDemoMode(program.def(), options);
    if (!demo_error.empty()) return kExitUsage;
    program.Run();  // ends by ProgramExit, which the machine turns into the code
  });
  if (!demo_error.empty()) return Fail(demo_error);
  return code;
}

// Demonstration playback on arbitrary files: the whole program on the
// headless machine with DEF playing the input back (no pause between keys).
// Whatever the bytes, the program ends the way DEF ends it: by ВЫХОД (exit
// code 0) or with a demonstration-file error (exit code 1), never otherwise.
// The keyboard read directly (the viewer, the siren, the printer's status
// loop) gets ESC whenever it waits. The start-up's window show, most of a
// run's time, is played only in the runs whose first byte has its low four
// bits set (one in sixteen); the others start without it, which leaves the
// program in the same state.
#include <cstddef>
#include <cstdint>
#include <memory>

#include <vendaris/machines/headless/headless.h>
#include "demo/options.h"
#include "demo/program.h"
#include "fuzz_support.h"

namespace {

// Ends a run that keeps the keyboard waiting too often.
struct TooLong {};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const auto folder = vp::fuzz::EnterDocsFolder();
  static vp::fuzz::InputFile input;
  input.Fill(data, size);

  vp::platform::HeadlessMachine m;
  // The printer's mood comes from the last byte, so that its status loop is
  // reached too.
  if (size > 0 && (data[size - 1] & 0x80) != 0) m.PrinterStatuses({data[size - 1]});
  int waits = 0;
  m.OnIdle([&waits](vp::platform::HeadlessMachine& machine) {
    if (++waits > 200) throw TooLong{};
    machine.Key(27);
  });
  auto program = std::make_unique<vp::demo::DemoProgram>(m.platform());
  if (size == 0 || (data[0] & 0x0F) != 0x0F) program->StartWithoutShowForTesting();
  vp::demo::DemoOptions options;
  options.play_file = input.path().string();
  options.playback_delay = 0;
  VP_FUZZ_CHECK(vp::demo::StartDemoMode(program->def(), options).empty());
  try {
    program->Run();
  } catch (const vp::platform::ProgramExit& e) {
    VP_FUZZ_CHECK(e.code == 0 || e.code == 1);
  } catch (const TooLong&) {
  }
  return 0;
}

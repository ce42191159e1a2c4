// The demonstration program on a web page: the same program as vpdemo, on the
// web machine (machines/web). The page script starts a run with vp_web_run
// and gets its exit code when the program has ended; the program's files are
// in the in-memory file system's folder kFolder.
#include <emscripten.h>
#include <unistd.h>

#include <string>

#include <vendaris/machines/web/browser.h>
#include "demo/options.h"
#include "demo/program.h"

namespace {

constexpr const char* kFolder = "/DEMO";
// The recording that the page's self-running demonstration plays back.
constexpr const char* kShownRecording = "/DEMO/SHOW.DEM";
// Where a recording made on the page goes (outside the listed folder).
constexpr const char* kRecordFile = "/tmp/RECORD.DEM";

constexpr int kExitUsage = 2;

}  // namespace

extern "C" {

// flags: bit 0 fast, bit 1 play the shipped recording back, bit 2 record.
// playback_delay_ms < 0 keeps DEF's own delay.
EMSCRIPTEN_KEEPALIVE int vp_web_run(int flags, int playback_delay_ms) {
  vp::demo::DemoOptions options;
  options.fast = (flags & 1) != 0;
  if (flags & 2) {
    options.play_file = kShownRecording;
    if (playback_delay_ms >= 0 && playback_delay_ms <= 65535)
      options.playback_delay = static_cast<uint16_t>(playback_delay_ms);
  } else if (flags & 4) {
    options.record_file = kRecordFile;
  }
  if (chdir(kFolder) != 0) return kExitUsage;
  return vp::platform::web::BrowserSession::Get().Run(
      {.fast = options.fast}, [&](vp::platform::Platform& pc) {
        vp::demo::DemoProgram program(pc);
        if (!vp::demo::StartDemoMode(program.def(), options).empty()) return kExitUsage;
        program.Run();  // ends by ProgramExit, which the machine turns into the code
      });
}

}  // extern "C"

// vpdemo: the demonstration program of the window package Vendaris and the
// menu package Pelkan, on the emulated PC in a real terminal.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <vendaris/export/asciicast.h>
#if VP_HAVE_GIF
#include <vendaris/export/pictures/gif_recording.h>
#endif
#include <vendaris/export/speaker_wave.h>
#include <vendaris/host/file_printer.h>
#include <vendaris/host/internal/held_write.h>
#include <vendaris/machines/terminal/terminal.h>
#include "demo/options.h"
#include "demo/program.h"

namespace {

constexpr int kExitUsage = vp::platform::TerminalMachine::kExitUsage;

int Fail(const std::string& why) {
  std::cerr << "vpdemo: " << why << "\n";
  return kExitUsage;
}

// The folder of an installed vpdemo's documents, or nothing for a program in
// its build tree. An installed program lies in the prefix's bin folder and its
// documents in the prefix's share/vpdemo; the build gives the path from one to
// the other, so a tree installed elsewhere (or unpacked) names its own copy.
std::string InstalledDocs() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  const std::filesystem::path docs = (self.parent_path() / VP_DOCS_FROM_BINDIR).lexically_normal();
  if (!std::filesystem::is_regular_file(docs / "VENDARIS.DOC", ec)) return {};
  std::string text = docs.string();
  if (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

// The monotonic clock of the machine's on_frame and on_speaker, in
// microseconds.
int64_t NowUs() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

vp::platform::SpeakerOutput SpeakerOf(vp::demo::SoundChoice choice) {
  using vp::demo::SoundChoice;
  using vp::platform::SpeakerOutput;
  switch (choice) {
    case SoundChoice::kAuto:
      return SpeakerOutput::kAuto;
    case SoundChoice::kOn:
      return SpeakerOutput::kSound;
    case SoundChoice::kOff:
      return SpeakerOutput::kOff;
    case SoundChoice::kBell:
      break;
  }
  return SpeakerOutput::kBell;
}

// A time into the recording in seconds, to the hundredth.
std::string SecondsText(int64_t us) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld.%02lld", static_cast<long long>(us / 1'000'000),
                static_cast<long long>(us % 1'000'000 / 10'000));
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  using vp::demo::CommandLineAction;
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const vp::demo::CommandLine command_line = vp::demo::ParseCommandLine(args);
  switch (command_line.action) {
    case CommandLineAction::kHelp:
      std::cout << vp::demo::HelpText(InstalledDocs());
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
#if !VP_HAVE_GIF
  if (!options.gif_file.empty())
    return Fail("--gif: this vpdemo was built without GIF pictures (libpng and giflib)");
#endif

  // Everything that can be refused is refused before the screen is touched.
  if (std::string why = vp::platform::TerminalMachine::CheckTerminal(); !why.empty())
    return Fail(why);
  if (std::string why = vp::demo::CheckDemoFile(options); !why.empty()) return Fail(why);

  // --cast: every presented frame of the emulated screen goes to the file.
  // Its writes hold SIGXFSZ back: a size limit or a full disk ends the
  // recording, not the session; the file keeps the whole events written
  // before, and the end of the session tells when and why it stopped.
  vp::platform::HeldFileBuf cast_file;
  std::ostream cast_out(&cast_file);
  std::unique_ptr<vp::platform::AsciicastWriter> cast;
  vp::platform::TerminalSettings settings;
  settings.fast = options.fast;
  settings.mono = options.mono;
  if (!options.cast_file.empty()) {
    if (!cast_file.Open(options.cast_file))
      return Fail("--cast: cannot write " + options.cast_file);
    cast = std::make_unique<vp::platform::AsciicastWriter>(cast_out, std::time(nullptr));
  }
  // --gif: the same frames as an animated GIF, under the same rule: each
  // frame reaches the file whole or not at all, and the file always ends in
  // the GIF's trailer, so what was written before a failure stays a picture.
#if VP_HAVE_GIF
  vp::platform::HeldFileBuf gif_file;
  std::ostream gif_out(&gif_file);
  std::unique_ptr<vp::pictures::GifRecording> gif;
  if (!options.gif_file.empty()) {
    if (!gif_file.Open(options.gif_file)) return Fail("--gif: cannot write " + options.gif_file);
    gif_file.KeepTail(";");
    try {
      gif = std::make_unique<vp::pictures::GifRecording>(
          gif_out, vp::pictures::GifRecordingOptions{.trailer_kept_by_stream = true});
    } catch (const std::exception& e) {
      return Fail(std::string("--gif: ") + e.what());
    }
  }
#endif
  if (cast || !options.gif_file.empty()) {
    settings.on_frame = [&](const vp::platform::VideoAdapter& video, int64_t now_us) {
      const vp::platform::VideoSnapshot screen = vp::platform::Snapshot(video);
      if (cast) cast->Frame(screen, now_us);
#if VP_HAVE_GIF
      if (gif) gif->Frame(screen, now_us);
#endif
    };
  }

  // --sound-file: the speaker as a WAV file from the start of the session,
  // under the same rule as --cast (whole pieces of the wave, a stop told at
  // the end).
  vp::platform::HeldFileBuf sound_file;
  std::ostream sound_out(&sound_file);
  std::unique_ptr<vp::platform::WavRecording> wav;
  settings.speaker = SpeakerOf(options.sound);
  if (!options.sound_file.empty()) {
    if (!sound_file.Open(options.sound_file))
      return Fail("--sound-file: cannot write " + options.sound_file);
    wav = std::make_unique<vp::platform::WavRecording>(
        sound_out, NowUs(), [&sound_file](uint64_t zeros) { return sound_file.Skip(zeros); });
    settings.on_speaker = [&wav](int64_t at_us, uint16_t hz, int64_t until_us) {
      wav->Change(at_us, hz, until_us);
    };
  }

  // The recordings and the printer end with the session, on every way out
  // but a crash (a signal's end too): the cast gets its closing event, the
  // GIF its last screen, held, the WAV file the rest of its wave and its true
  // sizes,
  // a command that does not end when its input closes is ended, and the user
  // is told of either after the terminal has been given back.
  vp::platform::FilePrinter printer(options.printer);
  settings.on_end = [&] {
    if (cast) {
      cast->Finish();
      if (const auto at = cast->stopped_at_us())
        std::cerr << "vpdemo: --cast: recording to " << options.cast_file << " stopped at "
                  << SecondsText(*at) << " s: " << std::strerror(cast_file.error()) << "\n";
    }
#if VP_HAVE_GIF
    if (gif) {
      gif->Finish();
      if (const auto at = gif->stopped_at_us())
        std::cerr << "vpdemo: --gif: recording to " << options.gif_file << " stopped at "
                  << SecondsText(*at) << " s: " << std::strerror(gif_file.error()) << "\n";
    }
#endif
    if (wav) {
      wav->Finish(NowUs());
      if (const auto at = wav->stopped_at_us())
        std::cerr << "vpdemo: --sound-file: recording to " << options.sound_file
                  << " stopped at " << SecondsText(*at) << " s: "
                  << std::strerror(sound_file.error()) << "\n";
      vp::platform::WriteWavSizes(options.sound_file, wav->data_bytes());
    }
    if (const std::string note = printer.Finish(); !note.empty())
      std::cerr << "vpdemo: " << note << "\n";
  };
  vp::platform::TerminalMachine machine(std::move(settings), printer);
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

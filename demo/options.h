// The command line of vpdemo. Without arguments the program runs as it always
// has; the options are settings of the stand-in PC (speed, monochrome screen,
// where the printer's bytes go) and DEF's demonstration modes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <vendaris/host/file_printer.h>
#include <vendaris/input/def.h>

namespace vp::demo {

inline constexpr std::string_view kProgramVersion = "2.0.0";

// Where the PC speaker is heard (--sound).
enum class SoundChoice {
  kAuto,  // the sound device, unless over ssh or none opens: then the terminal's bell
  kOn,    // the sound device, over ssh too; the bell when none opens
  kOff,   // nothing
  kBell,  // the terminal's bell
};

struct DemoOptions {
  bool fast = false;  // no waiting, no delays, no write pacing
  bool mono = false;  // BIOS video mode 7
  platform::PrinterSettings printer;
  std::string record_file;                 // DEF records every key answer into it (DemoMode 1)
  std::string play_file;                   // DEF plays this recording back (DemoMode 2)
  std::optional<uint16_t> playback_delay;  // ms after each key played back
  std::string cast_file;                   // the screen as an asciicast v2 recording
  std::string gif_file;                    // the screen as an animated GIF
  SoundChoice sound = SoundChoice::kAuto;
  std::string sound_file;  // the speaker as a WAV file
};

enum class CommandLineAction { kRun, kHelp, kVersion, kError };

struct CommandLine {
  CommandLineAction action = CommandLineAction::kRun;
  DemoOptions options;
  std::string error;  // one line, for kError
};

// args are the arguments after the program's name. "--name value" and
// "--name=value" are both accepted. --help and --version win over everything
// after them; the first bad argument is the one reported.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// The text of --help. installed_docs is the folder of an installed vpdemo's
// documents (share/vpdemo of its prefix): the text then names it and says how
// to start the program with them; empty, it speaks of the build's make run.
std::string HelpText(std::string_view installed_docs = {});
std::string VersionText();

// Makes sure the demonstration file can be opened as the options ask (created
// for a recording, readable for a playback), before the screen is taken over.
// Returns an empty string or a one-line reason.
std::string CheckDemoFile(const DemoOptions& options);

// Opens DEF's demonstration file and sets its mode and delay. Returns an
// empty string or a one-line reason (then DEF stays in live input).
std::string StartDemoMode(Def& def, const DemoOptions& options);

}  // namespace vp::demo

/*
 * Turns the argument list into a CommandLine, supplies the help and version texts, and opens the
 * file of a recording or a playback. Parsing opens no demonstration file; it only stores names and
 * settings. One helper then serves two callers: CheckDemoFile tries the file and closes it again,
 * so that a bad name can be refused early, and StartDemoMode opens it in the Def and sets the mode
 * for the session. A failure travels as text, in the CommandLine's error from the parser and as a
 * non-empty string from the file functions.
 */
#include "demo/options.h"

#include <charconv>
#include <string_view>

namespace vp::demo {

namespace {

// Splits "--name=value" into its two halves; value is empty without "=".
struct Argument {
  std::string_view name;
  // Keeps "--fast" (no value) apart from "--fast=" (an empty one), which is refused.
  std::optional<std::string_view> value;
};

// Cuts at the first "=" only, so "--printer=a=b" has the value "a=b". An argument that does not
// begin with "--" stays whole. Both halves are views into arg, whose text must outlive them.
Argument Split(std::string_view arg) {
  const size_t eq = arg.find('=');
  if (arg.starts_with("--") && eq != std::string_view::npos)
    return {arg.substr(0, eq), arg.substr(eq + 1)};
  return {arg, std::nullopt};
}

// Opens file as the options ask: created for a recording (mode 1), opened for
// reading for a playback (mode 2); mode 0 and nothing opened without either.
// Returns an empty string or a one-line reason.
std::string OpenDemoFile(platform::ByteFile& file, const DemoOptions& options, uint8_t& mode) {
  // A failed open returns with mode still 0, since 1 and 2 are set only after success.
  mode = 0;
  if (!options.record_file.empty()) {
    if (file.Create(options.record_file) != platform::kDosOk)
      return "--record: cannot create " + options.record_file;
    mode = 1;
  } else if (!options.play_file.empty()) {
    if (file.OpenRead(options.play_file) != platform::kDosOk)
      return "--play: cannot read " + options.play_file;
    mode = 2;
  }
  return {};
}

// Starts from a fresh CommandLine, so the options read before the mistake are dropped.
CommandLine Error(std::string message) {
  CommandLine cl;
  cl.action = CommandLineAction::kError;
  cl.error = std::move(message);
  return cl;
}

}  // namespace

// Reads from left to right and returns at the first mistake, --help or --version, whichever comes
// first; later arguments are then not looked at, nor are the combination checks after the loop
// made. A repeated file or sound option replaces the earlier one: "--sound on --sound off" leaves
// the sound off.
CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine cl;
  DemoOptions& o = cl.options;
  for (size_t i = 0; i < args.size(); ++i) {
    const Argument arg = Split(args[i]);
    const std::string name(arg.name);
    // An option that takes a value must be named here as well as in the chain below. Left out
    // here, its "=value" form would be refused and its branch would see an empty value.
    const bool takes_value = name == "--printer" || name == "--printer-encoding" ||
                             name == "--record" || name == "--play" || name == "--playback-delay" ||
                             name == "--cast" || name == "--gif" || name == "--sound" ||
                             name == "--sound-file";

    if (!takes_value && arg.value) return Error("option " + name + " takes no value");
    std::string value;
    if (takes_value) {
      if (arg.value) {
        value = std::string(*arg.value);
      } else if (i + 1 < args.size()) {
        // The next argument is the value whatever it looks like, so "--cast --fast" names a file
        // "--fast". Advancing i keeps the loop from reading it again as an option.
        value = args[++i];
      } else {
        return Error("option " + name + " needs a value");
      }
    }

    if (name == "--help" || name == "-h") {
      cl.action = CommandLineAction::kHelp;
      return cl;
    } else if (name == "--version") {
      cl.action = CommandLineAction::kVersion;
      return cl;
    } else if (name == "--fast") {
      o.fast = true;
    } else if (name == "--mono") {
      o.mono = true;
    } else if (name == "--printer") {
      if (std::string why = platform::SetPrinterTarget(o.printer, value); !why.empty())
        return Error("--printer: " + why);
    } else if (name == "--printer-encoding") {
      if (std::string why = platform::SetPrinterEncoding(o.printer, value); !why.empty())
        return Error("--printer-encoding: " + why);
    } else if (name == "--record" || name == "--play") {
      // An empty name has to be refused here, because OpenDemoFile takes an empty name to mean
      // that the option was not given: "--record=" would run without recording.
      if (value.empty()) return Error(name + " needs a file name");
      (name == "--record" ? o.record_file : o.play_file) = value;
    } else if (name == "--cast") {
      if (value.empty()) return Error("--cast needs a file name");
      o.cast_file = value;
    } else if (name == "--gif") {
      if (value.empty()) return Error("--gif needs a file name");
      o.gif_file = value;
    } else if (name == "--sound") {
      if (value == "auto") {
        o.sound = SoundChoice::kAuto;
      } else if (value == "on") {
        o.sound = SoundChoice::kOn;
      } else if (value == "off") {
        o.sound = SoundChoice::kOff;
      } else if (value == "bell") {
        o.sound = SoundChoice::kBell;
      } else {
        return Error("--sound: '" + value + "' is not one of auto, on, off, bell");
      }
    } else if (name == "--sound-file") {
      if (value.empty()) return Error("--sound-file needs a file name");
      o.sound_file = value;
    } else if (name == "--playback-delay") {
      unsigned ms = 0;
      // The conversion stops at the first character that is no digit, so end must be compared with
      // the end of the value: "350ms" would otherwise pass as 350. A minus sign fails too, as ms
      // is unsigned.
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), ms);
      if (value.empty() || ec != std::errc() || end != value.data() + value.size() || ms > 65535)
        return Error("--playback-delay: '" + value +
                     "' is not a number of milliseconds from 0 to 65535");
      // The range check above makes this cast exact; without it 70000 would become 4464.
      o.playback_delay = static_cast<uint16_t>(ms);
    } else if (name.starts_with("-")) {
      return Error("unknown option " + name + " (see vpdemo --help)");
    } else {
      return Error("unexpected argument '" + name + "' (see vpdemo --help)");
    }
  }
  // The combinations are checked after the loop, so the order in which the options were given does
  // not matter.
  if (!o.record_file.empty() && !o.play_file.empty())
    return Error("--record and --play cannot be used together");
  // Tests whether a delay was given, not whether it is above zero: "--playback-delay 0" without
  // --play is refused as well.
  if (o.playback_delay && o.play_file.empty())
    return Error("--playback-delay is used only with --play");
  if (o.playback_delay && o.fast)
    return Error("--playback-delay cannot be used with --fast, which removes every delay");
  return cl;
}

// Only the advice on where to start the program depends on installed_docs: an empty path gives the
// text for a build tree, any other is shown and used in the sample commands.
std::string HelpText(std::string_view installed_docs) {
  std::string where;
  if (installed_docs.empty()) {
    where = R"(Start it in the folder
that holds VENDARIS.DOC and PELKAN.DOC (make run does): the two
documentation commands open them and ФАЙЛЫ lists that folder.
)";
  } else {
    const std::string docs(installed_docs);
    where = "Start it in a folder\n";
    where += "that holds VENDARIS.DOC and PELKAN.DOC: the two documentation commands\n";
    where += "open them and ФАЙЛЫ lists that folder. The installed copies are in\n";
    where += "  " + docs + "\n";
    where += "and the printer writes LPT1.TXT into the current folder too, so start it\n";
    where += "in a folder of your own:\n";
    where += "  mkdir -p ~/vpdemo && cp " + docs + "/*.DOC ~/vpdemo\n";
    where += "  cd ~/vpdemo && vpdemo\n";
  }
  // The advice continues the line begun here and ends with a line break of its own; the next
  // literal opens with another, which makes the blank line. Options and defaults are plain text,
  // so a change in the parser must be repeated here by hand.
  return R"(Usage: vpdemo [OPTION]...
The demonstration program of the window package Vendaris and the menu
package Pelkan, on an emulated 80x25 PC text screen. )" +
         where + R"(
Without options it shows the DOS program's screens at the period PC's pace;
the printer's bytes go to LPT1.TXT in UTF-8, and the file list shows long
names as DOS names and huge sizes in K, M, G or T. The options are settings
of the emulated PC:
  --fast                   no waiting: no delays and no write pacing
  --mono                   monochrome PC (BIOS video mode 7): the program
                           highlights by colour, so there, as on a real
                           monochrome PC, the menu highlights do not show
  --printer TARGET         where the printer's bytes go: a file (appended to),
                           a device /dev/..., or |COMMAND (default LPT1.TXT)
  --printer-encoding ENC   cp866 or utf-8 (default utf-8)
  --record FILE            record every key answer of the input unit DEF
  --play FILE              play a recording back instead of keyboard and mouse
  --playback-delay MS      pause after each key played back (default 350);
                           not with --fast
  --cast FILE              write the session's 80x25 screen to FILE as an
                           asciicast v2 recording (asciinema play FILE)
  --gif FILE               write the session's screen to FILE as an animated
                           GIF in the PC's font and colours
  --sound WHERE            where the PC speaker is heard: auto (the sound
                           device, the terminal's bell over ssh or without
                           one; the default), on (the sound device, over ssh
                           too), off, or bell (the terminal's bell); with
                           --fast tones take no time and only bells are heard
  --sound-file FILE        write the speaker to FILE as a WAV file (mono,
                           16-bit, 44.1 kHz), its silences included
  --help                   show this text
  --version                show the version

Only what goes through DEF (the menus, the number prompts, the editor, the
file list) is recorded and played back. A recording that reaches a direct key
read (an alarm box's siren, the key wait after a vertical line, the document
viewer, a printer status window) waits there for a live key.

With NO_COLOR set (to anything but nothing), and on a terminal without
colours, the PC keeps its colour screen and its colours are shown as text
attributes alone (reverse, bold, blink), so the highlights still show.

Keys: the arrows move the menu highlight, Enter runs a command, ESC leaves it.
Exit status: 0 after ВЫХОД; 1 demonstration file error; 2 bad command line or
no terminal; 255 playback interrupted by Ctrl-C; 100 and up a run-time error.
)";
}

std::string VersionText() { return "vpdemo " + std::string(kProgramVersion) + "\n"; }

// Makes a trial open with a file object of its own and discards the mode. With --record this
// already creates the file. The result is only a forecast: StartDemoMode opens the file anew and
// can still fail.
std::string CheckDemoFile(const DemoOptions& options) {
  platform::ByteFile file;
  uint8_t mode = 0;
  std::string why = OpenDemoFile(file, options, mode);
  file.Close();
  return why;
}

// Opens the file in def itself and leaves it open for the session, so this must come before the
// program runs. On failure the mode and delay in def stay as they were.
std::string StartDemoMode(Def& def, const DemoOptions& options) {
  uint8_t mode = 0;
  if (std::string why = OpenDemoFile(def.demo_file, options, mode); !why.empty()) return why;
  // Without --record or --play, def keeps the mode it had.
  if (mode != 0) def.demo_mode = mode;
  // Without the option, def's own delay stays in force.
  if (mode == 2 && options.playback_delay) def.playback_delay = *options.playback_delay;
  return {};
}

}  // namespace vp::demo

// The terminal machine: the emulated PC presented in a real terminal. The
// video memory is shown as an 80x25 screen of code page 866 glyphs in the
// PC's colours, terminal keys become PC key codes, the terminal's mouse drives
// the mouse driver and the speaker sounds on the sound device or rings the
// terminal bell (TerminalSettings::speaker). It is the
// real-terminal sibling of the headless machine (machines/headless/headless.h).
//
// Use:
//
//   vp::platform::TerminalMachine machine;              // no printer attached
//   return machine.Run([](vp::platform::Platform& pc) {
//     vp::Session session(pc);                          // the packages start here
//     ...                                               // the program
//     return 0;                                         // or Dos::Exit (ProgramExit)
//   });
//
// For real printer output pass a printer, for example the file printer
// (host/file_printer.h): TerminalMachine machine({}, printer).
//
// Only one terminal machine can run at a time in a process, since it owns the
// terminal and the signals: Run() while another machine's Run() is under way
// throws std::logic_error. Machines may be made and run one after another.
//
// Run() sets up the terminal, calls the program, and gives the terminal back
// as it was on every path: a normal return, Dos::Exit (ProgramExit), heap
// exhaustion, an exception, any catchable signal whose default action ends
// a process, a hang-up of the terminal and a crash signal.
// Then it prints the screen unit's own text output (its transcript: the
// start-up lines, a fatal message) on the normal screen, as a DOS user saw it
// again after the program; a crash prints it from a copy kept for the
// purpose. A terminal without an alternate screen keeps the program's last
// frame instead, with the cursor on the line below the emulated cursor's row.
//
// What Run() returns:
//   the program's result, or the code of its ProgramExit;
//   kExitUsage (2) when there is no terminal to run in (see CheckTerminal),
//     no UTF-8 locale can be had, or terminfo does not know TERM; a one-line
//     message on standard error says why, and the screen is not touched;
//   kExitHeapOverflow (203) when std::bad_alloc reached it: the message
//     "Runtime error 203: heap overflow." follows the transcript;
//   kExitInternalError (70) for any other exception: a one-line message on
//     standard error.
// On SIGINT, SIGTERM, SIGHUP, SIGQUIT and every other signal of the list
// whose role is to end the session (and on a hang-up, taken as SIGHUP; a
// signal ignored when the program started stays ignored) the program is unwound by an exception of
// the machine's own (let it pass: do not swallow exceptions with catch (...)), the terminal is
// restored, the transcript printed, and the signal raised again so that the parent sees it: Run()
// does not return then.
//
// The keyboard: plain keys give their character (ESC 27, Enter 13, Backspace
// 8, Tab 9, Ctrl-letters 1-26), special keys 0 and then the extended code
// (arrows 72/80/75/77, Home 71, End 79, PgUp 73, PgDn 81, Ins 82, Del 83,
// F1-F10 59-68, F11/F12 133/134, and the Shift, Ctrl and Alt codes where the
// terminal reports them). Cyrillic typed on a Russian layout gives its code
// page 866 letter; a character that code page lacks is dropped. Ctrl-C is
// the key 3 (keys::kCtrlC), as on the PC, and does not stop the program: a
// program that has no key of its own to end it should set ctrl_c_ends, under
// which Ctrl-C ends the session as SIGINT does. Ctrl-Z
// suspends the program (the screen is repainted when it resumes in the
// foreground; killed while stopped, it ends without touching the terminal).
// A lone ESC arrives after about 25 ms (the time that tells it from a key
// sequence). Several keys that come in one read while the program polls for
// keys, and pasted text (bracketed paste: line breaks are Enter, a tab a
// blank, control characters dropped), are handed over one at a time, each
// once the program, after taking the one before, has found no key waiting,
// so that no character of them is taken for a special key's extended code, at
// the program's own speed; a key that
// comes meanwhile waits its turn behind them, and one typed during a paste
// ends the paste instead. A paste types at most 4,096 characters: a longer one
// is cut, the terminal's bell rings, and after the
// session a line on standard error tells of it. While the terminal is too
// small and its notice is shown, keys wait and mouse reports are dropped.
//
// The mouse: function 0 reports a driver when the terminal has mouse
// support. Terminal motion moves the pointer by 8 driver units per column and
// per row, the wheel by two rows; function 4 re-centres it. A click between
// two reads of the driver shows as the button held for one read, if that
// read comes within 250 ms. Mouse reports never
// reach the screen unit's key test or key read.
//
// Timing: while the program writes, frames are presented on a 70 Hz refresh
// clock that the first write after a quiet spell starts, and whatever is
// pending is presented when it waits (a key test that finds nothing, a key
// read, a delay, a nap) and when the terminal is given back; only the cells
// that changed are sent. Unless `fast` is set, the video writes cost what
// they cost on a period PC (a positioned write 50 us plus
// 1.5 us a cell, a block copy 10 us plus 0.15 us a cell), so that the explode
// of a full-screen window takes about a quarter of a second, and Delay waits
// for real: a short delay is owed and slept, with the ones after it, when the
// program next looks at the keyboard or the mouse, writes or rings the bell.
// With `fast` a delay is no wait and presents nothing.
// Busy key tests answer at once; only a run of idle polls lets the machine
// nap on the terminal, the naps growing from 10 ms until, after 1.3 s, one
// lasts until input, a signal or a resize comes: a program at rest is not
// woken at all. While the printer's status loop runs a nap lasts at most
// 250 ms, while the program sounds tones or makes delays that take no time
// between its polls (the siren under `fast`) at most a second, and while
// held-back keys wait there is none.
//
// The Platform that platform() returns may be used only inside Run().
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <vendaris/platform/dos.h>
#include <vendaris/platform/platform.h>
#include <vendaris/platform/printer.h>
#include <vendaris/platform/screen_unit.h>
#include <vendaris/platform/video.h>

// The machine's insides, declared outside the exported part below: none of
// them is the library's API.
namespace vp::platform::terminal {
struct Machine;
}  // namespace vp::platform::terminal

#pragma GCC visibility push(default)  // the library's API: exported (popped at the end)

namespace vp::platform {

// Where the PC speaker (the screen unit's tones and the bell of character 7)
// is heard.
enum class SpeakerOutput {
  // The terminal's bell: a tone that starts rings it, a sweep of tones stays
  // one bell, and so does a run of bells.
  kBell,
  // The sound device when one opens and the program does not run over ssh
  // (SSH_CONNECTION or SSH_TTY set), else the terminal's bell.
  kAuto,
  // The sound device, over ssh too; the terminal's bell when none opens.
  kSound,
  // Nothing is heard.
  kOff,
};

struct TerminalSettings {
  // No waiting at all: Delay returns at once and the video writes are not paced.
  bool fast = false;
  // BIOS video mode 7: video memory at B000h, the attributes shown as a
  // monochrome adapter shows them (bright, underlined, reverse, blinking).
  bool mono = false;
  // When the NO_COLOR environment variable is set and not empty, the colours
  // are shown by text attributes alone, as on a terminal without colours
  // (normal, reverse, bold, blink); the emulated PC keeps its colour adapter
  // (video mode 3). False ignores NO_COLOR.
  bool honour_no_color = true;
  // Ctrl-C ends the program as SIGINT does (the program is unwound, the
  // terminal given back, SIGINT raised again: exit status 130 in a shell)
  // instead of reaching it as the key 3 (keys::kCtrlC). Off by default, as on
  // the PC, where programs read Ctrl-C as a key (vpdemo interrupts a playback
  // with it).
  bool ctrl_c_ends = false;
  // The name at the start of the machine's one-line messages; empty for the
  // name the program was started by.
  std::string program_name{};
  // Told of every frame the machine presents, with the time of a monotonic
  // clock in microseconds: the emulated screen, whatever the terminal's size
  // (also while the terminal is too small to show it). vpdemo --cast records
  // the session here.
  std::function<void(const VideoAdapter& video, int64_t now_us)> on_frame = nullptr;
  // Where the speaker is heard. On the sound device it is a square wave at
  // each tone's frequency, every change heard 50 ms (one fixed latency)
  // after its time on the emulated PC's clock, and the bell a beep of a
  // quarter of a second at 896 Hz. A device that does not open, or fails
  // later, gives the terminal's bell, and nothing is said. With `fast`
  // tones take no time, so only the bell is heard: a tone that starts rings
  // it as under kBell (on the sound device too).
  SpeakerOutput speaker = SpeakerOutput::kBell;
  // Told of every change of the speaker, whatever is heard: at `at_us` of
  // the clock of on_frame, on the emulated PC's clock (which runs ahead of
  // it while the program's delays are owed), a tone of `hz` (0: silence)
  // held until the next change, or when `until_us` is later only until then
  // (the bell). With `fast` tones take no time and are not told; the bells
  // are, the one that a tone starting rings too. vpdemo --sound-file records
  // the speaker here.
  std::function<void(int64_t at_us, uint16_t hz, int64_t until_us)> on_speaker = nullptr;
  // Called once the session is over and the terminal has been given back
  // (its transcript printed), on every way out of Run() that took the
  // terminal: a return, ProgramExit, an exception, and a signal or a hang-up
  // that ends the session, before that signal is raised again; not after a
  // crash. vpdemo ends its printer here, and tells on standard error what it
  // had to end.
  std::function<void()> on_end = nullptr;
};

class TerminalMachine {
 public:
  static constexpr int kExitUsage = 2;
  static constexpr int kExitInternalError = 70;
  static constexpr int kExitHeapOverflow = 203;

  // Prepares the emulated PC (video mode 3, or 7 for mono); the terminal is
  // not touched until Run(). The printer is the caller's and must outlive
  // the machine.
  TerminalMachine(TerminalSettings settings, PrinterBios& printer);
  // The same with no printer attached (NoPrinter): the printer's port reads
  // as a printer that is switched off.
  explicit TerminalMachine(TerminalSettings settings = {});
  ~TerminalMachine();
  TerminalMachine(const TerminalMachine&) = delete;
  TerminalMachine& operator=(const TerminalMachine&) = delete;

  Platform platform();
  ScreenUnit& crt();
  VideoAdapter& video();
  Dos& dos();
  // The settings in force.
  const TerminalSettings& settings() const;

  // Why this process cannot run in a terminal: standard input or output is
  // not a terminal, or TERM is unset or "dumb". Empty when it can. A command
  // line may call it before anything else; Run() checks it again.
  static std::string CheckTerminal();

  // Runs the program in the terminal; see the top of this file. Throws
  // std::logic_error when another terminal machine is running.
  int Run(const std::function<int(Platform&)>& program);

 private:
  std::unique_ptr<PrinterBios> no_printer_;  // the printer when none was given
  std::unique_ptr<terminal::Machine> impl_;
};

}  // namespace vp::platform

#pragma GCC visibility pop

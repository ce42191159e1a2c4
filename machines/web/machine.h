// The web machine: the emulated PC on a web page, the browser's sibling of
// the headless and terminal machines. It reaches the page only through a Page
// (page.h), so that it runs under tests with a page of their own;
// machines/web/browser.cpp is the real one, in JavaScript.
//
// The machine is made of the PC's devices as the page gives them, each a
// piece of its own in internal/:
// - the emulated clock (emulated_clock.h): browser timers cannot wait 1-2 ms,
//   so delays and the period PC's cost of video writes move a clock of the
//   machine's own, which sleeps when it runs ahead of real time; polls that
//   find nothing nap;
// - the display (page_display.h), which watches the video memory and has the
//   page draw it (the page draws it as a VGA shows it, painter.h);
// - the keyboard buffer (page_keyboard.h): browser keys become PC key codes
//   (key_map.h), pasted text is typed one key at a time;
// - the speaker (page_speaker.h), whose tones the page plays at their
//   emulated times, and the Console that joins keys, delays and the speaker
//   (page_console.h);
// - the mouse driver (page_mouse.h), driven by the pointer over the screen.
// The printer is the caller's: on the page, its printer panel
// (internal/panel_printer.h). With `fast`, delays and writes take no time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <vendaris/machines/web/internal/emulated_clock.h>
#include <vendaris/machines/web/internal/key_map.h>
#include <vendaris/machines/web/internal/page_console.h>
#include <vendaris/machines/web/internal/page_display.h>
#include <vendaris/machines/web/internal/page_keyboard.h>
#include <vendaris/machines/web/internal/page_mouse.h>
#include <vendaris/machines/web/internal/page_speaker.h>
#include <vendaris/machines/web/page.h>
#include <vendaris/platform/dos.h>
#include <vendaris/platform/platform.h>
#include <vendaris/platform/printer.h>
#include <vendaris/platform/screen_unit.h>
#include <vendaris/platform/video.h>

namespace vp::platform::web {

struct WebSettings {
  bool fast = false;
};

class WebMachine final {
 public:
  static constexpr int kExitHeapOverflow = 203;
  static constexpr int kExitInternalError = 70;

  WebMachine(WebSettings settings, Page& page, PrinterBios& printer);
  WebMachine(const WebMachine&) = delete;
  WebMachine& operator=(const WebMachine&) = delete;

  Platform platform() { return {crt_, video_, mouse_, printer_, dos_, checks_}; }
  ScreenUnit& crt() { return crt_; }
  VideoAdapter& video() { return video_; }

  // Runs the program: its result, the code of its ProgramExit, 203 when the
  // heap ran out (after the run-time's message in the text output), 70 for
  // any other exception (its text in error()).
  int Run(const std::function<int(Platform&)>& program);
  const std::string& error() const { return error_; }

  // ---- input from the page (between the program's calls, or while it sleeps)
  // A key pressed: true when the page takes it from the browser.
  bool KeyDown(const BrowserKey& key) { return keyboard_.KeyDown(key); }
  // Pasted text (Unicode), read as a terminal's paste is
  // (machines/common/paste_decoder.h): CR, LF and CR LF are Enter, a tab a
  // blank, other control characters and characters code page 866 lacks are
  // dropped, and a paste longer than its limit is cut there. Pasted keys are
  // handed over one at a time, as a burst of keys is on the terminal
  // (machines/common/burst_pacer.h); a key pressed meanwhile ends the paste.
  // True when this paste was cut (paste_cuts() says how).
  bool Paste(std::u32string_view text) { return keyboard_.Paste(text); }
  // Text typed that came without a key the PC reads (an input method, a
  // phone's on-screen keyboard): one key per character (page_keyboard.h).
  void Type(std::u32string_view text) { keyboard_.Type(text); }
  const machines::PasteCuts& paste_cuts() const { return keyboard_.paste_cuts(); }
  // The pointer over cell (col, row), counted from 0, with buttons held (bit 0
  // left, bit 1 right); PointerLeft when it left the screen.
  void Pointer(int col, int row, uint16_t buttons) { mouse_.Feed(col, row, buttons); }
  void PointerLeft() { mouse_.Leave(); }
  // Whether the PC has a mouse driver (it has unless told otherwise).
  void SetMouseInstalled(bool installed) { mouse_.SetInstalled(installed); }
  // While the program runs and has read the mouse, the pointer over the
  // screen acts: the page hides its own pointer there.
  bool mouse_read() const { return running_ && mouse_.read_by_program(); }

  // ---- what the page's test hook reads
  const std::vector<LoggedTone>& tones() const { return speaker_.tones(); }
  unsigned long bells() const { return speaker_.bells(); }
  uint64_t emulated_ms() const { return clock_.emulated_ms(); }
  size_t keys_waiting() const { return keyboard_.size(); }
  unsigned long naps() const { return clock_.naps(); }
  bool running() const { return running_; }

 private:
  PrinterBios& printer_;
  EmulatedClock clock_;
  PageDisplay display_;
  PageKeyboard keyboard_;
  PageSpeaker speaker_;
  PageConsole console_;
  PageMouse mouse_;
  VideoAdapter video_;
  ScreenUnit crt_;
  Dos dos_;
  CallChecks checks_;
  bool running_ = false;
  std::string error_;
};

}  // namespace vp::platform::web

// The headless machine: the whole emulated PC in memory, for tests and for
// programs that drive the packages without a terminal. Keys, mouse states and
// printer statuses come from scripts; a virtual clock stands in for time.
//
// The machine is made of the PC's devices, each a piece of its own: the
// virtual clock and the rule by which a waiting program moves it on
// (virtual_clock.h: a test can never hang, the program starves instead), the
// keyboard script (keyboard_script.h), the Console with the speaker log
// (headless_console.h), the mouse script (mouse_script.h), the printer script
// (printer_script.h) and the watch on the video adapter (screen_watch.h).
// Keys typed as a person types them are in typing.h.
//
// The machine keeps no global state: any number of machines live side by side.
#pragma once
#pragma GCC visibility push(default)  // the library's API: exported (popped at the end)

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <vendaris/export/screen_export.h>
#include <vendaris/machines/headless/headless_console.h>
#include <vendaris/machines/headless/keyboard_script.h>
#include <vendaris/machines/headless/mouse_script.h>
#include <vendaris/machines/headless/printer_script.h>
#include <vendaris/machines/headless/screen_watch.h>
#include <vendaris/machines/headless/virtual_clock.h>
#include <vendaris/platform/dos.h>
#include <vendaris/platform/platform.h>
#include <vendaris/platform/screen_unit.h>
#include <vendaris/platform/video.h>

namespace vp::platform {

class HeadlessMachine final {
 public:
  HeadlessMachine();
  HeadlessMachine(const HeadlessMachine&) = delete;
  HeadlessMachine& operator=(const HeadlessMachine&) = delete;

  Platform platform() { return {crt_, video_, mouse_, printer_, dos_, checks_}; }

  // Runs a program on this machine as the terminal machine's Run does in a
  // terminal: returns the program's result, or the code of a ProgramExit
  // thrown anywhere inside it (Dos::Exit, DEF's fatal stops). HeadlessStarved
  // and every other exception reach the caller.
  int Run(const std::function<int(Platform&)>& program);
  ScreenUnit& crt() { return crt_; }
  VideoAdapter& video() { return video_; }
  Dos& dos() { return dos_; }
  // The checking mode of the packages made on this machine (off at start).
  CallChecks& checks() { return checks_; }

  // ---- the virtual clock
  uint64_t now_ms() const { return clock_.now_ms(); }
  // The clock in microseconds: now_ms() and the part of a millisecond that
  // charged video writes have used (see ChargeVideoWrites).
  uint64_t now_us() const { return clock_.now_us(); }

  // ---- recording. The clock charges no time for screen writes; for a
  // recording that runs at the real pace, each write can be charged what it
  // cost on a period PC (PeriodWriteCostNs). The watcher is told after every
  // video write and cursor move.
  void ChargeVideoWrites(bool on) { screen_.ChargeWrites(on); }
  void OnVideoChange(std::function<void(const HeadlessMachine&)> watcher);

  // ---- keyboard script. Keys without a time are available at once, in order;
  // keys with a time become available when the clock reaches it.
  // A plain character (13 Enter, 27 ESC, ...); a special key, 0 then its
  // extended code; several plain characters.
  void Key(uint8_t ch) { keyboard_.Add(now_ms(), KeyEvent{ch, 0}); }
  void Special(uint8_t ext) { keyboard_.Add(now_ms(), KeyEvent{0, ext}); }
  void Keys(std::string_view cp866_chars);
  void KeyAt(uint64_t at_ms, uint8_t ch) { keyboard_.Add(at_ms, KeyEvent{ch, 0}); }
  void SpecialAt(uint64_t at_ms, uint8_t ext) { keyboard_.Add(at_ms, KeyEvent{0, ext}); }
  // Types plain characters as a person does, one every interval_ms of virtual
  // time after the last key scripted (or after now), so that an editor never
  // finds a key waiting behind a character (which it would read as the second
  // half of a special key). Returns the time of the last one; a key meant to
  // come after the text is scripted for a later time with KeyAt/SpecialAt.
  uint64_t Type(std::string_view cp866_chars, uint64_t interval_ms = kTypingIntervalMs) {
    return keyboard_.Type(cp866_chars, interval_ms);
  }
  size_t keys_pending() const { return keyboard_.pending(); }

  // ---- mouse script
  void SetMouseInstalled(bool installed) { mouse_.SetInstalled(installed); }
  // Each scripted state is returned by exactly one function-3 read, in order,
  // once the clock has reached its time. With no state left, reads return the
  // last buttons at the position last set (by a state or by function 4).
  void MouseState(uint16_t buttons, uint16_t x, uint16_t y, uint64_t at_ms = 0) {
    mouse_.Add(buttons, x, y, at_ms);
  }
  MouseStatus mouse_position() const { return mouse_.position(); }
  unsigned long mouse_reads() const { return mouse_.reads(); }
  unsigned long mouse_sets() const { return mouse_.sets(); }

  // ---- printer script: statuses for status requests and for print results,
  // each list consumed one per call, its last value repeated. Characters
  // printed with the time-out bit clear are appended to printed().
  void PrinterStatuses(std::vector<uint8_t> statuses) { printer_.Statuses(std::move(statuses)); }
  void PrintResults(std::vector<uint8_t> results) { printer_.Results(std::move(results)); }
  const std::string& printed() const { return printer_.printed(); }
  unsigned long printer_calls() const { return printer_.calls(); }

  // ---- speaker and bell
  const std::vector<Tone>& tones() const { return speaker_.tones(); }
  unsigned long bells() const { return speaker_.bells(); }

  // ---- idle handler: called when the program waits with nothing scripted.
  // It may look at the screen and script more input; if it scripts nothing,
  // the machine throws HeadlessStarved.
  void OnIdle(std::function<void(HeadlessMachine&)> handler);

  // ---- reading the screen (the segment the video mode shows)
  std::string Row(int row) const;                       // row 1..25 as UTF-8, 80 glyphs
  std::string Text(int col, int row, int width) const;  // part of a row as UTF-8
  std::vector<std::string> Rect(int x1, int y1, int x2, int y2) const;
  std::string Screen() const;  // all 25 rows, joined by '\n'
  // The screen with its colours, for a failing comparison to show what was
  // there: ANSI text for a terminal, an HTML <pre> or a whole HTML page (see
  // export/screen_export.h).
  VideoSnapshot Snapshot() const { return platform::Snapshot(video_); }
  std::string Ansi() const { return ScreenAnsi(Snapshot()); }
  std::string Html() const { return ScreenHtml(Snapshot()); }
  std::string HtmlPage() const { return ScreenHtmlPage(Snapshot()); }
  uint8_t Char(int col, int row) const { return video_.CharAt(col, row); }
  uint8_t Attr(int col, int row) const { return video_.AttrAt(col, row); }
  // The hardware cursor as 1-based screen column and row.
  int CursorCol() const { return video_.cursor_col() + 1; }
  int CursorRow() const { return video_.cursor_row() + 1; }
  bool CursorVisible() const { return video_.CursorVisible(); }

  // The pause between the characters of Type.
  static constexpr uint64_t kTypingIntervalMs = 120;
  // Polls in a row with nothing due before the clock moves on.
  static constexpr int kIdleRun = VirtualClock::kIdleRun;
  // Virtual time that empty polls separated by other calls may go on for,
  // with nothing scripted, before the idle handler is asked.
  static constexpr uint64_t kStallMs = VirtualClock::kStallMs;

 private:
  VirtualClock clock_;
  KeyboardScript keyboard_{clock_};
  SpeakerLog speaker_{clock_};
  HeadlessConsole console_{keyboard_, clock_, speaker_};
  MouseScript mouse_{clock_};
  PrinterScript printer_{clock_};
  ScreenWatch screen_{clock_};
  VideoAdapter video_;
  ScreenUnit crt_{video_, console_};
  Dos dos_;
  CallChecks checks_;
};

}  // namespace vp::platform

#pragma GCC visibility pop

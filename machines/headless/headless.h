// The headless machine: the whole emulated PC in memory, for tests and for
// programs that drive the packages without a terminal. Keys, mouse states and
// printer statuses come from scripts; a virtual clock stands in for time.
//
// The programs poll busily (key tests, mouse reads, printer status requests).
// When a run of such polls with no other platform call in between finds
// nothing due, the machine moves its clock on to the next scripted event; when
// nothing is scripted any more it calls the idle handler, and if that adds
// nothing it throws HeadlessStarved: a test can never hang. A blocking key
// read with no key due does the same at once. A loop that keeps delaying
// between its empty polls (a siren waiting for a key) is caught as well: once
// its polls have found nothing for kStallMs of virtual time with nothing more
// scripted, the idle handler is asked in the same way.
//
// The machine keeps no global state: any number of machines live side by side.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <vendaris/platform/console.h>
#include <vendaris/platform/dos.h>
#include <vendaris/platform/mouse.h>
#include <vendaris/platform/platform.h>
#include <vendaris/platform/printer.h>
#include <vendaris/export/screen_export.h>
#include <vendaris/platform/screen_unit.h>
#include <vendaris/platform/video.h>

namespace vp::platform {

// Thrown when the program waits for input and nothing more is scripted.
struct HeadlessStarved : std::runtime_error {
  HeadlessStarved()
      : std::runtime_error("headless machine: the program waits and nothing is scripted") {}
};

struct Tone {
  uint64_t at_ms;  // virtual time when it started
  uint16_t hz;     // 0 for silence (NoSound)
};

class HeadlessMachine final : private Console,
                              private MouseDriver,
                              private PrinterBios,
                              private VideoObserver {
 public:
  HeadlessMachine();
  HeadlessMachine(const HeadlessMachine&) = delete;
  HeadlessMachine& operator=(const HeadlessMachine&) = delete;

  Platform platform() { return {crt_, video_, *this, *this, dos_}; }

  // Runs a program on this machine as the terminal machine's Run does in a
  // terminal: returns the program's result, or the code of a ProgramExit
  // thrown anywhere inside it (Dos::Exit, DEF's fatal stops). HeadlessStarved
  // and every other exception reach the caller.
  int Run(const std::function<int(Platform&)>& program);
  ScreenUnit& crt() { return crt_; }
  VideoAdapter& video() { return video_; }
  Dos& dos() { return dos_; }

  // ---- the virtual clock
  uint64_t now_ms() const { return now_ms_; }
  // The clock in microseconds: now_ms() and the part of a millisecond that
  // charged video writes have used (see ChargeVideoWrites).
  uint64_t now_us() const { return now_ms_ * 1000 + charged_ns_ / 1000; }

  // ---- recording. The clock charges no time for screen writes; for a
  // recording that runs at the real pace, each write can be charged what it
  // cost on a period PC (PeriodWriteCostNs). The watcher is told after every
  // video write and cursor move.
  void ChargeVideoWrites(bool on) { charge_writes_ = on; }
  void OnVideoChange(std::function<void(const HeadlessMachine&)> watcher) {
    watcher_ = std::move(watcher);
  }

  // ---- keyboard script. Keys without a time are available at once, in order;
  // keys with a time become available when the clock reaches it.
  void Key(uint8_t ch);                     // a plain character (13 Enter, 27 ESC, ...)
  void Special(uint8_t ext);                // a special key: 0 then its extended code
  void Keys(std::string_view cp866_chars);  // several plain characters
  void KeyAt(uint64_t at_ms, uint8_t ch);
  void SpecialAt(uint64_t at_ms, uint8_t ext);
  // Types plain characters as a person does, one every interval_ms of virtual
  // time after the last key scripted (or after now), so that an editor never
  // finds a key waiting behind a character (which it would read as the second
  // half of a special key). Returns the time of the last one; a key meant to
  // come after the text is scripted for a later time with KeyAt/SpecialAt.
  uint64_t Type(std::string_view cp866_chars, uint64_t interval_ms = kTypingIntervalMs);
  size_t keys_pending() const { return keys_.size(); }

  // ---- mouse script
  void SetMouseInstalled(bool installed) { mouse_installed_ = installed; }
  // Each scripted state is returned by exactly one function-3 read, in order,
  // once the clock has reached its time. With no state left, reads return the
  // last buttons at the position last set (by a state or by function 4).
  void MouseState(uint16_t buttons, uint16_t x, uint16_t y, uint64_t at_ms = 0);
  MouseStatus mouse_position() const { return mouse_now_; }
  unsigned long mouse_reads() const { return mouse_reads_; }
  unsigned long mouse_sets() const { return mouse_sets_; }

  // ---- printer script: statuses for status requests and for print results,
  // each list consumed one per call, its last value repeated. Characters
  // printed with the time-out bit clear are appended to printed().
  void PrinterStatuses(std::vector<uint8_t> statuses);
  void PrintResults(std::vector<uint8_t> results);
  const std::string& printed() const { return printed_; }
  unsigned long printer_calls() const { return printer_calls_; }

  // ---- speaker and bell
  const std::vector<Tone>& tones() const { return tones_; }
  unsigned long bells() const { return bells_; }

  // ---- idle handler: called when the program waits with nothing scripted.
  // It may look at the screen and script more input; if it scripts nothing,
  // the machine throws HeadlessStarved.
  void OnIdle(std::function<void(HeadlessMachine&)> handler) { idle_ = std::move(handler); }

  // ---- reading the screen (the segment the video mode shows)
  std::string Row(int row) const;                       // row 1..25 as UTF-8, 80 glyphs
  std::string Text(int col, int row, int width) const;  // part of a row as UTF-8
  std::vector<std::string> Rect(int x1, int y1, int x2, int y2) const;
  std::string Screen() const;  // all 25 rows, joined by '\n'
  // The screen with its colours, for a failing comparison to show what was
  // there: ANSI text for a terminal, an HTML <pre> or a whole HTML page (see
  // screen_export.h).
  ScreenSnapshot Snapshot() const { return platform::Snapshot(video_); }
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
  static constexpr int kIdleRun = 16;
  // Virtual time that empty polls separated by other calls may go on for,
  // with nothing scripted, before the idle handler is asked.
  static constexpr uint64_t kStallMs = 60000;

 private:
  // Console
  bool KeyAvailable() override;
  KeyEvent TakeKey() override;
  void Delay(uint16_t ms) override;
  void Sound(uint16_t hz) override;
  void NoSound() override;
  void Bell() override;
  // MouseDriver
  uint16_t Reset() override;
  void HidePointer() override;
  MouseStatus Read() override;
  void SetPosition(uint16_t x, uint16_t y) override;
  // PrinterBios
  uint8_t Status(uint8_t printer) override;
  uint8_t Print(uint8_t printer, uint8_t ch) override;
  // VideoObserver
  void OnVideoWrite(VideoWrite kind, unsigned cells) override;
  void OnVideoWrites(VideoWrite kind, unsigned writes, unsigned cells) override;
  void OnCursorMove() override;

  void Activity() { idle_run_ = 0; }
  // Something was scripted or consumed: the program is not starving.
  void Progress() {
    ++progress_;
    idle_run_ = 0;
  }
  bool KeyDue() const { return !keys_.empty() && keys_.front().at_ms <= now_ms_; }
  bool MouseDue() const { return !mouse_script_.empty() && mouse_script_.front().at_ms <= now_ms_; }
  void InsertKey(uint64_t at_ms, KeyEvent key);
  // Calls the idle handler; throws HeadlessStarved when there is none or it
  // scripts nothing.
  void AskIdleHandler();
  // A poll that found nothing: counts the run, and at its end moves the clock
  // on or asks the idle handler.
  void IdlePoll();
  // Makes the next scripted event due, or asks for more; throws when there is none.
  void WaitForSomething();
  // The earliest scripted event later than now, or kNever.
  uint64_t NextEventTime() const;
  static constexpr uint64_t kNever = ~uint64_t{0};

  struct ScriptedKey {
    uint64_t at_ms;
    KeyEvent key;
  };
  struct ScriptedMouse {
    uint64_t at_ms;
    MouseStatus state;
  };

  VideoAdapter video_;
  ScreenUnit crt_;
  Dos dos_;
  uint64_t now_ms_ = 0;
  int idle_run_ = 0;
  unsigned long script_version_ = 0;  // bumped by every scripting call
  unsigned long progress_ = 0;        // bumped by scripting and by consumed input
  unsigned long stall_progress_ = 0;  // progress_ when the empty polls began
  uint64_t stall_start_ms_ = 0;
  std::deque<ScriptedKey> keys_;
  bool mouse_installed_ = true;
  std::deque<ScriptedMouse> mouse_script_;
  MouseStatus mouse_now_{0, 319, 99};
  unsigned long mouse_reads_ = 0;
  unsigned long mouse_sets_ = 0;
  std::deque<uint8_t> status_script_{printer_status::kReady};
  std::deque<uint8_t> print_script_{printer_status::kReady};
  std::string printed_;
  unsigned long printer_calls_ = 0;
  std::vector<Tone> tones_;
  unsigned long bells_ = 0;
  std::function<void(HeadlessMachine&)> idle_;
  bool charge_writes_ = false;
  uint64_t charged_ns_ = 0;  // charged write time not yet a whole millisecond
  std::function<void(const HeadlessMachine&)> watcher_;
};

// Keys scripted as a person types them, for scripted runs of a whole
// program (tests and the pictures of the demonstration program).
namespace typing {

// One key to type: a character, or a special key by its extended code.
struct Key {
  uint8_t code;
  bool special = false;
};
inline Key Special(uint8_t ext) { return {ext, true}; }
// The characters of a UTF-8 text (converted to CP866) as keys.
std::vector<Key> Text(std::string_view utf8);
// The text's keys and Enter.
std::vector<Key> Entry(std::string_view utf8);
// Several lists of keys one after another.
std::vector<Key> Join(std::initializer_list<std::vector<Key>> parts);

// The pause between two keys of Type.
inline constexpr uint64_t kKeyGapMs = 50;
// Types keys one after another, kKeyGapMs apart, from now on: the line editor
// and the menus see each key on its own, as from a person typing.
void Type(HeadlessMachine& m, const std::vector<Key>& keys);
void Type(HeadlessMachine& m, std::initializer_list<Key> keys);

}  // namespace typing

}  // namespace vp::platform

// The web machine: the emulated PC on a web page. The video memory is drawn
// on the page's canvas as a VGA shows it (internal/painter.h), browser keys become PC
// key codes (internal/key_map.h), the pointer over the screen drives the mouse driver
// (the terminal's DriverPointer, machines/common/click_rule.h), the
// speaker's tones are played by the page at their emulated times, and the
// printer is the page's printer panel (internal/panel_printer.h). It is the browser's
// sibling of the headless and terminal machines.
//
// The machine reaches the page only through a Page (below), so that it runs
// under tests with a page of their own; machines/web/browser.cpp is the real
// one, in JavaScript.
//
// Time: browser timers cannot wait 1-2 ms (nested timeouts wait at least
// 4 ms), so the machine keeps an emulated clock. Delays and the cost of video
// writes (the period PC's, as on the terminal) move it on; the machine sleeps
// only when it is kSleepAheadMs or more ahead of real time, and a late wake-up
// is made up by the delays and writes that follow, up to kSlackMs behind. A
// program that polls and finds nothing naps, longer and longer while nothing
// comes (at most kMaxNapMs); input ends a nap at once, and a blocking key read
// sleeps until input. With `fast`, delays and writes take no time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos.h"
#include "platform/platform.h"
#include "platform/screen_unit.h"
#include "machines/common/burst_pacer.h"
#include "machines/common/click_rule.h"
#include "machines/common/paste_decoder.h"
#include "platform/video.h"
#include "machines/web/internal/key_map.h"
#include "machines/web/internal/panel_printer.h"

namespace vp::platform::web {

// What the machine asks of the page.
class Page {
 public:
  virtual ~Page() = default;
  // A monotonic clock in microseconds.
  virtual int64_t NowUs() = 0;
  // Gives the browser the thread for `us` microseconds (0: just let queued
  // events and rendering in; negative: until input). When wake_on_input,
  // input that arrives meanwhile ends the sleep at once.
  virtual void Sleep(int64_t us, bool wake_on_input) = 0;
  // The video memory changed: draw it.
  virtual void Present() = 0;
  // The speaker: hz from the emulated time at_us on (0 silence).
  virtual void Tone(uint16_t hz, int64_t at_us) = 0;
  // The bell of character 7, at the emulated time at_us.
  virtual void Bell(int64_t at_us) = 0;
};

struct WebSettings {
  bool fast = false;
};

struct LoggedTone {
  uint64_t at_ms;  // emulated time from the start of the run
  uint16_t hz;     // 0 for silence
};

class WebMachine final : private Console, private MouseDriver, private VideoObserver {
 public:
  static constexpr int kExitHeapOverflow = 203;
  static constexpr int kExitInternalError = 70;
  static constexpr int64_t kSleepAheadMs = 10;
  static constexpr int64_t kSlackMs = 50;
  static constexpr int64_t kFirstNapMs = 10;
  static constexpr int64_t kMaxNapMs = 250;
  // While the program is busy the browser still gets the thread this often.
  static constexpr int64_t kYieldMs = 16;
  // The display's refresh: a burst of writes is shown when it crosses one.
  static constexpr int64_t kFrameUs = 14'286;
  // Tones kept in the log at most (the older half goes when it is full).
  static constexpr size_t kToneLogLimit = 20'000;
  // Polls in a row that find nothing before the machine naps.
  static constexpr int kIdleRun = 8;

  WebMachine(WebSettings settings, Page& page, PrinterBios& printer);
  WebMachine(const WebMachine&) = delete;
  WebMachine& operator=(const WebMachine&) = delete;

  Platform platform() { return {crt_, video_, *this, printer_, dos_}; }
  ScreenUnit& crt() { return crt_; }
  VideoAdapter& video() { return video_; }

  // Runs the program: its result, the code of its ProgramExit, 203 when the
  // heap ran out (after the run-time's message in the text output), 70 for
  // any other exception (its text in error()).
  int Run(const std::function<int(Platform&)>& program);
  const std::string& error() const { return error_; }

  // ---- input from the page (between the program's calls, or while it sleeps)
  // A key pressed: true when the page takes it from the browser.
  bool KeyDown(const BrowserKey& key);
  // Pasted text (Unicode), read as a terminal's paste is
  // (machines/common/paste_decoder.h): CR, LF and CR LF are Enter, a tab a
  // blank, other control characters and characters code page 866 lacks are
  // dropped, and a paste longer than its limit is cut there. Pasted keys are
  // handed over one at a time, as a burst of keys is on the terminal
  // (machines/common/burst_pacer.h); a key pressed meanwhile ends the paste.
  // True when this paste was cut (paste_cuts() says how).
  bool Paste(std::u32string_view text);
  const machines::PasteCuts& paste_cuts() const { return paste_.cuts(); }
  // The pointer over cell (col, row), counted from 0, with buttons held (bit 0
  // left, bit 1 right); PointerLeft when it left the screen.
  void Pointer(int col, int row, uint16_t buttons) {
    mouse_.Feed(col, row, 0, static_cast<uint16_t>(buttons & 3), page_.NowUs());
  }
  void PointerLeft() { mouse_.Leave(); }
  bool mouse_enabled = true;

  // ---- what the page's test hook reads
  const std::vector<LoggedTone>& tones() const { return tones_; }
  unsigned long bells() const { return bells_; }
  uint64_t emulated_ms() const { return static_cast<uint64_t>((clock_us_ - start_us_) / 1000); }
  size_t keys_waiting() const { return keys_.size(); }
  unsigned long naps() const { return naps_; }
  bool running() const { return running_; }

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
  void HidePointer() override {}
  MouseStatus Read() override;
  void SetPosition(uint16_t x, uint16_t y) override { mouse_.SetPosition(x, y); }
  // VideoObserver
  void OnVideoWrite(VideoWrite kind, unsigned cells) override;
  void OnCursorMove() override { dirty_ = true; }

  void PresentIfDirty();
  // The emulated clock brought up to real time when it fell behind by more
  // than the slack (the program was waiting, or the browser was busy).
  int64_t Sync();
  // Gives the page the thread (Page::Sleep) and notes when.
  void Yield(int64_t us, bool wake_on_input);
  // True when the page has not had the thread for kYieldMs.
  bool YieldDue();
  // Sleeps while the emulated clock is kSleepAheadMs or more ahead.
  void KeepPace();
  // A poll that found nothing: nap after a run of them, else let the page in now and then.
  void IdlePoll();
  void Activity() {
    idle_polls_ = 0;
    nap_ms_ = kFirstNapMs;
  }
  // Whether the program may take a key now.
  bool KeyReady() { return keys_.Ready(page_.NowUs()); }
  // How long a wait may last before a held-back key is due (-1: no such key).
  int64_t UntilNextKeyUs();
  void Present();
  void LogTone(uint16_t hz);

  WebSettings settings_;
  Page& page_;
  PrinterBios& printer_;
  VideoAdapter video_;
  ScreenUnit crt_;
  Dos dos_;
  machines::DriverPointer mouse_;
  int idle_polls_ = 0;  // polls that found nothing since the last activity
  machines::BurstPacer keys_;
  int64_t clock_us_ = 0;  // the emulated clock
  int64_t start_us_ = 0;
  int64_t last_yield_us_ = 0;
  int64_t last_present_us_ = 0;
  int64_t nap_ms_ = kFirstNapMs;
  bool dirty_ = true;
  bool running_ = false;
  std::vector<LoggedTone> tones_;
  unsigned long bells_ = 0;
  unsigned long naps_ = 0;
  std::string error_;
  // Line breaks of pasted text become Enter, other control characters go.
  machines::PasteDecoder paste_;
};

}  // namespace vp::platform::web

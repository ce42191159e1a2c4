// The emulated PC's devices as the terminal machine hands them to the
// program: each implements one of the PC's interfaces over the machine's
// parts (Machine, machine.h). The console is the keyboard with the timer's
// delay and the speaker (the sound device or the terminal's bell); the mouse
// driver reads the terminal's mouse; the printer is the one the machine was given, watched; the screen
// observer hears of every write to the video memory and decides when a frame
// is presented and how long the write takes.
#pragma once

#include <cstdint>

#include <vendaris/machines/common/pacing.h>
#include <vendaris/machines/terminal/internal/frame_clock.h>
#include <vendaris/machines/terminal/internal/monotonic_clock.h>
#include <vendaris/machines/terminal/internal/nap_length.h>
#include <vendaris/machines/terminal/terminal.h>
#include <vendaris/platform/console.h>
#include <vendaris/platform/mouse.h>
#include <vendaris/platform/printer.h>
#include <vendaris/platform/video.h>

namespace vp::platform::terminal {

class ConsoleAdapter final : public Console {
 public:
  explicit ConsoleAdapter(Machine& machine) : m_(machine) {}

  // A key test that finds no key ready presents what is pending and looks
  // at the terminal; only a run of idle ones naps on it (machine.h:
  // PollInput).
  bool KeyAvailable() override;
  // Waits for a key, presenting what is pending first.
  KeyEvent TakeKey() override;
  // Waits for real unless the machine is fast; a short delay is owed and
  // slept later, with the ones after it (owed_wait.h).
  void Delay(uint16_t ms) override;
  // The speaker: on the sound device each change at its time on the
  // emulated clock (live_speaker.h); on the terminal's bell a tone that
  // starts, or the bell character, rings it, and a sweep of tones stays one
  // bell (machines::SpeakerBell). Either way on_speaker is told.
  void Sound(uint16_t hz) override;
  void NoSound() override;
  void Bell() override;

 private:
  // The speaker changes at `at`: told to on_speaker and, while it works, to
  // the sound device.
  void Change(int64_t at, uint16_t hz, int64_t until);
  // The bell's beep at `at`, or where the sound device is not heard, the
  // terminal's bell when `ring`.
  void Beep(int64_t at, bool ring);
  void TerminalBell();
  // The sound device is heard.
  bool Live() const;

  Machine& m_;
  machines::SpeakerBell speaker_;
};

class MouseAdapter final : public MouseDriver {
 public:
  explicit MouseAdapter(Machine& machine) : m_(machine) {}

  // A driver is there when the terminal reports the mouse.
  uint16_t Reset() override;
  void HidePointer() override {}
  MouseStatus Read() override;
  void SetPosition(uint16_t x, uint16_t y) override;

 private:
  Machine& m_;
};

// The printer the machine was given, with a note of when the program last
// called it: while the printer's status loop runs, naps are short.
class PrinterAdapter final : public PrinterBios {
 public:
  explicit PrinterAdapter(PrinterBios& printer) : printer_(printer) {}

  uint8_t Status(uint8_t port) override {
    watch_.Called(NowUs());
    return printer_.Status(port);
  }
  uint8_t Print(uint8_t port, uint8_t ch) override {
    watch_.Called(NowUs());
    return printer_.Print(port, ch);
  }
  const PrinterWatch& watch() const { return watch_; }

 private:
  PrinterBios& printer_;
  PrinterWatch watch_;
};

// Every write and cursor move marks the screen changed. A write is charged
// what it cost on a period PC (the machine's WritePacer, slept when it runs
// ahead) and presents a frame when the frame clock says one is due.
class ScreenObserver final : public VideoObserver {
 public:
  explicit ScreenObserver(Machine& machine) : m_(machine) {}

  void OnVideoWrite(VideoWrite kind, unsigned cells) override;
  void OnVideoWrites(VideoWrite kind, unsigned writes, unsigned cells) override;
  void OnCursorMove() override;

 private:
  // The paced writes are slept only when they run this far ahead.
  static constexpr int64_t kSleepAheadUs = 1'000;

  Machine& m_;
  FrameClock frame_clock_;
};

}  // namespace vp::platform::terminal

// The web machine's mouse driver: the pointer over the screen's cells drives
// it (machines/common/click_rule.h). A read that finds nothing new while no
// key waits counts as an empty poll, as a key test does.
#pragma once

#include <cstdint>

#include <vendaris/machines/common/click_rule.h>
#include <vendaris/machines/web/internal/emulated_clock.h>
#include <vendaris/machines/web/internal/page_keyboard.h>
#include <vendaris/platform/mouse.h>

namespace vp::platform::web {

class Page;

class PageMouse final : public MouseDriver {
 public:
  PageMouse(Page& page, EmulatedClock& clock, const PageKeyboard& keyboard)
      : page_(page), clock_(clock), keyboard_(keyboard) {}

  uint16_t Reset() override;
  void HidePointer() override {}
  MouseStatus Read() override;
  void SetPosition(uint16_t x, uint16_t y) override { pointer_.SetPosition(x, y); }

  // The pointer over cell (col, row), counted from 0, with buttons held (bit 0
  // left, bit 1 right).
  void Feed(int col, int row, uint16_t buttons);
  // The pointer left the screen.
  void Leave() { pointer_.Leave(); }
  // Whether a driver is installed (function 0 says so).
  void SetInstalled(bool installed) { installed_ = installed; }
  // The program has read the driver (function 3) since its reset: the pointer
  // over the screen acts, so the page hides its own, as the PC shows none.
  bool read_by_program() const { return read_; }

 private:
  Page& page_;
  EmulatedClock& clock_;
  const PageKeyboard& keyboard_;
  machines::DriverPointer pointer_;
  bool installed_ = true;
  bool read_ = false;
};

}  // namespace vp::platform::web

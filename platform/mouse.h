// The mouse driver (interrupt 33h): functions 0, 2, 3 and 4, in the driver's
// units (x 0..639, y 0..199 in the 80x25 text mode).
#pragma once
#pragma GCC visibility push(default)  // the library's API: exported (popped at the end)

#include <vendaris/platform/config.h>

#include <cstdint>

namespace vp::platform {

struct MouseStatus {
  uint16_t buttons = 0;  // bit 0 left, bit 1 right, set while held down
  uint16_t x = 0;
  uint16_t y = 0;
};

class MouseDriver {
 public:
  virtual ~MouseDriver() = default;
  // Function 0, reset and status: non-zero when a driver is installed.
  virtual uint16_t Reset() = 0;
  // Function 2: hide the pointer.
  virtual void HidePointer() = 0;
  // Function 3: buttons and position.
  virtual MouseStatus Read() = 0;
  // Function 4: set the position.
  virtual void SetPosition(uint16_t x, uint16_t y) = 0;
};

// A machine without a mouse driver.
class NoMouse final : public MouseDriver {
 public:
  uint16_t Reset() override { return 0; }
  void HidePointer() override {}
  MouseStatus Read() override { return {}; }
  void SetPosition(uint16_t, uint16_t) override {}
};

}  // namespace vp::platform

#pragma GCC visibility pop

// The input unit DEF: the keyboard front end of the packages. Mouse motion and
// button releases arrive as key events; every answer can be recorded to a
// demonstration file and played back from one.
#pragma once
#pragma GCC visibility push(default)  // the library's API: exported (popped at the end)

#include <cstdint>
#include <string>
#include <string_view>

#include <vendaris/platform/platform.h>

namespace vp {

struct KeyPair {
  uint8_t first = 0;
  uint8_t second = 0;  // delivered by the next read when not 0
};

class Def {
 public:
  // The unit's start-up: settings, mouse detection, default mouse keys.
  explicit Def(platform::Platform pc);
  Def(const Def&) = delete;
  Def& operator=(const Def&) = delete;

  uint8_t ReadKeyEx();
  bool KeyPressedEx();
  void PollMouse();
  void SetContext(std::string_view text);

  void SetLeftButtonKey(uint8_t first, uint8_t second);
  void SetRightButtonKey(uint8_t first, uint8_t second);
  void SetMoveLeftKey(uint8_t first, uint8_t second);
  void SetMoveRightKey(uint8_t first, uint8_t second);
  void SetMoveUpKey(uint8_t first, uint8_t second);
  void SetMoveDownKey(uint8_t first, uint8_t second);

  // ---- public settings
  uint8_t demo_mode = 0;          // 0 live, 1 record, 2 playback
  platform::ByteFile demo_file;   // DemoFile
  platform::ByteFile aux_file;    // AuxFile
  uint16_t playback_delay = 350;  // ms after each key played back
  std::string help_text;          // CP866, at most 79 characters

  // ---- state, for clients and tests
  bool mouse_present() const { return mouse_present_; }
  const std::string& context_text() const { return context_; }

 private:
  platform::Platform pc_;
  bool mouse_present_ = false;
  bool left_was_down_ = false;
  bool right_was_down_ = false;
  uint8_t pending_first_ = 0;
  bool first_pending_ = false;
  uint8_t pending_second_ = 0;
  bool second_pending_ = false;
  std::string context_;
  KeyPair left_button_{13, 0}, right_button_{0, 82};
  KeyPair move_left_{0, 75}, move_right_{0, 77}, move_up_{0, 72}, move_down_{0, 80};

  void MakePending(const KeyPair& pair);
  bool Pending() const { return first_pending_ || second_pending_; }
  uint8_t LiveReadKey();
  bool LiveKeyPressed();
  void Record(uint8_t byte);
  uint8_t PlaybackReadKey();
  bool PlaybackKeyPressed();
  uint8_t PlaybackByte();
  // The fatal ends of recording and playback: message, files closed, exit.
  [[noreturn]] void FailWrite();
  [[noreturn]] void FailRead();
  [[noreturn]] void FailSync(uint8_t byte);
  [[noreturn]] void Interrupted();
  [[noreturn]] void End(int code);
};

}  // namespace vp

#pragma GCC visibility pop

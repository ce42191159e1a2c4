#include <vendaris/input/def.h>

#include <algorithm>

#include <vendaris/platform/cp866.h>
#include <vendaris/platform/keys.h>

namespace vp {

using namespace vp::literals;

namespace {

// The rest point of the mouse pointer and the edges of the area around it in
// which the pointer counts as not moved (driver units, 80x25 text mode).
constexpr uint16_t kRestX = 319, kRestY = 99;
constexpr uint16_t kLeftEdge = 300, kRightEdge = 340, kTopEdge = 90, kBottomEdge = 110;

constexpr size_t kMaxText = 79;

std::string Cut79(std::string_view text) {
  return std::string(text.substr(0, std::min(text.size(), kMaxText)));
}

// Every fatal message starts on a screen cleared in the attribute of the
// moment and is written in white on black.
void ClearForMessage(platform::ScreenUnit& crt) {
  crt.ClrScr();
  crt.TextColour(15);
  crt.TextBackground(0);
}

// The message of a failed write or read of the demonstration file.
void FileErrorMessage(platform::ScreenUnit& crt, std::string_view what) {
  ClearForMessage(crt);
  crt.WriteLn();
  crt.Write(what);
  crt.Write(" демонстрационного файла"_cp);
  crt.WriteLn();
  crt.WriteLn();
}

}  // namespace

// The settings, the pending keys and the mouse keys start from their member
// defaults; the start-up only looks for the mouse and puts its pointer at rest.
Def::Def(platform::Platform pc) : pc_(pc) {
  mouse_present_ = pc_.mouse.Reset() != 0;
  if (mouse_present_) {
    pc_.mouse.HidePointer();
    pc_.mouse.SetPosition(kRestX, kRestY);
  }
}

void Def::SetContext(std::string_view text) { context_ = Cut79(text); }

void Def::SetLeftButtonKey(uint8_t first, uint8_t second) { left_button_ = {first, second}; }
void Def::SetRightButtonKey(uint8_t first, uint8_t second) { right_button_ = {first, second}; }
void Def::SetMoveLeftKey(uint8_t first, uint8_t second) { move_left_ = {first, second}; }
void Def::SetMoveRightKey(uint8_t first, uint8_t second) { move_right_ = {first, second}; }
void Def::SetMoveUpKey(uint8_t first, uint8_t second) { move_up_ = {first, second}; }
void Def::SetMoveDownKey(uint8_t first, uint8_t second) { move_down_ = {first, second}; }

// A pair with second value 0 leaves whatever second value was pending.
void Def::MakePending(const KeyPair& pair) {
  pending_first_ = pair.first;
  first_pending_ = true;
  if (pair.second != 0) {
    pending_second_ = pair.second;
    second_pending_ = true;
  }
}

void Def::PollMouse() {
  if (!mouse_present_) return;
  const platform::MouseStatus s = pc_.mouse.Read();
  const bool left = (s.buttons & 1u) != 0;
  const bool right = (s.buttons & 2u) != 0;

  // A release wins over motion; the motion is seen by the next poll, since
  // the pointer is not put back here.
  if (left_was_down_ && !left) {
    MakePending(left_button_);
    left_was_down_ = false;
    return;
  }
  if (right_was_down_ && !right) {
    MakePending(right_button_);
    right_was_down_ = false;
    return;
  }
  left_was_down_ = left;
  right_was_down_ = right;

  // Every test that holds overwrites the earlier ones: vertical motion wins.
  bool moved = false;
  if (s.x < kLeftEdge) {
    MakePending(move_left_);
    moved = true;
  }
  if (s.x > kRightEdge) {
    MakePending(move_right_);
    moved = true;
  }
  if (s.y < kTopEdge) {
    MakePending(move_up_);
    moved = true;
  }
  if (s.y > kBottomEdge) {
    MakePending(move_down_);
    moved = true;
  }
  if (moved) pc_.mouse.SetPosition(kRestX, kRestY);
}

uint8_t Def::LiveReadKey() {
  bool got = false;
  uint8_t ch = 0;
  if (mouse_present_ && !Pending()) PollMouse();
  // Busy wait, alternating between the keyboard and the mouse.
  while (!Pending() && !got) {
    if (pc_.crt.KeyPressed()) {
      ch = pc_.crt.ReadKey();
      got = true;
    } else if (mouse_present_) {
      PollMouse();
    }
  }
  if (first_pending_) {
    first_pending_ = false;
    return pending_first_;
  }
  if (second_pending_) {
    second_pending_ = false;
    return pending_second_;
  }
  return ch;
}

bool Def::LiveKeyPressed() {
  if (mouse_present_ && !Pending()) PollMouse();
  return pc_.crt.KeyPressed() || Pending();
}

uint8_t Def::ReadKeyEx() {
  if (demo_mode == 2) return PlaybackReadKey();
  const uint8_t ch = LiveReadKey();
  if (demo_mode == 1) Record(ch);
  return ch;
}

bool Def::KeyPressedEx() {
  if (demo_mode == 2) return PlaybackKeyPressed();
  const bool pressed = LiveKeyPressed();
  if (demo_mode == 1) Record(pressed ? 1 : 0);
  return pressed;
}

void Def::Record(uint8_t byte) {
  if (demo_file.Write(byte) != platform::kDosOk) FailWrite();
}

uint8_t Def::PlaybackByte() {
  uint8_t byte = 0;
  if (demo_file.Read(byte) != platform::kDosOk) FailRead();
  return byte;
}

uint8_t Def::PlaybackReadKey() {
  // The keyboard is looked at only for Ctrl-C; any other key is thrown
  // away, a special key with its extended code.
  if (pc_.crt.KeyPressed()) {
    const uint8_t ch = pc_.crt.ReadKey();
    if (ch == 0) {
      if (pc_.crt.KeyPressed()) pc_.crt.ReadKey();
    } else if (ch == keys::kCtrlC) {
      Interrupted();
    }
  }
  const uint8_t byte = PlaybackByte();
  pc_.crt.Delay(playback_delay);
  return byte;
}

bool Def::PlaybackKeyPressed() {
  const uint8_t byte = PlaybackByte();
  if (byte == 1) return true;
  if (byte == 0) return false;
  FailSync(byte);
}

void Def::End(int code) {
  pc_.dos.Exit(code);
  // A Dos that returned from Exit would leave the caller without a result:
  // end the program the same way it would have.
  throw platform::ProgramExit{code};
}

void Def::FailWrite() {
  FileErrorMessage(pc_.crt, "Ошибка записи"_cp);
  demo_file.Close();
  aux_file.Close();
  End(1);
}

void Def::FailRead() {
  FileErrorMessage(pc_.crt, "Ошибка чтения"_cp);
  demo_file.Close();
  End(1);
}

void Def::FailSync(uint8_t byte) {
  platform::ScreenUnit& crt = pc_.crt;
  ClearForMessage(crt);
  crt.WriteChar(7);
  crt.WriteLn();
  crt.Write("Ошибка синхронизации #2, модуль DEF"_cp);
  crt.WriteLn();
  crt.Write("Ch = ");
  crt.WriteChar(byte);
  crt.Write("  ");
  crt.WriteNumber(byte);
  crt.WriteLn();
  crt.Write("Help = ");
  crt.Write(Cut79(help_text));
  crt.WriteLn();
  crt.WriteLn();
  demo_file.Close();
  End(1);
}

void Def::Interrupted() {
  platform::ScreenUnit& crt = pc_.crt;
  crt.Window(1, 1, 80, 25);
  ClearForMessage(crt);
  crt.WriteLn();
  crt.Write("Прерывание демонстрационной версии"_cp);
  crt.WriteLn();
  crt.WriteLn();
  demo_file.Close();
  End(255);
}

}  // namespace vp

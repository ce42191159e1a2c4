// The screen unit: the text window, the cursor, its own text output into the
// video memory, the key test and key read, the millisecond delay, the speaker
// and the snow-check flag. One implementation serves every console.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/console.h"
#include "platform/video.h"

namespace vp::platform {

// The text window's edges counted from 0, as the screen unit holds them.
struct TextWindowEdges {
  uint8_t left = 0, top = 0, right = 79, bottom = 24;
};

class ScreenUnit {
 public:
  ScreenUnit(VideoAdapter& video, Console& console);

  // Text window by its corners, 1-based screen columns and rows. Corners that
  // do not make a window inside the screen are ignored. Moves the cursor to
  // the window's top-left cell.
  void Window(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2);
  TextWindowEdges Edges() const { return edges_; }

  // Cursor relative to the text window, 1-based. GotoXY outside the window is ignored.
  void GotoXY(uint8_t col, uint8_t row);
  uint8_t WhereX() const;
  uint8_t WhereY() const;

  // Clears the text window in the unit's own attribute; cursor to its top-left.
  void ClrScr();

  // Colours of the unit's own text output (the packages keep their own).
  void TextColor(uint8_t ink);
  void TextBackground(uint8_t paper);
  uint8_t TextAttr() const { return text_attr_; }

  // Text output at the cursor, in the unit's attribute: wraps at the text
  // window's right edge and scrolls the window at its bottom; 7 rings the
  // bell, 13 returns to the window's left edge, 10 moves down a line, 8 backs
  // up one column.
  void Write(std::string_view text);
  void WriteChar(uint8_t ch);
  void WriteNumber(long long value);
  void WriteLn();

  // Keyboard: the key test answers at once; the key read returns 0 for a
  // special key and its extended code on the next call, and the key test is
  // true while that code waits.
  bool KeyPressed();
  uint8_t ReadKey();

  void Delay(uint16_t ms) { console_.Delay(ms); }
  void Sound(uint16_t hz) { console_.Sound(hz); }
  void NoSound() { console_.NoSound(); }

  // Snow checking for a CGA without EGA or VGA; the emulated adapter is a VGA.
  uint8_t check_snow = 0;

  VideoAdapter& video() { return video_; }
  Console& console() { return console_; }

 private:
  void Newline();
  void SyncCursor();

  VideoAdapter& video_;
  Console& console_;
  TextWindowEdges edges_;
  uint8_t cur_x_ = 0;  // 0-based, relative to the window
  uint8_t cur_y_ = 0;
  uint8_t text_attr_ = 7;
  bool pending_ext_ = false;
  uint8_t ext_ = 0;
};

}  // namespace vp::platform

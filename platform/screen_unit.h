// The screen unit: the text window, the cursor, its own text output into the
// video memory, the key test and key read, the millisecond delay, the speaker
// and the snow-check flag. One implementation serves every console.
#pragma once
#pragma GCC visibility push(default)  // the library's API: exported (popped at the end)

#include <cstdint>
#include <string>
#include <string_view>

#include <vendaris/platform/console.h>
#include <vendaris/platform/video.h>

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

  // Cursor relative to the text window, 1-based. GotoXY outside the window is
  // ignored. WhereX and WhereY are computed from the BIOS cursor, so a cursor
  // parked outside the text window gives values outside it (in 8 bits).
  void GotoXY(uint8_t col, uint8_t row);
  uint8_t WhereX() const;
  uint8_t WhereY() const;

  // Clears the text window in the unit's own attribute; cursor to its top-left.
  void ClrScr();

  // Colours of the unit's own text output (the packages keep their own).
  void TextColour(uint8_t ink);
  void TextBackground(uint8_t paper);
  uint8_t TextAttr() const { return text_attr_; }

  // Text output at the BIOS cursor, in the unit's attribute: wraps at the text
  // window's right edge and scrolls the window at its bottom; 7 rings the
  // bell (Console::Bell) and is not shown, 13 returns to the window's left
  // edge, 10 moves down a line, 8 backs up one column (never past the left
  // edge). Every call that changes cells reports them as VideoWrite::Text.
  void Write(std::string_view text);
  void WriteChar(uint8_t ch);
  void WriteNumber(long long value);
  void WriteLn();  // CR LF

  // Everything shown by the text output, CP866, with '\n' for every line
  // feed; CR, BS and the bell leave no trace. The terminal backend prints it
  // on the normal screen when the program ends.
  const std::string& transcript() const { return transcript_; }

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
  // Moves the BIOS cursor to a cell of the screen, counted from 0.
  void PlaceCursor(int col, int row);
  // Moves the text window's rows up by one and blanks its bottom row.
  void ScrollUp();

  VideoAdapter& video_;
  Console& console_;
  TextWindowEdges edges_;
  uint8_t text_attr_ = 7;
  std::string transcript_;
  bool pending_ext_ = false;
  uint8_t ext_ = 0;
};

}  // namespace vp::platform

#pragma GCC visibility pop

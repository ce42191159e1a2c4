// Names for the numbers that the packages take as bytes: output modes, frame
// styles, colours, menu orientation, the current slot, DEF's demonstration
// modes and the line editor's input modes. They are plain constants of the parameters' own types,
// so every operation keeps its byte parameters and the numbers still work:
//
//   DrawFrame(w, 1, 1, 26, 5, output::kBuffer, frame::kDouble);
//   w.OpenWindow(5, 3, 30, 7, colour::kBlue, colour::kYellow);
//   w.SetInk(colour::kYellow | colour::kBlink);
//
// The key codes are in <vendaris/platform/keys.h>, the lines' directions in
// <vendaris/drawing/drawing.h>.
#pragma once
#pragma GCC visibility push(default)  // the library's API: exported (popped at the end)

#include <vendaris/platform/config.h>

#include <cstdint>

namespace vp {

// Where DrawCell, DrawFrame and the lines write a character (OutputMode).
namespace output {
inline constexpr uint8_t kScreen = 0;  // the screen only (ShowChar)
inline constexpr uint8_t kBuffer = 1;  // the window's content buffer only (PutChar)
inline constexpr uint8_t kBoth = 2;    // the content buffer, then the screen (PutShowChar)
}  // namespace output

// Frame styles (FrameStyle); any other character c draws a ring of c.
namespace frame {
inline constexpr uint8_t kErase = 0;     // puts back the cells under the frame
inline constexpr uint8_t kSingle = 196;  // ┌─┐ │ └─┘
inline constexpr uint8_t kDouble = 205;  // ╔═╗ ║ ╚═╝
inline constexpr uint8_t kBlock = 219;   // █▀█ █ █▄█
// Single lines with the codes 242, 243, 244, 245 as the corners (top-left,
// top-right, bottom-right, bottom-left); their look depends on the screen font.
inline constexpr uint8_t kFontCorners = 242;
}  // namespace frame

// The 16 text colours, for ink and paper; an attribute is ink + paper x 16.
namespace colour {
inline constexpr uint8_t kBlack = 0;
inline constexpr uint8_t kBlue = 1;
inline constexpr uint8_t kGreen = 2;
inline constexpr uint8_t kCyan = 3;
inline constexpr uint8_t kRed = 4;
inline constexpr uint8_t kMagenta = 5;
inline constexpr uint8_t kBrown = 6;
inline constexpr uint8_t kLightGrey = 7;
inline constexpr uint8_t kDarkGrey = 8;
inline constexpr uint8_t kLightBlue = 9;
inline constexpr uint8_t kLightGreen = 10;
inline constexpr uint8_t kLightCyan = 11;
inline constexpr uint8_t kLightRed = 12;
inline constexpr uint8_t kLightMagenta = 13;
inline constexpr uint8_t kYellow = 14;
inline constexpr uint8_t kWhite = 15;
// Added to an ink: the attribute's blink bit (ink + 128 blinks).
inline constexpr uint8_t kBlink = 128;
}  // namespace colour

// The orientation of a menu (NewMenu).
namespace menu {
inline constexpr uint8_t kHorizontal = 0;  // the items in one row
inline constexpr uint8_t kVertical = 1;    // the items in one column
}  // namespace menu

// The slot number that means "the current slot" (SelectWindow, RefreshWindow).
inline constexpr uint8_t kCurrentSlot = 0;

// DEF's demonstration modes (Def::demo_mode).
namespace demo_mode {
inline constexpr uint8_t kLive = 0;      // keys from the keyboard and the mouse
inline constexpr uint8_t kRecord = 1;    // live, and every answer written to the demo file
inline constexpr uint8_t kPlayback = 2;  // the answers read back from the demo file
}  // namespace demo_mode

// The characters the line editor lets into its field (EditorSettings::input_mode).
namespace input_mode {
inline constexpr uint8_t kAny = 0;           // every character
inline constexpr uint8_t kDigits = 1;        // 0-9
inline constexpr uint8_t kNumber = 2;        // digits and + - . E e
inline constexpr uint8_t kSignedDigits = 3;  // digits and + -
// Latin keys as capital Cyrillic letters of the Russian layout (ToCyrillicUpper).
inline constexpr uint8_t kCyrillicUpper = 4;
// The same keeping case, digits let through (ToCyrillic).
inline constexpr uint8_t kCyrillic = 5;
// No character at all (and so every mode above 5): the field's text can
// only be moved through, deleted from and ended.
inline constexpr uint8_t kNoCharacters = 6;
}  // namespace input_mode

}  // namespace vp

#pragma GCC visibility pop

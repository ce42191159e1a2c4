// How a cell of the emulated text screen is shown in a terminal: the glyph of
// its character and the colour pair and attributes of its attribute byte.
#pragma once

#include <cstdint>

#include <vendaris/platform/cp866.h>

namespace vp::platform::terminal {

// What the terminal can show: no colours, 8 (bright inks become bold), or 16.
enum class ColourDepth : uint8_t { kNone, kEight, kSixteen };

// The depth a terminal offers with `colours` colours and `pairs` colour pairs.
// Sixteen needs 129 pairs (pair 0 stays the terminal's default colours).
ColourDepth DepthFor(bool has_colours, int colours, int pairs);

// Text attributes of a cell, as bits.
enum StyleFlag : uint8_t { kBold = 1, kBlink = 2, kUnderline = 4, kReverse = 8 };

struct CellStyle {
  short pair = 0;      // colour pair; 0 is the terminal's default colours
  uint8_t flags = 0;   // StyleFlag bits
  bool blank = false;  // show a blank instead of the glyph (invisible text)
  friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

// The terminal colour number of a PC colour 0-15 (the PC counts blue, green,
// cyan, red; the terminal red, green, yellow, blue; bright colours are +8).
constexpr short TerminalColour(int pc_colour) {
  constexpr short kOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return static_cast<short>(kOrder[pc_colour & 7] + ((pc_colour & 8) ? 8 : 0));
}

// Number of colour pairs that StyleFor uses at a depth (pairs 1..n).
int PairCount(ColourDepth depth, int pairs_available);

struct PairColours {
  short fg = 0, bg = 0;
};
// The colours to give pair 1..PairCount() at a depth.
PairColours ColoursOfPair(int pair, ColourDepth depth);

// The style of an attribute byte. In colour, ink is bits 0-3, paper bits 4-6
// and bit 7 blinks. In monochrome (BIOS mode 7) the attribute is read as the
// monochrome adapter does: ink 0 on paper 7 is reverse, ink 0 on paper 0
// invisible, ink 1 underlined, bit 3 bright (bold), bit 7 blinking. At depth
// kNone (no colours, or NO_COLOR) a colour attribute is shown by the fixed
// table of colourless_style.h.
CellStyle StyleFor(uint8_t attr, ColourDepth depth, bool mono, int pairs_available);

// The glyph shown for a character code (00h shows as a blank).
constexpr char32_t GlyphFor(uint8_t ch) { return kCp866Glyphs[ch]; }

// True when the NO_COLOR convention asks for no colour: the variable is set
// and not empty. The colours are then shown as on a terminal without any.
inline bool NoColourRequested(const char* value) { return value != nullptr && value[0] != '\0'; }

}  // namespace vp::platform::terminal

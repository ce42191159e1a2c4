// The PC's 256 glyphs as the terminal's character set shows them. The set is
// the locale's (LC_CTYPE): UTF-8 has every glyph; an 8-bit one such as KOI8-R
// has the Russian letters and the frames but not all the PC's symbols, and
// ISO-8859-5 or CP1251 have no frame lines at all. A glyph the set lacks is
// shown as a near one it has (► as >, a frame's corner as +), at worst as ?,
// so that every cell stays one glyph wide.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vp::platform::terminal {

class GlyphSet {
 public:
  // The bytes of a character in the set, empty when the set lacks it.
  using Encoder = std::function<std::string(char32_t)>;
  // Every glyph as itself in UTF-8.
  GlyphSet();
  // The set whose characters `encode` gives; `one_cell` tells whether a
  // character takes one cell on the terminal.
  GlyphSet(const Encoder& encode, const std::function<bool(char32_t)>& one_cell);
  // The current locale's character set.
  static GlyphSet ForLocale();

  // The character shown for a code (00h shows as a blank).
  char32_t Glyph(uint8_t ch) const { return glyphs_[ch]; }
  // The same in the set's bytes.
  std::string_view Bytes(uint8_t ch) const { return bytes_[ch]; }
  // CP866 text in the set's bytes; a line feed stays one.
  std::string Text(std::string_view cp866) const;
  // Whether the set has every Russian letter of the PC's (А to я, Ё and ё):
  // without them the program's texts cannot be read.
  bool HasRussianLetters() const { return russian_letters_; }

 private:
  std::array<char32_t, 256> glyphs_{};
  std::array<std::string, 256> bytes_{};
  bool russian_letters_ = true;
};

}  // namespace vp::platform::terminal

#include <vendaris/machines/terminal/internal/glyph_set.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include <vendaris/platform/cp866.h>

namespace vp::platform::terminal {
namespace {

using namespace vp::literals;

// A character set of ASCII and the Cyrillic letters of U+0401..U+045F, each
// written as one byte (its code's low byte, marked by a leading '#'), as an
// 8-bit set such as ISO-8859-5 has them; `wide` are there but two cells wide.
GlyphSet CyrillicOnly(std::u32string_view also = U"", std::u32string_view wide = U"") {
  const auto encode = [also](char32_t c) {
    if (c < 0x80) return std::string(1, static_cast<char>(c));
    if ((c >= 0x401 && c <= 0x45F) || also.find(c) != std::u32string_view::npos)
      return "#" + std::string(1, static_cast<char>(c & 0xFF));
    return std::string();
  };
  const auto one_cell = [wide](char32_t c) { return wide.find(c) == std::u32string_view::npos; };
  return GlyphSet(encode, one_cell);
}

TEST(GlyphSet, UnicodeTerminalsShowEveryGlyphAsItself) {
  const GlyphSet utf8;
  for (int code = 0; code < 256; ++code)
    EXPECT_EQ(utf8.Glyph(static_cast<uint8_t>(code)), kCp866Glyphs[static_cast<size_t>(code)]);
  EXPECT_TRUE(utf8.HasRussianLetters());
  EXPECT_EQ(utf8.Text("╔═ Яд\n"_cp), "╔═ Яд\n");
}

TEST(GlyphSet, AGlyphTheSetLacksShowsAsANearOneItHas) {
  struct Case {
    const char* name;
    std::u32string_view also, wide;
    uint8_t code;
    char32_t shown;
  };
  const Case cases[] = {
      {"a letter it has", U"", U"", 0x9F, U'Я'},
      {"a frame's corner", U"", U"", 0xC9, U'+'},
      {"a frame's double line along", U"", U"", 0xCD, U'='},
      {"a frame's line across", U"", U"", 0xBA, U'|'},
      {"a frame's single line along", U"", U"", 0xC4, U'-'},
      {"a frame line it has", U"═", U"", 0xCD, U'═'},
      {"the file list's mark", U"", U"", 0x10, U'>'},
      {"a Ukrainian letter the set has", U"", U"", 0xF2, U'Є'},
      {"one two cells wide, as a near letter", U"", U"Є", 0xF2, U'Е'},
      {"the numero sign as N", U"", U"", 0xFC, U'N'},
      {"a middle dot, then a full stop", U"", U"", 0xF9, U'.'},
      {"a middle dot it has", U"·", U"", 0xF9, U'·'},
      {"the blank of 00h", U"", U"", 0x00, U' '},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GlyphSet set = CyrillicOnly(c.also, c.wide);
    EXPECT_EQ(set.Glyph(c.code), c.shown);
    EXPECT_TRUE(set.HasRussianLetters());
  }
}

TEST(GlyphSet, TextIsInTheSetsBytesAndWithoutRussianLettersItCannotBeRead) {
  const GlyphSet cyrillic = CyrillicOnly();
  EXPECT_EQ(cyrillic.Text("Я╔\n►"_cp), "#\x2F+\n>");
  // A set of ASCII alone: every letter a '?', and the set is no use.
  const GlyphSet ascii(
      [](char32_t c) { return c < 0x80 ? std::string(1, static_cast<char>(c)) : ""; },
      [](char32_t) { return true; });
  EXPECT_FALSE(ascii.HasRussianLetters());
  EXPECT_EQ(ascii.Text("Да"_cp), "??");
  EXPECT_EQ(ascii.Glyph(0xB0), U'.');  // light shade
}

}  // namespace
}  // namespace vp::platform::terminal

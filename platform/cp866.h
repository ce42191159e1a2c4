// Code page 866: the glyph a PC shows for each of the 256 character codes,
// and the conversions between CP866 byte strings and UTF-8.
#pragma once
#pragma GCC visibility push(default)  // the library's API: exported (popped at the end)

#include <vendaris/platform/config.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vp {

// Unicode code point of the glyph shown for each code. 00h-1Fh and 7Fh are the
// PC's graphic glyphs (00h shows as a blank); 80h-FFh are code page 866.
inline constexpr std::array<char32_t, 256> kCp866Glyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x0410, 0x0411, 0x0412, 0x0413,
    0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B,
    0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x0440, 0x0441, 0x0442, 0x0443,
    0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x2116, 0x00A4, 0x25A0, 0x00A0,
};

// The CP866 code whose glyph is cp, preferring the printable code (20h over 00h).
constexpr std::optional<uint8_t> Cp866FromUnicode(char32_t cp) {
  if (cp >= 0x20 && cp < 0x7F) return static_cast<uint8_t>(cp);
  for (int i = 0x80; i < 256; ++i)
    if (kCp866Glyphs[static_cast<size_t>(i)] == cp) return static_cast<uint8_t>(i);
  for (int i = 1; i < 0x20; ++i)
    if (kCp866Glyphs[static_cast<size_t>(i)] == cp) return static_cast<uint8_t>(i);
  if (kCp866Glyphs[0x7F] == cp) return uint8_t{0x7F};
  return std::nullopt;
}

// Appends the UTF-8 encoding of cp to out.
void AppendUtf8(std::string& out, char32_t cp);

// A CP866 byte string as UTF-8 glyphs (every code maps to one glyph).
std::string Cp866ToUtf8(std::string_view cp866);

// UTF-8 text as CP866; characters that CP866 lacks, and invalid UTF-8 bytes,
// become `missing`.
std::string Utf8ToCp866(std::string_view utf8, char missing = '?');

namespace detail {

// Decodes one UTF-8 sequence at text[i]; advances i. Returns U+FFFD for an
// invalid sequence (consuming one byte).
constexpr char32_t DecodeUtf8(std::string_view text, size_t& i) {
  const auto b0 = static_cast<unsigned char>(text[i]);
  auto cont = [&](size_t k) -> int {
    if (i + k >= text.size()) return -1;
    const auto b = static_cast<unsigned char>(text[i + k]);
    return (b & 0xC0) == 0x80 ? (b & 0x3F) : -1;
  };
  if (b0 < 0x80) {
    i += 1;
    return b0;
  }
  if ((b0 & 0xE0) == 0xC0) {
    const int c1 = cont(1);
    if (c1 >= 0 && b0 >= 0xC2) {
      i += 2;
      return static_cast<char32_t>(((b0 & 0x1F) << 6) | c1);
    }
  } else if ((b0 & 0xF0) == 0xE0) {
    const int c1 = cont(1), c2 = cont(2);
    if (c1 >= 0 && c2 >= 0) {
      const auto cp = static_cast<char32_t>(((b0 & 0x0F) << 12) | (c1 << 6) | c2);
      if (cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) {
        i += 3;
        return cp;
      }
    }
  } else if ((b0 & 0xF8) == 0xF0) {
    const int c1 = cont(1), c2 = cont(2), c3 = cont(3);
    if (c1 >= 0 && c2 >= 0 && c3 >= 0) {
      const auto cp = static_cast<char32_t>(((b0 & 0x07) << 18) | (c1 << 12) | (c2 << 6) | c3);
      if (cp >= 0x10000 && cp <= 0x10FFFF) {
        i += 4;
        return cp;
      }
    }
  }
  i += 1;
  return 0xFFFD;
}

template <size_t N>
struct Utf8Literal {
  char text[N]{};
  consteval Utf8Literal(const char (&s)[N]) {
    for (size_t k = 0; k < N; ++k) text[k] = s[k];
  }
  constexpr std::string_view view() const { return {text, N - 1}; }
};

// In a literal, control characters written as escapes ("\a") stand for themselves.
consteval std::optional<uint8_t> LiteralCode(char32_t cp) {
  if (cp < 0x20) return static_cast<uint8_t>(cp);
  return Cp866FromUnicode(cp);
}

consteval size_t Cp866Length(std::string_view s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); ++n) DecodeUtf8(s, i);
  return n;
}

// The first character of a literal that code page 866 lacks: its code point
// and its place among the literal's characters (from 1; 0 when there is none).
struct MissingCharacter {
  char32_t code_point = 0;
  size_t position = 0;
};

consteval MissingCharacter FirstMissing(std::string_view s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size();) {
    const char32_t cp = DecodeUtf8(s, i);
    ++n;
    if (!LiteralCode(cp)) return {cp, n};
  }
  return {};
}

// A code point as "U+20AC", the way gcc shows it in a template argument.
struct CodePointName {
  char text[9]{};
  consteval CodePointName(char32_t cp) {
    const char* hex = "0123456789ABCDEF";
    const int digits = cp > 0xFFFFF ? 6 : cp > 0xFFFF ? 5 : 4;
    text[0] = 'U';
    text[1] = '+';
    for (int k = 0; k < digits; ++k) text[2 + k] = hex[(cp >> (4 * (digits - 1 - k))) & 0xF];
  }
};

// Made only for a _cp literal with a character that code page 866 lacks: its
// static_assert stops the compilation, and the compiler's message shows the
// template arguments, which name the character (gcc: CodePointName{"U+20AC"},
// clang: the code point as a char32_t literal) and its place in the literal,
// above the line of the literal (the "required from here" of gcc, the last
// note of clang).
#if defined(__clang__)
template <char32_t CodePoint, size_t Position>
#else
template <CodePointName CodePoint, size_t Position>
#endif
struct character_not_in_code_page_866 {
  static_assert(Position == 0,
                "a _cp literal holds a character that code page 866 lacks: the arguments of "
                "character_not_in_code_page_866<character, place in the literal> name it");
};

}  // namespace detail

// A CP866 byte string made at compile time from a UTF-8 literal.
template <size_t N>
struct Cp866String {
  std::array<char, N> bytes{};
  constexpr std::string_view view() const { return {bytes.data(), N}; }
  constexpr operator std::string_view() const { return view(); }
  operator std::string() const { return std::string(view()); }
  constexpr size_t size() const { return N; }

  // A literal joins run-time CP866 text as a std::string would:
  // "Введено: "_cp + name, name + "!"_cp, "a"_cp + "b"_cp.
  friend std::string operator+(const Cp866String& a, std::string_view b) {
    std::string out(a.view());
    out += b;
    return out;
  }
  friend std::string operator+(std::string_view a, const Cp866String& b) {
    std::string out(a);
    out += b.view();
    return out;
  }
  friend std::string operator+(const Cp866String& a, const std::string& b) {
    return a + std::string_view(b);
  }
  friend std::string operator+(const std::string& a, const Cp866String& b) {
    return std::string_view(a) + b;
  }
  friend std::string operator+(const Cp866String& a, const char* b) {
    return a + std::string_view(b);
  }
  friend std::string operator+(const char* a, const Cp866String& b) {
    return std::string_view(a) + b;
  }
  friend std::string operator+(const Cp866String& a, char b) { return a + std::string_view(&b, 1); }
  friend std::string operator+(char a, const Cp866String& b) { return std::string_view(&a, 1) + b; }
  template <size_t M>
  friend std::string operator+(const Cp866String& a, const Cp866String<M>& b) {
    return a + b.view();
  }
};

namespace literals {

// "Привет"_cp: the CP866 bytes of a UTF-8 literal, converted at compile time.
// A character that code page 866 lacks stops the compilation with an error
// that names it (detail::character_not_in_code_page_866).
template <detail::Utf8Literal L>
consteval auto operator""_cp() {
  constexpr detail::MissingCharacter missing = detail::FirstMissing(L.view());
  if constexpr (missing.position != 0) {
#if defined(__clang__)
    (void)detail::character_not_in_code_page_866<missing.code_point, missing.position>{};
#else
    (void)detail::character_not_in_code_page_866<detail::CodePointName(missing.code_point),
                                                 missing.position>{};
#endif
    return Cp866String<0>{};
  } else {
    constexpr size_t n = detail::Cp866Length(L.view());
    Cp866String<n> out;
    const std::string_view s = L.view();
    size_t k = 0;
    for (size_t i = 0; i < s.size();)
      out.bytes[k++] = static_cast<char>(*detail::LiteralCode(detail::DecodeUtf8(s, i)));
    return out;
  }
}

}  // namespace literals
}  // namespace vp

#pragma GCC visibility pop

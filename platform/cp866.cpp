/*
 * Converts between CP866 bytes and UTF-8, going through Unicode code points in both directions.
 */
#include <vendaris/platform/cp866.h>

namespace vp {

void AppendUtf8(std::string& out, char32_t cp) {
  auto put = [&](unsigned v) { out.push_back(static_cast<char>(v)); };
  const auto c = static_cast<unsigned>(cp);
  if (c < 0x80) {
    put(c);
  } else if (c < 0x800) {
    // U+0416 becomes D0 96: the high bits 10h, then the low six bits 16h.
    put(0xC0 | (c >> 6));
    put(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    put(0xE0 | (c >> 12));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  } else {
    put(0xF0 | (c >> 18));
    put(0x80 | ((c >> 12) & 0x3F));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  }
}

std::string Cp866ToUtf8(std::string_view cp866) {
  std::string out;
  out.reserve(cp866.size() * 2);
  for (char ch : cp866) AppendUtf8(out, kCp866Glyphs[static_cast<unsigned char>(ch)]);
  return out;
}

std::string Utf8ToCp866(std::string_view utf8, char missing) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    // DecodeUtf8 advances i itself. An invalid byte yields U+FFFD, which the glyph table lacks, so
    // it becomes `missing`, as do control characters such as a newline.
    const auto code = Cp866FromUnicode(detail::DecodeUtf8(utf8, i));
    out.push_back(code ? static_cast<char>(*code) : missing);
  }
  return out;
}

}  // namespace vp

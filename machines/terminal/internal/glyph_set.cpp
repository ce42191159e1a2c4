/*
 * Builds a table from the PC's 256 codes to a character and its bytes, which Glyph, Bytes and Text
 * then only look up. For each code the constructor walks an ordered list of candidates and keeps
 * the first that the set can encode and that takes one cell. ForLocale supplies those two tests
 * from the C library's current locale.
 */
#include <vendaris/machines/terminal/internal/glyph_set.h>

#include <wchar.h>

#include <climits>
#include <cwchar>
#include <string>

#include <vendaris/platform/cp866.h>

namespace vp::platform::terminal {

namespace {

// What to show for a glyph the character set lacks, nearest first. A glyph
// not listed here (and every one when all its stand-ins are missing too)
// falls back to '?'.
struct StandIn {
  char32_t glyph;
  std::u32string_view others;
};

// Each character of the second string is a separate candidate. Letters try a Cyrillic lookalike
// before the Latin one.
constexpr StandIn kStandIns[] = {
    {U'☺', U"o"},  {U'☻', U"o"},      {U'♥', U"*"},  {U'♦', U"*"},  {U'♣', U"*"},  {U'♠', U"*"},
    {U'•', U"·*"}, {U'◘', U"#"},      {U'○', U"o"},  {U'◙', U"#"},  {U'♂', U"o"},  {U'♀', U"o"},
    {U'♪', U"*"},  {U'♫', U"*"},      {U'☼', U"*"},  {U'►', U">"},  {U'◄', U"<"},  {U'↕', U"|"},
    {U'‼', U"!"},  {U'¶', U"P"},      {U'§', U"S"},  {U'▬', U"■-"}, {U'↨', U"|"},  {U'↑', U"^"},
    {U'↓', U"v"},  {U'→', U">"},      {U'←', U"<"},  {U'∟', U"L"},  {U'↔', U"-"},  {U'▲', U"^"},
    {U'▼', U"v"},  {U'⌂', U"^"},      {U'░', U"."},  {U'▒', U":"},  {U'▓', U"#"},  {U'█', U"#"},
    {U'▄', U"#"},  {U'▌', U"#"},      {U'▐', U"#"},  {U'▀', U"#"},  {U'■', U"#"},  {U'Є', U"ЕE"},
    {U'є', U"еe"}, {U'Ї', U"ІI"},     {U'ї', U"іi"}, {U'Ў', U"УY"}, {U'ў', U"уy"}, {U'Ё', U"ЕE"},
    {U'ё', U"еe"}, {U'°', U"o"},      {U'∙', U"·."}, {U'·', U"."},  {U'√', U"V"},  {U'№', U"N"},
    {U'¤', U"*"},  {U'\u00A0', U" "},
};

// A frame's line stands in for itself as ASCII: - and = along, | across,
// + at a corner or junction.
char32_t FrameStandIn(char32_t glyph) {
  switch (glyph) {
    case U'─':
      return U'-';
    case U'═':
      return U'=';
    case U'│':
    case U'║':
      return U'|';
    default:
      return U'+';
  }
}

std::u32string Candidates(char32_t glyph) {
  std::u32string list(1, glyph);
  for (const StandIn& s : kStandIns)
    if (s.glyph == glyph) list += s.others;
  if (glyph >= U'\u2500' && glyph <= U'\u257F') list += FrameStandIn(glyph);
  list += U'?';
  return list;
}

// Ё and ё lie outside the run from А to я in Unicode and need tests of their own.
bool IsRussianLetter(char32_t c) { return (c >= U'А' && c <= U'я') || c == U'Ё' || c == U'ё'; }

}  // namespace

GlyphSet::GlyphSet() {
  for (size_t i = 0; i < glyphs_.size(); ++i) {
    glyphs_[i] = kCp866Glyphs[i];
    AppendUtf8(bytes_[i], glyphs_[i]);
  }
}

GlyphSet::GlyphSet(const Encoder& encode, const std::function<bool(char32_t)>& one_cell) {
  for (size_t i = 0; i < glyphs_.size(); ++i) {
    const char32_t glyph = kCp866Glyphs[i];
    bool found = false;
    for (const char32_t c : Candidates(glyph)) {
      std::string bytes = encode(c);
      if (bytes.empty() || !one_cell(c)) continue;
      glyphs_[i] = c;
      bytes_[i] = std::move(bytes);
      found = true;
      break;
    }
    // Reached only when even ? failed the tests; the plain byte is used so that no code is left
    // without bytes.
    if (!found) {
      glyphs_[i] = U'?';
      bytes_[i] = "?";
    }
    if (IsRussianLetter(glyph) && glyphs_[i] != glyph) russian_letters_ = false;
  }
}

// The locale must be set before this call; the table is a snapshot and does not follow later
// changes.
GlyphSet GlyphSet::ForLocale() {
  const auto encode = [](char32_t c) {
    char buf[MB_LEN_MAX];
    // A fresh state for each character keeps one conversion from affecting the next.
    std::mbstate_t state{};
    const size_t n = std::wcrtomb(buf, static_cast<wchar_t>(c), &state);
    return n == static_cast<size_t>(-1) ? std::string() : std::string(buf, n);
  };
  // wcwidth gives -1 for an unprintable character and 2 for a wide one; both are refused, as they
  // would shift the rest of the row.
  const auto one_cell = [](char32_t c) { return ::wcwidth(static_cast<wchar_t>(c)) == 1; };
  return GlyphSet(encode, one_cell);
}

std::string GlyphSet::Text(std::string_view cp866) const {
  std::string out;
  for (const char ch : cp866) {
    // A line feed is kept as a control character instead of being looked up as a glyph. For the
    // others the cast matters: where char is signed, codes from 80h up would give a negative
    // index.
    if (ch == '\n')
      out += '\n';
    else
      out += bytes_[static_cast<uint8_t>(ch)];
  }
  return out;
}

}  // namespace vp::platform::terminal

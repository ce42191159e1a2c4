#include <vendaris/input/layout.h>

#include <array>
#include <bitset>
#include <string_view>

namespace vp {
namespace {

// One key of the Russian layout: the Latin characters the key sends without
// and with Shift, and the CP866 capital and small letter printed on it.
struct LayoutRow {
  uint8_t unshifted;
  uint8_t shifted;
  uint8_t capital;
  uint8_t small;
};

// Both translations read this table; Ъ and Ё have no key and no row.
constexpr std::array<LayoutRow, 31> kLayout = {{
    {'f', 'F', 128, 160},   // А
    {',', '<', 129, 161},   // Б
    {'d', 'D', 130, 162},   // В
    {'u', 'U', 131, 163},   // Г
    {'l', 'L', 132, 164},   // Д
    {'t', 'T', 133, 165},   // Е
    {';', ':', 134, 166},   // Ж
    {'p', 'P', 135, 167},   // З
    {'b', 'B', 136, 168},   // И
    {'q', 'Q', 137, 169},   // Й
    {'r', 'R', 138, 170},   // К
    {'k', 'K', 139, 171},   // Л
    {'v', 'V', 140, 172},   // М
    {'y', 'Y', 141, 173},   // Н
    {'j', 'J', 142, 174},   // О
    {'g', 'G', 143, 175},   // П
    {'h', 'H', 144, 224},   // Р
    {'c', 'C', 145, 225},   // С
    {'n', 'N', 146, 226},   // Т
    {'e', 'E', 147, 227},   // У
    {'a', 'A', 148, 228},   // Ф
    {'[', '{', 149, 229},   // Х
    {'w', 'W', 150, 230},   // Ц
    {'x', 'X', 151, 231},   // Ч
    {'i', 'I', 152, 232},   // Ш
    {'o', 'O', 153, 233},   // Щ
    {'s', 'S', 155, 235},   // Ы
    {'m', 'M', 156, 236},   // Ь
    {'\'', '"', 157, 237},  // Э
    {'.', '>', 158, 238},   // Ю
    {'z', 'Z', 159, 239},   // Я
}};

// Characters that ToCyrillic lets through unchanged: digits and the
// punctuation that has no letter on its key.
const std::bitset<256>& NeutralSet() {
  static const std::bitset<256> set = [] {
    std::bitset<256> s;
    for (const char c : std::string_view("!#$%&()*+-0123456789=@\\^_|"))
      s.set(static_cast<unsigned char>(c));
    return s;
  }();
  return set;
}

}  // namespace

uint8_t ToCyrillicUpper(uint8_t ch) {
  if (ch == ' ') return ' ';
  for (const LayoutRow& r : kLayout)
    if (ch == r.unshifted || ch == r.shifted || ch == r.capital || ch == r.small) return r.capital;
  return 0;
}

uint8_t ToCyrillic(uint8_t ch) {
  if (ch == ' ') return ' ';
  for (const LayoutRow& r : kLayout) {
    if (ch == r.shifted) return r.capital;
    if (ch == r.unshifted) return r.small;
    if (ch == r.capital || ch == r.small) return ch;
  }
  if (NeutralSet().test(ch)) return ch;
  return 0;
}

}  // namespace vp

#include <vendaris/input/layout.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

#include <vendaris/platform/cp866.h>

namespace vp {
namespace {

// One key of the Russian layout, the letters written as UTF-8 so that the
// CP866 codes come from the code page table, not from the table under test.
struct Row {
  char unshifted;
  char shifted;
  const char* capital;
  const char* small;
};

const Row kRows[] = {
    {'f', 'F', "А", "а"},  {',', '<', "Б", "б"}, {'d', 'D', "В", "в"}, {'u', 'U', "Г", "г"},
    {'l', 'L', "Д", "д"},  {'t', 'T', "Е", "е"}, {';', ':', "Ж", "ж"}, {'p', 'P', "З", "з"},
    {'b', 'B', "И", "и"},  {'q', 'Q', "Й", "й"}, {'r', 'R', "К", "к"}, {'k', 'K', "Л", "л"},
    {'v', 'V', "М", "м"},  {'y', 'Y', "Н", "н"}, {'j', 'J', "О", "о"}, {'g', 'G', "П", "п"},
    {'h', 'H', "Р", "р"},  {'c', 'C', "С", "с"}, {'n', 'N', "Т", "т"}, {'e', 'E', "У", "у"},
    {'a', 'A', "Ф", "ф"},  {'[', '{', "Х", "х"}, {'w', 'W', "Ц", "ц"}, {'x', 'X', "Ч", "ч"},
    {'i', 'I', "Ш", "ш"},  {'o', 'O', "Щ", "щ"}, {'s', 'S', "Ы", "ы"}, {'m', 'M', "Ь", "ь"},
    {'\'', '"', "Э", "э"}, {'.', '>', "Ю", "ю"}, {'z', 'Z', "Я", "я"},
};

uint8_t Code(const char* utf8) {
  const std::string s = Utf8ToCp866(utf8);
  EXPECT_EQ(s.size(), 1u) << utf8;
  return static_cast<uint8_t>(s[0]);
}

uint8_t U(char c) { return static_cast<uint8_t>(c); }

TEST(Layout, EveryRowTranslatesItsKeysAndLetters) {
  for (const Row& r : kRows) {
    SCOPED_TRACE(std::string(1, r.unshifted) + " " + r.capital);
    const uint8_t cap = Code(r.capital), small = Code(r.small);
    EXPECT_EQ(ToCyrillicUpper(U(r.unshifted)), cap);
    EXPECT_EQ(ToCyrillicUpper(U(r.shifted)), cap);
    EXPECT_EQ(ToCyrillicUpper(cap), cap);
    EXPECT_EQ(ToCyrillicUpper(small), cap);
    EXPECT_EQ(ToCyrillic(U(r.unshifted)), small);
    EXPECT_EQ(ToCyrillic(U(r.shifted)), cap);
    EXPECT_EQ(ToCyrillic(cap), cap);
    EXPECT_EQ(ToCyrillic(small), small);
  }
}

// The blank passes both; every other code that is not a key or letter of a
// row, or (for ToCyrillic) a neutral character, is rejected with 0: digits,
// ] } ` ~ / ?, 127, Ъ ъ Ё ё, control and box-drawing codes among them.
TEST(Layout, BlankPassesEverythingElseIsRejected) {
  EXPECT_EQ(ToCyrillicUpper(' '), ' ');
  EXPECT_EQ(ToCyrillic(' '), ' ');
  std::set<uint8_t> letters_and_keys;
  for (const Row& r : kRows) {
    letters_and_keys.insert({U(r.unshifted), U(r.shifted), Code(r.capital), Code(r.small)});
  }
  const std::string neutral = "!#$%&()*+-0123456789=@\\^_|";
  for (int c = 0; c < 256; ++c) {
    const auto ch = static_cast<uint8_t>(c);
    if (ch == ' ' || letters_and_keys.count(ch) != 0) continue;
    SCOPED_TRACE(c);
    EXPECT_EQ(ToCyrillicUpper(ch), 0);
    const bool is_neutral = neutral.find(static_cast<char>(ch)) != std::string::npos;
    EXPECT_EQ(ToCyrillic(ch), is_neutral ? ch : 0);
  }
}

}  // namespace
}  // namespace vp

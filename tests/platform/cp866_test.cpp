// The code page 866 table against the verified list in tests/data, and the
// conversions built on it.
#include <vendaris/platform/cp866.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace vp {
namespace {

struct ListedCode {
  int code;
  char32_t cp;
  std::string glyph;
};

std::vector<ListedCode> ReadVerifiedList() {
  std::ifstream in(std::string(VP_TEST_DATA_DIR) + "/cp866.tsv", std::ios::binary);
  std::vector<ListedCode> rows;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string code, uplus, glyph;
    std::getline(fields, code, '\t');
    std::getline(fields, uplus, '\t');
    std::getline(fields, glyph);
    rows.push_back({std::stoi(code, nullptr, 16),
                    static_cast<char32_t>(std::stoul(uplus.substr(2), nullptr, 16)), glyph});
  }
  return rows;
}

TEST(Cp866, TableMatchesTheVerifiedListForEveryCode) {
  const auto rows = ReadVerifiedList();
  ASSERT_EQ(rows.size(), 256u);
  for (int i = 0; i < 256; ++i) {
    const ListedCode& row = rows[static_cast<size_t>(i)];
    ASSERT_EQ(row.code, i);
    EXPECT_EQ(kCp866Glyphs[static_cast<size_t>(i)], row.cp) << "code " << i;
    // The glyph column is the UTF-8 that Cp866ToUtf8 must give.
    EXPECT_EQ(Cp866ToUtf8(std::string(1, static_cast<char>(i))), row.glyph) << "code " << i;
  }
}

TEST(Cp866, ReverseMappingFindsEveryGlyphAndPrefersTheBlankOverCodeZero) {
  for (const ListedCode& row : ReadVerifiedList()) {
    const auto code = Cp866FromUnicode(row.cp);
    ASSERT_TRUE(code.has_value()) << "code " << row.code;
    if (row.code == 0) {
      EXPECT_EQ(*code, 0x20);
    } else {
      EXPECT_EQ(*code, row.code);
    }
  }
  EXPECT_FALSE(Cp866FromUnicode(U'€').has_value());
  EXPECT_FALSE(Cp866FromUnicode(U'ä').has_value());
}

TEST(Cp866, Utf8ToCp866MarksMissingCharactersAndInvalidBytes) {
  EXPECT_EQ(Utf8ToCp866("Файл.txt"), "\x94\xA0\xA9\xAB.txt");
  EXPECT_EQ(Utf8ToCp866("caf\xC3\xA9"), "caf?");           // é is not in the code page
  EXPECT_EQ(Utf8ToCp866("a\xFF\xC3z"), "a??z");            // two invalid bytes
  EXPECT_EQ(Utf8ToCp866("\xE2\x82"), "??");                // a cut-off sequence
  EXPECT_EQ(Utf8ToCp866("x\xF0\x9F\x98\x80", '#'), "x#");  // one code point, one mark
}

TEST(Cp866, LiteralIsConvertedAtCompileTime) {
  using namespace vp::literals;
  constexpr auto okna = "ОКНА"_cp;
  static_assert(okna.size() == 4);
  static_assert(okna.view() == "\x8E\x8A\x8D\x80");
  static_assert(("ёЁ№"_cp).view() == "\xF1\xF0\xFC");
  static_assert(("╔═╗"_cp).view() == "\xC9\xCD\xBB");
  // Escapes stand for the control codes themselves, not for their glyphs.
  static_assert(("\a\r\n"_cp).view() == "\x07\x0D\x0A");
  const std::string s = "Привет, мир"_cp;
  EXPECT_EQ(Cp866ToUtf8(s), "Привет, мир");
}

TEST(Cp866, LiteralsJoinRunTimeText) {
  using namespace vp::literals;
  const std::string name = "\x88\xa2\xa0\xad";  // Иван in code page 866
  EXPECT_EQ("Введено: "_cp + name, Utf8ToCp866("Введено: Иван"));
  EXPECT_EQ(name + "!"_cp, Utf8ToCp866("Иван!"));
  EXPECT_EQ("Да"_cp + "/"_cp + "Нет"_cp, Utf8ToCp866("Да/Нет"));
  EXPECT_EQ("Ок"_cp + std::string_view("?"), Utf8ToCp866("Ок?"));
  EXPECT_EQ("(" + "Ок"_cp + ')', Utf8ToCp866("(Ок)"));
  std::string text = "Имя: "_cp;
  text += "Иван"_cp;
  EXPECT_EQ(Cp866ToUtf8(text), "Имя: Иван");
}

}  // namespace
}  // namespace vp

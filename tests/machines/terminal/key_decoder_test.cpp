/*
 * Checks how bursts of terminal input become PC key codes. Each table row feeds characters and
 * curses key codes to DecodeBurst, and one shared test body compares the result, turned into text
 * by Show, with the expected string. An empty expected string means that the burst yields no key.
 * Two further tests walk the FallbackKeys table of escape sequences and put the key codes it holds
 * through DecodeOne.
 */
#include <vendaris/machines/terminal/internal/key_decoder.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

// Both macros must stand before curses.h to have an effect: the first keeps curses from defining
// function-like macros, whose common names would clash with C++ code, and the second asks for the
// wide-character interface.
#define NCURSES_NOMACROS 1
#define NCURSES_WIDECHAR 1
#include <curses.h>

namespace vp::platform::terminal {
namespace {

using Input = TermInput;

// The decoded keys as text: "97" for a plain key, "0 72" for a special one,
// "suspend" for Ctrl-Z; separated by commas.
std::string Show(const std::vector<DecodedKey>& keys) {
  std::string out;
  for (const DecodedKey& k : keys) {
    if (!out.empty()) out += ",";
    // The suspend flag is tested first, so such an entry prints no key value. After it, ch == 0
    // marks a special key whose code is in ext: Ctrl-Space shows as "0 3", never as a plain "0".
    if (k.suspend)
      out += "suspend";
    else if (k.key.ch == 0)
      out += "0 " + std::to_string(k.key.ext);
    else
      out += std::to_string(k.key.ch);
  }
  return out;
}

// One table row. The description also becomes the test's name, so within a suite two rows must
// still differ after CaseName has dropped their punctuation.
struct Case {
  const char* what;
  std::vector<Input> burst;
  const char* expected;
};

// GoogleTest finds this overload by its argument's type and uses it to print the parameter;
// without it a failure would show the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class DecodeBurstTest : public testing::TestWithParam<Case> {};

// A test name from the case's description.
std::string CaseName(const testing::TestParamInfo<Case>& info) {
  // GoogleTest accepts only letters, digits and underscores in these names. Each other character
  // is dropped and makes the next letter a capital: "a lone ESC" becomes "ALoneESC", and
  // "Backspace as ^H" becomes "BackspaceAsH".
  std::string name;
  bool upper = true;
  for (const char* p = info.param.what; *p != '\0'; ++p) {
    const char c = *p;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      name += upper && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
      upper = false;
    } else {
      upper = true;
    }
  }
  return name;
}

TEST_P(DecodeBurstTest, GivesThePcKeys) {
  const Case& c = GetParam();
  EXPECT_EQ(Show(DecodeBurst(c.burst)), c.expected) << c.what;
}

// Control codes mostly pass through as they are. The exceptions are DEL, which joins ^H as 8, code
// 0, which turns into the special key "0 3", and 26, which yields a suspend request instead of a
// key.
INSTANTIATE_TEST_SUITE_P(
    PlainCharacters, DecodeBurstTest,
    testing::Values(Case{"letter", {Input::Char('a')}, "97"},
                    Case{"Enter arrives as CR", {Input::Char(13)}, "13"},
                    Case{"Tab", {Input::Char(9)}, "9"},
                    Case{"Backspace as DEL", {Input::Char(127)}, "8"},
                    Case{"Backspace as ^H", {Input::Char(8)}, "8"},
                    Case{"Ctrl-A", {Input::Char(1)}, "1"},
                    Case{"Ctrl-C (the playback interrupt)", {Input::Char(3)}, "3"},
                    Case{"Ctrl-S and Ctrl-Q", {Input::Char(19), Input::Char(17)}, "19,17"},
                    Case{"Ctrl-Space", {Input::Char(0)}, "0 3"},
                    Case{"Ctrl-Z suspends", {Input::Char(26)}, "suspend"},
                    Case{"a lone ESC", {Input::Char(27)}, "27"}),
    CaseName);

// Characters come in as Unicode code points and leave as bytes of code page 866, so zhe gives 166.
// A character outside the page gives no key. The arrow and the smiley are the pictures that PC
// fonts show for codes 27 and 1; mapping them back to those codes would turn pasted text into ESC
// or Ctrl-A.
INSTANTIATE_TEST_SUITE_P(
    Cyrillic, DecodeBurstTest,
    testing::Values(Case{"lower-case zhe", {Input::Char(U'ж')}, "166"},
                    Case{"capital A", {Input::Char(U'А')}, "128"},
                    Case{"ya", {Input::Char(U'я')}, "239"},
                    Case{"capital Yo", {Input::Char(U'Ё')}, "240"},
                    Case{"numero sign", {Input::Char(U'№')}, "252"},
                    Case{"no-break space", {Input::Char(U'\u00A0')}, "255"},
                    Case{"the euro sign is not in the code page", {Input::Char(U'€')}, ""},
                    Case{"a pasted arrow glyph never becomes ESC", {Input::Char(U'←')}, ""},
                    Case{"a smiley glyph never becomes Ctrl-A", {Input::Char(U'☺')}, ""}),
    CaseName);

// Function keys are numbered in blocks of twelve: plain from 1, Shift from 13, Ctrl from 25,
// Ctrl-Shift from 37 and Alt from 49. KEY_F(58) is thus the tenth key of the Alt block and gives
// 104 + 9 = 113. F11 and F12 don't continue the run of F1 to F10: 68 is followed by 133.
// Ctrl-Shift gives the same code as Ctrl.
INSTANTIATE_TEST_SUITE_P(
    KeyCodes, DecodeBurstTest,
    testing::Values(
        Case{
            "arrows",
            {Input::Key(KEY_UP), Input::Key(KEY_DOWN), Input::Key(KEY_LEFT), Input::Key(KEY_RIGHT)},
            "0 72,0 80,0 75,0 77"},
        Case{"editing keys",
             {Input::Key(KEY_HOME), Input::Key(KEY_END), Input::Key(KEY_PPAGE),
              Input::Key(KEY_NPAGE), Input::Key(KEY_IC), Input::Key(KEY_DC)},
             "0 71,0 79,0 73,0 81,0 82,0 83"},
        Case{"keypad corners and centre",
             {Input::Key(KEY_A1), Input::Key(KEY_C3), Input::Key(KEY_B2)},
             "0 71,0 81,0 76"},
        Case{"F1, F10, F11, F12",
             {Input::Key(KEY_F(1)), Input::Key(KEY_F(10)), Input::Key(KEY_F(11)),
              Input::Key(KEY_F(12))},
             "0 59,0 68,0 133,0 134"},
        Case{"Shift-F1, Shift-F12", {Input::Key(KEY_F(13)), Input::Key(KEY_F(24))}, "0 84,0 136"},
        Case{"Ctrl-F1, Ctrl-F12, Ctrl-Shift-F1",
             {Input::Key(KEY_F(25)), Input::Key(KEY_F(36)), Input::Key(KEY_F(37))},
             "0 94,0 138,0 94"},
        Case{"Alt-F1, Alt-F10, Alt-F12",
             {Input::Key(KEY_F(49)), Input::Key(KEY_F(58)), Input::Key(KEY_F(60))},
             "0 104,0 113,0 140"},
        Case{"shifted cursor keys keep their plain codes",
             {Input::Key(KEY_SR), Input::Key(KEY_SLEFT), Input::Key(KEY_SDC)},
             "0 72,0 75,0 83"},
        Case{"Shift-Tab", {Input::Key(KEY_BTAB)}, "0 15"},
        Case{
            "Backspace and Enter keys", {Input::Key(KEY_BACKSPACE), Input::Key(KEY_ENTER)}, "8,13"},
        Case{"a key without a PC code", {Input::Key(KEY_PRINT)}, ""}),
    CaseName);

// These codes lie above KEY_MAX, where curses has no fixed meanings, so the name has to decide:
// KEY_MAX + 1 stands for a different key from row to row. The digit at the end is the modifier, 3
// for Alt, 5 for Ctrl and 6 for Ctrl-Shift, and a bare name is the shifted key. A longer suffix,
// as in "kUP55", or an empty name gives nothing.
INSTANTIATE_TEST_SUITE_P(
    RunTimeNames, DecodeBurstTest,
    testing::Values(Case{"Ctrl-Up, Ctrl-Left, Ctrl-Right",
                         {Input::Key(KEY_MAX + 1, "kUP5"), Input::Key(KEY_MAX + 2, "kLFT5"),
                          Input::Key(KEY_MAX + 3, "kRIT5")},
                         "0 141,0 115,0 116"},
                    Case{"Ctrl-Home, Ctrl-End, Ctrl-PgUp, Ctrl-PgDn",
                         {Input::Key(KEY_MAX + 1, "kHOM5"), Input::Key(KEY_MAX + 2, "kEND5"),
                          Input::Key(KEY_MAX + 3, "kPRV5"), Input::Key(KEY_MAX + 4, "kNXT5")},
                         "0 119,0 117,0 132,0 118"},
                    Case{"Alt-Down, Alt-Del, Alt-Ins",
                         {Input::Key(KEY_MAX + 1, "kDN3"), Input::Key(KEY_MAX + 2, "kDC3"),
                          Input::Key(KEY_MAX + 3, "kIC3")},
                         "0 160,0 163,0 162"},
                    Case{"Shift-Up by its bare name", {Input::Key(KEY_MAX + 1, "kUP")}, "0 72"},
                    Case{"Ctrl-Shift-Down", {Input::Key(KEY_MAX + 1, "kDN6")}, "0 145"},
                    Case{"names that are no cursor key",
                         {Input::Key(KEY_MAX + 1, "kUP55"), Input::Key(KEY_MAX + 2, "kxOUT"),
                          Input::Key(KEY_MAX + 3, "")},
                         ""}),
    CaseName);

// An ESC followed by another key in the same burst means Alt with that key; at the end of the
// burst, or before another ESC, it is the ESC key itself. In a, ESC, b, c the ESC takes only the
// b, which leaves 97, Alt-B as "0 48", and 99. An unknown control sequence is swallowed up to its
// final letter: after ESC [ 1 ; 9 A only the z remains. ESC [ with nothing after it is still
// Alt-[.
INSTANTIATE_TEST_SUITE_P(
    EscapeInABurst, DecodeBurstTest,
    testing::Values(
        Case{"Alt-x", {Input::Char(27), Input::Char('x')}, "0 45"},
        Case{"Alt-Q and Alt-M, either case",
             {Input::Char(27), Input::Char('Q'), Input::Char(27), Input::Char('m')},
             "0 16,0 50"},
        Case{"Alt-1, Alt-0, Alt-minus",
             {Input::Char(27), Input::Char('1'), Input::Char(27), Input::Char('0'), Input::Char(27),
              Input::Char('-')},
             "0 120,0 129,0 130"},
        Case{"Alt-Backspace, Alt-Enter",
             {Input::Char(27), Input::Char(127), Input::Char(27), Input::Char(13)},
             "0 14,0 28"},
        Case{"Alt with a key code",
             {Input::Char(27), Input::Key(KEY_UP), Input::Char(27), Input::Key(KEY_F(2))},
             "0 152,0 105"},
        Case{"two ESCs stay two ESCs", {Input::Char(27), Input::Char(27)}, "27,27"},
        Case{"ESC at the end of a burst is the key", {Input::Char('a'), Input::Char(27)}, "97,27"},
        Case{"keys around an Alt key",
             {Input::Char('a'), Input::Char(27), Input::Char('b'), Input::Char('c')},
             "97,0 48,99"},
        Case{"an unknown control sequence is dropped whole",
             {Input::Char(27), Input::Char('['), Input::Char('1'), Input::Char(';'),
              Input::Char('9'), Input::Char('A'), Input::Char('z')},
             "122"},
        Case{"an unknown SS3 sequence is dropped",
             {Input::Char(27), Input::Char('O'), Input::Char('x')},
             ""},
        Case{"Alt-[ when nothing follows", {Input::Char(27), Input::Char('[')}, "0 26"},
        Case{"Alt with a Cyrillic letter gives nothing", {Input::Char(27), Input::Char(U'ж')}, ""}),
    CaseName);

// Guards the table as a whole: a repeated sequence would be ambiguous, and a code that DecodeOne
// can't turn into exactly one special key would make its entry useless.
TEST(FallbackKeys, EverySequenceIsUniqueAndDecodesToAKey) {
  std::set<std::string> seen;
  for (const FallbackKey& k : FallbackKeys()) {
    // insert reports false in second when the sequence is already in the set. The messages leave
    // out the first character, the ESC, to keep it from reaching the terminal that shows them.
    EXPECT_TRUE(seen.insert(k.sequence).second) << "twice: " << k.sequence.substr(1);
    ASSERT_GE(k.sequence.size(), 2u);
    EXPECT_EQ(k.sequence[0], '\x1b');
    const std::vector<DecodedKey> keys = DecodeOne(Input::Key(k.code));
    // This has to be an ASSERT, since the next line reads keys[0].
    ASSERT_EQ(keys.size(), 1u) << k.sequence.substr(1);
    EXPECT_EQ(keys[0].key.ch, 0) << k.sequence.substr(1);
  }
}

TEST(FallbackKeys, ModifiedKeysGiveTheirPcCodes) {
  // Looks a sequence up without its leading ESC and shows the key its code decodes to. A sequence
  // that is not in the table gives "missing", so the comparison fails with a readable word.
  auto code_of = [](const std::string& seq) -> std::string {
    for (const FallbackKey& k : FallbackKeys())
      if (k.sequence == "\x1b" + seq) return Show(DecodeOne(Input::Key(k.code)));
    return "missing";
  };
  // In the xterm form the number after the semicolon is one plus the modifier bits: 2 is Shift, 3
  // is Alt and 5 is Ctrl. Shift leaves a cursor key's code alone, so Shift-Down is 80 like plain
  // Down.
  EXPECT_EQ(code_of("[1;5A"), "0 141");   // Ctrl-Up
  EXPECT_EQ(code_of("[1;5D"), "0 115");   // Ctrl-Left
  EXPECT_EQ(code_of("[1;3C"), "0 157");   // Alt-Right
  EXPECT_EQ(code_of("[1;2B"), "0 80");    // Shift-Down
  EXPECT_EQ(code_of("[3;5~"), "0 147");   // Ctrl-Del
  EXPECT_EQ(code_of("[1;5P"), "0 94");    // Ctrl-F1
  EXPECT_EQ(code_of("[24;3~"), "0 140");  // Alt-F12
  EXPECT_EQ(code_of("[1~"), "0 71");      // Home of the VT220 and the Linux console
  EXPECT_EQ(code_of("[4~"), "0 79");      // End
  EXPECT_EQ(code_of("[[E"), "0 63");      // F5 of the Linux console
  EXPECT_EQ(code_of("Oc"), "0 116");      // rxvt's Ctrl-Right
}

}  // namespace
}  // namespace vp::platform::terminal

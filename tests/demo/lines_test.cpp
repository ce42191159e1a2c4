// The ЛИНИИ command through the main menu: the style menu, the number
// prompts with their alarm boxes, the lines with their junctions, and the
// screen put back afterwards.
#include <gtest/gtest.h>

#include <utility>

#include "helpers.h"

namespace vp::demo::testing {
namespace {

constexpr uint8_t kStyleFrameAttr = 0x24;  // red frame on the green menu window

// The style menu window's top-left corner on the screen, or (0, 0).
std::pair<int, int> StyleMenuAt(const HeadlessMachine& m) {
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col)
      if (m.Char(col, row) == 218 && m.Attr(col, row) == kStyleFrameAttr) return {col, row};
  return {0, 0};
}

bool PromptShows(const HeadlessMachine& m, std::string_view prompt) {
  return FindOnRow(m, 11, prompt) == 11 && FindOnRow(m, 21, "Для выхода нажмите ESC") == 23;
}

bool NotNumberAlarm(const HeadlessMachine& m) {
  return FindOnRow(m, 6, "Нечисловое значение !!!") == 7 && m.Attr(5, 5) == 0x42;
}

bool OutOfRangeAlarm(const HeadlessMachine& m) {
  return FindOnRow(m, 21, "Недопустмое значение") == 12 && m.Attr(10, 20) == 0x42;
}

TEST(LinesCommand, LinesJoinAndTheScreenComesBack) {
  DemoRun s;
  ScreenImage before;
  s.Then([](HeadlessMachine& m) { Type(m, {Special(kRight)}); });
  s.Then([&](HeadlessMachine& m) {
    ASSERT_EQ(HighlightedMainItem(m), 2);
    before = Capture(m);
    Type(m, {{kEnter}});
  });
  s.Then([](HeadlessMachine& m) {
    EXPECT_EQ(FindOnRow(m, 3, "Lines testing procedures"), 25);
    EXPECT_EQ(m.Char(1, 1), 201);
    EXPECT_EQ(FindOnRow(m, 20, "Для перемещения окна используйте : S - влево, "), 18);
    EXPECT_EQ(m.Char(52, 22), 0x18);  // the up and down arrows of the instructions
    EXPECT_EQ(m.Char(54, 22), 0x19);
    EXPECT_EQ(StyleMenuAt(m), std::make_pair(10, 10));
    EXPECT_EQ(FindOnRow(m, 11, "Вертикальная одинарная"), 11);
    EXPECT_EQ(m.Attr(11, 11), 0x0F);  // the first item highlighted in black
    EXPECT_EQ(FindOnRow(m, 12, "Вертикальная двойная  "), 11);
    Type(m, {{kEnter}});
  });
  s.Then([](HeadlessMachine& m) {
    EXPECT_TRUE(PromptShows(m, "Введите y1"));
    Type(m, Join({Entry("3"), Entry("10"), Entry("20")}));
  });
  s.Then([](HeadlessMachine& m) {
    // The key wait after the vertical line.
    for (int row = 3; row <= 10; ++row) EXPECT_EQ(m.Char(20, row), 179) << "row " << row;
    // A special key: its 0 ends the wait and its code, Del, reaches the style
    // menu, where it moves the window left like "S".
    Type(m, {Special(kDel)});
  });
  s.Then([](HeadlessMachine& m) {
    EXPECT_EQ(StyleMenuAt(m), std::make_pair(9, 10));
    EXPECT_EQ(FindOnRow(m, 11, "Горизонтальная одинарная"), 10);
    Type(m, Join({{Special(kDown), {kEnter}}, Entry("10"), Entry("30"), Entry("5")}));
  });
  s.Then([](HeadlessMachine& m) {
    // A double horizontal line across the single vertical one.
    EXPECT_EQ(m.Char(20, 5), 216);
    EXPECT_EQ(m.Char(10, 5), 205);
    EXPECT_EQ(m.Char(30, 5), 205);
    EXPECT_EQ(m.Char(20, 4), 179);
    EXPECT_EQ(StyleMenuAt(m), std::make_pair(9, 10));  // the move holds
    Type(m, {{kEsc}});
  });
  s.Then([&](HeadlessMachine& m) {
    EXPECT_EQ(Capture(m), before);  // hint lines included
    EXPECT_EQ(HighlightedMainItem(m), 2);
    Type(m, {{kEnter}});
  });
  s.Then([](HeadlessMachine& m) {
    // A new run starts with an empty window and the menu back at (10, 10).
    EXPECT_EQ(StyleMenuAt(m), std::make_pair(10, 10));
    EXPECT_EQ(m.Char(20, 5), ' ');
    Type(m, {{kEsc}});
  });
  s.Choose(kExitCommand);
  EXPECT_EQ(s.Run(), 0);
}

TEST(LinesCommand, PromptsRefuseWhatIsNoNumberOrOutOfRange) {
  DemoRun s;
  s.Choose(kLinesCommand);
  s.Then([](HeadlessMachine& m) { Type(m, Join({{{kEnter}}, Entry("ab")})); });
  s.Then([](HeadlessMachine& m) {
    EXPECT_TRUE(NotNumberAlarm(m));
    EXPECT_FALSE(m.tones().empty());  // the siren
    Type(m, {{'q'}});
  });
  s.Then([](HeadlessMachine& m) {
    // The same text stays for correcting.
    EXPECT_FALSE(NotNumberAlarm(m));
    EXPECT_EQ(m.Text(11, 12, 2), "ab");
    Type(m, Join({{Special(kDel), Special(kDel)}, Entry("0")}));  // 0 is in no range
  });
  s.Then([](HeadlessMachine& m) {
    EXPECT_TRUE(OutOfRangeAlarm(m));
    Type(m, {{'q'}});
  });
  s.Then([](HeadlessMachine& m) {
    // The prompt is built anew with an empty text; an empty entry gives no
    // message and the editor simply starts again.
    EXPECT_TRUE(PromptShows(m, "Введите y1"));
    EXPECT_EQ(m.Text(11, 12, 2), "  ");
    Type(m, {{kEnter}});
  });
  s.Then([](HeadlessMachine& m) {
    EXPECT_FALSE(NotNumberAlarm(m));
    EXPECT_FALSE(OutOfRangeAlarm(m));
    EXPECT_TRUE(PromptShows(m, "Введите y1"));
    Type(m, Entry("-5"));  // 251
  });
  s.Then([](HeadlessMachine& m) {
    EXPECT_TRUE(OutOfRangeAlarm(m));
    Type(m, {{'q'}});
  });
  s.Then([](HeadlessMachine& m) { Type(m, Entry("$F")); });  // y1 = 15
  s.Then([](HeadlessMachine& m) {
    EXPECT_TRUE(PromptShows(m, "Введите y2"));
    Type(m, Entry("12"));  // above y1
  });
  s.Then([](HeadlessMachine& m) {
    EXPECT_TRUE(OutOfRangeAlarm(m));
    Type(m, {{'q'}});
  });
  // y2 = y1 is a line of one cell; ↑ ends an entry like Enter.
  s.Then([](HeadlessMachine& m) {
    Type(m, Join({Text("15"), {Special(kUp)}, Text("+7"), {Special(kDown)}}));
  });
  s.Then([](HeadlessMachine& m) {
    EXPECT_EQ(m.Char(7, 15), 179);
    EXPECT_EQ(m.Char(7, 14), ' ');
    EXPECT_EQ(m.Char(7, 16), ' ');
    Type(m, {{kEsc}});  // the key wait takes ESC without ending the command
  });
  s.Then([](HeadlessMachine& m) {
    EXPECT_EQ(FindOnRow(m, 11, "Горизонтальная одинарная"), 11);
    Type(m, Join({{{kEnter}}, Text("12"), {{kEsc}}}));  // ESC over a valid number
  });
  s.Then([](HeadlessMachine& m) {
    EXPECT_EQ(HighlightedMainItem(m), 2);
    Type(m, {{kEsc}});
  });
  s.Choose(kExitCommand);
  EXPECT_EQ(s.Run(), 0);
}

TEST(LinesCommand, StyleMenuStaysWithinItsBoundsAndMovesOnEveryMoveKey) {
  DemoRun s;
  unsigned long writes[3] = {};
  s.Choose(kLinesCommand);
  s.Then([](HeadlessMachine& m) { TypeRepeated(m, {'S'}, 12); });
  s.Then([&](HeadlessMachine& m) {
    EXPECT_EQ(StyleMenuAt(m), std::make_pair(1, 10));
    writes[0] = m.video().write_calls();
    Type(m, {{'q'}});  // ignored
  });
  s.Then([&](HeadlessMachine& m) {
    writes[1] = m.video().write_calls();
    Type(m, {{'s'}});  // at the bound
  });
  s.Then([&](HeadlessMachine& m) {
    writes[2] = m.video().write_calls();
    // The window was moved (hidden and shown) although it stayed put.
    EXPECT_GT(writes[2] - writes[1], writes[1] - writes[0]);
    EXPECT_EQ(StyleMenuAt(m), std::make_pair(1, 10));
    TypeRepeated(m, {'d'}, 60);
  });
  s.Then([](HeadlessMachine& m) {
    EXPECT_EQ(StyleMenuAt(m), std::make_pair(54, 10));
    TypeRepeated(m, {'E'}, 12);
  });
  s.Then([](HeadlessMachine& m) {
    EXPECT_EQ(StyleMenuAt(m), std::make_pair(54, 1));
    TypeRepeated(m, {'x'}, 30);
  });
  s.Then([](HeadlessMachine& m) {
    EXPECT_EQ(StyleMenuAt(m), std::make_pair(54, 19));
    // ← and → end the menu's selection and are ignored; ↓ moves the highlight.
    Type(m, {Special(kLeft), Special(kRight), Special(kDown)});
  });
  s.Then([](HeadlessMachine& m) {
    EXPECT_EQ(StyleMenuAt(m), std::make_pair(54, 19));
    EXPECT_EQ(m.Attr(55, 21), 0x0F);  // the second item highlighted
    EXPECT_EQ(m.Attr(55, 20), 0x2F);
    Type(m, {{kEnter}});
  });
  s.Then([](HeadlessMachine& m) {
    EXPECT_TRUE(PromptShows(m, "Введите y1"));
    Type(m, {{kEsc}});
  });
  s.Choose(kExitCommand);
  EXPECT_EQ(s.Run(), 0);
}

}  // namespace
}  // namespace vp::demo::testing

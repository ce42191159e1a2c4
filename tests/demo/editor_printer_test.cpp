// The РЕДАКТОР and ПРИНТЕР commands through the main menu.
#include <gtest/gtest.h>

#include "helpers.h"

namespace vp::demo::testing {
namespace {

// The text window's rows 1..10 stand on screen rows 8..17, from column 8.
constexpr int kTextTop = 8;
constexpr int kTextLeft = 8;

std::string AllLinesPrinted(const DemoProgram& p) {
  std::string out;
  for (const std::string& line : p.editor_text()) out += line + "\r\n";
  return out;
}

TEST(EditorCommand, ShowsTheTextAndMovesBetweenItsTenLines) {
  DemoRun s;
  ScreenImage before;
  s.Then([](HeadlessMachine& m) { Type(m, {Special(kRight), Special(kRight)}); });
  s.Then([&](HeadlessMachine& m) {
    before = Capture(m);
    Type(m, {{kEnter}});
  });
  s.Then([](HeadlessMachine& m) {
    EXPECT_EQ(m.Char(5, 2), 218);  // the single frame of the outer window
    EXPECT_EQ(FindOnRow(m, 4, "Для редактирования текста из 10 строк используйте:"), 14);
    EXPECT_EQ(m.Attr(14, 4), 0x2E);  // yellow on green
    const uint8_t arrows[] = {0x1A, ',', 0x1B, ',', 0x18, ',', 0x19};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(m.Char(24 + i, 5), arrows[i]);
    EXPECT_EQ(FindOnRow(m, 5, " ESC, Ins, Del "), 31);

    EXPECT_EQ(FindOnRow(m, kTextTop + 1, "          Вы можете отредактировать этот текст"),
              kTextLeft);
    EXPECT_EQ(FindOnRow(m, kTextTop + 8, "         Звоните:"), kTextLeft);
    EXPECT_EQ(m.Attr(kTextLeft, kTextTop), 0x70);  // black on light grey
    EXPECT_EQ(m.Attr(73, kTextTop + 2), 0x4E);     // the red and yellow shadow
    // The editor's cursor on line 1.
    EXPECT_TRUE(m.CursorVisible());
    EXPECT_EQ(m.CursorCol(), kTextLeft);
    EXPECT_EQ(m.CursorRow(), kTextTop);

    // ↑ on line 1 stays on line 1.
    Type(m, {Special(kUp), {'A'}});
  });
  s.Then([](HeadlessMachine& m) {
    EXPECT_EQ(m.Text(kTextLeft, kTextTop, 2), "A ");
    // Enter and ↓ go down, but not past line 10.
    std::vector<Key> keys(6, Key{kEnter});
    keys.insert(keys.end(), 6, Special(kDown));
    keys.push_back({'Z'});
    Type(m, keys);
  });
  s.Then([](HeadlessMachine& m) {
    EXPECT_EQ(m.CursorRow(), kTextTop + 9);
    // Any other ending key edits the same line again; ESC keeps the edit.
    Type(m, {Special(kPgUp), {'Y'}, Special(kLeft), Special(kLeft), {'X'}, {kEsc}});
  });
  s.Then([&](HeadlessMachine& m) {
    EXPECT_EQ(Capture(m), before);
    EXPECT_EQ(HighlightedMainItem(m), 3);
    const auto& text = s.program().editor_text();
    EXPECT_EQ(text[0], "A");
    EXPECT_EQ(text[9], "XYZ");
    EXPECT_EQ(Cp866ToUtf8(text[1]), "          Вы можете отредактировать этот текст");
    // The mouse reaches the editor too: motion down is ↓.
    Type(m, {{kEnter}});
  });
  s.Then([](HeadlessMachine& m) {
    EXPECT_EQ(m.Text(kTextLeft, kTextTop, 2), "A ");  // the edits survive
    m.MouseState(0, 319, 150, m.now_ms() + 50);
    m.KeyAt(m.now_ms() + 100, 'M');
    m.KeyAt(m.now_ms() + 150, kEsc);
  });
  s.Choose(kExitCommand);
  ASSERT_EQ(s.Run(), 0);
  EXPECT_EQ(s.program().editor_text()[1].substr(0, 2), "M ");
}

TEST(PrinterCommand, PrintsTheTenLinesEachWithCrLf) {
  DemoRun s;
  s.Choose(kPrinterCommand);
  s.Choose(kExitCommand);
  ASSERT_EQ(s.Run(), 0);
  EXPECT_EQ(s.machine().printed(), AllLinesPrinted(s.program()));
  EXPECT_EQ(s.machine().bells(), 0u);
}

TEST(PrinterCommand, TenEmptyLinesPrintAsTenCrLfPairs) {
  DemoRun s;
  s.Choose(kEditorCommand);
  s.Then([](HeadlessMachine& m) {
    // Empty lines 2, 3, 6, 7 and 9 with Del; the line editor takes 60.
    std::vector<Key> keys;
    auto down = [&](int n) { keys.insert(keys.end(), static_cast<size_t>(n), Special(kDown)); };
    auto clear = [&] { keys.insert(keys.end(), 60, Special(kDel)); };
    down(1), clear(), down(1), clear(), down(3), clear(), down(1), clear(), down(2), clear();
    keys.push_back({kEsc});
    Type(m, keys);
  });
  s.Then([&s](HeadlessMachine& m) {
    for (const auto& line : s.program().editor_text()) EXPECT_EQ(line, "");
    Type(m, {Special(kRight), Special(kRight), {kEnter}});
  });
  s.Choose(kExitCommand);
  ASSERT_EQ(s.Run(), 0);
  std::string pairs;
  for (int i = 0; i < 10; ++i) pairs += "\r\n";
  EXPECT_EQ(s.machine().printed(), pairs);
}

// A printer that takes every character at once is never asked about keys:
// ESC typed before the printing starts does not stop it. DEF plays the way to
// ПРИНТЕР and then to ВЫХОД; the ESCs come during its wait after Enter.
TEST(PrinterCommand, EscIsNotLookedAtWhileThePrinterIsReady) {
  TempFolder folder(TempFolder::kEnter);
  constexpr uint16_t kDelay = 100;
  std::string session;
  for (int i = 0; i < 4; ++i) session += PlayedSpecial(kRight);
  session += PlayedEnter();
  for (int i = 0; i < 3; ++i) session += PlayedSpecial(kRight);
  session += PlayedEnter();
  DemoRun s;
  PlayBack(s, folder, session, kDelay);
  const uint64_t enter_read = kStartupShowMs + 8 * kDelay;  // after eight key reads
  for (uint8_t k = 1; k <= 3; ++k) s.machine().KeyAt(enter_read + k, kEsc);
  ASSERT_EQ(s.Run(), 0);
  EXPECT_EQ(s.machine().printed(), AllLinesPrinted(s.program()));
}

TEST(PrinterCommand, EscInTheStatusWindowStopsAllFurtherOutput) {
  DemoRun s;
  // Ready for CR, LF and the first character of line 2, then off line.
  s.machine().PrinterStatuses({144, 144, 144, 24});
  s.Choose(kPrinterCommand);
  s.Then([](HeadlessMachine& m) {
    EXPECT_EQ(FindOnRow(m, 22, " Для выхода воспользуйтесь ESC"), 21);
    EXPECT_EQ(FindOnRow(m, 16, "Включите ON LINE"), 13);
    EXPECT_EQ(m.bells(), 1u);
    EXPECT_EQ(m.printed(), "\r\n ");
    Type(m, {{kEsc}});
  });
  s.Then([](HeadlessMachine& m) {
    // Back in the main menu, with the printer still off line: any further
    // character would have opened the status window again.
    EXPECT_EQ(HighlightedMainItem(m), kPrinterCommand);
    EXPECT_FALSE(OnScreen(m, "Включите ON LINE"));
    EXPECT_EQ(m.printed(), "\r\n ");
    EXPECT_EQ(m.bells(), 1u);
    Type(m, {{kEsc}});
  });
  s.Choose(kExitCommand);
  EXPECT_EQ(s.Run(), 0);
}

}  // namespace
}  // namespace vp::demo::testing

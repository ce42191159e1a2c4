// Start-up, the title screen, the main menu's loop, the window show and the
// exit command, run through the whole program on the headless machine.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "helpers.h"

namespace vp::demo::testing {
namespace {

constexpr int kHintRow1 = 22;
constexpr int kHintRow2 = 23;
constexpr uint8_t kHintAttr = 0x4F;  // white on red

TEST(Startup, TitleScreenNoticeBoxMainMenuAndHints) {
  DemoRun s;
  s.Then([&s](HeadlessMachine& m) {
    // The maker's line written before the title screen lies beneath it.
    EXPECT_EQ(m.crt().transcript().substr(0, 2), "\n" + Utf8ToCp866("V"));

    EXPECT_EQ(FindOnRow(m, 2, "Демонстрационная программа работы с текстовыми"), 15);
    EXPECT_EQ(FindOnRow(m, 3, " окнами при помощи пакетов Vendaris и Pelkan"), 15);
    EXPECT_EQ(m.Char(1, 1), 201);  // the title screen's double frame
    EXPECT_EQ(m.Char(80, 25), 188);
    EXPECT_EQ(m.Attr(40, 10), 0x31);  // blue on cyan

    // The notice box: blinking yellow on red inside a double frame, with its
    // shadow in white on magenta.
    EXPECT_EQ(m.Char(24, 11), 201);
    const int notice_col = FindOnRow(m, 12, "(C) 1991 Кооператив ТЕЛИР");
    EXPECT_EQ(notice_col, 28);
    EXPECT_EQ(m.Attr(notice_col, 12), 206);
    EXPECT_EQ(m.Attr(54, 12), 0x5F);

    // The main menu's eight items, ОКНА highlighted on the first pass.
    const char* items[] = {" ОКНА ",    " ЛИНИИ ",    " РЕДАКТОР ", " ФАЙЛЫ ",
                           " ПРИНТЕР ", " Vendaris ", " Pelkan ",   " ВЫХОД "};
    for (int i = 1; i <= 8; ++i) EXPECT_EQ(FindOnRow(m, 5, items[i - 1]), MainItemColumn(i));
    EXPECT_EQ(HighlightedMainItem(m), 1);
    EXPECT_EQ(m.Char(3, 4), 201);    // the menu's frame
    EXPECT_EQ(m.Attr(77, 5), 0x0F);  // and its shadow

    // The hint lines, straight on the screen in white on red.
    EXPECT_EQ(FindOnRow(m, kHintRow1, "Для передвижения указателя меню используйте клавиши:"), 11);
    EXPECT_EQ(m.Attr(7, kHintRow1), kHintAttr);
    EXPECT_EQ(m.Attr(69, kHintRow1), kHintAttr);
    EXPECT_EQ(m.Char(11, kHintRow2), 0x1B);  // the left arrow, then its words
    EXPECT_EQ(FindOnRow(m, kHintRow2, " перейти влево, "), 12);
    EXPECT_EQ(m.Char(28, kHintRow2), 0x1A);  // the right arrow, then its words
    EXPECT_EQ(FindOnRow(m, kHintRow2, " перейти вправо, Enter выбрать команду "), 29);
    EXPECT_EQ(m.Attr(9, kHintRow2), kHintAttr);
    EXPECT_EQ(m.Attr(67, kHintRow2), kHintAttr);
    EXPECT_EQ(m.Attr(68, kHintRow2), 0x31);  // 59 characters and no more

    EXPECT_EQ(s.program().windows().windows_in_slot(31), 1u);
    EXPECT_EQ(s.program().windows().windows_in_slot(2), 1u);  // the show's windows are gone
    Type(m, {{kEnter}});                                      // ОКНА
  });
  s.Choose(kExitCommand);
  EXPECT_EQ(s.Run(), 0);
}

TEST(Startup, EditorTextIsFilledBeforeTheFirstPass) {
  DemoRun s;
  s.Choose(kExitCommand);
  ASSERT_EQ(s.Run(), 0);
  const auto& text = s.program().editor_text();
  for (int i : {0, 3, 4, 7, 9}) EXPECT_EQ(text[static_cast<size_t>(i)], "") << "line " << i + 1;
  EXPECT_EQ(Cp866ToUtf8(text[1]), "          Вы можете отредактировать этот текст");
  EXPECT_EQ(Cp866ToUtf8(text[2]), "          и распечатать его командой  ПРИНТЕР");
  EXPECT_EQ(Cp866ToUtf8(text[5]), "          Т Е Л И Р  выполнит любой Ваш заказ на ");
  EXPECT_EQ(Cp866ToUtf8(text[6]), "        программное обеспечение в кратчайшие сроки");
  EXPECT_EQ(text[8].substr(0, 10), "         " + Utf8ToCp866("З"));
  EXPECT_LE(text[8].size(), 79u);
}

// The show's waits add up to 21.58 s, and keys typed meanwhile change nothing
// in it: they wait for the main menu.
TEST(Startup, WindowShowTakesItsTimeWhateverIsTyped) {
  DemoRun quiet;
  ScreenImage quiet_screen;
  quiet.Then([&](HeadlessMachine& m) {
    EXPECT_EQ(m.now_ms(), 21580u);
    quiet_screen = Capture(m);
    Type(m, {{kEnter}});
  });
  quiet.Choose(kExitCommand);
  ASSERT_EQ(quiet.Run(), 0);

  DemoRun busy;
  busy.machine().KeyAt(3000, kEsc);
  busy.machine().KeyAt(9000, 'q');
  busy.machine().SpecialAt(15000, kDown);
  busy.Then([&](HeadlessMachine& m) {
    EXPECT_EQ(m.now_ms(), 21580u);
    EXPECT_EQ(m.keys_pending(), 0u);  // the main menu took them
    EXPECT_EQ(Capture(m), quiet_screen);
    Type(m, {{kEnter}});
  });
  busy.Choose(kExitCommand);
  EXPECT_EQ(busy.Run(), 0);
}

TEST(WindowsCommand, TakesItsTimeAndPutsEverythingBack) {
  DemoRun s;
  ScreenImage before;
  uint64_t started = 0;
  s.Then([&](HeadlessMachine& m) {
    before = Capture(m);
    started = m.now_ms();
    Type(m, {{kEnter}});
  });
  s.Then([&](HeadlessMachine& m) {
    // The typed Enter's gap, then the show.
    EXPECT_EQ(m.now_ms() - started, platform::typing::kKeyGapMs + 15760u);
    EXPECT_EQ(Capture(m), before);
    EXPECT_EQ(s.program().windows().windows_in_slot(2), 1u);
    EXPECT_EQ(HighlightedMainItem(m), 1);
    Type(m, {{kEnter}});  // and once more
  });
  s.Then([&](HeadlessMachine& m) {
    EXPECT_EQ(Capture(m), before);
    Type(m, {{kEnter}});
  });
  // Windows travelling over the title screen and the notice box leave both
  // as they were; a look in the middle of the show.
  s.Then([&](HeadlessMachine& m) {
    started = m.now_ms();
    m.KeyAt(started + platform::typing::kKeyGapMs + 2000, 'x');  // read by the main menu afterwards
    Type(m, {{kEnter}});
  });
  s.Then([&](HeadlessMachine& m) {
    EXPECT_EQ(m.now_ms() - started, platform::typing::kKeyGapMs + 15760u);
    EXPECT_EQ(Capture(m), before);
    Type(m, {{kEnter}});
  });
  s.Choose(kExitCommand);
  EXPECT_EQ(s.Run(), 0);
}

// Only Enter runs a command: ESC, letters, a blank and the keys of the other
// direction restart the selection on the same item; ← and → move and wrap.
TEST(MainMenu, OnlyEnterRunsACommand) {
  DemoRun s;
  s.Then([](HeadlessMachine& m) {
    Type(m, {{kEsc}, {'a'}, {'Z'}, {' '}, Special(kUp), Special(kDown), Special(kPgUp)});
  });
  s.Then([](HeadlessMachine& m) {
    EXPECT_EQ(HighlightedMainItem(m), 1);
    Type(m, {Special(kLeft)});
  });
  s.Then([](HeadlessMachine& m) {
    EXPECT_EQ(HighlightedMainItem(m), 8);  // wrapped round to ВЫХОД
    Type(m, {Special(kRight), Special(kRight), Special(kRight)});
  });
  s.Then([](HeadlessMachine& m) {
    EXPECT_EQ(HighlightedMainItem(m), 3);
    Type(m, {{kEnter}, {kEsc}});  // РЕДАКТОР, left at once
  });
  s.Then([&s](HeadlessMachine& m) {
    // The next pass opens on the command run last.
    EXPECT_EQ(HighlightedMainItem(m), 3);
    EXPECT_EQ(s.program().chosen_item(), 3);
    Type(m, {{kEsc}});
  });
  s.Choose(kExitCommand);
  EXPECT_EQ(s.Run(), 0);
}

TEST(MainMenu, TheMouseMovesTheHighlightAndChooses) {
  DemoRun s;
  s.Then([](HeadlessMachine& m) {
    const uint64_t t = m.now_ms();
    m.MouseState(0, 400, 99, t + 50);  // right
    m.MouseState(0, 400, 99, t + 100);
    m.MouseState(1, 319, 99, t + 150);  // left button down ...
    m.MouseState(0, 319, 99, t + 200);  // ... and up: Enter
  });
  s.Then([&s](HeadlessMachine& m) {
    // РЕДАКТОР is running: its hint line is on the screen.
    EXPECT_TRUE(OnScreen(m, "Для редактирования текста из 10 строк используйте:"));
    EXPECT_EQ(s.program().chosen_item(), 3);
    Type(m, {{kEsc}});
  });
  s.Choose(kExitCommand);
  EXPECT_EQ(s.Run(), 0);
}

TEST(ExitCommand, ImplodesBothWindowsAndLeavesTheStartupLines) {
  DemoRun s;
  s.Choose(kExitCommand);
  ASSERT_EQ(s.Run(), 0);
  HeadlessMachine& m = s.machine();
  // Row 1 stays empty, row 2 holds the maker's line, everything else is the
  // blank screen of before the start.
  EXPECT_EQ(m.Text(1, 2, 12), "Vendaris и P");
  for (int row = 1; row <= 25; ++row) {
    if (row == 2) continue;
    EXPECT_EQ(m.Row(row), std::string(80, ' ')) << "row " << row;
  }
  EXPECT_EQ(s.program().windows().windows_in_slot(1), 0u);
  EXPECT_EQ(s.program().windows().windows_in_slot(2), 0u);
  EXPECT_EQ(s.program().windows().windows_in_slot(31), 1u);  // never closed
}

// What a start-up leaves behind when the main menu first waits: the screen,
// the text window and cursor, the window slots (how many windows, the top
// one), the menus and DEF's settings; then the screen after the same keys.
struct StartState {
  ScreenImage screen, after_keys;
  platform::TextWindowEdges edges;
  uint8_t cursor_col = 0, cursor_row = 0;
  std::vector<std::vector<WindowRecord>> slots;
  uint8_t slot = 0, attr = 0;
  std::vector<std::vector<MenuItem>> menus;
  uint8_t menu = 0;
  bool mouse = false;
  std::string context;
  uint8_t demo_mode = 0;
  uint64_t menu_ms = 0;  // when the main menu first waited
};

StartState StartUp(bool show) {
  DemoRun s;
  if (!show) s.program().StartWithoutShowForTesting();
  StartState st;
  s.Then([&](HeadlessMachine& m) {
    DemoProgram& p = s.program();
    st.screen = Capture(m);
    st.menu_ms = m.now_ms();
    st.edges = m.crt().Edges();
    st.cursor_col = m.video().cursor_col();
    st.cursor_row = m.video().cursor_row();
    st.slot = p.windows().current_slot();
    st.attr = p.windows().attr();
    for (uint8_t slot = 1; slot <= kSlotCount; ++slot) {
      // How many windows the slot holds, and its top one.
      st.slots.emplace_back(p.windows().windows_in_slot(slot));
      p.windows().SelectWindow(slot);
      if (const WindowRecord* win = p.windows().current()) st.slots.back().back() = *win;
    }
    p.windows().SelectWindow(st.slot);
    for (uint8_t menu = 1; menu <= kMenuCount; ++menu) st.menus.push_back(p.menus().items(menu));
    st.menu = p.menus().current_menu();
    st.mouse = p.def().mouse_present();
    st.context = p.def().context_text();
    st.demo_mode = p.def().demo_mode;
    Type(m, {Special(kRight), Special(kRight), Special(kLeft), {kEnter}});  // ЛИНИИ
  });
  s.Then([&](HeadlessMachine& m) {
    st.after_keys = Capture(m);
    Type(m, {{kEsc}});
  });
  s.Then([&](HeadlessMachine& m) { Type(m, {{kEsc}}); });
  s.Choose(kExitCommand);
  EXPECT_EQ(s.Run(), 0);
  return st;
}

bool SameWindows(const std::vector<WindowRecord>& a, const std::vector<WindowRecord>& b) {
  auto key = [](const WindowRecord& w) {
    return std::tie(w.paper, w.ink, w.x1, w.y1, w.x2, w.y2, w.background, w.content, w.width,
                    w.height, w.shadow, w.shadow_paper, w.shadow_ink, w.shadow_attr);
  };
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (key(a[i]) != key(b[i])) return false;
  return true;
}

TEST(Startup, WithoutTheWindowShowTheProgramStartsTheSame) {
  const StartState shown = StartUp(true), skipped = StartUp(false);
  EXPECT_TRUE(shown.screen == skipped.screen);
  EXPECT_EQ(shown.edges.left, skipped.edges.left);
  EXPECT_EQ(shown.edges.top, skipped.edges.top);
  EXPECT_EQ(shown.edges.right, skipped.edges.right);
  EXPECT_EQ(shown.edges.bottom, skipped.edges.bottom);
  EXPECT_EQ(shown.cursor_col, skipped.cursor_col);
  EXPECT_EQ(shown.cursor_row, skipped.cursor_row);
  ASSERT_EQ(shown.slots.size(), skipped.slots.size());
  for (size_t i = 0; i < shown.slots.size(); ++i)
    EXPECT_TRUE(SameWindows(shown.slots[i], skipped.slots[i])) << "slot " << i + 1;
  EXPECT_EQ(shown.slot, skipped.slot);
  EXPECT_EQ(shown.attr, skipped.attr);
  ASSERT_EQ(shown.menus.size(), skipped.menus.size());
  for (size_t i = 0; i < shown.menus.size(); ++i) {
    ASSERT_EQ(shown.menus[i].size(), skipped.menus[i].size()) << "menu " << i + 1;
    for (size_t k = 0; k < shown.menus[i].size(); ++k) {
      const MenuItem &a = shown.menus[i][k], &b = skipped.menus[i][k];
      EXPECT_EQ(std::tie(a.highlight_paper, a.orientation, a.column, a.row, a.text),
                std::tie(b.highlight_paper, b.orientation, b.column, b.row, b.text));
    }
  }
  EXPECT_EQ(shown.menu, skipped.menu);
  EXPECT_EQ(shown.mouse, skipped.mouse);
  EXPECT_EQ(shown.context, skipped.context);
  EXPECT_EQ(shown.demo_mode, skipped.demo_mode);
  EXPECT_TRUE(shown.after_keys == skipped.after_keys) << "the same keys, the same screen";
  EXPECT_FALSE(shown.slots[1].empty());  // the main menu's window
  EXPECT_EQ(shown.menu_ms, kStartupShowMs);
  EXPECT_LT(skipped.menu_ms, 1000u) << "no show, none of its waits";
}

}  // namespace
}  // namespace vp::demo::testing

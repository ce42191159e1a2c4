#include <vendaris/input/pelkan.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <vendaris/machines/headless/headless.h>
#include <vendaris/platform/cp866.h>
#include <vendaris/windows/vendaris.h>
#include "feeder.h"

namespace vp {
namespace {

using namespace vp::literals;
using platform::HeadlessMachine;
using testing_support::Feeder;

constexpr uint8_t kPaper = 1, kInk = 15, kHighlight = 4;
constexpr uint8_t kWindowAttr = kInk + kPaper * 16;
constexpr uint8_t kHighlightAttr = kInk + kHighlight * 16;

// The packages in the system's start-up order, one window open in slot 1.
struct Rig {
  explicit Rig(uint8_t x1 = 5, uint8_t y1 = 3, uint8_t x2 = 40, uint8_t y2 = 12)
      : def(m.platform()), w(m.platform()), menus(w, def), feed(m) {
    w.OpenWindow(x1, y1, x2, y2, kPaper, kInk);
  }
  // A menu of three items, shown.
  void ThreeItems(uint8_t orientation) {
    menus.NewMenu(kHighlight, orientation, 2, 2);
    for (const char* t : {" One ", " Two ", " Three "}) menus.AddMenuItem(t);
    w.ShowWindow();
  }
  // The number of the item shown highlighted, 0 when none is, -1 for more.
  int Highlighted() {
    const WindowRecord& win = *w.current();
    int found = 0;
    const auto& items = menus.items(menus.current_menu());
    for (size_t i = 0; i < items.size(); ++i) {
      const int col = win.x1 + items[i].column - 1, row = win.y1 + items[i].row - 1;
      if (m.Attr(col, row) == kHighlightAttr) found = found == 0 ? static_cast<int>(i) + 1 : -1;
    }
    return found;
  }

  HeadlessMachine m;
  Def def;
  Vendaris w;
  Pelkan menus;
  Feeder feed;
};

TEST(Menus, MainMenuRowLayout) {
  Rig r(1, 1, 80, 3);
  const std::string screen = r.m.Screen();
  r.menus.NewMenu(4, 0, 3, 2);
  const std::vector<std::string> texts = {" ОКНА "_cp,   " ЛИНИИ "_cp,   " РЕДАКТОР "_cp,
                                          " ФАЙЛЫ "_cp,  " ПРИНТЕР "_cp, " Vendaris "_cp,
                                          " Pelkan "_cp, " ВЫХОД "_cp};
  for (const std::string& t : texts) r.menus.AddMenuItem(t);
  EXPECT_EQ(r.def.context_text(),
            std::string("Модуль Pelkar, процедура добавления новой команды меню"_cp));

  const auto& items = r.menus.items(1);
  ASSERT_EQ(items.size(), texts.size());
  EXPECT_EQ(r.menus.MenuItemCount(), 8);
  const int columns[] = {3, 10, 18, 29, 37, 47, 58, 67};
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(items[i].column, columns[i]);
    EXPECT_EQ(items[i].row, 2);
    EXPECT_EQ(items[i].text, texts[i]);
    EXPECT_EQ(items[i].orientation, 0);
    EXPECT_EQ(items[i].highlight_paper, 4);
    // Written into the content buffer in the current attribute.
    for (size_t k = 0; k < texts[i].size(); ++k) {
      const auto col = static_cast<uint8_t>(columns[i] + static_cast<int>(k));
      EXPECT_EQ(r.w.GetCell(col, 2), (Cell{static_cast<uint8_t>(texts[i][k]), kWindowAttr}));
    }
  }
  EXPECT_EQ(r.m.Screen(), screen);  // nothing is drawn
}

TEST(Menus, ColumnLayoutAndFirstItemFilledByFirstText) {
  Rig r;
  r.menus.NewMenu(3, 1, 6, 2);
  EXPECT_EQ(r.menus.MenuItemCount(), 1);  // the first item exists, without text
  r.menus.AddMenuItem("");                // leaves it empty ...
  EXPECT_EQ(r.menus.MenuItemCount(), 1);
  r.menus.AddMenuItem("Open");  // ... so this one fills it at the start
  r.menus.AddMenuItem("Save as");
  r.menus.AddMenuItem(std::string(100, 'q'));
  const auto& items = r.menus.items(1);
  ASSERT_EQ(items.size(), 3u);
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i].column, 6);
    EXPECT_EQ(items[i].row, 2 + static_cast<int>(i));
    EXPECT_EQ(items[i].orientation, 1);
    EXPECT_EQ(items[i].highlight_paper, 3);
  }
  EXPECT_EQ(items[0].text, "Open");
  EXPECT_EQ(items[2].text, std::string(79, 'q'));
  EXPECT_EQ(r.w.GetCell(6, 3).ch, 'S');
  // The window is 36 columns wide: the long text is cut at its right edge.
  EXPECT_EQ(r.w.GetCell(36, 4).ch, 'q');
}

TEST(Menus, MenusAreNumberedAndDisposed) {
  Rig r;
  r.menus.SelectMenu(2);
  r.menus.NewMenu(4, 0, 1, 1);
  r.menus.AddMenuItem("A");
  r.menus.AddMenuItem("B");
  r.menus.SelectMenu(20);
  r.menus.NewMenu(4, 1, 1, 5);
  r.menus.AddMenuItem("Z");
  EXPECT_TRUE(r.menus.items(1).empty());
  EXPECT_EQ(r.menus.items(2).size(), 2u);
  EXPECT_EQ(r.menus.items(20).size(), 1u);

  r.menus.SelectMenu(2);
  EXPECT_EQ(r.menus.MenuItemCount(), 2);
  r.menus.DisposeMenu();
  EXPECT_TRUE(r.menus.items(2).empty());
  EXPECT_EQ(r.menus.items(20).size(), 1u);
  r.menus.NewMenu(5, 0, 3, 3);
  r.menus.AddMenuItem("C");
  ASSERT_EQ(r.menus.items(2).size(), 1u);
  EXPECT_EQ(r.menus.items(2)[0].column, 3);

  r.menus.InitMenus();
  EXPECT_EQ(r.menus.current_menu(), 1);
  EXPECT_TRUE(r.menus.items(2).empty());
  EXPECT_TRUE(r.menus.items(20).empty());
}

// One selection loop from a start index, fed key by key; the index and key
// it ends with, and the item highlighted each time it waited for a key. Each
// case runs through both forms of MenuSelect; the MenuChoice form also tells
// a special key (and a mouse key, which DEF gives as 0 and a code) from a
// typed character, and gives the chosen item's text.
TEST(Menus, SelectionLoop) {
  enum Kind { kChar, kExt, kMouseMove, kLeftClick, kRightClick };
  struct Ev {
    Kind kind;
    uint8_t code;
  };
  struct Case {
    const char* name;
    uint8_t orientation;
    int16_t start;
    std::vector<Ev> events;
    std::vector<int> seen;  // highlighted item before each event
    int16_t index;
    uint8_t key;
  };
  const Case cases[] = {
      {"Enter on the start item", 1, 2, {{kChar, 13}}, {2}, 2, 13},
      {"start 0 is item 1", 1, 0, {{kChar, 27}}, {1}, 1, 27},
      {"negative start is item 1", 1, -7, {{kChar, 13}}, {1}, 1, 13},
      {"start past the end is the last", 1, 9, {{kChar, 13}}, {3}, 3, 13},
      {"up from 1 wraps to 3, down from 3 to 1",
       1,
       1,
       {{kExt, 72}, {kExt, 80}, {kExt, 80}, {kChar, 13}},
       {1, 3, 1, 2},
       2,
       13},
      {"blank neither moves nor ends", 1, 2, {{kChar, ' '}, {kChar, 13}}, {2, 2}, 2, 13},
      {"column: left ends", 1, 2, {{kExt, 75}}, {2}, 2, 75},
      {"row: up ends, index kept", 0, 2, {{kExt, 72}}, {2}, 2, 72},
      {"row: right and left wrap", 0, 3, {{kExt, 77}, {kExt, 75}, {kChar, 13}}, {3, 1, 3}, 3, 13},
      {"row: typed K and M move",
       0,
       1,
       {{kChar, 'K'}, {kChar, 'M'}, {kChar, 27}},
       {1, 3, 1},
       1,
       27},
      {"column: typed P moves, I ends as PgUp", 1, 1, {{kChar, 'P'}, {kChar, 'I'}}, {1, 2}, 2, 73},
      {"PgDn ends with its code", 1, 1, {{kExt, 81}}, {1}, 1, 81},
      {"column: typed S ends as Del would", 1, 3, {{kChar, 'S'}}, {3}, 3, 83},
      {"column: Del ends with 83", 1, 3, {{kExt, 83}}, {3}, 3, 83},
      {"mouse down moves, left click ends",
       1,
       1,
       {{kMouseMove, 80}, {kLeftClick, 0}},
       {1, 2},
       2,
       13},
      {"mouse across a column ends", 1, 1, {{kMouseMove, 77}}, {1}, 1, 77},
      {"right click ends with Ins", 0, 2, {{kRightClick, 0}}, {2}, 2, 82},
  };
  const char* const texts[] = {" One ", " Two ", " Three "};
  for (const Case& c : cases) {
    for (const bool as_choice : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (as_choice ? " (MenuChoice)" : ""));
      Rig r;
      r.ThreeItems(c.orientation);
      const std::vector<Cell> content = r.w.current()->content;
      for (const Ev& e : c.events) {
        switch (e.kind) {
          case kChar:
            r.feed.Key(e.code);
            break;
          case kExt:
            r.feed.Special(e.code);
            break;
          case kMouseMove:
            r.feed.Mouse(0,
                         e.code == 75   ? 200
                         : e.code == 77 ? 400
                                        : 319,
                         e.code == 72   ? 50
                         : e.code == 80 ? 150
                                        : 99);
            break;
          case kLeftClick:
            r.feed.Click(1);
            break;
          case kRightClick:
            r.feed.Click(2);
            break;
        }
      }
      std::vector<int> seen;
      r.feed.Observe([&](HeadlessMachine&) { seen.push_back(r.Highlighted()); });
      int16_t index = c.start;
      uint8_t key = 0;
      if (as_choice) {
        const MenuChoice choice = r.menus.MenuSelect(c.start);
        index = choice.index;
        key = choice.key;
        const Kind last = c.events.back().kind;
        EXPECT_EQ(choice.extended, last == kExt || last == kMouseMove || last == kRightClick);
        EXPECT_EQ(choice.text, texts[c.index - 1]);
      } else {
        r.menus.MenuSelect(index, key);
      }
      EXPECT_EQ(index, c.index);
      EXPECT_EQ(key, c.key);
      EXPECT_EQ(seen, c.seen);
      EXPECT_EQ(r.Highlighted(), 0);               // shown in the window's colours again
      EXPECT_EQ(r.w.current()->content, content);  // the highlight never reached the buffer
      EXPECT_EQ(r.w.attr(), kWindowAttr);
    }
  }
}

// A menu number whose entry is empty ends the loop at once, as ESC would.
TEST(Menus, ChoiceOnAnEmptyMenu) {
  Rig r;
  r.menus.SelectMenu(5);
  const MenuChoice choice = r.menus.MenuSelect(2);
  EXPECT_EQ(choice.index, 0);
  EXPECT_EQ(choice.key, 27);
  EXPECT_FALSE(choice.extended);
  EXPECT_EQ(choice.text, "");
}

}  // namespace
}  // namespace vp

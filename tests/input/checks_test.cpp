// The checking mode of the window package and the menus: which calls are
// reported, with what, and that checking changes nothing else.
#include <vendaris/platform/checks.h>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <vendaris/input/session.h>
#include <vendaris/machines/headless/headless.h>
#include <vendaris/platform/cp866.h>
#include <vendaris/platform/keys.h>
#include <vendaris/platform/names.h>

namespace vp {
namespace {

using namespace vp::literals;
using platform::CallReport;
using platform::HeadlessMachine;

// A session with one window open in slot 1 at (11,6)-(30,10), 20x5, and
// every report kept.
struct Rig {
  Rig() {
    s.windows().OpenWindow(11, 6, 30, 10, colour::kBlue, colour::kWhite);
    s.windows().ShowWindow();
  }
  void Check() {
    m.checks().On([this](const CallReport& r) { reports.push_back(r); });
  }
  HeadlessMachine m;
  Session s{m.platform()};
  std::vector<CallReport> reports;
};

// Each mistake is reported once, by the call that made it, with its
// arguments as given and the reason; the screen and the window's buffers are
// the same as without checking.
TEST(Checks, ReportsEachRefusedOrSuspiciousCall) {
  struct Case {
    const char* name;
    std::function<void(Session&)> call;
    const char* reported;   // the call's name
    const char* arguments;  // a part of its arguments
    const char* reason;     // a part of the reason
    size_t count = 1;       // reports in all (a call can make more than one)
  };
  const int x = 70, width = 230;  // x + width does not fit in 8 bits
  const Case cases[] = {
      {"a computed corner that wraps at 256",
       [&](Session& s) { s.windows().OpenWindow(x, 3, x + width, 10, 1, 15); }, "OpenWindow",
       "x1=70 y1=3 x2=300 (taken as 44) y2=10",
       "x2 300 does not fit in 8 bits and wraps round to 44; the rectangle is inverted (x2 < x1 "
       "or y2 < y1): no window is opened"},
      {"a rectangle off the screen",
       [](Session& s) { s.windows().OpenWindow(60, 20, 81, 25, 1, 15); }, "OpenWindow", "x2=81",
       "bottom-right corner is not on the 80x25 screen"},
      {"an empty corner", [](Session& s) { s.windows().OpenWindow(0, 5, 10, 6, 1, 15); },
       "OpenWindow", "x1=0", "top-left corner is not on the 80x25 screen"},
      {"a move off the screen", [](Session& s) { s.windows().MoveWindow(70, 1); }, "MoveWindow",
       "x=70 y=1", "the 20x5 window of slot 1 at (11,6)-(30,10) would not lie wholly"},
      {"a position below 1 wraps to 255",
       [](Session& s) {
         const int col = 5;
         s.windows().PutText(col - 6, 2, "abc");
       },
       "PutText", "col=-1 (taken as 255) row=2", "(255,2) lies outside the 20x5 window"},
      {"a position past 255 that lands inside the window",
       [](Session& s) { s.windows().PutChar(2, 256 + 3, 'x'); }, "PutChar", "row=259 (taken as 3)",
       "row 259 does not fit in 8 bits"},
      {"a cell outside the window", [](Session& s) { s.windows().PutCell(21, 1, 'x', 7); },
       "PutCell", "col=21 row=1", "(21,1) lies outside the 20x5 window of slot 1"},
      {"a screen write outside the text window",
       [](Session& s) { s.windows().ShowChar(1, 6, 'x'); }, "ShowChar", "col=1 row=6 ch=120",
       "(1,6) lies outside the 20x5 text window: nothing is written"},
      {"UTF-8 text without _cp", [](Session& s) { s.windows().PutShowText(2, 2, "Привет"); },
       "PutShowText", "text=[12 bytes D0 9F D1 80", "the text's bytes form UTF-8 sequences"},
      {"a slot past 32", [](Session& s) { s.windows().SelectWindow(33); }, "SelectWindow",
       "slot=33", "there are only slots 0..32"},
      {"an empty slot",
       [](Session& s) {
         s.windows().SelectWindow(4);
         s.windows().ShowWindow();
       },
       "ShowWindow", "", "slot 4 has no open window: the call is ignored"},
      {"an empty snapshot stack", [](Session& s) { s.windows().PopScreen(); }, "PopScreen", "",
       "the snapshot stack is empty"},
      {"a line of cells that wraps round",
       [](Session& s) {
         const Cell cell{'x', 7};
         s.windows().VideoWriteCellLine(250, 1, 1, 0, 10, &cell, 0);
       },
       "VideoWriteCellLine", "col=250 row=1 dx=1 dy=0 count=10", "leave 0..255"},
      {"a menu item written into another window",
       [](Session& s) {
         s.windows().SelectWindow(2);
         s.windows().OpenWindow(40, 3, 60, 8, 3, 15);
         s.menus().NewMenu(4, menu::kVertical, 2, 2);
         s.windows().SelectWindow(1);  // the caller meant the menu's window
         s.menus().AddMenuItem(" One "_cp);
       },
       "AddMenuItem", "menu=1",
       "menu 1 was started in another window (slot 2), but the current window is the 20x5 "
       "window of slot 1 at (11,6)-(30,10): the item is written into it"},
      {"a menu item past column 255: every item after the first lies outside the window",
       [](Session& s) {
         s.menus().NewMenu(4, menu::kHorizontal, 3, 1);
         for (int i = 0; i < 5; ++i) s.menus().AddMenuItem(std::string(79, 'x'));
       },
       "AddMenuItem", "menu=1",
       "the item's column 323 does not fit in 8 bits and wraps round to 67", 5},
      {"a menu never started", [](Session& s) { s.menus().MenuSelect(1); }, "MenuSelect", "menu=1",
       "menu 1 was never started with NewMenu"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig plain;
    c.call(plain.s);
    Rig checked;
    checked.Check();
    c.call(checked.s);

    ASSERT_EQ(checked.reports.size(), c.count);
    size_t at = 0;
    while (at + 1 < checked.reports.size() && checked.reports[at].call != c.reported) ++at;
    const CallReport& r = checked.reports[at];
    EXPECT_EQ(r.call, c.reported);
    EXPECT_NE(r.arguments.find(c.arguments), std::string::npos) << r.arguments;
    EXPECT_NE(r.reason.find(c.reason), std::string::npos) << r.reason;
    EXPECT_EQ(r.Text(), r.call + "(" + r.arguments + "): " + r.reason);

    EXPECT_TRUE(plain.reports.empty());
    EXPECT_EQ(checked.m.Screen(), plain.m.Screen());
    for (uint8_t slot = 1; slot <= 2; ++slot) {
      plain.s.windows().SelectWindow(slot);
      checked.s.windows().SelectWindow(slot);
      ASSERT_EQ(checked.s.windows().windows_in_slot(slot), plain.s.windows().windows_in_slot(slot));
      if (plain.s.windows().current() != nullptr) {
        EXPECT_EQ(checked.s.windows().current()->content, plain.s.windows().current()->content);
      }
    }
  }
}

// What a program does right is not reported: windows opened, framed, moved
// and written within their bounds, CP866 text, a menu built and run in its
// own window, snapshots pushed and popped in pairs.
TEST(Checks, NothingToReportForCorrectCalls) {
  HeadlessMachine m;
  m.checks().On(platform::ThrowCallReport);
  Session s(m.platform());
  Vendaris& w = s.windows();
  w.OpenWindow(1, 1, 80, 25, colour::kBlack, colour::kLightGrey);
  w.PutText(1, 1, "Окна, меню и ╔═╗ в кодовой странице 866"_cp);
  w.ShowWindow();
  w.PushScreen();
  w.SelectWindow(2);
  w.OpenWindow(10, 5, 40, 12, colour::kBlue, colour::kYellow);
  s.menus().NewMenu(colour::kRed, menu::kVertical, 2, 2);
  for (const auto& item : {" Один "_cp, " Два  "_cp, " Три  "_cp}) s.menus().AddMenuItem(item);
  w.ShowWindow();
  w.MoveWindow(12, 6);
  m.Special(keys::kDown);
  m.Key('S');
  const MenuChoice choice = s.menus().MenuSelect(1);
  EXPECT_EQ(choice.index, 2);
  EXPECT_FALSE(choice.extended);
  w.RemoveWindow();
  w.PopScreen();
  EXPECT_EQ(m.Text(1, 1, 5), "Окна,");
}

// A throwing handler stops the program at the faulty call, before it acts.
TEST(Checks, AThrowingHandlerStopsAtTheCall) {
  Rig r;
  r.m.checks().On(platform::ThrowCallReport);
  const std::string before = r.m.Screen();
  try {
    r.s.windows().ShowText(2, 2, "Привет");
    FAIL() << "no exception";
  } catch (const std::logic_error& e) {
    EXPECT_EQ(std::string(e.what()).rfind("ShowText(col=2 row=2 text=[12 bytes D0 9F", 0), 0u)
        << e.what();
  }
  EXPECT_EQ(r.m.Screen(), before);

  r.m.checks().Off();
  r.s.windows().ShowText(2, 2, "Привет");  // off: written as the bytes come
  EXPECT_NE(r.m.Screen(), before);
}

// The suspicion of UTF-8 text: valid multi-byte sequences and nothing else
// above 7Fh. CP866 text that happens to form them (a box-drawing character
// before a capital letter) is the price of a suspicion.
TEST(Checks, TextThatLooksLikeUtf8) {
  struct Case {
    std::string bytes;
    bool utf8;
  };
  const Case cases[] = {
      {"Привет", true},        {"plain ASCII", false},
      {"Привет"_cp, false},    {"╔══╗"_cp, false},
      {"\xD6\x93", true},       // ╓У in CP866: a false suspicion
      {"\xD0\x9F\xFF", false},  // FFh is no UTF-8
      {"€ 5", true},           {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Cp866ToUtf8(c.bytes));
    EXPECT_EQ(platform::LooksLikeUtf8(c.bytes), c.utf8);
  }
}

}  // namespace
}  // namespace vp

// The session of the three packages, and the value-returning forms of the
// menu selection and the line editor, driven the way a client test drives
// them: text typed with the headless machine's typing helper.
#include <vendaris/input/session.h>

#include <gtest/gtest.h>

#include <string>

#include <vendaris/input/line_editor.h>
#include <vendaris/machines/headless/headless.h>
#include <vendaris/platform/cp866.h>
#include <vendaris/platform/keys.h>
#include <vendaris/platform/names.h>

namespace vp {
namespace {

using namespace vp::literals;
using platform::HeadlessMachine;

TEST(Session, StartsThePackagesOnOnePlatform) {
  HeadlessMachine m;
  m.SetMouseInstalled(false);
  Session s(m.platform());
  EXPECT_FALSE(s.def().mouse_present());
  EXPECT_EQ(s.windows().current_slot(), 1);
  EXPECT_EQ(s.menus().current_menu(), 1);
  EXPECT_EQ(&s.pc().crt, &m.crt());

  // The menus read keys through the session's DEF: its left-button key
  // becomes what a click gives.
  HeadlessMachine m2;
  Session s2(m2.platform());
  ASSERT_TRUE(s2.def().mouse_present());
  s2.def().SetLeftButtonKey('x', 0);
  s2.windows().OpenWindow(1, 1, 40, 10, colour::kBlue, colour::kWhite);
  s2.menus().NewMenu(colour::kRed, menu::kVertical, 2, 2);
  s2.menus().AddMenuItem(" One ");
  s2.menus().AddMenuItem(" Two ");
  s2.windows().ShowWindow();
  m2.MouseState(1, 319, 99, 10);
  m2.MouseState(0, 319, 99, 20);
  m2.KeyAt(30, keys::kEnter);
  const MenuChoice click = s2.menus().MenuSelect(2);
  EXPECT_EQ(click.index, 2);
  EXPECT_EQ(click.key, 'x');
}

TEST(Session, MenuChoiceAndEditResultAsValues) {
  HeadlessMachine m;
  Session s(m.platform());
  Vendaris& w = s.windows();
  w.OpenWindow(10, 5, 50, 12, colour::kBlue, colour::kYellow);
  s.menus().NewMenu(colour::kRed, menu::kVertical, 2, 2);
  for (const auto& item : {" Один "_cp, " Два  "_cp, " Три  "_cp}) s.menus().AddMenuItem(item);
  w.ShowWindow();

  m.Special(keys::kDown);
  m.Key(keys::kEnter);
  const MenuChoice choice = s.menus().MenuSelect(1);
  EXPECT_EQ(choice.index, 2);
  EXPECT_EQ(choice.key, keys::kEnter);

  m.Type("Иван"_cp);
  m.KeyAt(m.now_ms() + 10000, keys::kEnter);
  const EditResult name = EditLine(w, s.def(), 2, 6, 20);
  EXPECT_EQ(Cp866ToUtf8(name.text), "Иван");
  EXPECT_EQ(name.key, keys::kEnter);
  EXPECT_EQ(m.Text(11, 10, 4), "Иван");

  m.Type("!\x1b");
  const EditResult more = EditLine(w, s.def(), 2, 6, 20, name.text);
  EXPECT_EQ(Cp866ToUtf8(more.text), "!Иван") << "the cursor starts on the first character";
  EXPECT_EQ(more.key, keys::kEsc);
}

}  // namespace
}  // namespace vp

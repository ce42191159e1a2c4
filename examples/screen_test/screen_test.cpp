// How to test a program of your own: its screen code runs on the headless
// machine, the test types into it and reads the screen back.
#include <gtest/gtest.h>

#include <string>

#include <vendaris/all.h>

using namespace vp::literals;
namespace colour = vp::colour;

// The client's own code under test: a greeting window that asks for a name
// and answers with "Привет, NAME!" on its last line.
std::string AskName(vp::Session& s) {
  vp::Vendaris& w = s.windows();
  w.OpenWindow(10, 5, 50, 10, colour::kBlue, colour::kWhite);
  vp::DrawFrame(w, 1, 1, 40, 5, vp::output::kBuffer, vp::frame::kSingle);
  vp::SetShadow(w, colour::kBlack, colour::kWhite);
  w.PutText(3, 2, "Имя:"_cp);
  w.ShowWindow();
  const vp::EditResult r = vp::EditLine(w, s.def(), 8, 2, 20);
  w.PutShowText(3, 4, "Привет, "_cp + r.text + "!"_cp);
  return r.text;
}

TEST(AskName, GreetsByTheNameTyped) {
  vp::platform::HeadlessMachine m;
  // A call that the packages would refuse or ignore in silence (a window off
  // the screen, a position outside the window, UTF-8 text without _cp)
  // throws instead, naming the call, its arguments and the reason.
  m.checks().On(vp::platform::ThrowCallReport);
  vp::Session s(m.platform());
  // Typed as a person types, then Enter.
  m.Type("Иван\r"_cp);
  const std::string name = AskName(s);
  EXPECT_EQ(vp::Cp866ToUtf8(name), "Иван");
  // On a failure the screen is printed in colour beside the message.
  EXPECT_EQ(m.Text(12, 8, 13), "Привет, Иван!") << m.Ansi();
  EXPECT_EQ(m.Text(10, 5, 3), "┌──");
  // The shadow: the window's last row shows through in its colours.
  EXPECT_EQ(m.Attr(30, 10), vp::AttrOf(colour::kBlack, colour::kWhite));
}

TEST(AskName, EscKeepsTheFieldEmpty) {
  vp::platform::HeadlessMachine m;
  vp::Session s(m.platform());
  m.Key(vp::keys::kEsc);
  EXPECT_EQ(AskName(s), "");
  EXPECT_EQ(m.Text(12, 8, 9), "Привет, !");
}

TEST(AskName, RunsAsAWholeProgram) {
  vp::platform::HeadlessMachine m;
  m.Type("Ольга\r"_cp);
  std::string name;
  const int code = m.Run([&](vp::platform::Platform& pc) -> int {
    vp::Session s(pc);
    name = AskName(s);
    if (name.empty()) pc.dos.Exit(1);  // ends the program from any depth
    return 0;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(vp::Cp866ToUtf8(name), "Ольга");
}

// A program of your own in your terminal: a framed window with a name field
// and a menu. After the program ends, what was typed is printed.
//
//   Enter ends the field, then ← → choose in the menu and Enter runs:
//   "Готово" ends and prints the name, "Заново" edits it again, "Выход"
//   (or ESC anywhere) ends without printing. Ctrl-C ends it at once, as it
//   ends other terminal programs (TerminalSettings::ctrl_c_ends).
#include <iostream>
#include <string>

#include <vendaris/all.h>
#include <vendaris/machines/terminal/terminal.h>

using namespace vp::literals;
namespace colour = vp::colour;

int main() {
  enum Item : int16_t { kDone = 1, kAgain, kQuit };
  std::string name;  // CP866, as the packages keep text
  // Ctrl-C ends the program (exit status 130) instead of arriving as a key;
  // no printer attached.
  vp::platform::TerminalMachine machine({.ctrl_c_ends = true});
  const int code = machine.Run([&](vp::platform::Platform& pc) {
    vp::Session session(pc);  // DEF, the windows and the menus, in that order
    vp::Vendaris& w = session.windows();

    // Columns 20..61, rows 8..16: 42 x 9 cells. The frame is one cell smaller
    // than the window, since the shadow takes its last column and row.
    w.OpenWindow(20, 8, 61, 16, colour::kBlue, colour::kYellow);
    vp::DrawFrame(w, 1, 1, 41, 8, vp::output::kBuffer, vp::frame::kDouble);
    vp::SetShadow(w, colour::kBlack, colour::kWhite);
    w.PutText(4, 3, "Ваше имя:"_cp);
    session.menus().NewMenu(colour::kRed, vp::menu::kHorizontal, 6, 6);
    session.menus().AddMenuItem(" Готово "_cp);
    session.menus().AddMenuItem(" Заново "_cp);
    session.menus().AddMenuItem(" Выход "_cp);
    w.ShowWindow();

    for (;;) {
      const vp::EditResult field = vp::EditLine(w, session.def(), 14, 3, 25, name);
      if (field.key == vp::keys::kEsc) return 1;
      name = field.text;
      const vp::MenuChoice choice = session.menus().MenuSelect(kDone);
      if (choice.key == vp::keys::kEsc || choice.index == kQuit) return 1;
      if (choice.key == vp::keys::kEnter && choice.index == kDone) break;
    }
    w.RemoveWindow();  // the screen as it was under the window
    return 0;
  });
  // The terminal is back as it was: ordinary output from here on.
  if (code == 0) std::cout << "Введено: " << vp::Cp866ToUtf8(name) << "\n";
  return code;
}

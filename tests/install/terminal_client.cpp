// Runs the terminal example built against the installed tree as a user
// would, in a tmux pane of 80x25: types a name, confirms it in the menu, and
// checks that the program ended with status 0, gave the terminal back and
// printed the name; then runs it again and ends it with Ctrl-C, which must
// end it as SIGINT does (status 130, the terminal given back). Run by
// client.cmake with the example's path; exit status 0 when all is as
// expected, 1 (with the reason) when not.
//   vp_install_terminal PROGRAM
#include <chrono>
#include <iostream>
#include <string>
#include <thread>

#include "tests/support/shell.h"
#include "tests/support/tmux_pane.h"

namespace {

using vp::testing_support::ShellQuote;
using vp::testing_support::TmuxPane;

int Fail(const TmuxPane& pane, const std::string& why) {
  std::cerr << "terminal client: " << why << "; the pane shows:\n" << pane.Screen();
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: vp_install_terminal PROGRAM\n";
    return 2;
  }
  const std::string start =
      "export TERM=tmux-256color LANG=C.UTF-8\n"
      "unset LC_ALL LC_CTYPE NO_COLOR\n"
      "timeout --foreground 60 " +
      ShellQuote(argv[1]) + "\n";
  TmuxPane pane;
  if (!pane.Start(start + pane.KeepOpen())) {
    std::cerr << "terminal client: tmux did not start\n";
    return 1;
  }
  for (const char* text : {"Ваше имя:", "Готово"})
    if (!pane.WaitForText(text)) return Fail(pane, std::string("\"") + text + "\" did not appear");
  // One key at a time, as a person types.
  for (const char* letter : {"И", "в", "а", "н"}) {
    pane.Text(letter);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (!pane.WaitForText("Иван")) return Fail(pane, "the name did not appear");
  pane.Key("Enter");  // ends the field; the menu starts on Готово
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  pane.Key("Enter");  // Готово
  const auto status = pane.ExitStatus();
  if (status != 0) return Fail(pane, "the program did not end with status 0");
  if (!pane.WaitForText("Введено: Иван"))
    return Fail(pane, "no \"Введено: Иван\" after the program");
  // The normal screen again, with the cursor shown.
  const std::string state = pane.Format("#{alternate_on} #{cursor_flag}");
  if (state != "0 1")
    return Fail(pane, "the terminal was not given back: alternate_on cursor_flag = " + state);

  // Ctrl-C in the middle of the field ends the program as SIGINT does.
  TmuxPane again;
  if (!again.Start(start + again.KeepOpen())) {
    std::cerr << "terminal client: tmux did not start\n";
    return 1;
  }
  if (!again.WaitForText("Ваше имя:")) return Fail(again, "the second run did not start");
  again.Text("П");
  if (!again.WaitForText("П")) return Fail(again, "the letter did not appear");
  again.Key("C-c");
  if (again.ExitStatus() != 130) return Fail(again, "Ctrl-C did not end the program with 130");
  if (again.Format("#{alternate_on} #{cursor_flag}") != "0 1")
    return Fail(again, "the terminal was not given back after Ctrl-C");
  if (again.Screen().find("Введено") != std::string::npos)
    return Fail(again, "the program went on to its normal end after Ctrl-C");
  std::cout << "terminal client: ended cleanly and printed the name; Ctrl-C ended it with 130\n";
  return 0;
}

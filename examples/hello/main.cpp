// A framed window on the headless machine: shown, moved and removed, with the
// screen printed after each step.
#include <iostream>

#include <vendaris/all.h>

int main() {
  vp::platform::HeadlessMachine m;
  vp::Vendaris w(m.platform());

  // Columns 5..30, rows 3..7, yellow on blue; a double frame round the whole
  // window, into the window's buffer.
  w.OpenWindow(5, 3, 30, 7, vp::colour::kBlue, vp::colour::kYellow);
  vp::DrawFrame(w, 1, 1, 26, 5, vp::output::kBuffer, vp::frame::kDouble);
  w.PutText(4, 3, "Hello from Vendaris");
  w.ShowWindow();
  std::cout << "-- shown\n" << m.Screen() << '\n';

  w.MoveWindow(40, 15);  // the top-left corner to column 40, row 15
  std::cout << "-- moved\n" << m.Screen() << '\n';

  w.RemoveWindow();  // off the screen and closed
  std::cout << "-- removed\n" << m.Screen() << '\n';
}

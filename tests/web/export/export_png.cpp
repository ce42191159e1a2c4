// The PNG export of a screen that the web page's test hook read: the page's
// screenshot must equal it pixel for pixel (tests/web/page/test_page.py).
//
//   vp_web_export CELLS OUT.png BLINK CURSOR
//
// CELLS holds the 4000 bytes of the video memory, then the cursor's column,
// row and visibility (one byte each); BLINK is 1 when blinking characters
// show, CURSOR 1 when the cursor's blink shows it.
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include <vendaris/export/pictures/picture.h>
#include <vendaris/export/pictures/png.h>
#include <vendaris/export/screen_export.h>

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: vp_web_export CELLS OUT.png BLINK CURSOR\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  vp::platform::VideoSnapshot screen;
  if (bytes.size() != screen.cells.size() + 3) {
    std::cerr << "vp_web_export: " << argv[1] << " does not hold a screen\n";
    return 2;
  }
  for (size_t i = 0; i < screen.cells.size(); ++i) screen.cells[i] = static_cast<uint8_t>(bytes[i]);
  screen.cursor_col = static_cast<uint8_t>(bytes[4000]);
  screen.cursor_row = static_cast<uint8_t>(bytes[4001]);
  screen.cursor_visible = bytes[4002] != 0;
  try {
    vp::pictures::WritePng(argv[2],
                           vp::pictures::Render(screen, {.blink_on = std::string(argv[3]) == "1",
                                                         .cursor = std::string(argv[4]) == "1"}));
  } catch (const std::exception& e) {
    std::cerr << "vp_web_export: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

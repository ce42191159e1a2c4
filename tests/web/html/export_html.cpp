// The HTML page of a screen, for the browser test of the HTML export
// (tests/web/html/test_html.py):
//
//   vp_html_export CELLS OUT.html
//
// CELLS holds the 4000 bytes of the video memory, then the cursor's column,
// row and visibility (one byte each), as for vp_web_export.
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

#include <vendaris/export/screen_export.h>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: vp_html_export CELLS OUT.html\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  vp::platform::VideoSnapshot screen;
  if (bytes.size() != screen.cells.size() + 3) {
    std::cerr << "vp_html_export: " << argv[1] << " does not hold a screen\n";
    return 2;
  }
  for (size_t i = 0; i < screen.cells.size(); ++i) screen.cells[i] = static_cast<uint8_t>(bytes[i]);
  screen.cursor_col = static_cast<uint8_t>(bytes[4000]);
  screen.cursor_row = static_cast<uint8_t>(bytes[4001]);
  screen.cursor_visible = bytes[4002] != 0;
  std::ofstream out(argv[2], std::ios::binary);
  out << vp::platform::ScreenHtmlPage(screen);
  out.close();
  if (!out) {
    std::cerr << "vp_html_export: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}

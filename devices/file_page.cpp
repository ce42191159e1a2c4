#include <vendaris/devices/file_page.h>

#include <string>

namespace vp {
namespace {

// True when line is not empty and begins with marker.
bool BeginsWith(const std::string& line, uint8_t marker) {
  return !line.empty() && static_cast<uint8_t>(line.front()) == marker;
}

}  // namespace

void ShowFilePage(Vendaris& w, platform::TextFile& file, uint8_t skip_char, uint8_t page_char,
                  bool& io_error) {
  w.ClearWindow();
  const WindowRecord* window = w.current();
  const uint8_t height = window ? window->height : 1;
  uint8_t row = 1;  // the window row written last; row 1 stays blank
  std::string line = " ";
  io_error = false;

  for (;;) {
    int error = platform::kDosOk;
    const bool at_end = file.Eof(error);
    // A failing end-of-file test is a failed read as well: the caller closes
    // the file either way.
    if (error != platform::kDosOk) {
      io_error = true;
      return;
    }
    if (at_end) return;
    if (row == height) return;                // the window is full
    if (BeginsWith(line, page_char)) return;  // the page break has been read
    if (file.ReadLine(line) != platform::kDosOk) {
      io_error = true;
      return;
    }
    if (line.size() > kMaxText) line.resize(kMaxText);
    if (BeginsWith(line, page_char) || BeginsWith(line, skip_char)) continue;
    ++row;
    w.PutText(2, row, line);
  }
}

}  // namespace vp

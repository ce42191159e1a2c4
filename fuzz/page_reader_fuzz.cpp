// The text page reader on arbitrary bytes: the file is read page by page
// into the document viewer's text window until it ends, as the viewer does.
// Every page keeps the first row and the first column blank, holds at most
// a window of lines, and the reading always comes to an end.
#include <cstddef>
#include <cstdint>

#include <vendaris/devices/file_page.h>
#include <vendaris/machines/headless/headless.h>
#include <vendaris/platform/dos.h>
#include <vendaris/windows/vendaris.h>
#include "fuzz_support.h"

namespace {

struct Reader {
  vp::platform::HeadlessMachine m;
  vp::Vendaris w{m.platform()};
  vp::fuzz::InputFile input;

  Reader() { w.OpenWindow(4, 9, 76, 22, 4, 15); }  // 73 x 14
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Reader r;
  if (size < 2) return 0;
  // The first two bytes choose the skip and page characters.
  const uint8_t skip = data[0];
  const uint8_t page = data[1];
  // A blank page character stops every page before it reads anything (the
  // line buffer starts as one blank), so a caller that reads until the end
  // would wait for ever: the viewer's "@" is what callers use.
  if (page == ' ') return 0;
  r.input.Fill(data + 2, size - 2);

  vp::platform::TextFile file;
  VP_FUZZ_CHECK(file.Open(r.input.path()) == vp::platform::kDosOk);
  const vp::WindowRecord* win = r.w.current();
  VP_FUZZ_CHECK(win != nullptr);
  // Every page consumes at least one line, so there are no more pages than bytes.
  for (size_t pages = 0;; ++pages) {
    VP_FUZZ_CHECK(pages <= size);
    int error = 0;
    if (file.Eof(error)) break;
    VP_FUZZ_CHECK(error == vp::platform::kDosOk);
    bool io_error = false;
    vp::ShowFilePage(r.w, file, skip, page, io_error);
    VP_FUZZ_CHECK(!io_error);
    const vp::Cell blank{' ', r.w.attr()};
    for (uint8_t col = 1; col <= win->width; ++col) VP_FUZZ_CHECK(r.w.GetCell(col, 1) == blank);
    for (uint8_t row = 1; row <= win->height; ++row) {
      VP_FUZZ_CHECK(r.w.GetCell(1, row) == blank);
      // A shown line never begins with the skip or the page character.
      const uint8_t first = r.w.GetCell(2, row).ch;
      if (row > 1 && first != ' ') VP_FUZZ_CHECK(first != skip && first != page);
    }
  }
  return 0;
}

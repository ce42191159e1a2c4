// The next page of a text file in the current window's content buffer.
#pragma once
#pragma GCC visibility push(default)  // the library's API: exported (popped at the end)

#include <cstdint>

#include <vendaris/platform/dos.h>
#include <vendaris/windows/vendaris.h>

namespace vp {

// Fills the current window's content buffer with the next page of file:
// lines beginning with skip_char are not shown, a line beginning with
// page_char ends the page. io_error is set when a read failed.
void ShowFilePage(Vendaris& w, platform::TextFile& file, uint8_t skip_char, uint8_t page_char,
                  bool& io_error);

// What ShowFilePage answers; the caller still tests the end with file.Eof.
struct FilePageResult {
  bool io_error = false;
};

// The same, with the answer as a value.
inline FilePageResult ShowFilePage(Vendaris& w, platform::TextFile& file, uint8_t skip_char,
                                   uint8_t page_char) {
  FilePageResult result;
  ShowFilePage(w, file, skip_char, page_char, result.io_error);
  return result;
}

}  // namespace vp

#pragma GCC visibility pop

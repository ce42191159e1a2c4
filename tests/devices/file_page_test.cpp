/*
 * Writes small files byte for byte, pages through them with ShowFilePage and compares the window's
 * content buffer with the expected rows. OpenFile puts the bytes on disk and opens them, ShowPage
 * draws the page at the file's current position, and AtEnd tells whether input is left. A window
 * has to be open before ShowPage, because the rows are read back from the current window. The case
 * table covers line ends, markers and cut lines; the single tests cover colours, a one-row window,
 * a read error, a huge line and other marker characters.
 */
#include <vendaris/devices/file_page.h>

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>
#include <valgrind/valgrind.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include <vendaris/machines/headless/headless.h>
#include <vendaris/platform/cp866.h>
#include "tests/support/temp_folder.h"

namespace vp {
namespace {

namespace fs = std::filesystem;
using Page = std::vector<std::string>;  // rows 2.. of the window, trailing empty rows left out

class ShowFilePageTest : public ::testing::Test {
 protected:
  // Members are destroyed in reverse order, folder_ before file, so the file is closed here first.
  void TearDown() override { file.Close(); }

  void OpenFile(const std::string& bytes) {
    const fs::path path = dir_ / "page.doc";
    // Binary mode keeps \r\n and \x1a exactly as given, and the temporary stream is closed before
    // file opens the path.
    std::ofstream(path, std::ios::binary) << bytes;
    ASSERT_EQ(file.Open(path), platform::kDosOk);
  }

  // The content buffer's rows as UTF-8 with trailing blanks removed.
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    const WindowRecord* win = w.current();
    for (uint8_t row = 1; row <= win->height; ++row) {
      std::string line;
      for (uint8_t col = 1; col <= win->width; ++col)
        line += static_cast<char>(w.GetCell(col, row).ch);
      while (!line.empty() && line.back() == ' ') line.pop_back();
      rows.push_back(Cp866ToUtf8(line));
    }
    return rows;
  }

  // One page: row 1 must be blank; rows 2 onwards are returned.
  Page ShowPage() {
    // Starts as true, so the check below proves that a good read clears the flag.
    bool io_error = true;
    ShowFilePage(w, file, '/', '@', io_error);
    EXPECT_FALSE(io_error);
    std::vector<std::string> rows = Rows();
    EXPECT_EQ(rows.front(), "");
    // Row 1 is dropped, so a window of one row gives an empty page.
    Page page(rows.begin() + 1, rows.end());
    while (!page.empty() && page.back().empty()) page.pop_back();
    return page;
  }

  bool AtEnd() {
    int error = 0;
    const bool end = file.Eof(error);
    EXPECT_EQ(error, platform::kDosOk);
    return end;
  }

  // The order matters: w is built from m, and dir_ from folder_.
  platform::HeadlessMachine m;
  Vendaris w{m.platform()};
  platform::TextFile file;
  testing_support::TempFolder folder_;
  const fs::path dir_ = folder_.path();
};

struct FileCase {
  const char* name;
  uint8_t height;  // of a 20-column window, so text is cut at 19 characters
  std::string bytes;
  std::vector<Page> pages;  // every page until the file is at its end
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

// Stands above kFiles because that table's initialiser uses it, and globals in one file are
// initialised from top to bottom.
const std::string kDigits100 = [] {
  std::string s;
  for (int i = 0; i < 100; ++i) s += static_cast<char>('0' + i % 10);
  return s;
}();

// Height 5 leaves four text rows, as row 1 stays blank, so the six lines of window_full give pages
// of 4 and 2. In break_after_full_page the fourth line already fills the page; the "@" is met only
// by the next call, which therefore shows an empty page. Text starts in column 2, which leaves 19
// of the 20 columns. The eof_char literal is split because "\x1ab" would be read as one hex
// escape.
const FileCase kFiles[] = {
    {"crlf", 5, "a\r\nb\r\nc\r\n", {{" a", " b", " c"}}},
    {"bare_lf", 5, "a\nb\nc\n", {{" a", " b", " c"}}},
    {"bare_cr_without_last_end", 5, "a\rb\rc", {{" a", " b", " c"}}},
    {"window_full", 5, "1\n2\n3\n4\n5\n6\n", {{" 1", " 2", " 3", " 4"}, {" 5", " 6"}}},
    {"eof_char",
     5,
     "a\r\n\x1a"
     "b\r\n",
     {{" a"}}},
    {"comments_take_no_row", 5, "/c1\r\na\r\n/c2\r\n/c3\r\nb\r\n", {{" a", " b"}}},
    {"page_break", 5, "a\r\n@ next\r\nb\r\n", {{" a"}, {" b"}}},
    {"break_after_full_page", 5, "1\n2\n3\n4\n@\n5\n", {{" 1", " 2", " 3", " 4"}, {}, {" 5"}}},
    {"two_breaks", 5, "a\n@\n@\nb\n", {{" a"}, {}, {" b"}}},
    {"markers_inside_a_line", 5, "a/@\n", {{" a/@"}}},
    {"empty_lines", 5, "a\r\n\r\n/c\r\n\r\nb\r\n", {{" a", "", "", " b"}}},
    {"lf_after_crlf_is_a_line_end", 5, "a\r\n\nb\r\n", {{" a", "", " b"}}},
    {"long_line", 5, kDigits100 + "\r\nnext\r\n", {{" 0123456789012345678", " next"}}},
    {"very_long_line", 5, std::string(300, 'x') + "\nnext\n", {{" xxxxxxxxxxxxxxxxxxx", " next"}}},
    {"thirteen_lines_a_page",
     14,
     "1\n/\n2\n3\n/x\n/y\n4\n5\n6\n7\n8\n9\n/z\n10\n11\n12\n13\n/\n14\n",
     {{" 1", " 2", " 3", " 4", " 5", " 6", " 7", " 8", " 9", " 10", " 11", " 12", " 13"}, {" 14"}}},
    {"empty_file", 5, "", {}},
};

class ShowFilePageFile : public ShowFilePageTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(ShowFilePageFile, ShowsPages) {
  const FileCase& c = GetParam();
  w.OpenWindow(1, 1, 20, c.height, 1, 15);
  OpenFile(c.bytes);
  // At most one page more than expected is collected, so a file that never reaches its end fails
  // the comparison instead of looping forever.
  std::vector<Page> pages;
  while (!AtEnd() && pages.size() <= c.pages.size()) pages.push_back(ShowPage());
  EXPECT_EQ(pages, c.pages);
  EXPECT_TRUE(AtEnd());
}

INSTANTIATE_TEST_SUITE_P(Files, ShowFilePageFile, ::testing::ValuesIn(kFiles),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(ShowFilePageTest, ClearsTheBufferOnlyAndLeavesTheScreen) {
  w.OpenWindow(5, 5, 24, 10, 2, 14);
  // Fills all 20 x 6 cells, so that anything the clearing misses shows up as an X.
  for (uint8_t row = 1; row <= 6; ++row) w.PutText(1, row, "XXXXXXXXXXXXXXXXXXXX");
  w.ShowWindow();
  const std::string screen = m.Screen();
  w.SetInk(12);  // the blanks take the current attribute
  OpenFile("a\n");

  EXPECT_EQ(ShowPage(), Page{" a"});
  EXPECT_EQ(m.Screen(), screen);
  EXPECT_EQ(w.GetCell(20, 6), (Cell{' ', 12 + 2 * 16}));

  // The file is at its end: the next page is a cleared window.
  EXPECT_EQ(ShowPage(), Page{});
  // This cell held the "a" of the page before.
  EXPECT_EQ(w.GetCell(2, 2), (Cell{' ', 12 + 2 * 16}));
}

// The only row is the blank one, so no line is taken from the file however often a page is asked
// for.
TEST_F(ShowFilePageTest, OneRowWindowReadsNothing) {
  w.OpenWindow(1, 1, 20, 1, 1, 15);
  OpenFile("a\n");
  EXPECT_EQ(ShowPage(), Page{});
  EXPECT_EQ(ShowPage(), Page{});
  EXPECT_FALSE(AtEnd());
}

TEST_F(ShowFilePageTest, ReadErrorIsReported) {
  w.OpenWindow(1, 1, 20, 5, 1, 15);
  OpenFile("a\nb\nc\nd\ne\n");
  EXPECT_EQ(ShowPage(), (Page{" a", " b", " c", " d"}));

  // Line "e" is still unread, so the next call has to read and meets the error. ShowPage can't be
  // used for it, since it expects success.
  file.InjectError(platform::kDosReadFault);
  bool io_error = false;
  ShowFilePage(w, file, '/', '@', io_error);
  EXPECT_TRUE(io_error);
  // The buffer is cleared even though reading failed: nothing of the first page remains.
  EXPECT_EQ(Rows(), (std::vector<std::string>(5, "")));
}

// A document whose first line runs for more than 2 GiB, a sparse file (the
// hole reads as zero bytes and takes no disk): the page shows the line's
// beginning, cut as any long line, and the lines after it.
TEST_F(ShowFilePageTest, ALineOfGibibytesIsCutAndThePageGoesOnAfterIt) {
  // One byte more than 2 GiB is 2147483649, beyond a signed 32-bit count. Under Valgrind, where
  // everything runs far slower, 64 MiB has to do. The shift is done in off_t because it would
  // overflow an int.
  const off_t line = RUNNING_ON_VALGRIND ? off_t{64} << 20 : (off_t{2} << 30) + 1;
  const fs::path path = dir_ / "long.doc";
  std::ofstream(path, std::ios::binary) << kDigits100;
  // Lengthens the 100-byte file to `line` bytes. The rest must then be appended, as opening
  // without app would empty the file again.
  ASSERT_EQ(::truncate(path.c_str(), line), 0);
  std::ofstream(path, std::ios::binary | std::ios::app)
      << "\r\nsecond\r\n/comment\r\nthird\r\n@\r\nnext page\r\n";
  ASSERT_EQ(file.Open(path), platform::kDosOk);
  w.OpenWindow(1, 1, 20, 5, 1, 15);
  EXPECT_EQ(ShowPage(), (Page{" 0123456789012345678", " second", " third"}));
  EXPECT_EQ(ShowPage(), Page{" next page"});
  EXPECT_TRUE(AtEnd());
}

// With '#' and 0x0c as markers, lines that begin with '/' or '@' are plain text.
TEST_F(ShowFilePageTest, CallerChoosesTheMarkers) {
  w.OpenWindow(1, 1, 20, 5, 1, 15);
  OpenFile("#hidden\n/shown\n\x0c\n@shown\n");
  bool io_error = false;
  ShowFilePage(w, file, '#', 0x0c, io_error);
  EXPECT_FALSE(io_error);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"", " /shown", "", "", ""}));
  ShowFilePage(w, file, '#', 0x0c, io_error);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"", " @shown", "", "", ""}));
}

}  // namespace
}  // namespace vp

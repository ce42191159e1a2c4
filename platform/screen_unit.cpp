/*
 * Writes text as character and attribute pairs straight into the adapter's active memory, bounded
 * by the text window in edges_. The cursor lives in the adapter: output reads it at the start and
 * sets it again at the end. ClrScr and Write report the cells they touched through NoteWrite. Key
 * reading is separate, and keeps one extended code between two calls.
 */
#include <vendaris/platform/screen_unit.h>

#include <string>

namespace vp::platform {

namespace {

// Byte offset of the screen cell at column x, row y (both from 0).
size_t CellOffset(int x, int y) { return static_cast<size_t>(2 * (y * kScreenColumns + x)); }

// Both edges are inclusive, hence the + 1: the default window, 0 to 79 by 0 to 24, has 80 x 25 =
// 2000 cells.
unsigned CellsIn(const TextWindowEdges& e) {
  return static_cast<unsigned>((e.right - e.left + 1) * (e.bottom - e.top + 1));
}

}  // namespace

ScreenUnit::ScreenUnit(VideoAdapter& video, Console& console) : video_(video), console_(console) {}

void ScreenUnit::PlaceCursor(int col, int row) {
  video_.SetCursorPosition(0, static_cast<uint8_t>(row), static_cast<uint8_t>(col));
}

void ScreenUnit::Window(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) {
  if (x1 < 1 || x1 > x2 || x2 > kScreenColumns || y1 < 1 || y1 > y2 || y2 > kScreenRows) return;
  edges_ = {static_cast<uint8_t>(x1 - 1), static_cast<uint8_t>(y1 - 1),
            static_cast<uint8_t>(x2 - 1), static_cast<uint8_t>(y2 - 1)};
  PlaceCursor(edges_.left, edges_.top);
}

void ScreenUnit::GotoXY(uint8_t col, uint8_t row) {
  // Worked out in int, so a large col cannot wrap round and pass the edge test. Zero needs its own
  // test: with left 10, col 0 gives x 9, which the right edge would not catch.
  const int x = edges_.left + col - 1;
  const int y = edges_.top + row - 1;
  if (col < 1 || row < 1 || x > edges_.right || y > edges_.bottom) return;
  PlaceCursor(x, y);
}

uint8_t ScreenUnit::WhereX() const {
  // Wraps for a cursor left of the window: column 2 with left 10 gives -7, returned as 249.
  return static_cast<uint8_t>(video_.cursor_col() - edges_.left + 1);
}

uint8_t ScreenUnit::WhereY() const {
  return static_cast<uint8_t>(video_.cursor_row() - edges_.top + 1);
}

void ScreenUnit::ClrScr() {
  uint8_t* mem = video_.Active();
  for (int y = edges_.top; y <= edges_.bottom; ++y) {
    for (int x = edges_.left; x <= edges_.right; ++x) {
      const size_t at = CellOffset(x, y);
      mem[at] = 0x20;
      mem[at + 1] = text_attr_;
    }
  }
  video_.NoteWrite(VideoWrite::Text, CellsIn(edges_));
  PlaceCursor(edges_.left, edges_.top);
}

void ScreenUnit::TextColour(uint8_t ink) {
  // Inks above 15 stand for the blinking form of their low four bits.
  uint8_t colour = ink & 0x0F;
  if (ink > 15) colour |= 0x80;
  // Keeps only the paper bits, so an ink up to 15 also ends blinking. Ink 30 on paper 1 gives 9Eh.
  text_attr_ = static_cast<uint8_t>((text_attr_ & 0x70) | colour);
}

void ScreenUnit::TextBackground(uint8_t paper) {
  // Keeps ink and blink. The paper is cut to three bits, as bit 7 is the blink: paper 9 acts as 1.
  text_attr_ = static_cast<uint8_t>((text_attr_ & 0x8F) | ((paper & 0x07) << 4));
}

// Copies from the top down, so each row is read before it is overwritten. A window one row high is
// just blanked. The caller reports the cells, as Write does in line_feed.
void ScreenUnit::ScrollUp() {
  uint8_t* mem = video_.Active();
  for (int y = edges_.top; y < edges_.bottom; ++y) {
    for (int x = edges_.left; x <= edges_.right; ++x) {
      mem[CellOffset(x, y)] = mem[CellOffset(x, y + 1)];
      mem[CellOffset(x, y) + 1] = mem[CellOffset(x, y + 1) + 1];
    }
  }
  for (int x = edges_.left; x <= edges_.right; ++x) {
    mem[CellOffset(x, edges_.bottom)] = 0x20;
    mem[CellOffset(x, edges_.bottom) + 1] = text_attr_;
  }
}

void ScreenUnit::Write(std::string_view text) {
  uint8_t* mem = video_.Active();
  // The output starts where the BIOS cursor stands, like a PC run-time's.
  int x = video_.cursor_col();
  int y = video_.cursor_row();
  unsigned cells = 0;
  const unsigned window_cells = CellsIn(edges_);
  auto line_feed = [&] {
    // Leaves x alone, so a line feed without a carriage return continues in the same column.
    ++y;
    if (y > edges_.bottom) {
      ScrollUp();
      cells += window_cells;
      y = edges_.bottom;
    }
  };
  for (const char c : text) {
    const auto ch = static_cast<uint8_t>(c);
    switch (ch) {
      case 7:
        console_.Bell();
        break;
      case 8:
        if (x > edges_.left) --x;
        break;
      case 10:
        transcript_.push_back('\n');
        line_feed();
        break;
      case 13:
        x = edges_.left;
        break;
      default: {
        transcript_.push_back(c);
        // A cursor parked off the screen still writes into the adapter's
        // memory beyond the shown page, as long as the segment holds it.
        const int offset = 2 * (y * kScreenColumns + x);
        if (offset >= 0 && offset + 1 < VideoAdapter::kSegmentBytes) {
          mem[static_cast<size_t>(offset)] = ch;
          mem[static_cast<size_t>(offset) + 1] = text_attr_;
        }
        ++cells;
        ++x;
        if (x > edges_.right) {
          x = edges_.left;
          // A wrap adds no newline to the transcript, so a long line stays whole there. It happens
          // right after the last column is filled, so a character in the bottom right cell scrolls
          // at once.
          line_feed();
        }
      }
    }
  }
  // Bells, backspaces and returns alone report nothing, but the cursor is still placed.
  if (cells > 0) video_.NoteWrite(VideoWrite::Text, cells);
  PlaceCursor(x, y);
}

void ScreenUnit::WriteChar(uint8_t ch) {
  const char c = static_cast<char>(ch);
  Write(std::string_view(&c, 1));
}

void ScreenUnit::WriteNumber(long long value) { Write(std::to_string(value)); }

void ScreenUnit::WriteLn() { Write("\r\n"); }

bool ScreenUnit::KeyPressed() { return pending_ext_ || console_.KeyAvailable(); }

// A waiting extended code goes out before the console is asked again. F1 gives 0 and then 59, so a
// caller that gets 0 must read once more.
uint8_t ScreenUnit::ReadKey() {
  if (pending_ext_) {
    pending_ext_ = false;
    return ext_;
  }
  const KeyEvent key = console_.TakeKey();
  if (key.ch == 0) {
    pending_ext_ = true;
    ext_ = key.ext;
  }
  return key.ch;
}

}  // namespace vp::platform

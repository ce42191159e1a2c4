// Shared helpers of the drawing tests: a headless machine with a window
// package on it, and a recorder of every change the video writes make.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include <vendaris/drawing/drawing.h>
#include <vendaris/machines/headless/headless.h>

namespace vp::testing_support {

// Follows the shown screen through every video write: after each write it
// notes which cells changed, so a test can replay the screen as it stood after
// any number of writes, and see in which order cells first changed. It takes
// the adapter's one observer place while it lives; the headless machine only
// counts video writes as activity there, which no drawing test relies on.
class ScreenRecorder : public platform::VideoObserver {
 public:
  struct Change {
    unsigned write;  // 1-based number of the write that made it
    int col, row;    // screen position, 1-based
    uint8_t ch, attr;
  };

  explicit ScreenRecorder(platform::VideoAdapter& video) : video_(video) {
    std::memcpy(start_.data(), video_.Active(), start_.size());
    last_ = start_;
    video_.SetObserver(this);
  }
  ~ScreenRecorder() override { video_.SetObserver(nullptr); }
  ScreenRecorder(const ScreenRecorder&) = delete;
  ScreenRecorder& operator=(const ScreenRecorder&) = delete;

  void OnVideoWrite(platform::VideoWrite, unsigned) override {
    ++writes_;
    const uint8_t* now = video_.Active();
    bool changed = false;
    for (size_t i = 0; i < last_.size(); i += 2) {
      if (now[i] == last_[i] && now[i + 1] == last_[i + 1]) continue;
      const int cell = static_cast<int>(i / 2);
      changes_.push_back({writes_, cell % 80 + 1, cell / 80 + 1, now[i], now[i + 1]});
      changed = true;
    }
    std::memcpy(last_.data(), now, last_.size());
    if (changed) states_.push_back(last_);
  }

  unsigned writes() const { return writes_; }
  const std::vector<Change>& changes() const { return changes_; }
  // The distinct screens seen, one after every write that changed something.
  const std::vector<std::array<uint8_t, 4000>>& states() const { return states_; }

  // The cell (col, row) of the screen as it stood after the first `after` writes.
  Cell At(int col, int row, unsigned after) const {
    const size_t i = static_cast<size_t>(((row - 1) * 80 + (col - 1)) * 2);
    Cell c{start_[i], start_[i + 1]};
    for (const Change& ch : changes_) {
      if (ch.write > after) break;
      if (ch.col == col && ch.row == row) c = {ch.ch, ch.attr};
    }
    return c;
  }

  // Cells in the order in which they first changed.
  std::vector<std::pair<int, int>> FirstChanges() const {
    std::vector<std::pair<int, int>> order;
    std::array<bool, 2000> seen{};
    for (const Change& ch : changes_) {
      const size_t cell = static_cast<size_t>((ch.row - 1) * 80 + (ch.col - 1));
      if (seen[cell]) continue;
      seen[cell] = true;
      order.emplace_back(ch.col, ch.row);
    }
    return order;
  }

 private:
  platform::VideoAdapter& video_;
  std::array<uint8_t, 4000> start_{};
  std::array<uint8_t, 4000> last_{};
  unsigned writes_ = 0;
  std::vector<Change> changes_;
  std::vector<std::array<uint8_t, 4000>> states_;
};

// A headless machine with the window package started on it.
class DrawingTest : public ::testing::Test {
 protected:
  platform::HeadlessMachine pc;
  Vendaris w{pc.platform()};

  // Fills the whole screen with one cell, as a background to draw over.
  void FillScreen(uint8_t ch, uint8_t attr) {
    uint8_t* mem = pc.video().Active();
    for (int i = 0; i < 2000; ++i) {
      mem[2 * i] = ch;
      mem[2 * i + 1] = attr;
    }
  }

  // Fills the screen with cells that differ from their neighbours, so that
  // any cell put back in the wrong place shows.
  void FillScreenPattern() {
    uint8_t* mem = pc.video().Active();
    for (int i = 0; i < 2000; ++i) {
      mem[2 * i] = static_cast<uint8_t>('a' + i % 26);
      mem[2 * i + 1] = static_cast<uint8_t>(16 + i % 7);
    }
  }

  // Fills the current window's content buffer with distinct cells, none of
  // them a blank.
  void FillContentPattern() {
    WindowRecord* win = w.current();
    for (int row = 1; row <= win->height; ++row)
      for (int col = 1; col <= win->width; ++col)
        w.PutCell(static_cast<uint8_t>(col), static_cast<uint8_t>(row),
                  static_cast<uint8_t>('0' + (col + 3 * row) % 40),
                  static_cast<uint8_t>(0x30 + (col + row) % 5));
  }

  Cell Screen(int col, int row) const { return {pc.Char(col, row), pc.Attr(col, row)}; }
  Cell Content(int col, int row) {
    return w.GetCell(static_cast<uint8_t>(col), static_cast<uint8_t>(row));
  }

  std::array<uint8_t, 4000> ScreenBytes() {
    std::array<uint8_t, 4000> bytes{};
    std::memcpy(bytes.data(), pc.video().Active(), bytes.size());
    return bytes;
  }
};

}  // namespace vp::testing_support

// The emulated video adapter: text video memory at segments B800h and B000h,
// the BIOS data area's video bytes, the BIOS cursor service and the CGA status
// port 3DAh. The window package writes cells straight into this memory.
#pragma once
#pragma GCC visibility push(default)  // the library's API: exported (popped at the end)

#include <vendaris/platform/config.h>

#include <array>
#include <cstdint>

namespace vp::platform {

inline constexpr uint16_t kColourSegment = 0xB800;
inline constexpr uint16_t kMonoSegment = 0xB000;
inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;
inline constexpr int kScreenBytes = kScreenColumns * kScreenRows * 2;  // 4000

// How a video routine touched the memory; a presenter uses it to pace output
// the way a period PC did (positioned writes cost more than block copies).
enum class VideoWrite : uint8_t {
  Positioned,  // a run of cells written at one computed address
  Block,       // a whole-window fill, save or restore
  Text,        // the screen unit's own text output
};

// What a write of `cells` cells cost on a period PC, in nanoseconds: a
// positioned write (or the screen unit's text) 50 us plus 1.5 us a cell, a
// block fill or copy 10 us plus 0.15 us a cell. The terminal paces its output
// by these costs; a headless recording charges them to its clock.
constexpr uint64_t PeriodWriteCostNs(VideoWrite kind, unsigned cells) {
  return kind == VideoWrite::Block ? 10'000 + 150 * uint64_t{cells}
                                   : 50'000 + 1'500 * uint64_t{cells};
}

// Told about every change of the video state. The headless machine counts the
// calls; the terminal presents frames and paces the writes.
class VideoObserver {
 public:
  virtual ~VideoObserver() = default;
  virtual void OnVideoWrite(VideoWrite kind, unsigned cells) = 0;
  // A batch: `writes` writes of one cell each, stored in one call, `cells` of
  // which landed (the rest were cut off). It stands for that many writes, so
  // an observer that paces them charges each one. By default they are told
  // one by one, the cells that landed first.
  virtual void OnVideoWrites(VideoWrite kind, unsigned writes, unsigned cells) {
    for (unsigned i = 0; i < writes; ++i) OnVideoWrite(kind, i < cells ? 1U : 0U);
  }
  virtual void OnCursorMove() {}
  virtual void OnPortRead() {}
};

class VideoAdapter {
 public:
  VideoAdapter();

  // 16 KiB of memory per segment (a colour adapter's page 0 and more); only
  // the first 4000 bytes are shown.
  static constexpr int kSegmentBytes = 16384;

  // The memory of segment B800h or B000h; nullptr for any other segment.
  uint8_t* Segment(uint16_t segment) {
    if (segment == kColourSegment) return colour_.data();
    if (segment == kMonoSegment) return mono_.data();
    return nullptr;
  }
  const uint8_t* Segment(uint16_t segment) const {
    if (segment == kColourSegment) return colour_.data();
    if (segment == kMonoSegment) return mono_.data();
    return nullptr;
  }

  // BIOS data area: video mode byte (0040:0049h) and column count (0040:004Ah).
  uint8_t video_mode = 3;
  uint16_t columns = 80;

  // The segment that the current video mode shows: B000h in mode 7, else B800h.
  uint16_t ActiveSegment() const { return video_mode == 7 ? kMonoSegment : kColourSegment; }
  uint8_t* Active() { return Segment(ActiveSegment()); }
  const uint8_t* Active() const { return Segment(ActiveSegment()); }

  // Cell of the shown screen, col 1..80, row 1..25.
  uint8_t CharAt(int col, int row) const;
  uint8_t AttrAt(int col, int row) const;

  // Interrupt 10h function 02h: set the cursor position on a display page
  // (row and column counted from 0). Only page 0 is kept.
  void SetCursorPosition(uint8_t page, uint8_t row, uint8_t col);
  uint8_t cursor_row() const { return cursor_row_; }
  uint8_t cursor_col() const { return cursor_col_; }
  // The cursor is seen only while it stands on one of the 25 rows.
  bool CursorVisible() const { return cursor_row_ < kScreenRows && cursor_col_ < kScreenColumns; }

  // CGA status register, port 3DAh: bit 0 is 1 during a horizontal retrace.
  // The emulated beam is in retrace for one read out of every kRetracePeriod.
  static constexpr unsigned kRetracePeriod = 4;
  uint8_t ReadStatusPort();
  unsigned long port_reads() const { return port_reads_; }
  // Number of retrace intervals that began (a read of 1 after a read of 0).
  unsigned long retraces_started() const { return retraces_; }

  // Every video routine reports what it wrote (see VideoWrite).
  void NoteWrite(VideoWrite kind, unsigned cells) {
    ++write_calls_;
    if (observer_) observer_->OnVideoWrite(kind, cells);
  }
  // A batch of `writes` one-cell writes, `cells` of them landed: counted as
  // that many writes.
  void NoteWrites(VideoWrite kind, unsigned writes, unsigned cells) {
    if (writes == 0) return;
    write_calls_ += writes;
    if (observer_) observer_->OnVideoWrites(kind, writes, cells);
  }
  unsigned long write_calls() const { return write_calls_; }

  void SetObserver(VideoObserver* observer) { observer_ = observer; }

  // Bumped on every write or cursor move: a cheap "something changed" test.
  unsigned long generation() const { return write_calls_ + cursor_moves_; }

 private:
  std::array<uint8_t, kSegmentBytes> colour_{};
  std::array<uint8_t, kSegmentBytes> mono_{};
  uint8_t cursor_row_ = 0;
  uint8_t cursor_col_ = 0;
  unsigned long port_reads_ = 0;
  unsigned long retraces_ = 0;
  bool last_in_retrace_ = false;
  unsigned long write_calls_ = 0;
  unsigned long cursor_moves_ = 0;
  VideoObserver* observer_ = nullptr;
};

}  // namespace vp::platform

#pragma GCC visibility pop

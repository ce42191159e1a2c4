#include <vendaris/platform/video.h>

#include <cstddef>

namespace vp::platform {

VideoAdapter::VideoAdapter() {
  // A freshly set text mode: blanks in light grey on black in both segments.
  for (auto* seg : {&colour_, &mono_}) {
    for (std::size_t i = 0; i + 1 < seg->size(); i += 2) {
      (*seg)[i] = 0x20;
      (*seg)[i + 1] = 0x07;
    }
  }
}

uint8_t VideoAdapter::CharAt(int col, int row) const {
  if (col < 1 || col > kScreenColumns || row < 1 || row > kScreenRows) return 0;
  return Active()[2 * ((row - 1) * kScreenColumns + (col - 1))];
}

uint8_t VideoAdapter::AttrAt(int col, int row) const {
  if (col < 1 || col > kScreenColumns || row < 1 || row > kScreenRows) return 0;
  return Active()[2 * ((row - 1) * kScreenColumns + (col - 1)) + 1];
}

void VideoAdapter::SetCursorPosition(uint8_t page, uint8_t row, uint8_t col) {
  if (page != 0) return;
  cursor_row_ = row;
  cursor_col_ = col;
  ++cursor_moves_;
  if (observer_) observer_->OnCursorMove();
}

uint8_t VideoAdapter::ReadStatusPort() {
  ++port_reads_;
  // The beam is in retrace on every kRetracePeriod-th read: a fixed cycle, so
  // that a synchronised store always costs the same number of reads.
  const bool in_retrace = port_reads_ % kRetracePeriod == 0;
  if (in_retrace && !last_in_retrace_) ++retraces_;
  last_in_retrace_ = in_retrace;
  if (observer_) observer_->OnPortRead();
  return in_retrace ? uint8_t{1} : uint8_t{0};
}

}  // namespace vp::platform

// A session as an asciicast v2 recording (the format asciinema's player
// shows in a browser): the emulated 80x25 screen as a terminal stream of its
// own, with a time stamp for every frame, whatever the real terminal's size.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include <vendaris/platform/screen_export.h>

namespace vp::platform {

class AsciicastWriter {
 public:
  // Writes the header line (80x25, `unix_time` as its time stamp) to out,
  // which must outlive the writer.
  AsciicastWriter(std::ostream& out, int64_t unix_time);

  // A presented frame at `now_us` of any monotonic clock: an output event
  // with only what changed since the frame before (the first frame clears
  // the screen and draws it all), its time counted from the first frame.
  void Frame(const ScreenSnapshot& screen, int64_t now_us);

  // The terminal stream of one frame after `before` (nullptr: a whole
  // screen), for tests and for anyone replaying snapshots.
  static std::string Stream(const ScreenSnapshot* before, const ScreenSnapshot& screen);

  // A string as a JSON string literal, quotes included.
  static std::string JsonString(std::string_view text);

 private:
  std::ostream& out_;
  std::optional<ScreenSnapshot> last_;
  int64_t first_us_ = 0;
};

}  // namespace vp::platform

// A session as an asciicast v2 recording (the format asciinema's player
// shows in a browser): the emulated 80x25 screen as a terminal stream of its
// own, with a time stamp for every frame, whatever the real terminal's size.
#pragma once
#pragma GCC visibility push(default)  // the library's API: exported (popped at the end)

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include <vendaris/export/screen_export.h>

namespace vp::platform {

// Each line (the header, every event) is written and flushed on its own. When
// out fails (a full disk, a size limit) the recording stops there: nothing
// more is written, so what a player reads is the session up to the last frame
// that was written whole (with a stream that keeps whole flushes only, such
// as the held-back file buffer that vpdemo records through).
class AsciicastWriter {
 public:
  // Writes the header line (80x25, `unix_time` as its time stamp, the VGA
  // palette as its theme) to out, which must outlive the writer.
  AsciicastWriter(std::ostream& out, int64_t unix_time);

  // A presented frame at `now_us` of any monotonic clock: an output event
  // with only what changed since the frame before (the first frame clears
  // the screen and draws it all), its time counted from the first frame.
  void Frame(const VideoSnapshot& screen, int64_t now_us);

  // The last event, at the time of the last frame: resets the attributes and
  // shows the cursor, so that the terminal a player drew on is left as a
  // shell expects it. Frames after it are not recorded.
  void Finish();

  // Once a line could not be written: the time into the recording (in
  // microseconds, 0 for the header) of the first line that is missing.
  std::optional<int64_t> stopped_at_us() const { return stopped_at_us_; }

  // The terminal stream of one frame after `before` (nullptr: a whole
  // screen), for tests and for anyone replaying snapshots.
  static std::string Stream(const VideoSnapshot* before, const VideoSnapshot& screen);

  // A string as a JSON string literal, quotes included.
  static std::string JsonString(std::string_view text);

  // The header's theme: ink and paper of the PC's blank screen (light grey on
  // black) and the 16 VGA colours in the order of the ANSI colour numbers
  // that Stream's SGR sequences use.
  static std::string Theme();

 private:
  void Event(int64_t us, const std::string& stream);
  void WriteLine(const std::string& line, int64_t us);

  std::ostream& out_;
  std::optional<VideoSnapshot> last_;
  int64_t first_us_ = 0;
  int64_t last_us_ = 0;  // of the last frame, counted from the first
  bool finished_ = false;
  std::optional<int64_t> stopped_at_us_;
};

}  // namespace vp::platform

#pragma GCC visibility pop

// A session's screen as an animated GIF, written while the session runs: the
// frames a terminal was shown, at their times, in the PC's font and colours,
// with the blinking characters and the cursor blinking as the VGA blinks them.
// Only a few screens are kept at a time; every frame goes to the stream as it
// is settled, so a long session costs no more memory than a short one.
#pragma once

#include <cstdint>
#include <deque>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include <vendaris/export/pictures/picture.h>
#include <vendaris/export/screen_export.h>

namespace vp::pictures {

// The VGA's blink, counted in its frames (70.086 a second): the cursor shows
// for 8 frames and hides for 8, blinking characters show for 16 and hide
// for 16.
inline constexpr int64_t kVgaFramesPerKilosecond = 70'086;
inline constexpr int64_t kCursorBlinkFrames = 8;
inline constexpr int64_t kCharacterBlinkFrames = 16;

// What the blink shows `us` microseconds after the start of the recording.
RenderOptions BlinkPhaseAt(int64_t us);

struct GifRecordingOptions {
  // Shortest frame: a screen that changes sooner after the start of the frame
  // before is merged into it (the frame shows the later screen). GIF delays
  // count in hundredths, and browsers show anything below 2 as 10.
  int64_t min_frame_us = 20'000;
  // How long the last screen stays (blink and cursor shown) before the
  // animation starts again.
  int final_hold_cs = 400;
  // The stream keeps the GIF's closing byte (the trailer, ';') after the last
  // record it took whole (platform::HeldFileBuf::KeepTail), so Finish does not
  // write it.
  bool trailer_kept_by_stream = false;
};

// Writes to `out` (which must outlive it): the header as one record, then
// each frame as one record, each record written and flushed on its own. Once
// out fails, nothing more is written and stopped_at_us tells where the
// recording stopped; a stream that keeps only whole records then holds the
// session up to its last whole frame.
class GifRecording {
 public:
  GifRecording(std::ostream& out, GifRecordingOptions options = {});
  ~GifRecording();
  GifRecording(const GifRecording&) = delete;
  GifRecording& operator=(const GifRecording&) = delete;

  // The screen as presented at `now_us` of any monotonic clock (times never
  // go back). A screen equal to the one before adds nothing.
  void Frame(const platform::VideoSnapshot& screen, int64_t now_us);

  // Writes the frames still held, the last one for final_hold_cs, and the
  // trailer. Frames after it are not recorded.
  void Finish();

  // GIF images written so far (a screen that stays while something blinks
  // is several images).
  int64_t images_written() const { return images_; }
  // Once a record could not be written: the time into the recording (in
  // microseconds, 0 for the header) of the first image that is missing.
  std::optional<int64_t> stopped_at_us() const { return stopped_at_us_; }

 private:
  struct Held {
    int64_t start_us = 0;  // from the first frame
    platform::VideoSnapshot screen;
  };
  // The screen from start_us to end_us, cut where the blink changes; with no
  // end, the final hold.
  void WriteSpan(const Held& frame, std::optional<int64_t> end_us);
  void WriteImage(const platform::VideoSnapshot& screen, RenderOptions look, int64_t start_us,
                  int delay_cs);
  bool Put(int64_t at_us);

  class Encoder;
  std::ostream& out_;
  GifRecordingOptions options_;
  std::unique_ptr<Encoder> encoder_;
  std::optional<int64_t> first_us_;
  std::deque<Held> held_;  // at most three: settled, settled, still merging
  // What the file shows after its last image.
  std::optional<platform::VideoSnapshot> shown_;
  RenderOptions shown_look_;
  Picture picture_;
  int64_t images_ = 0;
  bool finished_ = false;
  std::optional<int64_t> stopped_at_us_;
};

}  // namespace vp::pictures

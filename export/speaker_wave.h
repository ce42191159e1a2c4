// The PC speaker as sound: a square wave at the frequency of each tone,
// changed at the exact sample where the tone changes, and a WAV file of it.
// The terminal machine plays the same wave through the sound device that the
// WAV recording keeps, so what is heard and what is kept are one wave.
#pragma once
#pragma GCC visibility push(default)  // the library's API: exported (popped at the end)

#include <vendaris/platform/config.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vp::platform {

// Samples a second of the speaker's wave: the CD rate, which every sound
// device and every player takes without resampling, and far above the
// highest tone a program asks for in practice (a square wave's edges are
// placed to the sample, 23 us).
inline constexpr int kSpeakerRate = 44'100;

// The character 7 bell, a short beep as the PC's BIOS gave it: a quarter of
// a second at 896 Hz (the timer's 1,193,182 Hz divided by 1331).
inline constexpr uint16_t kBellHz = 896;
inline constexpr int64_t kBellUs = 250'000;

// A change of the speaker from sample `at` on: a tone of `hz`, held until the
// next change, or when `end` > `at` only until sample `end` (the bell); hz 0
// is silence.
struct SpeakerStep {
  int64_t at = 0;
  uint16_t hz = 0;
  int64_t end = 0;
};

// The speaker's wave as 16-bit samples. Changes are queued with the sample at
// which they take effect and rendered in order; a change of frequency keeps
// the wave's phase, so a sweep of short tones is one unbroken wave, with no
// gap and no step at the joins.
class SquareWave {
 public:
  // The wave swings between +amplitude and -amplitude (about -12 dB of full
  // scale by default: a square wave is loud).
  static constexpr int16_t kAmplitude = 8'000;

  // A change at a sample before the next one rendered takes effect at once.
  // Changes must come in the order of their samples.
  void Change(const SpeakerStep& step);
  // The next out.size() samples.
  void Render(std::span<int16_t> out);
  // The sample that Render writes next.
  int64_t position() const { return position_; }
  // True when nothing sounds from position() on: the speaker is silent and
  // no change waits.
  bool Quiet() const { return queue_.empty() && !Sounding(position_); }
  // Moves on by n samples of silence without rendering them; only while
  // Quiet().
  void SkipSilence(int64_t n) { position_ += n; }

 private:
  bool Sounding(int64_t sample) const { return hz_ != 0 && (end_ <= at_ || sample < end_); }
  void Apply(const SpeakerStep& step);

  std::deque<SpeakerStep> queue_;
  int64_t position_ = 0;
  uint16_t hz_ = 0;
  int64_t at_ = 0, end_ = 0;
  double phase_ = 0.0;  // of the current tone, in cycles from 0 to 1
};

// The sample of a time on a microsecond clock whose sample 0 is at origin_us,
// to the nearest sample.
int64_t SampleAt(int64_t us, int64_t origin_us, int rate = kSpeakerRate);

// The speaker as a WAV file: mono, 16-bit, 44.1 kHz. Changes come with their
// time on any microsecond clock; the file starts at `origin_us` of that
// clock, and the wave up to each change is written when the change comes, so
// silences are in the file as long as they lasted and writing never waits.
//
// The header comes first, with its sizes left at their largest (a reader
// then reads to the end of the file); Finish writes the wave up to its end
// and WriteWavSizes puts the true sizes in. Every piece of the wave is
// written and flushed as whole samples; when out fails (a full disk, a size
// limit) the recording stops there, and stopped_at_us tells where, so the
// file keeps the wave up to the last piece that was written whole (with a
// stream that keeps whole flushes only, such as the held-back file buffer
// that vpdemo records through).
class WavRecording {
 public:
  // `hole`, when given, stands in for writing a silence of a second or more:
  // it is asked to add that many zero bytes to the file without writing
  // them (HeldFileBuf::Skip), so that a change after a long quiet spell
  // costs the program no time; false from it stops the recording as a
  // failed write does.
  WavRecording(std::ostream& out, int64_t origin_us,
               std::function<bool(uint64_t zero_bytes)> hole = nullptr);

  // The speaker changes at `at_us`: a tone of hz (0: silence), held, or up
  // to `until_us` when that is later (the bell). A change earlier than one
  // before it takes effect where the file has got to.
  void Change(int64_t at_us, uint16_t hz, int64_t until_us = 0);
  // Writes the wave up to `end_us`. Changes after it are not recorded.
  void Finish(int64_t end_us);

  // The bytes of samples in the file, written whole.
  uint64_t data_bytes() const { return data_bytes_; }
  // Once a piece could not be written: the time into the recording (in
  // microseconds, 0 for the header) of the first sample that is missing.
  std::optional<int64_t> stopped_at_us() const { return stopped_at_us_; }

  // The 44-byte header of a file with `data_bytes` of samples.
  static std::string Header(uint64_t data_bytes);

 private:
  void WriteUpTo(int64_t sample);

  std::ostream& out_;
  int64_t origin_us_;
  std::function<bool(uint64_t)> hole_;
  SquareWave wave_;
  std::vector<int16_t> samples_;
  std::string bytes_;
  uint64_t data_bytes_ = 0;
  bool finished_ = false;
  std::optional<int64_t> stopped_at_us_;
};

// Puts the sizes of `data_bytes` of samples into the header of the WAV file
// at path, in place (the file neither grows nor shrinks). False when the file
// cannot be written or has no whole header.
bool WriteWavSizes(const std::string& path, uint64_t data_bytes);

}  // namespace vp::platform
#pragma GCC visibility pop

// The PC speaker played on the host's sound device while the program runs.
// The wave is the one a WAV recording keeps (export/speaker_wave.h): each
// change of the speaker lands on the sample of its time on the emulated
// PC's clock plus one fixed latency, so a sweep of 1 ms tones plays as
// written, whatever the device's periods. A thread of its own feeds the
// device while something sounds; when nothing does, the stream is stopped,
// and closed soon after, and the thread sleeps until the next change: at
// rest the speaker wakes nobody.
#pragma once

#include <cstdint>
#include <memory>

namespace vp::platform::terminal {

class LiveSpeaker {
 public:
  // A change at time t (microseconds of the machine's monotonic clock) is
  // heard at t + kLatencyUs (and the device's own output delay after it).
  static constexpr int64_t kLatencyUs = 50'000;

  virtual ~LiveSpeaker() = default;

  // Opens the default sound device (ALSA's "default": on a desktop the
  // sound server, else the sound card). nullptr when none opens, or when
  // the build has no sound; nothing is ever printed.
  static std::unique_ptr<LiveSpeaker> Open();

  // The speaker changes at `at_us`: a tone of hz (0: silence), held, or up
  // to `until_us` when that is later (the bell). Never waits.
  virtual void Change(int64_t at_us, uint16_t hz, int64_t until_us) = 0;

  // True once the device has failed for good (it went away, or would not
  // start again): the machine then rings the terminal's bell instead.
  virtual bool failed() const = 0;
};

}  // namespace vp::platform::terminal

// The siren as it is heard: the alarm box's tones on the headless machine's
// clock, made into the speaker's WAV file, measured from the wave.
#include <gtest/gtest.h>

#include <sstream>

#include <vendaris/drawing/drawing.h>
#include <vendaris/export/speaker_wave.h>
#include <vendaris/machines/headless/headless.h>
#include "tests/support/wave_probe.h"

namespace vp {
namespace {

using testing_support::SirenCheckTimes;
using testing_support::SirenHz;
using testing_support::WaveProbe;

// Two whole cycles (the key comes during the second): 200 Hz up to 800 Hz in
// 1.2 s, down again in 0.6 s, 1.8 s a cycle, then silence.
TEST(SirenWave, SweepsUpInOnePointTwoSecondsAndDownInPointSix) {
  platform::HeadlessMachine m;
  Vendaris v(m.platform());
  m.KeyAt(2500, 'q');
  const uint64_t start_ms = m.now_ms();
  Siren(v);

  std::ostringstream file;
  platform::WavRecording wav(file, 0);
  for (const platform::Tone& tone : m.tones())
    wav.Change(static_cast<int64_t>(tone.at_ms) * 1000, tone.hz);
  wav.Finish(static_cast<int64_t>(m.now_ms() + 500) * 1000);
  const std::string bytes = file.str();
  const WaveProbe probe(testing_support::RawSamples(bytes, 44));

  const auto first = probe.FirstSound();
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, platform::SampleAt(static_cast<int64_t>(start_ms) * 1000, 0));
  const size_t cycle = 1803 * 441 / 10;  // 1.803 s
  for (int k = 0; k < 2; ++k) {
    for (const double t : SirenCheckTimes()) {
      const size_t at = *first + static_cast<size_t>(k) * cycle + static_cast<size_t>(t * 44'100);
      EXPECT_NEAR(probe.HzAround(at, 441), SirenHz(t), 6) << "cycle " << k << ", " << t << " s";
    }
  }
  // The key is seen after the second cycle: silence from 3.606 s on.
  EXPECT_EQ(probe.FirstSilence(*first, 2),
            platform::SampleAt(static_cast<int64_t>(start_ms + 2 * 1803) * 1000, 0));
}

}  // namespace
}  // namespace vp

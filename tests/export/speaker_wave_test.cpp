// The speaker's square wave and its WAV file.
#include <vendaris/export/speaker_wave.h>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include <vendaris/host/internal/held_write.h>
#include "tests/support/temp_folder.h"
#include "tests/support/wave_probe.h"

namespace vp::platform {
namespace {

namespace fs = std::filesystem;

using testing_support::RawSamples;
using testing_support::WaveProbe;
using testing_support::WavSamples;

std::vector<int16_t> Render(SquareWave& wave, size_t n) {
  std::vector<int16_t> out(n);
  wave.Render(out);
  return out;
}

TEST(SquareWave, EachToneSoundsAtItsFrequency) {
  for (const uint16_t hz : std::initializer_list<uint16_t>{37, 200, 440, 800, 896, 1000, 5000}) {
    SCOPED_TRACE(hz);
    SquareWave wave;
    wave.Change({0, hz, 0});
    const WaveProbe probe(Render(wave, kSpeakerRate));
    EXPECT_NEAR(probe.HzAround(kSpeakerRate / 2, kSpeakerRate / 2), hz, 0.02 * hz + 0.5);
  }
}

// Tones change on the very sample asked for, and a sweep of tones is one
// unbroken wave: no silent sample at a join and no half-cycle cut short (a
// click), every half-cycle as long as one of the two tones makes it.
TEST(SquareWave, ChangesLandOnTheirSampleWithNoGapOrClickBetweenTones) {
  SquareWave wave;
  wave.Change({1000, 200, 0});
  // 1 ms steps fall between samples: 44.1 samples apart, rounded each.
  for (int i = 1; i <= 40; ++i)
    wave.Change({1000 + SampleAt(i * 1000, 0), static_cast<uint16_t>(200 + i), 0});
  wave.Change({5001, 0, 0});
  const std::vector<int16_t> s = Render(wave, 6000);

  EXPECT_EQ(s[999], 0);
  EXPECT_EQ(s[1000], SquareWave::kAmplitude) << "a tone out of silence starts at once";
  EXPECT_EQ(s[5001], 0);
  EXPECT_NE(s[5000], 0);
  std::vector<size_t> halves;  // the lengths of the half-cycles before the end
  size_t run = 1;
  for (size_t i = 1001; i <= 5001; ++i) {
    ASSERT_TRUE(i == 5001 || s[i] == SquareWave::kAmplitude || s[i] == -SquareWave::kAmplitude)
        << "sample " << i << " is " << s[i];
    if (i < 5001 && s[i] == s[i - 1]) {
      ++run;
    } else {
      halves.push_back(run);
      run = 1;
    }
  }
  halves.pop_back();  // the last one is cut by the silence
  ASSERT_GT(halves.size(), 30u);
  for (size_t k = 0; k < halves.size(); ++k) {
    // Half a cycle of 240 Hz to half a cycle of 200 Hz, to the sample.
    EXPECT_GE(halves[k], 91u) << "half-cycle " << k;
    EXPECT_LE(halves[k], 111u) << "half-cycle " << k;
  }
}

TEST(SquareWave, TheBellStopsAtItsEndAndATonePutsItOut) {
  SquareWave bell;
  bell.Change({100, kBellHz, 100 + 11025});
  const std::vector<int16_t> s = Render(bell, 20000);
  const WaveProbe probe(s);
  EXPECT_EQ(probe.FirstSound(), 100u);
  EXPECT_EQ(probe.FirstSilence(100, 100), 100u + 11025u);
  EXPECT_NEAR(probe.HzAround(5000, 4000), kBellHz, 5);
  EXPECT_TRUE(bell.Quiet());

  SquareWave cut;  // a tone during the bell holds on after the bell's end
  cut.Change({0, kBellHz, 11025});
  cut.Change({2000, 300, 0});
  const WaveProbe held(Render(cut, 20000));
  EXPECT_FALSE(held.FirstSilence(0, 100));
  EXPECT_NEAR(held.HzAround(15000, 4000), 300, 3);
  EXPECT_FALSE(cut.Quiet());
}

// The file keeps the silences as long as they were, every change at its
// time, and has its true sizes once they are written in.
TEST(WavRecording, SilencesAndTonesAtTheirTimesWithTrueSizes) {
  const testing_support::TempFolder folder;
  const std::string path = (folder / "speaker.wav").string();
  const int64_t origin = 7'000'000;  // any clock: the file starts at origin
  uint64_t data_bytes = 0;
  {
    std::ofstream file(path, std::ios::binary);
    WavRecording wav(file, origin);
    wav.Change(origin + 500'000, 800);
    wav.Change(origin + 1'000'000, 400);
    wav.Change(origin + 1'500'000, 0);
    wav.Change(origin + 1'750'000, kBellHz, origin + 1'750'000 + kBellUs);
    wav.Finish(origin + 2'500'000);
    wav.Change(origin + 2'600'000, 600);  // after the end: not recorded
    data_bytes = wav.data_bytes();
    EXPECT_EQ(wav.stopped_at_us(), std::nullopt);
  }
  std::string why;
  {
    std::ifstream in(path, std::ios::binary);
    const std::string unsized((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(testing_support::Le32(unsized, 4), 0xFFFFFFFFu) << "sizes unknown until the end";
  }
  ASSERT_TRUE(WriteWavSizes(path, data_bytes));
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  const auto samples = WavSamples(bytes, &why);
  ASSERT_TRUE(samples) << why;
  ASSERT_EQ(samples->size(), 2'500u * 441 / 10);
  const WaveProbe probe(*samples);
  EXPECT_EQ(probe.FirstSound(), 22'050u);
  EXPECT_EQ(probe.FirstSilence(22'050, 2), 66'150u);
  EXPECT_NEAR(probe.HzAround(33'000, 10'000), 800, 4);
  EXPECT_NEAR(probe.HzAround(55'000, 10'000), 400, 2);
  EXPECT_EQ(probe.FirstSound(66'150), 77'175u);
  EXPECT_EQ(probe.FirstSilence(77'175, 2), 77'175u + 11'025u);
  EXPECT_FALSE(probe.FirstSound(77'175u + 11'025u));
}

// A streambuf that takes `room` bytes, then refuses everything, as a full
// disk does.
class FillingBuf : public std::streambuf {
 public:
  explicit FillingBuf(size_t room) : room_(room) {}
  std::string kept;

 protected:
  std::streamsize xsputn(const char* data, std::streamsize n) override {
    const size_t take = std::min(room_ - kept.size(), static_cast<size_t>(n));
    kept.append(data, take);
    return static_cast<std::streamsize>(take);
  }
  int_type overflow(int_type ch) override {
    if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
    const char c = traits_type::to_char_type(ch);
    return xsputn(&c, 1) == 1 ? ch : traits_type::eof();
  }

 private:
  size_t room_;
};

// Once a piece of the wave cannot be written, the recording stops and says
// from when on the file lacks it; a later change does not write on.
TEST(WavRecording, AWriteThatFailsStopsTheRecordingWhereItFailed) {
  {
    HeldFileBuf full;
    ASSERT_TRUE(full.Open("/dev/full"));
    std::ostream out(&full);
    WavRecording wav(out, 0);
    EXPECT_EQ(wav.stopped_at_us(), int64_t{0});
    EXPECT_EQ(full.error(), ENOSPC);
    wav.Change(100'000, 500);
    wav.Finish(3'000'000);
    EXPECT_EQ(wav.stopped_at_us(), int64_t{0});
    EXPECT_EQ(wav.data_bytes(), 0u);
  }
  // Room for the header and 1.5 s of samples. The wave up to a change is
  // written in pieces of at most a second: 0.2 s of silence, then the tone
  // from 0.2 s to 1.2 s, then the piece from 1.2 s, which does not fit.
  FillingBuf limited(44 + 3 * kSpeakerRate);
  std::ostream out(&limited);
  WavRecording wav(out, 0);
  wav.Change(200'000, 500);
  wav.Change(2'500'000, 0);
  wav.Finish(4'000'000);
  EXPECT_EQ(wav.stopped_at_us(), int64_t{1'200'000});
  EXPECT_EQ(wav.data_bytes(), 2u * (kSpeakerRate / 5 + kSpeakerRate));
}

// A silence of a second or more is a hole in the file, not written: the
// file reads the same, and a size limit stops it as a write would, without
// ending the process.
TEST(WavRecording, ALongSilenceIsAHoleInTheFile) {
  const testing_support::TempFolder folder;
  const std::string path = (folder / "quiet.wav").string();
  std::vector<uint64_t> holes;
  uint64_t data_bytes = 0;
  {
    HeldFileBuf file;
    ASSERT_TRUE(file.Open(path));
    std::ostream out(&file);
    WavRecording wav(out, 0, [&](uint64_t zeros) {
      holes.push_back(zeros);
      return file.Skip(zeros);
    });
    wav.Change(30'000'000, 800);  // after half a minute
    wav.Change(30'500'000, 0);
    wav.Finish(30'750'000);
    data_bytes = wav.data_bytes();
    EXPECT_EQ(wav.stopped_at_us(), std::nullopt);
  }
  EXPECT_EQ(holes, (std::vector<uint64_t>{2u * 30 * kSpeakerRate}))
      << "the silences before and after the tone: only the first is a second long";
  ASSERT_TRUE(WriteWavSizes(path, data_bytes));
  std::ifstream in(path, std::ios::binary);
  std::string why;
  const auto samples = WavSamples(std::string((std::istreambuf_iterator<char>(in)), {}), &why);
  ASSERT_TRUE(samples) << why;
  ASSERT_EQ(samples->size(), 30'750u * 441 / 10);
  const WaveProbe probe(*samples);
  EXPECT_EQ(probe.FirstSound(), 30u * kSpeakerRate);
  EXPECT_EQ(probe.FirstSilence(30u * kSpeakerRate, 2), 30u * kSpeakerRate + kSpeakerRate / 2);
  EXPECT_NEAR(probe.HzAround(30u * kSpeakerRate + 10'000, 8'000), 800, 4);

  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {  // the limit is the child's alone
    const rlimit lim{1 << 20, RLIM_INFINITY};
    int64_t told[3] = {-1, 0, 0};
    if (setrlimit(RLIMIT_FSIZE, &lim) == 0) {
      HeldFileBuf file;
      if (file.Open(path)) {
        std::ostream out(&file);
        WavRecording wav(out, 0, [&](uint64_t zeros) { return file.Skip(zeros); });
        wav.Change(2'000'000, 500);
        wav.Change(2'500'000, 0);
        wav.Change(60'000'000, 600);  // the hole before it is past the limit
        told[0] = wav.stopped_at_us().value_or(-1);
        told[1] = file.error();
        told[2] = static_cast<int64_t>(wav.data_bytes());
      }
    }
    _exit(write(report[1], told, sizeof told) == sizeof told ? 0 : 1);
  }
  close(report[1]);
  int64_t told[3] = {};
  const bool reported = read(report[0], told, sizeof told) == sizeof told;
  close(report[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(reported && WIFEXITED(status) && WEXITSTATUS(status) == 0) << "not ended by SIGXFSZ";
  EXPECT_EQ(told[0], 2'500'000) << "the first sample missing";
  EXPECT_EQ(told[1], EFBIG);
  EXPECT_EQ(told[2], 2 * 2'500 * 441 / 10);
  EXPECT_EQ(fs::file_size(path), 44u + 2 * 2'500 * 441 / 10) << "the file as it was before the hole";
}

TEST(WavRecording, SizesAreWrittenOnlyIntoAWholeHeader) {
  const testing_support::TempFolder folder;
  const std::string path = (folder / "short.wav").string();
  std::ofstream(path, std::ios::binary) << "RIFF";
  EXPECT_FALSE(WriteWavSizes(path, 0));
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "RIFF");
  EXPECT_FALSE(WriteWavSizes((folder / "none.wav").string(), 0));
}

}  // namespace
}  // namespace vp::platform

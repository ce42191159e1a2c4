// The speaker of the terminal machine, end to end: the probe program in a
// tmux pane sounds the alarm box's siren, and the tests measure what was
// played from the wave itself. The sound device is ALSA's own file plugin
// (an ALSA configuration of the test's own, through ALSA_CONFIG_PATH, whose
// default device writes the raw samples to a file), so no sound card is
// needed; the WAV file is the probe's --sound-file.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "tests/support/shell.h"
#include "tests/support/tmux_pane.h"
#include "tests/support/wave_probe.h"

namespace vp::platform::terminal {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::RawSamples;
using testing_support::ShellQuote;
using testing_support::SirenCheckTimes;
using testing_support::SirenHz;
using testing_support::TmuxPane;
using testing_support::WaveProbe;
using testing_support::WavSamples;

const std::string kProbe = VP_BINARY_DIR "/termprobe";
// A build without sound (VP_SOUND off) rings the terminal's bell wherever a
// device would play.
constexpr bool kSound = VP_SOUND;
constexpr int kRate = testing_support::kWaveRate;

// The probe in a tmux pane of its own, with the sound device of its folder.
class Probe {
 public:
  fs::path In(const std::string& name) const { return pane_.folder() / name; }

  // An ALSA configuration whose default device writes its samples, raw, to
  // `raw` (which need not be writable: then the device fails on its first
  // write).
  std::string FileDevice(const fs::path& raw) const {
    const fs::path conf = In("asound.conf");
    std::ofstream(conf) << "pcm.!default {\n  type file\n  slave.pcm { type null }\n  file \""
                        << raw.string() << "\"\n  format \"raw\"\n}\n";
    return "ALSA_CONFIG_PATH=" + ShellQuote(conf.string());
  }

  // Starts the probe with `args`, the environment `env` (NAME=value ...)
  // and no ssh in it, and waits for its first screen.
  bool Start(const std::string& args, const std::string& env) {
    const std::string script =
        "export TERM=tmux-256color LANG=C.UTF-8\nunset LC_ALL SSH_CONNECTION SSH_TTY\n" +
        (env.empty() ? std::string() : "export " + env + "\n") + "timeout --foreground 120 " +
        kProbe + " " + args + "\n" + pane_.KeepOpen();
    launched_ = std::chrono::steady_clock::now();
    return pane_.Start(script) && pane_.WaitForText("#1 mouse driver");
  }
  // Seconds since the probe was started.
  double Since() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - launched_).count();
  }

  // The siren, until a key `after` it started.
  bool Siren(std::chrono::milliseconds after, const std::string& ended = "siren ended") {
    pane_.Text("s");
    if (!pane_.WaitForText("Сирена")) return false;
    std::this_thread::sleep_for(after);
    pane_.Text("x");
    return pane_.WaitForText(ended);
  }
  std::optional<int> Quit() {
    pane_.Text("q");
    return pane_.ExitStatus();
  }
  // The terminal's bell has rung.
  bool Rang() const { return pane_.Format("#{window_bell_flag}") == "1"; }

  const TmuxPane& pane() const { return pane_; }

 private:
  TmuxPane pane_;
  std::chrono::steady_clock::time_point launched_;
};

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The wave follows the siren for two whole cycles from its first sound.
void ExpectTwoSirenCycles(const WaveProbe& wave, const char* what) {
  SCOPED_TRACE(what);
  const auto first = wave.FirstSound();
  ASSERT_TRUE(first);
  for (int k = 0; k < 2; ++k) {
    for (const double t : SirenCheckTimes()) {
      const size_t at = *first + static_cast<size_t>((k * 1.803 + t) * kRate);
      EXPECT_NEAR(wave.HzAround(at, kRate / 100), SirenHz(t), 8)
          << "cycle " << k << ", " << t << " s";
    }
  }
}

class SpeakerEndToEnd : public testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxPane::Available()) GTEST_FAIL() << "tmux is needed for these tests";
    ASSERT_TRUE(fs::exists(kProbe)) << kProbe << " is not built";
  }
};

// At the real pace the siren sounds on the device as the program timed it,
// and the WAV file keeps the same wave with the silence before it.
TEST_F(SpeakerEndToEnd, TheSirenOnTheDeviceAndInTheFileSweepsAsTimed) {
  if (!kSound) GTEST_SKIP() << "built without sound (VP_SOUND off)";
  Probe p;
  const fs::path raw = p.In("device.raw");
  const fs::path wav = p.In("speaker.wav");
  ASSERT_TRUE(p.Start("--sound on --sound-file " + wav.string(), p.FileDevice(raw)))
      << p.pane().Screen();
  const double siren_at = p.Since();
  ASSERT_TRUE(p.Siren(2500ms)) << p.pane().Screen();  // the key is seen after the second cycle
  std::this_thread::sleep_for(300ms);                 // its end is heard
  EXPECT_EQ(p.Quit(), 0) << p.pane().Screen();

  const WaveProbe device(RawSamples(Read(raw)));
  ExpectTwoSirenCycles(device, "device");
  // Sound reaches the device one fixed latency after its time: the stream
  // starts with that much silence.
  const auto lead = device.FirstSound();
  ASSERT_TRUE(lead);
  EXPECT_GE(*lead, kRate * 25u / 1000) << "samples of silence";
  EXPECT_LE(*lead, kRate * 51u / 1000) << "samples of silence";
  // Two cycles and no more: silence from 3.606 s after the first sound.
  const auto device_end = device.FirstSilence(*lead, kRate / 100);
  ASSERT_TRUE(device_end);
  EXPECT_NEAR(static_cast<double>(*device_end - *lead) / kRate, 2 * 1.803, 0.01);

  std::string why;
  const auto samples = WavSamples(Read(wav), &why);
  ASSERT_TRUE(samples) << why;
  const WaveProbe file(*samples);
  ExpectTwoSirenCycles(file, "file");
  const auto file_first = file.FirstSound();
  ASSERT_TRUE(file_first);
  // The file starts with the session: the silence before the siren is in it,
  // up to the moment the siren was asked for.
  EXPECT_GT(*file_first, 0u);
  EXPECT_LT(static_cast<double>(*file_first) / kRate, siren_at + 0.5);
  const auto file_end = file.FirstSilence(*file_first, kRate / 100);
  ASSERT_TRUE(file_end);
  EXPECT_NEAR(static_cast<double>(*file_end - *file_first) / kRate, 2 * 1.803, 0.01);
  EXPECT_FALSE(file.FirstSound(*file_end)) << "nothing after the siren";
  EXPECT_GE(file.size(), *file_end + kRate / 4) << "the silence after it is kept too";
}

// Where the speaker is heard. With --fast the siren's tones take no time, and
// the tone that starts it rings the bell: a beep of a quarter of a second at
// 896 Hz on the device, or the terminal's bell.
TEST_F(SpeakerEndToEnd, TheSoundDeviceOrTheTerminalsBellAsAsked) {
  struct Case {
    const char* name;
    const char* args;
    const char* env;
    bool device;         // the beep is on the device
    bool terminal_bell;  // the terminal's bell rang
  };
  const Case cases[] = {
      {"on", "--sound on", "", true, false},
      {"auto", "--sound auto", "", true, false},
      {"auto over ssh", "--sound auto", "SSH_CONNECTION='10.0.0.1 50000 10.0.0.2 22'", false,
       true},
      {"auto over ssh (a tty)", "--sound auto", "SSH_TTY=/dev/pts/9", false, true},
      {"on over ssh", "--sound on", "SSH_TTY=/dev/pts/9", true, false},
      {"bell", "--sound bell", "", false, true},
      {"the default: bell", "", "", false, true},
      {"off", "--sound off", "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Probe p;
    const fs::path raw = p.In("device.raw");
    const std::string env = p.FileDevice(raw) + (c.env[0] ? std::string(" ") + c.env : "");
    ASSERT_TRUE(p.Start(std::string("--fast ") + c.args, env)) << p.pane().Screen();
    ASSERT_TRUE(p.Siren(300ms)) << p.pane().Screen();
    std::this_thread::sleep_for(400ms);  // the beep is heard whole
    const bool device = c.device && kSound;
    EXPECT_EQ(p.Rang(), c.terminal_bell || (c.device && !kSound));
    EXPECT_EQ(p.Quit(), 0) << p.pane().Screen();
    if (!device) {
      EXPECT_FALSE(fs::exists(raw)) << "the device was opened";
      continue;
    }
    const WaveProbe beep(RawSamples(Read(raw)));
    const auto first = beep.FirstSound();
    ASSERT_TRUE(first);
    const auto end = beep.FirstSilence(*first, 100);
    ASSERT_TRUE(end);
    EXPECT_NEAR(static_cast<double>(*end - *first), kRate / 4.0, 2.0) << "samples";
    EXPECT_NEAR(beep.HzAround((*first + *end) / 2, kRate / 10), 896, 5);
    EXPECT_FALSE(beep.FirstSound(*end)) << "only the one beep";
  }
}

// A device that fails is never an error: nothing is said on the screen, and
// from then on the terminal's bell rings instead.
TEST_F(SpeakerEndToEnd, AFailingDeviceGivesTheTerminalsBellSilently) {
  if (!kSound) GTEST_SKIP() << "built without sound (VP_SOUND off)";
  Probe p;
  ASSERT_TRUE(p.Start("--fast --sound on", p.FileDevice("/nonexistent-folder/device.raw")))
      << p.pane().Screen();
  ASSERT_TRUE(p.Siren(300ms)) << p.pane().Screen();  // the device fails on the beep's samples
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(p.Rang());
  ASSERT_TRUE(p.Siren(300ms, "#5 siren ended")) << p.pane().Screen();  // it starts with a bell
  EXPECT_TRUE(p.Rang());
  EXPECT_EQ(p.pane().Screen().find("ALSA"), std::string::npos) << p.pane().Screen();
  EXPECT_EQ(p.Quit(), 0) << p.pane().Screen();
  EXPECT_EQ(p.pane().History().find("ALSA"), std::string::npos) << p.pane().History();
}

}  // namespace
}  // namespace vp::platform::terminal

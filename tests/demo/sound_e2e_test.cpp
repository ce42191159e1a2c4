// vpdemo --sound-file in a real terminal: the speaker as a WAV file, and the
// write-failure rule it shares with --cast.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "helpers.h"
#include "tests/support/shell.h"
#include "tests/support/wave_probe.h"
#include "vpdemo_pane.h"

namespace vp::demo::testing {
namespace {

namespace fs = std::filesystem;
using testing_support::RunShell;
using testing_support::ShellQuote;
using testing_support::WaveProbe;
using testing_support::WavSamples;

constexpr std::string_view kMainMenu = "Enter выбрать команду";
constexpr int kRate = testing_support::kWaveRate;

// With --fast the siren's tones take no time, in the file too: what is kept
// is the bell its first tone rings, a quarter of a second at 896 Hz, in the
// silence of the whole session.
TEST(SoundFileEndToEnd, UnderFastTheSirenLeavesOnlyItsBell) {
  TempFolder folder;
  TmuxPane t;
  const fs::path wav = folder.path() / "speaker.wav";
  ASSERT_TRUE(StartVpdemo(t, folder.path(), "--fast --sound off --sound-file " + wav.string()));
  ASSERT_TRUE(WaitForAll(t, {kMainMenu})) << t.last();
  // ЛИНИИ, the first style, a value that is no number: the siren.
  Press(t, "Right");
  Press(t, "Enter");
  ASSERT_TRUE(WaitForAll(t, {"Вертикальная одинарная"})) << t.last();
  Press(t, "Enter");
  ASSERT_TRUE(WaitForAll(t, {"Введите y1"})) << t.last();
  Press(t, "z");
  Press(t, "Enter");
  ASSERT_TRUE(WaitForAll(t, {"Нечисловое значение !!!"})) << t.last();
  Press(t, "Space");
  ASSERT_TRUE(WaitForAll(t, {"Нечисловое значение !!!"}, false)) << t.last();
  Press(t, "BSpace");
  Press(t, "Escape");
  Press(t, "Escape");
  ASSERT_TRUE(WaitForAll(t, {kMainMenu})) << t.last();
  Press(t, "Left");
  Press(t, "Left");  // ВЫХОД
  Press(t, "Enter");
  EXPECT_EQ(t.ExitStatus(), 0);

  std::ifstream in(wav, std::ios::binary);
  std::string why;
  const auto samples = WavSamples(std::string((std::istreambuf_iterator<char>(in)), {}), &why);
  ASSERT_TRUE(samples) << why;
  const WaveProbe file(*samples);
  const auto first = file.FirstSound();
  ASSERT_TRUE(first);
  const auto end = file.FirstSilence(*first, 100);
  ASSERT_TRUE(end);
  EXPECT_NEAR(static_cast<double>(*end - *first), kRate / 4.0, 2.0) << "samples";
  EXPECT_NEAR(file.HzAround((*first + *end) / 2, kRate / 10), 896, 5);
  EXPECT_FALSE(file.FirstSound(*end)) << "no tone of the siren";
  EXPECT_GT(file.size(), *end + kRate / 10) << "the session after the bell is in the file too";
}

TEST(SoundFileCommandLine, AFileThatCannotBeWrittenIsRefusedBeforeTheScreen) {
  const std::string out = RunShell("cd / && TERM=xterm script -qec " +
                                   ShellQuote(ShellQuote(VpdemoPath().string()) +
                                              " --sound-file /no-such-folder/x.wav") +
                                   " /dev/null; echo \"[$?]\"")
                              .out;
  EXPECT_EQ(out, "vpdemo: --sound-file: cannot write /no-such-folder/x.wav\r\n[2]\n");
}

// As with --cast: a device that takes not even the header, the session runs
// to its end, and the terminal, given back, says when and why the file
// stopped.
TEST(SoundFileEndToEnd, AFullDeviceStopsTheFileWithALineAfterTheSession) {
  TempFolder folder;
  TmuxPane t;
  ASSERT_TRUE(StartVpdemo(t, folder.path(), "--fast --sound-file /dev/full"));
  ASSERT_TRUE(WaitForAll(t, {kMainMenu})) << t.last();
  Press(t, "Left");
  Press(t, "Enter");
  EXPECT_EQ(t.ExitStatus(), 0);
  const std::string pane = t.JoinedScreen();
  EXPECT_NE(pane.find("\nvpdemo: --sound-file: recording to /dev/full stopped at 0.00 s: No "
                      "space left on device\n"),
            std::string::npos)
      << pane;
}

}  // namespace
}  // namespace vp::demo::testing

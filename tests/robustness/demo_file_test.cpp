// DEF's demonstration file when it goes wrong: a recording cut short, a
// recording that cannot be written (/dev/full), and a byte other than 0 and 1
// where a key test reads. Each ends the program with its message and exit
// code 1; a whole recording plays back to the end.
#include <gtest/gtest.h>

#include <string>

#include <vendaris/platform/cp866.h>
#include <vendaris/platform/keys.h>
#include "demo/options.h"
#include "fixture.h"
#include "tests/support/demo_run.h"

namespace vp::robustness {
namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 4;
constexpr int kExit = 8;
using namespace vp::keys;

// Starts DEF's demonstration mode as the program's command line does.
void StartDemo(DemoRun& run, const demo::DemoOptions& options) {
  ASSERT_EQ(demo::StartDemoMode(run.program().def(), options), "");
}

// Records a session: the file list with a mark, then ВЫХОД.
std::string Record(const TempFolder& dir) {
  demo::DemoOptions options;
  options.record_file = (dir / "session.rec").string();
  DemoRun run;
  StartDemo(run, options);
  run.Choose(kFiles);
  run.Then([](HeadlessMachine& m) {
    m.Special(kDown);
    m.Special(kIns);
    m.Key(kEsc);
  });
  run.Choose(kExit);
  const auto r = run.RunToEnd();
  EXPECT_TRUE(r.error.empty()) << r.error;
  EXPECT_EQ(r.exit_code, 0);
  run.program().def().demo_file.Close();
  return ReadFile(dir / "session.rec");
}

struct Played {
  DemoRun::Result result;
  bool read_error_shown = false;
  std::string screen;
  std::string transcript;  // the screen unit's text output, CP866
  unsigned long bells = 0;
};

Played Play(const TempFolder& dir, const std::string& bytes) {
  dir.Write("play.rec", bytes);
  demo::DemoOptions options;
  options.play_file = (dir / "play.rec").string();
  options.playback_delay = 0;
  DemoRun run;
  StartDemo(run, options);
  Played p;
  p.result = run.RunToEnd();
  p.read_error_shown = OnScreen(run.machine(), "Ошибка чтения демонстрационного файла");
  p.screen = run.machine().Screen();
  p.transcript = run.machine().crt().transcript();
  p.bells = run.machine().bells();
  return p;
}

TEST(DemoFile, WholeRecordingPlaysBackAndEveryCutOneFailsToRead) {
  TempFolder dir(TempFolder::kEnter);
  dir.Write("A.TXT", "a");
  dir.Write("B.TXT", "b");
  const std::string recording = Record(dir);
  ASSERT_GT(recording.size(), 8u);

  const Played whole = Play(dir, recording);
  EXPECT_EQ(whole.result.exit_code, 0) << whole.result.error << whole.screen;
  EXPECT_FALSE(whole.read_error_shown);

  for (size_t cut : {size_t{0}, size_t{1}, recording.size() / 2, recording.size() - 1}) {
    SCOPED_TRACE("cut after " + std::to_string(cut) + " of " + std::to_string(recording.size()));
    const Played p = Play(dir, recording.substr(0, cut));
    EXPECT_EQ(p.result.exit_code, 1) << p.result.error;
    EXPECT_TRUE(p.read_error_shown) << p.screen;
  }
}

TEST(DemoFile, ForeignByteWhereAKeyTestReadsIsASynchronisationError) {
  TempFolder dir(TempFolder::kEnter);
  std::string recording = Record(dir);
  // The first key is an arrow: 0 from the key read, then the key test's 1.
  ASSERT_EQ(recording.substr(0, 2), std::string("\0\1", 2));
  recording[1] = 'A';

  const Played p = Play(dir, recording);
  EXPECT_EQ(p.result.exit_code, 1) << p.result.error;
  // The diagnostic goes to the main menu's small text window and scrolls
  // there: the screen unit's transcript holds all of it.
  EXPECT_NE(p.transcript.find(Utf8ToCp866("Ошибка синхронизации #2, модуль DEF")),
            std::string::npos);
  EXPECT_NE(p.screen.find("Ch = A  65"), std::string::npos) << p.screen;
  EXPECT_EQ(p.bells, 1u);
}

TEST(DemoFile, RecordingOntoAFullDiskStopsAtTheFirstKey) {
  demo::DemoOptions options;
  options.record_file = "/dev/full";
  DemoRun run;
  StartDemo(run, options);
  run.Then([](HeadlessMachine& m) { m.Special(kRight); });
  const auto r = run.RunToEnd();
  EXPECT_EQ(r.exit_code, 1) << r.error;
  EXPECT_TRUE(OnScreen(run.machine(), "Ошибка записи демонстрационного файла"))
      << run.machine().Screen();
  EXPECT_FALSE(run.program().def().demo_file.is_open());
}

}  // namespace
}  // namespace vp::robustness

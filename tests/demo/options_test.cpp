// The command line of vpdemo, and the demonstration modes it sets in DEF.
#include <gtest/gtest.h>

#include <vendaris/machines/headless/headless.h>
#include "demo/options.h"
#include "helpers.h"

namespace vp::demo {
namespace {

using Args = std::vector<std::string>;

TEST(CommandLine, NoArgumentsRunsAsAlways) {
  const CommandLine cl = ParseCommandLine({});
  EXPECT_EQ(cl.action, CommandLineAction::kRun);
  EXPECT_FALSE(cl.options.fast);
  EXPECT_FALSE(cl.options.mono);
  EXPECT_TRUE(cl.options.record_file.empty());
  EXPECT_TRUE(cl.options.play_file.empty());
  EXPECT_FALSE(cl.options.playback_delay);
  // Compared with a freshly built PrinterSettings, so the platform's default target can change
  // without an edit here.
  EXPECT_EQ(cl.options.printer.target, platform::PrinterSettings{}.target);
}

TEST(CommandLine, SettingsInBothSpellings) {
  const CommandLine a = ParseCommandLine(Args{"--fast", "--mono", "--printer", "/tmp/out.txt",
                                              "--printer-encoding", "cp866", "--play", "demo.key"});
  // ASSERT rather than EXPECT: after a refused command line the option checks below would only add
  // noise, while the streamed error names the cause.
  ASSERT_EQ(a.action, CommandLineAction::kRun) << a.error;
  EXPECT_TRUE(a.options.fast);
  EXPECT_TRUE(a.options.mono);
  EXPECT_EQ(a.options.printer.target, "/tmp/out.txt");
  EXPECT_EQ(a.options.printer.encoding, platform::PrinterEncoding::kCp866);
  EXPECT_EQ(a.options.play_file, "demo.key");
  EXPECT_FALSE(a.options.playback_delay);

  // The same kind of options joined to their values by an equals sign. The bar in "|lpr" must
  // reach the printer target unaltered.
  const CommandLine b =
      ParseCommandLine(Args{"--record=session.key", "--printer=|lpr", "--gif=session.gif"});
  ASSERT_EQ(b.action, CommandLineAction::kRun) << b.error;
  EXPECT_EQ(b.options.record_file, "session.key");
  EXPECT_EQ(b.options.gif_file, "session.gif");
  EXPECT_EQ(b.options.printer.target, "|lpr");

  // A delay of 0 is a valid setting of its own and must not switch on fast. Both spellings may be
  // mixed on one command line.
  const CommandLine c = ParseCommandLine(Args{"--play=demo.key", "--playback-delay", "0"});
  ASSERT_EQ(c.action, CommandLineAction::kRun) << c.error;
  EXPECT_FALSE(c.options.fast);
  EXPECT_EQ(c.options.playback_delay, uint16_t{0});
}

// Where the speaker is heard: the sound device unless over ssh by default.
TEST(CommandLine, SoundChoices) {
  EXPECT_EQ(ParseCommandLine({}).options.sound, SoundChoice::kAuto);
  EXPECT_TRUE(ParseCommandLine({}).options.sound_file.empty());
  const std::pair<const char*, SoundChoice> choices[] = {{"auto", SoundChoice::kAuto},
                                                         {"on", SoundChoice::kOn},
                                                         {"off", SoundChoice::kOff},
                                                         {"bell", SoundChoice::kBell}};
  for (const auto& [word, choice] : choices) {
    // The sound file is given with every choice, "off" included, because neither option may change
    // or exclude the other.
    const CommandLine cl = ParseCommandLine(Args{"--sound", word, "--sound-file=s.wav"});
    ASSERT_EQ(cl.action, CommandLineAction::kRun) << cl.error;
    EXPECT_EQ(cl.options.sound, choice) << word;
    EXPECT_EQ(cl.options.sound_file, "s.wav");
  }
}

TEST(CommandLine, HelpAndVersionWin) {
  // Help wins over the unknown option after it, although --bogus alone is an error.
  EXPECT_EQ(ParseCommandLine(Args{"--fast", "--help", "--bogus"}).action, CommandLineAction::kHelp);
  EXPECT_EQ(ParseCommandLine(Args{"-h"}).action, CommandLineAction::kHelp);
  EXPECT_EQ(ParseCommandLine(Args{"--version"}).action, CommandLineAction::kVersion);
  EXPECT_NE(HelpText().find("waits there for a live key"), std::string::npos);
  // The whole text is compared, final newline included, so a new version number has to be entered
  // here too.
  EXPECT_EQ(VersionText(), "vpdemo 2.0.0\n");
}

// In the build tree the documents are where make run starts the program; an
// installed program names its own copies and how to use them.
TEST(CommandLine, HelpSaysWhereTheDocumentsAre) {
  const std::string build = HelpText();
  EXPECT_NE(build.find("(make run does)"), std::string::npos);
  const std::string installed = HelpText("/opt/x/share/vpdemo");
  // The two texts exclude each other here: once a folder is given, the advice about make run must
  // be gone, while the playback note checked below stays in both.
  EXPECT_EQ(installed.find("make run"), std::string::npos);
  EXPECT_NE(installed.find("The installed copies are in\n  /opt/x/share/vpdemo\n"),
            std::string::npos);
  EXPECT_NE(installed.find("cp /opt/x/share/vpdemo/*.DOC ~/vpdemo\n"), std::string::npos);
  EXPECT_NE(installed.find("waits there for a live key"), std::string::npos);
}

// Each case must end in kError with a message that contains the expected words and no line break.
// The delay cases mark the edges of a 16-bit number: 65536 is one more than the largest value,
// 65535, and a sign, a unit or an empty value is refused too.
TEST(CommandLine, BadArgumentsGiveOneLineErrors) {
  struct Case {
    Args args;
    // A fragment of the message, not all of it, so the wording around it may change. It also
    // labels the case when the action is wrong.
    const char* says;
  } cases[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"-x"}, "unknown option -x"},
      {{"extra"}, "unexpected argument 'extra'"},
      {{"--fast=1"}, "--fast takes no value"},
      {{"--printer"}, "--printer needs a value"},
      {{"--printer-encoding", "latin1"}, "--printer-encoding: "},
      {{"--printer", ""}, "--printer: "},
      {{"--record"}, "--record needs a value"},
      {{"--play="}, "--play needs a file name"},
      {{"--play", "a", "--playback-delay", "65536"}, "--playback-delay: '65536'"},
      {{"--play", "a", "--playback-delay", "-1"}, "--playback-delay: '-1'"},
      {{"--play", "a", "--playback-delay", "5ms"}, "--playback-delay: '5ms'"},
      {{"--play", "a", "--playback-delay="}, "--playback-delay: ''"},
      {{"--playback-delay", "10"}, "only with --play"},
      // --fast removes every delay, the playback's too, in either order.
      {{"--fast", "--play", "a", "--playback-delay", "500"}, "cannot be used with --fast"},
      {{"--play", "a", "--playback-delay=0", "--fast"}, "cannot be used with --fast"},
      {{"--record", "a", "--play", "b"}, "cannot be used together"},
      {{"--sound", "loud"}, "--sound: 'loud' is not one of auto, on, off, bell"},
      {{"--sound="}, "--sound: '' is not one of"},
      {{"--sound"}, "--sound needs a value"},
      {{"--sound-file="}, "--sound-file needs a file name"},
  };
  for (const Case& c : cases) {
    const CommandLine cl = ParseCommandLine(c.args);
    EXPECT_EQ(cl.action, CommandLineAction::kError) << c.says;
    EXPECT_NE(cl.error.find(c.says), std::string::npos) << cl.error;
    EXPECT_EQ(cl.error.find('\n'), std::string::npos) << cl.error;
  }
}

TEST(DemoMode, FilesAreCheckedAndModesSet) {
  // Declared first and so destroyed last, after the Def objects below that work with its file.
  testing::TempFolder folder(testing::TempFolder::kEnter);
  DemoOptions none;
  EXPECT_EQ(CheckDemoFile(none), "");

  // Playing needs a file that exists. Recording may name a new file, as session.key shows further
  // down, but not one in a folder that is missing.
  DemoOptions play;
  play.play_file = "missing.key";
  EXPECT_NE(CheckDemoFile(play), "");
  DemoOptions record;
  record.record_file = "no-such-folder/x.key";
  EXPECT_NE(CheckDemoFile(record), "");

  platform::HeadlessMachine m;
  record.record_file = "session.key";
  EXPECT_EQ(CheckDemoFile(record), "");
  // The recording has to come before the playback part, which opens the session.key left by these
  // steps. The three Def objects share one machine, yet each holds its own demo_mode: 1 records, 2
  // plays back, 0 does neither.
  Def recorder(m.platform());
  EXPECT_EQ(StartDemoMode(recorder, record), "");
  EXPECT_EQ(recorder.demo_mode, 1);

  play.play_file = "session.key";
  play.playback_delay = 0;
  Def player(m.platform());
  EXPECT_EQ(StartDemoMode(player, play), "");
  EXPECT_EQ(player.demo_mode, 2);
  EXPECT_EQ(player.playback_delay, 0);

  Def live(m.platform());
  EXPECT_EQ(StartDemoMode(live, none), "");
  EXPECT_EQ(live.demo_mode, 0);
}

// A session recorded through DEF plays back by itself on another machine,
// with no key typed there.
TEST(DemoMode, RecordedSessionPlaysBack) {
  testing::TempFolder folder(testing::TempFolder::kEnter);
  DemoOptions record;
  record.record_file = "session.key";
  // Kept outside the block so that the text outlives the recording run.
  std::array<std::string, kEditorLines> recorded_text;
  {
    // The block destroys the recording run before the replay opens the same file.
    testing::DemoRun s;
    // Set before Run, so that recording is already on when the session reads its first key.
    ASSERT_EQ(StartDemoMode(s.program().def(), record), "");
    s.Choose(kEditorCommand);
    s.Then([](platform::HeadlessMachine& m) {
      std::vector<testing::Key> keys = testing::Text("Hi");
      // Esc leaves the editor, which brings the main menu back for the next step.
      keys.push_back({testing::kEsc});
      testing::Type(m, keys);
    });
    // The exit belongs to the recording: the replay is given no steps, so it can end by itself
    // only if the file also holds the keys that choose this command.
    s.Then([&s](platform::HeadlessMachine& m) { s.ChooseNow(m, kExitCommand); });
    ASSERT_EQ(s.Run(), 0);
    recorded_text = s.program().editor_text();
    // Makes sure the typing took effect. Without it, two runs that both left the editor's text
    // untouched would compare equal at the end.
    EXPECT_EQ(recorded_text[0], "Hi");
  }
  DemoOptions play;
  play.play_file = "session.key";
  // No Then or Choose is called on this run, so the "Hi" in its editor can come only from the
  // played file.
  testing::DemoRun replay;
  ASSERT_EQ(StartDemoMode(replay.program().def(), play), "");
  EXPECT_EQ(replay.Run(), 0);
  // Compares all the editor's lines, so a stray or lost key that altered another line would show
  // as well.
  EXPECT_EQ(replay.program().editor_text(), recorded_text);
}

}  // namespace
}  // namespace vp::demo

// Running the whole demonstration program on the headless machine. A scenario
// is a list of steps; each step runs when the program next waits for input
// with nothing left to read, looks at the screen and types what comes next.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "demo/program.h"
#include "platform/cp866.h"
#include "machines/headless/headless.h"
#include "platform/keys.h"
#include "export/screen_export.h"

namespace vp::demo::testing {

using platform::HeadlessMachine;
using namespace vp::keys;

// Key, Special, Text, Entry, Join and Type: keys typed as a person types.
using namespace platform::typing;
void TypeRepeated(HeadlessMachine& m, Key key, int times);

// The whole screen, characters and attributes (the cursor left out), for
// exact comparisons; a failing EXPECT_EQ prints both screens in colour.
using ScreenImage = platform::ScreenSnapshot;
ScreenImage Capture(const HeadlessMachine& m);

// The main menu item (1..8) shown highlighted, or 0 when none is.
int HighlightedMainItem(const HeadlessMachine& m);
// Screen column of a main menu item's first character.
int MainItemColumn(int item);

// Finds a UTF-8 text on a screen row; the column or 0.
int FindOnRow(const HeadlessMachine& m, int row, std::string_view utf8);
// True when the text stands anywhere on the screen.
bool OnScreen(const HeadlessMachine& m, std::string_view utf8);

// Moves the main menu's highlight to the command and runs it; the main menu
// must be waiting.
void ChooseNow(HeadlessMachine& m, int command);

class Scenario {
 public:
  Scenario();
  Scenario(const Scenario&) = delete;
  Scenario& operator=(const Scenario&) = delete;

  HeadlessMachine& machine() { return m_; }
  DemoProgram& program() { return *program_; }

  using Step = std::function<void(HeadlessMachine&)>;
  // Adds a step for the next time the program waits with nothing to read.
  Scenario& Then(Step step);
  // A step that moves the main menu's highlight to the command and runs it
  // (it checks first that the main menu is waiting).
  Scenario& Choose(int command);

  // Runs the program to its end. The exit code; nullopt (with a test
  // failure) when it waited after the last step or stopped in another way.
  std::optional<int> Run();

  int steps_left() const { return static_cast<int>(steps_.size()); }

 private:
  HeadlessMachine m_;
  std::unique_ptr<DemoProgram> program_;
  std::deque<Step> steps_;
};

// The virtual time at which the start-up's window show has ended and the
// main menu first reads a key.
inline constexpr uint64_t kStartupShowMs = 21580;

// Main menu keys as DEF's demonstration file holds them, one byte for each
// answer of ReadKeyEx and KeyPressedEx: a special key is 0, 1 (a second byte
// follows), its code; Enter is 13, 0.
std::string PlayedSpecial(uint8_t ext);
std::string PlayedEnter();

// A folder of its own for one test, made the current directory while the
// object lives.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Writes a file of raw bytes.
  void Write(const std::string& name, std::string_view bytes) const;
  // Copies one of the program's documentation files into the folder.
  void CopyDocument(const std::string& name) const;

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

// Makes DEF of the scenario's program play the bytes back from a file in the
// folder, waiting delay_ms after every key it reads.
void PlayBack(Scenario& s, const TempFolder& folder, std::string_view bytes, uint16_t delay_ms);

// The source tree's documentation folder.
std::filesystem::path DocsFolder();

}  // namespace vp::demo::testing

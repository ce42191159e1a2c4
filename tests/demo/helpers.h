// What the tests of the demonstration program share: the step driver and
// the screen readers of tests/support, typing, and DEF's played-back files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <vendaris/platform/cp866.h>
#include <vendaris/platform/keys.h>
#include "tests/support/demo_run.h"
#include "tests/support/temp_folder.h"

namespace vp::demo::testing {

using platform::HeadlessMachine;
using testing_support::Capture;
using testing_support::DemoRun;
using testing_support::DocsFolder;
using testing_support::FindOnRow;
using testing_support::HighlightedMainItem;
using testing_support::MainItemColumn;
using testing_support::OnScreen;
using testing_support::ReadFile;
using testing_support::ScreenImage;
using testing_support::TempFolder;
using namespace vp::keys;

// Key, Special, Text, Entry, Join and Type: keys typed as a person types.
using namespace platform::typing;
void TypeRepeated(HeadlessMachine& m, Key key, int times);

// The virtual time at which the start-up's window show has ended and the
// main menu first reads a key.
inline constexpr uint64_t kStartupShowMs = 21580;

// Main menu keys as DEF's demonstration file holds them, one byte for each
// answer of ReadKeyEx and KeyPressedEx: a special key is 0, 1 (a second byte
// follows), its code; Enter is 13, 0.
std::string PlayedSpecial(uint8_t ext);
std::string PlayedEnter();

// Makes DEF of the run's program play the bytes back from a file in the
// folder, waiting delay_ms after every key it reads.
void PlayBack(DemoRun& s, const TempFolder& folder, std::string_view bytes, uint16_t delay_ms);

}  // namespace vp::demo::testing

/*
 * Types runs of one key into the headless machine, builds DEF's playback bytes, and sets a run's
 * DEF to play such bytes from a file.
 */
#include "helpers.h"

#include <gtest/gtest.h>

#include <vector>

#include "demo/options.h"

namespace vp::demo::testing {

void TypeRepeated(HeadlessMachine& m, Key key, int times) {
  Type(m, std::vector<Key>(static_cast<size_t>(times), key));
}

// The braces list single chars, so the leading zero byte stays in the string.
std::string PlayedSpecial(uint8_t ext) { return {'\0', '\1', static_cast<char>(ext)}; }

std::string PlayedEnter() { return {static_cast<char>(kEnter), '\0'}; }

void PlayBack(DemoRun& s, const TempFolder& folder, std::string_view bytes, uint16_t delay_ms) {
  folder.Write("session.key", bytes);
  DemoOptions play;
  play.play_file = (folder.path() / "session.key").string();
  play.playback_delay = delay_ms;
  ASSERT_EQ(StartDemoMode(s.program().def(), play), "");
}

}  // namespace vp::demo::testing

#include "platform/terminal/paste_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vp::platform::terminal {
namespace {

// What the paste types for a text, as code points (Enter shows as '\r').
std::u32string Typed(PasteDecoder& d, const std::u32string& text, int64_t now = 0) {
  std::u32string out;
  for (char32_t c : text)
    if (const auto typed = d.Char(c, now)) out += *typed;
  return out;
}

TEST(PasteDecoder, LineBreaksAreEnterTabsBlanksAndOtherControlsGo) {
  struct Case {
    std::u32string pasted, typed;
  } cases[] = {
      {U"Hello, world! Привет, мир", U"Hello, world! Привет, мир"},
      {U"a\nb\nc", U"a\rb\rc"},
      {U"a\r\nb\rc\n\nd", U"a\rb\rc\r\rd"},  // CR LF is one break; LF LF two
      {U"\r\r\n", U"\r\r"},
      {U"x\ty", U"x y"},
      {U"\x1b[A\x03\x1a\x7f\x08q", U"[Aq"},  // ESC, Ctrl-C, Ctrl-Z, DEL, BS dropped
      {U"a\u0085b\u009bc", U"abc"},          // C1 controls too
  };
  for (const Case& c : cases) {
    PasteDecoder d;
    d.Begin(0);
    EXPECT_TRUE(Typed(d, c.pasted) == c.typed);
  }
}

TEST(PasteDecoder, EndsByItsMarkerBySilenceOrBySize) {
  PasteDecoder d;
  EXPECT_FALSE(d.Active(0));
  d.Begin(100);
  EXPECT_TRUE(d.Active(100 + PasteDecoder::kQuietUs));
  d.End();
  EXPECT_FALSE(d.Active(101));

  // Input keeps it going; a second without any ends it.
  d.Begin(0);
  int64_t t = 0;
  for (int i = 0; i < 5; ++i) {
    t += PasteDecoder::kQuietUs / 2;
    ASSERT_TRUE(d.Active(t));
    i % 2 ? d.Other(t) : static_cast<void>(d.Char(U'x', t));
  }
  EXPECT_TRUE(d.Active(t + PasteDecoder::kQuietUs));
  EXPECT_FALSE(d.Active(t + PasteDecoder::kQuietUs + 1));

  // 64 KiB of text, counted in UTF-8 bytes: 32 Ki Cyrillic letters.
  d.Begin(0);
  for (size_t i = 0; i < PasteDecoder::kByteLimit / 2 - 1; ++i) (void)d.Char(U'ж', 0);
  EXPECT_TRUE(d.Active(0));
  (void)d.Char(U'ж', 0);
  EXPECT_FALSE(d.Active(0));
}

}  // namespace
}  // namespace vp::platform::terminal

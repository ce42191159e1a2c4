#include <vendaris/machines/common/paste_decoder.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vp::machines {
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

TEST(PasteDecoder, EndsByItsMarkerOrBySilence) {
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
}

// A paste types its first kCharLimit characters; the rest of it is read as
// paste and dropped, however long it is, and never acts as keys. Line breaks
// count once, dropped control characters not at all.
TEST(PasteDecoder, ALongPasteIsCutAtTheLimitAndTheCutIsTold) {
  constexpr size_t kLimit = PasteDecoder::kCharLimit;
  PasteDecoder d;
  d.Begin(0);
  size_t typed = 0;
  for (size_t i = 0; i < kLimit - 1; ++i)
    if (d.Char(i % 2 ? U'ж' : U'\x1b', 0)) ++typed;
  typed += Typed(d, U"\r\n").size();
  EXPECT_FALSE(d.TakeCut());
  for (size_t i = 0; i < kLimit / 2; ++i)
    if (d.Char(U'ж', 0)) ++typed;
  ASSERT_EQ(typed, kLimit);  // exactly at the limit: not cut
  EXPECT_FALSE(d.TakeCut());
  EXPECT_EQ(d.cuts().pastes, 0u);
  // 200 000 characters more: none typed, the paste stays a paste.
  for (size_t i = 0; i < 200'000; ++i)
    if (d.Char(i % 100 ? U'a' : U'\x1b', 0)) ++typed;
  EXPECT_EQ(typed, kLimit);
  EXPECT_TRUE(d.Active(0));
  EXPECT_TRUE(d.TakeCut());
  EXPECT_FALSE(d.TakeCut());  // told once
  EXPECT_EQ(d.cuts().pastes, 1u);
  EXPECT_EQ(d.cuts().longest, kLimit + 198'000);
  EXPECT_EQ(d.cuts().longest_kept, kLimit);
  d.End();

  // A paste that fits is not cut, and the next one starts from nothing.
  d.Begin(0);
  EXPECT_TRUE(Typed(d, U"short") == U"short");
  d.End();
  EXPECT_FALSE(d.TakeCut());

  // A character the keyboard refused cuts the paste before it; a shorter
  // cut paste leaves the longest one's figures as they were.
  d.Begin(0);
  EXPECT_TRUE(Typed(d, U"abc") == U"abc");
  d.Refused();
  EXPECT_TRUE(Typed(d, U"def") == U"");
  EXPECT_TRUE(d.TakeCut());
  EXPECT_EQ(d.cuts().pastes, 2u);
  EXPECT_EQ(d.cuts().longest, kLimit + 198'000);
  d.Begin(0);
  for (size_t i = 0; i < 300'000; ++i) (void)d.Char(U'z', 0);
  EXPECT_EQ(d.cuts().pastes, 3u);
  EXPECT_EQ(d.cuts().longest, 300'000u);
  EXPECT_EQ(d.cuts().longest_kept, kLimit);
}

}  // namespace
}  // namespace vp::machines

#include <vendaris/machines/terminal/internal/cell_style.h>

#include <gtest/gtest.h>

namespace vp::platform::terminal {
namespace {

TEST(TerminalColour, FollowsThePcOrder) {
  // PC: black, blue, green, cyan, red, magenta, brown, light grey, then bright.
  const short expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int c = 0; c < 16; ++c) EXPECT_EQ(TerminalColour(c), expected[c]) << "PC colour " << c;
}

TEST(DepthFor, ChoosesWhatTheTerminalOffers) {
  EXPECT_EQ(DepthFor(false, 256, 65536), ColourDepth::kNone);
  EXPECT_EQ(DepthFor(true, 256, 65536), ColourDepth::kSixteen);
  EXPECT_EQ(DepthFor(true, 16, 129), ColourDepth::kSixteen);
  EXPECT_EQ(DepthFor(true, 16, 128), ColourDepth::kEight);
  EXPECT_EQ(DepthFor(true, 8, 64), ColourDepth::kEight);
  EXPECT_EQ(DepthFor(true, 2, 2), ColourDepth::kNone);
}

// Every attribute byte: the pair's colours are its ink and paper, bit 7 blinks.
TEST(StyleFor, SixteenColoursRoundTripEveryAttribute) {
  for (int a = 0; a < 256; ++a) {
    const auto attr = static_cast<uint8_t>(a);
    const CellStyle s = StyleFor(attr, ColourDepth::kSixteen, false, 65536);
    ASSERT_GE(s.pair, 1);
    ASSERT_LE(s.pair, PairCount(ColourDepth::kSixteen, 65536));
    const PairColours c = ColoursOfPair(s.pair, ColourDepth::kSixteen);
    EXPECT_EQ(c.fg, TerminalColour(a & 15)) << "attribute " << a;
    EXPECT_EQ(c.bg, TerminalColour((a >> 4) & 7)) << "attribute " << a;
    EXPECT_EQ(s.flags, (a & 0x80) ? kBlink : 0) << "attribute " << a;
    EXPECT_FALSE(s.blank);
  }
}

TEST(StyleFor, EightColoursShowBrightInkAsBold) {
  for (const int pairs : {64, 256}) {
    for (int a = 0; a < 256; ++a) {
      const auto attr = static_cast<uint8_t>(a);
      const CellStyle s = StyleFor(attr, ColourDepth::kEight, false, pairs);
      ASSERT_GE(s.pair, 1);
      ASSERT_LE(s.pair, PairCount(ColourDepth::kEight, pairs));
      ASSERT_LT(s.pair, pairs);
      const PairColours c = ColoursOfPair(s.pair, ColourDepth::kEight);
      EXPECT_EQ(c.bg, TerminalColour((a >> 4) & 7)) << "attribute " << a;
      EXPECT_EQ((s.flags & kBold) != 0, (a & 8) != 0) << "attribute " << a;
      EXPECT_EQ((s.flags & kBlink) != 0, (a & 0x80) != 0) << "attribute " << a;
      // Only light grey ink on light grey paper lacks a pair when 64 are all
      // there are; it is shown as a blank of that paper.
      const bool grey_on_grey = (a & 0x77) == 0x77;
      EXPECT_EQ(s.blank, grey_on_grey && pairs == 64) << "attribute " << a;
      if (!s.blank) {
        EXPECT_EQ(c.fg, TerminalColour(a & 7)) << "attribute " << a;
      }
    }
  }
}

TEST(StyleFor, MonochromeReadsTheAttributeAsTheMonochromeAdapter) {
  struct Case {
    uint8_t attr;
    uint8_t flags;
    bool blank;
  };
  const Case cases[] = {
      {0x07, 0, false},                   // normal
      {0x0F, kBold, false},               // bright
      {0x01, kUnderline, false},          // underlined
      {0x09, kUnderline | kBold, false},  // bright underlined
      {0x70, kReverse, false},            // reverse
      {0xF0, kReverse | kBlink, false},   // blinking reverse
      {0x87, kBlink, false},              // blinking
      {0x00, 0, true},                    // invisible
      {0x08, 0, true},                    // invisible, too
      {0x1E, kBold, false},               // a colour attribute: bright ink
  };
  for (const Case& c : cases) {
    const CellStyle s = StyleFor(c.attr, ColourDepth::kSixteen, true, 65536);
    EXPECT_EQ(s.pair, 0) << int{c.attr};
    EXPECT_EQ(s.flags, c.flags) << int{c.attr};
    EXPECT_EQ(s.blank, c.blank) << int{c.attr};
  }
}

// Without colours (NO_COLOR, or a terminal that has none) a colour attribute
// is shown by the fixed table: no colour pair ever, and what the programs
// tell apart by paper alone stays apart.
TEST(StyleFor, WithoutColoursTheTableKeepsPapersApart) {
  struct Case {
    uint8_t attr;
    uint8_t flags;
    bool blank;
  };
  const Case cases[] = {
      {0x07, 0, false},                 // light grey on black: normal
      {0x0F, kBold, false},             // bright ink: bold
      {0x1E, kReverse | kBold, false},  // yellow on blue
      {0x4E, kBold, false},             // yellow on red: not the same as on blue
      {0x2F, kReverse | kBold, false},  // white on green
      {0x30, kReverse, false},          // black on cyan
      {0x70, 0, false},                 // black on light grey
      {0x9F, kBlink | kReverse | kBold, false},
      {0x00, 0, true},  // ink on its own paper: a blank of that paper
      {0x11, kReverse, true},
      {0x08, kBold, false},  // dark grey is a bright ink as well
  };
  for (const Case& c : cases) {
    const CellStyle s = StyleFor(c.attr, ColourDepth::kNone, false, 0);
    EXPECT_EQ(s.flags, c.flags) << int{c.attr};
    EXPECT_EQ(s.blank, c.blank) << int{c.attr};
  }
  for (int attr = 0; attr < 256; ++attr)
    EXPECT_EQ(StyleFor(static_cast<uint8_t>(attr), ColourDepth::kNone, false, 0).pair, 0) << attr;
  // The highlights of the menus and the file list against their items' look:
  // paper 4 against 1, 0 against 2, 4 against 2, whatever the inks.
  const std::pair<int, int> papers[] = {{4, 1}, {0, 2}, {4, 2}};
  for (const auto& [highlight, normal] : papers)
    for (int ink_a = 0; ink_a < 16; ++ink_a)
      for (int ink_b = 0; ink_b < 16; ++ink_b)
        EXPECT_NE(
            StyleFor(static_cast<uint8_t>(ink_a | highlight << 4), ColourDepth::kNone, false, 0),
            StyleFor(static_cast<uint8_t>(ink_b | normal << 4), ColourDepth::kNone, false, 0))
            << "inks " << ink_a << " and " << ink_b << ", papers " << highlight << " and "
            << normal;
}

TEST(GlyphFor, NulShowsAsABlank) {
  EXPECT_EQ(GlyphFor(0x00), U' ');
  EXPECT_EQ(GlyphFor(0xC9), U'╔');
  EXPECT_EQ(GlyphFor(0xA6), U'ж');
}

TEST(NoColourRequested, OnlyWhenSetAndNotEmpty) {
  EXPECT_FALSE(NoColourRequested(nullptr));
  EXPECT_FALSE(NoColourRequested(""));
  EXPECT_TRUE(NoColourRequested("1"));
  EXPECT_TRUE(NoColourRequested("0"));
}

}  // namespace
}  // namespace vp::platform::terminal

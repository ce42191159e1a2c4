// The screen as text, ANSI and HTML, read from the video memory.
#include "platform/screen_export.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/headless.h"

namespace vp::platform {
namespace {

class ScreenExport : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so cells and the video mode set by one test do
  // not reach the next.
  HeadlessMachine m;

  // Writes straight into video memory, two bytes a cell, character then attribute. Columns and
  // rows count from 1 and must lie on the screen: with 80 columns, (80, 25) gives 2 * (24 * 80 +
  // 79) = 3998.
  void Put(int col, int row, uint8_t ch, uint8_t attr, uint16_t segment = kColourSegment) {
    uint8_t* mem = m.video().Segment(segment);
    const auto at = static_cast<size_t>(2 * ((row - 1) * kScreenColumns + (col - 1)));
    mem[at] = ch;
    mem[at + 1] = attr;
  }
  void PutText(int col, int row, std::string_view text, uint8_t attr) {
    for (const char c : text) Put(col++, row, static_cast<uint8_t>(c), attr);
  }
  // getline drops the line ends and yields no extra line for one at the very end of the text.
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  static int Count(const std::string& text, std::string_view what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
};

TEST_F(ScreenExport, TextIsTheGlyphsOfTheShownSegment) {
  Put(1, 1, 0x00, 0x07);                            // shows as a blank
  PutText(2, 1, "\x8F\xE0\xA8\xA2\xA5\xE2", 0x1E);  // Привет
  Put(80, 25, 0xC9, 0x07);
  const std::string text = ScreenText(m.Snapshot());
  const auto lines = Lines(text);
  ASSERT_EQ(lines.size(), 25u);
  // One blank and six Cyrillic letters of two UTF-8 bytes each make 13 bytes; the box corner below
  // takes three.
  EXPECT_EQ(lines[0].substr(0, 13), " Привет");
  EXPECT_EQ(lines[24].substr(lines[24].size() - 3), "╔");
  EXPECT_EQ(text, m.Screen());

  // Mode 7 shows the other segment.
  Put(1, 1, 'M', 0x07, kMonoSegment);
  // The colour segment still holds 0 in this cell, so an M in row 1 can only come from the
  // monochrome segment.
  m.video().video_mode = 7;
  EXPECT_EQ(m.Row(1).substr(0, 1), "M");
  EXPECT_TRUE(m.Snapshot().mono);
}

TEST_F(ScreenExport, AnsiSetsColoursOnlyWhereTheAttributeChanges) {
  PutText(1, 1, "AB", 0x1E);
  PutText(3, 1, "C", 0x4F);
  PutText(4, 1, "D", 0x9E);  // blinking yellow on blue
  const auto lines = Lines(m.Ansi());
  ASSERT_EQ(lines.size(), 25u);
  const std::string& row = lines[0];
  // Attribute colour bits run blue, green, red from the lowest, ANSI's run red, green, blue:
  // background 1 becomes 44 and 4 becomes 41, while foreground 14 becomes 93. Each sequence starts
  // with 0, so the blink set for D is cleared for the blank after it.
  const std::string want = "\x1b[0;93;44mAB\x1b[0;97;41mC\x1b[0;5;93;44mD\x1b[0;37;40m ";
  EXPECT_EQ(row.substr(0, want.size()), want);
  EXPECT_EQ(Count(row, "\x1b["), 5);  // four looks and the reset at the end
  EXPECT_EQ(row.substr(row.size() - 4), "\x1b[0m");
  // A row of one attribute: its SGR once.
  EXPECT_EQ(lines[1], "\x1b[0;37;40m" + std::string(80, ' ') + "\x1b[0m");
}

TEST_F(ScreenExport, AnsiAndHtmlReadMonochromeAttributesAsTheMonochromeAdapter) {
  m.video().video_mode = 7;
  Put(1, 1, 'r', 0x70, kMonoSegment);  // reverse
  Put(2, 1, 'u', 0x01, kMonoSegment);  // underlined
  Put(3, 1, 'b', 0x0F, kMonoSegment);  // bright
  Put(4, 1, 'i', 0x00, kMonoSegment);  // invisible
  Put(5, 1, 'c', 0x1E, kMonoSegment);  // a colour attribute: bright grey
  const std::string row = Lines(m.Ansi())[0];
  const std::string want =
      "\x1b[0;30;47mr\x1b[0;4;37;40mu\x1b[0;97;40mb\x1b[0;30;40mi\x1b[0;97;40mc\x1b[0;37;40m ";
  EXPECT_EQ(row.substr(0, want.size()), want);
  const std::string html = m.Html();
  // The character and the < that end each pattern tie the style to that one cell.
  EXPECT_NE(html.find("color:#000000;background:#AAAAAA\">r<"), std::string::npos);
  EXPECT_NE(html.find("color:#AAAAAA;background:#000000;text-decoration:underline\">u<"),
            std::string::npos);
  EXPECT_NE(html.find("color:#000000;background:#000000\">i<"), std::string::npos);
}

TEST_F(ScreenExport, HtmlIsOnePreWithRunsInThePaletteAndEscapedText) {
  PutText(1, 1, "<a&b>", 0x1E);
  PutText(6, 1, "X", 0x9E);
  const std::string html = m.Html();
  EXPECT_EQ(html.rfind("<pre", 0), 0u);
  EXPECT_EQ(html.substr(html.size() - 6), "</pre>");
  EXPECT_EQ(Count(html, "<pre"), 1);
  // All five characters share one attribute, so escaping must not split the run.
  EXPECT_NE(html.find("color:#FFFF55;background:#0000AA\">&lt;a&amp;b&gt;</span>"),
            std::string::npos);
  EXPECT_NE(html.find("<span class=\"vp-blink\" style=\"color:#FFFF55;background:#0000AA\">X"),
            std::string::npos);
  EXPECT_NE(html.find("@keyframes vp-blink"), std::string::npos);
  // Rows 2..25 are one run each: 25 rows, three runs on the first.
  EXPECT_EQ(Count(html, "<span"), 24 + 3);
  // The 24 line ends separate 25 rows, with no other newline in the markup.
  EXPECT_EQ(Count(html, "\n"), 24);
}

TEST_F(ScreenExport, FirstDifferenceIsInRowOrder) {
  const ScreenSnapshot before = m.Snapshot();
  EXPECT_EQ(FirstDifference(before, m.Snapshot()), std::nullopt);
  Put(70, 3, 'x', 0x07);
  // Further left but one row lower, so a search by columns would report this cell first.
  Put(10, 4, ' ', 0x70);  // the attribute alone
  EXPECT_EQ(FirstDifference(before, m.Snapshot()), (CellPosition{70, 3}));
  const std::string told = DescribeDifference(before, m.Snapshot());
  EXPECT_EQ(
      told.rfind("screens differ first at column 70 row 3: want 20h/07h  , got 78h/07h x\n", 0), 0u)
      << told;
  EXPECT_EQ(DescribeDifference(before, before), "");
  // Puts back the cell's first content, 20h/07h, so only the changed attribute at column 10 row 4
  // still differs.
  Put(70, 3, ' ', 0x07);
  EXPECT_EQ(FirstDifference(before, m.Snapshot()), (CellPosition{10, 4}));
}

}  // namespace
}  // namespace vp::platform

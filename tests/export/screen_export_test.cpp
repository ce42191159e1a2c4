// The screen as text, ANSI and HTML, read from the video memory.
#include <vendaris/export/screen_export.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <vendaris/machines/headless/headless.h>

namespace vp::platform {
namespace {

// Fixture for the screen exporters. Tests write character and attribute bytes straight into a
// headless machine's video memory, then compare what comes out as text, ANSI or HTML. GoogleTest
// builds a new fixture for each test, so no cell, video mode or cursor position carries over.
class ScreenExport : public ::testing::Test {
 protected:
  HeadlessMachine m;

  // Column and row count from 1, and a cell is two bytes, character then attribute: column 80 row
  // 25 gives 2 * (24 * 80 + 79) = 3998 and 3999. Nothing checks the range. SetCursorPosition, by
  // contrast, takes the row before the column, both from 0.
  void Put(int col, int row, uint8_t ch, uint8_t attr, uint16_t segment = kColourSegment) {
    uint8_t* mem = m.video().Segment(segment);
    const auto at = static_cast<size_t>(2 * ((row - 1) * kScreenColumns + (col - 1)));
    mem[at] = ch;
    mem[at + 1] = attr;
  }
  // One byte fills one cell, so text beyond ASCII must be given as the screen's own codes, not as
  // UTF-8. It goes to the colour segment, which mode 7 does not show.
  void PutText(int col, int row, std::string_view text, uint8_t attr) {
    for (const char c : text) Put(col++, row, static_cast<uint8_t>(c), attr);
  }
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // Resumes one character after each match's start, so overlapping matches would count too.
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
  // Lengths are in UTF-8 bytes: one blank and six Cyrillic letters of two bytes make 13. The box
  // corner below takes three.
  EXPECT_EQ(lines[0].substr(0, 13), " Привет");
  EXPECT_EQ(lines[24].substr(lines[24].size() - 3), "╔");
  EXPECT_EQ(text, m.Screen());

  // Mode 7 shows the other segment.
  Put(1, 1, 'M', 0x07, kMonoSegment);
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
  // Each sequence begins with 0, which clears the look before it; without that, the 5 (blink) of D
  // would run on into the blanks. 0x9E is 0x1E with bit 7 set, hence the same 93;44.
  const std::string want = "\x1b[0;93;44mAB\x1b[0;97;41mC\x1b[0;5;93;44mD\x1b[0;37;40m ";
  EXPECT_EQ(row.substr(0, want.size()), want);
  EXPECT_EQ(Count(row, "\x1b["), 5);  // four looks and the reset at the end
  EXPECT_EQ(row.substr(row.size() - 4), "\x1b[0m");
  // A row of one attribute: its SGR once.
  EXPECT_EQ(lines[1], "\x1b[0;37;40m" + std::string(80, ' ') + "\x1b[0m");
}

TEST_F(ScreenExport, AnsiAndHtmlReadMonochromeAttributesAsTheMonochromeAdapter) {
  m.video().video_mode = 7;
  // Row 25 counted from 0 is below the last row. A visible cursor gets a span with a gradient,
  // which would break the match on the cell it stands on.
  m.video().SetCursorPosition(0, 25, 0);  // hidden
  Put(1, 1, 'r', 0x70, kMonoSegment);     // reverse
  Put(2, 1, 'u', 0x01, kMonoSegment);     // underlined
  Put(3, 1, 'b', 0x0F, kMonoSegment);     // bright
  Put(4, 1, 'i', 0x00, kMonoSegment);     // invisible
  Put(5, 1, 'c', 0x1E, kMonoSegment);     // a colour attribute: bright grey
  const std::string row = Lines(m.Ansi())[0];
  // Attribute 0x01 gives an underline rather than blue, and 0x1E gives bright grey on black rather
  // than yellow on blue.
  const std::string want =
      "\x1b[0;30;47mr\x1b[0;4;37;40mu\x1b[0;97;40mb\x1b[0;30;40mi\x1b[0;97;40mc\x1b[0;37;40m ";
  EXPECT_EQ(row.substr(0, want.size()), want);
  const std::string html = m.Html();
  EXPECT_NE(html.find("color:#000000;background:#aaaaaa\">r<"), std::string::npos);
  EXPECT_NE(html.find("color:#aaaaaa;background:#000000;text-decoration:underline\">u<"),
            std::string::npos);
  // An invisible character stays in the text, black on black.
  EXPECT_NE(html.find("color:#000000;background:#000000\">i<"), std::string::npos);
}

TEST_F(ScreenExport, HtmlIsOnePreWithRunsInThePaletteAndEscapedText) {
  m.video().SetCursorPosition(0, 25, 0);  // hidden
  PutText(1, 1, "<a&b>", 0x1E);
  // Same colours as the run before, but the blink alone must start a new span.
  PutText(6, 1, "X", 0x9E);
  const std::string html = m.Html();
  // Searching backwards from position 0 can match only at the start, so this is a "starts with"
  // check.
  EXPECT_EQ(html.rfind("<pre", 0), 0u);
  EXPECT_EQ(html.substr(html.size() - 6), "</pre>");
  EXPECT_EQ(Count(html, "<pre"), 1);
  EXPECT_NE(html.find("color:#ffff55;background:#0000aa\">&lt;a&amp;b&gt;</span>"),
            std::string::npos);
  EXPECT_NE(html.find("<span class=\"vp-blink\" style=\"color:#ffff55;background:#0000aa\">X"),
            std::string::npos);
  EXPECT_NE(html.find("@keyframes vp-blink"), std::string::npos);
  // Rows 2..25 are one run each: 25 rows, three runs on the first.
  EXPECT_EQ(Count(html, "<span"), 24 + 3);
  // Line breaks stand only between the 25 rows: none follows the last, and the style sheet adds
  // none.
  EXPECT_EQ(Count(html, "\n"), 24);
}

// The cursor is its cell's ink on the paper in the cell's lower scan lines
// (13 and 14 of 16), in a span of its own; a hidden cursor is not drawn.
TEST_F(ScreenExport, HtmlDrawsTheVisibleCursorInItsCellsInk) {
  PutText(1, 12, "abc", 0x1E);
  m.video().SetCursorPosition(0, 11, 1);  // on the b
  const std::string cursor =
      "<span style=\"color:#ffff55;background:#0000aa;background:linear-gradient("
      "#0000aa 81.25%,#ffff55 81.25% 93.75%,#0000aa 93.75%)\">b</span>";
  const std::string html = m.Html();
  EXPECT_NE(html.find("\n<span style=\"color:#ffff55;background:#0000aa\">a</span>" + cursor +
                      "<span style=\"color:#ffff55;background:#0000aa\">c</span>"),
            std::string::npos)
      << html;
  EXPECT_EQ(Count(html, "linear-gradient"), 1);

  m.video().SetCursorPosition(0, 25, 0);
  EXPECT_EQ(Count(m.Html(), "linear-gradient"), 0);
  m.video().SetCursorPosition(0, 24, 79);  // the last cell
  EXPECT_NE(m.Html().find(")\"> </span></pre>"), std::string::npos);
}

TEST_F(ScreenExport, HtmlPageIsAWholeUtf8DocumentAroundTheSameScreen) {
  PutText(1, 1, "\x8F\xE0\xA8\xA2\xA5\xE2", 0x9E);  // Привет, blinking
  m.video().SetCursorPosition(0, 25, 0);
  const std::string page = ScreenHtmlPage(m.Snapshot(), "a <b> & c");
  EXPECT_EQ(page.rfind("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n", 0), 0u)
      << page;
  EXPECT_NE(page.find("<title>a &lt;b&gt; &amp; c</title>"), std::string::npos);
  EXPECT_EQ(page.substr(page.size() - 16), "</body>\n</html>\n");
  // The fragment's <pre>, its style sheet moved into the head.
  const std::string html = m.Html();
  // The 8 is the length of the closing style tag, so style_end is just past it; the 7 below skips
  // the opening tag. Thus css is the bare rules and pre is the fragment with the whole style
  // element cut out.
  const size_t style = html.find("<style>"), style_end = html.find("</style>") + 8;
  const std::string css = html.substr(style + 7, style_end - 8 - style - 7);
  const std::string pre = html.substr(0, style) + html.substr(style_end);
  EXPECT_NE(page.find("<body>\n" + pre + "\n</body>"), std::string::npos);
  // If the rules were missing, find would return npos, the largest value, and the check would
  // fail.
  EXPECT_LT(page.find(css), page.find("</head>"));
  EXPECT_EQ(Count(page, "<pre"), 1);
  EXPECT_NE(page.find(">Привет</span>"), std::string::npos);
}

TEST_F(ScreenExport, FirstDifferenceIsInRowOrder) {
  const VideoSnapshot before = m.Snapshot();
  EXPECT_EQ(FirstDifference(before, m.Snapshot()), std::nullopt);
  Put(70, 3, 'x', 0x07);
  Put(10, 4, ' ', 0x70);  // the attribute alone
  // Row 3 comes before row 4 although column 70 is right of column 10.
  EXPECT_EQ(FirstDifference(before, m.Snapshot()), (CellPosition{70, 3}));
  // The first snapshot is reported as wanted and the second as got, each as character and
  // attribute in hex, then the glyph.
  const std::string told = DescribeDifference(before, m.Snapshot());
  EXPECT_EQ(
      told.rfind("screens differ first at column 70 row 3: want 20h/07h  , got 78h/07h x\n", 0), 0u)
      << told;
  EXPECT_EQ(DescribeDifference(before, before), "");
  // Restoring the blank removes the first difference. The cell left has the same character and
  // another attribute, which still counts.
  Put(70, 3, ' ', 0x07);
  EXPECT_EQ(FirstDifference(before, m.Snapshot()), (CellPosition{10, 4}));
}

}  // namespace
}  // namespace vp::platform

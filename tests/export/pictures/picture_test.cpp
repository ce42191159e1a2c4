// Screens drawn as pixels, and the PNG and GIF files decoded again. The files
// are compared by their decoded pixels, never by their bytes (those depend on
// the versions of zlib, libpng and giflib).
#include <vendaris/export/pictures/picture.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <vendaris/export/pictures/gif.h>
#include <vendaris/export/pictures/png.h>
#include <vendaris/export/vga_font.h>
#include <vendaris/machines/headless/headless.h>
#include "tests/support/temp_folder.h"

namespace vp::pictures {
namespace {

using platform::kVgaPalette;

class Pictures : public ::testing::Test {
 protected:
  platform::HeadlessMachine m;
  testing_support::TempFolder folder;
  const std::filesystem::path dir = folder.path();

  void Put(int col, int row, uint8_t ch, uint8_t attr) {
    uint8_t* mem = m.video().Active();
    const auto at = static_cast<size_t>(2 * ((row - 1) * 80 + (col - 1)));
    mem[at] = ch;
    mem[at + 1] = attr;
  }

  // Every pixel of a cell: the glyph's ink pixels in the ink colour, the rest
  // in the paper colour. The number of cell pixels that are wrong.
  static int WrongPixels(const Picture& p, int col, int row, uint8_t code, uint8_t ink,
                         uint8_t paper) {
    int wrong = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 9; ++x) {
        const uint8_t want = platform::GlyphPixel(code, x, y) ? ink : paper;
        wrong += p.At((col - 1) * 9 + x, (row - 1) * 16 + y) == want ? 0 : 1;
      }
    return wrong;
  }
};

TEST_F(Pictures, CellsShowTheirGlyphInInkOnPaper) {
  Put(1, 1, 0xC4, 0x1E);    // ─ yellow on blue: the ninth column joins
  Put(2, 1, 'A', 0x4F);     // white on red
  Put(80, 25, 0x8F, 0x6A);  // П light green on brown
  const Picture p = Render(m.Snapshot());
  ASSERT_EQ(p.width, 720);
  ASSERT_EQ(p.height, 400);
  EXPECT_EQ(WrongPixels(p, 1, 1, 0xC4, 14, 1), 0);
  EXPECT_EQ(WrongPixels(p, 2, 1, 'A', 15, 4), 0);
  EXPECT_EQ(WrongPixels(p, 80, 25, 0x8F, 10, 6), 0);
  EXPECT_EQ(WrongPixels(p, 40, 12, ' ', 7, 0), 0);
  EXPECT_EQ(p.At(8, 7) == 14 || p.At(8, 8) == 14, true) << "the line reaches the ninth column";
  EXPECT_EQ(ToRgb(p).At(9, 0), 0xAA0000u);  // red paper of the second cell
}

TEST_F(Pictures, BlinkPhasesAndTheCursor) {
  Put(5, 3, 0xDB, 0x9E);                  // a blinking full block
  m.video().SetCursorPosition(0, 9, 19);  // column 20, row 10
  const auto shot = m.Snapshot();
  EXPECT_EQ(WrongPixels(Render(shot, {.blink_on = true}), 5, 3, 0xDB, 14, 1), 0);
  EXPECT_EQ(WrongPixels(Render(shot, {.blink_on = false}), 5, 3, ' ', 14, 1), 0);

  const Picture plain = Render(shot);
  const Picture with_cursor = Render(shot, {.cursor = true});
  EXPECT_EQ(WrongPixels(plain, 20, 10, ' ', 7, 0), 0);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 9; ++x) {
      const bool cursor_row = y == kCursorTop || y == kCursorBottom;
      EXPECT_EQ(with_cursor.At(19 * 9 + x, 9 * 16 + y), cursor_row ? 7 : 0) << x << "," << y;
    }
  // A cursor off the screen is not drawn.
  m.video().SetCursorPosition(0, 25, 0);
  EXPECT_EQ(Render(m.Snapshot(), {.cursor = true}), Render(m.Snapshot()));
}

TEST_F(Pictures, RenderingOnlyTheChangesGivesTheWholeRendering) {
  Put(3, 3, 'A', 0x1E);
  m.video().SetCursorPosition(0, 2, 2);
  const auto before = m.Snapshot();
  Picture p = Render(before, {.cursor = true});
  EXPECT_TRUE(RenderChanges(before, before, p, {.cursor = true}).empty());
  Put(70, 20, 'B', 0x4F);
  m.video().SetCursorPosition(0, 4, 10);  // the cursor leaves (3, 3) for (11, 5)
  const auto after = m.Snapshot();
  const PixelRect drawn = RenderChanges(before, after, p, {.cursor = true});
  EXPECT_EQ(p, Render(after, {.cursor = true}));
  EXPECT_EQ(drawn.x, 2 * 9);
  EXPECT_EQ(drawn.y, 2 * 16);
  EXPECT_EQ(drawn.x + drawn.w, 70 * 9);
  EXPECT_EQ(drawn.y + drawn.h, 20 * 16);
}

TEST_F(Pictures, MonochromeScreenIsGreyWithUnderline) {
  m.video().video_mode = 7;
  Put(1, 1, 'u', 0x09);  // bright underlined
  Put(2, 1, 'r', 0x70);  // reverse
  const Picture p = Render(m.Snapshot());
  for (int x = 0; x < 9; ++x) EXPECT_EQ(p.At(x, kUnderlineRow), 15) << x;
  EXPECT_EQ(p.At(9 + 8, 0), 7);  // reverse: grey paper
  EXPECT_EQ(WrongPixels(p, 2, 1, 'r', 0, 7), 0);
}

TEST_F(Pictures, EveryCodeRendersItsGlyph) {
  for (int code = 0; code < 256; ++code) Put(1 + code % 80, 1 + code / 80, uint8_t(code), 0x07);
  const Picture p = Render(m.Snapshot());
  for (int code = 0; code < 256; ++code)
    EXPECT_EQ(WrongPixels(p, 1 + code % 80, 1 + code / 80, uint8_t(code), 7, 0), 0) << code;
}

TEST_F(Pictures, PngDecodesToTheDrawnPixels) {
  for (int i = 0; i < 16; ++i) Put(1 + i, 1, 'X', uint8_t(i | ((15 - i) & 7) << 4));
  const Picture p = Render(m.Snapshot());
  const std::string path = (dir / "screen.png").string();
  WritePng(path, p);
  const RgbPicture back = ReadPng(path);
  ASSERT_EQ(back.width, 720);
  ASSERT_EQ(back.height, 400);
  EXPECT_EQ(FirstDifferentCell(back, ToRgb(p)), (platform::CellPosition{0, 0}));
  // A change in one cell is found at that cell.
  Put(33, 7, '#', 0x07);
  EXPECT_EQ(FirstDifferentCell(back, ToRgb(Render(m.Snapshot()))), (platform::CellPosition{33, 7}));
  EXPECT_THROW(ReadPng((dir / "missing.png").string()), std::runtime_error);
}

TEST_F(Pictures, GifKeepsEveryFrameAndItsDelay) {
  std::vector<GifFrame> frames;
  frames.push_back({Render(m.Snapshot()), 2});
  Put(10, 5, 0xC9, 0x1F);
  frames.push_back({Render(m.Snapshot()), 7});
  frames.push_back({Render(m.Snapshot()), 3});  // the same screen again
  Put(70, 20, 'Z', 0x4E);
  Put(2, 2, 'a', 0x30);
  frames.push_back({Render(m.Snapshot()), 300});
  const std::string path = (dir / "show.gif").string();
  WriteGif(path, frames);
  const DecodedGif back = ReadGif(path);
  ASSERT_EQ(back.images.size(), frames.size());
  EXPECT_EQ(back.width, 720);
  RgbPicture seen = back.Canvas();
  for (size_t i = 0; i < frames.size(); ++i) {
    EXPECT_EQ(back.images[i].delay_cs, frames[i].delay_cs) << "frame " << i;
    Apply(back.images[i], seen);
    EXPECT_EQ(FirstDifferentCell(seen, ToRgb(frames[i].picture)), (platform::CellPosition{0, 0}))
        << "frame " << i;
  }
  // Only what changed is stored: the second frame covers the one new cell.
  EXPECT_EQ(back.images[0].rect.w, 720);
  EXPECT_LE(back.images[1].rect.w, 9);
  EXPECT_LE(back.images[1].rect.h, 16);
}

}  // namespace
}  // namespace vp::pictures

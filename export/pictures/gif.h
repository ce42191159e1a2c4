// Animated GIF files of screens (giflib): each frame a picture and the time
// it stays, in hundredths of a second. Only the part of a frame that differs
// from the frame before is stored; the show loops for ever.
#pragma once

#include <string>
#include <vector>

#include <vendaris/export/pictures/picture.h>

namespace vp::pictures {

struct GifFrame {
  Picture picture;
  int delay_cs = 0;  // how long the frame stays (0..65535 hundredths)
};

// Throws std::runtime_error with the file's name and giflib's reason. All
// frames must be of the first frame's size.
void WriteGif(const std::string& path, const std::vector<GifFrame>& frames);

// One image of a GIF file: the rectangle it covers, its pixels, how long it
// stays. A transparent pixel (which this writer never makes) is kTransparent.
struct GifImage {
  PixelRect rect;
  std::vector<uint32_t> pixels;  // rect.w * rect.h, row by row
  int delay_cs = 0;
};
inline constexpr uint32_t kTransparent = 0xFF000000;

struct DecodedGif {
  int width = 0;
  int height = 0;
  uint32_t background = 0;  // the screen's background colour
  std::vector<GifImage> images;
  // A canvas of the file's size in its background colour.
  RgbPicture Canvas() const;
};
DecodedGif ReadGif(const std::string& path);

// Shows an image on a canvas: the frame as seen, the earlier ones beneath it.
void Apply(const GifImage& image, RgbPicture& canvas);

}  // namespace vp::pictures

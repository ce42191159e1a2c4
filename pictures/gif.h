// Animated GIF files of screens (giflib): each frame a picture and the time
// it stays, in hundredths of a second. Only the part of a frame that differs
// from the frame before is stored; the show loops for ever.
#pragma once

#include <string>
#include <vector>

#include "pictures/picture.h"

namespace vp::pictures {

struct GifFrame {
  Picture picture;
  int delay_cs = 0;  // how long the frame stays (0..65535 hundredths)
};

// Throws std::runtime_error with the file's name and giflib's reason. All
// frames must be of the first frame's size.
void WriteGif(const std::string& path, const std::vector<GifFrame>& frames);

struct DecodedGif {
  int width = 0;
  int height = 0;
  std::vector<RgbPicture> frames;  // each frame as shown, the earlier ones beneath it
  std::vector<int> delays_cs;
};
DecodedGif ReadGif(const std::string& path);

}  // namespace vp::pictures

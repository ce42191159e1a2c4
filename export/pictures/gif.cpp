/*
 * Writes pictures as an endlessly looping 16-colour GIF and reads a GIF back as RGB images.
 * WriteGif stores the first frame whole and after it only the rectangle that Changed finds, with
 * Writer holding the file handle and turning giflib's error codes into exceptions. ReadGif returns
 * such rectangles with their delays. To rebuild the frames, start from Canvas and call Apply on
 * each image in order, because an image holds only what it paints over the earlier ones.
 */
#include <vendaris/export/pictures/gif.h>

#include <gif_lib.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include <vendaris/export/vga_font.h>

namespace vp::pictures {

namespace {

[[noreturn]] void Fail(const std::string& what, const std::string& path, int error) {
  // GifErrorString returns null for a code it doesn't know.
  const char* why = GifErrorString(error);
  throw std::runtime_error(what + " " + path + ": " + (why ? why : "giflib error"));
}

struct MapDeleter {
  void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

// The rectangle of pixels where b differs from a; empty when none do.
PixelRect Changed(const Picture& a, const Picture& b) {
  // The bounds start inside out, so the first differing pixel sets all four and x2 stays -1 if
  // there is none. Both pictures must have the same size, which WriteGif checks beforehand.
  int x1 = b.width, y1 = b.height, x2 = -1, y2 = -1;
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x)
      if (a.At(x, y) != b.At(x, y)) {
        x1 = std::min(x1, x);
        x2 = std::max(x2, x);
        y1 = std::min(y1, y);
        y2 = std::max(y2, y);
      }
  if (x2 < 0) return {};
  // The bounds are inclusive, hence the + 1: differences at (3,2) and (7,5) give x 3, y 2, width
  // 5, height 4.
  return {x1, y1, x2 - x1 + 1, y2 - y1 + 1};
}

// Owns the giflib handle. The destructor closes it when an exception cuts the writing short and
// drops any error; Close is the normal end and reports it. Copying is off because two owners would
// close one handle twice.
class Writer {
 public:
  explicit Writer(const std::string& path) : path_(path) {
    int error = 0;
    gif_ = EGifOpenFileName(path.c_str(), false, &error);
    if (!gif_) Fail("cannot write", path, error);
  }
  ~Writer() {
    if (gif_) EGifCloseFile(gif_, nullptr);
  }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  void Check(int result) {
    // Reads the error from the handle, so it must not be called after Close.
    if (result != GIF_OK) Fail("cannot write", path_, gif_->Error);
  }
  GifFileType* gif() { return gif_; }
  void Close() {
    int error = 0;
    GifFileType* gif = gif_;
    // Cleared before closing, so that the destructor doesn't close the handle again when Fail
    // throws.
    gif_ = nullptr;
    if (EGifCloseFile(gif, &error) != GIF_OK) Fail("cannot write", path_, error);
  }

 private:
  std::string path_;
  GifFileType* gif_ = nullptr;
};

}  // namespace

void WriteGif(const std::string& path, const std::vector<GifFrame>& frames) {
  if (frames.empty()) throw std::runtime_error("cannot write " + path + ": no frames");
  const int width = frames.front().picture.width;
  const int height = frames.front().picture.height;
  for (const GifFrame& f : frames)
    if (f.picture.width != width || f.picture.height != height)
      throw std::runtime_error("cannot write " + path + ": frames of different sizes");

  std::unique_ptr<ColorMapObject, MapDeleter> map(GifMakeMapObject(16, nullptr));
  if (!map) throw std::runtime_error("cannot write " + path + ": out of memory");
  for (int i = 0; i < 16; ++i) {
    const uint32_t rgb = platform::kVgaPalette[static_cast<size_t>(i)];
    // Each cast keeps the low byte: 0x0055AA splits into 0x00, 0x55 and 0xAA.
    map->Colors[i] =
        GifColorType{static_cast<GifByteType>(rgb >> 16), static_cast<GifByteType>(rgb >> 8),
                     static_cast<GifByteType>(rgb)};
  }

  Writer w(path);
  // Selects GIF89a, which the extensions below need. It has to come before the screen descriptor,
  // since that call writes the file's signature.
  EGifSetGifVersion(w.gif(), true);
  w.Check(EGifPutScreenDesc(w.gif(), width, height, 4, 0, map.get()));
  // Loop for ever (the Netscape application extension, count 0).
  GifByteType loop_name[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  // The sub-block's id, then the loop count in two bytes, low byte first.
  GifByteType loop_count[] = {1, 0, 0};
  w.Check(EGifPutExtensionLeader(w.gif(), APPLICATION_EXT_FUNC_CODE));
  w.Check(EGifPutExtensionBlock(w.gif(), sizeof loop_name, loop_name));
  w.Check(EGifPutExtensionBlock(w.gif(), sizeof loop_count, loop_count));
  w.Check(EGifPutExtensionTrailer(w.gif()));

  std::vector<GifPixelType> line;
  for (size_t i = 0; i < frames.size(); ++i) {
    const Picture& pic = frames[i].picture;
    PixelRect r = i == 0 ? PixelRect{0, 0, width, height} : Changed(frames[i - 1].picture, pic);
    // An image is still written because it carries the frame's delay; skipping it would shorten
    // the playback.
    if (r.empty()) r = {0, 0, 1, 1};  // nothing changed: one pixel, the same
    GraphicsControlBlock gcb{};
    // Leaves the earlier pixels in place, which a frame holding only a changed rectangle depends
    // on.
    gcb.DisposalMode = DISPOSE_DO_NOT;
    gcb.UserInputFlag = false;
    // The format keeps the delay in 16 bits, in hundredths of a second: -5 becomes 0 and 70000
    // becomes 65535.
    gcb.DelayTime = std::clamp(frames[i].delay_cs, 0, 65535);
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    // The control block applies to the image that follows, so it goes out before the descriptor.
    w.Check(EGifPutExtension(w.gif(), GRAPHICS_EXT_FUNC_CODE, sizeof ext, ext));
    w.Check(EGifPutImageDesc(w.gif(), r.x, r.y, r.w, r.h, false, nullptr));
    line.resize(static_cast<size_t>(r.w));
    for (int y = r.y; y < r.y + r.h; ++y) {
      // The picture's values go out as indices into the 16-colour map above.
      for (int x = 0; x < r.w; ++x) line[static_cast<size_t>(x)] = pic.At(r.x + x, y);
      w.Check(EGifPutLine(w.gif(), line.data(), r.w));
    }
  }
  // Closed explicitly so that a failure at the very end still throws.
  w.Close();
}

DecodedGif ReadGif(const std::string& path) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (!gif) Fail("cannot read", path, error);
  // Closes the file on every way out, including the throws below.
  struct Closer {
    GifFileType* gif;
    ~Closer() { DGifCloseFile(gif, nullptr); }
  } closer{gif};
  if (DGifSlurp(gif) != GIF_OK) Fail("cannot read", path, gif->Error);

  auto rgb = [](const GifColorType& c) {
    return (uint32_t{c.Red} << 16) | (uint32_t{c.Green} << 8) | c.Blue;
  };
  DecodedGif out;
  out.width = gif->SWidth;
  out.height = gif->SHeight;
  // Without a global map, or with an index outside it, the background keeps its default.
  if (gif->SColorMap && gif->SBackGroundColor < gif->SColorMap->ColorCount)
    out.background = rgb(gif->SColorMap->Colors[gif->SBackGroundColor]);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& saved = gif->SavedImages[i];
    GraphicsControlBlock gcb{};
    // Set beforehand for images that have no control block; a plain zero would make colour 0
    // transparent.
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(gif, i, &gcb);
    // An image's own colour map takes precedence over the global one.
    const ColorMapObject* map =
        saved.ImageDesc.ColorMap ? saved.ImageDesc.ColorMap : gif->SColorMap;
    if (!map) throw std::runtime_error("cannot read " + path + ": a frame without colours");
    const GifImageDesc& d = saved.ImageDesc;
    GifImage image;
    image.rect = {d.Left, d.Top, d.Width, d.Height};
    image.delay_cs = gcb.DelayTime;
    image.pixels.reserve(static_cast<size_t>(d.Width) * static_cast<size_t>(d.Height));
    for (int k = 0; k < d.Width * d.Height; ++k) {
      const int index = saved.RasterBits[k];
      // An index beyond the map has no colour to look up, so it counts as transparent too.
      image.pixels.push_back(index == gcb.TransparentColor || index >= map->ColorCount
                                 ? kTransparent
                                 : rgb(map->Colors[index]));
    }
    out.images.push_back(std::move(image));
  }
  return out;
}

RgbPicture DecodedGif::Canvas() const {
  RgbPicture canvas;
  canvas.width = width;
  canvas.height = height;
  canvas.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), background);
  return canvas;
}

// Paints one image over the canvas. Transparent pixels let the earlier content show, and parts
// outside the canvas are skipped. Pixels are stored row by row: in an image 5 wide at x 3, pixel 7
// is x 2, y 1 and lands in canvas column 5.
void Apply(const GifImage& image, RgbPicture& canvas) {
  const PixelRect& r = image.rect;
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x) {
      const uint32_t c = image.pixels[static_cast<size_t>(y * r.w + x)];
      const int cx = r.x + x, cy = r.y + y;
      if (c == kTransparent || cx < 0 || cy < 0 || cx >= canvas.width || cy >= canvas.height)
        continue;
      canvas.pixels[static_cast<size_t>(cy * canvas.width + cx)] = c;
    }
}

}  // namespace vp::pictures

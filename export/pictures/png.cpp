/*
 * Writes pictures as palette PNGs and reads PNGs back as RGB. Each function keeps its libpng state
 * in a PngImage, whose destructor frees it on a normal return and also when Fail throws. A libpng
 * call that returns 0 has left its reason in the image, where Fail picks it up.
 */
#include <vendaris/export/pictures/png.h>

#include <png.h>

#include <cstring>
#include <stdexcept>

#include <vendaris/export/vga_font.h>

namespace vp::pictures {

namespace {

// libpng's simplified interface: no setjmp in this file, errors come back
// as a message in the image structure.
struct PngImage {
  png_image image;
  PngImage() {
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
  }
  ~PngImage() { png_image_free(&image); }
  // A copy would share libpng's internal pointer and free it twice.
  PngImage(const PngImage&) = delete;
  PngImage& operator=(const PngImage&) = delete;
};

[[noreturn]] void Fail(const std::string& what, const std::string& path, const png_image& image) {
  throw std::runtime_error(what + " " + path + ": " + image.message);
}

}  // namespace

void WritePng(const std::string& path, const Picture& picture) {
  PngImage png;
  png.image.width = static_cast<png_uint_32>(picture.width);
  png.image.height = static_cast<png_uint_32>(picture.height);
  png.image.format = PNG_FORMAT_RGB_COLORMAP;
  png.image.colormap_entries = 16;
  png_byte colormap[16 * 3];
  for (size_t i = 0; i < 16; ++i) {
    const uint32_t rgb = platform::kVgaPalette[i];
    colormap[3 * i] = static_cast<png_byte>(rgb >> 16);
    colormap[3 * i + 1] = static_cast<png_byte>(rgb >> 8);
    colormap[3 * i + 2] = static_cast<png_byte>(rgb);
  }
  // Each pixel byte is an index into the colormap, so it must be below 16. The row stride of 0
  // means rows follow each other without padding.
  if (!png_image_write_to_file(&png.image, path.c_str(), 0, picture.pixels.data(), 0, colormap))
    Fail("cannot write", path, png.image);
}

RgbPicture ReadPng(const std::string& path) {
  PngImage png;
  if (!png_image_begin_read_from_file(&png.image, path.c_str()))
    Fail("cannot read", path, png.image);
  // The format is set after the header is read, which fills in the file's own, and before
  // PNG_IMAGE_SIZE, which computes the buffer from it.
  png.image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> bytes(PNG_IMAGE_SIZE(png.image));
  if (!png_image_finish_read(&png.image, nullptr, bytes.data(), 0, nullptr))
    Fail("cannot read", path, png.image);
  RgbPicture rgb;
  rgb.width = static_cast<int>(png.image.width);
  rgb.height = static_cast<int>(png.image.height);
  rgb.pixels.resize(static_cast<size_t>(rgb.width) * static_cast<size_t>(rgb.height));
  for (size_t i = 0; i < rgb.pixels.size(); ++i)
    rgb.pixels[i] = (uint32_t{bytes[3 * i]} << 16) | (uint32_t{bytes[3 * i + 1]} << 8) |
                    uint32_t{bytes[3 * i + 2]};
  return rgb;
}

}  // namespace vp::pictures

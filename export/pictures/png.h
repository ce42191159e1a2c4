// PNG files of pictures (libpng). The files hold the 16 VGA colours as a
// palette; a read gives the pixels back as RGB, whatever the file's layout.
#pragma once

#include <string>

#include <vendaris/export/pictures/picture.h>

namespace vp::pictures {

// Both throw std::runtime_error with the file's name and libpng's reason.
void WritePng(const std::string& path, const Picture& picture);
RgbPicture ReadPng(const std::string& path);

}  // namespace vp::pictures

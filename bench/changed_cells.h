// A reference for the bytes a terminal receives for a change of the screen:
// every cell that changed, as its glyph's UTF-8 bytes (no colours, no cursor
// moves). It is not a lower bound: a run of blanks can go as one short
// erase-characters sequence. The screens come from the same program run on
// the headless machine.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <vector>

#include <vendaris/machines/headless/headless.h>
#include <vendaris/platform/video.h>

namespace vp::bench {

using VideoImage = std::array<uint8_t, platform::kScreenBytes>;

// Runs the demonstration program on a headless machine in `folder`. The
// first image is the video memory before the program starts; after it, one
// image each time the program waits for input, after which steps[k] types
// what comes next. The run stops at the wait after the last step.
std::vector<VideoImage> HeadlessScreens(
    const std::vector<std::function<void(platform::HeadlessMachine&)>>& steps,
    const std::filesystem::path& folder);

// The UTF-8 bytes of the glyphs of the cells that differ between a and b.
long ChangedGlyphBytes(const VideoImage& a, const VideoImage& b);

}  // namespace vp::bench

/*
 * Drives the demonstration program on a headless machine and prices the difference between two of
 * its screens in UTF-8 bytes. An idle callback captures each screen, then runs the next step, and
 * an exception from it ends the run. The images returned can be compared pairwise.
 */
#include "bench/changed_cells.h"

#include <algorithm>
#include <memory>
#include <string>

#include <vendaris/platform/cp866.h>
#include "demo/program.h"

namespace vp::bench {
namespace {

// Thrown by the idle handler once every step has run.
struct Done {};

VideoImage Capture(platform::HeadlessMachine& m) {
  VideoImage img{};
  std::copy_n(m.video().Active(), img.size(), img.begin());
  return img;
}

// Restores the current directory when it goes.
struct InFolder {
  std::filesystem::path previous = std::filesystem::current_path();
  explicit InFolder(const std::filesystem::path& folder) { std::filesystem::current_path(folder); }
  ~InFolder() { std::filesystem::current_path(previous); }
};

}  // namespace

std::vector<VideoImage> HeadlessScreens(
    const std::vector<std::function<void(platform::HeadlessMachine&)>>& steps,
    const std::filesystem::path& folder) {
  InFolder in(folder);
  platform::HeadlessMachine m;
  std::vector<VideoImage> images{Capture(m)};
  size_t next = 0;
  m.OnIdle([&](platform::HeadlessMachine& machine) {
    images.push_back(Capture(machine));
    // The image is stored before this test, so two steps yield four images: the start and three
    // waits.
    if (next == steps.size()) throw Done{};
    steps[next++](machine);
  });
  auto program = std::make_unique<demo::DemoProgram>(m.platform());
  try {
    program->Run();
  } catch (const Done&) {
  } catch (const platform::ProgramExit&) {
  }
  return images;
}

long ChangedGlyphBytes(const VideoImage& a, const VideoImage& b) {
  long bytes = 0;
  for (size_t i = 0; i < a.size(); i += 2) {
    // A cell is a character byte, then its attribute; a change of colour alone still costs the
    // whole glyph.
    if (a[i] == b[i] && a[i + 1] == b[i + 1]) continue;
    std::string glyph;
    AppendUtf8(glyph, kCp866Glyphs[b[i]]);
    bytes += static_cast<long>(glyph.size());
  }
  return bytes;
}

}  // namespace vp::bench

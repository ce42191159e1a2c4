// The README's pictures as files, and the check that they are still what the
// program draws.
#include <cstdio>

#include "demo/shots/shots.h"
#include "pictures/gif.h"
#include "pictures/png.h"
#include "platform/cp866.h"

namespace vp::demo::shots {

namespace {

namespace fs = std::filesystem;

constexpr pictures::RenderOptions kStillLook{.blink_on = true, .cursor = true};
constexpr pictures::RenderOptions kShowLook{.blink_on = true, .cursor = false};

std::string SizeLine(const fs::path& file) {
  return file.filename().string() + " " + std::to_string(fs::file_size(file)) + " bytes";
}

std::string CellAt(const platform::ScreenSnapshot& s, platform::CellPosition at) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "column %d row %d (the program shows %02Xh/%02Xh \"", at.col,
                at.row, s.Char(at.col, at.row), s.Attr(at.col, at.row));
  std::string out = buf;
  AppendUtf8(out, kCp866Glyphs[s.Char(at.col, at.row)]);
  return out + "\")";
}

}  // namespace

std::vector<std::string> WritePictures(const fs::path& out, const fs::path& docs) {
  fs::create_directories(out);
  std::vector<std::string> lines;
  for (const Still& still : TakeStills(docs)) {
    const fs::path file = out / (still.name + ".png");
    pictures::WritePng(file.string(), pictures::Render(still.screen, kStillLook));
    lines.push_back(SizeLine(file));
  }
  std::vector<pictures::GifFrame> frames;
  int total_cs = 0;
  for (const Frame& f : RecordStartupShow()) {
    frames.push_back({pictures::Render(f.screen, kShowLook), f.delay_cs});
    total_cs += f.delay_cs;
  }
  const fs::path gif = out / "startup.gif";
  pictures::WriteGif(gif.string(), frames);
  lines.push_back(SizeLine(gif) + ", " + std::to_string(frames.size()) + " frames, " +
                  std::to_string(total_cs / 100) + "." + std::to_string(total_cs % 100 / 10) +
                  " s");
  return lines;
}

std::vector<std::string> CheckPictures(const fs::path& dir, const fs::path& docs) {
  std::vector<std::string> problems;
  for (const Still& still : TakeStills(docs)) {
    const std::string name = still.name + ".png";
    try {
      const pictures::RgbPicture file = pictures::ReadPng((dir / name).string());
      const platform::CellPosition at = pictures::FirstDifferentCell(
          file, pictures::ToRgb(pictures::Render(still.screen, kStillLook)));
      if (at.col != 0) problems.push_back(name + " differs first at " + CellAt(still.screen, at));
    } catch (const std::exception& e) {
      problems.push_back(e.what());
    }
  }
  const std::vector<Frame> show = RecordStartupShow();
  try {
    const pictures::DecodedGif file = pictures::ReadGif((dir / "startup.gif").string());
    if (file.frames.size() != show.size()) {
      problems.push_back("startup.gif has " + std::to_string(file.frames.size()) +
                         " frames, the show now " + std::to_string(show.size()));
    }
    for (size_t i = 0; i < show.size() && i < file.frames.size(); ++i) {
      const platform::CellPosition at = pictures::FirstDifferentCell(
          file.frames[i], pictures::ToRgb(pictures::Render(show[i].screen, kShowLook)));
      if (at.col != 0) {
        problems.push_back("startup.gif frame " + std::to_string(i + 1) + " differs first at " +
                           CellAt(show[i].screen, at));
        break;
      }
      if (file.delays_cs[i] != show[i].delay_cs) {
        problems.push_back("startup.gif frame " + std::to_string(i + 1) + " stays " +
                           std::to_string(file.delays_cs[i]) + " hundredths, the show now " +
                           std::to_string(show[i].delay_cs));
        break;
      }
    }
  } catch (const std::exception& e) {
    problems.push_back(e.what());
  }
  return problems;
}

}  // namespace vp::demo::shots

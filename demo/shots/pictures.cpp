// The README's pictures as files, and the check that they are still what the
// program draws.
#include <cstdio>

#include <vendaris/export/pictures/gif.h>
#include <vendaris/export/pictures/png.h>
#include <vendaris/platform/cp866.h>
#include "demo/shots/shots.h"

namespace vp::demo::shots {

namespace {

namespace fs = std::filesystem;

// Stills show the cursor. The show is drawn without it, since RecordStartupShow clears the cursor
// from its snapshots. WritePictures and CheckPictures must use the same look for the same picture,
// or unchanged screens would compare as different.
constexpr pictures::RenderOptions kStillLook{.blink_on = true, .cursor = true};
constexpr pictures::RenderOptions kShowLook{.blink_on = true, .cursor = false};

std::string SizeLine(const fs::path& file) {
  return file.filename().string() + " " + std::to_string(fs::file_size(file)) + " bytes";
}

// Describes what the program draws at the cell, not what the file holds: character and attribute
// in hex, then the CP866 character as UTF-8.
std::string CellAt(const platform::VideoSnapshot& s, platform::CellPosition at) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "column %d row %d (the program shows %02Xh/%02Xh \"", at.col,
                at.row, s.Char(at.col, at.row), s.Attr(at.col, at.row));
  std::string out = buf;
  AppendUtf8(out, kCp866Glyphs[s.Char(at.col, at.row)]);
  return out + "\")";
}

}  // namespace

// Returns one report line for each file written. TakeStills changes the current directory while it
// runs and puts it back before returning, so a relative out still names the same folder
// afterwards.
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
  const std::vector<Frame> show = RecordStartupShow();
  for (size_t i = 0; i < show.size(); ++i) {
    pictures::Picture picture;
    if (i == 0) {
      picture = pictures::Render(show[i].screen, kShowLook);
    } else {
      // Starts from a copy of the previous frame's picture, because RenderChanges repaints only
      // what differs between the two screens and the earlier frame must stay as it was.
      picture = frames.back().picture;
      pictures::RenderChanges(show[i - 1].screen, show[i].screen, picture, kShowLook);
    }
    frames.push_back({std::move(picture), show[i].delay_cs});
    total_cs += show[i].delay_cs;
  }
  const fs::path gif = out / "startup.gif";
  pictures::WriteGif(gif.string(), frames);
  // The seconds are cut to one decimal, not rounded: 1239 hundredths give 1239 / 100 = 12 and 39 /
  // 10 = 3, so "12.3 s".
  lines.push_back(SizeLine(gif) + ", " + std::to_string(frames.size()) + " frames, " +
                  std::to_string(total_cs / 100) + "." + std::to_string(total_cs % 100 / 10) +
                  " s");
  return lines;
}

// Returns one line for each problem found, and an empty list when the files match. Failures while
// running the program itself are not caught here and reach the caller.
std::vector<std::string> CheckPictures(const fs::path& dir, const fs::path& docs) {
  std::vector<std::string> problems;
  for (const Still& still : TakeStills(docs)) {
    const std::string name = still.name + ".png";
    // Caught for each still, so that one unreadable file becomes a problem line and the remaining
    // pictures are still checked.
    try {
      const pictures::RgbPicture file = pictures::ReadPng((dir / name).string());
      const pictures::Picture drawn = pictures::Render(still.screen, kStillLook);
      const platform::CellPosition at =
          pictures::FirstDifferentCell(file, drawn, {0, 0, drawn.width, drawn.height});
      // Column 0 means that no cell differs.
      if (at.col != 0) problems.push_back(name + " differs first at " + CellAt(still.screen, at));
    } catch (const std::exception& e) {
      problems.push_back(e.what());
    }
  }
  const std::vector<Frame> show = RecordStartupShow();
  try {
    const pictures::DecodedGif file = pictures::ReadGif((dir / "startup.gif").string());
    // A different frame count is reported, yet the frames both sides have are still compared
    // below.
    if (file.images.size() != show.size()) {
      problems.push_back("startup.gif has " + std::to_string(file.images.size()) +
                         " frames, the show now " + std::to_string(show.size()));
    }
    // Both sides are kept as pictures and changed frame by frame; where
    // neither the file's image nor the show's screen changed, the two stay as
    // they were (and were equal), so only the changed parts are compared.
    pictures::RgbPicture seen = file.Canvas();
    pictures::Picture drawn;
    for (size_t i = 0; i < show.size() && i < file.images.size(); ++i) {
      pictures::PixelRect region = file.images[i].rect;
      if (i == 0) {
        drawn = pictures::Render(show[i].screen, kShowLook);
        // Nothing has been compared yet, so the first frame is checked over its whole area.
        region = {0, 0, drawn.width, drawn.height};
      } else {
        region = pictures::Union(
            region, pictures::RenderChanges(show[i - 1].screen, show[i].screen, drawn, kShowLook));
      }
      // The file's image must be laid over the canvas before the comparison, as drawn already
      // shows this frame.
      pictures::Apply(file.images[i], seen);
      const platform::CellPosition at = pictures::FirstDifferentCell(seen, drawn, region);
      if (at.col != 0) {
        problems.push_back("startup.gif frame " + std::to_string(i + 1) + " differs first at " +
                           CellAt(show[i].screen, at));
        // Later frames build on this one, so the same difference could be reported again; only the
        // first is kept.
        break;
      }
      if (file.images[i].delay_cs != show[i].delay_cs) {
        problems.push_back("startup.gif frame " + std::to_string(i + 1) + " stays " +
                           std::to_string(file.images[i].delay_cs) + " hundredths, the show now " +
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

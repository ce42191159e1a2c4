#include <vendaris/machines/terminal/internal/cell_style.h>

#include <vendaris/machines/terminal/internal/colourless_style.h>

namespace vp::platform::terminal {

ColourDepth DepthFor(bool has_colours, int colours, int pairs) {
  if (!has_colours) return ColourDepth::kNone;
  if (colours >= 16 && pairs >= 129) return ColourDepth::kSixteen;
  if (colours >= 8 && pairs >= 64) return ColourDepth::kEight;
  return ColourDepth::kNone;
}

int PairCount(ColourDepth depth, int pairs_available) {
  switch (depth) {
    case ColourDepth::kSixteen:
      return 128;
    // 64 combinations of ink and paper; a terminal with 64 pairs has only
    // 1..63 besides pair 0, so light grey on light grey has no pair of its own.
    case ColourDepth::kEight:
      return pairs_available > 64 ? 64 : 63;
    default:
      return 0;
  }
}

PairColours ColoursOfPair(int pair, ColourDepth depth) {
  const int inks = depth == ColourDepth::kSixteen ? 16 : 8;
  const int ink = (pair - 1) % inks;
  const int paper = (pair - 1) / inks;
  return {TerminalColour(ink), TerminalColour(paper)};
}

namespace {

CellStyle MonoStyle(uint8_t attr) {
  const int ink = attr & 7;
  const int paper = (attr >> 4) & 7;
  CellStyle s;
  if (ink == 0 && paper == 0) {
    s.blank = true;
    return s;
  }
  if (ink == 0 && paper == 7) {
    s.flags = kReverse;
  } else {
    if (ink == 1) s.flags |= kUnderline;
    if (attr & 8) s.flags |= kBold;
  }
  if (attr & 0x80) s.flags |= kBlink;
  return s;
}

}  // namespace

CellStyle StyleFor(uint8_t attr, ColourDepth depth, bool mono, int pairs_available) {
  if (mono) return MonoStyle(attr);
  if (depth == ColourDepth::kNone) return ColourlessStyle(attr);
  CellStyle s;
  const int ink = attr & 15;
  const int paper = (attr >> 4) & 7;
  if (attr & 0x80) s.flags |= kBlink;
  if (depth == ColourDepth::kSixteen) {
    s.pair = static_cast<short>(1 + ink + 16 * paper);
    return s;
  }
  if (ink & 8) s.flags |= kBold;
  int pair = 1 + (ink & 7) + 8 * paper;
  if (pair > PairCount(depth, pairs_available)) {
    // Ink on a paper of the same colour: a blank of that paper looks the same.
    s.blank = true;
    pair = 1 + 8 * paper;
  }
  s.pair = static_cast<short>(pair);
  return s;
}

}  // namespace vp::platform::terminal

// The cells of a tmux pane as capture-pane -e shows them: UTF-8 text with
// SGR sequences, read back into glyphs and their attributes.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace vp::testing_support {

// One cell of the pane as capture-pane -e shows it.
struct PaneCell {
  std::string glyph = " ";
  // Colours are palette numbers: 0 to 7 from SGR 30..37 or 40..47, 8 to 15 from 90..97 or
  // 100..107, or the number that follows 38;5 or 48;5.
  int fg = -1, bg = -1;  // -1: the terminal's default colour
  bool bold = false, blink = false, underline = false, reverse = false;
};
using PaneScreen = std::vector<std::vector<PaneCell>>;

// Reads capture-pane -e output: UTF-8 text with SGR sequences.
inline PaneScreen ParseCapture(const std::string& text) {
  // One row exists from the start, so `screen.back()` is valid; a line feed at the very end of the
  // text leaves an empty last row.
  PaneScreen screen(1);
  // The pen outlives a line feed: attributes set on one row hold on the next until a sequence
  // changes them.
  PaneCell pen;
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      screen.emplace_back();
      ++i;
      continue;
    }
    if (c == 0x1b && i + 1 < text.size() && text[i + 1] == '[') {
      // Looks for the byte that ends the sequence. One that does not end in `m` is skipped without
      // effect; one cut off by the end of the text ends the loop, since `end + 1` lies past it.
      size_t end = i + 2;
      while (end < text.size() && !(text[end] >= 0x40 && text[end] <= 0x7e)) ++end;
      if (end < text.size() && text[end] == 'm') {
        std::vector<int> params;
        std::stringstream ss(text.substr(i + 2, end - i - 2));
        std::string item;
        while (std::getline(ss, item, ';')) params.push_back(item.empty() ? 0 : std::stoi(item));
        // A sequence without parameters is a reset, the same as a lone 0.
        if (params.empty()) params.push_back(0);
        for (size_t k = 0; k < params.size(); ++k) {
          const int p = params[k];
          if (p == 0) {
            pen = PaneCell{};
          } else if (p == 1) {
            pen.bold = true;
          } else if (p == 4) {
            pen.underline = true;
          } else if (p == 5) {
            pen.blink = true;
          } else if (p == 7) {
            pen.reverse = true;
          } else if (p == 22) {
            pen.bold = false;
          } else if (p == 24) {
            pen.underline = false;
          } else if (p == 25) {
            pen.blink = false;
          } else if (p == 27) {
            pen.reverse = false;
          } else if (p >= 30 && p <= 37) {
            pen.fg = p - 30;
          } else if (p >= 90 && p <= 97) {
            pen.fg = p - 90 + 8;
          } else if (p == 39) {
            pen.fg = -1;
          } else if (p >= 40 && p <= 47) {
            pen.bg = p - 40;
          } else if (p >= 100 && p <= 107) {
            pen.bg = p - 100 + 8;
          } else if (p == 49) {
            pen.bg = -1;
          } else if ((p == 38 || p == 48) && k + 2 < params.size() && params[k + 1] == 5) {
            (p == 38 ? pen.fg : pen.bg) = params[k + 2];
            // Steps over the two numbers already used: in 38;5;208 the 5 would otherwise be read
            // as blink.
            k += 2;
          }
        }
      }
      i = end + 1;
      continue;
    }
    // The lead byte tells how many bytes the glyph takes: 0xE2 gives 3, plain ASCII 1.
    size_t len = 1;
    if (c >= 0xF0)
      len = 4;
    else if (c >= 0xE0)
      len = 3;
    else if (c >= 0xC0)
      len = 2;
    PaneCell cell = pen;
    cell.glyph = text.substr(i, len);
    screen.back().push_back(cell);
    i += len;
  }
  return screen;
}

}  // namespace vp::testing_support

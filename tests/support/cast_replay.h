// Plays an asciicast v2 recording of the emulated screen back onto an 80x25
// grid of glyphs: just the control sequences the recordings use (cursor
// position, clear, SGR, cursor shown or hidden), so that a test can read the
// screen a recording ends with.
#pragma once

#include <array>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include <vendaris/platform/cp866.h>

namespace vp::testing_support {

struct CastEvent {
  double time = 0;
  std::string data;
};

struct Cast {
  std::string header;
  std::vector<CastEvent> events;
  bool well_formed = true;
};

// Reads the header line and every output event; a line that is not an
// output event makes the cast not well formed.
inline Cast ParseCast(const std::string& text) {
  Cast cast;
  std::istringstream in(text);
  std::getline(in, cast.header);
  for (std::string line; std::getline(in, line);) {
    CastEvent e;
    size_t at = 0;
    if (line.size() < 2 || line[0] != '[') {
      cast.well_formed = false;
      continue;
    }
    e.time = std::stod(line.substr(1), &at);
    const size_t open = line.find(", \"o\", \"", 1 + at);
    if (open == std::string::npos || line.back() != ']') {
      cast.well_formed = false;
      continue;
    }
    size_t i = open + 8;
    for (; i < line.size() && line[i] != '"'; ++i) {
      if (line[i] != '\\') {
        e.data += line[i];
        continue;
      }
      const char c = line[++i];
      if (c == 'u') {
        const auto cp = static_cast<char32_t>(std::stoul(line.substr(i + 1, 4), nullptr, 16));
        AppendUtf8(e.data, cp);
        i += 4;
      } else if (c == 'n') {
        e.data += '\n';
      } else {
        e.data += c;
      }
    }
    if (i + 2 != line.size()) cast.well_formed = false;  // "]" must follow the string
    cast.events.push_back(e);
  }
  return cast;
}

struct CastScreen {
  std::array<std::array<std::string, 80>, 25> cells;
  int row = 1, col = 1;
  bool cursor_visible = true;
  int stray = 0;  // glyphs written off the screen, unknown sequences

  CastScreen() { Clear(); }
  void Clear() {
    for (auto& r : cells) r.fill(" ");
  }
  std::string Row(int r) const {
    std::string out;
    for (const auto& c : cells[static_cast<size_t>(r - 1)]) out += c;
    return out;
  }

  void Play(const std::string& data) {
    for (size_t i = 0; i < data.size();) {
      if (data[i] == '\x1b' && i + 1 < data.size() && data[i + 1] == '[') {
        size_t j = i + 2;
        std::string params;
        while (j < data.size() && !(data[j] >= '@' && data[j] <= '~')) params += data[j++];
        const char final_byte = j < data.size() ? data[j] : '\0';
        Control(params, final_byte);
        i = j + 1;
        continue;
      }
      size_t k = i;
      detail::DecodeUtf8(data, k);
      if (row >= 1 && row <= 25 && col >= 1 && col <= 80) {
        cells[static_cast<size_t>(row - 1)][static_cast<size_t>(col - 1)] = data.substr(i, k - i);
      } else {
        ++stray;
      }
      ++col;
      i = k;
    }
  }

 private:
  void Control(const std::string& params, char final_byte) {
    if (final_byte == 'H') {
      const size_t semi = params.find(';');
      row = std::stoi(params.substr(0, semi));
      col = std::stoi(params.substr(semi + 1));
    } else if (final_byte == 'J' && params == "2") {
      Clear();
    } else if (final_byte == 'm') {
    } else if (params == "?25" && (final_byte == 'l' || final_byte == 'h')) {
      cursor_visible = final_byte == 'h';
    } else {
      ++stray;
    }
  }
};

}  // namespace vp::testing_support

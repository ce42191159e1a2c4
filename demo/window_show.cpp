// The window show: five framed windows open in the middle of the screen, the
// first four glide away towards the corners, the fifth stays a while, then all
// five are removed, the top one first. At start-up the windows travel on
// L-shaped paths; the ОКНА command sends them on diagonals.
#include <array>

#include <vendaris/drawing/drawing.h>
#include <vendaris/platform/cp866.h>
#include <vendaris/platform/names.h>
#include "demo/cp_text.h"
#include "demo/program.h"

namespace vp::demo {

using namespace vp::literals;

namespace {

struct TextLine {
  uint8_t row;
  std::string_view text;
};

// Where a window opens, its colours, its frame and the ink of its text.
struct WindowLayout {
  uint8_t x1, y1, x2, y2;
  uint8_t paper, ink;
  uint8_t frame;
  uint8_t text_ink;  // 0: the window's own ink
};

struct ScriptWindow {
  WindowLayout layout;
  std::array<TextLine, 3> lines;
};

constexpr std::array<ScriptWindow, 5> kWindows = {{
    {{20, 10, 60, 15, 2, 5, 196, 0},
     {{{2, Cp<"При помощи этих пакетов Вы можете">()},
       {3, Cp<"организовать эстетичный и удобный">()},
       {4, Cp<"   интерфейс с пользователем">()}}}},
    {{20, 10, 60, 15, 2, 5, 196, 0},
     {{{2, Cp<"Использование Vendaris и Pelkan">()},
       {3, Cp<"  сделает Ваши программы более">()},
       {4, Cp<"наглядными и конкурентоспособными">()}}}},
    {{20, 10, 55, 15, 2, 5, 196, 0},
     {{{2, Cp<"Подпрограммы пакетов позволяют">()},
       {3, Cp<"вводить и редактировать строки,">()},
       {4, Cp<"рисовать таблицы, строить меню">()}}}},
    {{20, 10, 55, 15, 2, 5, 196, 0},
     {{{2, Cp<"Подпрограммы пакетов позволяют">()},
       {3, Cp<" накладывать и переность окна,">()},
       {4, Cp<"   управлять принтером и т.п">()}}}},
    {{20, 10, 65, 16, 4, 1, 205, 15},
     {{{2, Cp<"        Кооператив   Т Е Л И Р ">()},
       {4, Cp<"    обеспечивает высокую надежность,">()},
       {5, Cp<" и эффективность разработанных программ">()}}}},
}};

// One straight leg of a path: step i (1, 2, ...) goes to (x0 + dx*i, y0 + dy*i).
struct Leg {
  int steps;
  int x0, dx;
  int y0, dy;
};

struct Path {
  std::array<Leg, 2> legs;
  int leg_count;
};

constexpr std::array<Path, 4> kStartupPaths = {{
    {{{{9, 20, -2, 10, 0}, {9, 2, 0, 10, -1}}}, 2},
    {{{{9, 20, 2, 10, 0}, {11, 38, 0, 10, 1}}}, 2},
    {{{{12, 20, 2, 10, 0}, {9, 44, 0, 10, -1}}}, 2},
    {{{{9, 20, -2, 10, 0}, {11, 2, 0, 10, 1}}}, 2},
}};

constexpr std::array<Path, 4> kCommandPaths = {{
    {{{{9, 19, -2, 10, -1}, {}}}, 1},
    {{{{10, 21, 2, 10, 1}, {}}}, 1},
    {{{{9, 24, 2, 10, -1}, {}}}, 1},
    {{{{10, 21, -2, 10, 1}, {}}}, 1},
}};

constexpr uint16_t kStepWait = 20;
constexpr uint16_t kAfterPathWait = 2000;
constexpr uint16_t kStartupStay = 10000;
constexpr uint16_t kCommandStay = 5000;
constexpr uint16_t kRemoveWait = 500;

}  // namespace

void DemoProgram::StartupShow() { PlayWindowShow(true); }

void DemoProgram::WindowsCommand() { PlayWindowShow(false); }

void DemoProgram::PlayWindowShow(bool at_startup) {
  auto& crt = pc_.crt;
  const auto& paths = at_startup ? kStartupPaths : kCommandPaths;

  w_.SelectWindow(2);
  for (size_t n = 0; n < kWindows.size(); ++n) {
    const WindowLayout& win = kWindows[n].layout;
    w_.OpenWindow(win.x1, win.y1, win.x2, win.y2, win.paper, win.ink);
    const auto width = static_cast<uint8_t>(win.x2 - win.x1 + 1);
    const auto height = static_cast<uint8_t>(win.y2 - win.y1 + 1);
    DrawFrame(w_, 1, 1, static_cast<uint8_t>(width - 1), static_cast<uint8_t>(height - 1),
              output::kBuffer, win.frame);
    SetShadow(w_, colour::kBlack, colour::kWhite);
    if (win.text_ink != 0) w_.SetInk(win.text_ink);
    for (const TextLine& line : kWindows[n].lines) w_.PutText(2, line.row, line.text);
    w_.SelectWindow(2);
    ExplodeWindow(w_, frame::kErase);

    if (n >= paths.size()) continue;
    const Path& path = paths[n];
    for (int l = 0; l < path.leg_count; ++l) {
      const Leg& leg = path.legs[static_cast<size_t>(l)];
      for (int i = 1; i <= leg.steps; ++i) {
        // A step that MoveWindow refuses still costs its wait, so the show
        // takes the same time wherever the windows can go.
        crt.Delay(kStepWait);
        w_.MoveWindow(static_cast<uint8_t>(leg.x0 + leg.dx * i),
                      static_cast<uint8_t>(leg.y0 + leg.dy * i));
      }
    }
    crt.Delay(kAfterPathWait);
  }

  crt.Delay(at_startup ? kStartupStay : kCommandStay);
  for (size_t n = 0; n < kWindows.size(); ++n) {
    if (n != 0) crt.Delay(kRemoveWait);
    w_.RemoveWindow();
  }
}

}  // namespace vp::demo

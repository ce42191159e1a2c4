// The ЛИНИИ command: the user picks a line style in a movable menu, types the
// line's coordinates, and the line is drawn so that it joins the lines drawn
// before it; vertical and horizontal lines take turns until ESC.
#include <vendaris/drawing/drawing.h>
#include <vendaris/input/line_editor.h>
#include <vendaris/platform/cp866.h>
#include <vendaris/platform/keys.h>
#include <vendaris/platform/names.h>
#include "demo/number.h"
#include "demo/program.h"

namespace vp::demo {

using namespace vp::literals;
using namespace vp::keys;

namespace {

constexpr uint8_t kMenuMaxColumn = 54;
constexpr uint8_t kMenuMaxRow = 19;

// Kept out of the AskUntil template: clang 14 leaves a _cp literal inside a
// function template undefined at link time.
constexpr auto kInvalidValue = "Недопустмое значение"_cp;

// The style window's third line; 18h and 19h show as the arrows up and down.
constexpr auto kStyleKeysLine = "Для управления меню используйте :   \x18,\x19, Enter, ESC "_cp;

}  // namespace

template <typename Ok>
bool DemoProgram::AskUntil(LinesState& st, std::string_view prompt, uint8_t& value, Ok ok) {
  for (;;) {
    AskNumber(st, prompt, value);
    if (st.abandoned) return false;
    if (ok(value)) return true;
    AlarmBox(w_, 10, 20, kInvalidValue);
  }
}

void DemoProgram::LinesCommand() {
  LinesState st;  // the style menu starts at (10, 10)

  w_.SelectWindow(1);
  w_.OpenWindow(1, 1, 80, 25, colour::kCyan, colour::kBlue);
  w_.PutText(25, 3, "Lines testing procedures");
  ExplodeWindow(w_, frame::kDouble);

  auto& crt = pc_.crt;
  for (;;) {
    ChooseLineStyle(st, true);
    if (st.abandoned) break;
    if (!AskUntil(st, "Введите y1"_cp, st.y1, [](uint8_t v) { return v >= 1 && v <= 25; })) break;
    if (!AskUntil(st, "Введите y2"_cp, st.y2,
                  [&st](uint8_t v) { return v >= 1 && v <= 25 && v >= st.y1; }))
      break;
    if (!AskUntil(st, "Введите x"_cp, st.x, [](uint8_t v) { return v >= 1 && v <= 80; })) break;
    DrawVerticalLine(w_, st.x, st.y1, st.y2, line::kForward, output::kBoth, st.style);

    // One character straight from the keyboard: a special key leaves its
    // extended code for the style menu that follows.
    st.key = crt.ReadKey();

    ChooseLineStyle(st, false);
    if (st.abandoned) break;
    if (!AskUntil(st, "Введите x1"_cp, st.x1, [](uint8_t v) { return v >= 1 && v <= 80; })) break;
    if (!AskUntil(st, "Введите x2"_cp, st.x2, [&st](uint8_t v) { return v >= st.x1 && v <= 80; }))
      break;
    if (!AskUntil(st, "Введите y"_cp, st.y, [](uint8_t v) { return v >= 1 && v <= 25; })) break;
    DrawHorizontalLine(w_, st.y, st.x1, st.x2, line::kForward, output::kBoth, st.style);
  }
  ImplodeWindow(w_, frame::kDouble);
}

void DemoProgram::ChooseLineStyle(LinesState& st, bool vertical) {
  w_.OpenWindow(15, 20, 68, 23, colour::kRed, colour::kWhite);
  w_.PutText(4, 1, "Для перемещения окна используйте : S - влево, "_cp);
  w_.PutText(4, 2, "      D - вправо, E - вверх, X - вниз"_cp);
  w_.PutText(2, 3, kStyleKeysLine);
  SetShadow(w_, colour::kBlack, colour::kWhite);
  w_.ShowWindow();

  menus_.SelectMenu(2);
  w_.OpenWindow(st.menu_column, st.menu_row, static_cast<uint8_t>(st.menu_column + 26),
                static_cast<uint8_t>(st.menu_row + 4), colour::kGreen, colour::kWhite);
  menus_.NewMenu(colour::kBlack, menu::kVertical, 2, 2);
  if (vertical) {
    menus_.AddMenuItem("Вертикальная одинарная"_cp);
    menus_.AddMenuItem("Вертикальная двойная  "_cp);
  } else {
    menus_.AddMenuItem("Горизонтальная одинарная"_cp);
    menus_.AddMenuItem("Горизонтальная двойная  "_cp);
  }

  st.key = ' ';
  int16_t choice = 1;
  w_.SetInk(colour::kRed);  // the frame in red
  ExplodeWindow(w_, frame::kSingle);
  DrawFrame(w_, 1, 1, 26, 4, output::kBuffer, frame::kSingle);
  w_.SelectWindow(kCurrentSlot);
  SetShadow(w_, colour::kBlack, colour::kWhite);
  w_.ShowWindow();

  while (st.key != kEnter) {
    menus_.MenuSelect(choice, st.key);
    switch (st.key) {
      case kEsc:
        menus_.DisposeMenu();
        w_.RemoveWindow();
        w_.RemoveWindow();
        st.abandoned = true;
        return;
      case 'E':
      case 'e':
        if (st.menu_row > 1) --st.menu_row;
        break;
      case 'X':
      case 'x':
        if (st.menu_row < kMenuMaxRow) ++st.menu_row;
        break;
      case 'S':
      case 's':
        if (st.menu_column > 1) --st.menu_column;
        break;
      case 'D':
      case 'd':
        if (st.menu_column < kMenuMaxColumn) ++st.menu_column;
        break;
      default:
        continue;
    }
    // Also when the bound kept the position: the window is shown anew.
    w_.MoveWindow(st.menu_column, st.menu_row);
  }

  if (vertical) {
    st.style = choice == 1 ? 179 : 186;
  } else {
    st.style = choice == 1 ? 196 : 205;
  }
  menus_.DisposeMenu();
  w_.RemoveWindow();
  w_.RemoveWindow();
}

void DemoProgram::AskNumber(LinesState& st, std::string_view prompt, uint8_t& value) {
  w_.OpenWindow(20, 20, 60, 23, colour::kRed, colour::kBlue);
  w_.PutText(4, 2, "Для выхода нажмите ESC"_cp);
  SetShadow(w_, colour::kBlack, colour::kWhite);
  w_.ShowWindow();

  st.text.clear();
  w_.OpenWindow(10, 10, 41, 14, colour::kGreen, colour::kYellow);
  w_.PutText(2, 2, prompt);
  ExplodeWindow(w_, frame::kSingle);
  DrawFrame(w_, 1, 1, 31, 4, output::kBuffer, frame::kSingle);
  SetShadow(w_, colour::kBlack, colour::kWhite);
  w_.ShowWindow();

  bool converted = false;
  do {
    EditLine(w_, def_, 2, 3, st.key, 2, st.text);
    const ConvertedNumber n = ConvertNumber(st.text);
    converted = n.ok;
    value = LowByte(n.value);
    if (!converted && !st.text.empty()) AlarmBox(w_, 5, 5, "Нечисловое значение !!!"_cp);
  } while (!converted && st.key != kEsc);

  ImplodeWindow(w_, frame::kSingle);
  w_.RemoveWindow();
  if (st.key == kEsc) st.abandoned = true;
}

}  // namespace vp::demo

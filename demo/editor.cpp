// The РЕДАКТОР command edits the ten lines of the editor's text one line at a
// time; the ПРИНТЕР command prints the same ten lines.
#include <vendaris/devices/printer.h>
#include <vendaris/drawing/drawing.h>
#include <vendaris/input/line_editor.h>
#include <vendaris/platform/cp866.h>
#include <vendaris/platform/keys.h>
#include <vendaris/platform/names.h>
#include "demo/program.h"

namespace vp::demo {

using namespace vp::literals;
using namespace vp::keys;

namespace {

constexpr uint8_t kEditorWidth = 60;

// The editor's keys; 1Ah, 1Bh, 18h and 19h show as the arrows right, left, up
// and down.
constexpr auto kEditorKeysLine = " \x1A,\x1B,\x18,\x19 ESC, Ins, Del "_cp;

}  // namespace

void DemoProgram::EditorCommand() {
  w_.OpenWindow(5, 2, 75, 24, colour::kGreen, colour::kBlue);
  w_.SetInk(colour::kYellow);
  w_.PutText(10, 3, "Для редактирования текста из 10 строк используйте:"_cp);
  w_.PutText(19, 4, kEditorKeysLine);
  w_.SelectWindow(kCurrentSlot);
  ExplodeWindow(w_, frame::kSingle);

  w_.OpenWindow(7, 8, 73, 18, colour::kLightGrey, colour::kBlack);
  SetShadow(w_, colour::kRed, colour::kYellow);
  w_.ShowWindow();
  for (int i = 0; i < kEditorLines; ++i)
    w_.ShowText(2, static_cast<uint8_t>(i + 1), editor_text_[static_cast<size_t>(i)]);

  int current = 1;
  uint8_t key = ' ';
  while (key != kEsc) {
    EditLine(w_, def_, 2, static_cast<uint8_t>(current), key, kEditorWidth,
             editor_text_[static_cast<size_t>(current - 1)]);
    if ((key == kDown || key == kEnter) && current < kEditorLines) ++current;
    if (current > 1 && key == kUp) --current;
  }

  w_.CloseWindow();  // the text window goes with the frame window's implosion
  ImplodeWindow(w_, frame::kSingle);
}

void DemoProgram::PrinterCommand() {
  w_.OpenWindow(6, 20, 70, 25, colour::kBlue, colour::kRed);
  w_.PutText(16, 3, " Для выхода воспользуйтесь ESC"_cp);
  SetShadow(w_, colour::kBlack, colour::kWhite);
  ExplodeWindow(w_, frame::kErase);

  bool aborted = false;
  for (const std::string& line : editor_text_) {
    if (aborted) break;
    for (char c : line) {
      if (aborted) break;
      PrintChar(w_, static_cast<uint8_t>(c), aborted);
    }
    PrintChar(w_, 13, aborted);
    PrintChar(w_, 10, aborted);
  }
  w_.RemoveWindow();
}

}  // namespace vp::demo

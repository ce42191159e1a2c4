// The Vendaris and Pelkan commands: a documentation file shown page by page
// in a framed window, a key after every page.
#include <vendaris/devices/file_page.h>
#include <vendaris/drawing/drawing.h>
#include <vendaris/platform/cp866.h>
#include <vendaris/platform/keys.h>
#include <vendaris/platform/names.h>
#include "demo/program.h"
#include "demo/runtime_error.h"

namespace vp::demo {

using namespace vp::literals;
using namespace vp::keys;

namespace {

constexpr uint8_t kSkipChar = '/';
constexpr uint8_t kPageChar = '@';

}  // namespace

void DemoProgram::VendarisDocCommand() { ShowDocument("VENDARIS.DOC"); }

void DemoProgram::PelkanDocCommand() { ShowDocument("PELKAN.DOC"); }

void DemoProgram::ShowDocument(std::string_view name) {
  const std::string file_name(name.substr(0, kMaxText));
  // The platform's interrupt hook goes with the file: a signal still ends
  // the program while a page reads through a line gigabytes long.
  if (document_.Open(pc_.dos.NativePath(file_name), pc_.dos.interrupt_hook()) != platform::kDosOk) {
    KeyNotice(std::string("Нет файла "_cp) + file_name, false);
    return;
  }

  w_.OpenWindow(3, 8, 77, 23, colour::kRed, colour::kGreen);
  DrawFrame(w_, 1, 1, 75, 16, output::kBoth, frame::kDouble);
  w_.PutShowText(6, 16, "Нажмите любую клавишу для продолжения или ESC - возврат"_cp);
  w_.OpenWindow(4, 9, 76, 22, colour::kRed, colour::kWhite);

  auto& crt = pc_.crt;
  last_key_ = ' ';
  for (;;) {
    int error = platform::kDosOk;
    const bool at_end = document_.Eof(error);
    // An input/output error here is not the viewer's to handle: the run-time
    // stops the program with it.
    if (error != platform::kDosOk) RunTimeError(crt, pc_.dos, error);
    if (at_end || last_key_ == kEsc) break;

    bool io_error = false;
    ShowFilePage(w_, document_, kSkipChar, kPageChar, io_error);
    if (io_error) break;
    w_.RefreshWindow(kCurrentSlot);
    last_key_ = crt.ReadKey();
  }

  document_.Close();
  w_.CloseWindow();  // the text window, without painting
  ImplodeWindow(w_, frame::kDouble);
}

}  // namespace vp::demo

// The web machine on the real page: the Page (page.h) in JavaScript (the
// page script, web/vp.js, gives the module a `vpPage` object), the painter
// that draws the video memory for the page's canvas, the printer panel, and
// the functions that the page and its test hook call. Built only with
// Emscripten.
//
// A page holds one session: the machine of the current run (or of the run
// that ended, so that its screen, printer output and tones stay readable).
#pragma once

#include <functional>
#include <memory>

#include <vendaris/machines/web/internal/painter.h>
#include <vendaris/machines/web/internal/panel_printer.h>
#include <vendaris/machines/web/machine.h>
#include <vendaris/platform/platform.h>

namespace vp::platform::web {

class BrowserSession {
 public:
  static BrowserSession& Get();

  // Runs a program on a new machine; returns its exit code (machine.h).
  int Run(WebSettings settings, const std::function<int(Platform&)>& program);

  WebMachine* machine() { return machine_.get(); }
  PanelPrinter& printer() { return printer_; }
  ScreenPainter& painter() { return painter_; }

 private:
  BrowserSession();
  std::unique_ptr<Page> page_;
  PanelPrinter printer_;
  ScreenPainter painter_;
  std::unique_ptr<WebMachine> machine_;
};

}  // namespace vp::platform::web

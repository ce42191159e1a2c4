// The emulated PC as the packages see it: one reference per platform service.
#pragma once
#pragma GCC visibility push(default)  // the library's API: exported (popped at the end)

#include <vendaris/platform/checks.h>
#include <vendaris/platform/dos.h>
#include <vendaris/platform/mouse.h>
#include <vendaris/platform/printer.h>
#include <vendaris/platform/screen_unit.h>
#include <vendaris/platform/video.h>

namespace vp::platform {

struct Platform {
  ScreenUnit& crt;
  VideoAdapter& video;
  MouseDriver& mouse;
  PrinterBios& printer;
  Dos& dos;
  // The checking mode of the packages made on this platform (checks.h).
  CallChecks& checks;
};

}  // namespace vp::platform

#pragma GCC visibility pop

// The emulated PC as the packages see it: one reference per platform service.
#pragma once

#include "platform/dos.h"
#include "platform/mouse.h"
#include "platform/printer.h"
#include "platform/screen_unit.h"
#include "platform/video.h"

namespace vp::platform {

struct Platform {
  ScreenUnit& crt;
  VideoAdapter& video;
  MouseDriver& mouse;
  PrinterBios& printer;
  Dos& dos;
};

}  // namespace vp::platform

// Vendaris in one header: the window package, the drawing package, the input
// unit DEF with the menus and the line editor, printer output and file pages,
// the headless machine, the start-up of the three packages (vp::Session) and
// the names of their numbers. The terminal machine has its own header,
// <vendaris/machines/terminal/terminal.h>, and its own target.
#pragma once

#include <vendaris/devices/file_page.h>
#include <vendaris/devices/printer.h>
#include <vendaris/drawing/drawing.h>
#include <vendaris/host/file_printer.h>
#include <vendaris/input/def.h>
#include <vendaris/input/layout.h>
#include <vendaris/input/line_editor.h>
#include <vendaris/input/pelkan.h>
#include <vendaris/input/session.h>
#include <vendaris/machines/headless/headless.h>
#include <vendaris/machines/headless/typing.h>
#include <vendaris/platform/checks.h>
#include <vendaris/platform/cp866.h>
#include <vendaris/platform/dos.h>
#include <vendaris/platform/keys.h>
#include <vendaris/platform/names.h>
#include <vendaris/platform/platform.h>
#include <vendaris/windows/vendaris.h>

// Start-up, the title screen, the main menu and the command loop.
#include "demo/program.h"

#include "demo/cp_text.h"

#include <vendaris/drawing/drawing.h>
#include <vendaris/platform/cp866.h>
#include <vendaris/platform/keys.h>
#include <vendaris/platform/names.h>

namespace vp::demo {

using namespace vp::literals;
using namespace vp::keys;

namespace {

// The maker's notice written to standard output before the title screen.
constexpr auto kStartupNotice =
    "Vendaris и Pelkan: демонстрационная программа. (C) 1991, кооператив ТЕЛИР"_cp;
// The maker's notice in the blinking box; at most 25 characters, so that it
// ends before the box's right frame.
constexpr auto kBoxNotice = "(C) 1991 Кооператив ТЕЛИР"_cp;
static_assert(kBoxNotice.size() <= 25);

constexpr auto kTitle1 = "Демонстрационная программа работы с текстовыми"_cp;
constexpr auto kTitle2 = " окнами при помощи пакетов Vendaris и Pelkan"_cp;

constexpr auto kHint1 = "    Для передвижения указателя меню используйте клавиши:       "_cp;
static_assert(kHint1.size() == 63);
// 1Bh and 1Ah show as the arrows left and right.
constexpr auto kHint2 = "  \x1B перейти влево, \x1A перейти вправо, Enter выбрать команду "_cp;

constexpr std::string_view kMainMenuItems[] = {
    Cp<" ОКНА ">(),    Cp<" ЛИНИИ ">(),    Cp<" РЕДАКТОР ">(), Cp<" ФАЙЛЫ ">(),
    Cp<" ПРИНТЕР ">(), Cp<" Vendaris ">(), Cp<" Pelkan ">(),   Cp<" ВЫХОД ">(),
};

constexpr auto kEditor2 = "          Вы можете отредактировать этот текст"_cp;
constexpr auto kEditor3 = "          и распечатать его командой  ПРИНТЕР"_cp;
constexpr auto kEditor6 = "          Т Е Л И Р  выполнит любой Ваш заказ на "_cp;
constexpr auto kEditor7 = "        программное обеспечение в кратчайшие сроки"_cp;
// The advertising line: nine blanks, then the maker's telephone numbers. It
// stays within the editor's 60 columns, so that editing keeps it whole.
constexpr auto kEditor9 = "         Звоните: телефоны 123-45-67, 765-43-21"_cp;
static_assert(kEditor9.size() <= 60);

}  // namespace

DemoProgram::DemoProgram(platform::Platform pc) : session_(pc) {}

void DemoProgram::Run() {
  TitleScreen();
  chosen_ = kWindowsCommand;
  for (;;) CommandPass();
}

void DemoProgram::TitleScreen() {
  auto& crt = pc_.crt;
  crt.WriteLn();
  crt.Write(kStartupNotice);
  crt.WriteLn();

  w_.SelectWindow(1);
  w_.OpenWindow(1, 1, 80, 25, colour::kCyan, colour::kBlue);
  w_.PutText(15, 2, kTitle1);
  w_.PutText(15, 3, kTitle2);
  w_.SelectWindow(1);
  ExplodeWindow(w_, frame::kDouble);

  w_.SelectWindow(31);
  w_.OpenWindow(24, 11, 54, 14, colour::kRed, colour::kWhite);
  w_.SetInk(colour::kYellow + colour::kBlink);  // blinking yellow on red
  w_.PutText(5, 2, kBoxNotice);
  w_.SelectWindow(31);
  SetShadow(w_, colour::kMagenta, colour::kWhite);
  DrawFrame(w_, 1, 1, 30, 3, output::kBuffer, frame::kDouble);
  w_.ShowWindow();

  w_.SelectWindow(1);
  w_.PutShowText(7, 22, std::string(63, ' '));

  if (startup_show_) StartupShow();

  w_.SelectWindow(2);
  w_.OpenWindow(3, 4, 77, 7, colour::kBlue, colour::kYellow);
  menus_.SelectMenu(1);
  menus_.NewMenu(colour::kRed, menu::kHorizontal, 3, 2);
  for (std::string_view item : kMainMenuItems) menus_.AddMenuItem(item);
  DrawFrame(w_, 1, 1, 74, 3, output::kBuffer, frame::kDouble);
  SetShadow(w_, colour::kBlack, colour::kWhite);
  ExplodeWindow(w_, frame::kErase);

  for (auto& line : editor_text_) line.clear();
  editor_text_[1] = kEditor2;
  editor_text_[2] = kEditor3;
  editor_text_[5] = kEditor6;
  editor_text_[6] = kEditor7;
  editor_text_[8] = kEditor9;
}

void DemoProgram::CommandPass() {
  w_.SelectWindow(1);
  w_.SetPaper(colour::kRed);
  w_.SetInk(colour::kWhite);
  w_.ShowText(7, 22, kHint1);

  w_.ShowText(9, 23, kHint2);

  last_key_ = ' ';
  menus_.SelectMenu(1);
  w_.SelectWindow(2);
  do {
    menus_.MenuSelect(chosen_, last_key_);
  } while (last_key_ != kEnter);

  RunCommand(chosen_);
}

void DemoProgram::RunCommand(int16_t command) {
  switch (command) {
    case kWindowsCommand:
      WindowsCommand();
      break;
    case kLinesCommand:
      // The lines are drawn freely over the whole screen; the snapshot puts
      // the screen back as it was before the command.
      w_.PushScreen();
      LinesCommand();
      w_.PopScreen();
      break;
    case kEditorCommand:
      EditorCommand();
      break;
    case kFilesCommand:
      FilesCommand();
      break;
    case kPrinterCommand:
      PrinterCommand();
      break;
    case kVendarisDocCommand:
      VendarisDocCommand();
      break;
    case kPelkanDocCommand:
      PelkanDocCommand();
      break;
    case kExitCommand:
      ExitCommand();
    default:
      break;
  }
}

void DemoProgram::ExitCommand() {
  w_.SelectWindow(2);
  ImplodeWindow(w_, frame::kDouble);
  w_.SelectWindow(1);
  ImplodeWindow(w_, frame::kDouble);
  // The notice box of slot 31 stays open: it goes with the program.
  pc_.dos.Exit(0);
  throw platform::ProgramExit{0};  // should an Exit ever return
}

void DemoProgram::WaitKey() {
  auto& crt = pc_.crt;
  while (crt.KeyPressed()) crt.ReadKey();
  crt.ReadKey();
  if (crt.KeyPressed()) crt.ReadKey();
}

uint8_t DemoProgram::ReadKeyEvent() {
  uint8_t key = def_.ReadKeyEx();
  if (def_.KeyPressedEx()) key = def_.ReadKeyEx();
  return key;
}

void DemoProgram::KeyNotice(std::string_view first_line, bool through_def) {
  w_.OpenWindow(30, 12, 53, 15, colour::kRed, colour::kYellow + colour::kBlink);
  w_.PutText(2, 2, first_line);
  w_.PutText(2, 3, "Нажмите любую клавишу"_cp);
  ExplodeWindow(w_, frame::kDouble);
  if (through_def)
    ReadKeyEvent();
  else
    WaitKey();
  ImplodeWindow(w_, frame::kDouble);
}

}  // namespace vp::demo

// The demonstration program vpdemo as an object: the three units it is built
// on, started in their fixed order, and the program's own state. Run() paints
// the title screen, plays the window show, builds the main menu and runs the
// command loop; it ends only by throwing platform::ProgramExit (from the exit
// command, from a fatal stop of DEF or from a run-time error), so that a test
// can run the whole program on the headless machine.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <vendaris/input/def.h>
#include <vendaris/input/pelkan.h>
#include <vendaris/input/session.h>
#include <vendaris/platform/dos.h>
#include <vendaris/platform/platform.h>
#include <vendaris/windows/vendaris.h>

namespace vp::demo {

inline constexpr int kEditorLines = 10;
inline constexpr int kMaxDirectoryEntries = 200;
inline constexpr int kFilesPerPage = 14;

// The main menu's commands, numbered as the menu shows them.
enum Command : int16_t {
  kWindowsCommand = 1,
  kLinesCommand,
  kEditorCommand,
  kFilesCommand,
  kPrinterCommand,
  kVendarisDocCommand,
  kPelkanDocCommand,
  kExitCommand,
};

// One entry of the file list: what the list shows of a directory search record.
struct DirectoryEntry {
  uint8_t attr = 0;
  int64_t size = 0;
  std::string name;  // CP866, at most 12 characters
};

// The search attributes of the file list: read-only, hidden, system, volume
// label and archive; every file, no subdirectories.
inline constexpr uint8_t kFileListAttr = 47;

// The entries the file list shows for a search pattern (a directory and a
// mask): the first kMaxDirectoryEntries matches of the directory search, in
// its order. A match after them is looked up but not kept.
std::vector<DirectoryEntry> ListDirectory(platform::Dos& dos, const std::string& pattern);

// The state of one run of the line drawing command, shared by its style menu
// and its number prompts.
struct LinesState {
  std::string text;  // the line editor's buffer of the number prompts
  uint8_t key = ' ';
  uint8_t y1 = 0, y2 = 0, x = 0;  // the vertical line
  uint8_t x1 = 0, x2 = 0, y = 0;  // the horizontal line
  uint8_t style = 179;
  uint8_t menu_column = 10, menu_row = 10;
  bool abandoned = false;
};

class DemoProgram {
 public:
  // Starts DEF, the window package and the menu package, in this order (a Session).
  explicit DemoProgram(platform::Platform pc);
  DemoProgram(const DemoProgram&) = delete;
  DemoProgram& operator=(const DemoProgram&) = delete;

  // The whole program. Never returns: it ends by throwing platform::ProgramExit.
  [[noreturn]] void Run();

  // The units, for the program's entry (DEF's demonstration settings are set
  // before Run) and for tests.
  Def& def() { return def_; }
  Vendaris& windows() { return w_; }
  Pelkan& menus() { return menus_; }

  // For tests and the fuzz targets only: Run() starts without the window show
  // of the title screen. The show takes most of a start-up's time and leaves
  // the screen, the window slots, the menus and DEF as it found them.
  void StartWithoutShowForTesting() { startup_show_ = false; }

  // Program state, for tests.
  int16_t chosen_item() const { return chosen_; }
  uint8_t last_key() const { return last_key_; }
  const std::array<std::string, kEditorLines>& editor_text() const { return editor_text_; }
  const std::vector<DirectoryEntry>& directory() const { return directory_; }
  const std::string& directory_string() const { return directory_string_; }

  // The text of a file list entry: the name padded to 13 characters,
  // " size > ", the size, and blanks up to 33 characters.
  static std::string FileItemText(const DirectoryEntry& entry);

 private:
  // ---- start-up and the command loop
  void TitleScreen();
  void CommandPass();
  void RunCommand(int16_t command);
  [[noreturn]] void ExitCommand();
  // Throws away the keys typed before, waits for one key and reads it whole.
  void WaitKey();
  // Reads one key event through DEF: the character, or the extended code of
  // a special key.
  uint8_t ReadKeyEvent();
  // A blinking notice in a small red window, the first line given, the second
  // "press any key"; one key closes it, read through DEF when through_def,
  // else straight from the keyboard with WaitKey.
  void KeyNotice(std::string_view first_line, bool through_def);

  // ---- the window show
  void StartupShow();
  void WindowsCommand();
  void PlayWindowShow(bool at_startup);

  // ---- line drawing
  void LinesCommand();
  void ChooseLineStyle(LinesState& st, bool vertical);
  void AskNumber(LinesState& st, std::string_view prompt, uint8_t& value);
  // Asks until the value satisfies ok; false when the user gave up with ESC.
  template <typename Ok>
  bool AskUntil(LinesState& st, std::string_view prompt, uint8_t& value, Ok ok);

  // ---- editor and printer
  void EditorCommand();
  void PrinterCommand();

  // ---- file list
  void FilesCommand();
  void ReadDirectory();
  void ShowFileList();

  // ---- document viewer
  void VendarisDocCommand();
  void PelkanDocCommand();
  void ShowDocument(std::string_view name);

  Session session_;
  platform::Platform& pc_ = session_.pc();
  Def& def_ = session_.def();
  Vendaris& w_ = session_.windows();
  Pelkan& menus_ = session_.menus();

  bool startup_show_ = true;
  int16_t chosen_ = kWindowsCommand;
  uint8_t last_key_ = ' ';
  std::array<std::string, kEditorLines> editor_text_;
  std::string directory_string_;
  std::string mask_string_;
  std::vector<DirectoryEntry> directory_;
  platform::TextFile document_;
};

}  // namespace vp::demo

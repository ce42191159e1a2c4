/*
 * Keeps a table of menus, paints their items through the window package and runs the loop that
 * moves a highlight until some other key ends it. A selected number decides which entry the calls
 * work on. NewMenu has to come before AddMenuItem: it stores a first entry without text that
 * carries position, orientation and highlight colour, and later items are placed from the one
 * before them. Selection then redraws from the stored positions and takes its keys from Def.
 */
#include <vendaris/input/pelkan.h>

#include <algorithm>
#include <string>

#include <vendaris/platform/cp866.h>
#include <vendaris/platform/keys.h>
#include <vendaris/windows/internal/checking.h>

namespace vp {

using namespace vp::literals;

Pelkan::Pelkan(Vendaris& windows, Def& def) : w_(windows), def_(def) { InitMenus(); }

void Pelkan::InitMenus() {
  // The window and slot tables keep their old values; they are read only for a non-empty entry,
  // and NewMenu sets them before it fills one.
  for (auto& menu : menus_) menu.clear();
  current_ = 1;
}

std::vector<MenuItem>* Pelkan::Current() {
  if (current_ < 1 || current_ > kMenuCount) return nullptr;
  return &menus_[current_];
}

const std::vector<MenuItem>& Pelkan::items(uint8_t number) const {
  // Static, so the returned reference stays valid for a number outside the table.
  static const std::vector<MenuItem> kNone;
  if (number < 1 || number > kMenuCount) return kNone;
  return menus_[number];
}

// Takes any number; the range is tested later, in Current() and items(), so 0 or 21 is held until
// another menu is selected.
void Pelkan::SelectMenu(uint8_t number) { current_ = number; }

void Pelkan::CheckMenuCall(const char* call, std::string_view text, bool has_text) {
  checking::CallCheck check(w_.pc().checks, call);
  check.Num("menu", current_);
  if (has_text) check.Text(text);
  const std::vector<MenuItem>* menu = Current();
  if (menu == nullptr) {
    check.Fault("there are only menus 1..20: the call is ignored");
  } else if (menu->empty()) {
    check.Fault("menu " + std::to_string(current_) + " was never started with NewMenu" +
                (has_text ? ": the item is not added" : ": the loop ends at once as with ESC"));
  } else {
    const WindowRecord* win = w_.current();
    const uint32_t serial = win != nullptr ? win->serial : 0;
    // Serials decide whether the window is the same; the slot only serves the message. Without a
    // window both sides are 0 and match.
    if (serial != window_of_[current_]) {
      std::string now = "no window";
      if (win != nullptr) now = checking::Describe(*win, w_.current_slot());
      check.Fault("menu " + std::to_string(current_) + " was started in another window (slot " +
                  std::to_string(slot_of_[current_]) + "), but the current window is " + now +
                  (has_text ? ": the item is written into it" : ": the items are shown in it"));
    }
  }
  check.Send();
}

void Pelkan::NewMenu(uint8_t highlight_paper, uint8_t orientation, Coord column, Coord row) {
  std::vector<MenuItem>* menu = Current();
  if (w_.pc().checks.on()) [[unlikely]] {
    checking::CallCheck check(w_.pc().checks, "NewMenu");
    check.Num("menu", current_).Num("highlight_paper", highlight_paper);
    check.Num("orientation", orientation).Pos("column", column).Pos("row", row);
    if (menu == nullptr) check.Fault("there are only menus 1..20: the call is ignored");
    check.Send();
  }
  if (menu == nullptr) return;
  const WindowRecord* win = w_.current();
  window_of_[current_] = win != nullptr ? win->serial : 0;
  slot_of_[current_] = w_.current_slot();
  // A menu the entry still held is replaced (and its items freed with it).
  menu->assign(1, MenuItem{highlight_paper, orientation, column, row, {}});
}

void Pelkan::AddMenuItem(std::string_view text) {
  const std::string item_text(text.substr(0, std::min(text.size(), kMaxText)));
  def_.SetContext("Модуль Pelkar, процедура добавления новой команды меню"_cp);
  if (w_.pc().checks.on()) [[unlikely]]
    CheckMenuCall("AddMenuItem", text, true);

  std::vector<MenuItem>* menu = Current();
  if (menu == nullptr || menu->empty()) return;  // no NewMenu for this entry

  MenuItem& first = menu->front();
  // Empty text marks the entry made by NewMenu, so the first item fills it at the given position
  // instead of adding a second entry.
  if (first.text.empty()) {
    first.text = item_text;
    w_.PutText(first.column, first.row, first.text);
    return;
  }

  const MenuItem& last = menu->back();
  MenuItem item{last.highlight_paper, last.orientation, last.column, last.row, item_text};
  if (last.orientation == 0) {
    // One blank column between two items of a row; 8-bit arithmetic.
    const size_t column = last.column + last.text.size() + 1;
    if (w_.pc().checks.on() && column > 0xFF) [[unlikely]]
      checking::CallCheck(w_.pc().checks, "AddMenuItem")
          .Num("menu", current_)
          .Text(text)
          .Fault("the item's column " + std::to_string(column) +
                 " does not fit in 8 bits and wraps round to " + std::to_string(column & 0xFF))
          .Send();
    // An item of 4 characters at column 10 puts the next at 15; one of 10 at column 250 gives 261,
    // stored as 5.
    item.column = static_cast<uint8_t>(column);
  } else {
    item.row = static_cast<uint8_t>(last.row + 1);
  }
  // The new item is complete before this call, which may move the vector's storage and leave first
  // and last dangling.
  menu->push_back(item);
  w_.PutText(item.column, item.row, item.text);
}

void Pelkan::DisposeMenu() {
  std::vector<MenuItem>* menu = Current();
  if (menu != nullptr) menu->clear();
}

// Gives 1 right after NewMenu, before any text was added, and 0 for a number outside the table.
int16_t Pelkan::MenuItemCount() const { return static_cast<int16_t>(items(current_).size()); }

void Pelkan::MenuSelect(int16_t& index, uint8_t& key) {
  bool extended = false;
  Select(index, key, extended);
}

MenuChoice Pelkan::MenuSelect(int16_t start) {
  MenuChoice choice{start, 0, false, {}};
  Select(choice.index, choice.key, choice.extended);
  const std::vector<MenuItem>& menu = items(current_);
  // The index is 0 when the menu was empty, and text then stays empty.
  if (choice.index >= 1 && static_cast<size_t>(choice.index) <= menu.size())
    choice.text = menu[static_cast<size_t>(choice.index - 1)].text;
  return choice;
}

void Pelkan::Select(int16_t& index, uint8_t& key, bool& extended) {
  if (w_.pc().checks.on()) [[unlikely]]
    CheckMenuCall("MenuSelect", {}, false);
  key = ' ';
  extended = false;
  const std::vector<MenuItem>* menu = Current();
  if (menu == nullptr || menu->empty()) {
    // Nothing to choose from: end at once as if ESC had been pressed.
    index = 0;
    key = keys::kEsc;
    return;
  }
  const int16_t count = MenuItemCount();
  // The menu has at least one item here, so both clamps together leave index within 1..count: with
  // 3 items, 9 becomes 3 and -2 becomes 1.
  if (count < index) index = count;
  if (index < 1) index = 1;

  // Every orientation but 0 is a column, as AddMenuItem lays it out.
  const bool vertical = menu->front().orientation != 0;
  const uint8_t back_key = vertical ? keys::kUp : keys::kLeft;
  const uint8_t next_key = vertical ? keys::kDown : keys::kRight;

  do {
    const MenuItem& item = (*menu)[static_cast<size_t>(index - 1)];
    // Selecting the window again before and after the highlight keeps its paper from reaching
    // later output, including the redraw at the end of the pass.
    w_.SelectWindow(0);
    w_.SetPaper(item.highlight_paper);
    w_.ShowText(item.column, item.row, item.text);
    w_.SelectWindow(0);

    // A special key is seen by its extended code.
    key = def_.ReadKeyEx();
    extended = def_.KeyPressedEx();
    if (extended) key = def_.ReadKeyEx();

    if (key == back_key) {
      --index;
      // The highlight wraps at both ends: with 3 items, back from 1 gives 3 and next from 3 gives
      // 1.
      if (index < 1) index = count;
    } else if (key == next_key) {
      ++index;
      if (index > count) index = 1;
    }
    // item still refers to the entry highlighted in this pass, although index may have moved, so
    // this removes the old highlight before the next is drawn or the loop ends.
    w_.ShowText(item.column, item.row, item.text);
  } while (key == ' ' || key == back_key || key == next_key);
}

}  // namespace vp

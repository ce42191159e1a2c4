#include <vendaris/input/pelkan.h>

#include <algorithm>

#include <vendaris/platform/cp866.h>
#include <vendaris/platform/keys.h>

namespace vp {

using namespace vp::literals;

Pelkan::Pelkan(Vendaris& windows, Def& def) : w_(windows), def_(def) { InitMenus(); }

void Pelkan::InitMenus() {
  for (auto& menu : menus_) menu.clear();
  current_ = 1;
}

std::vector<MenuItem>* Pelkan::Current() {
  if (current_ < 1 || current_ > kMenuCount) return nullptr;
  return &menus_[current_];
}

const std::vector<MenuItem>& Pelkan::items(uint8_t number) const {
  static const std::vector<MenuItem> kNone;
  if (number < 1 || number > kMenuCount) return kNone;
  return menus_[number];
}

void Pelkan::SelectMenu(uint8_t number) { current_ = number; }

void Pelkan::NewMenu(uint8_t highlight_paper, uint8_t orientation, uint8_t column, uint8_t row) {
  std::vector<MenuItem>* menu = Current();
  if (menu == nullptr) return;
  // A menu the entry still held is replaced (and its items freed with it).
  menu->assign(1, MenuItem{highlight_paper, orientation, column, row, {}});
}

void Pelkan::AddMenuItem(std::string_view text) {
  const std::string item_text(text.substr(0, std::min(text.size(), kMaxText)));
  def_.SetContext("Модуль Pelkar, процедура добавления новой команды меню"_cp);

  std::vector<MenuItem>* menu = Current();
  if (menu == nullptr || menu->empty()) return;  // no NewMenu for this entry

  MenuItem& first = menu->front();
  if (first.text.empty()) {
    first.text = item_text;
    w_.PutText(first.column, first.row, first.text);
    return;
  }

  const MenuItem& last = menu->back();
  MenuItem item{last.highlight_paper, last.orientation, last.column, last.row, item_text};
  if (last.orientation == 0) {
    // One blank column between two items of a row; 8-bit arithmetic.
    item.column = static_cast<uint8_t>(last.column + last.text.size() + 1);
  } else {
    item.row = static_cast<uint8_t>(last.row + 1);
  }
  menu->push_back(item);
  w_.PutText(item.column, item.row, item.text);
}

void Pelkan::DisposeMenu() {
  std::vector<MenuItem>* menu = Current();
  if (menu != nullptr) menu->clear();
}

int16_t Pelkan::MenuItemCount() const { return static_cast<int16_t>(items(current_).size()); }

void Pelkan::MenuSelect(int16_t& index, uint8_t& key) {
  key = ' ';
  const std::vector<MenuItem>* menu = Current();
  if (menu == nullptr || menu->empty()) {
    // Nothing to choose from: end at once as if ESC had been pressed.
    index = 0;
    key = keys::kEsc;
    return;
  }
  const int16_t count = MenuItemCount();
  if (count < index) index = count;
  if (index < 1) index = 1;

  // Every orientation but 0 is a column, as AddMenuItem lays it out.
  const bool vertical = menu->front().orientation != 0;
  const uint8_t back_key = vertical ? keys::kUp : keys::kLeft;
  const uint8_t next_key = vertical ? keys::kDown : keys::kRight;

  do {
    const MenuItem& item = (*menu)[static_cast<size_t>(index - 1)];
    w_.SelectWindow(0);
    w_.SetPaper(item.highlight_paper);
    w_.ShowText(item.column, item.row, item.text);
    w_.SelectWindow(0);

    // A special key is seen by its extended code.
    key = def_.ReadKeyEx();
    if (def_.KeyPressedEx()) key = def_.ReadKeyEx();

    if (key == back_key) {
      --index;
      if (index < 1) index = count;
    } else if (key == next_key) {
      ++index;
      if (index > count) index = 1;
    }
    w_.ShowText(item.column, item.row, item.text);
  } while (key == ' ' || key == back_key || key == next_key);
}

}  // namespace vp

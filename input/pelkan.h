// The menu package Pelkan: up to 20 numbered menus of items placed in the
// current window in one row or one column, and the selection loop.
#pragma once
#pragma GCC visibility push(default)  // the library's API: exported (popped at the end)

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <vendaris/input/def.h>
#include <vendaris/windows/vendaris.h>

namespace vp {

struct MenuItem {
  uint8_t highlight_paper = 0;
  uint8_t orientation = 0;  // 0 horizontal, otherwise vertical
  uint8_t column = 1;
  uint8_t row = 1;
  std::string text;  // CP866, at most 79 characters
};

inline constexpr int kMenuCount = 20;

// What MenuSelect answers: the item highlighted when the loop ended (1-based)
// and the key that ended it (13 Enter, 27 ESC, or an extended code).
struct MenuChoice {
  int16_t index = 0;
  uint8_t key = 0;
};

class Pelkan {
 public:
  // Runs InitMenus.
  Pelkan(Vendaris& windows, Def& def);

  void InitMenus();
  void SelectMenu(uint8_t number);
  void NewMenu(uint8_t highlight_paper, uint8_t orientation, uint8_t column, uint8_t row);
  void AddMenuItem(std::string_view text);
  void DisposeMenu();
  int16_t MenuItemCount() const;
  // The selection loop on the current menu: index names the item to
  // highlight first and receives the one highlighted at the end; key receives
  // the key that ended the loop.
  void MenuSelect(int16_t& index, uint8_t& key);
  // The same, starting on item `start`, with both answers in one value.
  MenuChoice MenuSelect(int16_t start) {
    MenuChoice choice{start, 0};
    MenuSelect(choice.index, choice.key);
    return choice;
  }

  uint8_t current_menu() const { return current_; }
  // The items of a menu (empty when its entry is empty), for clients and tests.
  const std::vector<MenuItem>& items(uint8_t number) const;

 private:
  Vendaris& w_;
  Def& def_;
  // Menus 1..20 (index 0 unused); an empty vector is an empty table entry.
  std::array<std::vector<MenuItem>, kMenuCount + 1> menus_;
  uint8_t current_ = 1;

  // The current menu's table entry, or nullptr for a number outside 1..20.
  std::vector<MenuItem>* Current();
};

}  // namespace vp

#pragma GCC visibility pop

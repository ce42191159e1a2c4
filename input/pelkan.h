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
// and the key that ended it (13 Enter, 27 ESC, a character, or an extended
// code). The loop sees a special key by its extended code alone, so a typed
// 'S' (83) and Del (0, 83) both end it with key 83: extended tells them apart.
// text is the chosen item's text (CP866), empty when the menu has no items.
struct MenuChoice {
  int16_t index = 0;
  uint8_t key = 0;
  bool extended = false;  // key is the extended code of a special key
  std::string text;
};

class Pelkan {
 public:
  // Runs InitMenus.
  Pelkan(Vendaris& windows, Def& def);

  void InitMenus();
  void SelectMenu(uint8_t number);
  // The menu belongs to the window current when it is started: with checking
  // on, AddMenuItem and MenuSelect report a call made while another window
  // is current (the items would be written or highlighted in that one).
  void NewMenu(uint8_t highlight_paper, uint8_t orientation, Coord column, Coord row);
  void AddMenuItem(std::string_view text);
  void DisposeMenu();
  int16_t MenuItemCount() const;
  // The selection loop on the current menu: index names the item to
  // highlight first and receives the one highlighted at the end; key receives
  // the key that ended the loop. On return no item is highlighted any more:
  // the last one is shown again in the window's colours.
  void MenuSelect(int16_t& index, uint8_t& key);
  // The same, starting on item `start`, with every answer in one value: the
  // item, the key, whether it was a special key and the item's text.
  MenuChoice MenuSelect(int16_t start);

  uint8_t current_menu() const { return current_; }
  // The items of a menu (empty when its entry is empty), for clients and tests.
  const std::vector<MenuItem>& items(uint8_t number) const;

 private:
  Vendaris& w_;
  Def& def_;
  // Menus 1..20 (index 0 unused); an empty vector is an empty table entry.
  std::array<std::vector<MenuItem>, kMenuCount + 1> menus_;
  // The window (WindowRecord::serial, 0 none) and slot each menu was started in.
  std::array<uint32_t, kMenuCount + 1> window_of_{};
  std::array<uint8_t, kMenuCount + 1> slot_of_{};
  uint8_t current_ = 1;

  // The current menu's table entry, or nullptr for a number outside 1..20.
  std::vector<MenuItem>* Current();
  // The selection loop; extended receives whether the ending key was special.
  void Select(int16_t& index, uint8_t& key, bool& extended);
  // With checking on: the faults of a call on the current menu (a number
  // outside 1..20, an entry never started, another window current).
  void CheckMenuCall(const char* call, std::string_view text, bool has_text);
};

}  // namespace vp

#pragma GCC visibility pop

// The line editor: one text field of fixed width on a row of the current
// window, with insert and overwrite, filters and Latin-to-Cyrillic input. Its
// settings are held by the window package (Vendaris::editor).
#pragma once
#pragma GCC visibility push(default)  // the library's API: exported (popped at the end)

#include <cstdint>
#include <string>
#include <utility>

#include <vendaris/input/def.h>
#include <vendaris/windows/vendaris.h>

namespace vp {

// Edits text (CP866) at (column, row) of the text window, max_length wide;
// key receives the key that ended the edit.
void EditLine(Vendaris& w, Def& def, Coord column, Coord row, uint8_t& key, uint8_t max_length,
              std::string& text);

// What EditLine answers: the edited text and the key that ended the edit.
struct EditResult {
  std::string text;
  uint8_t key = 0;
};

// The same, starting from `text`, with both answers in one value.
inline EditResult EditLine(Vendaris& w, Def& def, Coord column, Coord row, uint8_t max_length,
                           std::string text = {}) {
  EditResult result{std::move(text), 0};
  EditLine(w, def, column, row, result.key, max_length, result.text);
  return result;
}

}  // namespace vp

#pragma GCC visibility pop

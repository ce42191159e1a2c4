// The line editor: one text field of fixed width on a row of the current
// window, with insert and overwrite, filters and Latin-to-Cyrillic input. Its
// settings are held by the window package (Vendaris::editor).
#pragma once

#include <cstdint>
#include <string>

#include <vendaris/input/def.h>
#include <vendaris/windows/vendaris.h>

namespace vp {

// Edits text (CP866) at (column, row) of the text window, max_length wide;
// key receives the key that ended the edit.
void EditLine(Vendaris& w, Def& def, uint8_t column, uint8_t row, uint8_t& key, uint8_t max_length,
              std::string& text);

}  // namespace vp

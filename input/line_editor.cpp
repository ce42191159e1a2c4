#include <vendaris/input/line_editor.h>

#include <algorithm>

#include <vendaris/input/layout.h>
#include <vendaris/platform/keys.h>
#include <vendaris/platform/names.h>
#include <vendaris/windows/internal/checking.h>

namespace vp {
namespace {

using keys::kBackspace;  // Ctrl-H
using keys::kCtrlEnter;
using keys::kEnter;
using keys::kEsc;
// The editing keys, as the Ctrl letters the special keys are turned into.
constexpr uint8_t kToggleInsert = keys::kCtrlA;  // Ctrl-A, Ins
constexpr uint8_t kDelete = keys::kCtrlG;        // Ctrl-G, Del
constexpr uint8_t kRight = keys::kCtrlD;         // Ctrl-D, →
constexpr uint8_t kLeft = keys::kCtrlS;          // Ctrl-S, ←
constexpr uint8_t kToLength = keys::kCtrlF;      // Ctrl-F

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// The InputMode filter: whether key is accepted, and the character entered.
bool Accept(uint8_t input_mode, uint8_t key, uint8_t& ch) {
  ch = key;
  switch (input_mode) {
    case input_mode::kAny:
      return true;
    case input_mode::kDigits:
      return IsDigit(key);
    case input_mode::kNumber:
      return IsDigit(key) || key == '+' || key == '-' || key == '.' || key == 'E' || key == 'e';
    case input_mode::kSignedDigits:
      return IsDigit(key) || key == '+' || key == '-';
    case input_mode::kCyrillicUpper:
      ch = ToCyrillicUpper(key);
      return ch != 0;
    case input_mode::kCyrillic:
      ch = ToCyrillic(key);
      return ch != 0;
    default:  // input_mode::kNoCharacters and above
      return false;
  }
}

}  // namespace

void EditLine(Vendaris& w, Def& def, Coord column, Coord row, uint8_t& key, uint8_t max_length,
              std::string& text) {
  if (w.pc().checks.on()) [[unlikely]]
    checking::CheckPositions(w.pc().checks, "EditLine", {{"column", column}, {"row", row}});
  EditorSettings& s = w.editor;
  platform::ScreenUnit& crt = w.pc().crt;

  // Texts live in strings of at most 79 characters; so does the field.
  const size_t max = std::min<size_t>(max_length, kMaxText);
  if (text.size() > kMaxText) text.resize(kMaxText);
  const std::string blank(max, ' ');
  uint8_t pos = 1;  // 1-based; length + 1 stands just after the text

  // Shows the field in the window's colours, hides the cursor again and
  // returns the text without its trailing blanks.
  auto finish = [&] {
    w.SelectWindow(0);
    w.ShowText(column, row, blank);
    w.ShowText(column, row, text);
    while (!text.empty() && text.back() == ' ') text.pop_back();
  };

  for (;;) {
    if (s.field_colouring) {
      if (s.replace_on_first_key) {
        w.SetPaper(s.replace_paper);
        w.SetInk(s.replace_ink);
      } else {
        w.SetPaper(s.field_paper);
        w.SetInk(s.field_ink);
      }
      w.ShowText(column, row, blank);
    }
    if (text.size() > max) text.resize(max);
    if (pos > max) pos = static_cast<uint8_t>(text.size());

    w.ShowText(column, row, text);
    for (size_t i = text.size(); i < max; ++i)
      w.ShowText(static_cast<uint8_t>(column + i), row, " ");
    crt.GotoXY(static_cast<uint8_t>(column + pos - 1), row);

    // A character with another one waiting right behind it is a special key;
    // the second one is its extended code. Four of them are editing keys,
    // every other ends the edit.
    key = def.ReadKeyEx();
    if (def.KeyPressedEx()) {
      const uint8_t ext = def.ReadKeyEx();
      switch (ext) {
        case keys::kLeft:
          key = kLeft;
          break;
        case keys::kRight:
          key = kRight;
          break;
        case keys::kDel:
          key = kDelete;
          break;
        case keys::kIns:
          key = kToggleInsert;
          break;
        default:
          key = ext;
          finish();
          return;
      }
    }

    const size_t len = text.size();
    switch (key) {
      case kEnter:
      case kCtrlEnter:
      case kEsc:
        finish();
        return;
      case kToggleInsert:
        s.insert_mode = !s.insert_mode;
        break;
      case kBackspace:
        // On position 1 this deletes the character under the cursor.
        if (pos > 1) {
          --pos;
          text.erase(pos - 1u, 1);
        } else if (pos == 1 && !text.empty()) {
          text.erase(0, 1);
        }
        break;
      case kDelete:
        if (!text.empty() && pos >= 1 && pos <= len) text.erase(pos - 1u, 1);
        break;
      case kRight:
        if (pos < len) {
          ++pos;
        } else if (max > len) {
          pos = static_cast<uint8_t>(len + 1);
        }
        break;
      case kLeft:
        if (pos != 1) {
          --pos;  // from 0 this wraps, and the next pass brings it back
        } else {
          key = keys::kLeft;  // the extended code of ←
          finish();
          return;
        }
        break;
      case kToLength:
        // Onto the last character, not after it; 0 for an empty text.
        pos = static_cast<uint8_t>(len);
        break;
      default: {
        uint8_t ch = 0;
        if (!Accept(s.input_mode, key, ch)) break;
        if (s.replace_on_first_key) {
          text.clear();
          pos = 1;
        }
        if (s.insert_mode) {
          if (pos > text.size()) {
            text.push_back(static_cast<char>(ch));
            if (pos < max) ++pos;
          } else {
            // A full field loses its last character to make room.
            if (text.size() == max && !text.empty()) text.pop_back();
            const size_t at = pos == 0 ? 0 : pos - 1u;
            text.insert(at, 1, static_cast<char>(ch));
            if (text.size() > kMaxText) text.resize(kMaxText);
            ++pos;  // may pass the field's end; the next pass brings it back
          }
        } else {
          // Position 0 (after Ctrl-F on an empty text) overwrites as position 1.
          if (pos == 0) pos = 1;
          if (pos > text.size()) {
            text.push_back(static_cast<char>(ch));
            if (text.size() > kMaxText) text.resize(kMaxText);
          } else {
            text[pos - 1u] = static_cast<char>(ch);
          }
          if (pos < max) ++pos;
        }
        break;
      }
    }
    s.replace_on_first_key = false;
  }
}

}  // namespace vp

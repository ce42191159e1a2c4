#include <vendaris/machines/web/internal/key_map.h>

#include <array>
#include <cstdint>

#include <vendaris/platform/cp866.h>
#include <vendaris/platform/keys.h>

namespace vp::platform::web {

namespace {

struct SpecialKey {
  std::string_view name;
  uint8_t plain;
  uint8_t ctrl;  // 0: Ctrl gives the plain code
};

// Extended codes of the cursor and editing keys, plain and with Ctrl (Shift
// gives the plain code on the PC, as it does here).
constexpr std::array<SpecialKey, 10> kSpecialKeys = {{
    {"ArrowUp", keys::kUp, 141},
    {"ArrowDown", keys::kDown, 145},
    {"ArrowLeft", keys::kLeft, 115},
    {"ArrowRight", keys::kRight, 116},
    {"PageUp", keys::kPgUp, 132},
    {"PageDown", keys::kPgDn, 118},
    {"Home", keys::kHome, 119},
    {"End", keys::kEnd, 117},
    {"Insert", keys::kIns, 146},
    {"Delete", keys::kDel, 147},
}};

constexpr KeyVerdict Take(uint8_t ch) { return {true, KeyEvent{ch, 0}}; }
constexpr KeyVerdict TakeSpecial(uint8_t ext) { return {true, KeyEvent{0, ext}}; }
constexpr KeyVerdict Leave() { return {false, std::nullopt}; }

// "F1" to "F12" as 1..12, else 0.
int FunctionKeyNumber(std::string_view key) {
  if (key.size() < 2 || key.size() > 3 || key[0] != 'F') return 0;
  int n = 0;
  for (const char c : key.substr(1)) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n >= 1 && n <= 12 ? n : 0;
}

// The letter of a "KeyA".."KeyZ" code, or 0.
char LetterOfCode(std::string_view code) {
  if (code.size() != 4 || code.substr(0, 3) != "Key") return 0;
  const char c = code[3];
  return c >= 'A' && c <= 'Z' ? c : 0;
}

// The one character a printable key gives, or nothing when key names a key
// ("Shift", "Dead", "Unidentified", ...).
std::optional<char32_t> SingleCharacter(std::string_view key) {
  if (key.empty()) return std::nullopt;
  size_t i = 0;
  const char32_t cp = detail::DecodeUtf8(key, i);
  if (i != key.size()) return std::nullopt;
  return cp;
}

}  // namespace

KeyVerdict MapBrowserKey(const BrowserKey& k) {
  if (k.meta) return Leave();
  const bool alt_gr = k.ctrl && k.alt;  // how AltGr reaches the page on Windows layouts
  if (k.alt && !alt_gr) return Leave();

  // The browser's own keys.
  if (k.key == "F5" || k.key == "F11" || k.key == "F12") return Leave();
  if (k.key == "Insert" && k.shift) return Leave();  // the browser's paste
  if (k.ctrl && !alt_gr) {
    if (k.shift || k.key == "Tab") return Leave();
    if (k.key == "+" || k.key == "-" || k.key == "=" || k.key == "0" || k.code == "Minus" ||
        k.code == "Equal" || k.code == "Digit0" || k.code == "NumpadAdd" ||
        k.code == "NumpadSubtract" || k.code == "Numpad0")
      return Leave();
  }

  if (const int f = FunctionKeyNumber(k.key); f != 0) {
    if (f > 10) return Leave();
    if (k.ctrl) return TakeSpecial(static_cast<uint8_t>(94 + f - 1));
    if (k.shift) return TakeSpecial(keys::ShiftF(f));
    return TakeSpecial(keys::F(f));
  }
  for (const SpecialKey& s : kSpecialKeys) {
    if (k.key != s.name) continue;
    return TakeSpecial(k.ctrl && s.ctrl != 0 ? s.ctrl : s.plain);
  }
  if (k.key == "Enter") return Take(keys::kEnter);
  if (k.key == "Escape") return Take(keys::kEsc);
  if (k.key == "Backspace") return Take(keys::kBackspace);
  if (k.key == "Tab") return k.shift ? TakeSpecial(15) : Take(keys::kTab);

  if (k.ctrl && !alt_gr) {
    const char letter = LetterOfCode(k.code);
    if (letter == 0) return Leave();
    if (letter == 'W' || letter == 'N' || letter == 'T') return Leave();
    return Take(static_cast<uint8_t>(keys::kCtrlA + (letter - 'A')));
  }

  const std::optional<char32_t> cp = SingleCharacter(k.key);
  if (!cp) return Leave();
  if (*cp < 0x20 || *cp == 0x7F) return Leave();
  const std::optional<uint8_t> code = Cp866FromUnicode(*cp);
  if (!code) return {true, std::nullopt};
  return Take(*code);
}

}  // namespace vp::platform::web

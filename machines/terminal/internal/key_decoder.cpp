#include <vendaris/machines/terminal/internal/key_decoder.h>

#include <array>
#include <optional>
#include <string_view>

#include <vendaris/platform/cp866.h>
#include <vendaris/platform/keys.h>

// Only the KEY_* constants are needed here.
#define NCURSES_NOMACROS 1
#define NCURSES_WIDECHAR 1
#include <curses.h>

namespace vp::platform::terminal {
namespace {

// The cursor and editing keys, in the order of the tables below.
enum Cursor : int { kUp, kDown, kLeft, kRight, kHome, kEnd, kPgUp, kPgDn, kIns, kDel, kCursorKeys };
enum Modifier : int { kPlain, kShift, kAlt, kCtrl, kModifiers };

// Extended codes of the cursor keys: plain (Shift gives the same), Ctrl, Alt.
constexpr std::array<uint8_t, kCursorKeys> kPlainCodes = {72, 80, 75, 77, 71, 79, 73, 81, 82, 83};
constexpr std::array<uint8_t, kCursorKeys> kCtrlCodes = {141, 145, 115, 116, 119,
                                                         117, 132, 118, 146, 147};
constexpr std::array<uint8_t, kCursorKeys> kAltCodes = {152, 160, 155, 157, 151,
                                                        159, 153, 161, 162, 163};

uint8_t CursorCode(int key, int modifier) {
  const auto k = static_cast<size_t>(key);
  switch (modifier) {
    case kAlt:
      return kAltCodes[k];
    case kCtrl:
      return kCtrlCodes[k];
    default:
      return kPlainCodes[k];
  }
}

// F1-F12 with a modifier: F1-F10 59-68, Shift 84-93, Ctrl 94-103, Alt 104-113;
// F11/F12 133/134, Shift 135/136, Ctrl 137/138, Alt 139/140.
uint8_t FunctionCode(int f, int modifier) {
  static constexpr std::array<int, kModifiers> kLow = {keys::kF1, keys::kShiftF1, 104, 94};
  static constexpr std::array<int, kModifiers> kHigh = {133, 135, 139, 137};
  const auto m = static_cast<size_t>(modifier);
  return static_cast<uint8_t>(f <= 10 ? kLow[m] + f - 1 : kHigh[m] + f - 11);
}

// ncurses numbers the function keys F1-F12 plain, F13-F24 with Shift, F25-F36
// with Ctrl, F37-F48 with Ctrl and Shift, F49-F60 with Alt, F61-F63 with Alt
// and Shift.
std::optional<uint8_t> FunctionKey(int n, bool alt_prefix) {
  if (n < 1 || n > 63) return std::nullopt;
  const int f = (n - 1) % 12 + 1;
  int modifier = kPlain;
  switch ((n - 1) / 12) {
    case 0:
      modifier = kPlain;
      break;
    case 1:
      modifier = kShift;
      break;
    case 2:
    case 3:
      modifier = kCtrl;
      break;
    default:
      modifier = kAlt;
      break;
  }
  if (alt_prefix) modifier = kAlt;
  return FunctionCode(f, modifier);
}

struct CursorKey {
  int key;
  int modifier;
};

// The standard ncurses codes of the cursor and editing keys (keypad keys and
// the shifted forms that terminfo names included).
std::optional<CursorKey> StandardCursorKey(uint32_t code) {
  switch (code) {
    case KEY_UP:
      return CursorKey{kUp, kPlain};
    case KEY_DOWN:
      return CursorKey{kDown, kPlain};
    case KEY_LEFT:
      return CursorKey{kLeft, kPlain};
    case KEY_RIGHT:
      return CursorKey{kRight, kPlain};
    case KEY_HOME:
    case KEY_A1:
    case KEY_FIND:
      return CursorKey{kHome, kPlain};
    case KEY_END:
    case KEY_C1:
    case KEY_SELECT:
      return CursorKey{kEnd, kPlain};
    case KEY_PPAGE:
    case KEY_A3:
      return CursorKey{kPgUp, kPlain};
    case KEY_NPAGE:
    case KEY_C3:
      return CursorKey{kPgDn, kPlain};
    case KEY_IC:
      return CursorKey{kIns, kPlain};
    case KEY_DC:
      return CursorKey{kDel, kPlain};
    case KEY_SR:
      return CursorKey{kUp, kShift};
    case KEY_SF:
      return CursorKey{kDown, kShift};
    case KEY_SLEFT:
      return CursorKey{kLeft, kShift};
    case KEY_SRIGHT:
      return CursorKey{kRight, kShift};
    case KEY_SHOME:
      return CursorKey{kHome, kShift};
    case KEY_SEND:
      return CursorKey{kEnd, kShift};
    case KEY_SPREVIOUS:
      return CursorKey{kPgUp, kShift};
    case KEY_SNEXT:
      return CursorKey{kPgDn, kShift};
    case KEY_SIC:
      return CursorKey{kIns, kShift};
    case KEY_SDC:
      return CursorKey{kDel, kShift};
    default:
      return std::nullopt;
  }
}

// Names of the run-time keys of terminfo's extended capabilities: "kUP5" is
// Ctrl-Up (xterm's modifier numbers: 2 Shift, 3 Alt, 4 Shift-Alt, 5 Ctrl,
// 6 Ctrl-Shift, 7 Ctrl-Alt, 8 all three); "kUP" alone is Shift-Up.
std::optional<CursorKey> NamedCursorKey(std::string_view name) {
  static constexpr std::array<std::string_view, kCursorKeys> kNames = {
      "kUP", "kDN", "kLFT", "kRIT", "kHOM", "kEND", "kPRV", "kNXT", "kIC", "kDC"};
  for (size_t k = 0; k < kNames.size(); ++k) {
    if (!name.starts_with(kNames[k])) continue;
    const std::string_view rest = name.substr(kNames[k].size());
    if (rest.empty()) return CursorKey{static_cast<int>(k), kShift};
    if (rest.size() != 1) return std::nullopt;
    switch (rest[0]) {
      case '2':
        return CursorKey{static_cast<int>(k), kShift};
      case '3':
      case '4':
        return CursorKey{static_cast<int>(k), kAlt};
      case '5':
      case '6':
      case '7':
      case '8':
        return CursorKey{static_cast<int>(k), kCtrl};
      default:
        return std::nullopt;
    }
  }
  return std::nullopt;
}

std::optional<CursorKey> FallbackCursorKey(uint32_t code) {
  const auto base = static_cast<uint32_t>(kFallbackCodeBase);
  if (code < base || code >= base + kModifiers * 16) return std::nullopt;
  const int key = static_cast<int>((code - base) % 16);
  const int modifier = static_cast<int>((code - base) / 16);
  if (key >= kCursorKeys) return std::nullopt;
  return CursorKey{key, modifier};
}

DecodedKey Special(uint8_t ext) { return {KeyEvent{0, ext}, false}; }
DecodedKey Plain(uint8_t ch) { return {KeyEvent{ch, 0}, false}; }

// A key code; with the Alt prefix its Alt code where the PC has one.
std::vector<DecodedKey> DecodeKeyCode(const TermInput& item, bool alt_prefix) {
  const uint32_t code = item.value;
  if (code >= KEY_F(1) && code <= KEY_F(63)) {
    if (auto ext = FunctionKey(static_cast<int>(code - KEY_F0), alt_prefix)) return {Special(*ext)};
    return {};
  }
  std::optional<CursorKey> cursor = StandardCursorKey(code);
  if (!cursor) cursor = FallbackCursorKey(code);
  if (!cursor && !item.name.empty()) cursor = NamedCursorKey(item.name);
  if (cursor) {
    const int modifier = alt_prefix ? kAlt : cursor->modifier;
    return {Special(CursorCode(cursor->key, modifier))};
  }
  switch (code) {
    case KEY_BACKSPACE:
      return {alt_prefix ? Special(14) : Plain(keys::kBackspace)};
    case KEY_ENTER:
      return {alt_prefix ? Special(28) : Plain(keys::kEnter)};
    case KEY_BTAB:
      return {Special(15)};
    case KEY_B2:
      return {Special(76)};
    default:
      return {};
  }
}

// The PC's Alt codes of the main block: Alt-letter gives the letter key's scan code.
std::optional<uint8_t> AltCode(uint32_t cp) {
  static constexpr std::string_view kRows[] = {"qwertyuiop[]", "asdfghjkl;'`", "\\zxcvbnm,./"};
  static constexpr int kFirstScan[] = {16, 30, 43};
  if (cp >= 'A' && cp <= 'Z') cp = cp - 'A' + 'a';
  if (cp >= '1' && cp <= '9') return static_cast<uint8_t>(120 + cp - '1');
  switch (cp) {
    case '0':
      return uint8_t{129};
    case '-':
      return uint8_t{130};
    case '=':
      return uint8_t{131};
    case 8:
    case 127:
      return uint8_t{14};
    case 9:
      return uint8_t{165};
    case 13:
      return uint8_t{28};
    default:
      break;
  }
  if (cp < 0x20 || cp >= 0x7F) return std::nullopt;
  for (size_t r = 0; r < 3; ++r) {
    const size_t at = kRows[r].find(static_cast<char>(cp));
    if (at != std::string_view::npos)
      return static_cast<uint8_t>(kFirstScan[r] + static_cast<int>(at));
  }
  return std::nullopt;
}

std::vector<DecodedKey> DecodeChar(uint32_t cp) {
  if (cp == 26) return {DecodedKey{{}, true}};
  if (cp == 0) return {Special(3)};                 // Ctrl-@ (Ctrl-Space)
  if (cp == 127) return {Plain(keys::kBackspace)};  // most terminals send DEL for Backspace
  if (cp < 128) return {Plain(static_cast<uint8_t>(cp))};
  // Letters and signs of code page 866; never one of its control-code glyphs
  // (a pasted arrow must not become ESC or Ctrl-Z).
  const std::optional<uint8_t> code = Cp866FromUnicode(static_cast<char32_t>(cp));
  if (code && *code >= 0x80) return {Plain(*code)};
  return {};
}

bool IsChar(const TermInput& item, uint32_t cp) { return !item.is_key && item.value == cp; }

}  // namespace

std::vector<DecodedKey> DecodeOne(const TermInput& item) {
  return item.is_key ? DecodeKeyCode(item, false) : DecodeChar(item.value);
}

std::vector<DecodedKey> DecodeBurst(std::span<const TermInput> burst) {
  std::vector<DecodedKey> out;
  auto append = [&out](std::vector<DecodedKey> keys) {
    out.insert(out.end(), keys.begin(), keys.end());
  };
  size_t i = 0;
  while (i < burst.size()) {
    const TermInput& item = burst[i];
    if (!IsChar(item, 27) || i + 1 == burst.size() || IsChar(burst[i + 1], 27)) {
      append(DecodeOne(item));
      ++i;
      continue;
    }
    // ESC with more behind it in the same burst: the Alt prefix or the start
    // of a control sequence that the terminal's decoder did not know.
    const TermInput& next = burst[i + 1];
    i += 2;
    if (next.is_key) {
      append(DecodeKeyCode(next, true));
      continue;
    }
    const bool csi = next.value == '[';
    const bool ss3 = next.value == 'O';
    if ((csi || ss3) && i < burst.size() && !burst[i].is_key) {
      if (csi) {  // parameter and intermediate bytes, then the final byte
        while (i < burst.size() && !burst[i].is_key && burst[i].value >= 0x20 &&
               burst[i].value <= 0x3F)
          ++i;
      }
      if (i < burst.size() && !burst[i].is_key && burst[i].value >= 0x40 && burst[i].value <= 0x7E)
        ++i;
      continue;
    }
    if (auto alt = AltCode(next.value)) out.push_back(Special(*alt));
  }
  return out;
}

const std::vector<FallbackKey>& FallbackKeys() {
  static const std::vector<FallbackKey> keys = [] {
    std::vector<FallbackKey> k;
    const std::string esc = "\x1b";
    auto cursor = [](int key, int modifier) { return kFallbackCodeBase + modifier * 16 + key; };
    // Plain cursor and editing keys in their normal and application forms.
    const char* arrows = "ABDC";  // up, down, left, right in the order of Cursor
    for (int d = 0; d < 4; ++d) {
      k.push_back({esc + "[" + arrows[d], cursor(d, kPlain)});
      k.push_back({esc + "O" + arrows[d], cursor(d, kPlain)});
    }
    for (const char* s : {"[H", "OH", "[1~", "[7~"}) k.push_back({esc + s, cursor(kHome, kPlain)});
    for (const char* s : {"[F", "OF", "[4~", "[8~"}) k.push_back({esc + s, cursor(kEnd, kPlain)});
    k.push_back({esc + "[2~", cursor(kIns, kPlain)});
    k.push_back({esc + "[3~", cursor(kDel, kPlain)});
    k.push_back({esc + "[5~", cursor(kPgUp, kPlain)});
    k.push_back({esc + "[6~", cursor(kPgDn, kPlain)});
    // rxvt's shifted and Ctrl arrows.
    const char* lower = "abdc";
    for (int d = 0; d < 4; ++d) {
      k.push_back({esc + "[" + lower[d], cursor(d, kShift)});
      k.push_back({esc + "O" + lower[d], cursor(d, kCtrl)});
    }
    // Function keys: VT220 and xterm forms, and the Linux console's F1-F5.
    const char* ss3 = "PQRS";
    const int tilde[12] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24};
    for (int f = 1; f <= 4; ++f) k.push_back({esc + "O" + ss3[f - 1], KEY_F(f)});
    for (int f = 1; f <= 12; ++f)
      k.push_back({esc + "[" + std::to_string(tilde[f - 1]) + "~", KEY_F(f)});
    for (int f = 1; f <= 5; ++f)
      k.push_back({esc + "[[" + static_cast<char>('A' + f - 1), KEY_F(f)});
    // xterm's modified keys: CSI 1 ; m letter and CSI n ; m ~.
    struct Mod {
      int xterm;
      int modifier;
      int f_offset;  // ncurses' numbering of the modified function keys
    };
    const Mod mods[] = {{2, kShift, 12}, {3, kAlt, 48}, {5, kCtrl, 24}, {6, kCtrl, 36}};
    const std::pair<const char*, int> letter_keys[] = {{"A", kUp},    {"B", kDown}, {"D", kLeft},
                                                       {"C", kRight}, {"H", kHome}, {"F", kEnd}};
    const std::pair<int, int> tilde_keys[] = {{2, kIns}, {3, kDel}, {5, kPgUp}, {6, kPgDn}};
    for (const Mod& m : mods) {
      const std::string ms = std::to_string(m.xterm);
      for (const auto& [letter, key] : letter_keys)
        k.push_back({esc + "[1;" + ms + letter, cursor(key, m.modifier)});
      for (const auto& [n, key] : tilde_keys)
        k.push_back({esc + "[" + std::to_string(n) + ";" + ms + "~", cursor(key, m.modifier)});
      for (int f = 1; f <= 4; ++f)
        k.push_back({esc + "[1;" + ms + ss3[f - 1], KEY_F(f + m.f_offset)});
      for (int f = 5; f <= 12; ++f)
        k.push_back(
            {esc + "[" + std::to_string(tilde[f - 1]) + ";" + ms + "~", KEY_F(f + m.f_offset)});
    }
    return k;
  }();
  return keys;
}

}  // namespace vp::platform::terminal

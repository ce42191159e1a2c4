// Terminal input as PC keys: what ncurses reads (characters and KEY_* codes)
// turned into the key events of a PC keyboard. A pure function of its input,
// so that it can be tested and fuzzed without a terminal.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <vendaris/platform/console.h>

namespace vp::platform::terminal {

// One item that ncurses' wide-character read returned.
struct TermInput {
  bool is_key = false;  // value is an ncurses key code (KEY_UP, KEY_F(1), ...)
  uint32_t value = 0;   // the key code, or the character's Unicode code point
  // For a key code that terminfo defines at run time (modified arrows and
  // the like), its name as keyname() gives it: "kUP5", "kDC3", ...
  std::string name;

  static TermInput Char(char32_t cp) { return {false, static_cast<uint32_t>(cp), {}}; }
  static TermInput Key(int code, std::string key_name = {}) {
    return {true, static_cast<uint32_t>(code), std::move(key_name)};
  }
};

// A decoded key, or the request to suspend the program (Ctrl-Z: in raw mode
// it arrives as character 26, and users expect it to suspend).
struct DecodedKey {
  KeyEvent key;
  bool suspend = false;
};

// Decodes one burst: the items that were available at once, in order. An ESC
// followed in the same burst by another item is the terminal's Alt prefix
// (Alt-x gives the PC's Alt code of x, ESC [ ... an unknown control sequence,
// which is dropped whole); an ESC that ends the burst is the ESC key itself.
// Items that are no key (KEY_MOUSE, KEY_RESIZE) must not be passed in.
// Characters that code page 866 lacks, and keys without a PC code, give nothing.
std::vector<DecodedKey> DecodeBurst(std::span<const TermInput> burst);

// The PC key for one item taken alone (no Alt prefix); nothing when it has none.
std::vector<DecodedKey> DecodeOne(const TermInput& item);

// Key codes of our own for sequences that a terminal's terminfo entry may not
// describe (modified cursor keys under TERM=screen, ...); they lie far above
// the codes that ncurses hands out.
inline constexpr int kFallbackCodeBase = 0x4000;
// The key codes defined for the start and end markers of a bracketed paste.
inline constexpr int kPasteStartCode = kFallbackCodeBase - 2;
inline constexpr int kPasteEndCode = kFallbackCodeBase - 1;

// A sequence and the key code to define for it when terminfo does not know it.
struct FallbackKey {
  std::string sequence;
  int code;
};

// The sequences of the common terminals (xterm, VT220, rxvt, the Linux
// console) for cursor keys, editing keys and F1-F12, plain and with Shift,
// Alt and Ctrl; ncurses' define_key() gives them to the terminal's decoder
// where key_defined() does not know them.
const std::vector<FallbackKey>& FallbackKeys();

}  // namespace vp::platform::terminal

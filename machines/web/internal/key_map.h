// Browser keys as PC keys: what a KeyboardEvent reports (its key and code
// strings and the modifier flags) turned into the key event of a PC keyboard,
// or left to the browser. A pure function, so that it is tested without a
// browser.
#pragma once

#include <optional>
#include <string_view>

#include <vendaris/platform/console.h>

namespace vp::platform::web {

struct BrowserKey {
  std::string_view key;   // KeyboardEvent.key: "a", "Ы", "ArrowUp", "F1", ...
  std::string_view code;  // KeyboardEvent.code: the physical key, "KeyA", "Digit0", ...
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
  bool meta = false;
};

struct KeyVerdict {
  // The page takes the key (the browser's default action is prevented).
  bool taken = false;
  // The PC key it gives; none for a taken key that the PC lacks.
  std::optional<KeyEvent> pc;
};

// Taken: the arrows, PgUp/PgDn, Home/End, Ins/Del, F1-F10 (plain, Shift,
// Ctrl), Enter, ESC, Backspace, Tab and Shift-Tab, Ctrl-A to Ctrl-Z by the
// physical letter key except Ctrl-W, Ctrl-N and Ctrl-T, and printable
// characters (code page 866 letters; Cyrillic on a Russian layout gives its
// letter, a character the code page lacks gives nothing). Left to the browser:
// F5, F11, F12, Shift-Insert (the browser's paste), Ctrl-W/N/T, Ctrl-Tab,
// Ctrl-plus/minus/0, every Alt, Meta and Ctrl-Shift combination (AltGr
// characters excepted), and the lone modifiers. Alt-P is the page's own: it
// moves the focus from the screen to the panel.
KeyVerdict MapBrowserKey(const BrowserKey& key);

}  // namespace vp::platform::web

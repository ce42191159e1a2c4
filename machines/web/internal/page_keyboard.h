// The web machine's keyboard buffer. A key pressed on the page comes alone
// and is ready at once, unless held-back keys are still being handed out (it
// then waits its turn behind them, or ends a paste). Pasted text is read as a
// terminal's paste is (machines/common/paste_decoder.h) and handed over one
// key at a time, as a burst of keys is on the terminal
// (machines/common/burst_pacer.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include <vendaris/machines/common/burst_pacer.h>
#include <vendaris/machines/common/paste_decoder.h>
#include <vendaris/machines/web/internal/key_map.h>
#include <vendaris/platform/console.h>

namespace vp::platform::web {

class Page;

class PageKeyboard {
 public:
  explicit PageKeyboard(Page& page) : page_(page) {}

  // A key pressed: true when the page takes it from the browser.
  bool KeyDown(const BrowserKey& key);
  // Pasted text (Unicode): true when this paste was cut.
  bool Paste(std::u32string_view text);
  // Text typed without key events that the PC could read (an input method's
  // composition, a phone's on-screen keyboard): each character a key, line
  // breaks Enter. A lone character is ready at once; several that came
  // together are a burst, handed over one at a time.
  void Type(std::u32string_view text);
  const machines::PasteCuts& paste_cuts() const { return paste_.cuts(); }

  // Whether the program may take a key now.
  bool Ready() { return keys_.Ready(); }
  // The next key; only after Ready() said true.
  KeyEvent Take() { return keys_.Take(); }
  // The program was told that no key waits, or waits for one: the next
  // held-back key may go (machines::BurstPacer::FoundNone).
  void FoundNone() { keys_.FoundNone(); }
  // Held-back keys wait for the program's next look: no nap may wait.
  bool Waiting() const { return keys_.Waiting(); }
  bool empty() const { return keys_.empty(); }
  size_t size() const { return keys_.size(); }

 private:
  Page& page_;
  machines::BurstPacer keys_;
  // Line breaks of pasted text become Enter, other control characters go.
  machines::PasteDecoder paste_;
};

}  // namespace vp::platform::web

/*
 * Converts browser keys, pasted text and composed text into PC key events for one shared queue,
 * tagging each with how it arrived so that the pacer can tell lone keys from those to hand out
 * slowly.
 */
#include <vendaris/machines/web/internal/page_keyboard.h>

#include <vector>

#include <vendaris/machines/web/page.h>
#include <vendaris/platform/cp866.h>

namespace vp::platform::web {

bool PageKeyboard::KeyDown(const BrowserKey& key) {
  const KeyVerdict verdict = MapBrowserKey(key);
  if (verdict.pc) keys_.Add(*verdict.pc, machines::Arrival::kAlone);
  return verdict.taken;
}

bool PageKeyboard::Paste(std::u32string_view text) {
  // Read once, so that the whole paste carries a single time.
  const int64_t now = page_.NowUs();
  paste_.Begin(now);
  for (const char32_t cp : text) {
    const std::optional<char32_t> typed = paste_.Char(cp, now);
    if (!typed) continue;
    const std::optional<uint8_t> code = *typed == machines::PasteDecoder::kEnter
                                            ? std::optional<uint8_t>(13)
                                            : Cp866FromUnicode(*typed);
    // Only a key the queue refuses is reported to the decoder; a character without a code is
    // dropped without counting as refused.
    if (code && !keys_.Add({*code, 0}, machines::Arrival::kPasted)) paste_.Refused();
  }
  paste_.End();
  return paste_.TakeCut();
}

void PageKeyboard::Type(std::u32string_view text) {
  std::vector<KeyEvent> typed;
  for (const char32_t cp : text) {
    if (cp == U'\r' || cp == U'\n') {
      typed.push_back({13, 0});
    } else if (cp >= 0x20 && cp != 0x7F) {
      if (const std::optional<uint8_t> code = Cp866FromUnicode(cp)) typed.push_back({*code, 0});
    }
  }
  // Counts the keys that survived conversion: a letter followed by an unmappable character is
  // still a lone key.
  const machines::Arrival how =
      typed.size() > 1 ? machines::Arrival::kBurst : machines::Arrival::kAlone;
  for (const KeyEvent& key : typed) keys_.Add(key, how);
}

}  // namespace vp::platform::web

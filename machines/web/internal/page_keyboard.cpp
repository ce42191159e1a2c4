#include <vendaris/machines/web/internal/page_keyboard.h>

#include <vendaris/machines/web/page.h>
#include <vendaris/platform/cp866.h>

namespace vp::platform::web {

bool PageKeyboard::KeyDown(const BrowserKey& key) {
  const KeyVerdict verdict = MapBrowserKey(key);
  if (verdict.pc) keys_.Add(*verdict.pc, machines::Arrival::kAlone);
  return verdict.taken;
}

bool PageKeyboard::Paste(std::u32string_view text) {
  const int64_t now = page_.NowUs();
  paste_.Begin(now);
  for (const char32_t cp : text) {
    const std::optional<char32_t> typed = paste_.Char(cp, now);
    if (!typed) continue;
    const std::optional<uint8_t> code = *typed == machines::PasteDecoder::kEnter
                                            ? std::optional<uint8_t>(13)
                                            : Cp866FromUnicode(*typed);
    if (code && !keys_.Add({*code, 0}, machines::Arrival::kPasted)) paste_.Refused();
  }
  paste_.End();
  return paste_.TakeCut();
}

}  // namespace vp::platform::web

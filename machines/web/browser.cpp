#include <vendaris/machines/web/browser.h>

#include <emscripten.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <vendaris/export/screen_export.h>
#include <vendaris/export/vga_font.h>
#include <vendaris/platform/cp866.h>

namespace vp::platform::web {

namespace {

// ---- the page script's side (web/vp.js, Module.vpPage)

EM_JS(double, vp_page_now_us, (), { return Module.vpPage.nowUs(); });
EM_ASYNC_JS(void, vp_page_sleep, (double us, int wake_on_input),
            { await Module.vpPage.sleep(us, wake_on_input != 0); });
EM_JS(void, vp_page_present, (), { Module.vpPage.present(); });
EM_JS(void, vp_page_tone, (int hz, double at_us), { Module.vpPage.tone(hz, at_us); });
EM_JS(void, vp_page_bell, (double at_us), { Module.vpPage.bell(at_us); });

class ScriptPage final : public Page {
 public:
  int64_t NowUs() override { return static_cast<int64_t>(vp_page_now_us()); }
  void Sleep(int64_t us, bool wake_on_input) override {
    vp_page_sleep(static_cast<double>(us), wake_on_input ? 1 : 0);
  }
  void Present() override { vp_page_present(); }
  void Tone(uint16_t hz, int64_t at_us) override { vp_page_tone(hz, static_cast<double>(at_us)); }
  void Bell(int64_t at_us) override { vp_page_bell(static_cast<double>(at_us)); }
};

// Handed to the page: the numbers of the last call that returns several.
std::array<int32_t, 8> g_reply{};
std::string g_text;  // text handed to the page (UTF-8 or bytes), kept until the next call

const char* Hand(std::string text, int32_t& length) {
  g_text = std::move(text);
  length = static_cast<int32_t>(g_text.size());
  return g_text.data();
}

}  // namespace

BrowserSession::BrowserSession()
    : page_(std::make_unique<ScriptPage>()), painter_(kVgaFont, kVgaPalette) {}

BrowserSession& BrowserSession::Get() {
  static BrowserSession session;
  return session;
}

int BrowserSession::Run(WebSettings settings, const std::function<int(Platform&)>& program) {
  printer_.Clear();
  machine_ = std::make_unique<WebMachine>(settings, *page_, printer_);
  painter_.Invalidate();
  return machine_->Run(program);
}

}  // namespace vp::platform::web

// ---- what the page calls ----------------------------------------------------

using vp::platform::web::BrowserSession;
using vp::platform::web::g_reply;

extern "C" {

// Draws what changed for the blink phase given; the reply holds the
// rectangle drawn (x, y, width, height) and whether anything on the screen
// blinks (bit 0 a blinking character, bit 1 the cursor).
EMSCRIPTEN_KEEPALIVE const int32_t* vp_web_paint(int characters_on, int cursor_on) {
  auto& s = BrowserSession::Get();
  g_reply.fill(0);
  vp::platform::web::WebMachine* m = s.machine();
  if (m == nullptr) return g_reply.data();
  const vp::platform::VideoAdapter& video = m->video();
  const std::span<const uint8_t, vp::platform::kScreenBytes> cells(video.Active(),
                                                                   vp::platform::kScreenBytes);
  const auto r = s.painter().Paint(cells, video.cursor_col(), video.cursor_row(),
                                   video.CursorVisible(), {characters_on != 0, cursor_on != 0});
  g_reply = {r.x, r.y, r.width, r.height, 0, 0, 0, 0};
  int blinking = video.CursorVisible() ? 2 : 0;
  for (int i = 0; i < vp::platform::kScreenColumns * vp::platform::kScreenRows; ++i)
    if (cells[static_cast<size_t>(2 * i + 1)] & 0x80) {
      blinking |= 1;
      break;
    }
  g_reply[4] = blinking;
  return g_reply.data();
}

// The painter's picture (720x400, RGBA).
EMSCRIPTEN_KEEPALIVE const uint32_t* vp_web_pixels() {
  return BrowserSession::Get().painter().pixels();
}

// Forgets what was drawn, so that the next paint draws every cell.
EMSCRIPTEN_KEEPALIVE void vp_web_repaint_all() { BrowserSession::Get().painter().Invalidate(); }

// A key pressed: modifiers bit 0 Ctrl, 1 Alt, 2 Shift, 3 Meta. 1 when the page takes it.
EMSCRIPTEN_KEEPALIVE int vp_web_key(const char* key, const char* code, int modifiers) {
  auto* m = BrowserSession::Get().machine();
  if (m == nullptr || !m->running()) return 0;
  return m->KeyDown({key, code, (modifiers & 1) != 0, (modifiers & 2) != 0, (modifiers & 4) != 0,
                     (modifiers & 8) != 0})
             ? 1
             : 0;
}

// Pasted text (UTF-8), one key per character. 1 when the paste was cut at
// its limit; the reply then holds the characters of this paste and how
// many of them were typed.
EMSCRIPTEN_KEEPALIVE int vp_web_paste(const char* utf8) {
  auto* m = BrowserSession::Get().machine();
  if (m == nullptr || !m->running()) return 0;
  const std::string_view text(utf8);
  std::u32string pasted;
  for (size_t i = 0; i < text.size();) pasted += vp::detail::DecodeUtf8(text, i);
  if (!m->Paste(pasted)) return 0;
  g_reply.fill(0);
  g_reply[0] = static_cast<int32_t>(m->paste_cuts().last);
  g_reply[1] = static_cast<int32_t>(m->paste_cuts().last_kept);
  return 1;
}

// Text typed without a key the PC reads (UTF-8): an input method's
// composition, a phone's on-screen keyboard.
EMSCRIPTEN_KEEPALIVE void vp_web_type(const char* utf8) {
  auto* m = BrowserSession::Get().machine();
  if (m == nullptr || !m->running()) return;
  const std::string_view text(utf8);
  std::u32string typed;
  for (size_t i = 0; i < text.size();) typed += vp::detail::DecodeUtf8(text, i);
  m->Type(typed);
}

// 1 while the program runs and reads the mouse (the page hides its pointer over the screen).
EMSCRIPTEN_KEEPALIVE int vp_web_mouse_read() {
  auto* m = BrowserSession::Get().machine();
  return m != nullptr && m->mouse_read() ? 1 : 0;
}

// The pointer over cell (col, row), counted from 0, with buttons held; col < 0: it left.
EMSCRIPTEN_KEEPALIVE void vp_web_pointer(int col, int row, int buttons) {
  auto* m = BrowserSession::Get().machine();
  if (m == nullptr) return;
  if (col < 0)
    m->PointerLeft();
  else
    m->Pointer(col, row, static_cast<uint16_t>(buttons));
}

// The printer panel: 0 ready, 1 off-line, 2 out of paper, 3 switched off.
EMSCRIPTEN_KEEPALIVE void vp_web_printer_state(int state) {
  if (state < 0 || state > 3) return;
  BrowserSession::Get().printer().SetState(static_cast<vp::platform::web::PanelState>(state));
}

// The printer's output so far: 0 in code page 866, 1 in UTF-8. Its length in the reply.
EMSCRIPTEN_KEEPALIVE const char* vp_web_printed(int utf8) {
  return vp::platform::web::Hand(
      BrowserSession::Get().printer().Encoded(utf8 ? vp::platform::PrinterEncoding::kUtf8
                                                   : vp::platform::PrinterEncoding::kCp866),
      g_reply[0]);
}

// ---- the test hook's reads

// The shown video memory (4000 bytes: character, attribute, ...), or null.
EMSCRIPTEN_KEEPALIVE const uint8_t* vp_web_video() {
  auto* m = BrowserSession::Get().machine();
  return m == nullptr ? nullptr : m->video().Active();
}

// The screen as 25 lines of UTF-8 glyphs joined by '\n'; its length in the reply.
EMSCRIPTEN_KEEPALIVE const char* vp_web_screen_text() {
  auto* m = BrowserSession::Get().machine();
  return vp::platform::web::Hand(
      m == nullptr ? std::string() : vp::platform::ScreenText(vp::platform::Snapshot(m->video())),
      g_reply[0]);
}

// The cursor: column, row (from 0), visible; in the reply.
EMSCRIPTEN_KEEPALIVE const int32_t* vp_web_cursor() {
  g_reply.fill(0);
  if (auto* m = BrowserSession::Get().machine()) {
    g_reply[0] = m->video().cursor_col();
    g_reply[1] = m->video().cursor_row();
    g_reply[2] = m->video().CursorVisible() ? 1 : 0;
  }
  return g_reply.data();
}

// The tone log as pairs (emulated ms, hz) of 32-bit numbers; the pair count in the reply.
EMSCRIPTEN_KEEPALIVE const int32_t* vp_web_tones() {
  static std::vector<int32_t> pairs;
  pairs.clear();
  if (auto* m = BrowserSession::Get().machine())
    for (const auto& t : m->tones()) {
      pairs.push_back(static_cast<int32_t>(t.at_ms));
      pairs.push_back(t.hz);
    }
  g_reply[0] = static_cast<int32_t>(pairs.size() / 2);
  return pairs.data();
}

// Numbers of the run: emulated ms, naps, bells, keys waiting, running.
EMSCRIPTEN_KEEPALIVE const int32_t* vp_web_stats() {
  g_reply.fill(0);
  if (auto* m = BrowserSession::Get().machine()) {
    g_reply[0] = static_cast<int32_t>(m->emulated_ms());
    g_reply[1] = static_cast<int32_t>(m->naps());
    g_reply[2] = static_cast<int32_t>(m->bells());
    g_reply[3] = static_cast<int32_t>(m->keys_waiting());
    g_reply[4] = m->running() ? 1 : 0;
  }
  return g_reply.data();
}

// The screen unit's own text output of the run (UTF-8), and the run's error line.
EMSCRIPTEN_KEEPALIVE const char* vp_web_transcript() {
  std::string out;
  if (auto* m = BrowserSession::Get().machine()) {
    // Line by line: a line feed stays a line feed, not the glyph of code 0Ah.
    std::string line;
    for (const char ch : m->crt().transcript()) {
      if (ch != '\n') {
        line += ch;
        continue;
      }
      out += vp::Cp866ToUtf8(line) + "\n";
      line.clear();
    }
    out += vp::Cp866ToUtf8(line);
    if (!m->error().empty()) out += (out.empty() || out.back() == '\n' ? "" : "\n") + m->error();
  }
  return vp::platform::web::Hand(std::move(out), g_reply[0]);
}

// Where the numbers of the last call went.
EMSCRIPTEN_KEEPALIVE const int32_t* vp_web_reply() { return g_reply.data(); }

}  // extern "C"

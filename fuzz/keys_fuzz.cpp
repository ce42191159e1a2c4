// The terminal's key decoding on arbitrary byte sequences. The first byte
// chooses the road:
//   even: the bytes go through ncurses' own decoder (an xterm-256color
//     terminal reading a pipe, with the backend's fallback sequences) in
//     bursts, as the terminal machine reads them; keys go to DecodeBurst,
//     mouse events to the mouse driver's tracker;
//   odd: the bytes are read as items of ncurses' output directly (key codes
//     with names, characters of any code point) for DecodeBurst, and as the
//     content of a paste for the paste decoder.
// Every decoded key must be a PC key: a special key has an extended code, a
// plain key a character. A paste types nothing but Enter and printable
// characters.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include <vendaris/machines/common/paste_decoder.h>
#include <vendaris/machines/terminal/internal/key_decoder.h>
#include <vendaris/machines/terminal/internal/mouse_tracker.h>
#include "fuzz_support.h"

#define NCURSES_NOMACROS 1
#define NCURSES_WIDECHAR 1
#include <curses.h>

namespace {

using vp::platform::terminal::DecodedKey;
using vp::platform::terminal::TermInput;

void CheckKeys(const std::vector<DecodedKey>& keys) {
  for (const DecodedKey& k : keys) {
    if (k.suspend) continue;
    // A special key (0 first) always brings its extended code.
    if (k.key.ch == 0) VP_FUZZ_CHECK(k.key.ext != 0);
  }
}

// One ncurses screen on a pipe for the whole run.
struct CursesPipe {
  int write_end = -1;
  SCREEN* screen = nullptr;
  vp::platform::terminal::MouseTracker mouse;

  CursesPipe() {
    int fds[2];
    VP_FUZZ_CHECK(pipe(fds) == 0);
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    write_end = fds[1];
    FILE* in = fdopen(fds[0], "r");
    FILE* out = std::fopen("/dev/null", "w");
    VP_FUZZ_CHECK(in != nullptr && out != nullptr);
    set_escdelay(0);
    screen = newterm("xterm-256color", out, in);
    VP_FUZZ_CHECK(screen != nullptr);
    set_term(screen);
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    meta(stdscr, FALSE);
    nodelay(stdscr, TRUE);
    for (const auto& k : vp::platform::terminal::FallbackKeys())
      if (key_defined(k.sequence.c_str()) == 0) define_key(k.sequence.c_str(), k.code);
    mousemask(ALL_MOUSE_EVENTS | REPORT_MOUSE_POSITION, nullptr);
    mouseinterval(0);
  }

  // Reads what ncurses makes of the bytes, one burst per chunk written.
  void Feed(std::span<const uint8_t> bytes) {
    mouse = {};  // each input starts with a fresh driver
    constexpr size_t kChunk = 64;
    for (size_t at = 0; at < bytes.size(); at += kChunk) {
      const size_t n = std::min(kChunk, bytes.size() - at);
      VP_FUZZ_CHECK(write(write_end, bytes.data() + at, n) == static_cast<ssize_t>(n));
      std::vector<TermInput> burst;
      for (int guard = 0; guard < 4 * static_cast<int>(kChunk) + 8; ++guard) {
        wint_t wch = 0;
        const int r = wget_wch(stdscr, &wch);
        if (r == ERR) break;
        if (r == KEY_CODE_YES) {
          const int code = static_cast<int>(wch);
          if (code == KEY_MOUSE) {
            MEVENT ev{};
            if (getmouse(&ev) == OK)
              for (const auto& report : vp::platform::terminal::ReportsFromCurses(
                       static_cast<uint32_t>(ev.bstate), ev.x, ev.y))
                mouse.Feed(report, 0);
            continue;
          }
          if (code == KEY_RESIZE) continue;
          std::string name;
          if (code > KEY_MAX && code < vp::platform::terminal::kFallbackCodeBase) {
            const char* kn = keyname(code);
            if (kn != nullptr) name = kn;
          }
          burst.push_back(TermInput::Key(code, std::move(name)));
        } else {
          burst.push_back(TermInput::Char(static_cast<char32_t>(wch)));
        }
      }
      CheckKeys(vp::platform::terminal::DecodeBurst(burst));
      for (int reads = 0; reads < 2 && mouse.has_unread(0); ++reads) {
        const auto st = mouse.Read(0);
        VP_FUZZ_CHECK(st.x <= vp::platform::terminal::MouseTracker::kMaxX);
        VP_FUZZ_CHECK(st.y <= vp::platform::terminal::MouseTracker::kMaxY);
      }
    }
  }
};

// Items straight from the bytes: a tag byte, then a code point or key code.
std::vector<TermInput> ItemsOf(std::span<const uint8_t> bytes) {
  static const char* const kNames[] = {"kUP5",  "kDN3",  "kLFT6", "kRIT7", "kDC5", "kHOM3",
                                       "kEND5", "kNXT3", "kPRV5", "kIC3",  "kUP",  "x"};
  std::vector<TermInput> items;
  size_t i = 0;
  while (i < bytes.size()) {
    const uint8_t tag = bytes[i++];
    uint32_t value = 0;
    for (int k = 0; k < 3 && i < bytes.size(); ++k) value = value << 8 | bytes[i++];
    switch (tag % 4) {
      case 0:
        items.push_back(TermInput::Char(static_cast<char32_t>(value & 0x1FFFFF)));
        break;
      case 1:
        items.push_back(TermInput::Char(static_cast<char32_t>(value & 0x7F)));
        break;
      case 2: {
        const int code = static_cast<int>(value % 0x5000);
        if (code != KEY_MOUSE && code != KEY_RESIZE) items.push_back(TermInput::Key(code));
        break;
      }
      default:
        items.push_back(TermInput::Key(static_cast<int>(KEY_MAX + 1 + value % 512),
                                       kNames[(tag >> 2) % std::size(kNames)]));
        break;
    }
  }
  return items;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  const std::span<const uint8_t> rest(data + 1, size - 1);
  if ((data[0] & 1) == 0) {
    static CursesPipe curses;
    curses.Feed(rest);
  } else {
    const auto items = ItemsOf(rest);
    CheckKeys(vp::platform::terminal::DecodeBurst(items));
    for (const auto& item : items) CheckKeys(vp::platform::terminal::DecodeOne(item));
    vp::machines::PasteDecoder paste;
    paste.Begin(0);
    for (const auto& item : items) {
      if (item.is_key) {
        paste.Other(0);
        continue;
      }
      const auto typed = paste.Char(static_cast<char32_t>(item.value), 0);
      if (!typed) continue;
      VP_FUZZ_CHECK(*typed == 13 || (*typed >= 0x20 && (*typed < 0x7F || *typed >= 0xA0)));
      for (const auto& d :
           vp::platform::terminal::DecodeOne(vp::platform::terminal::TermInput::Char(*typed)))
        VP_FUZZ_CHECK(!d.suspend && d.key.ch != 0 && d.key.ch != 27 && d.key.ch != 3);
    }
  }
  return 0;
}

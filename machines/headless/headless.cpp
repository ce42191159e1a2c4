/*
 * Joins the devices of the emulated PC to one virtual clock and offers scripting and screen
 * reading on top of them. Callers' callbacks are wrapped so that they receive this machine.
 */
#include <vendaris/machines/headless/headless.h>

#include <vendaris/platform/cp866.h>

namespace vp::platform {

HeadlessMachine::HeadlessMachine() {
  video_.SetObserver(&screen_);
  clock_.Follow(keyboard_);
  clock_.Follow(mouse_);
}

int HeadlessMachine::Run(const std::function<int(Platform&)>& program) {
  Platform pc = platform();
  try {
    return program(pc);
  } catch (const ProgramExit& e) {
    return e.code;
  }
}

void HeadlessMachine::OnVideoChange(std::function<void(const HeadlessMachine&)> watcher) {
  // An empty function is passed on as null: wrapped in the lambda it would look set, and calling
  // it would throw.
  if (!watcher) {
    screen_.OnChange(nullptr);
    return;
  }
  // The lambda keeps this, which stays valid because the machine can be neither copied nor moved.
  screen_.OnChange([this, watcher = std::move(watcher)] { watcher(*this); });
}

void HeadlessMachine::OnIdle(std::function<void(HeadlessMachine&)> handler) {
  if (!handler) {
    clock_.OnIdle(nullptr);
    return;
  }
  clock_.OnIdle([this, handler = std::move(handler)] { handler(*this); });
}

void HeadlessMachine::Keys(std::string_view cp866_chars) {
  // The clock stands still here, so the keys share one time and keep their order.
  for (const char c : cp866_chars) Key(static_cast<uint8_t>(c));
}

// ---- reading the screen

std::string HeadlessMachine::Text(int col, int row, int width) const {
  std::string out;
  for (int c = col; c < col + width; ++c) AppendUtf8(out, kCp866Glyphs[Char(c, row)]);
  return out;
}

std::string HeadlessMachine::Row(int row) const { return Text(1, row, kScreenColumns); }

std::vector<std::string> HeadlessMachine::Rect(int x1, int y1, int x2, int y2) const {
  std::vector<std::string> rows;
  // Both corners count: columns 5 to 7 give a width of 3.
  for (int r = y1; r <= y2; ++r) rows.push_back(Text(x1, r, x2 - x1 + 1));
  return rows;
}

std::string HeadlessMachine::Screen() const { return ScreenText(Snapshot()); }

}  // namespace vp::platform

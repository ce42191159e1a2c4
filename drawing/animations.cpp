// The explode and implode animations: rings of frames growing from the
// window's centre, or shrinking towards it.
#include <vendaris/drawing/drawing.h>

namespace vp {

namespace {

struct Rect {
  int x1, y1, x2, y2;
};

uint8_t Byte(int v) { return static_cast<uint8_t>(v); }

void Frame(Vendaris& w, const Rect& r, OutputMode mode, FrameStyle style) {
  DrawAnimationFrame(w, Byte(r.x1), Byte(r.y1), Byte(r.x2), Byte(r.y2), mode, style);
}

// The innermost ring of a width x height window: the whole window shrunk one
// cell per side per step while it still has an inner cell.
Rect CentreRect(int width, int height) {
  Rect r{1, 1, width, height};
  while (r.x2 - r.x1 > 1 && r.y2 - r.y1 > 1) r = {r.x1 + 1, r.y1 + 1, r.x2 - 1, r.y2 - 1};
  return r;
}

}  // namespace

void ExplodeWindow(Vendaris& w, FrameStyle style) {
  w.frames_from_background = false;
  const WindowRecord* win = w.current();
  if (win == nullptr) return;
  Rect r = CentreRect(win->width, win->height);
  Frame(w, r, 0, style);
  while (r.x1 != 1 && r.y1 != 1) {
    r = {r.x1 - 1, r.y1 - 1, r.x2 + 1, r.y2 + 1};
    Frame(w, r, 0, style);
    // The ring drawn before is replaced by the window's own image.
    Frame(w, {r.x1 + 1, r.y1 + 1, r.x2 - 1, r.y2 - 1}, 0, 0);
  }
  // The screen already shows the outer frame; it goes into the image too.
  Frame(w, r, 1, style);
}

void ImplodeWindow(Vendaris& w, FrameStyle style) {
  const WindowRecord* win = w.current();
  if (win == nullptr) return;
  w.frames_from_background = true;
  Rect r{1, 1, win->width, win->height};
  while (r.x2 - r.x1 >= 1 && r.y2 - r.y1 >= 1) {
    Frame(w, r, 0, style);
    // At once replaced by what lay under the window.
    Frame(w, r, 0, 0);
    r = {r.x1 + 1, r.y1 + 1, r.x2 - 1, r.y2 - 1};
  }
  // A middle row or column the rings left over; an inverted rectangle only
  // touches cells already put back.
  Frame(w, r, 0, 0);
  w.frames_from_background = false;
  w.CloseWindow();
}

}  // namespace vp

// The alarm box: a red one-line message box with a see-through shadow, shown
// over whatever is on the screen while a siren sounds until a key is pressed.
#include <algorithm>

#include <vendaris/drawing/drawing.h>
#include <vendaris/windows/internal/checking.h>

namespace vp {

namespace {

using platform::kScreenColumns;
using platform::kScreenRows;

// The box is the text with two blank columns on either side plus the shadow
// column, and three rows plus the shadow row.
constexpr int kBoxMargin = 5;
constexpr int kBoxRows = 4;

}  // namespace

void AlarmBox(Vendaris& w, Coord col, Coord row, std::string_view text) {
  if (w.pc().checks.on()) [[unlikely]]
    checking::CheckPositions(w.pc().checks, "AlarmBox", {{"col", col}, {"row", row}});
  std::string_view message = text.substr(0, std::min(text.size(), kMaxText));
  // A box that would not fit is moved onto the screen; only a text too long
  // for any place is cut, to the widest box the screen holds.
  const size_t widest = static_cast<size_t>(kScreenColumns - kBoxMargin);
  if (message.size() > widest) message = message.substr(0, widest);
  const int n = static_cast<int>(message.size());
  const int x = std::clamp(static_cast<int>(col), 1, kScreenColumns - (n + kBoxMargin - 1));
  const int y = std::clamp(static_cast<int>(row), 1, kScreenRows - (kBoxRows - 1));

  w.SelectWindow(0);
  const size_t before = w.windows_in_slot(w.current_slot());
  w.OpenWindow(static_cast<uint8_t>(x), static_cast<uint8_t>(y),
               static_cast<uint8_t>(x + n + kBoxMargin - 1), static_cast<uint8_t>(y + kBoxRows - 1),
               4, 2);
  if (w.windows_in_slot(w.current_slot()) == before) {
    // No box could be opened: the caller's window must not be written or
    // closed in its place, but the signal still waits for its key.
    Siren(w);
    return;
  }
  w.PutText(3, 2, message);
  SetShadow(w, 0, 15);
  w.ShowWindow();
  Siren(w);
  w.RemoveWindow();
}

void Siren(Vendaris& w) {
  platform::ScreenUnit& crt = w.pc().crt;
  // The key test comes only between whole sweeps up and down.
  while (!crt.KeyPressed()) {
    for (uint16_t f = 200; f <= 800; ++f) {
      crt.Sound(f);
      crt.Delay(2);
    }
    for (uint16_t f = 800; f >= 200; --f) {
      crt.Sound(f);
      crt.Delay(1);
    }
  }
  crt.NoSound();
  crt.ReadKey();
}

}  // namespace vp

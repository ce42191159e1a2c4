/*
 * Builds the diagnostic reports of the checking mode. Argument methods append name=value pieces to
 * one string, faults go to a second, and Send passes both on only when the second is not empty.
 * The free functions add faults about places and missing windows to a check the caller has begun,
 * so they must run before its Send.
 */
#include <vendaris/windows/internal/checking.h>

#include <cstdio>

#include <vendaris/windows/vendaris.h>

namespace vp::checking {

namespace {

void Join(std::string& list, std::string_view item, std::string_view separator) {
  if (!list.empty()) list += separator;
  list += item;
}

}  // namespace

CallCheck& CallCheck::Pos(const char* name, Coord value) {
  std::string arg = std::string(name) + "=" + std::to_string(value.wide());
  if (value.wraps()) {
    // The narrowed value is what the call works with: 260 is taken as 4, since 260 - 256 = 4.
    const int taken = static_cast<uint8_t>(value);
    arg += " (taken as " + std::to_string(taken) + ")";
    Fault(std::string(name) + " " + std::to_string(value.wide()) +
          " does not fit in 8 bits and wraps round to " + std::to_string(taken));
  }
  Join(arguments_, arg, " ");
  return *this;
}

CallCheck& CallCheck::Num(const char* name, long long value) {
  Join(arguments_, std::string(name) + "=" + std::to_string(value), " ");
  return *this;
}

CallCheck& CallCheck::Text(std::string_view text) {
  constexpr size_t kShown = 12;
  std::string arg = "text=[" + std::to_string(text.size()) + " bytes";
  for (size_t i = 0; i < text.size() && i < kShown; ++i) {
    // Room for a space, two digits and the terminator. The unsigned cast keeps a byte such as E9
    // from widening to FFFFFFE9, which would be cut to FF.
    char hex[4];
    std::snprintf(hex, sizeof hex, " %02X", static_cast<unsigned char>(text[i]));
    arg += hex;
  }
  arg += text.size() > kShown ? " ...]" : "]";
  Join(arguments_, arg, " ");
  if (platform::LooksLikeUtf8(text))
    Fault(
        "the text's bytes form UTF-8 sequences (a literal without _cp?): the PC shows them as "
        "other characters");
  return *this;
}

CallCheck& CallCheck::Fault(std::string reason) {
  // An empty reason as the first one would leave reasons_ empty, and faulty() would stay false.
  Join(reasons_, reason, "; ");
  return *this;
}

void CallCheck::Send() const {
  if (faulty()) checks_.Report(platform::CallReport{call_, arguments_, reasons_});
}

void CheckPositions(const platform::CallChecks& checks, const char* call,
                    std::initializer_list<std::pair<const char*, Coord>> positions) {
  bool wraps = false;
  // Looking first spares calls in range the string building; once one wraps, the good positions
  // are listed too.
  for (const auto& p : positions) wraps = wraps || p.second.wraps();
  if (!wraps) return;
  CallCheck check(checks, call);
  for (const auto& [name, value] : positions) check.Pos(name, value);
  check.Send();
}

std::string Describe(const WindowRecord& win, uint8_t slot) {
  auto n = [](int v) { return std::to_string(v); };
  return "the " + n(win.width) + "x" + n(win.height) + " window of slot " + n(slot) + " at (" +
         n(win.x1) + "," + n(win.y1) + ")-(" + n(win.x2) + "," + n(win.y2) + ")";
}

void ScreenPlace(CallCheck& check, const platform::Platform& pc, uint8_t col, uint8_t row) {
  const platform::TextWindowEdges edges = pc.crt.Edges();
  // Edges count from 0: with left 9 and right 28, col 20 gives 28 and passes, col 21 gives 29 and
  // faults. Only the starting cell is tested, so a run cut at the right edge is no fault.
  if (ScreenCoordinate(col, edges.left, edges.right) >= 0 &&
      ScreenCoordinate(row, edges.top, edges.bottom) >= 0)
    return;
  auto n = [](int v) { return std::to_string(v); };
  check.Fault("(" + n(col) + "," + n(row) + ") lies outside the " +
              n(edges.right - edges.left + 1) + "x" + n(edges.bottom - edges.top + 1) +
              " text window: nothing is written");
}

void NeedsWindow(CallCheck& check, Vendaris& w) {
  if (w.current() == nullptr)
    check.Fault("slot " + std::to_string(w.current_slot()) +
                " has no open window: the call is ignored");
}

void WindowPlace(CallCheck& check, Vendaris& w, uint8_t col, uint8_t row) {
  const WindowRecord* win = w.current();
  if (win == nullptr) {
    NeedsWindow(check, w);
    return;
  }
  // Tested against the window record, not the screen's text window: a width of 20 takes columns 1
  // to 20.
  if (col >= 1 && col <= win->width && row >= 1 && row <= win->height) return;
  check.Fault("(" + std::to_string(col) + "," + std::to_string(row) + ") lies outside " +
              Describe(*win, w.current_slot()) + ": what falls outside it is not written or read");
}

}  // namespace vp::checking

/*
 * Spells cursor moves, pen changes, erases and scrolls as terminal bytes in out_, which Take hands
 * over and empties. The constructor expands the colour and reset strings once; the move and erase
 * strings are expanded on first use into caches that SetSize must have sized. Each output method
 * also updates the tracked cursor, pen or last-SGR position where it affects them, and later calls
 * rely on that state to skip or shorten output. A position or pen that is not known makes the next
 * move absolute and the next pen change start from a full reset.
 */
#include <vendaris/machines/terminal/internal/frame_writer.h>

#include <algorithm>
#include <utility>

#include <vendaris/machines/terminal/internal/cell_style.h>

namespace vp::platform::terminal {

namespace {

// ESC [ digits and semicolons m: an SGR that another can be merged into.
bool PlainSgr(std::string_view s) {
  if (s.size() < 3 || s[0] != '\x1b' || s[1] != '[' || s.back() != 'm') return false;
  // The loop stops before the final m. A string such as ESC ( B ESC [ m fails at its second byte
  // and is then never merged, only appended whole.
  for (size_t i = 2; i + 1 < s.size(); ++i)
    if (!((s[i] >= '0' && s[i] <= '9') || s[i] == ';')) return false;
  return true;
}

// The parameters of a plain SGR; an empty list is 0 (all off).
std::string_view SgrParameters(std::string_view s) {
  const std::string_view p = s.substr(2, s.size() - 3);
  return p.empty() ? std::string_view("0") : p;
}

// Two SGRs one after the other, as one when both are plain.
std::string Merged(const std::string& a, const std::string& b) {
  if (!PlainSgr(a) || !PlainSgr(b)) return a + b;
  // The order of a and b is kept, since a 0 in the list switches off what stands before it. ESC [
  // 0 m and ESC [ 1 m, 8 bytes, become ESC [ 0 ; 1 m, 6 bytes.
  return "\x1b[" + std::string(SgrParameters(a)) + ";" + std::string(SgrParameters(b)) + "m";
}

int Length(const std::string& s) {
  // A string the terminal lacks costs more than any real way, so it loses each comparison, and two
  // such costs added still fit an int.
  return s.empty() ? FrameWriter::kNoWay : static_cast<int>(s.size());
}

}  // namespace

FrameWriter::FrameWriter(TerminalStrings strings) : s_(std::move(strings)) {
  for (int c = 0; c < 16; ++c) {
    setaf_[c] = Parameterised(s_.setaf, c);
    setab_[c] = Parameterised(s_.setab, c);
  }
  for (int flags = 0; flags < 16; ++flags) {
    std::string on = s_.sgr0;
    if (flags & kBold) on = Merged(on, s_.bold);
    if (flags & kBlink) on = Merged(on, s_.blink);
    if (flags & kUnderline) on = Merged(on, s_.smul);
    if (flags & kReverse) on = Merged(on, s_.rev);
    const std::string all = AttributesString(s_.sgr, flags & kBold, flags & kBlink,
                                             flags & kUnderline, flags & kReverse);
    // The terminal's sgr wins only when strictly shorter; when it gives nothing, the string built
    // from sgr0 stays.
    reset_to_[flags] = !all.empty() && all.size() < on.size() ? all : on;
  }
}

void FrameWriter::SetSize(int rows, int cols) {
  rows_ = rows;
  cols_ = cols;
  // Old entries must go because cup_ is indexed by row * cols + col: index 80 is row 1, column 0
  // at 80 columns but row 0, column 80 at 100.
  for (auto* cache : {&cup_, &hpa_, &vpa_, &cuf_, &cub_, &cud_, &cuu_, &ech_})
    cache->clear();
  cup_.resize(static_cast<size_t>(std::max(0, rows * cols)));
  // These caches are indexed by a column, a row or a distance, and erasing a whole line of 80
  // cells needs index 80, hence the one extra entry.
  const auto longest = static_cast<size_t>(std::max(rows, cols) + 1);
  for (auto* cache : {&hpa_, &vpa_, &cuf_, &cub_, &cud_, &cuu_, &ech_})
    cache->resize(longest);
  Forget();
}

void FrameWriter::Forget() {
  row_ = col_ = -1;
  pen_known_ = false;
  // No buffer size equals npos, so the next SGR starts a sequence of its own. Bytes already in
  // out_ are kept.
  sgr_end_ = std::string::npos;
}

std::string FrameWriter::Take() {
  // The offsets pointed into the text being taken; left alone, they could match the new buffer's
  // size and merge an SGR into unrelated bytes.
  sgr_end_ = std::string::npos;
  return std::exchange(out_, std::string());
}

const std::string& FrameWriter::Cached(std::vector<std::string>& cache, const std::string& cap,
                                       int index, int p1, int p2) const {
  static const std::string kNone;
  if (cap.empty() || index < 0 || static_cast<size_t>(index) >= cache.size()) return kNone;
  std::string& s = cache[static_cast<size_t>(index)];
  // An empty entry means not expanded yet. The reference returned stays valid until SetSize, which
  // lets Move keep pointers to several entries.
  if (s.empty()) s = Parameterised(cap, p1, p2);
  return s;
}

const std::string& FrameWriter::Cup(int row, int col) const {
  return Cached(cup_, s_.cup, row * cols_ + col, row, col);
}

int FrameWriter::Move(int from_row, int from_col, int row, int col, std::string* out) const {
  if (from_row == row && from_col == col) return 0;
  // Each way: up to two pieces.
  const std::string* best[2] = {&Cup(row, col), nullptr};
  int cost = Length(*best[0]);
  auto consider = [&](const std::string& a, const std::string* b = nullptr) {
    const int c = Length(a) + (b != nullptr ? Length(*b) : 0);
    // Only a strictly cheaper way replaces the best so far, so cup wins a tie. The pointers
    // outlive the call because they refer to members or cache entries.
    if (c < cost) {
      cost = c;
      best[0] = &a;
      best[1] = b;
    }
  };
  if (row == 0 && col == 0) consider(s_.home);
  // The ways below depend on the starting cell; from an unknown one only cup and home remain.
  if (from_row >= 0 && from_col >= 0) {
    if (row == from_row) {
      consider(Cached(hpa_, s_.hpa, col, col));
      if (col > from_col) {
        const int n = col - from_col;
        if (n == 1) consider(s_.cuf1);
        consider(Cached(cuf_, s_.cuf, n, n));
      } else {
        const int n = from_col - col;
        if (n == 1) consider(s_.cub1);
        consider(Cached(cub_, s_.cub, n, n));
      }
      if (col == 0) {
        consider(s_.cr);
      } else if (!s_.cr.empty()) {
        // Back to the line's start and then right. With a one-byte cr and ESC [ C as cuf1, column
        // 1 costs 1 + 3 = 4 bytes.
        consider(s_.cr, col == 1 && !s_.cuf1.empty() ? &s_.cuf1 : &Cached(cuf_, s_.cuf, col, col));
      }
    } else if (col == from_col) {
      // These keep the column, so a move that changes both row and column is left to cup or home.
      consider(Cached(vpa_, s_.vpa, row, row));
      if (row > from_row) {
        consider(Cached(cud_, s_.cud, row - from_row, row - from_row));
      } else {
        consider(Cached(cuu_, s_.cuu, from_row - row, from_row - row));
      }
    }
  }
  if (out != nullptr) {
    out->append(*best[0]);
    if (best[1] != nullptr) out->append(*best[1]);
  }
  return cost;
}

int FrameWriter::MoveCostFrom(int from_row, int from_col, int row, int col) const {
  return Move(from_row, from_col, row, col, nullptr);
}

// If attributes had to go off for the move, the pen is left at its default, so the pen for the
// next text must be set after the move, not before.
void FrameWriter::MoveTo(int row, int col) {
  if (row_ == row && col_ == col) return;
  // A terminal that garbles moves made with attributes on gets them off.
  if (!s_.move_in_standout && pen_known_ && pen_.flags != 0) ResetPen();
  Move(row_, col_, row, col, &out_);
  row_ = row;
  col_ = col;
}

void FrameWriter::AppendSgr(std::string_view sgr) {
  if (sgr.empty()) return;
  if (PlainSgr(sgr) && sgr_end_ == out_.size()) {
    // ESC [ a m + ESC [ b m = ESC [ a ; b m
    const std::string merged = "\x1b[" + std::string(SgrParameters(out_.substr(sgr_start_))) + ";" +
                               std::string(SgrParameters(sgr)) + "m";
    // sgr_start_ stays where it was, so a third plain SGR joins the same sequence.
    out_.replace(sgr_start_, std::string::npos, merged);
    sgr_end_ = out_.size();
    return;
  }
  const size_t start = out_.size();
  Append(sgr);
  // After any other string sgr_end_ lies short of the buffer's end, which keeps the next SGR from
  // merging across it.
  if (PlainSgr(sgr)) {
    sgr_start_ = start;
    sgr_end_ = out_.size();
  }
}

void FrameWriter::ResetPen() {
  AppendSgr(reset_to_[0]);
  pen_ = Pen{};
  pen_known_ = true;
}

void FrameWriter::SetPen(const Pen& pen) {
  if (pen_known_ && pen_ == pen) return;
  // Attributes go off only all together.
  if (!pen_known_ || (pen_.flags & ~pen.flags) != 0) {
    AppendSgr(reset_to_[pen.flags & 15]);
    // The reset is taken to drop the colours too, so they are recorded as default and sent again
    // below: going from bold red to plain red writes the reset and then the red.
    pen_ = Pen{pen.flags, -1, -1};
  }
  const uint8_t added = pen.flags & ~pen_.flags;
  if (added & kBold) AppendSgr(s_.bold);
  if (added & kBlink) AppendSgr(s_.blink);
  if (added & kUnderline) AppendSgr(s_.smul);
  if (added & kReverse) AppendSgr(s_.rev);
  // op drops both colours at once. From foreground 7 on 1 to 7 on the default, it is written first
  // and foreground 7 is then sent again.
  if ((pen.fg < 0 || pen.bg < 0) && (pen_.fg >= 0 || pen_.bg >= 0)) {
    AppendSgr(s_.op);
    pen_.fg = pen_.bg = -1;
  }
  if (pen.fg >= 0 && pen.fg != pen_.fg) AppendSgr(setaf_[pen.fg & 15]);
  if (pen.bg >= 0 && pen.bg != pen_.bg) AppendSgr(setab_[pen.bg & 15]);
  pen_ = pen;
  pen_known_ = true;
}

void FrameWriter::Put(std::string_view glyph) {
  Append(glyph);
  // At the last column the cursor waits to wrap: where it is next depends
  // on the terminal.
  if (col_ >= 0 && col_ + 1 < cols_) {
    // With 80 columns, a glyph at column 78 leaves the cursor known at 79; one written at 79
    // leaves it unknown.
    ++col_;
  } else {
    row_ = col_ = -1;
  }
}

bool FrameWriter::CanErase(const Pen& pen) const {
  // Bold is left out of the test because it does not show on a blank.
  if ((pen.flags & (kUnderline | kReverse | kBlink)) != 0) return false;
  return s_.erase_in_colour || (pen.fg < 0 && pen.bg < 0);
}

int FrameWriter::EraseCost(int n) const { return Length(Cached(ech_, s_.ech, n, n)); }

// Without ech, or with n beyond the cached range, nothing is appended; EraseCost gives kNoWay for
// the same n.
void FrameWriter::Erase(int n) { Append(Cached(ech_, s_.ech, n, n)); }

void FrameWriter::EraseLine() { Append(s_.el); }

int FrameWriter::ScrollCost(int top, int bottom, int lines) const {
  const std::string& step = lines > 0 ? s_.ind : s_.ri;
  if (s_.csr.empty() || step.empty() || lines == 0) return kNoWay;
  const int n = lines > 0 ? lines : -lines;
  return Length(Parameterised(s_.csr, top, bottom)) + MoveCostFrom(-1, -1, bottom, 0) +
         n * Length(step) + Length(Parameterised(s_.csr, 0, rows_ - 1));
}

void FrameWriter::Scroll(int top, int bottom, int lines) {
  // The lines scrolled in take the current background on some terminals.
  ResetPen();
  Append(Parameterised(s_.csr, top, bottom));
  row_ = col_ = -1;  // setting the region moves the cursor on some terminals
  // ind scrolls only from the region's bottom row and ri only from its top row.
  MoveTo(lines > 0 ? bottom : top, 0);
  for (int i = 0; i < (lines > 0 ? lines : -lines); ++i) Append(lines > 0 ? s_.ind : s_.ri);
  // The region goes back to the whole screen, or later line feeds would scroll only part of it.
  Append(Parameterised(s_.csr, 0, rows_ - 1));
  row_ = col_ = -1;
}

void FrameWriter::ClearScreen() {
  // The pen is reset first, since a clear may fill the screen with the current background.
  ResetPen();
  Append(s_.clear);
  row_ = col_ = 0;
}

void FrameWriter::ShowCursor(bool visible) {
  const int want = visible ? 1 : 0;
  // The state starts at -1, which matches neither value, so the first call writes.
  if (cursor_shown_ == want) return;
  Append(visible ? s_.cnorm : s_.civis);
  cursor_shown_ = want;
}

}  // namespace vp::platform::terminal

#include <vendaris/export/pictures/gif_recording.h>

#include <gif_lib.h>

#include <algorithm>
#include <ostream>
#include <stdexcept>
#include <utility>
#include <vector>

#include <vendaris/export/vga_font.h>

namespace vp::pictures {

namespace {

constexpr int64_t kUsPerKilosecondFrame = 1'000'000'000;  // us in 1,000 s

// The hundredth of a second (rounded) that a time of the recording falls in.
int64_t Hundredths(int64_t us) { return (us + 5'000) / 10'000; }

// The first time after `after_us` at which a blink of `period` VGA frames
// changes phase.
int64_t NextToggleUs(int64_t after_us, int64_t period) {
  const int64_t step = period * kUsPerKilosecondFrame;  // in us / kVgaFramesPerKilosecond
  const int64_t k = after_us * kVgaFramesPerKilosecond / step + 1;
  return (k * step + kVgaFramesPerKilosecond - 1) / kVgaFramesPerKilosecond;
}

bool AnythingBlinks(const platform::VideoSnapshot& s) {
  for (int row = 1; row <= platform::kScreenRows; ++row)
    for (int col = 1; col <= platform::kScreenColumns; ++col)
      if (platform::LookOf(s.Attr(col, row), s.mono).blink) return true;
  return false;
}

bool CursorOnScreen(const platform::VideoSnapshot& s) {
  return s.cursor_visible && s.cursor_col >= 0 && s.cursor_col < platform::kScreenColumns &&
         s.cursor_row >= 0 && s.cursor_row < platform::kScreenRows;
}

}  // namespace

RenderOptions BlinkPhaseAt(int64_t us) {
  const int64_t frame = us * kVgaFramesPerKilosecond / kUsPerKilosecondFrame;
  return {.blink_on = frame / kCharacterBlinkFrames % 2 == 0,
          .cursor = frame / kCursorBlinkFrames % 2 == 0};
}

// giflib writing into a byte string, which the recording hands on record by
// record.
class GifRecording::Encoder {
 public:
  Encoder() {
    int error = 0;
    gif_ = EGifOpen(&bytes_, &Output, &error);
    if (!gif_) Fail(error);
  }
  ~Encoder() {
    if (gif_) EGifCloseFile(gif_, nullptr);
  }
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;

  // The screen's size, the VGA palette, and the loop for ever (the Netscape
  // application extension, count 0).
  void Header() {
    ColorMapObject* map = GifMakeMapObject(16, nullptr);
    if (!map) throw std::runtime_error("cannot make a GIF: out of memory");
    for (int i = 0; i < 16; ++i) {
      const uint32_t rgb = platform::kVgaPalette[static_cast<size_t>(i)];
      map->Colors[i] =
          GifColorType{static_cast<GifByteType>(rgb >> 16), static_cast<GifByteType>(rgb >> 8),
                       static_cast<GifByteType>(rgb)};
    }
    EGifSetGifVersion(gif_, true);
    const int result = EGifPutScreenDesc(gif_, kScreenWidth, kScreenHeight, 4, 0, map);
    GifFreeMapObject(map);
    Check(result);
    GifByteType loop_name[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    GifByteType loop_count[] = {1, 0, 0};
    Check(EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE));
    Check(EGifPutExtensionBlock(gif_, sizeof loop_name, loop_name));
    Check(EGifPutExtensionBlock(gif_, sizeof loop_count, loop_count));
    Check(EGifPutExtensionTrailer(gif_));
  }

  // The rectangle r of the picture, shown for delay_cs over what was there.
  void Image(const Picture& picture, const PixelRect& r, int delay_cs) {
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSE_DO_NOT;
    gcb.UserInputFlag = false;
    gcb.DelayTime = std::clamp(delay_cs, 0, 65535);
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    Check(EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, sizeof ext, ext));
    Check(EGifPutImageDesc(gif_, r.x, r.y, r.w, r.h, false, nullptr));
    line_.resize(static_cast<size_t>(r.w));
    for (int y = r.y; y < r.y + r.h; ++y) {
      for (int x = 0; x < r.w; ++x) line_[static_cast<size_t>(x)] = picture.At(r.x + x, y);
      Check(EGifPutLine(gif_, line_.data(), r.w));
    }
  }

  // The trailer.
  void Close() {
    int error = 0;
    GifFileType* gif = std::exchange(gif_, nullptr);
    if (EGifCloseFile(gif, &error) != GIF_OK) Fail(error);
  }

  std::string Take() { return std::exchange(bytes_, {}); }

 private:
  static int Output(GifFileType* gif, const GifByteType* data, int size) {
    static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data),
                                                    static_cast<size_t>(size));
    return size;
  }
  [[noreturn]] static void Fail(int error) {
    const char* why = GifErrorString(error);
    throw std::runtime_error(std::string("cannot make a GIF: ") + (why ? why : "giflib error"));
  }
  void Check(int result) {
    if (result != GIF_OK) Fail(gif_->Error);
  }

  std::string bytes_;
  GifFileType* gif_ = nullptr;
  std::vector<GifPixelType> line_;
};

GifRecording::GifRecording(std::ostream& out, GifRecordingOptions options)
    : out_(out), options_(options), encoder_(std::make_unique<Encoder>()) {
  encoder_->Header();
  Put(0);
}

GifRecording::~GifRecording() = default;

void GifRecording::Frame(const platform::VideoSnapshot& screen, int64_t now_us) {
  if (finished_) return;
  if (!first_us_) first_us_ = now_us;
  const int64_t t = now_us - *first_us_;
  if (!held_.empty() && t < held_.back().start_us + options_.min_frame_us) {
    held_.back().screen = screen;
    // A merged frame that came back to the frame before it is no frame.
    if (held_.size() >= 2 && held_[held_.size() - 2].screen == screen) held_.pop_back();
    return;
  }
  if (!held_.empty() && held_.back().screen == screen) return;
  held_.push_back({t, screen});
  // The frame before the last is settled now: the last can no longer merge
  // back into it, so the first one's length is known.
  if (held_.size() == 3) {
    WriteSpan(held_[0], held_[1].start_us);
    held_.pop_front();
  }
}

void GifRecording::Finish() {
  if (finished_) return;
  finished_ = true;
  for (size_t i = 0; i < held_.size(); ++i)
    WriteSpan(held_[i], i + 1 < held_.size() ? std::optional(held_[i + 1].start_us) : std::nullopt);
  const int64_t end_us = held_.empty() ? 0 : held_.back().start_us;
  held_.clear();
  encoder_->Close();
  if (options_.trailer_kept_by_stream) {
    encoder_->Take();
  } else {
    Put(end_us);
  }
}

void GifRecording::WriteSpan(const Held& frame, std::optional<int64_t> end_us) {
  if (!end_us) {
    WriteImage(frame.screen, {.blink_on = true, .cursor = true}, frame.start_us,
               options_.final_hold_cs);
    return;
  }
  // Where the blink changes phase, a new image, unless that comes too close
  // to the one before or to the end: the pieces too are at least
  // min_frame_us long, each in the phase of its middle.
  int64_t period = 0;
  if (CursorOnScreen(frame.screen)) {
    period = kCursorBlinkFrames;  // characters change phase at every other toggle
  } else if (AnythingBlinks(frame.screen)) {
    period = kCharacterBlinkFrames;
  }
  std::vector<int64_t> cuts{frame.start_us};
  if (period) {
    for (int64_t t = NextToggleUs(frame.start_us, period); t < *end_us;
         t = NextToggleUs(t, period)) {
      if (t >= cuts.back() + options_.min_frame_us && t + options_.min_frame_us <= *end_us)
        cuts.push_back(t);
    }
  }
  cuts.push_back(*end_us);
  for (size_t i = 0; i + 1 < cuts.size(); ++i) {
    const int64_t from = cuts[i], to = cuts[i + 1];
    RenderOptions look = BlinkPhaseAt(from + (to - from) / 2);
    look.cursor = look.cursor && period == kCursorBlinkFrames;
    WriteImage(frame.screen, look, from, static_cast<int>(Hundredths(to) - Hundredths(from)));
  }
}

void GifRecording::WriteImage(const platform::VideoSnapshot& screen, RenderOptions look,
                              int64_t start_us, int delay_cs) {
  if (stopped_at_us_) return;
  PixelRect r;
  if (!shown_) {
    picture_ = Render(screen, look);
    r = {0, 0, kScreenWidth, kScreenHeight};
  } else {
    r = RenderChanges(*shown_, shown_look_, screen, picture_, look);
    if (r.empty()) r = {0, 0, 1, 1};  // only the time passes: one pixel, the same
  }
  shown_ = screen;
  shown_look_ = look;
  encoder_->Image(picture_, r, delay_cs);
  if (Put(start_us)) ++images_;
}

bool GifRecording::Put(int64_t at_us) {
  const std::string bytes = encoder_->Take();
  if (stopped_at_us_) return false;
  out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out_.flush();
  if (!out_) {
    stopped_at_us_ = at_us;
    return false;
  }
  return true;
}

}  // namespace vp::pictures

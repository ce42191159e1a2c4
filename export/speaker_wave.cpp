#include <vendaris/export/speaker_wave.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <fstream>
#include <limits>
#include <ostream>
#include <utility>
#include <vector>

namespace vp::platform {

// ---- the wave -------------------------------------------------------------

void SquareWave::Change(const SpeakerStep& step) {
  if (step.at <= position_ && queue_.empty()) {
    Apply(step);
    return;
  }
  SpeakerStep in_order = step;
  if (!queue_.empty()) in_order.at = std::max(in_order.at, queue_.back().at);
  queue_.push_back(in_order);
}

void SquareWave::Apply(const SpeakerStep& step) {
  // A tone out of silence starts at the top of its wave; a tone after a tone
  // goes on from where the wave stands.
  if (!Sounding(position_)) phase_ = 0.0;
  hz_ = step.hz;
  at_ = std::max(step.at, position_);
  end_ = step.end;
}

void SquareWave::Render(std::span<int16_t> out) {
  size_t i = 0;
  while (i < out.size()) {
    while (!queue_.empty() && queue_.front().at <= position_) {
      Apply(queue_.front());
      queue_.pop_front();
    }
    // The run up to the next change, or to the end of a bell.
    int64_t run_end = position_ + static_cast<int64_t>(out.size() - i);
    if (!queue_.empty()) run_end = std::min(run_end, queue_.front().at);
    const bool sounding = Sounding(position_);
    if (sounding && end_ > at_) run_end = std::min(run_end, end_);
    const auto n = static_cast<size_t>(run_end - position_);
    if (sounding) {
      const double step = static_cast<double>(hz_) / kSpeakerRate;
      for (size_t k = i; k < i + n; ++k) {
        out[k] = phase_ < 0.5 ? kAmplitude : static_cast<int16_t>(-kAmplitude);
        phase_ += step;
        if (phase_ >= 1.0) phase_ -= 1.0;
      }
    } else {
      std::fill(out.begin() + static_cast<std::ptrdiff_t>(i),
                out.begin() + static_cast<std::ptrdiff_t>(i + n), int16_t{0});
    }
    i += n;
    position_ = run_end;
  }
}

int64_t SampleAt(int64_t us, int64_t origin_us, int rate) {
  const int64_t d = us - origin_us;
  // Rounded to the nearest sample, also before the origin.
  const int64_t scaled = d * rate;
  return (scaled >= 0 ? scaled + 500'000 : scaled - 500'000) / 1'000'000;
}

// ---- the WAV file ---------------------------------------------------------

namespace {

void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void Put16(std::string& s, uint16_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8));
}

// The RIFF sizes of a file with data_bytes of samples; a file too big for
// them says the largest.
uint32_t RiffSize(uint64_t data_bytes) {
  return static_cast<uint32_t>(std::min<uint64_t>(data_bytes + 36, 0xFFFF'FFFFu));
}
uint32_t DataSize(uint64_t data_bytes) {
  return static_cast<uint32_t>(std::min<uint64_t>(data_bytes, 0xFFFF'FFFFu - 36));
}

// Samples are written in pieces of at most this many (a second): a long
// silence costs a few large writes, not many small ones.
constexpr size_t kPieceSamples = kSpeakerRate;

}  // namespace

std::string WavRecording::Header(uint64_t data_bytes) {
  std::string h;
  h += "RIFF";
  Put32(h, RiffSize(data_bytes));
  h += "WAVEfmt ";
  Put32(h, 16);                  // the format chunk's size
  Put16(h, 1);                   // PCM
  Put16(h, 1);                   // mono
  Put32(h, kSpeakerRate);        // samples a second
  Put32(h, kSpeakerRate * 2);    // bytes a second
  Put16(h, 2);                   // bytes a sample
  Put16(h, 16);                  // bits a sample
  h += "data";
  Put32(h, DataSize(data_bytes));
  return h;
}

WavRecording::WavRecording(std::ostream& out, int64_t origin_us,
                           std::function<bool(uint64_t)> hole)
    : out_(out), origin_us_(origin_us), hole_(std::move(hole)) {
  // Until Finish the sizes are unknown: the largest ones tell a reader to
  // read on to the end of the file.
  out_ << Header(std::numeric_limits<uint32_t>::max());
  out_.flush();
  if (!out_) stopped_at_us_ = 0;
}

void WavRecording::WriteUpTo(int64_t sample) {
  while (!stopped_at_us_ && wave_.position() < sample) {
    const int64_t left = sample - wave_.position();
    if (hole_ && wave_.Quiet() && left >= static_cast<int64_t>(kPieceSamples)) {
      // A long silence, up to the next change: a hole in the file.
      const int64_t first = wave_.position();
      if (!hole_(2 * static_cast<uint64_t>(left))) {
        stopped_at_us_ = first * 1'000'000 / kSpeakerRate;
        return;
      }
      wave_.SkipSilence(left);
      data_bytes_ += 2 * static_cast<uint64_t>(left);
      return;
    }
    const auto n = static_cast<size_t>(
        std::min<int64_t>(sample - wave_.position(), static_cast<int64_t>(kPieceSamples)));
    const int64_t first = wave_.position();
    samples_.resize(n);
    wave_.Render(samples_);
    bytes_.resize(2 * n);
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(bytes_.data(), samples_.data(), bytes_.size());
    } else {
      for (size_t i = 0; i < n; ++i) {
        const auto v = static_cast<uint16_t>(samples_[i]);
        bytes_[2 * i] = static_cast<char>(v & 0xFF);
        bytes_[2 * i + 1] = static_cast<char>(v >> 8);
      }
    }
    out_.write(bytes_.data(), static_cast<std::streamsize>(bytes_.size()));
    out_.flush();
    if (!out_) {
      stopped_at_us_ = first * 1'000'000 / kSpeakerRate;
      return;
    }
    data_bytes_ += bytes_.size();
  }
}

void WavRecording::Change(int64_t at_us, uint16_t hz, int64_t until_us) {
  if (finished_ || stopped_at_us_) return;
  const int64_t at = std::max(SampleAt(at_us, origin_us_), wave_.position());
  WriteUpTo(at);
  const int64_t end = until_us > at_us ? std::max(SampleAt(until_us, origin_us_), at + 1) : 0;
  wave_.Change({at, hz, end});
}

void WavRecording::Finish(int64_t end_us) {
  if (finished_) return;
  WriteUpTo(SampleAt(end_us, origin_us_));
  finished_ = true;
}

bool WriteWavSizes(const std::string& path, uint64_t data_bytes) {
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  if (!f) return false;
  // A file without its whole header is left as it is.
  f.seekg(0, std::ios::end);
  if (!f || f.tellg() < 44) return false;
  const std::string h = WavRecording::Header(data_bytes);
  f.seekp(4);
  f.write(h.data() + 4, 4);
  f.seekp(40);
  f.write(h.data() + 40, 4);
  f.flush();
  return static_cast<bool>(f);
}

}  // namespace vp::platform

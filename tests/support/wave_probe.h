// Reading a recording of the PC speaker back: the samples of a WAV file or of
// raw 16-bit mono samples, where the sound is, and its frequency at a time,
// measured from the wave itself (its rising zero crossings), so that a test
// checks what would be heard, not what the program meant to play.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace vp::testing_support {

inline constexpr int kWaveRate = 44'100;

inline uint32_t Le32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(b[at + i])) << (8 * i);
  return v;
}
inline uint16_t Le16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

// Little-endian 16-bit samples; an odd last byte is left out.
inline std::vector<int16_t> RawSamples(const std::string& bytes, size_t from = 0) {
  std::vector<int16_t> s;
  for (size_t i = from; i + 1 < bytes.size(); i += 2) s.push_back(static_cast<int16_t>(Le16(bytes, i)));
  return s;
}

// The samples of a WAV file, or nullopt with `why` when it is not a mono
// 16-bit 44.1 kHz PCM file whose sizes agree with its length.
inline std::optional<std::vector<int16_t>> WavSamples(const std::string& bytes, std::string* why) {
  auto no = [&](const std::string& text) {
    if (why) *why = text;
    return std::nullopt;
  };
  if (bytes.size() < 44) return no("shorter than a header: " + std::to_string(bytes.size()));
  if (bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 8, "WAVEfmt ") != 0 ||
      bytes.compare(36, 4, "data") != 0)
    return no("not a RIFF WAVE file with fmt and data chunks");
  if (Le32(bytes, 16) != 16 || Le16(bytes, 20) != 1 || Le16(bytes, 22) != 1 ||
      Le32(bytes, 24) != kWaveRate || Le32(bytes, 28) != 2 * kWaveRate ||
      Le16(bytes, 32) != 2 || Le16(bytes, 34) != 16)
    return no("not mono 16-bit PCM at 44.1 kHz");
  const uint32_t data = Le32(bytes, 40);
  if (data != bytes.size() - 44 || Le32(bytes, 4) != data + 36)
    return no("sizes " + std::to_string(Le32(bytes, 4)) + "/" + std::to_string(data) +
              " for a file of " + std::to_string(bytes.size()) + " bytes");
  return RawSamples(bytes, 44);
}

// The frequency of a square or any wave crossing zero once upwards a cycle.
class WaveProbe {
 public:
  explicit WaveProbe(std::vector<int16_t> samples) : s_(std::move(samples)) {
    for (size_t i = 1; i < s_.size(); ++i)
      if (s_[i - 1] <= 0 && s_[i] > 0) rising_.push_back(i);
  }

  size_t size() const { return s_.size(); }
  const std::vector<int16_t>& samples() const { return s_; }

  // The first sample that is not silence, from `from` on.
  std::optional<size_t> FirstSound(size_t from = 0) const {
    for (size_t i = from; i < s_.size(); ++i)
      if (s_[i] != 0) return i;
    return std::nullopt;
  }
  // The first silent run of at least `run` samples from `from` on.
  std::optional<size_t> FirstSilence(size_t from, size_t run) const {
    size_t zeros = 0;
    for (size_t i = from; i < s_.size(); ++i) {
      zeros = s_[i] == 0 ? zeros + 1 : 0;
      if (zeros == run) return i + 1 - run;
    }
    return std::nullopt;
  }

  // The mean frequency over the samples [centre - half, centre + half]:
  // the whole cycles between the first and the last rising crossing in it.
  // 0 when fewer than two crossings fall in it.
  double HzAround(size_t centre, size_t half) const {
    const size_t a = centre > half ? centre - half : 0;
    const size_t b = centre + half;
    size_t first = 0, last = 0, n = 0;
    for (const size_t e : rising_) {
      if (e < a) continue;
      if (e > b) break;
      if (n++ == 0) first = e;
      last = e;
    }
    if (n < 2) return 0.0;
    return static_cast<double>(n - 1) * kWaveRate / static_cast<double>(last - first);
  }

 private:
  std::vector<int16_t> s_;
  std::vector<size_t> rising_;
};

// The siren's frequency t seconds into a cycle, as its steps average out
// over a short window: up from 200 Hz by 1 Hz every 2 ms to 800 Hz at
// 1.202 s, then down by 1 Hz every ms to 200 Hz at 1.803 s.
inline double SirenHz(double t) {
  if (t < 1.202) return 200.0 + t / 0.002;
  return 800.0 - (t - 1.202) / 0.001;
}

// The times into a cycle at which the siren is checked: every 50 ms, clear
// of the turns, where a window would straddle two slopes.
inline std::vector<double> SirenCheckTimes() {
  std::vector<double> t;
  for (int ms = 30; ms < 1800; ms += 50)
    if (ms < 1170 || ms > 1235) t.push_back(ms / 1000.0);
  return t;
}

}  // namespace vp::testing_support

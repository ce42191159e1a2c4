// The live speaker on ALSA's default device (libasound2).
#include <vendaris/machines/terminal/internal/live_speaker.h>

#include <alsa/asoundlib.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <vendaris/export/speaker_wave.h>
#include <vendaris/machines/terminal/internal/monotonic_clock.h>

namespace vp::platform::terminal {

namespace {

using namespace std::chrono_literals;

// ALSA tells of its errors on standard error, which is the terminal's screen
// while the program runs: a device that fails is simply not used.
void Silent(const char*, int, const char*, int, const char*, ...) {}

struct PcmCloser {
  void operator()(snd_pcm_t* pcm) const { snd_pcm_close(pcm); }
};
using Pcm = std::unique_ptr<snd_pcm_t, PcmCloser>;

// The device's buffer: room for the latency, with more to spare for a
// thread that is scheduled late.
constexpr unsigned kBufferUs = 150'000;
// The wave is written up to this much short of the latency, so that a change
// whose time lies a little behind the clock (a sleep that ended late) still
// lands on its own sample.
constexpr int64_t kBehindUs = 5'000;
// How often the thread writes while something sounds.
constexpr auto kStep = 10ms;
// A stopped stream is closed when nothing has sounded for this long.
constexpr auto kCloseAfter = 2s;
// Once the speaker is silent, what it played is heard within the latency;
// the stream stops after that and a little more.
constexpr int64_t kTailUs = LiveSpeaker::kLatencyUs + 20'000;

constexpr int64_t Samples(int64_t us) { return us * kSpeakerRate / 1'000'000; }

Pcm OpenDevice() {
  snd_lib_error_set_handler(Silent);
  snd_pcm_t* raw = nullptr;
  if (snd_pcm_open(&raw, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return {};
  Pcm pcm(raw);
  // Mono 16-bit at the wave's rate; ALSA converts for a device that has
  // another.
  if (snd_pcm_set_params(raw, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kSpeakerRate,
                         1, kBufferUs) < 0)
    return {};
  // The stream starts with its first samples, not when its buffer is full:
  // the buffer is kept filled only as far as the latency.
  snd_pcm_sw_params_t* sw = nullptr;
  if (snd_pcm_sw_params_malloc(&sw) < 0) return {};
  const bool ok = snd_pcm_sw_params_current(raw, sw) >= 0 &&
                  snd_pcm_sw_params_set_start_threshold(raw, sw, 1) >= 0 &&
                  snd_pcm_sw_params(raw, sw) >= 0;
  snd_pcm_sw_params_free(sw);
  if (!ok) return {};
  return pcm;
}

class AlsaSpeaker final : public LiveSpeaker {
 public:
  explicit AlsaSpeaker(Pcm pcm) : pcm_(std::move(pcm)) {
    // The session's signals are the program thread's: the speaker's thread
    // is started with every signal blocked.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    thread_ = std::thread([this] { Loop(); });
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
  }
  ~AlsaSpeaker() override {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }

  void Change(int64_t at_us, uint16_t hz, int64_t until_us) override {
    if (failed()) return;
    {
      std::lock_guard lock(mutex_);
      changes_.push_back({at_us, hz, until_us});
    }
    wake_.notify_one();
  }

  bool failed() const override { return failed_.load(std::memory_order_relaxed); }

 private:
  struct Timed {
    int64_t at_us;
    uint16_t hz;
    int64_t until_us;
  };
  enum class State { kClosed, kStopped, kPlaying };
  enum class Fed { kMore, kDone, kFailed };

  void Loop();
  bool Start();
  void Place(const Timed& change);
  Fed Feed();
  // After an underrun: the wave goes on from now, one latency ahead.
  void Reanchor(int64_t now_us) {
    origin_us_ = now_us + kLatencyUs - kBehindUs - wave_.position() * 1'000'000 / kSpeakerRate;
  }

  // The thread's own.
  Pcm pcm_;
  SquareWave wave_;
  int64_t origin_us_ = 0;  // the time of the wave's sample 0, less the latency
  int64_t quiet_from_ = -1;
  std::vector<int16_t> samples_;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Timed> changes_;  // under mutex_
  bool stop_ = false;           // under mutex_
  std::atomic<bool> failed_{false};
  std::thread thread_;
};

void AlsaSpeaker::Loop() {
  std::unique_lock lock(mutex_);
  State state = pcm_ ? State::kStopped : State::kClosed;
  auto asked = [this] { return stop_ || !changes_.empty(); };
  while (true) {
    if (state == State::kPlaying) {
      wake_.wait_for(lock, kStep, [this] { return stop_; });
    } else if (state == State::kStopped) {
      if (!wake_.wait_for(lock, kCloseAfter, asked)) {
        pcm_.reset();
        state = State::kClosed;
        continue;
      }
    } else {
      wake_.wait(lock, asked);
    }
    if (stop_) break;
    std::vector<Timed> got;
    got.swap(changes_);
    lock.unlock();
    bool ok = true;
    if (state != State::kPlaying && !got.empty()) {
      ok = Start();
      if (ok) state = State::kPlaying;
    }
    if (ok) {
      for (const Timed& change : got) Place(change);
      if (state == State::kPlaying) {
        const Fed fed = Feed();
        if (fed == Fed::kFailed) {
          ok = false;
        } else if (fed == Fed::kDone) {
          snd_pcm_drop(pcm_.get());  // only silence is left in it
          state = State::kStopped;
        }
      }
    }
    lock.lock();
    if (!ok) {
      failed_ = true;
      changes_.clear();
      break;
    }
  }
  pcm_.reset();
}

bool AlsaSpeaker::Start() {
  if (!pcm_) pcm_ = OpenDevice();
  if (!pcm_ || snd_pcm_prepare(pcm_.get()) < 0) return false;
  wave_ = SquareWave();
  origin_us_ = NowUs();
  quiet_from_ = -1;
  return true;
}

void AlsaSpeaker::Place(const Timed& change) {
  const int64_t at = SampleAt(change.at_us + kLatencyUs, origin_us_);
  const int64_t end = change.until_us > change.at_us
                          ? std::max(SampleAt(change.until_us + kLatencyUs, origin_us_), at + 1)
                          : 0;
  wave_.Change({at, change.hz, end});
}

AlsaSpeaker::Fed AlsaSpeaker::Feed() {
  snd_pcm_t* pcm = pcm_.get();
  const int64_t now = NowUs();
  snd_pcm_sframes_t avail = snd_pcm_avail_update(pcm);
  if (avail < 0) {
    if (snd_pcm_recover(pcm, static_cast<int>(avail), 1) < 0) return Fed::kFailed;
    Reanchor(now);
    avail = snd_pcm_avail_update(pcm);
    if (avail < 0) return Fed::kFailed;
  }
  const int64_t target = SampleAt(now + kLatencyUs - kBehindUs, origin_us_);
  const int64_t n = std::min<int64_t>(target - wave_.position(), avail);
  if (n > 0) {
    samples_.resize(static_cast<size_t>(n));
    wave_.Render(samples_);
    const snd_pcm_sframes_t written =
        snd_pcm_writei(pcm, samples_.data(), static_cast<snd_pcm_uframes_t>(n));
    if (written < 0 && written != -EAGAIN) {
      if (snd_pcm_recover(pcm, static_cast<int>(written), 1) < 0) return Fed::kFailed;
      Reanchor(NowUs());
    }
  }
  if (!wave_.Quiet()) {
    quiet_from_ = -1;
    return Fed::kMore;
  }
  if (quiet_from_ < 0) quiet_from_ = wave_.position();
  return wave_.position() - quiet_from_ >= Samples(kTailUs) ? Fed::kDone : Fed::kMore;
}

}  // namespace

std::unique_ptr<LiveSpeaker> LiveSpeaker::Open() {
  Pcm pcm = OpenDevice();
  if (!pcm) return nullptr;
  return std::make_unique<AlsaSpeaker>(std::move(pcm));
}

}  // namespace vp::platform::terminal

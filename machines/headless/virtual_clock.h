// The headless machine's virtual clock, and the rule by which it waits. The
// programs poll busily (key tests, mouse reads, printer status requests).
// When a run of such polls with no other platform call in between finds
// nothing due, the clock moves on to the next scripted event; when nothing is
// scripted any more it calls the idle handler, and if that adds nothing it
// throws HeadlessStarved: a test can never hang. A loop that keeps delaying
// between its empty polls (a siren waiting for a key) is caught as well: once
// its polls have found nothing for kStallMs of virtual time with nothing more
// scripted, the idle handler is asked in the same way.
#pragma once
#pragma GCC visibility push(default)  // the library's API: exported (popped at the end)

#include <vendaris/platform/config.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

namespace vp::platform {

// Thrown when the program waits for input and nothing more is scripted.
struct HeadlessStarved : std::runtime_error {
  HeadlessStarved()
      : std::runtime_error("headless machine: the program waits and nothing is scripted") {}
};

// Input scripted for given times, which the clock moves on to.
class TimedScript {
 public:
  static constexpr uint64_t kNever = ~uint64_t{0};
  virtual ~TimedScript() = default;
  // The earliest scripted time later than now_ms, or kNever.
  virtual uint64_t NextAfter(uint64_t now_ms) const = 0;
};

class VirtualClock {
 public:
  // Polls in a row with nothing due before the clock moves on.
  static constexpr int kIdleRun = 16;
  // Virtual time that empty polls separated by other calls may go on for,
  // with nothing scripted, before the idle handler is asked.
  static constexpr uint64_t kStallMs = 60000;

  uint64_t now_ms() const { return now_ms_; }
  // In microseconds: now_ms() and the part of a millisecond that charged
  // writes have used.
  uint64_t now_us() const { return now_ms_ * 1000 + charged_ns_ / 1000; }
  // A delay: the clock moves on by ms.
  void Advance(uint64_t ms) { now_ms_ += ms; }
  // A blocking read takes the next key at its time.
  void MoveTo(uint64_t ms) { now_ms_ = ms; }
  // Time charged in nanoseconds (a video write's cost); whole milliseconds
  // move the clock, the rest waits for more.
  void ChargeNs(uint64_t ns);

  // The scripts whose times the clock moves on to.
  void Follow(const TimedScript& script) { scripts_.push_back(&script); }
  // Called when the program waits with nothing scripted; it may script more.
  void OnIdle(std::function<void()> handler) { idle_ = std::move(handler); }

  // Any platform call that is not an empty poll: the run of polls ends.
  void Activity() { idle_run_ = 0; }
  // Something was consumed: the program is not starving.
  void Progress() {
    ++progress_;
    idle_run_ = 0;
  }
  // Something was scripted.
  void Scripted() {
    ++script_version_;
    Progress();
  }
  // A poll that found nothing: counts the run, and at its end moves the clock
  // on or asks the idle handler.
  void IdlePoll();
  // Calls the idle handler; throws HeadlessStarved when there is none or it
  // scripts nothing.
  void AskIdleHandler();

 private:
  // Makes the next scripted event due, or asks for more; throws when there is none.
  void WaitForSomething();
  // The earliest scripted event later than now, or TimedScript::kNever.
  uint64_t NextEventTime() const;

  uint64_t now_ms_ = 0;
  uint64_t charged_ns_ = 0;  // charged time not yet a whole millisecond
  int idle_run_ = 0;
  unsigned long script_version_ = 0;  // bumped by every scripting call
  unsigned long progress_ = 0;        // bumped by scripting and by consumed input
  unsigned long stall_progress_ = 0;  // progress_ when the empty polls began
  uint64_t stall_start_ms_ = 0;
  std::vector<const TimedScript*> scripts_;
  std::function<void()> idle_;
};

}  // namespace vp::platform

#pragma GCC visibility pop

// The monkey: random keys and mouse events fed to the whole program on the
// headless machine, in a fixed folder with the documentation files and a
// page and a half of files, with a printer whose status changes at random.
// Whenever the main menu waits, the monkey mostly walks to a command of its
// choice and enters it, so every command is reached; inside the commands
// anything goes. The program is started afresh whenever ВЫХОД ends it.
//
// It must never crash (no exception but the program's exit, exit code 0),
// never hang (every key typed is taken, virtual time per event is bounded, a
// watchdog stops a loop that makes no calls), and never leak (the sanitizer
// build runs it too, with fewer events).
//
// VP_MONKEY_EVENTS sets the number of events (make soak gives 100000),
// VP_MONKEY_SEED the seed.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include <vendaris/machines/headless/headless.h>
#include <vendaris/platform/keys.h>
#include "demo/program.h"
#include "fixture.h"

namespace vp::robustness {
namespace {

using platform::HeadlessMachine;

constexpr int kCommands = 8;
using namespace vp::keys;

// Stops the monkey from its idle handler.
struct MonkeyStop {
  std::string why;
};

// Aborts the test process when the monkey's event count stands still for
// too long in real time: a loop that never comes back to the machine.
class Watchdog {
 public:
  Watchdog(const std::atomic<long>& progress, std::chrono::seconds limit)
      : progress_(progress), limit_(limit), thread_([this] { Watch(); }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    cv_.notify_one();
    thread_.join();
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  void Watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    long last = progress_.load();
    while (!cv_.wait_for(lock, limit_, [this] { return done_; })) {
      const long now = progress_.load();
      if (now == last) {
        std::fprintf(stderr, "monkey: no progress for %lld s after %ld events: the program hangs\n",
                     static_cast<long long>(limit_.count()), now);
        std::abort();
      }
      last = now;
    }
  }

  const std::atomic<long>& progress_;
  std::chrono::seconds limit_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool done_ = false;
  std::thread thread_;
};

struct Tally {
  long runs = 0;
  long events = 0;
  std::array<long, kCommands + 1> entered{};  // by command number
  std::array<long, kCommands + 1> runs_reaching{};
  unsigned long printed = 0;
  unsigned long bells = 0;
  uint64_t virtual_ms = 0;
};

class Monkey {
 public:
  Monkey(uint32_t seed, long events) : rng_(seed), budget_(events) {}

  const Tally& tally() const { return tally_; }
  const std::atomic<long>& progress() const { return progress_; }

  // Runs the program again and again until the events are used up; a test
  // failure for every run that ends in a wrong way.
  void Go() {
    while (tally_.events < budget_) {
      if (!OneRun()) return;
    }
  }

 private:
  // One run of the program, from start-up to ВЫХОД or to the end of the
  // events. False after a failure.
  bool OneRun() {
    HeadlessMachine m;
    auto program = std::make_unique<demo::DemoProgram>(m.platform());
    program_ = program.get();
    std::array<bool, kCommands + 1> reached{};
    int chosen = 0;  // the command the monkey entered at the last idle
    recent_.clear();
    m.OnIdle([&](HeadlessMachine& machine) {
      if (chosen != 0) {
        const int c = program_->chosen_item();
        if (c >= 1 && c <= kCommands) {
          ++tally_.entered[static_cast<size_t>(c)];
          reached[static_cast<size_t>(c)] = true;
        }
        chosen = 0;
      }
      if (machine.keys_pending() != 0)
        throw MonkeyStop{"keys were typed but the program does not take them"};
      if (machine.now_ms() - last_idle_ms_ > kMsBetweenIdles)
        throw MonkeyStop{"virtual time runs away between two waits for input"};
      last_idle_ms_ = machine.now_ms();
      if (tally_.events >= budget_) throw MonkeyStop{};
      Script(machine, chosen);
    });

    ++tally_.runs;
    run_events_ = 0;
    last_idle_ms_ = 0;
    bool ok = true;
    try {
      program->Run();
    } catch (const platform::ProgramExit& e) {
      // ВЫХОД ends the run before the next wait.
      if (chosen != 0 && program_->chosen_item() == kCommands) {
        ++tally_.entered[kCommands];
        reached[kCommands] = true;
      }
      if (e.code != 0) {
        ADD_FAILURE() << "the program ended with exit code " << e.code << Context(m);
        ok = false;
      }
    } catch (const MonkeyStop& stop) {
      if (!stop.why.empty()) {
        ADD_FAILURE() << stop.why << Context(m);
        ok = false;
      }
    } catch (const platform::HeadlessStarved&) {
      ADD_FAILURE() << "the program waits with nothing to do" << Context(m);
      ok = false;
    } catch (const std::exception& e) {
      ADD_FAILURE() << "exception: " << e.what() << Context(m);
      ok = false;
    }
    for (int c = 1; c <= kCommands; ++c)
      if (reached[static_cast<size_t>(c)]) ++tally_.runs_reaching[static_cast<size_t>(c)];
    tally_.printed += m.printed().size();
    tally_.bells += m.bells();
    tally_.virtual_ms += m.now_ms();
    program.reset();
    program_ = nullptr;
    return ok;
  }

  std::string Context(const HeadlessMachine& m) const {
    std::ostringstream os;
    os << "\nrun " << tally_.runs << ", event " << run_events_ << " of the run, " << tally_.events
       << " in all, virtual time " << m.now_ms() << " ms\nlast events:";
    for (const auto& e : recent_) os << ' ' << e;
    os << "\nscreen:\n" << m.Screen();
    return os.str();
  }

  bool AtMainMenu() const {
    auto& w = program_->windows();
    return w.windows_in_slot(1) == 1 && w.windows_in_slot(2) == 1 && w.windows_in_slot(3) == 0 &&
           w.current_slot() == 2 && w.snapshot_depth() == 0 &&
           program_->menus().current_menu() == 1;
  }

  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  bool Chance(int percent) { return Pick(100) < percent; }

  void Note(std::string what) {
    recent_.push_back(std::move(what));
    if (recent_.size() > 24) recent_.pop_front();
    ++tally_.events;
    ++run_events_;
    progress_.store(tally_.events);
  }

  void TypeKey(HeadlessMachine& m, uint8_t ch) {
    m.KeyAt(at_, ch);
    Note("k" + std::to_string(ch));
  }
  void TypeSpecial(HeadlessMachine& m, uint8_t ext) {
    m.SpecialAt(at_, ext);
    Note("s" + std::to_string(ext));
  }
  void Mouse(HeadlessMachine& m, uint16_t buttons, uint16_t x, uint16_t y) {
    m.MouseState(buttons, x, y, at_);
    Note("m" + std::to_string(buttons) + "@" + std::to_string(x) + "," + std::to_string(y));
  }

  void Advance() {
    // Mostly a typist's pace, sometimes keys that arrive together.
    at_ += Chance(25) ? 0 : static_cast<uint64_t>(1 + Pick(150));
  }

  // One random event; never an Enter (nor anything that reads as one) when
  // no_enter is set.
  void RandomEvent(HeadlessMachine& m, bool no_enter) {
    Advance();
    const platform::MouseStatus at = m.mouse_position();
    const int kind = Pick(100);
    if (kind < 16) {
      TypeKey(m, static_cast<uint8_t>('0' + Pick(10)));
    } else if (kind < 26) {
      static constexpr std::string_view kLetters = "sdexSDEXabcqwzSPACEmnrt-+ ";
      TypeKey(m, static_cast<uint8_t>(kLetters[static_cast<size_t>(Pick(kLetters.size()))]));
    } else if (kind < 30) {
      TypeKey(m, static_cast<uint8_t>(0x80 + Pick(0x30)));  // Cyrillic letters
    } else if (kind < 38) {
      if (!no_enter) TypeKey(m, kEnter);
    } else if (kind < 42) {
      TypeKey(m, 27);  // ESC
    } else if (kind < 58) {
      static constexpr uint8_t kArrows[] = {72, 80, 75, 77};
      TypeSpecial(m, kArrows[Pick(4)]);
    } else if (kind < 64) {
      TypeSpecial(m, Chance(50) ? 73 : 81);  // PgUp, PgDn
    } else if (kind < 70) {
      TypeSpecial(m, Chance(70) ? 82 : 83);  // Ins, Del
    } else if (kind < 74) {
      uint8_t ext = static_cast<uint8_t>(Pick(256));
      if (no_enter && ext == kEnter) ext = 59;
      TypeSpecial(m, ext);  // Home, End, function keys and codes no key has
    } else if (kind < 78) {
      uint8_t ch = static_cast<uint8_t>(1 + Pick(31));
      if (ch == kEnter && no_enter) ch = 8;
      TypeKey(m, ch);  // Backspace, Tab, Ctrl letters
    } else if (kind < 81) {
      uint8_t ch = static_cast<uint8_t>(1 + Pick(255));
      if (ch == kEnter && no_enter) ch = 'z';
      TypeKey(m, ch);
    } else if (kind < 90) {
      Mouse(m, at.buttons, static_cast<uint16_t>(Pick(640)), static_cast<uint16_t>(Pick(200)));
    } else if (kind < 94) {
      if (!no_enter) {  // a left click where the pointer is
        Mouse(m, 1, at.x, at.y);
        at_ += 30;
        Mouse(m, 0, at.x, at.y);
      }
    } else if (kind < 97) {
      Mouse(m, 2, at.x, at.y);  // a right click
      at_ += 30;
      Mouse(m, 0, at.x, at.y);
    } else {
      Mouse(m, static_cast<uint16_t>(Pick(8)), static_cast<uint16_t>(Pick(1000)),
            static_cast<uint16_t>(Pick(1000)));  // anything a driver might say
    }
  }

  // What the monkey does when the program waits: a printer that may change
  // its mind, and a burst of events.
  void Script(HeadlessMachine& m, int& chosen) {
    at_ = m.now_ms();
    static const std::vector<std::vector<uint8_t>> kStatuses = {
        {144}, {144}, {144}, {24, 144}, {56}, {200}, {8}, {16, 16, 144}, {80, 208, 144}, {25}};
    static const std::vector<std::vector<uint8_t>> kResults = {{144}, {144}, {25, 144}, {57}, {9}};
    m.PrinterStatuses(kStatuses[static_cast<size_t>(Pick(static_cast<int>(kStatuses.size())))]);
    m.PrintResults(kResults[static_cast<size_t>(Pick(static_cast<int>(kResults.size())))]);

    const bool main_menu = AtMainMenu();
    const int burst = 1 + Pick(8);
    for (int i = 0; i < burst; ++i) RandomEvent(m, main_menu);
    if (main_menu && Chance(70)) {
      // Walk to a command and enter it.
      const int target = 1 + Pick(kCommands);
      const int from = program_->chosen_item();
      const int right = ((target - from) % kCommands + kCommands) % kCommands;
      const bool go_right = right <= kCommands / 2 ? !Chance(10) : Chance(10);
      const int steps = go_right ? right : (kCommands - right) % kCommands;
      for (int i = 0; i < steps; ++i) {
        Advance();
        TypeSpecial(m, go_right ? 77 : 75);
      }
      Advance();
      if (Chance(80)) {
        TypeKey(m, kEnter);
      } else {
        const platform::MouseStatus at = m.mouse_position();
        Mouse(m, 1, at.x, at.y);
        at_ += 30;
        Mouse(m, 0, at.x, at.y);
      }
      chosen = target;
    }
  }

  // The start-up with its window show, a siren waited out (the machine gives
  // up on it after a minute of virtual time) and the show of ОКНА all take
  // virtual time, but never this much between two waits for input.
  static constexpr uint64_t kMsBetweenIdles = 5 * 60 * 1000;

  std::mt19937 rng_;
  long budget_;
  Tally tally_;
  std::atomic<long> progress_{0};
  long run_events_ = 0;
  uint64_t last_idle_ms_ = 0;
  uint64_t at_ = 0;
  demo::DemoProgram* program_ = nullptr;
  std::deque<std::string> recent_;
};

int Utf8Columns(const std::string& s) {
  int n = 0;
  for (char c : s)
    if ((static_cast<uint8_t>(c) & 0xC0) != 0x80) ++n;
  return n;
}

TEST(Monkey, RandomInputNeverCrashesHangsOrFails) {
  const long fallback = UnderValgrind() ? 1000 : UnderSanitizer() ? 3000 : 10000;
  const long events = EnvNumber("VP_MONKEY_EVENTS", fallback);
  const auto seed = static_cast<uint32_t>(EnvNumber("VP_MONKEY_SEED", 20240611));

  TempFolder folder(TempFolder::kEnter);
  folder.CopyDocuments();
  // A page and a half of files for the file list.
  for (int i = 1; i <= 21; ++i) folder.Write("FILE" + std::to_string(i) + ".TXT", "x");

  Monkey monkey(seed, events);
  {
    Watchdog watchdog(monkey.progress(), std::chrono::seconds(UnderValgrind() ? 300 : 60));
    monkey.Go();
  }

  const Tally& t = monkey.tally();
  static const char* kNames[] = {"",        "ОКНА",     "ЛИНИИ",  "РЕДАКТОР", "ФАЙЛЫ",
                                 "ПРИНТЕР", "Vendaris", "Pelkan", "ВЫХОД"};
  std::printf(
      "monkey: seed %u, %ld events, %ld runs, %.0f s of virtual time, %lu characters "
      "printed, %lu bells\n",
      seed, t.events, t.runs, static_cast<double>(t.virtual_ms) / 1000.0, t.printed, t.bells);
  for (int c = 1; c <= kCommands; ++c) {
    std::string name = kNames[c];
    for (int width = Utf8Columns(name); width < 9; ++width) name += ' ';
    std::printf("  %s entered %6ld times, in %5ld of %ld runs\n", name.c_str(),
                t.entered[static_cast<size_t>(c)], t.runs_reaching[static_cast<size_t>(c)], t.runs);
  }
  EXPECT_GE(t.events, events);
  // The walk to the commands works only if every command gives the main
  // menu back: each one must have been entered.
  for (int c = 1; c <= kCommands; ++c)
    EXPECT_GT(t.entered[static_cast<size_t>(c)], 0) << kNames[c] << " was never entered";
}

}  // namespace
}  // namespace vp::robustness

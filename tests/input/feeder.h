// Feeds input to the headless machine one event at a time: the next event is
// scripted only when the program waits for one, the way a person types. An
// observer sees the machine at each of those moments (before each event).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <vendaris/machines/headless/headless.h>

namespace vp::testing_support {

class Feeder {
 public:
  using Step = std::function<void(platform::HeadlessMachine&)>;

  explicit Feeder(platform::HeadlessMachine& m) {
    m.OnIdle([this](platform::HeadlessMachine& machine) {
      if (next_ >= steps_.size()) return;  // nothing more: the machine starves
      if (observe_) observe_(machine);
      steps_[next_++](machine);
    });
  }

  Feeder& Key(uint8_t ch) {
    steps_.push_back([ch](platform::HeadlessMachine& m) { m.Key(ch); });
    return *this;
  }
  Feeder& Keys(std::string_view chars) {
    for (const char c : chars) Key(static_cast<uint8_t>(c));
    return *this;
  }
  // Several characters at once, typed ahead of the program.
  Feeder& Burst(std::string_view chars) {
    steps_.push_back([s = std::string(chars)](platform::HeadlessMachine& m) { m.Keys(s); });
    return *this;
  }
  Feeder& Special(uint8_t ext) {
    steps_.push_back([ext](platform::HeadlessMachine& m) { m.Special(ext); });
    return *this;
  }
  Feeder& Mouse(uint16_t buttons, uint16_t x, uint16_t y) {
    steps_.push_back([=](platform::HeadlessMachine& m) { m.MouseState(buttons, x, y); });
    return *this;
  }
  // A click: press and release, seen by two polls.
  Feeder& Click(uint16_t button) {
    steps_.push_back([button](platform::HeadlessMachine& m) {
      m.MouseState(button, 319, 99);
      m.MouseState(0, 319, 99);
    });
    return *this;
  }

  void Observe(std::function<void(platform::HeadlessMachine&)> observer) {
    observe_ = std::move(observer);
  }
  size_t fed() const { return next_; }

 private:
  std::vector<Step> steps_;
  size_t next_ = 0;
  std::function<void(platform::HeadlessMachine&)> observe_;
};

}  // namespace vp::testing_support

// The keyboard front end live (no recording): keys from the headless
// keyboard, mouse events from scripted driver states.
#include <vendaris/input/def.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include <vendaris/machines/headless/headless.h>

namespace vp {
namespace {

using platform::HeadlessMachine;

class DefTest : public testing::Test {
 protected:
  void Start() { def = std::make_unique<Def>(m.platform()); }

  // Reads one key event as the menus do: a character and, when another one
  // waits at once, the second.
  std::string ReadEvent() {
    std::string out(1, static_cast<char>(def->ReadKeyEx()));
    if (def->KeyPressedEx()) out += static_cast<char>(def->ReadKeyEx());
    return out;
  }

  HeadlessMachine m;
  std::unique_ptr<Def> def;
};

std::string Pair(uint8_t a, uint8_t b) {
  return std::string{static_cast<char>(a), static_cast<char>(b)};
}

TEST_F(DefTest, StartUpParksThePointerAtTheRestPoint) {
  Start();
  EXPECT_TRUE(def->mouse_present());
  EXPECT_EQ(def->demo_mode, 0);
  EXPECT_EQ(def->playback_delay, 350);
  EXPECT_TRUE(def->help_text.empty());
  EXPECT_TRUE(def->context_text().empty());
  EXPECT_EQ(m.mouse_sets(), 1u);
  EXPECT_EQ(m.mouse_position().x, 319);
  EXPECT_EQ(m.mouse_position().y, 99);
  EXPECT_FALSE(def->KeyPressedEx());
}

// Notes every call of the mouse driver: R reset, H hide, Q read, S and the
// position set.
class MouseSpy final : public platform::MouseDriver {
 public:
  explicit MouseSpy(platform::MouseDriver& real) : real_(real) {}
  uint16_t Reset() override {
    Note("R");
    return real_.Reset();
  }
  void HidePointer() override {
    Note("H");
    real_.HidePointer();
  }
  platform::MouseStatus Read() override {
    Note("Q");
    return real_.Read();
  }
  void SetPosition(uint16_t x, uint16_t y) override {
    Note("S" + std::to_string(x) + "," + std::to_string(y));
    real_.SetPosition(x, y);
  }
  std::string calls;

 private:
  void Note(const std::string& call) { calls += (calls.empty() ? "" : " ") + call; }
  platform::MouseDriver& real_;
};

// The start-up hides the pointer before it parks it; without a driver only
// the reset ever reaches it.
TEST(DefStartUp, MouseDriverCalls) {
  for (const bool installed : {true, false}) {
    SCOPED_TRACE(installed);
    HeadlessMachine m;
    m.SetMouseInstalled(installed);
    const platform::Platform pc = m.platform();
    MouseSpy spy(pc.mouse);
    Def d({pc.crt, pc.video, spy, pc.printer, pc.dos, pc.checks});
    EXPECT_EQ(spy.calls, installed ? "R H S319,99" : "R");
    m.MouseState(0, 319, 30);
    EXPECT_EQ(d.KeyPressedEx(), installed);
    d.PollMouse();  // something is pending: a public poll still reads
    EXPECT_EQ(spy.calls, installed ? "R H S319,99 Q S319,99 Q" : "R");
  }
}

// One poll of a pointer position, buttons up: the event's key pair, or none
// inside the rest area (the four thresholds themselves included).
TEST_F(DefTest, MotionThresholds) {
  struct Case {
    uint16_t x, y;
    std::optional<uint8_t> code;
  };
  const Case cases[] = {
      {300, 99, std::nullopt},
      {340, 99, std::nullopt},
      {319, 90, std::nullopt},
      {319, 110, std::nullopt},
      {300, 90, std::nullopt},
      {340, 110, std::nullopt},
      {299, 99, 75},
      {341, 99, 77},
      {319, 89, 72},
      {319, 111, 80},
      {360, 130, 80},  // across and along: the vertical event wins
      {0, 0, 72},
      {639, 199, 80},
      {250, 99, 75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    HeadlessMachine machine;
    Def d(machine.platform());
    machine.MouseState(0, c.x, c.y);
    const unsigned long sets = machine.mouse_sets();
    d.PollMouse();
    if (!c.code) {
      EXPECT_FALSE(d.KeyPressedEx());
      EXPECT_EQ(machine.mouse_sets(), sets);
      continue;
    }
    EXPECT_EQ(machine.mouse_sets(), sets + 1);
    EXPECT_EQ(machine.mouse_position().x, 319);
    EXPECT_EQ(machine.mouse_position().y, 99);
    EXPECT_TRUE(d.KeyPressedEx());
    EXPECT_EQ(d.ReadKeyEx(), 0);
    EXPECT_TRUE(d.KeyPressedEx());
    EXPECT_EQ(d.ReadKeyEx(), *c.code);
    EXPECT_FALSE(d.KeyPressedEx());
  }
}

TEST_F(DefTest, LeftClickIsEnterRightReleaseIsIns) {
  Start();
  m.MouseState(1, 319, 99);  // press: no event yet
  m.MouseState(0, 319, 99);  // release
  EXPECT_EQ(def->ReadKeyEx(), 13);
  EXPECT_FALSE(def->KeyPressedEx());

  m.MouseState(2, 319, 99);
  m.MouseState(0, 319, 99);
  EXPECT_EQ(def->ReadKeyEx(), 0);
  EXPECT_TRUE(def->KeyPressedEx());
  EXPECT_EQ(def->ReadKeyEx(), 82);
  EXPECT_FALSE(def->KeyPressedEx());
}

TEST_F(DefTest, HeldButtonMakesNoEventUntilReleased) {
  Start();
  m.MouseState(1, 319, 99);
  m.MouseState(1, 319, 99);
  EXPECT_FALSE(def->KeyPressedEx());
  EXPECT_FALSE(def->KeyPressedEx());
  m.MouseState(0, 319, 99);
  EXPECT_TRUE(def->KeyPressedEx());
  EXPECT_EQ(def->ReadKeyEx(), 13);
}

TEST_F(DefTest, BothButtonsReleasedBetweenTwoPolls) {
  Start();
  m.MouseState(3, 319, 99);
  m.MouseState(0, 319, 99);
  def->PollMouse();  // both down
  def->PollMouse();  // both up: only the left one is reported
  EXPECT_EQ(def->ReadKeyEx(), 13);
  EXPECT_EQ(m.mouse_reads(), 2u);
  // The right button is still remembered as down; the next poll reports it.
  EXPECT_TRUE(def->KeyPressedEx());
  EXPECT_EQ(m.mouse_reads(), 3u);
  EXPECT_EQ(def->ReadKeyEx(), 0);
  EXPECT_TRUE(def->KeyPressedEx());
  EXPECT_EQ(def->ReadKeyEx(), 82);
  EXPECT_FALSE(def->KeyPressedEx());
}

TEST_F(DefTest, ReleaseComesBeforeMotionSeenInTheSamePoll) {
  Start();
  m.MouseState(1, 319, 99);
  m.MouseState(0, 360, 99);
  EXPECT_EQ(def->ReadKeyEx(), 13);
  // The release returned without putting the pointer back ...
  EXPECT_EQ(m.mouse_position().x, 360);
  // ... so the motion follows from the next poll.
  EXPECT_TRUE(def->KeyPressedEx());
  EXPECT_EQ(m.mouse_position().x, 319);
  EXPECT_EQ(def->ReadKeyEx(), 0);
  EXPECT_EQ(def->ReadKeyEx(), 77);
}

TEST_F(DefTest, PendingMouseEventComesBeforeAWaitingKey) {
  Start();
  m.Key('a');
  m.MouseState(0, 250, 99);
  EXPECT_EQ(ReadEvent(), Pair(0, 75));
  EXPECT_EQ(ReadEvent(), "a");
}

// The mouse is polled again between the 0 of a special key and its
// extended code; an event made then comes first.
TEST_F(DefTest, MouseEventBetweenZeroAndExtendedCode) {
  Start();
  m.Special(72);
  m.MouseState(0, 319, 99);   // read by the first ReadKeyEx: nothing
  m.MouseState(0, 319, 130);  // read by KeyPressedEx: down
  EXPECT_EQ(def->ReadKeyEx(), 0);
  EXPECT_TRUE(def->KeyPressedEx());
  EXPECT_EQ(def->ReadKeyEx(), 0);
  EXPECT_EQ(def->ReadKeyEx(), 80);
  EXPECT_EQ(def->ReadKeyEx(), 72);
}

TEST_F(DefTest, KeyPairSetters) {
  struct Case {
    const char* name;
    void (Def::*set)(uint8_t, uint8_t);
    uint16_t buttons_before;  // held at the first poll, released at the second
    uint16_t x, y;
  };
  const Case cases[] = {
      {"left", &Def::SetLeftButtonKey, 1, 319, 99},
      {"right", &Def::SetRightButtonKey, 2, 319, 99},
      {"move left", &Def::SetMoveLeftKey, 0, 200, 99},
      {"move right", &Def::SetMoveRightKey, 0, 400, 99},
      {"move up", &Def::SetMoveUpKey, 0, 319, 50},
      {"move down", &Def::SetMoveDownKey, 0, 319, 150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& want : {std::string("U"), Pair(0, 59)}) {
      HeadlessMachine machine;
      Def d(machine.platform());
      (d.*c.set)(static_cast<uint8_t>(want[0]),
                 want.size() > 1 ? static_cast<uint8_t>(want[1]) : uint8_t{0});
      machine.MouseState(c.buttons_before, 319, 99);
      machine.MouseState(0, c.x, c.y);
      d.PollMouse();
      d.PollMouse();
      std::string got(1, static_cast<char>(d.ReadKeyEx()));
      if (d.KeyPressedEx()) got += static_cast<char>(d.ReadKeyEx());
      EXPECT_EQ(got, want);
    }
  }
}

TEST_F(DefTest, NewPairDoesNotChangeAPendingOne) {
  Start();
  m.MouseState(0, 319, 50);
  def->PollMouse();
  def->SetMoveUpKey(85, 0);
  EXPECT_EQ(ReadEvent(), Pair(0, 72));
  m.MouseState(0, 319, 50);
  EXPECT_EQ(ReadEvent(), "U");
}

// A pair whose second value is 0 leaves a second value that is still pending.
TEST_F(DefTest, OneStepPairKeepsAPendingSecondValue) {
  Start();
  m.MouseState(0, 200, 99);
  m.MouseState(1, 319, 99);
  m.MouseState(0, 319, 99);
  def->PollMouse();  // move left: 0 and 75 pending
  def->PollMouse();  // left button down
  def->PollMouse();  // released: 13 replaces the 0
  EXPECT_EQ(def->ReadKeyEx(), 13);
  EXPECT_EQ(def->ReadKeyEx(), 75);
  EXPECT_FALSE(def->KeyPressedEx());
}

TEST_F(DefTest, WithoutADriverOnlyTheKeyboardCounts) {
  m.SetMouseInstalled(false);
  Start();
  EXPECT_FALSE(def->mouse_present());
  m.MouseState(0, 100, 20);  // never read
  m.MouseState(0, 0, 0);
  def->PollMouse();
  EXPECT_FALSE(def->KeyPressedEx());
  m.Key('x');
  m.Special(80);
  EXPECT_TRUE(def->KeyPressedEx());
  EXPECT_EQ(def->ReadKeyEx(), 'x');
  EXPECT_EQ(def->ReadKeyEx(), 0);
  EXPECT_TRUE(def->KeyPressedEx());
  EXPECT_EQ(def->ReadKeyEx(), 80);
  EXPECT_FALSE(def->KeyPressedEx());
  EXPECT_EQ(m.mouse_reads(), 0u);
  EXPECT_EQ(m.mouse_sets(), 0u);
}

TEST_F(DefTest, ReadKeyExWaitsForAKeyTypedLater) {
  m.SetMouseInstalled(false);
  Start();
  m.KeyAt(500, 'k');
  EXPECT_EQ(def->ReadKeyEx(), 'k');
  EXPECT_GE(m.now_ms(), 500u);
}

TEST_F(DefTest, ReadKeyExWaitsForMouseMotionLater) {
  Start();
  m.MouseState(0, 319, 30, 400);
  EXPECT_EQ(ReadEvent(), Pair(0, 72));
  EXPECT_GE(m.now_ms(), 400u);
}

TEST_F(DefTest, ContextIsCutAt79) {
  Start();
  def->SetContext("Menu");
  EXPECT_EQ(def->context_text(), "Menu");
  def->SetContext(std::string(100, 'x'));
  EXPECT_EQ(def->context_text(), std::string(79, 'x'));
}

}  // namespace
}  // namespace vp

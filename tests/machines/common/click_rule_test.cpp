/*
 * Drives ClickRule with hand-written times, so no test has to sleep. Changed gets the old button
 * mask, the new one and a time; Read gets the mask held at that moment and returns the mask the
 * program sees. A press and release that fall between two reads must show in exactly one Read,
 * while a press already seen held must not show again after its release.
 */
#include <vendaris/machines/common/click_rule.h>

#include <gtest/gtest.h>

namespace vp::machines {
namespace {

constexpr int64_t kLife = ClickRule::kLifeUs;

TEST(ClickRule, AClickBetweenTwoReadsShowsTheButtonHeldForOneRead) {
  ClickRule r;
  EXPECT_EQ(r.Read(0, 0), 0);
  r.Changed(0, 1, 10);
  r.Changed(1, 0, 20);
  EXPECT_TRUE(r.Waiting(30));
  EXPECT_EQ(r.Read(0, 30), 1);
  EXPECT_FALSE(r.Waiting(31));
  EXPECT_EQ(r.Read(0, 40), 0);
}

TEST(ClickRule, AClickNoReadCameForInTimeIsGone) {
  ClickRule r;
  r.Changed(0, 2, 0);
  r.Changed(2, 0, 1000);
  // The limit is inclusive and runs from the release at 1000, not from the press at 0.
  EXPECT_TRUE(r.Waiting(1000 + kLife));
  EXPECT_FALSE(r.Waiting(1001 + kLife));
  EXPECT_EQ(r.Read(0, 1001 + kLife), 0);
}

TEST(ClickRule, ButtonsHeldAtAReadAreNoClickWhenReleased) {
  ClickRule r;
  r.Changed(0, 1, 0);
  EXPECT_EQ(r.Read(1, 10), 1);
  r.Changed(1, 0, 20);
  EXPECT_FALSE(r.Waiting(21));
  EXPECT_EQ(r.Read(0, 30), 0);
  // Released and clicked again before the next read: that second one counts.
  r.Changed(0, 1, 40);
  EXPECT_EQ(r.Read(1, 50), 1);
  r.Changed(1, 0, 60);
  r.Changed(0, 1, 70);
  r.Changed(1, 0, 80);
  EXPECT_EQ(r.Read(0, 90), 1);
}

TEST(ClickRule, OneClickWaitsPerButton) {
  ClickRule r;
  for (int i = 0; i < 3; ++i) {
    r.Changed(0, 1, i * 10);
    r.Changed(1, 0, i * 10 + 5);
  }
  r.Changed(0, 4, 40);
  r.Changed(4, 0, 45);
  EXPECT_EQ(r.Read(0, 50), 5);  // left and middle, each once
  EXPECT_EQ(r.Read(0, 60), 0);
  // Clicks do not pile up over reads either.
  r.Changed(0, 1, 70);
  r.Changed(1, 0, 75);
  r.Reset();
  EXPECT_EQ(r.Read(0, 80), 0);
}

}  // namespace
}  // namespace vp::machines

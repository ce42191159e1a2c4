// The drawing package under the checking mode: its own faults are reported
// by the drawing call, and the drawing is the same as without checking.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <vendaris/drawing/drawing.h>
#include <vendaris/machines/headless/headless.h>
#include <vendaris/platform/checks.h>
#include <vendaris/platform/names.h>

namespace vp {
namespace {

using platform::CallReport;
using platform::HeadlessMachine;

// Each faulty call runs on two machines set up alike, one with a report handler and one without.
// The plain machine supplies the expected picture, so no case has to spell out what a faulty call
// draws.
TEST(DrawingChecks, ReportsTheDrawingCall) {
  struct Case {
    const char* name;
    std::function<void(Vendaris&)> draw;
    std::string report;  // CallReport::Text()
  };
  // In the wrap case left - 4 is -1, which becomes 255 in 8 bits. That puts x1 beyond x2 = 10, so
  // one report has to name both the wrap and the inversion.
  const int left = 3;
  const Case cases[] = {
      {"an inverted frame",
       [](Vendaris& w) { DrawFrame(w, 8, 1, 5, 4, output::kBoth, frame::kSingle); },
       "DrawFrame(x1=8 y1=1 x2=5 y2=4 mode=2 style=196): the rectangle is inverted (x2 < x1 or "
       "y2 < y1): the sides do not make a frame"},
      {"a computed frame corner that wraps round",
       [&](Vendaris& w) { DrawFrame(w, left - 4, 1, 10, 4, output::kBuffer, frame::kDouble); },
       "DrawFrame(x1=-1 (taken as 255) y1=1 x2=10 y2=4 mode=1 style=205): x1 -1 does not fit in "
       "8 bits and wraps round to 255; the rectangle is inverted (x2 < x1 or y2 < y1): the sides "
       "do not make a frame"},
      {"a line the wrong way round",
       [](Vendaris& w) { DrawVerticalLine(w, 4, 5, 2, line::kForward, output::kBoth, 179); },
       "DrawVerticalLine(x=4 y1=5 y2=2 direction=0): y1 > y2: the line is not drawn"},
      {"a line in no direction",
       [](Vendaris& w) { DrawHorizontalLine(w, 2, 1, 6, 2, output::kBoth, 196); },
       "DrawHorizontalLine(y=2 x1=1 x2=6 direction=2): the direction is neither 0 nor 1: the "
       "line is not drawn"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> reports;
    HeadlessMachine plain, checked;
    // The handler stores into a vector declared before the machines, so the vector outlives the
    // machine that holds the handler.
    checked.checks().On([&](const CallReport& r) { reports.push_back(r.Text()); });
    Vendaris wp(plain.platform()), wc(checked.platform());
    for (Vendaris* w : {&wp, &wc}) {
      w->OpenWindow(5, 5, 20, 12, colour::kBlue, colour::kWhite);
      w->ShowWindow();
    }
    c.draw(wp);
    c.draw(wc);
    // This has to be an ASSERT: front() on an empty vector is undefined, so a case without a
    // report must stop here.
    ASSERT_FALSE(reports.empty());
    // Only the first report is compared; later ones from the same call would pass unnoticed.
    EXPECT_EQ(reports.front(), c.report);
    EXPECT_EQ(checked.Screen(), plain.Screen());
    EXPECT_EQ(wc.current()->content, wp.current()->content);
  }
}

}  // namespace
}  // namespace vp

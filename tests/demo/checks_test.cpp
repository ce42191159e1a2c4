// The demonstration under the checking mode: the program keeps to its
// windows and the screen (the style menu of the lines command is bounded by
// the program before it is moved), so a run through its commands reports
// only the steps of the window show that MoveWindow refuses, which the show
// makes on purpose (a refused step still takes its time).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <vendaris/platform/checks.h>
#include "helpers.h"

namespace vp::demo::testing {
namespace {

TEST(DemoChecks, ARunThroughTheCommandsReportsOnlyTheShowsRefusedSteps) {
  TempFolder folder(TempFolder::kEnter);
  std::vector<std::string> reports;
  DemoRun s;
  s.machine().checks().On(
      [&reports](const platform::CallReport& r) { reports.push_back(r.Text()); });
  s.Choose(kWindowsCommand);
  s.Choose(kLinesCommand);
  s.Then([](HeadlessMachine& m) { TypeRepeated(m, {'S'}, 12); });
  s.Then([](HeadlessMachine& m) { TypeRepeated(m, {'x'}, 30); });
  s.Then([](HeadlessMachine& m) {
    Type(m, Join({{{kEnter}}, Entry("3"), Entry("9"), Entry("5")}));
  });
  s.Then([](HeadlessMachine& m) { Type(m, {{kEsc}}); });
  s.Then([](HeadlessMachine& m) { Type(m, {{kEsc}}); });
  s.Choose(kEditorCommand);
  s.Then([](HeadlessMachine& m) { Type(m, Join({Text("Проверка"), {{kEsc}}})); });
  s.Choose(kFilesCommand);
  s.Then([](HeadlessMachine& m) { Type(m, {{kEsc}}); });
  s.Choose(kExitCommand);
  ASSERT_EQ(s.Run(), 0);
  const std::string off_screen = " would not lie wholly on the 80x25 screen: it is not moved";
  const std::vector<std::string> expected = {
      "MoveWindow(x=38 y=21): the 41x6 window of slot 2 at (38,20)-(78,25)" + off_screen,
      "MoveWindow(x=2 y=21): the 36x6 window of slot 2 at (2,20)-(37,25)" + off_screen,
      "MoveWindow(x=41 y=20): the 41x6 window of slot 2 at (39,19)-(79,24)" + off_screen,
  };
  EXPECT_EQ(reports, expected);
}

}  // namespace
}  // namespace vp::demo::testing

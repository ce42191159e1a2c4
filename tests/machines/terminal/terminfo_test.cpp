// The sgr0 trim: the character-set reset is cut once, from terminals whose
// sgr0 begins with it, and nothing else of the capability changes.
#include <vendaris/machines/terminal/internal/terminfo.h>

#include <gtest/gtest.h>
#include <unistd.h>

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

namespace vp::platform::terminal {
namespace {

// Loads a terminfo entry as the current terminal (no screen) and frees it
// after the test.
class DropCharsetResetFromSgr0Test : public ::testing::Test {
 protected:
  static bool Load(const char* name) {
    int err = 0;
    return setupterm(name, STDOUT_FILENO, &err) == OK;
  }
  void TearDown() override {
    if (cur_term != nullptr) del_curterm(cur_term);
  }
};

TEST_F(DropCharsetResetFromSgr0Test, CutOnceWhereSgr0BeginsWithIt) {
  ASSERT_TRUE(Load("xterm-256color"));
  ASSERT_EQ(TerminfoString("sgr0"), "\x1b(B\x1b[m");
  EXPECT_EQ(DropCharsetResetFromSgr0(), "\x1b(B");
  EXPECT_EQ(TerminfoString("sgr0"), "\x1b[m");
  // Cut already: nothing more to take.
  EXPECT_EQ(DropCharsetResetFromSgr0(), "");
  EXPECT_EQ(TerminfoString("sgr0"), "\x1b[m");
}

TEST_F(DropCharsetResetFromSgr0Test, OtherTerminalsKeepTheirSgr0) {
  ASSERT_TRUE(Load("linux"));
  const std::string before = TerminfoString("sgr0");
  ASSERT_FALSE(before.empty());
  ASSERT_NE(before.rfind("\x1b(B", 0), 0U);
  EXPECT_EQ(DropCharsetResetFromSgr0(), "");
  EXPECT_EQ(TerminfoString("sgr0"), before);
}

}  // namespace
}  // namespace vp::platform::terminal

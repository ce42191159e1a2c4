// The file list on directories that are not what a 1991 disk held: ten
// thousand files, a file of five GiB, and a current directory that is gone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "fixture.h"
#include "tests/support/demo_run.h"

namespace vp::robustness {
namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 4;
constexpr int kExit = 8;

// The page window (25, 8)-(66, 24): its title on row 8, item k on row 8 + k
// from column 30.
// "Страница > " and the page number, then the frame line.
std::string PageTitle(const HeadlessMachine& m) { return m.Text(27, 8, 14); }
std::string Item(const HeadlessMachine& m, int k) { return m.Text(30, 8 + k, 33); }

std::string Name(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "F%05d.TXT", i);
  return buf;
}

// Walks the highlight to the file list and enters it, taking the screen
// before it from the wait in between.
void EnterFileList(DemoRun& run, ScreenImage& before, DemoRun::Step then) {
  run.Then([](HeadlessMachine& m) {
    for (int i = 1; i < kFiles; ++i) m.Special(kRight);
  });
  run.Then([&before](HeadlessMachine& m) {
    before = Capture(m);
    m.Key(kEnter);
  });
  run.Then(std::move(then));
}

TEST(Directory, TenThousandFilesListTheFirstTwoHundred) {
  TempFolder dir(TempFolder::kEnter);
  const long files = CutDown(10000, 1000);
  for (int i = 0; i < files; ++i) dir.Write(Name(i), "");

  DemoRun run;
  ScreenImage before;
  EnterFileList(run, before, [](HeadlessMachine& m) {
    EXPECT_EQ(PageTitle(m), "Страница > 1══");
    EXPECT_EQ(Item(m, 1).substr(0, 10), Name(0));
    for (int i = 0; i < 15; ++i) m.Special(kPgUp);  // one more than there are pages
  });
  run.Then([](HeadlessMachine& m) {
    EXPECT_EQ(PageTitle(m), "Страница > 15═");
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(Item(m, k).substr(0, 10), Name(195 + k));
    EXPECT_EQ(Item(m, 5), std::string(33, ' '));
    m.Key(kEnter);
  });
  run.Then([&](HeadlessMachine& m) {
    EXPECT_TRUE(run.AtMainMenu());
    EXPECT_EQ(Capture(m), before);
    run.ChooseNow(m, kExit);
  });
  const auto r = run.RunToEnd();
  ASSERT_TRUE(r.error.empty()) << r.error;
  EXPECT_EQ(r.exit_code, 0);
  ASSERT_EQ(run.program().directory().size(), 200u);
  EXPECT_EQ(run.program().directory().back().name, Name(199));
}

TEST(Directory, SizeOfAFileOfFiveGibIsShownWhole) {
  TempFolder dir(TempFolder::kEnter);
  dir.Write("BIG.DAT", "");
  ASSERT_EQ(::truncate("BIG.DAT", 5LL << 30), 0);

  DemoRun run;
  ScreenImage before;
  EnterFileList(run, before, [](HeadlessMachine& m) {
    EXPECT_EQ(Item(m, 1), "BIG.DAT       size > 5368709120  ");
    m.Key(kEsc);
  });
  run.Then([&](HeadlessMachine& m) { run.ChooseNow(m, kExit); });
  const auto r = run.RunToEnd();
  ASSERT_TRUE(r.error.empty()) << r.error;
  EXPECT_EQ(r.exit_code, 0);
}

TEST(Directory, CurrentDirectoryRemovedUnderTheProgram) {
  auto dir = std::make_unique<TempFolder>(TempFolder::kEnter);
  dir->CopyDocuments();
  dir->Write("A.TXT", "a");

  DemoRun run;
  ScreenImage before;
  EnterFileList(run, before, [&](HeadlessMachine& m) {
    // The folder listed a moment ago goes away while the program runs in it.
    EXPECT_EQ(Item(m, 1).substr(0, 5), "A.TXT");
    m.Key(kEsc);
  });
  run.Then([&](HeadlessMachine& m) {
    const fs::path gone = dir->path();
    fs::remove_all(gone);
    ASSERT_FALSE(fs::exists(gone));
    m.Key(kEnter);  // the file list again
  });
  run.Then([](HeadlessMachine& m) {
    EXPECT_TRUE(OnScreen(m, "В каталоге нет файлов")) << m.Screen();
    m.Key(' ');
  });
  run.Then([&](HeadlessMachine& m) {
    EXPECT_TRUE(run.AtMainMenu());
    run.ChooseNow(m, 6);  // the viewer: its file is gone with the folder
  });
  run.Then([&](HeadlessMachine& m) {
    EXPECT_TRUE(OnScreen(m, "Нет файла VENDARIS.DOC")) << m.Screen();
    m.Key(' ');
  });
  run.Then([&](HeadlessMachine& m) {
    EXPECT_TRUE(run.AtMainMenu());
    run.ChooseNow(m, kExit);
  });
  const auto r = run.RunToEnd();
  ASSERT_TRUE(r.error.empty()) << r.error;
  EXPECT_EQ(r.exit_code, 0);
  dir.reset();  // back to the folder the test began in
}

}  // namespace
}  // namespace vp::robustness

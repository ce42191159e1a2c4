// The Vendaris and Pelkan commands through the main menu: the documents page
// by page, the missing-file notice, and what the viewer does on read errors.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "helpers.h"

namespace vp::demo::testing {
namespace {

// The text window (4, 9)-(76, 22): a page's line k stands on screen row 9 + k
// from column 5.
constexpr int kPageTop = 10;
constexpr int kPageLeft = 5;

bool ViewerShown(const HeadlessMachine& m) {
  return m.Char(3, 8) == 201 &&
         FindOnRow(m, 23, "Нажмите любую клавишу для продолжения или ESC - возврат") == 8;
}

std::string PageLine(const HeadlessMachine& m, int k) {
  return m.Text(kPageLeft, kPageTop + k - 1, 8);
}

bool PageBlank(const HeadlessMachine& m) {
  for (int row = 9; row <= 22; ++row)
    if (m.Text(4, row, 73) != std::string(73, ' ')) return false;
  return true;
}

// Makes every further read of the open file `name` fail: its descriptor is
// replaced by one of a directory, which cannot be read.
void BreakOpenFile(const std::filesystem::path& file) {
  const auto target = std::filesystem::canonical(file);
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    if (std::filesystem::read_symlink(entry.path(), ec) != target) continue;
    const int fd = std::stoi(entry.path().filename().string());
    const int dir = ::open("/", O_RDONLY | O_DIRECTORY);
    ASSERT_GE(dir, 0);
    ASSERT_GE(::dup2(dir, fd), 0);
    ::close(dir);
    return;
  }
  FAIL() << "no open descriptor for " << file;
}

std::string Pages(std::initializer_list<const char*> pages) {
  std::string text;
  for (const char* p : pages) {
    if (!text.empty()) text += "@\r\n";
    text += p;
  }
  return text;
}

struct Document {
  const char* name;
  int command;
  int pages;
  const char* title;  // on the first page's second line
};

void PrintTo(const Document& doc, std::ostream* os) { *os << doc.name; }

class RealDocument : public ::testing::TestWithParam<Document> {};

// Every page of the shipped documents, one key each; nothing reaches the
// text window's last column, so no line is cut.
TEST_P(RealDocument, ShowsEveryPageAndReturns) {
  const Document& doc = GetParam();
  TempFolder folder(TempFolder::kEnter);
  folder.CopyDocument(doc.name);
  DemoRun s;
  int pages = 0;
  std::function<void(HeadlessMachine&)> page = [&](HeadlessMachine& m) {
    if (!ViewerShown(m)) {
      EXPECT_EQ(HighlightedMainItem(m), doc.command);
      s.ChooseNow(m, kExitCommand);
      return;
    }
    ++pages;
    if (pages == 1) {
      EXPECT_NE(FindOnRow(m, kPageTop + 1, doc.title), 0) << m.Screen();
    }
    for (int row = 9; row <= 22; ++row) EXPECT_EQ(m.Char(76, row), ' ') << "page " << pages;
    Type(m, {{' '}});
    s.Then(page);
  };
  s.Choose(doc.command);
  s.Then(page);
  EXPECT_EQ(s.Run(), 0);
  EXPECT_EQ(pages, doc.pages);
}

INSTANTIATE_TEST_SUITE_P(
    Documents, RealDocument,
    ::testing::Values(Document{"VENDARIS.DOC", kVendarisDocCommand, 16, "П А К Е Т   О К О Н"},
                      Document{"PELKAN.DOC", kPelkanDocCommand, 11, "П А К Е Т   М Е Н Ю"}),
    [](const ::testing::TestParamInfo<Document>& p) {
      return std::string(p.param.name).substr(0, 6);
    });

TEST(DocumentViewer, MissingFileNoticeTakesOneKeyWhole) {
  TempFolder folder(TempFolder::kEnter);
  DemoRun s;
  s.Choose(kPelkanDocCommand);
  s.Then([](HeadlessMachine& m) {
    EXPECT_EQ(FindOnRow(m, 13, "Нет файла PELKAN.DOC"), 31);
    EXPECT_EQ(FindOnRow(m, 14, "Нажмите любую клавишу"), 31);
    EXPECT_EQ(m.Attr(31, 13), 206);  // blinking yellow on red
    EXPECT_EQ(m.Char(30, 12), 201);
    // A special key is read whole: were its second byte left, the main
    // menu would take it as → and move on.
    m.Special(kRight);
  });
  s.Then([](HeadlessMachine& m) {
    EXPECT_EQ(HighlightedMainItem(m), kPelkanDocCommand);
    EXPECT_FALSE(OnScreen(m, "Нет файла"));
    Type(m, {Special(kLeft), {kEnter}});
  });
  s.Then([](HeadlessMachine& m) {
    EXPECT_EQ(FindOnRow(m, 13, "Нет файла VENDARIS.DOC"), 31);
    m.Key('a');
  });
  s.Choose(kExitCommand);
  EXPECT_EQ(s.Run(), 0);
}

// Keys that wait when the missing-file notice opens are thrown away. DEF
// plays ← ← Enter (Pelkan), then → Enter (ВЫХОД); three keys typed during its
// wait after Enter are already there when the notice waits for its key.
TEST(DocumentViewer, MissingFileNoticeThrowsAwayKeysTypedBefore) {
  TempFolder folder(TempFolder::kEnter);
  constexpr uint16_t kDelay = 100;
  DemoRun s;
  PlayBack(s, folder,
           PlayedSpecial(kLeft) + PlayedSpecial(kLeft) + PlayedEnter() + PlayedSpecial(kRight) +
               PlayedEnter(),
           kDelay);
  const uint64_t enter_read = kStartupShowMs + 4 * kDelay;  // after four key reads
  for (uint8_t k = 1; k <= 3; ++k) s.machine().KeyAt(enter_read + k, static_cast<uint8_t>('a' + k));
  s.Then([](HeadlessMachine& m) {
    EXPECT_EQ(FindOnRow(m, 13, "Нет файла PELKAN.DOC"), 31);
    EXPECT_EQ(m.keys_pending(), 0u);
    m.Key('z');  // the fourth key closes it
  });
  EXPECT_EQ(s.Run(), 0);
}

TEST(DocumentViewer, EscEndsItAndEverythingIsPutBack) {
  TempFolder folder(TempFolder::kEnter);
  folder.Write("VENDARIS.DOC", Pages({"P1\r\n", "P2\r\n", "P3\r\n"}));
  DemoRun s;
  ScreenImage before;
  s.Then([](HeadlessMachine& m) { TypeRepeated(m, Special(kLeft), 3); });
  s.Then([&](HeadlessMachine& m) {
    ASSERT_EQ(HighlightedMainItem(m), kVendarisDocCommand);
    before = Capture(m);
    Type(m, {{kEnter}});
  });
  s.Then([](HeadlessMachine& m) {
    EXPECT_TRUE(ViewerShown(m));
    EXPECT_EQ(PageLine(m, 1), "P1      ");
    EXPECT_EQ(m.Attr(kPageLeft, kPageTop), 0x4F);  // white on red
    EXPECT_EQ(m.Attr(3, 8), 0x42);                 // the green frame
    Type(m, {{kEsc}});
  });
  s.Then([&](HeadlessMachine& m) {
    EXPECT_EQ(Capture(m), before);
    Type(m, {{kEsc}});
  });
  s.Choose(kExitCommand);
  EXPECT_EQ(s.Run(), 0);
}

TEST(DocumentViewer, SpecialKeyShowsOnePageAndTheNextAtOnce) {
  TempFolder folder(TempFolder::kEnter);
  folder.Write("VENDARIS.DOC", Pages({"P1\r\n", "P2\r\n", "P3\r\n"}));
  DemoRun s;
  s.Choose(kVendarisDocCommand);
  s.Then([](HeadlessMachine& m) {
    EXPECT_EQ(PageLine(m, 1), "P1      ");
    Type(m, {Special(kDown)});
  });
  s.Then([](HeadlessMachine& m) {
    EXPECT_EQ(PageLine(m, 1), "P3      ");
    Type(m, {{kEsc}});  // after the last page ESC closes like any key
  });
  s.Then([](HeadlessMachine& m) {
    EXPECT_FALSE(ViewerShown(m));
    Type(m, {{kEsc}});
  });
  s.Choose(kExitCommand);
  EXPECT_EQ(s.Run(), 0);
}

// An empty file closes at once, with no key wait; comment lines alone give
// one blank page.
TEST(DocumentViewer, EmptyAndCommentOnlyFiles) {
  TempFolder folder(TempFolder::kEnter);
  folder.Write("VENDARIS.DOC", "");
  folder.Write("PELKAN.DOC", "/ only\r\n/ comments\r\n");
  DemoRun s;
  s.Choose(kVendarisDocCommand);
  s.Then([&s](HeadlessMachine& m) {
    EXPECT_EQ(HighlightedMainItem(m), kVendarisDocCommand);
    EXPECT_FALSE(ViewerShown(m));
    s.ChooseNow(m, kPelkanDocCommand);
  });
  s.Then([](HeadlessMachine& m) {
    EXPECT_TRUE(ViewerShown(m));
    EXPECT_TRUE(PageBlank(m));
    Type(m, {{'x'}});
  });
  s.Then([&s](HeadlessMachine& m) {
    EXPECT_FALSE(ViewerShown(m));
    s.ChooseNow(m, kExitCommand);
  });
  EXPECT_EQ(s.Run(), 0);
}

TEST(DocumentViewer, ReadErrorInsideAPageClosesWithoutAWord) {
  TempFolder folder(TempFolder::kEnter);
  folder.Write("VENDARIS.DOC", Pages({"P1\r\n", "P2\r\nP2b\r\n"}));
  DemoRun s;
  s.Choose(kVendarisDocCommand);
  s.Then([&](HeadlessMachine& m) {
    EXPECT_EQ(PageLine(m, 1), "P1      ");
    // The whole file is already read into the buffer: the next page takes
    // its lines from there, and the read that would find the end fails.
    BreakOpenFile(folder.path() / "VENDARIS.DOC");
    Type(m, {{' '}});
  });
  s.Then([&s](HeadlessMachine& m) {
    EXPECT_FALSE(ViewerShown(m));
    EXPECT_FALSE(OnScreen(m, "P2"));
    EXPECT_EQ(HighlightedMainItem(m), kVendarisDocCommand);
    s.ChooseNow(m, kExitCommand);
  });
  EXPECT_EQ(s.Run(), 0);
}

TEST(DocumentViewer, ErrorAtTheEndOfFileTestIsARunTimeError) {
  TempFolder folder(TempFolder::kEnter);
  folder.Write("VENDARIS.DOC", "Only one page\r\n");
  DemoRun s;
  s.Choose(kVendarisDocCommand);
  s.Then([&](HeadlessMachine& m) {
    EXPECT_EQ(PageLine(m, 1), "Only one");
    BreakOpenFile(folder.path() / "VENDARIS.DOC");
    Type(m, {{' '}});
  });
  EXPECT_EQ(s.Run(), platform::kDosReadFault);
  const std::string& out = s.machine().crt().transcript();
  const std::string report = "Runtime error 30: read fault.\n";
  ASSERT_GE(out.size(), report.size());
  EXPECT_EQ(out.substr(out.size() - report.size()), report);
}

}  // namespace
}  // namespace vp::demo::testing

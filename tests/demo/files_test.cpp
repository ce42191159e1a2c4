// The ФАЙЛЫ command through the main menu, on folders made for each test.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>

#include "helpers.h"

namespace vp::demo::testing {
namespace {

// A page window stands at (25, 8); its items from screen row 9, column 30;
// the mark numbers at column 26 and the triangles at column 29.
constexpr int kFirstItemRow = 9;
constexpr int kItemCol = 30;
constexpr int kMarkCol = 26;
constexpr uint8_t kItemHighlight = 0x4E;

std::string Name(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "F%03d.TXT", n);
  return buf;
}

// Files F001.TXT ... with n bytes each, n their number.
void MakeFiles(const TempFolder& folder, int count) {
  for (int n = 1; n <= count; ++n) folder.Write(Name(n), std::string(static_cast<size_t>(n), 'x'));
}

int PageShown(const HeadlessMachine& m) {
  if (FindOnRow(m, 8, "Страница > ") != 27) return 0;
  return std::stoi(m.Text(38, 8, 3));
}

// The highlighted item of the page shown (1..14), or 0.
int HighlightedItem(const HeadlessMachine& m) {
  for (int i = 1; i <= kFilesPerPage; ++i)
    if (m.Attr(kItemCol, kFirstItemRow + i - 1) == kItemHighlight) return i;
  return 0;
}

std::string MarkOf(const HeadlessMachine& m, int item) {
  return m.Text(kMarkCol, kFirstItemRow + item - 1, 4);
}

std::string ItemText(const HeadlessMachine& m, int item) {
  return m.Text(kItemCol, kFirstItemRow + item - 1, 33);
}

TEST(FileItemText, NamePaddedThenTheSize) {
  struct Case {
    DirectoryEntry entry;
    std::string text;
  } cases[] = {
      {{0, 5, "A.TXT"}, "A.TXT         size > 5           "},
      {{0, 0, "LONGNAME.EXT"}, "LONGNAME.EXT  size > 0           "},
      {{0, 3221225472, "BIG.DAT"}, "BIG.DAT       size > 3221225472  "},
      // Up to 12 digits in bytes; beyond, the smallest unit (1024-based,
      // rounded down) whose number fits the 12 places.
      {{0, 999999999999, "A"}, "A             size > 999999999999"},
      {{0, 1000000000000, "A"}, "A             size > 976562500K  "},
      {{0, 100000000000000, "SPARSE.IMG"}, "SPARSE.IMG    size > 97656250000K"},
      {{0, 102399999999999, "A"}, "A             size > 99999999999K"},
      {{0, 102400000000000, "A"}, "A             size > 97656250M   "},
      {{0, 1LL << 50, "A"}, "A             size > 1073741824M "},
      {{0, 999999999999999999, "LONGNAME.EXT"}, "LONGNAME.EXT  size > 931322574G  "},
      {{0, INT64_MAX, "LONGNAME.EXT"}, "LONGNAME.EXT  size > 8589934591G "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DemoProgram::FileItemText(c.entry), c.text) << c.entry.size;
    EXPECT_EQ(DemoProgram::FileItemText(c.entry).size(), 33u) << c.entry.size;
  }
}

TEST(FilesCommand, FifteenFilesMakeTwoPagesTurnedByPgUpAndPgDn) {
  TempFolder folder(TempFolder::kEnter);
  MakeFiles(folder, 15);
  std::filesystem::create_directory(folder.path() / "ZDIR");  // not listed
  DemoRun s;
  ScreenImage before;
  s.Then([](HeadlessMachine& m) { Type(m, {Special(kRight), Special(kRight), Special(kRight)}); });
  s.Then([&](HeadlessMachine& m) {
    ASSERT_EQ(HighlightedMainItem(m), kFilesCommand);
    before = Capture(m);
    Type(m, {{kEnter}});
  });
  s.Then([&s](HeadlessMachine& m) {
    EXPECT_EQ(s.program().directory().size(), 15u);
    EXPECT_EQ(s.program().directory_string().back(), '\\');
    EXPECT_EQ(m.Char(25, 8), 201);
    EXPECT_EQ(FindOnRow(m, 8, "  Завершение ESC "), 41);
    EXPECT_EQ(FindOnRow(m, 23, "Просмотр постранично : Pg/up, Pg/dn"), 26);
    EXPECT_EQ(PageShown(m), 1);
    EXPECT_EQ(ItemText(m, 1), "F001.TXT      size > 1           ");
    EXPECT_EQ(ItemText(m, 14).substr(0, 8), "F014.TXT");
    EXPECT_EQ(HighlightedItem(m), 1);
    Type(m, {Special(kPgDn)});  // nothing before page 1
  });
  s.Then([](HeadlessMachine& m) {
    EXPECT_EQ(PageShown(m), 1);
    EXPECT_EQ(HighlightedItem(m), 1);
    Type(m, {Special(kDown), Special(kDown), Special(kDown), Special(kPgUp)});
  });
  s.Then([](HeadlessMachine& m) {
    // PgUp turns forwards, to the page's first item.
    EXPECT_EQ(PageShown(m), 2);
    EXPECT_EQ(ItemText(m, 1).substr(0, 8), "F015.TXT");
    EXPECT_EQ(ItemText(m, 2), std::string(33, ' '));
    EXPECT_EQ(HighlightedItem(m), 1);
    Type(m, {Special(kPgUp)});  // nothing after the last page
  });
  s.Then([](HeadlessMachine& m) {
    EXPECT_EQ(PageShown(m), 2);
    Type(m, {Special(kPgDn)});
  });
  s.Then([](HeadlessMachine& m) {
    EXPECT_EQ(PageShown(m), 1);
    EXPECT_EQ(HighlightedItem(m), 1);
    Type(m, {Special(kDel), {kEnter}});  // Del does nothing; Enter ends the list
  });
  s.Then([&](HeadlessMachine& m) {
    EXPECT_EQ(Capture(m), before);
    Type(m, {{kEsc}});
  });
  s.Choose(kExitCommand);
  EXPECT_EQ(s.Run(), 0);
}

TEST(FilesCommand, FourteenFilesMakeOnePage) {
  TempFolder folder(TempFolder::kEnter);
  MakeFiles(folder, 14);
  DemoRun s;
  s.Choose(kFilesCommand);
  s.Then([](HeadlessMachine& m) {
    EXPECT_EQ(ItemText(m, 14).substr(0, 8), "F014.TXT");
    Type(m, {Special(kPgUp)});
  });
  s.Then([](HeadlessMachine& m) {
    EXPECT_EQ(PageShown(m), 1);
    Type(m, {{kEsc}});
  });
  s.Choose(kExitCommand);
  EXPECT_EQ(s.Run(), 0);
}

TEST(FilesCommand, InsMarksInOrderAndUnmarksOnlyTheLastMark) {
  TempFolder folder(TempFolder::kEnter);
  MakeFiles(folder, 15);
  const std::string triangle = Cp866ToUtf8("\x10");
  DemoRun s;
  s.Choose(kFilesCommand);
  s.Then([](HeadlessMachine& m) { Type(m, {Special(kIns), Special(kIns)}); });
  s.Then([&](HeadlessMachine& m) {
    EXPECT_EQ(MarkOf(m, 1), "1  " + triangle);
    EXPECT_EQ(MarkOf(m, 2), "2  " + triangle);
    EXPECT_EQ(HighlightedItem(m), 3);
    // Item 1 is marked but not last: Ins changes nothing, not the highlight.
    Type(m, {Special(kUp), Special(kUp), Special(kIns)});
  });
  s.Then([&](HeadlessMachine& m) {
    EXPECT_EQ(MarkOf(m, 1), "1  " + triangle);
    EXPECT_EQ(HighlightedItem(m), 1);
    Type(m, {Special(kDown), Special(kIns)});  // item 2, the last mark
  });
  s.Then([&](HeadlessMachine& m) {
    EXPECT_EQ(MarkOf(m, 2), "    ");
    EXPECT_EQ(HighlightedItem(m), 3);
    std::vector<Key> keys = {Special(kIns)};  // item 3 takes number 2
    keys.insert(keys.end(), 10, Special(kDown));
    keys.push_back(Special(kIns));  // item 14, the page's last
    Type(m, keys);
  });
  s.Then([&](HeadlessMachine& m) {
    EXPECT_EQ(MarkOf(m, 3), "2  " + triangle);
    EXPECT_EQ(MarkOf(m, 14), "3  " + triangle);
    EXPECT_EQ(HighlightedItem(m), 14);  // not past the page's last item
    Type(m, {Special(kPgUp), Special(kIns)});
  });
  s.Then([&](HeadlessMachine& m) {
    EXPECT_EQ(MarkOf(m, 1), "4  " + triangle);  // entry 15, on page 2
    Type(m, {Special(kPgDn)});
  });
  s.Then([&](HeadlessMachine& m) {
    // The marks live in the page windows and survive the turns. The mouse
    // works here too: motion down, then a right click (Ins).
    EXPECT_EQ(MarkOf(m, 1), "1  " + triangle);
    EXPECT_EQ(MarkOf(m, 3), "2  " + triangle);
    const uint64_t t = m.now_ms();
    m.MouseState(0, 319, 150, t + 50);
    m.MouseState(2, 319, 99, t + 100);
    m.MouseState(0, 319, 99, t + 150);
  });
  s.Then([&](HeadlessMachine& m) {
    EXPECT_EQ(MarkOf(m, 2), "5  " + triangle);
    Type(m, {{kEsc}});
  });
  s.Choose(kFilesCommand);
  s.Then([](HeadlessMachine& m) {
    // A new run starts with no marks.
    for (int i = 1; i <= kFilesPerPage; ++i) EXPECT_EQ(MarkOf(m, i), "    ") << "item " << i;
    Type(m, {{kEsc}});
  });
  s.Choose(kExitCommand);
  EXPECT_EQ(s.Run(), 0);
}

TEST(FilesCommand, AtMostTwoHundredEntries) {
  TempFolder folder(TempFolder::kEnter);
  MakeFiles(folder, 201);
  DemoRun s;
  s.Choose(kFilesCommand);
  // A page turn starts at the page's first item, both ways.
  s.Then([](HeadlessMachine& m) { Type(m, {Special(kDown), Special(kDown), Special(kPgUp)}); });
  s.Then([](HeadlessMachine& m) {
    EXPECT_EQ(PageShown(m), 2);
    EXPECT_EQ(HighlightedItem(m), 1);
    Type(m, {Special(kDown), Special(kPgDn)});
  });
  s.Then([](HeadlessMachine& m) {
    EXPECT_EQ(PageShown(m), 1);
    EXPECT_EQ(HighlightedItem(m), 1);
    TypeRepeated(m, Special(kPgUp), 20);
  });
  s.Then([&s](HeadlessMachine& m) {
    EXPECT_EQ(s.program().directory().size(), 200u);
    EXPECT_EQ(PageShown(m), 15);
    EXPECT_EQ(ItemText(m, 4).substr(0, 8), "F200.TXT");
    EXPECT_EQ(ItemText(m, 5), std::string(33, ' '));
    Type(m, {{kEnter}});
  });
  s.Choose(kExitCommand);
  EXPECT_EQ(s.Run(), 0);
  // Every page window and menu is gone.
  for (uint8_t slot = 3; slot <= 17; ++slot)
    EXPECT_EQ(s.program().windows().windows_in_slot(slot), 0u) << "slot " << int{slot};
  for (uint8_t menu = 2; menu <= 16; ++menu)
    EXPECT_TRUE(s.program().menus().items(menu).empty()) << "menu " << int{menu};
}

// A current directory far longer than 79 characters is listed whole, and a
// file of more than 2 GiB shows its size.
TEST(FilesCommand, LongDirectoryAndWideSizes) {
  TempFolder folder(TempFolder::kEnter);
  std::filesystem::path deep = folder.path();
  for (int i = 0; i < 6; ++i) deep /= "a-rather-long-folder-name-" + std::to_string(i);
  std::filesystem::create_directories(deep);
  std::filesystem::current_path(deep);
  {
    std::FILE* f = std::fopen("BIG.DAT", "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  std::filesystem::resize_file(deep / "BIG.DAT", 3221225472u);  // sparse
  DemoRun s;
  s.Choose(kFilesCommand);
  s.Then([&s](HeadlessMachine& m) {
    EXPECT_GT(s.program().directory_string().size(), 150u);
    EXPECT_EQ(ItemText(m, 1), "BIG.DAT       size > 3221225472  ");
    Type(m, {{kEsc}});
  });
  s.Choose(kExitCommand);
  EXPECT_EQ(s.Run(), 0);
}

TEST(FilesCommand, EmptyFolderGivesANoticeAndAnyKeyReturns) {
  TempFolder folder(TempFolder::kEnter);
  std::filesystem::create_directory(folder.path() / "ONLYDIR");
  DemoRun s;
  ScreenImage before;
  s.Then([](HeadlessMachine& m) { Type(m, {Special(kRight), Special(kRight), Special(kRight)}); });
  s.Then([&](HeadlessMachine& m) {
    before = Capture(m);
    Type(m, {{kEnter}});
  });
  s.Then([](HeadlessMachine& m) {
    EXPECT_EQ(FindOnRow(m, 13, "В каталоге нет файлов"), 31);
    EXPECT_EQ(FindOnRow(m, 14, "Нажмите любую клавишу"), 31);
    EXPECT_EQ(m.Attr(31, 13), 206);
    Type(m, {Special(kPgUp)});
  });
  s.Then([&](HeadlessMachine& m) {
    EXPECT_EQ(Capture(m), before);
    Type(m, {{kEsc}});
  });
  s.Choose(kExitCommand);
  EXPECT_EQ(s.Run(), 0);
}

}  // namespace
}  // namespace vp::demo::testing

// The two documentation files as the viewer reads them: CP866 text with CR LF
// line ends, "/" comment lines, "@" page breaks, pages that fit the viewer's
// 13 rows and lines that fit its 73 columns after the left margin.
#include <gtest/gtest.h>

#include "helpers.h"

namespace vp::demo::testing {
namespace {

// Checks two CP866 documents byte by byte, one test run per DocFile. Each run reads the whole
// file, splits it into lines, replays the viewer's paging over those lines to count the rows of
// each page, and then searches the raw bytes for the operations listed with that file. The stages
// build on one another: paging relies on the split having consumed the file to its end.
struct DocFile {
  const char* name;
  std::vector<std::string> operations;  // every one must be described
};

// GoogleTest finds this overload through the namespace of DocFile and prints the file name for a
// parameter instead of its raw bytes.
void PrintTo(const DocFile& doc, std::ostream* os) { *os << doc.name; }

class DocumentationFile : public ::testing::TestWithParam<DocFile> {};

TEST_P(DocumentationFile, FitsTheViewerAndDescribesThePackage) {
  const DocFile& doc = GetParam();
  const std::string bytes = ReadFile(DocsFolder() / doc.name);
  // Must stop the test here: with fewer than two bytes, size() - 2 below would wrap around and
  // substr would throw.
  ASSERT_GE(bytes.size(), 2u) << doc.name;
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
  EXPECT_EQ(bytes.find('\x1A'), std::string::npos);

  // Lines, each ended by CR LF and by nothing else.
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    const size_t end = bytes.find("\r\n", start);
    // Fatal on purpose: npos + 2 wraps to 1, so going on would send start back and the loop would
    // never end.
    ASSERT_NE(end, std::string::npos);
    std::string line = bytes.substr(start, end - start);
    // A lone CR or LF stays inside the piece cut out: "a\nb\r\n" gives the single line "a\nb",
    // which fails here.
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "line " << lines.size() + 1;
    lines.push_back(std::move(line));
    start = end + 2;
  }

  // Pages as the viewer cuts them: a "@" line ends one, so does a 13th line.
  std::vector<int> page_lines{0};
  bool cyrillic = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    // Skipped lines take no row on a page but stay in the vector, so i + 1 below is still the line
    // number in the file.
    if (!line.empty() && line[0] == '/') continue;
    if (!line.empty() && line[0] == '@') {
      page_lines.push_back(0);
      continue;
    }
    // The new page waits for a 14th row, so 13 rows followed by "@" give {13, 0} and not an extra
    // empty page; 14 rows give {13, 1}.
    if (page_lines.back() == 13) page_lines.push_back(0);
    ++page_lines.back();
    // CP866 has one byte per character, so the size in bytes is the width in columns.
    EXPECT_LE(line.size(), 71u) << doc.name << " line " << i + 1;
    // Without the cast, bytes from 0x80 up would be negative where char is signed and never match.
    for (char c : line) cyrillic |= static_cast<uint8_t>(c) >= 0x80;
  }
  EXPECT_TRUE(cyrillic);
  EXPECT_GE(page_lines.size(), 8u) << doc.name;
  // A zero is left by two "@" lines with no counted row between them, or by "@" with none before
  // or after it.
  for (size_t p = 0; p < page_lines.size(); ++p)
    EXPECT_GT(page_lines[p], 0) << doc.name << ": page " << p + 1 << " is empty";

  // The "(" keeps a longer name from standing in for its beginning: "ToCyrillicUpper(" does not
  // count as "ToCyrillic(".
  for (const std::string& op : doc.operations)
    EXPECT_NE(bytes.find(op + "("), std::string::npos) << doc.name << " lacks " << op;
}

INSTANTIATE_TEST_SUITE_P(
    Docs, DocumentationFile,
    ::testing::Values(DocFile{"VENDARIS.DOC",
                              {"InitWindows",
                               "SetInk",
                               "SetPaper",
                               "SelectWindow",
                               "OpenWindow",
                               "CloseWindow",
                               "PutCell",
                               "GetCell",
                               "PutBackCell",
                               "GetBackCell",
                               "CaptureBackground",
                               "PutChar",
                               "ShowChar",
                               "PutShowChar",
                               "PutText",
                               "ShowText",
                               "PutShowText",
                               "ClearWindow",
                               "ShowWindow",
                               "HideWindow",
                               "RemoveWindow",
                               "RefreshWindow",
                               "MoveWindow",
                               "VideoWriteText",
                               "VideoWriteChars",
                               "VideoFillWindow",
                               "VideoSaveWindow",
                               "VideoRestoreWindow",
                               "WindowSaveSize",
                               "PushScreen",
                               "PopScreen",
                               "DropScreen",
                               "DrawCell",
                               "DrawFrame",
                               "SetShadow",
                               "ExplodeWindow",
                               "ImplodeWindow",
                               "DrawVerticalLine",
                               "DrawHorizontalLine",
                               "AlarmBox",
                               "Siren",
                               "EditLine",
                               "PrintChar",
                               "ShowFilePage"}},
                      DocFile{"PELKAN.DOC",
                              {"InitMenus", "SelectMenu", "NewMenu", "AddMenuItem", "DisposeMenu",
                               "MenuItemCount", "MenuSelect", "ReadKeyEx", "KeyPressedEx",
                               "SetContext", "SetLeftButtonKey", "SetRightButtonKey",
                               "SetMoveLeftKey", "SetMoveRightKey", "SetMoveUpKey",
                               "SetMoveDownKey", "ToCyrillicUpper", "ToCyrillic"}}),
    [](const ::testing::TestParamInfo<DocFile>& p) {
      // Test names may not contain a dot, so the name is cut before it: "PELKAN.DOC" gives
      // "PELKAN". The parts before the dot must differ between files, as duplicate test names are
      // refused.
      return std::string(p.param.name).substr(0, std::string(p.param.name).find('.'));
    });

}  // namespace
}  // namespace vp::demo::testing

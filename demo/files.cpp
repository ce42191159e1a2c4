// The ФАЙЛЫ command: the current directory's files in pages of 14, one window
// and one menu per page, with PgUp and PgDn to turn the pages and Ins to mark
// entries in order.
#include <algorithm>
#include <string_view>

#include <vendaris/drawing/drawing.h>
#include <vendaris/platform/cp866.h>
#include <vendaris/platform/keys.h>
#include <vendaris/platform/names.h>
#include "demo/program.h"

namespace vp::demo {

using namespace vp::literals;
using namespace vp::keys;

namespace {

constexpr size_t kNameField = 13;
constexpr size_t kItemWidth = 33;
constexpr std::string_view kSizeLabel = " size > ";
// The places left for the size in an item of a name of 12 characters.
constexpr size_t kSizeField = kItemWidth - kNameField - kSizeLabel.size();

// A size in the item's 12 places: in bytes while it has at most 12 digits,
// otherwise in the smallest of K, M, G and T (1024-based, rounded down) that
// fits, so a huge sparse file cannot push the item over the page's frame.
std::string SizeText(int64_t size) {
  std::string text = std::to_string(size);
  for (const char unit : {'K', 'M', 'G', 'T'}) {
    if (text.size() <= kSizeField) break;
    size /= 1024;
    text = std::to_string(size) + unit;
  }
  return text;
}

// Page p (from 1) lives in window slot p + 2 and uses menu list p + 1.
uint8_t PageSlot(int page) { return static_cast<uint8_t>(page + 2); }
uint8_t PageMenu(int page) { return static_cast<uint8_t>(page + 1); }

}  // namespace

std::string DemoProgram::FileItemText(const DirectoryEntry& entry) {
  std::string s = entry.name + ' ';
  if (s.size() < kNameField) s.append(kNameField - s.size(), ' ');
  s += kSizeLabel;
  s += SizeText(entry.size);
  if (s.size() < kItemWidth) s.append(kItemWidth - s.size(), ' ');
  return s;
}

void DemoProgram::FilesCommand() {
  // The whole directory string is kept: a long current directory cut short
  // would name another directory, or none.
  directory_string_ = pc_.dos.CurrentDirectory(0);
  if (directory_string_.empty() || directory_string_.back() != '\\') directory_string_ += '\\';
  mask_string_ = "*.*";
  ReadDirectory();
  ShowFileList();
}

std::vector<DirectoryEntry> ListDirectory(platform::Dos& dos, const std::string& pattern) {
  std::vector<DirectoryEntry> entries;
  platform::SearchRec rec;
  // A 201st match is looked up but not kept: the search holds no more names
  // than that, however large the directory.
  rec.batch = kMaxDirectoryEntries + 1;
  int error = dos.FindFirst(pattern, kFileListAttr, rec);
  while (error == platform::kDosOk && entries.size() < kMaxDirectoryEntries) {
    entries.push_back({rec.attr, rec.size, rec.name});
    error = dos.FindNext(rec);
  }
  return entries;
}

void DemoProgram::ReadDirectory() {
  directory_ = ListDirectory(pc_.dos, directory_string_ + mask_string_);
}

void DemoProgram::ShowFileList() {
  const int count = static_cast<int>(directory_.size());
  if (count == 0) {
    // The viewer's missing file notice with its own words, its key read
    // through DEF like the list's.
    KeyNotice("В каталоге нет файлов"_cp, true);
    return;
  }
  const int pages = (count + kFilesPerPage - 1) / kFilesPerPage;

  // Build every page off screen.
  for (int e = 1; e <= count; ++e) {
    if ((e - 1) % kFilesPerPage == 0) {
      const int page = (e - 1) / kFilesPerPage + 1;
      w_.SelectWindow(PageSlot(page));
      menus_.SelectMenu(PageMenu(page));
      w_.OpenWindow(25, 8, 66, 24, colour::kGreen, colour::kYellow);
      DrawFrame(w_, 1, 1, 41, 16, output::kBuffer, frame::kDouble);
      SetShadow(w_, colour::kBlack, colour::kWhite);
      w_.PutText(2, 16, "Просмотр постранично : Pg/up, Pg/dn"_cp);
      w_.PutText(17, 1, "  Завершение ESC "_cp);
      w_.PutText(3, 1, std::string("Страница > "_cp) + std::to_string(page));
      menus_.NewMenu(colour::kRed, menu::kVertical, 6, 2);
    }
    menus_.AddMenuItem(FileItemText(directory_[static_cast<size_t>(e - 1)]));
  }

  uint8_t key = ' ';
  int page = 1;
  int16_t choice = 1;
  std::vector<bool> marked(static_cast<size_t>(count) + 1, false);
  std::vector<int> marks;  // entry numbers in the order they were marked

  while (key != kEnter && key != kEsc) {
    w_.SelectWindow(PageSlot(page));
    menus_.SelectMenu(PageMenu(page));
    w_.RefreshWindow(PageSlot(page));

    key = ' ';
    do {
      menus_.MenuSelect(choice, key);
    } while (key != kEnter && key != kEsc && key != kPgUp && key != kPgDn && key != kIns &&
             key != kDel);

    if (key == kPgUp && page < pages) {  // PgUp turns forwards
      ++page;
      choice = 1;
    } else if (key == kPgDn && page > 1) {  // and PgDn backwards
      --page;
      choice = 1;
    } else if (key == kIns) {
      const int entry = (page - 1) * kFilesPerPage + choice;
      const auto row = static_cast<uint8_t>(choice + 1);
      if (!marked[static_cast<size_t>(entry)]) {
        marked[static_cast<size_t>(entry)] = true;
        marks.push_back(entry);
        w_.PutShowText(5, row, "\x10");
        w_.PutShowText(2, row, std::to_string(marks.size()));
        ++choice;  // the menu keeps the highlight on the page's last item
      } else if (marks.back() == entry) {
        marked[static_cast<size_t>(entry)] = false;
        w_.PutShowText(2, row, "    ");
        marks.pop_back();
        ++choice;
      }
    }
  }

  for (int p = 1; p < pages; ++p) {
    w_.SelectWindow(PageSlot(p));
    menus_.SelectMenu(PageMenu(p));
    w_.CloseWindow();
    menus_.DisposeMenu();
  }
  w_.SelectWindow(PageSlot(pages));
  menus_.SelectMenu(PageMenu(pages));
  menus_.DisposeMenu();
  ImplodeWindow(w_, frame::kDouble);
}

}  // namespace vp::demo

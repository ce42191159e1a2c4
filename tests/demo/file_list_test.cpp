// The file list's entries against a plain model of what it shows: every
// entry of the folder looked up, the files (and what links to files) sorted
// by their native names, the first 200 that are still there when they are
// looked up again, each with its DOS name, size and attributes. The folders
// hold what real folders hold: long names, names that give the same DOS
// name, invalid UTF-8, directories, links, a FIFO, hidden and read-only files.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <vendaris/platform/dos.h>
#include "demo/program.h"
#include "helpers.h"

namespace vp::demo::testing {
namespace {

namespace fs = std::filesystem;

// The names of every file of the folder that the list may show, in order.
std::vector<std::string> ModelNames(const fs::path& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    std::error_code ec;
    const fs::file_status st = fs::status(e.path(), ec);  // through links
    if (!ec && fs::is_regular_file(st)) names.push_back(e.path().filename().native());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// What the list shows of those names, looked up now.
std::vector<DirectoryEntry> ModelEntries(const fs::path& dir,
                                         const std::vector<std::string>& names) {
  std::vector<DirectoryEntry> out;
  for (const std::string& name : names) {
    if (out.size() == kMaxDirectoryEntries) break;
    std::error_code ec;
    const fs::file_status st = fs::status(dir / name, ec);
    if (ec) continue;
    DirectoryEntry e;
    const bool is_dir = fs::is_directory(st);
    e.attr = is_dir ? platform::kAttrDirectory : platform::kAttrArchive;
    if (name[0] == '.') e.attr |= platform::kAttrHidden;
    if ((st.permissions() & fs::perms::owner_write) == fs::perms::none)
      e.attr |= platform::kAttrReadOnly;
    if (fs::is_regular_file(st)) e.size = static_cast<int64_t>(fs::file_size(dir / name));
    e.name = platform::DosName(name);
    out.push_back(e);
  }
  return out;
}

// Entries as text, so that a difference shows where it is.
std::vector<std::string> Texts(const std::vector<DirectoryEntry>& entries) {
  std::vector<std::string> out;
  for (const DirectoryEntry& e : entries)
    out.push_back(e.name + "/" + std::to_string(e.attr) + "/" + std::to_string(e.size));
  return out;
}

void Write(const fs::path& path, size_t bytes) {
  std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
}

// `plain` numbered files n000, n001, ... made in a scrambled order, and the
// odd entries: 18 that the list shows and 7 that it does not. Eight of the
// shown ones sort before n000, and the odd n19x entries sit around the 200th
// when there are more than 190 numbered files.
void MakeOddFolder(const fs::path& dir, int plain) {
  for (int i = 0; i < plain; ++i) {
    const int n = (i * 37) % plain;  // 37 shares no factor with the counts used
    char name[16];
    std::snprintf(name, sizeof name, "n%03d", n);
    Write(dir / name, static_cast<size_t>(n % 7));
  }
  for (const char* name : {"report_2021_final.txt", "report_2022_final.txt",  // the same DOS name
                           "bad\xFF.txt", "bad\xFE.txt",  // and again: "bad?.txt"
                           "Отчёт за квартал.txt", "ёж", "AAA", "ZZZ", ".profile", ".z",
                           "n190 long name.text", "n193_x", "n193_y"})
    Write(dir / name, 3);
  Write(dir / std::string(255, 'L'), 1);
  Write(dir / (std::string(120, 'm') + ".txt"), 2);
  Write(dir / "sized.bin", 12345);
  Write(dir / "readonly.txt", 4);
  fs::permissions(dir / "readonly.txt", fs::perms::owner_read | fs::perms::group_read);
  for (const char* name : {"dir_a", "n191_dir", "n194_dir", ".hidden_dir"})
    fs::create_directory(dir / name);
  fs::create_symlink(dir / "sized.bin", dir / "n191_link_to_file");
  fs::create_symlink(dir / "dir_a", dir / "n191_link_to_dir");
  fs::create_symlink(dir / "missing", dir / "n192_broken_link");
  ASSERT_EQ(::mkfifo((dir / "n192_fifo").c_str(), 0600), 0);
}

std::vector<DirectoryEntry> List(platform::Dos& dos) {
  return ListDirectory(dos, dos.CurrentDirectory(0) + "\\*.*");
}

TEST(FileList, ShowsWhatThePlainModelShows) {
  // The first 200 end among the last names (after n999), at the very end
  // (182 and 183 make 200 and 201 in all), and among the odd n19x entries.
  // Each folder is read with the entries' types from the directory and as
  // on a file system that gives none.
  for (const int plain : {0, 30, 174, 182, 183, 192, 196, 300}) {
    TempFolder folder(TempFolder::kEnter);
    MakeOddFolder(folder.path(), plain);
    const auto want = ModelEntries(folder.path(), ModelNames(folder.path()));
    EXPECT_EQ(want.size(), std::min<size_t>(static_cast<size_t>(plain) + 18, 200));
    for (const bool types_unknown : {false, true}) {
      platform::Dos dos;
      dos.SetEntryTypesUnknown(types_unknown);
      EXPECT_EQ(Texts(List(dos)), Texts(want))
          << plain << " numbered files, types unknown " << types_unknown;
    }
  }
}

// Calls `vanish` once, before the search's first look-up of an entry.
class VanishingDos : public platform::Dos {
 public:
  explicit VanishingDos(std::function<void()> vanish) : vanish_(std::move(vanish)) {}
  int FindNext(platform::SearchRec& rec) override {
    if (vanish_) std::exchange(vanish_, nullptr)();
    return Dos::FindNext(rec);
  }

 private:
  std::function<void()> vanish_;
};

TEST(FileList, EntriesGoneBeforeTheyAreLookedUpAreLeftOut) {
  TempFolder folder(TempFolder::kEnter);
  const fs::path& dir = folder.path();
  MakeOddFolder(dir, 400);
  const std::vector<std::string> names = ModelNames(dir);
  ASSERT_GT(names.size(), 400u);
  // The first entry, every third of the first 250 and a run across the
  // 200th go; one file becomes a directory, one a FIFO.
  std::set<size_t> gone = {0};
  for (size_t i = 3; i < 250; i += 3) gone.insert(i);
  for (size_t i = 190; i < 215; ++i) gone.insert(i);
  VanishingDos dos([&] {
    for (const size_t i : gone) fs::remove(dir / names[i]);
    fs::remove(dir / names[1]);
    fs::create_directory(dir / names[1]);
    fs::remove(dir / names[2]);
    ASSERT_EQ(::mkfifo((dir / names[2]).c_str(), 0600), 0);
  });
  const auto got = List(dos);
  const auto want = ModelEntries(dir, names);
  EXPECT_EQ(Texts(got), Texts(want));
  ASSERT_EQ(want.size(), 200u);
  // Shown as the look-up found it: a hidden directory.
  EXPECT_EQ(want[0].attr, platform::kAttrDirectory | platform::kAttrHidden);
}

}  // namespace
}  // namespace vp::demo::testing

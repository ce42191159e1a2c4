// The DOS services on real temporary directories: directory search, current
// directory, text files, byte files and the program exit.
#include <vendaris/platform/dos.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <vendaris/platform/cp866.h>
#include "tests/support/temp_folder.h"

namespace vp::platform {
namespace {

namespace fs = std::filesystem;

class DosTest : public ::testing::Test {
 protected:
  void SetUp() override { old_cwd_ = fs::current_path(); }
  void TearDown() override { fs::current_path(old_cwd_); }
  fs::path Touch(const fs::path& path, std::string_view bytes = "") {
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // Every record of a search, as "NAME/attr/size".
  std::vector<std::string> Search(const std::string& pattern, uint8_t attr, int* first = nullptr,
                                  size_t batch = 0) {
    std::vector<std::string> out;
    SearchRec rec;
    rec.batch = batch;
    int err = dos_.FindFirst(pattern, attr, rec);
    if (first) *first = err;
    while (err == kDosOk) {
      EXPECT_LE(rec.name.size(), 12u);
      out.push_back(rec.name + "/" + std::to_string(rec.attr) + "/" + std::to_string(rec.size));
      err = dos_.FindNext(rec);
    }
    EXPECT_EQ(err, kDosNoMoreFiles);
    return out;
  }
  std::string Cp(const fs::path& dir) { return Utf8ToCp866(dir.native()); }

  testing_support::TempFolder folder_;
  const fs::path root_ = folder_.path();
  fs::path old_cwd_;
  Dos dos_;
};

TEST_F(DosTest, SearchListsFilesInNameOrderWithHiddenAndDirectoriesByAttribute) {
  Touch(root_ / "b.txt", "12345");
  Touch(root_ / "A.DOC", "x");
  Touch(root_ / "README");
  Touch(root_ / "Zeta");
  Touch(root_ / ".hidden");
  fs::create_directory(root_ / "sub");
  ASSERT_EQ(::mkfifo((root_ / "pipe").c_str(), 0600), 0);
  fs::create_symlink(root_ / "b.txt", root_ / "link");
  const std::string pattern = Cp(root_) + "\\*.*";
  const std::string a = "/32/", h = "/34/";
  struct Case {
    uint8_t attr;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {0x00,
       {"A.DOC" + a + "1", "README" + a + "0", "Zeta" + a + "0", "b.txt" + a + "5",
        "link" + a + "5"}},
      {0x2F,
       {".hidden" + h + "0", "A.DOC" + a + "1", "README" + a + "0", "Zeta" + a + "0",
        "b.txt" + a + "5", "link" + a + "5"}},
      {0x10,
       {"A.DOC" + a + "1", "README" + a + "0", "Zeta" + a + "0", "b.txt" + a + "5",
        "link" + a + "5", "sub/16/0"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Search(pattern, c.attr), c.want) << int{c.attr};
}

TEST_F(DosTest, MasksUseDosWildcards) {
  for (const char* name : {"A.DOC", "notes.doc", "README", "Zeta", "x.tar.gz", "ab"})
    Touch(root_ / name);
  struct Case {
    const char* mask;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"*.*", {"A.DOC", "README", "Zeta", "ab", "notes.doc", "x.tar.gz"}},
      {"*", {"A.DOC", "README", "Zeta", "ab", "notes.doc", "x.tar.gz"}},
      {"*.DOC", {"A.DOC", "notes.doc"}},
      {"README.*", {"README"}},
      {"?ETA", {"Zeta"}},
      {"??", {"ab"}},
      {"*.gz", {"x.tar.gz"}},
      {"nothing.*", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> names;
    for (const std::string& r : Search(Cp(root_) + "\\" + c.mask, 0x21))
      names.push_back(r.substr(0, r.find('/')));
    EXPECT_EQ(names, c.want) << c.mask;
  }
}

TEST_F(DosTest, NamesAreShortenedStablyAndConvertedToCp866) {
  using namespace vp::literals;
  EXPECT_EQ(DosName("a_very_long_file_name.text"), "a_very_lo~xt");
  EXPECT_EQ(DosName("exactly12.ch"), "exactly12.ch");
  EXPECT_EQ(DosName("Документация.txt"), std::string("Документа~xt"_cp));
  EXPECT_EQ(DosName("caf\xC3\xA9.txt"), "caf?.txt");
  EXPECT_EQ(DosName("bad\xFF\xFEname"), "bad??name");

  Touch(root_ / "a_very_long_file_name.text");
  Touch(root_ / "a_very_long_file_name.other");
  Touch(root_ / "bad\xFFname");
  Touch(root_ / "Отчёт.txt");
  const std::string report = "Отчёт.txt"_cp;
  const std::vector<std::string> want = {"a_very_lo~er/32/0", "a_very_lo~xt/32/0", "bad?name/32/0",
                                         report + "/32/0"};
  EXPECT_EQ(Search(Cp(root_) + "\\*.*", 0x2F), want);
  EXPECT_EQ(Search(Cp(root_) + "\\*.*", 0x2F), want) << "the same on a second search";
}

// A search that holds a few names at a time reads the directory again for
// the next ones: the same records in the same order, whatever the batch and
// whether or not the directory tells the entries' types.
TEST_F(DosTest, SearchReadInBatchesGivesTheSameRecords) {
  for (int i = 0; i < 30; ++i) Touch(root_ / ("f" + std::to_string(i * 7 % 30) + ".txt"), "abc");
  for (const char* name : {".hidden.txt", "Z.TXT", "readme", "long_name_of_a_file.txt"})
    Touch(root_ / name, "x");
  for (const char* name : {"d1", "f15.dir", ".hd"}) fs::create_directory(root_ / name);
  fs::create_symlink(root_ / "Z.TXT", root_ / "f3.link");
  fs::create_symlink(root_ / "d1", root_ / "f4.link");
  fs::create_symlink(root_ / "none", root_ / "f5.link");
  ASSERT_EQ(::mkfifo((root_ / "f6.fifo").c_str(), 0600), 0);
  constexpr size_t kBatches[] = {0, 1, 2, 3, 7, 36, 37, 1000};
  struct Case {
    const char* mask;
    uint8_t attr;
  };
  for (const Case& c : {Case{"*.*", 0x2F}, Case{"*.*", 0x3F}, Case{"*.*", 0x00},
                        Case{"*.TXT", 0x2F}, Case{"F1*", 0x3F}}) {
    const std::string pattern = Cp(root_) + "\\" + c.mask;
    const auto whole = Search(pattern, c.attr);
    ASSERT_FALSE(whole.empty()) << c.mask;
    for (const bool types_unknown : {false, true}) {
      dos_.SetEntryTypesUnknown(types_unknown);
      for (const size_t batch : kBatches)
        EXPECT_EQ(Search(pattern, c.attr, nullptr, batch), whole)
            << c.mask << " " << int{c.attr} << " batch " << batch << " unknown " << types_unknown;
    }
    dos_.SetEntryTypesUnknown(false);
  }
}

TEST_F(DosTest, FilesGoneDuringABatchedSearchAreSkipped) {
  for (const char* name : {"a", "b", "c", "d", "e", "f", "g", "h"}) Touch(root_ / name);
  SearchRec rec;
  rec.batch = 2;
  ASSERT_EQ(dos_.FindFirst(Cp(root_) + "\\*.*", 0x2F, rec), kDosOk);
  EXPECT_EQ(rec.name, "a");
  // The rest of the first read and the first of the next one go; a file
  // comes among the names already passed.
  for (const char* name : {"b", "c", "d"}) fs::remove(root_ / name);
  Touch(root_ / "aa");
  std::vector<std::string> rest;
  while (dos_.FindNext(rec) == kDosOk) rest.push_back(rec.name);
  EXPECT_EQ(rest, (std::vector<std::string>{"e", "f", "g", "h"}));
}

TEST_F(DosTest, SizesOfTwoGibibytesAndMoreAreKept) {
  const fs::path big = root_ / "big.img";
  Touch(big);
  constexpr int64_t kSize = (int64_t{3} << 30) + 7;
  fs::resize_file(big, static_cast<uintmax_t>(kSize));  // sparse: no disk used
  SearchRec rec;
  ASSERT_EQ(dos_.FindFirst(Cp(root_) + "\\*.*", 0x2F, rec), kDosOk);
  EXPECT_EQ(rec.name, "big.img");
  EXPECT_EQ(rec.size, kSize);
}

TEST_F(DosTest, EmptyAndMissingDirectories) {
  int first = -1;
  EXPECT_TRUE(Search(Cp(root_) + "\\*.*", 0x3F, &first).empty());
  EXPECT_EQ(first, kDosNoMoreFiles);
  SearchRec rec;
  EXPECT_EQ(dos_.FindFirst(Cp(root_) + "\\missing\\*.*", 0x2F, rec), kDosPathNotFound);
  EXPECT_EQ(dos_.FindNext(rec), kDosNoMoreFiles);
}

TEST_F(DosTest, LongCurrentDirectoryWithCharactersCp866LacksIsSearchedWhole) {
  // The program builds its pattern from the current directory, which is
  // lossy in CP866 ("ü" and "€" become "?") and longer than 79 characters.
  fs::path deep =
      root_ / "dir-\xC3\xBC-\xE2\x82\xAC" / "второй_уровень_каталогов" / std::string(40, 'x');
  fs::create_directories(deep);
  Touch(deep / "found.txt", "abc");
  fs::current_path(deep);
  const std::string cwd = dos_.CurrentDirectory(0);
  EXPECT_GT(cwd.size(), 79u);
  EXPECT_NE(cwd.find("dir-?-?"), std::string::npos);
  EXPECT_EQ(Search(cwd + "\\*.*", 0x2F), std::vector<std::string>{"found.txt/32/3"});
  // A pattern without a directory searches the current one too.
  EXPECT_EQ(Search("*.TXT", 0x2F), std::vector<std::string>{"found.txt/32/3"});
  // Named from the current directory, which it is in.
  EXPECT_EQ(dos_.NativePath(cwd + "\\found.txt").native(), "found.txt");
}

TEST_F(DosTest, CurrentDirectoryDeeperThanThePathLimitIsListed) {
  // 24 folders of 200 characters: the whole path is longer than PATH_MAX,
  // so only a relative name can open the folder. Made and removed by
  // relative steps for the same reason.
  const std::string step(200, 'd');
  constexpr int kDepth = 24;
  fs::current_path(root_);
  for (int i = 0; i < kDepth; ++i) {
    ASSERT_EQ(::mkdir(step.c_str(), 0700), 0);
    ASSERT_EQ(::chdir(step.c_str()), 0);
  }
  Touch("B.TXT", "bb");
  Touch("A.TXT", "a");
  const std::string cwd = dos_.CurrentDirectory(0);
  EXPECT_GT(cwd.size(), size_t{PATH_MAX});
  EXPECT_EQ(Search(cwd + "\\*.*", 0x2F), (std::vector<std::string>{"A.TXT/32/1", "B.TXT/32/2"}));
  EXPECT_EQ(Search("*.*", 0x2F), (std::vector<std::string>{"A.TXT/32/1", "B.TXT/32/2"}));
  std::string line;
  TextFile f;
  ASSERT_EQ(f.Open(dos_.NativePath(cwd + "\\b.txt")), kDosOk);
  EXPECT_EQ(f.ReadLine(line), kDosOk);
  EXPECT_EQ(line, "bb");
  f.Close();

  ::unlink("A.TXT");
  ::unlink("B.TXT");
  for (int i = 0; i < kDepth; ++i) {
    ASSERT_EQ(::chdir(".."), 0);
    ASSERT_EQ(::rmdir(step.c_str()), 0);
  }
}

TEST_F(DosTest, NativePathTakesBackslashesDrivesAndAnyLetterCase) {
  fs::create_directory(root_ / "Docs");
  Touch(root_ / "Docs" / "vendaris.doc");
  const std::string dir = Cp(root_);
  EXPECT_EQ(dos_.NativePath(dir + "\\Docs\\VENDARIS.DOC").native(),
            (root_ / "Docs" / "vendaris.doc").native());
  EXPECT_EQ(dos_.NativePath("C:" + dir + "\\Docs\\vendaris.doc").native(),
            (root_ / "Docs" / "vendaris.doc").native());
  fs::current_path(root_ / "Docs");
  EXPECT_EQ(dos_.NativePath("VENDARIS.DOC").native(), "vendaris.doc");
  EXPECT_EQ(dos_.NativePath("PELKAN.DOC").native(), "PELKAN.DOC") << "missing stays as asked";
}

TEST_F(DosTest, ExitUnwindsWithTheCode) {
  try {
    dos_.Exit(255);
    FAIL();
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 255);
  }
}

// ---- text files

std::vector<std::string> ReadAll(TextFile& f) {
  std::vector<std::string> lines;
  int err = kDosOk;
  while (!f.Eof(err) && lines.size() < 100) {
    std::string line;
    EXPECT_EQ(f.ReadLine(line), kDosOk);
    lines.push_back(line);
  }
  EXPECT_EQ(err, kDosOk);
  return lines;
}

TEST_F(DosTest, TextLinesEndAtCrLfCrOrLfAndTheFileAt1Ah) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  const std::string x4095(4095, 'x');
  const Case cases[] = {
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"one\rtwo", {"one", "two"}},
      {"one\ntwo\n", {"one", "two"}},
      {"a\r\n\r\n\nb", {"a", "", "", "b"}},
      {"a\n\rb", {"a", "", "b"}},  // LF CR is two line ends
      {"top\r\nend\x1A\r\nafter", {"top", "end"}},
      {"\x1A"
       "more",
       {}},
      {"", {}},
      // A CR LF split by the read buffer, and a line longer than 255.
      {x4095 + "\r\nnext", {std::string(255, 'x'), "next"}},
      // A line of 200 read in two pieces, the buffer's end in its middle.
      {std::string(4000, 'p') + "\n" + std::string(200, 'q') + "\nend",
       {std::string(255, 'p'), std::string(200, 'q'), "end"}},
      // The rest of a long line is skipped in big reads: a CR LF split by
      // the first of them (after the first 4 KiB, 1 MiB), an end-of-file
      // mark and a bare CR inside the skipped part, lines after it that
      // are served from the big read.
      {std::string(4095 + (1 << 20), 'x') + "\r\nnext", {std::string(255, 'x'), "next"}},
      {std::string(300'000, 'x') + "\x1A\r\nafter", {std::string(255, 'x')}},
      {std::string(300'000, 'x') + "\rb\n" + std::string(100, 'c') + "\r\nd",
       {std::string(255, 'x'), "b", std::string(100, 'c'), "d"}},
  };
  for (const Case& c : cases) {
    const fs::path p = Touch(root_ / "t.txt", c.bytes);
    TextFile f;
    ASSERT_EQ(f.Open(p), kDosOk);
    EXPECT_EQ(ReadAll(f), c.lines) << testing::PrintToString(c.bytes.substr(0, 20));
    int err = -1;
    EXPECT_TRUE(f.Eof(err)) << "the end stays the end";
    std::string line = "?";
    EXPECT_EQ(f.ReadLine(line), kDosOk);
    EXPECT_EQ(line, "");
    f.Close();
    EXPECT_FALSE(f.is_open());
  }
}

TEST_F(DosTest, TextOpenRefusesWhatIsNotARegularFile) {
  fs::create_directory(root_ / "dir");
  ASSERT_EQ(::mkfifo((root_ / "fifo").c_str(), 0600), 0);
  struct Case {
    fs::path path;
    int error;
  };
  const Case cases[] = {
      {root_ / "dir", kDosAccessDenied},
      {root_ / "fifo", kDosAccessDenied},
      {"/dev/null", kDosAccessDenied},
      {root_ / "missing.doc", kDosFileNotFound},
      {root_ / "no" / "x.doc", kDosPathNotFound},
  };
  for (const Case& c : cases) {
    TextFile f;
    EXPECT_EQ(f.Open(c.path), c.error) << c.path;  // a FIFO would block here if opened
    EXPECT_FALSE(f.is_open());
  }
  TextFile closed;
  int err = kDosOk;
  EXPECT_TRUE(closed.Eof(err));
  EXPECT_EQ(err, kDosFileNotOpen);
}

TEST_F(DosTest, LongReadsCallTheInterruptHookAndItMayEndThem) {
  // A line of 8 MiB is skipped past its first 255 characters block by
  // block, with the hook called between blocks: at least once a MiB.
  Touch(root_ / "long.txt", std::string(8 << 20, 'x') + "\r\nnext\r\n");
  int calls = 0;
  TextFile f;
  ASSERT_EQ(f.Open(root_ / "long.txt", [&] { ++calls; }), kDosOk);
  std::string line;
  EXPECT_EQ(f.ReadLine(line), kDosOk);
  EXPECT_EQ(line, std::string(255, 'x'));
  EXPECT_GE(calls, 8);
  EXPECT_EQ(f.ReadLine(line), kDosOk);
  EXPECT_EQ(line, "next");

  // A hook that throws (a signal that ends the program) stops the read.
  struct Stop {};
  int left = 5;
  ASSERT_EQ(f.Open(root_ / "long.txt",
                   [&] {
                     if (--left == 0) throw Stop{};
                   }),
            kDosOk);
  EXPECT_THROW(f.ReadLine(line), Stop);
  EXPECT_EQ(left, 0);

  // The directory reads call the platform's hook too.
  for (int i = 0; i < 1000; ++i) Touch(root_ / ("f" + std::to_string(i)));
  calls = 0;
  dos_.SetInterruptHook([&] { ++calls; });
  EXPECT_EQ(Search(Cp(root_) + "\\*.*", 0x2F).size(), 1001u);
  EXPECT_GE(calls, 3);
  dos_.SetInterruptHook([] { throw Stop{}; });
  SearchRec rec;
  EXPECT_THROW(dos_.FindFirst(Cp(root_) + "\\*.*", 0x2F, rec), Stop);
}

TEST_F(DosTest, AnInjectedErrorFailsTheNextReadOnly) {
  TextFile f;
  ASSERT_EQ(f.Open(Touch(root_ / "t.txt", "a\r\nb\r\n")), kDosOk);
  f.InjectError(kDosReadFault);
  int err = kDosOk;
  EXPECT_TRUE(f.Eof(err));
  EXPECT_EQ(err, kDosReadFault);
  EXPECT_FALSE(f.Eof(err));
  EXPECT_EQ(err, kDosOk);
  std::string line;
  f.InjectError(kDosReadFault);
  EXPECT_EQ(f.ReadLine(line), kDosReadFault);
  EXPECT_EQ(ReadAll(f), (std::vector<std::string>{"a", "b"})) << "nothing was consumed";
}

// ---- byte files

TEST_F(DosTest, ByteFilesRoundTripAndReadingPastTheEndFails) {
  const fs::path p = root_ / "demo.dat";
  ByteFile out;
  ASSERT_EQ(out.Create(p), kDosOk);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(out.Write(static_cast<uint8_t>(i)), kDosOk);
  uint8_t b = 0;
  EXPECT_EQ(out.Read(b), kDosFileNotOpen) << "opened for writing";
  EXPECT_EQ(out.Close(), kDosOk);
  EXPECT_EQ(out.Close(), kDosOk) << "closing a closed file does nothing";
  EXPECT_EQ(fs::file_size(p), 256u);

  ByteFile in;
  ASSERT_EQ(in.OpenRead(p), kDosOk);
  for (int i = 0; i < 256; ++i) {
    ASSERT_EQ(in.Read(b), kDosOk);
    ASSERT_EQ(b, i);
  }
  EXPECT_EQ(in.Read(b), kDosDiskRead);
  EXPECT_EQ(in.Write(1), kDosFileNotOpen);
  EXPECT_EQ(in.Close(), kDosOk);
  EXPECT_EQ(in.Read(b), kDosFileNotOpen);

  ASSERT_EQ(out.Create(p), kDosOk);  // truncates
  EXPECT_EQ(out.Close(), kDosOk);
  EXPECT_EQ(fs::file_size(p), 0u);
}

TEST_F(DosTest, AFullDeviceFailsAtTheWrite) {
  ByteFile f;
  ASSERT_EQ(f.Create("/dev/full"), kDosOk);
  EXPECT_EQ(f.Write('x'), kDosDiskFull);
  EXPECT_EQ(f.Close(), kDosOk);
}

TEST_F(DosTest, ByteOpensRefuseDirectoriesAndNeverBlockOnAFifo) {
  ByteFile f;
  EXPECT_EQ(f.OpenRead(root_), kDosAccessDenied);
  EXPECT_EQ(f.Create(root_), kDosAccessDenied);
  EXPECT_EQ(f.OpenRead(root_ / "missing"), kDosFileNotFound);
  EXPECT_EQ(f.Create(root_ / "no" / "file"), kDosPathNotFound);
  const fs::path fifo = root_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_NE(f.Create(fifo), kDosOk) << "no reader: refused instead of waiting";
  ASSERT_EQ(f.OpenRead(fifo), kDosOk);
  uint8_t b = 0;
  EXPECT_EQ(f.Read(b), kDosDiskRead) << "no writer: the end at once";
  EXPECT_EQ(f.Close(), kDosOk);
}

}  // namespace
}  // namespace vp::platform

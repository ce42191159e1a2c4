// The core operations of the packages on the headless machine, where a
// screen write costs no time: what remains is the packages' own work. The
// floor they are compared with is one copy of the 4000-byte screen.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <vendaris/devices/file_page.h>
#include <vendaris/drawing/drawing.h>
#include <vendaris/input/def.h>
#include <vendaris/input/pelkan.h>
#include <vendaris/machines/headless/headless.h>
#include <vendaris/platform/cp866.h>
#include <vendaris/windows/vendaris.h>
#include "bench/desk.h"
#include "bench/table.h"

namespace vp::bench {
namespace {

using platform::HeadlessMachine;
using namespace vp::literals;

// A headless PC with the window package on it, the title screen's colours
// painted so that the operations have something to cover.
struct Desk {
  HeadlessMachine m;
  Vendaris w{m.platform()};

  Desk() { PaintDesk(w); }
};

void Floor(benchmark::State& state) {
  std::array<uint8_t, platform::kScreenBytes> from{};
  std::array<uint8_t, platform::kScreenBytes> to{};
  from.fill(0x17);
  // Both buffers escape, so the copy cannot be left out.
  benchmark::DoNotOptimize(from.data());
  benchmark::DoNotOptimize(to.data());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::ClobberMemory();
  }
}

void OpenFullScreen(Desk& d) {
  d.w.OpenWindow(1, 1, 80, 25, 1, 14);
  for (uint8_t row = 1; row <= 25; ++row) d.w.PutText(1, row, std::string(80, '#'));
}

void ShowWindowFull(benchmark::State& state) {
  Desk d;
  OpenFullScreen(d);
  for (auto _ : state) d.w.ShowWindow();
}

void HideWindowFull(benchmark::State& state) {
  Desk d;
  OpenFullScreen(d);
  d.w.ShowWindow();
  for (auto _ : state) d.w.HideWindow();
}

void MoveWindowShadow(benchmark::State& state) {
  Desk d;
  d.w.OpenWindow(10, 10, 50, 15, 2, 15);  // 41 x 6
  DrawFrame(d.w, 1, 1, 40, 5, 1, 205);
  SetShadow(d.w, 0, 15);
  d.w.ShowWindow();
  bool there = false;
  for (auto _ : state) {
    there = !there;
    d.w.MoveWindow(there ? 11 : 10, there ? 11 : 10);
  }
}

void ExplodeFull(benchmark::State& state) {
  Desk d;
  OpenFullScreen(d);
  for (auto _ : state) ExplodeWindow(d.w, 205);
}

void ImplodeFull(benchmark::State& state) {
  Desk d;
  for (auto _ : state) {
    state.PauseTiming();
    OpenFullScreen(d);
    ExplodeWindow(d.w, 205);
    state.ResumeTiming();
    ImplodeWindow(d.w, 205);  // closes the window as well
  }
}

void VerticalLineAcross(benchmark::State& state) {
  Desk d;
  d.w.SelectWindow(1);
  for (uint8_t y = 2; y <= 20; y += 2) DrawHorizontalLine(d.w, y, 1, 80, 0, 2, 196);  // 10 lines
  for (auto _ : state) DrawVerticalLine(d.w, 40, 1, 25, 0, 2, 186);
}

// One call of MenuSelect on the main menu takes kMoves highlight moves and
// the Enter that ends it; the table divides by kMoves + 1 rounds.
constexpr int kMoves = 64;

void MenuHighlightMoves(benchmark::State& state) {
  HeadlessMachine m;
  Vendaris w(m.platform());
  Def def(m.platform());
  Pelkan menus(w, def);
  w.SelectWindow(2);
  w.OpenWindow(3, 4, 77, 7, 1, 14);
  menus.SelectMenu(1);
  menus.NewMenu(4, 0, 3, 2);
  for (const char* item : {" ОКНА ", " ЛИНИИ ", " РЕДАКТОР ", " ФАЙЛЫ ", " ПРИНТЕР ", " Vendaris ",
                           " Pelkan ", " ВЫХОД "})
    menus.AddMenuItem(Utf8ToCp866(item));
  DrawFrame(w, 1, 1, 74, 3, 1, 205);
  SetShadow(w, 0, 15);
  w.ShowWindow();
  int16_t index = 1;
  uint8_t key = ' ';
  for (auto _ : state) {
    for (int i = 0; i < kMoves; ++i) m.Special(77);
    m.Key(13);
    menus.MenuSelect(index, key);
  }
  if (key != 13) state.SkipWithError("MenuSelect did not end on Enter");
  state.counters["rounds"] = kMoves + 1;
}

// A documentation file of many pages of 13 lines, each with a comment line
// that is not shown. No page ends in a page break: the viewer's window holds
// 13 lines, and a break read after a full window would end the next call's
// page at once, an empty page.
constexpr int kPageLines = 13;

std::filesystem::path PageFile() {
  const auto path = std::filesystem::temp_directory_path() /
                    ("vp-bench-pages-" + std::to_string(::getpid()) + ".txt");
  std::ofstream out(path, std::ios::binary);
  for (int page = 0; page < 2000; ++page) {
    out << "/ a comment line, never shown\r\n";
    for (int line = 1; line <= kPageLines; ++line)
      out << "Line " << line << " of page " << page
          << ": the quick brown fox jumps over the lazy dog again\r\n";
  }
  return path;
}

// True when the text window shows a whole page: its last line has text.
bool WholePage(Vendaris& w) {
  const WindowRecord* win = w.current();
  const size_t last_row = win->height - size_t{1};
  return win->content[last_row * win->width + 1].ch == 'L';
}

void FilePage13(benchmark::State& state) {
  const auto path = PageFile();
  Desk d;
  d.w.OpenWindow(4, 9, 76, 22, 4, 15);  // 73 x 14: the viewer's text window, 13 lines
  platform::TextFile file;
  bool io_error = false;
  // Every page the first pages of the file give is a whole one.
  file.Open(path);
  for (int page = 0; page < 10; ++page) {
    ShowFilePage(d.w, file, '/', '@', io_error);
    if (!WholePage(d.w)) state.SkipWithError("a page of the file is not 13 lines");
  }
  file.Open(path);
  for (auto _ : state) {
    int error = 0;
    if (file.Eof(error)) {
      state.PauseTiming();
      file.Open(path);
      state.ResumeTiming();
    }
    ShowFilePage(d.w, file, '/', '@', io_error);
  }
  if (!WholePage(d.w)) state.SkipWithError("the last page was not 13 lines");
  file.Close();
  std::filesystem::remove(path);
  if (io_error) state.SkipWithError("read error");
}

// A document whose first line runs for 2 GiB: 300 letters, then a hole of
// zeros (a sparse file: no disk is spent), then the second line.
constexpr off_t kLongLine = off_t{2} << 30;

std::filesystem::path LongLineFile() {
  const auto path = std::filesystem::temp_directory_path() /
                    ("vp-bench-long-line-" + std::to_string(::getpid()) + ".txt");
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return {};
  const std::string head(300, 'A');
  const std::string tail = "\r\nThe second line\r\n";
  const bool ok =
      ::write(fd, head.data(), head.size()) == static_cast<ssize_t>(head.size()) &&
      ::pwrite(fd, tail.data(), tail.size(), kLongLine) == static_cast<ssize_t>(tail.size());
  ::close(fd);
  if (!ok) return {};
  // Read once, so that every measurement finds the file in the page cache
  // (the first read of a hole has the kernel make its pages).
  std::vector<char> block(1 << 20);
  const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  while (in >= 0 && ::read(in, block.data(), block.size()) > 0) {
  }
  if (in >= 0) ::close(in);
  return path;
}

// The first page of that document: its first line cut, the rest of it
// skipped, then the second line.
void FilePageAfterLongLine(benchmark::State& state) {
  const auto path = LongLineFile();
  if (path.empty()) {
    state.SkipWithError("cannot make the sparse file");
    return;
  }
  Desk d;
  d.w.OpenWindow(4, 9, 76, 22, 4, 15);
  bool io_error = false;
  for (auto _ : state) {
    platform::TextFile file;
    file.Open(path);
    ShowFilePage(d.w, file, '/', '@', io_error);
  }
  std::filesystem::remove(path);
  if (io_error) state.SkipWithError("read error");
  if (d.w.GetCell(2, 3).ch != 'T') state.SkipWithError("the second line is not shown");
}

// The speed of reading that file: plain reads of 1 MiB to its end, into a
// buffer that begins a page, as dd reads.
void ReadLongLineFile(benchmark::State& state) {
  const auto path = LongLineFile();
  if (path.empty()) {
    state.SkipWithError("cannot make the sparse file");
    return;
  }
  constexpr size_t kBlock = size_t{1} << 20;
  constexpr std::align_val_t kPage{4096};
  const std::unique_ptr<char, void (*)(char*)> block(
      static_cast<char*>(::operator new(kBlock, kPage)),
      [](char* p) { ::operator delete(p, kPage); });
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    while (::read(fd, block.get(), kBlock) > 0) {
    }
    ::close(fd);
    benchmark::DoNotOptimize(block.get());
  }
  std::filesystem::remove(path);
}

}  // namespace

void RegisterCoreBenchmarks() {
  benchmark::RegisterBenchmark(kFloorName, Floor);
  benchmark::RegisterBenchmark("ShowWindow, 80x25", ShowWindowFull);
  benchmark::RegisterBenchmark("HideWindow, 80x25", HideWindowFull);
  benchmark::RegisterBenchmark("MoveWindow, 41x6 with shadow", MoveWindowShadow);
  benchmark::RegisterBenchmark("ExplodeWindow, 80x25", ExplodeFull);
  benchmark::RegisterBenchmark("ImplodeWindow, 80x25", ImplodeFull);
  benchmark::RegisterBenchmark("DrawVerticalLine, 25 cells over 10 lines", VerticalLineAcross);
  benchmark::RegisterBenchmark("MenuSelect, one highlight move", MenuHighlightMoves);
  benchmark::RegisterBenchmark("ShowFilePage, a page of 13 lines", FilePage13);
  benchmark::RegisterBenchmark("ShowFilePage after a 2 GiB line", FilePageAfterLongLine)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("reading that file, 1 MiB reads", ReadLongLineFile)
      ->Unit(benchmark::kMillisecond);
}

}  // namespace vp::bench

// The file list on arbitrary names: the input, split at NUL bytes, names the
// files of a fresh folder (a "/" in a name becomes "_"). The DOS names must
// stay within 12 characters and mark only what code page 866 lacks; the
// directory search must find every file once; the ФАЙЛЫ command must list
// them, turn every page, mark entries and give the main menu back.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <vendaris/machines/headless/headless.h>
#include <vendaris/platform/cp866.h>
#include <vendaris/platform/dos.h>
#include "demo/program.h"
#include "fuzz_support.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kMaxFiles = 64;

// Stops the program once the monkey's keys are all typed.
struct Done {};

std::vector<std::string> NamesOf(const uint8_t* data, size_t size) {
  std::set<std::string> names;
  std::string name;
  auto flush = [&] {
    if (name.size() > 255) name.resize(255);
    if (!name.empty() && name != "." && name != ".." && names.size() < kMaxFiles)
      names.insert(name);
    name.clear();
  };
  for (size_t i = 0; i < size; ++i) {
    const char c = static_cast<char>(data[i]);
    if (c == '\0') {
      flush();
    } else {
      name += c == '/' ? '_' : c;
    }
  }
  flush();
  return {names.begin(), names.end()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fs::path base = vp::fuzz::EnterDocsFolder();
  const fs::path dir = base / "list";
  fs::remove_all(dir);
  fs::create_directory(dir);
  const std::vector<std::string> names = NamesOf(data, size);
  std::vector<std::string> made;
  for (const std::string& name : names) {
    const int fd = ::open((dir / name).c_str(), O_CREAT | O_WRONLY | O_EXCL, 0644);
    if (fd < 0) continue;  // a name too long for the file system
    ::close(fd);
    made.push_back(name);
  }

  for (const std::string& name : made) {
    const std::string dos = vp::platform::DosName(name);
    VP_FUZZ_CHECK(!dos.empty() && dos.size() <= 12);
    VP_FUZZ_CHECK(dos == vp::platform::DosName(name));  // the same on every call
    // Text that code page 866 has comes through: a name of printable ASCII
    // that fits is kept as it is.
    const bool plain = std::all_of(name.begin(), name.end(), [](char c) {
      return static_cast<uint8_t>(c) >= 0x20 && static_cast<uint8_t>(c) < 0x7f;
    });
    if (plain && name.size() <= 12) VP_FUZZ_CHECK(dos == name);
  }

  // The directory search finds each file once, in name order.
  vp::platform::Dos dos;
  vp::platform::SearchRec rec;
  std::vector<std::string> found;
  for (int err = dos.FindFirst(dir.string() + "/*.*", 47, rec); err == vp::platform::kDosOk;
       err = dos.FindNext(rec))
    found.push_back(rec.name);
  std::vector<std::string> expected;
  std::vector<std::string> sorted = made;
  std::sort(sorted.begin(), sorted.end());
  for (const std::string& name : sorted) expected.push_back(vp::platform::DosName(name));
  VP_FUZZ_CHECK(found == expected);

  // The command itself, in that folder: every page turned forwards and
  // back, the first entry of each marked, then Enter.
  fs::current_path(dir);
  {
    vp::platform::HeadlessMachine m;
    auto program = std::make_unique<vp::demo::DemoProgram>(m.platform());
    // The window show has no part in the list; the playback target keeps it.
    program->StartWithoutShowForTesting();
    int step = 0;
    m.OnIdle([&](vp::platform::HeadlessMachine& machine) {
      switch (step++) {
        case 0:  // the main menu: ФАЙЛЫ
          for (int i = 0; i < 3; ++i) machine.Special(77);
          machine.Key(13);
          break;
        case 1:  // the list, or the notice of an empty folder
          if (program->directory().empty()) {
            machine.Key(' ');
            break;
          }
          for (int i = 0; i < 16; ++i) {
            machine.Special(82);  // Ins
            machine.Special(73);  // PgUp: the next page
          }
          for (int i = 0; i < 16; ++i) machine.Special(81);
          machine.Key(13);
          break;
        default:
          throw Done{};
      }
    });
    try {
      program->Run();
    } catch (const Done&) {
    }
    VP_FUZZ_CHECK(step == 3);
    VP_FUZZ_CHECK(program->directory().size() == std::min<size_t>(made.size(), 200));
    // Back at the main menu with no page left open.
    VP_FUZZ_CHECK(program->windows().windows_in_slot(3) == 0);
    VP_FUZZ_CHECK(program->windows().windows_in_slot(2) == 1);
  }
  fs::current_path(base);
  return 0;
}

#include "demo/shots/shots.h"

#include <stdlib.h>

#include <deque>
#include <fstream>
#include <functional>
#include <stdexcept>

#include <vendaris/machines/headless/typing.h>
#include <vendaris/platform/cp866.h>
#include <vendaris/platform/keys.h>
#include "demo/program.h"

namespace vp::demo::shots {

namespace {

using platform::HeadlessMachine;
using namespace vp::keys;
using namespace platform::typing;

// The main menu's commands are chosen from the first item with → and Enter.
std::vector<Key> Choose(int command) {
  std::vector<Key> keys(static_cast<size_t>(command - 1), Special(kRight));
  keys.push_back({kEnter});
  return keys;
}

// Thrown from the idle handler once the picture is taken: ends the run.
struct Taken {};

// One scripted run: each step is typed when the program waits with nothing
// left to read; when it waits after the last step, the screen is the picture.
platform::VideoSnapshot Take(const std::vector<std::vector<Key>>& steps,
                             const std::vector<uint8_t>& printer_statuses = {}) {
  HeadlessMachine m;
  m.PrinterStatuses(printer_statuses);
  DemoProgram program(m.platform());
  std::deque<std::vector<Key>> left(steps.begin(), steps.end());
  platform::VideoSnapshot shot;
  m.OnIdle([&](HeadlessMachine& machine) {
    if (left.empty()) {
      shot = machine.Snapshot();
      throw Taken{};
    }
    Type(machine, left.front());
    left.pop_front();
  });
  try {
    program.Run();
  } catch (const Taken&) {
    return shot;
  }
  throw std::runtime_error("the demonstration program ended before its picture was taken");
}

// A scratch folder made the current directory while the object lives.
class Folder {
 public:
  Folder() : previous_(std::filesystem::current_path()) {
    std::string templ = (std::filesystem::temp_directory_path() / "vpshots-XXXXXX").string();
    if (mkdtemp(templ.data()) == nullptr) throw std::runtime_error("cannot make a scratch folder");
    path_ = templ;
    std::filesystem::current_path(path_);
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::current_path(previous_, ec);
    std::filesystem::remove_all(path_, ec);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  void Write(const std::string& name, size_t bytes) const {
    std::ofstream out(path_ / name, std::ios::binary);
    const std::string text(bytes, 'x');
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

}  // namespace

std::vector<Still> TakeStills(const std::filesystem::path& docs) {
  const std::filesystem::path vendaris = std::filesystem::absolute(docs / "VENDARIS.DOC");
  const std::filesystem::path pelkan = std::filesystem::absolute(docs / "PELKAN.DOC");
  if (!std::filesystem::exists(vendaris))
    throw std::runtime_error("no " + vendaris.string() + ": the documentation folder is needed");
  Folder folder;
  // The folder of files the file list shows: the documents and a few more.
  std::filesystem::copy_file(vendaris, "VENDARIS.DOC");
  std::filesystem::copy_file(pelkan, "PELKAN.DOC");
  folder.Write("AUTOEXEC.BAT", 212);
  folder.Write("CONFIG.SYS", 96);
  folder.Write("COMMAND.COM", 54619);
  folder.Write("VPDEMO.EXE", 48240);
  folder.Write("VPDEMO.PAS", 21503);
  folder.Write("README.TXT", 3071);

  std::vector<Still> stills;
  stills.push_back({"main-menu", Take({})});
  // A single vertical line crossed by a double horizontal one.
  stills.push_back(
      {"lines", Take({Choose(kLinesCommand),
                      {{kEnter}},
                      Join({Entry("3"), Entry("17"), Entry("40")}),
                      {{kEnter}},
                      Join({{Special(kDown), {kEnter}}, Entry("20"), Entry("60"), Entry("9")})})});
  // A letter where a number belongs: the alarm box and its siren.
  stills.push_back({"alarm", Take({Choose(kLinesCommand), Join({{{kEnter}}, Entry("ab")})})});
  // The cursor three characters into the second line.
  stills.push_back(
      {"editor", Take({Choose(kEditorCommand),
                       {Special(kDown), Special(kRight), Special(kRight), Special(kRight)}})});
  // Two files marked with Ins, the highlight on the third.
  stills.push_back(
      {"files", Take({Choose(kFilesCommand),
                      {Special(kDown), Special(kIns), Special(kDown), Special(kIns)}})});
  stills.push_back({"viewer", Take({Choose(kVendarisDocCommand)})});
  // Ready for the first line's CR, LF and first character, then off line.
  stills.push_back({"printer", Take({Choose(kPrinterCommand)}, {144, 144, 144, 24})});
  return stills;
}

void FrameRecorder::Note(uint64_t now_us, const platform::VideoSnapshot& screen) {
  if (!starts_us_.empty() && now_us < starts_us_.back() + kMinFrameUs) {
    screens_.back() = screen;
    // A merged frame that came back to the frame before it is no frame.
    if (screens_.size() >= 2 && screens_[screens_.size() - 2] == screen) {
      screens_.pop_back();
      starts_us_.pop_back();
    }
    return;
  }
  if (!screens_.empty() && screens_.back() == screen) return;
  starts_us_.push_back(now_us);
  screens_.push_back(screen);
}

std::vector<Frame> FrameRecorder::Finish(int hold_cs) const {
  std::vector<Frame> frames;
  auto cs = [](uint64_t us) { return static_cast<int64_t>((us + 5'000) / 10'000); };
  for (size_t i = 0; i < screens_.size(); ++i) {
    const int delay = i + 1 < screens_.size()
                          ? static_cast<int>(cs(starts_us_[i + 1]) - cs(starts_us_[i]))
                          : hold_cs;
    frames.push_back({screens_[i], delay});
  }
  return frames;
}

std::vector<Frame> RecordStartupShow() {
  HeadlessMachine m;
  m.ChargeVideoWrites(true);
  FrameRecorder recorder;
  m.OnVideoChange([&](const HeadlessMachine& machine) {
    platform::VideoSnapshot screen = machine.Snapshot();
    // The animation shows no cursor: it counts only the cells.
    screen.cursor_col = screen.cursor_row = 0;
    screen.cursor_visible = false;
    recorder.Note(machine.now_us(), screen);
  });
  DemoProgram program(m.platform());
  m.OnIdle([](HeadlessMachine&) { throw Taken{}; });
  try {
    program.Run();
  } catch (const Taken&) {
    return recorder.Finish(kFinalHoldCs);
  }
  throw std::runtime_error("the demonstration program ended during its start-up");
}

}  // namespace vp::demo::shots

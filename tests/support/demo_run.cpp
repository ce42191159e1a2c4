#include "scenario.h"

#include <stdlib.h>
#include <unistd.h>

#include <fstream>

#include "demo/options.h"

namespace vp::demo::testing {

namespace {

// The main menu's items stand on screen row 5, from these columns.
constexpr int kMainItemColumns[] = {5, 12, 20, 31, 39, 49, 60, 69};
constexpr int kMainMenuRow = 5;
constexpr uint8_t kHighlightAttr = 0x4E;  // yellow on red

}  // namespace

void TypeRepeated(HeadlessMachine& m, Key key, int times) {
  Type(m, std::vector<Key>(static_cast<size_t>(times), key));
}

ScreenImage Capture(const HeadlessMachine& m) {
  ScreenImage img = m.Snapshot();
  img.cursor_col = img.cursor_row = 0;
  img.cursor_visible = false;
  return img;
}

int MainItemColumn(int item) { return kMainItemColumns[item - 1]; }

int HighlightedMainItem(const HeadlessMachine& m) {
  for (int item = 1; item <= 8; ++item)
    if (m.Attr(MainItemColumn(item), kMainMenuRow) == kHighlightAttr) return item;
  return 0;
}

int FindOnRow(const HeadlessMachine& m, int row, std::string_view utf8) {
  const std::string wanted = Utf8ToCp866(utf8);
  std::string line;
  for (int col = 1; col <= 80; ++col) line += static_cast<char>(m.Char(col, row));
  const size_t at = line.find(wanted);
  return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
}

bool OnScreen(const HeadlessMachine& m, std::string_view utf8) {
  for (int row = 1; row <= 25; ++row)
    if (FindOnRow(m, row, utf8) != 0) return true;
  return false;
}

Scenario::Scenario() : program_(std::make_unique<DemoProgram>(m_.platform())) {
  m_.OnIdle([this](HeadlessMachine& m) {
    if (steps_.empty()) return;
    Step step = std::move(steps_.front());
    steps_.pop_front();
    step(m);
  });
}

Scenario& Scenario::Then(Step step) {
  steps_.push_back(std::move(step));
  return *this;
}

void ChooseNow(HeadlessMachine& m, int command) {
  const int item = HighlightedMainItem(m);
  ASSERT_NE(item, 0) << "the main menu is not waiting; screen:\n" << m.Screen();
  std::vector<Key> keys(static_cast<size_t>((command - item + 8) % 8), Special(kRight));
  keys.push_back({kEnter});
  Type(m, keys);
}

Scenario& Scenario::Choose(int command) {
  return Then([command](HeadlessMachine& m) { ChooseNow(m, command); });
}

std::optional<int> Scenario::Run() {
  try {
    program_->Run();
  } catch (const platform::ProgramExit& exit) {
    EXPECT_EQ(steps_.size(), 0u) << "the program ended before its last steps; screen:\n"
                                 << m_.Screen();
    return exit.code;
  } catch (const platform::HeadlessStarved&) {
    ADD_FAILURE() << "the program waits for input after the last step (" << steps_.size()
                  << " steps left); screen:\n"
                  << m_.Screen();
  }
  return std::nullopt;
}

std::string PlayedSpecial(uint8_t ext) { return {'\0', '\1', static_cast<char>(ext)}; }

std::string PlayedEnter() { return {static_cast<char>(kEnter), '\0'}; }

void PlayBack(Scenario& s, const TempFolder& folder, std::string_view bytes, uint16_t delay_ms) {
  folder.Write("session.key", bytes);
  DemoOptions play;
  play.play_file = (folder.path() / "session.key").string();
  play.playback_delay = delay_ms;
  ASSERT_EQ(StartDemoMode(s.program().def(), play), "");
}

TempFolder::TempFolder() : previous_(std::filesystem::current_path()) {
  std::string templ = (std::filesystem::temp_directory_path() / "vpdemo-test-XXXXXX").string();
  if (mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = templ;
  std::filesystem::current_path(path_);
}

TempFolder::~TempFolder() {
  std::error_code ec;
  std::filesystem::current_path(previous_, ec);
  std::filesystem::remove_all(path_, ec);
}

void TempFolder::Write(const std::string& name, std::string_view bytes) const {
  std::ofstream out(path_ / name, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void TempFolder::CopyDocument(const std::string& name) const {
  std::filesystem::copy_file(DocsFolder() / name, path_ / name);
}

std::filesystem::path DocsFolder() {
  return std::filesystem::path(VP_TEST_DATA_DIR) / ".." / ".." / "demo" / "docs";
}

}  // namespace vp::demo::testing

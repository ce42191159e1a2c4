// Recording every answer of the keyboard front end to a demonstration file,
// playing a file back, and the four ways in which the unit ends the program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <vendaris/input/def.h>
#include <vendaris/input/line_editor.h>
#include <vendaris/input/pelkan.h>
#include <vendaris/machines/headless/headless.h>
#include <vendaris/platform/cp866.h>
#include <vendaris/windows/vendaris.h>
#include "tests/support/temp_folder.h"

namespace vp {
namespace {

using namespace vp::literals;
using platform::HeadlessMachine;
using Bytes = std::vector<uint8_t>;
using testing_support::TempFolder;

Bytes ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// The exit code with which body ends the program; -1 when it returns.
int ExitCode(const std::function<void()>& body) {
  try {
    body();
  } catch (const platform::ProgramExit& e) {
    return e.code;
  }
  return -1;
}

// A screen row as UTF-8 without its trailing blanks.
std::string RowText(const HeadlessMachine& m, int row) {
  std::string s = m.Row(row);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The packages started in the system's order, with a vertical menu of three
// items in a window.
struct Session {
  explicit Session(bool mouse = true) {
    m.SetMouseInstalled(mouse);
    def = std::make_unique<Def>(m.platform());
    w = std::make_unique<Vendaris>(m.platform());
    menus = std::make_unique<Pelkan>(*w, *def);
    w->OpenWindow(10, 5, 30, 10, 1, 15);
    menus->NewMenu(4, 1, 2, 2);
    menus->AddMenuItem(" Один "_cp);
    menus->AddMenuItem(" Два "_cp);
    menus->AddMenuItem(" Три "_cp);
    w->ShowWindow();
  }
  void Select() { menus->MenuSelect(index, key); }

  HeadlessMachine m;
  std::unique_ptr<Def> def;
  std::unique_ptr<Vendaris> w;
  std::unique_ptr<Pelkan> menus;
  int16_t index = 1;
  uint8_t key = 0;
};

TEST(Demo, RecordedMenuSessionPlaysBackTheSame) {
  const TempFolder folder;
  const auto path = folder / "menu.dem";
  std::string recorded_screen;
  {
    Session rec;
    ASSERT_EQ(rec.def->demo_file.Create(path), platform::kDosOk);
    rec.def->demo_mode = 1;
    rec.m.Special(80);
    rec.m.Key(13);
    rec.Select();
    EXPECT_EQ(rec.index, 2);
    EXPECT_EQ(rec.key, 13);
    rec.def->demo_file.Close();
    recorded_screen = rec.m.Screen();
  }
  // ReadKeyEx 0, KeyPressedEx true, ReadKeyEx 80, ReadKeyEx 13, KeyPressedEx false.
  EXPECT_EQ(ReadAll(path), (Bytes{0x00, 0x01, 0x50, 0x0D, 0x00}));

  Session play(/*mouse=*/false);
  ASSERT_EQ(play.def->demo_file.OpenRead(path), platform::kDosOk);
  play.def->demo_mode = 2;
  play.Select();
  EXPECT_EQ(play.index, 2);
  EXPECT_EQ(play.key, 13);
  EXPECT_EQ(play.m.Screen(), recorded_screen);
  EXPECT_EQ(play.m.now_ms(), 3u * 350u);  // after each of 00h, 50h and 0Dh
}

// The line editor reads a character, then tests for a second one: the
// recording holds that exact sequence, and replays into the same text.
TEST(Demo, RecordedEditorSessionPlaysBackTheSame) {
  const TempFolder folder;
  const auto path = folder / "edit.dem";
  auto edit = [](HeadlessMachine& m, Def& def) {
    Vendaris w(m.platform());
    w.OpenWindow(1, 1, 40, 3, 0, 7);
    std::string text = "x";
    uint8_t key = 0;
    EditLine(w, def, 2, 2, key, 10, text);
    return text + "|" + std::to_string(key);
  };
  {
    HeadlessMachine m;
    Def def(m.platform());
    ASSERT_EQ(def.demo_file.Create(path), platform::kDosOk);
    def.demo_mode = 1;
    m.KeyAt(10, 'a');
    m.SpecialAt(20, 77);
    m.KeyAt(30, 'b');
    m.SpecialAt(40, 72);
    EXPECT_EQ(edit(m, def), "axb|72");
    def.demo_file.Close();
  }
  EXPECT_EQ(ReadAll(path), (Bytes{'a', 0, 0, 1, 77, 'b', 0, 0, 1, 72}));

  HeadlessMachine m;
  Def def(m.platform());
  ASSERT_EQ(def.demo_file.OpenRead(path), platform::kDosOk);
  def.demo_mode = 2;
  EXPECT_EQ(edit(m, def), "axb|72");
  EXPECT_EQ(m.now_ms(), 6u * 350u);  // six key bytes
}

// Mouse keys are stored as the characters they produced, so a machine
// without a mouse replays them.
TEST(Demo, MouseClicksAreRecordedAsTheirKeys) {
  const TempFolder folder;
  const auto path = folder / "mouse.dem";
  auto read_event = [](Def& d) {
    std::string out(1, static_cast<char>(d.ReadKeyEx()));
    if (d.KeyPressedEx()) out += static_cast<char>(d.ReadKeyEx());
    return out;
  };
  const std::string left = "\r", right = std::string("\0R", 2);
  {
    HeadlessMachine m;
    Def def(m.platform());
    ASSERT_EQ(def.demo_file.Create(path), platform::kDosOk);
    def.demo_mode = 1;
    m.MouseState(1, 319, 99);
    m.MouseState(0, 319, 99);
    EXPECT_EQ(read_event(def), left);
    m.MouseState(2, 319, 99);
    m.MouseState(0, 319, 99);
    EXPECT_EQ(read_event(def), right);
    def.demo_file.Close();
  }
  EXPECT_EQ(ReadAll(path), (Bytes{0x0D, 0x00, 0x00, 0x01, 0x52}));

  HeadlessMachine m;
  m.SetMouseInstalled(false);
  Def def(m.platform());
  ASSERT_EQ(def.demo_file.OpenRead(path), platform::kDosOk);
  def.demo_mode = 2;
  EXPECT_EQ(read_event(def), left);
  EXPECT_EQ(read_event(def), right);
}

// Each key byte is followed by the wait; KeyPressedEx answers at once.
// ReadKeyEx hands back a byte that KeyPressedEx recorded as a character.
TEST(Demo, PlaybackPacing) {
  const TempFolder folder;
  const auto path = folder / "pace.dem";
  WriteAll(path, {'a', 0x01, 0x01, 0x00, 'b'});
  for (const uint16_t delay : {uint16_t{350}, uint16_t{0}, uint16_t{1000}}) {
    SCOPED_TRACE(delay);
    HeadlessMachine m;
    Def def(m.platform());
    ASSERT_EQ(def.demo_file.OpenRead(path), platform::kDosOk);
    def.playback_delay = delay;
    def.demo_mode = 2;
    const unsigned long mouse_reads = m.mouse_reads();
    EXPECT_EQ(def.ReadKeyEx(), 'a');
    EXPECT_EQ(m.now_ms(), delay);
    EXPECT_TRUE(def.KeyPressedEx());
    EXPECT_EQ(m.now_ms(), delay);
    EXPECT_EQ(def.ReadKeyEx(), 1);
    EXPECT_EQ(m.now_ms(), 2u * delay);
    EXPECT_FALSE(def.KeyPressedEx());
    EXPECT_EQ(def.ReadKeyEx(), 'b');
    EXPECT_EQ(m.now_ms(), 3u * delay);
    EXPECT_EQ(m.mouse_reads(), mouse_reads);
  }
}

// Keys pressed during playback are taken off the keyboard and dropped, a
// special key with its extended code (even one whose code is 3).
TEST(Demo, KeysDuringPlaybackAreSwallowed) {
  const TempFolder folder;
  const auto path = folder / "keys.dem";
  WriteAll(path, {'a', 'b', 'c'});
  HeadlessMachine m;
  Def def(m.platform());
  ASSERT_EQ(def.demo_file.OpenRead(path), platform::kDosOk);
  def.demo_mode = 2;
  m.Special(72);
  m.Key('x');
  m.Special(3);
  EXPECT_EQ(def.ReadKeyEx(), 'a');
  EXPECT_EQ(m.keys_pending(), 2u);
  EXPECT_EQ(def.ReadKeyEx(), 'b');
  EXPECT_EQ(m.keys_pending(), 1u);
  EXPECT_EQ(def.ReadKeyEx(), 'c');
  EXPECT_EQ(m.keys_pending(), 0u);
}

TEST(Demo, LiveModeNeverTouchesTheFile) {
  const TempFolder folder;
  const auto path = folder / "untouched.dem";
  WriteAll(path, {0x41, 0x42});
  HeadlessMachine m;
  Def def(m.platform());
  ASSERT_EQ(def.demo_file.OpenRead(path), platform::kDosOk);
  m.Key('z');
  EXPECT_TRUE(def.KeyPressedEx());
  EXPECT_EQ(def.ReadKeyEx(), 'z');
  EXPECT_FALSE(def.KeyPressedEx());
  uint8_t byte = 0;
  ASSERT_EQ(def.demo_file.Read(byte), platform::kDosOk);
  EXPECT_EQ(byte, 0x41);
}

// The fatal ends: a marker at the screen's top-left corner and a smaller
// text window tell "the current text window" from "the whole screen".
struct FailureRig {
  FailureRig() : def(m.platform()) {
    m.crt().Write("X");
    m.crt().Window(5, 3, 60, 12);
    own_attr = m.crt().TextAttr();
  }
  HeadlessMachine m;
  Def def;
  uint8_t own_attr = 0;
};

TEST(DemoFailure, FileTooShortForPlayback) {
  const TempFolder folder;
  const auto path = folder / "short.dem";
  WriteAll(path, {0x00});
  // Both reads can run past the end.
  for (const bool key_pressed : {false, true}) {
    SCOPED_TRACE(key_pressed ? "KeyPressedEx" : "ReadKeyEx");
    FailureRig r;
    ASSERT_EQ(r.def.demo_file.OpenRead(path), platform::kDosOk);
    r.def.demo_mode = 2;
    EXPECT_EQ(r.def.ReadKeyEx(), 0);
    const int code = ExitCode([&] {
      if (key_pressed) {
        r.def.KeyPressedEx();
      } else {
        r.def.ReadKeyEx();
      }
    });
    EXPECT_EQ(code, 1);
    EXPECT_FALSE(r.def.demo_file.is_open());
    EXPECT_EQ(RowText(r.m, 1), "X");  // outside the text window
    EXPECT_EQ(RowText(r.m, 3), "");
    EXPECT_EQ(RowText(r.m, 4), "    Ошибка чтения демонстрационного файла");
    EXPECT_EQ(RowText(r.m, 5), "");
    EXPECT_EQ(r.m.Attr(5, 4), 15);            // white on black
    EXPECT_EQ(r.m.Attr(60, 12), r.own_attr);  // cleared in the unit's own colours
  }
}

TEST(DemoFailure, WriteFailureClosesBothFiles) {
  FailureRig r;
  ASSERT_EQ(r.def.demo_file.Create("/dev/full"), platform::kDosOk);
  const TempFolder folder;
  ASSERT_EQ(r.def.aux_file.Create(folder / "aux.dat"), platform::kDosOk);
  r.def.demo_mode = 1;
  r.m.Key('a');
  EXPECT_EQ(ExitCode([&] { r.def.ReadKeyEx(); }), 1);
  EXPECT_FALSE(r.def.demo_file.is_open());
  EXPECT_FALSE(r.def.aux_file.is_open());
  EXPECT_EQ(RowText(r.m, 1), "X");
  EXPECT_EQ(RowText(r.m, 3), "");
  EXPECT_EQ(RowText(r.m, 4), "    Ошибка записи демонстрационного файла");
  EXPECT_EQ(RowText(r.m, 5), "");
  EXPECT_EQ(r.m.Attr(5, 4), 15);
}

TEST(DemoFailure, KeyPressedExOutOfStep) {
  const TempFolder folder;
  const auto path = folder / "sync.dem";
  WriteAll(path, {0x41});
  FailureRig r;
  ASSERT_EQ(r.def.demo_file.OpenRead(path), platform::kDosOk);
  r.def.help_text = "Меню команд"_cp;
  r.def.demo_mode = 2;
  const unsigned long bells = r.m.bells();
  EXPECT_EQ(ExitCode([&] { r.def.KeyPressedEx(); }), 1);
  EXPECT_EQ(r.m.bells(), bells + 1);
  EXPECT_FALSE(r.def.demo_file.is_open());
  EXPECT_EQ(RowText(r.m, 1), "X");
  EXPECT_EQ(RowText(r.m, 3), "");  // the bell line
  EXPECT_EQ(RowText(r.m, 4), "    Ошибка синхронизации #2, модуль DEF");
  EXPECT_EQ(RowText(r.m, 5), "    Ch = A  65");
  EXPECT_EQ(RowText(r.m, 6), "    Help = Меню команд");
  EXPECT_EQ(RowText(r.m, 7), "");
  EXPECT_EQ(r.m.Attr(5, 5), 15);
}

TEST(DemoFailure, CtrlCInterruptsPlaybackOnTheWholeScreen) {
  const TempFolder folder;
  const auto path = folder / "ctrlc.dem";
  WriteAll(path, {'a', 'b'});
  FailureRig r;
  ASSERT_EQ(r.def.demo_file.OpenRead(path), platform::kDosOk);
  r.def.demo_mode = 2;
  EXPECT_EQ(r.def.ReadKeyEx(), 'a');
  r.m.Key(3);
  EXPECT_EQ(ExitCode([&] { r.def.ReadKeyEx(); }), 255);
  EXPECT_FALSE(r.def.demo_file.is_open());
  const platform::TextWindowEdges e = r.m.crt().Edges();
  EXPECT_EQ(e.left, 0);
  EXPECT_EQ(e.top, 0);
  EXPECT_EQ(e.right, 79);
  EXPECT_EQ(e.bottom, 24);
  EXPECT_EQ(RowText(r.m, 1), "");  // the marker is cleared too
  EXPECT_EQ(RowText(r.m, 2), "Прерывание демонстрационной версии");
  EXPECT_EQ(RowText(r.m, 3), "");
  EXPECT_EQ(r.m.Attr(1, 2), 15);
}

}  // namespace
}  // namespace vp

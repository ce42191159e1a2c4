#include <vendaris/devices/printer.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include <vendaris/machines/headless/headless.h>

namespace vp {
namespace {

using platform::HeadlessMachine;

std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::vector<Cell> ScreenCells(const HeadlessMachine& m) {
  std::vector<Cell> cells;
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) cells.push_back({m.Char(col, row), m.Attr(col, row)});
  return cells;
}

// Stands between PrintChar and the machine's scripted printer and notes each
// call with what the status window showed at that moment, as
// "S24 S144[Включите ON LINE] P144": S a status request, P a print, the
// status returned, and in brackets the window's message lines.
class PrinterSpy final : public platform::PrinterBios {
 public:
  explicit PrinterSpy(HeadlessMachine& m) : m_(m), real_(m.platform().printer) {}

  uint8_t Status(uint8_t printer) override { return Note('S', real_.Status(printer)); }
  uint8_t Print(uint8_t printer, uint8_t ch) override {
    return Note('P', real_.Print(printer, ch));
  }

  std::string trace;
  std::vector<std::vector<Cell>> screens;  // the screen at each call

 private:
  uint8_t Note(char kind, uint8_t result) {
    if (!trace.empty()) trace += ' ';
    trace += kind + std::to_string(result);
    // The window's paper and ink at its message cell tell that it is shown.
    if (m_.Attr(13, 16) == 0x41) {
      trace += '[' + TrimRight(m_.Text(13, 16, 23));
      const std::string second = TrimRight(m_.Text(13, 17, 23));
      if (!second.empty()) trace += '|' + second;
      trace += ']';
    }
    screens.push_back(ScreenCells(m_));
    return result;
  }

  HeadlessMachine& m_;
  platform::PrinterBios& real_;
};

platform::Platform WithPrinter(HeadlessMachine& m, platform::PrinterBios& printer) {
  const platform::Platform pc = m.platform();
  return {pc.crt, pc.video, pc.mouse, printer, pc.dos, pc.checks};
}

class PrintCharTest : public ::testing::Test {
 protected:
  // The caller's window covers the screen with a pattern, so that every cell
  // the status window touches has something to be put back.
  void SetUp() override {
    w.OpenWindow(1, 1, 80, 25, 1, 14);
    for (uint8_t row = 1; row <= 25; ++row)
      for (uint8_t col = 1; col <= 80; ++col)
        w.PutCell(col, row, static_cast<uint8_t>('a' + (col + row) % 26),
                  static_cast<uint8_t>(row % 16 + 16));
    w.ShowWindow();
    caller = w.current();
    before = ScreenCells(m);
  }

  HeadlessMachine m;
  PrinterSpy spy{m};
  Vendaris w{WithPrinter(m, spy)};
  WindowRecord* caller = nullptr;
  std::vector<Cell> before;
};

struct Scenario {
  const char* name;
  std::vector<uint8_t> statuses;  // status requests, the last one repeated
  std::vector<uint8_t> results;   // print results, the last one repeated
  std::string keys;               // waiting before the call
  std::string trace;
  unsigned long bells;
  bool aborted;
  size_t keys_left;
};

void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

const Scenario kScenarios[] = {
    // Ready at once: no window, no bell, and a waiting key is not touched.
    {"ready", {144}, {144}, "x", "S144 P144", 0, false, 1},
    // After sending only the time-out bit counts.
    {"taken_without_timeout_bit", {144}, {24}, "", "S144 P24", 0, false, 0},
    // Phase 1: the message for the status; the window is gone before the send.
    {"offline", {24, 144}, {144}, "", "S24 S144[Включите ON LINE] P144", 1, false, 0},
    {"offline_timeout", {25, 144}, {144}, "", "S25 S144[Включите ON LINE] P144", 1, false, 0},
    {"no_paper", {56, 144}, {144}, "", "S56 S144[Нет бумаги] P144", 1, false, 0},
    {"no_paper_timeout", {57, 144}, {144}, "", "S57 S144[Нет бумаги] P144", 1, false, 0},
    {"switched_off", {200, 144}, {144}, "", "S200 S144[Включите принтер] P144", 1, false, 0},
    {"io_error", {8, 144}, {144}, "", "S8 S144[Сбой принтера|Ошибка # 8] P144", 1, false, 0},
    {"status_0", {0, 144}, {144}, "", "S0 S144[Сбой принтера|Ошибка # 0] P144", 1, false, 0},
    {"status_255",
     {255, 144},
     {144},
     "",
     "S255 S144[Сбой принтера|Ошибка # 255] P144",
     1,
     false,
     0},
    // Busy statuses are waited out without a window.
    {"busy", {16, 80, 208, 144}, {144}, "", "S16 S80 S208 S144 P144", 0, false, 0},
    // The window opens once: a later status leaves its message and rings no bell.
    {"message_kept",
     {24, 56, 144},
     {144},
     "",
     "S24 S56[Включите ON LINE] S144[Включите ON LINE] P144",
     1,
     false,
     0},
    // A key closes it; the next poll opens it with the status of that moment.
    {"key_refreshes", {24, 56, 144}, {144}, "x", "S24 S56 S144[Нет бумаги] P144", 2, false, 0},
    // Phase 2: the character is sent again until taken.
    {"send_offline", {144}, {25, 144}, "", "S144 P25 P144[Включите ON LINE]", 1, false, 0},
    {"send_no_paper", {144}, {57, 144}, "", "S144 P57 P144[Нет бумаги]", 1, false, 0},
    {"send_fault", {144}, {9, 144}, "", "S144 P9 P144[Сбой принтера|Ошибка # 9]", 1, false, 0},
    {"send_switched_off",
     {144},
     {201, 144},
     "",
     "S144 P201 P144[Сбой принтера|Ошибка # 201]",
     1,
     false,
     0},
    {"send_key_refreshes", {144}, {25, 57, 144}, "x", "S144 P25 P57 P144[Нет бумаги]", 2, false, 0},
    // ESC gives up: the window closes and nothing is sent (again).
    {"esc_waiting", {24}, {144}, "\x1b", "S24", 1, true, 0},
    {"esc_busy", {16}, {144}, "\x1b", "S16", 0, true, 0},
    {"esc_sending", {144}, {57}, "\x1b", "S144 P57", 1, true, 0},
    {"esc_after_other_key", {24}, {144}, "x\x1b", "S24 S24", 2, true, 0},
};

class PrintCharScenario : public PrintCharTest, public ::testing::WithParamInterface<Scenario> {};

TEST_P(PrintCharScenario, Runs) {
  const Scenario& s = GetParam();
  m.PrinterStatuses(s.statuses);
  m.PrintResults(s.results);
  m.Keys(s.keys);
  bool aborted = false;

  PrintChar(w, 'A', aborted);

  EXPECT_EQ(spy.trace, s.trace);
  EXPECT_EQ(m.bells(), s.bells);
  EXPECT_EQ(aborted, s.aborted);
  EXPECT_EQ(m.printed(), s.aborted ? "" : "A");
  EXPECT_EQ(m.keys_pending(), s.keys_left);
  // The screen and the slot are as the caller left them.
  EXPECT_TRUE(ScreenCells(m) == before);
  EXPECT_EQ(w.current(), caller);
  EXPECT_EQ(w.windows_in_slot(1), 1u);
  EXPECT_EQ(w.attr(), 14 + 1 * 16);
}

INSTANTIATE_TEST_SUITE_P(Statuses, PrintCharScenario, ::testing::ValuesIn(kScenarios),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(PrintCharTest, StatusWindowIsRedWithAShadowAndGoneBeforeTheSend) {
  m.PrinterStatuses({8, 144});
  bool aborted = false;
  PrintChar(w, 'A', aborted);
  ASSERT_EQ(spy.screens.size(), 3u);

  // At the second status request the window stands at (10, 15)-(36, 19).
  const std::vector<Cell>& shown = spy.screens[1];
  auto at = [&](int col, int row) { return shown[static_cast<size_t>((row - 1) * 80 + col - 1)]; };
  EXPECT_EQ(at(10, 15).attr, 0x41);
  EXPECT_EQ(at(35, 18).attr, 0x41);
  EXPECT_EQ(at(12, 16), (Cell{' ', 0x41}));
  // Shadow: the last row and column show the caller's characters in white on
  // black, except the two corner cells that keep their own colours.
  EXPECT_EQ(at(20, 19), (Cell{before[18 * 80 + 19].ch, 15}));
  EXPECT_EQ(at(36, 17), (Cell{before[16 * 80 + 35].ch, 15}));
  EXPECT_EQ(at(10, 19), before[18 * 80 + 9]);
  EXPECT_EQ(at(36, 15), before[14 * 80 + 35]);
  // Outside it nothing changed.
  EXPECT_EQ(at(9, 16), before[15 * 80 + 8]);
  EXPECT_EQ(at(37, 16), before[15 * 80 + 36]);

  // By the time the character is sent the screen is the caller's again.
  EXPECT_TRUE(spy.screens[2] == before);
}

TEST(NoPrinterPort, ReadsAsSwitchedOffUntilEscAbandonsThePrint) {
  HeadlessMachine m;
  platform::NoPrinter none;
  Vendaris w(WithPrinter(m, none));
  w.OpenWindow(1, 1, 80, 25, 1, 14);
  w.ShowWindow();
  std::string message;
  m.OnIdle([&](HeadlessMachine& machine) {
    message = TrimRight(machine.Text(13, 16, 23));
    machine.Key(27);
  });
  EXPECT_TRUE(PrintChar(w, 'A').aborted);
  EXPECT_EQ(message, "Включите принтер");
  EXPECT_EQ(none.Print(0, 'A'), 201);
  EXPECT_EQ(none.Status(0), 200);
}

TEST_F(PrintCharTest, AbortedAlreadySetDoesNothing) {
  m.Key('x');
  bool aborted = true;
  PrintChar(w, 'A', aborted);
  EXPECT_TRUE(aborted);
  EXPECT_EQ(m.printer_calls(), 0u);
  EXPECT_EQ(spy.trace, "");
  EXPECT_EQ(m.bells(), 0u);
  EXPECT_EQ(m.keys_pending(), 1u);
  EXPECT_TRUE(ScreenCells(m) == before);
}

TEST_F(PrintCharTest, OneFlagStopsAWholeText) {
  // ESC at the second character: nothing after it is sent.
  m.PrinterStatuses({144, 24});
  m.Key(27);
  bool aborted = false;
  for (char c : std::string("abc\r\n")) PrintChar(w, static_cast<uint8_t>(c), aborted);
  EXPECT_TRUE(aborted);
  EXPECT_EQ(m.printed(), "a");
  EXPECT_EQ(spy.trace, "S144 P144 S24");
}

}  // namespace
}  // namespace vp

/*
 * Runs EditLine on a headless machine with scripted input and compares the resulting text, ending
 * key, cursor, screen cells and colours. Each test builds a Rig, queues events in its feeder, may
 * set an observer, and then calls Edit. Nothing reaches the machine until the editor waits for
 * input, and the observer runs just before each event is delivered. The queue must therefore
 * already hold a key that ends the edit when Edit is called. The editor's settings live in the
 * window, so they outlast a single edit.
 */
#include <vendaris/input/line_editor.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <vendaris/machines/headless/headless.h>
#include <vendaris/platform/cp866.h>
#include "feeder.h"

namespace vp {
namespace {

using namespace vp::literals;
using platform::HeadlessMachine;
using testing_support::Feeder;

// The window and the field: window (5,3)-(60,10), field at (3,2) of it, so
// the field's first cell is screen column 7, row 4.
constexpr uint8_t kPaper = 1, kInk = 15, kWindowAttr = kInk + kPaper * 16;
constexpr uint8_t kCol = 3, kRow = 2;
// Window and field coordinates both count from 1, so 5 + 3 - 1 = 7 and 3 + 2 - 1 = 4. Moving the
// window in Rig or the field means recomputing both.
constexpr int kScreenCol = 7, kScreenRow = 4;

// One scripted event. kChar and kExt use code, while kBurst uses only burst, which holds several
// characters delivered together as a single event.
struct Ev {
  enum Kind { kChar, kExt, kBurst } kind;
  uint8_t code = 0;
  const char* burst = "";
};
Ev C(uint8_t ch) { return {Ev::kChar, ch}; }
Ev X(uint8_t ext) { return {Ev::kExt, ext}; }
Ev B(const char* chars) { return {Ev::kBurst, 0, chars}; }

// The machine is declared first because def, w and feed are all constructed from it, and members
// are initialised in declaration order. The feeder's idle callback keeps a pointer to the feeder,
// so a Rig must stay where it was built.
struct Rig {
  Rig() : def(m.platform()), w(m.platform()), feed(m) {
    w.OpenWindow(5, 3, 60, 10, kPaper, kInk);
    w.ShowWindow();
  }
  // Only queues the events; the editor sees them one by one during a later Edit.
  void Feed(const std::vector<Ev>& events) {
    for (const Ev& e : events) {
      switch (e.kind) {
        case Ev::kChar:
          feed.Key(e.code);
          break;
        case Ev::kExt:
          feed.Special(e.code);
          break;
        case Ev::kBurst:
          feed.Burst(e.burst);
          break;
      }
    }
  }
  // The cursor's position in the field, 1-based (0 is the column before it).
  int CursorPos() const {
    EXPECT_EQ(m.CursorRow(), kScreenRow);
    // Screen column 7 gives 1; column 6, where Ctrl-F on an empty text leaves the cursor, gives 0.
    return m.CursorCol() - kScreenCol + 1;
  }
  // Works on its own copy of the text and returns the edited one. The key that ended the edit is
  // left in the member key.
  std::string Edit(std::string text, uint8_t max_length) {
    EditLine(w, def, kCol, kRow, key, max_length, text);
    return text;
  }

  HeadlessMachine m;
  Def def;
  Vendaris w;
  Feeder feed;
  uint8_t key = 0;
};

TEST(LineEditor, Keys) {
  struct Case {
    const char* name;
    const char* text;
    uint8_t max;
    bool insert;
    std::vector<Ev> events;
    std::string result;
    // Holds either a character code, such as 13 for Enter, or the extended code of a special key,
    // such as 75 for the left arrow.
    uint8_t key;
    // Needs exactly one entry per event, a burst counting as one. The position after the ending
    // key is not recorded.
    std::vector<int> cursor;  // position before each event
  };
  // In the first case '5' goes in before "7", giving "57" with the cursor on 2. Then '4' makes
  // "547", which is cut to "54", and the cursor stays on 2 because the field has no third cell.
  const Case cases[] = {
      {"insert into a two-wide field; a full field drops its last character",
       "7",
       2,
       true,
       {C('5'), C('4'), C(13)},
       "54",
       13,
       {1, 2, 2}},
      {"insert before the text of a full field",
       "abc",
       3,
       true,
       {C('x'), C(13)},
       "xab",
       13,
       {1, 2}},
      {"append until the field is full",
       "",
       3,
       true,
       {C('a'), C('b'), C('c'), C(13)},
       "abc",
       13,
       {1, 2, 3, 3}},
      {"overwrite in the middle", "abc", 5, false, {X(77), C('x'), C(13)}, "axc", 13, {1, 2, 3}},
      {"overwrite past the end appends",
       "ab",
       5,
       false,
       {X(77), X(77), C('c'), C(13)},
       "abc",
       13,
       {1, 2, 3, 4}},
      {"Ins toggles to overwrite", "abc", 5, true, {X(82), C('x'), C(13)}, "xbc", 13, {1, 1, 2}},
      {"Ctrl-A toggles to insert", "abc", 5, false, {C(1), C('x'), C(13)}, "xabc", 13, {1, 1, 2}},
      {"Backspace on position 1 deletes under the cursor",
       "abc",
       5,
       true,
       {C(8), C(13)},
       "bc",
       13,
       {1, 1}},
      {"Backspace after the text",
       "abc",
       5,
       true,
       {X(77), X(77), X(77), C(8), C(13)},
       "ab",
       13,
       {1, 2, 3, 4, 3}},
      {"Backspace on an empty text", "", 5, true, {C(8), C(13)}, "", 13, {1, 1}},
      {"Del deletes under the cursor", "abc", 5, true, {X(83), C(13)}, "bc", 13, {1, 1}},
      {"Ctrl-G after the text does nothing",
       "abc",
       5,
       true,
       {X(77), X(77), X(77), C(7), C(13)},
       "abc",
       13,
       {1, 2, 3, 4, 4}},
      {"right stops on the last cell of a full field",
       "ab",
       2,
       true,
       {X(77), X(77), X(77), C(13)},
       "ab",
       13,
       {1, 2, 2, 2}},
      {"right goes one past a text with room",
       "ab",
       3,
       true,
       {X(77), X(77), X(77), C(13)},
       "ab",
       13,
       {1, 2, 3, 3}},
      {"Ctrl-D and Ctrl-S move like the arrows",
       "abc",
       5,
       true,
       {C(4), C(4), C(19), C('x'), C(13)},
       "axbc",
       13,
       {1, 2, 3, 2, 3}},
      {"Ctrl-F goes onto the last character",
       "abc",
       5,
       true,
       {C(6), C('x'), C(13)},
       "abxc",
       13,
       {1, 3, 4}},
      {"Ctrl-F on an empty text, insert", "", 5, true, {C(6), C('x'), C(13)}, "x", 13, {1, 0, 1}},
      {"Ctrl-F on an empty text, overwrite",
       "",
       5,
       false,
       {C(6), C('x'), C(13)},
       "x",
       13,
       {1, 0, 2}},
      {"trailing blanks are removed", "ab  ", 5, true, {C(13)}, "ab", 13, {1}},
      {"a typed blank at the end is removed too",
       "ab",
       5,
       true,
       {C(6), X(77), C(' '), C(13)},
       "ab",
       13,
       {1, 2, 3, 4}},
      {"a longer text is cut to the field", "abcdef", 3, true, {C(13)}, "abc", 13, {1}},
      {"left on position 1 ends with 75", "ab", 5, true, {X(75)}, "ab", 75, {1}},
      {"Ctrl-S moves, then ends with 75",
       "ab",
       5,
       true,
       {X(77), C(19), C(19)},
       "ab",
       75,
       {1, 2, 1}},
      {"up ends", "ab", 5, true, {X(72)}, "ab", 72, {1}},
      {"down ends", "ab", 5, true, {X(80)}, "ab", 80, {1}},
      {"PgDn ends", "ab", 5, true, {X(81)}, "ab", 81, {1}},
      {"F1 ends", "ab", 5, true, {X(59)}, "ab", 59, {1}},
      {"ESC ends", "ab", 5, true, {C(27)}, "ab", 27, {1}},
      {"Ctrl-Enter ends", "ab", 5, true, {C(10)}, "ab", 10, {1}},
      // A character with another already waiting: the second is taken as the
      // extended code of a special key, and the first is lost.
      {"typing ahead ends the edit", "xy", 5, true, {B("ab")}, "xy", 'b', {1}},
      {"a typed-ahead M acts as the right arrow",
       "xy",
       5,
       true,
       {B("aM"), C(13)},
       "xy",
       13,
       {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    r.w.editor.insert_mode = c.insert;
    r.Feed(c.events);
    std::vector<int> cursor;
    r.feed.Observe([&](HeadlessMachine&) { cursor.push_back(r.CursorPos()); });
    EXPECT_EQ(r.Edit(c.text, c.max), c.result);
    EXPECT_EQ(r.key, c.key);
    EXPECT_EQ(cursor, c.cursor);
    // Shows that the edit ended on the last event; ending sooner would leave events unfed even if
    // text and key happened to match.
    EXPECT_EQ(r.feed.fed(), c.events.size());
  }
}

TEST(LineEditor, FieldIsShownWithTheCursorAndHiddenAtTheEnd) {
  Rig r;
  r.w.SetInk(14);  // the field is drawn in the attribute current at the call
  // 14 + 1 * 16 = 30, one less than the window's own 31, so the checks can tell the two attributes
  // apart.
  const uint8_t call_attr = 14 + kPaper * 16;
  r.feed.Key('5').Key(13);
  std::vector<std::string> shown;
  // Runs twice, before '5' and before Enter, so shown receives "7 " and then "57".
  r.feed.Observe([&](HeadlessMachine& m) {
    EXPECT_TRUE(m.CursorVisible());
    shown.push_back(m.Text(kScreenCol, kScreenRow, 2));
    EXPECT_EQ(m.Attr(kScreenCol, kScreenRow), call_attr);
    EXPECT_EQ(m.Attr(kScreenCol + 1, kScreenRow), call_attr);
    EXPECT_EQ(m.Attr(kScreenCol + 2, kScreenRow), kWindowAttr);  // the field is two wide
  });
  EXPECT_EQ(r.Edit("7", 2), "57");
  EXPECT_EQ(shown, (std::vector<std::string>{"7 ", "57"}));
  EXPECT_FALSE(r.m.CursorVisible());
  EXPECT_EQ(r.m.Text(kScreenCol, kScreenRow, 2), "57");
  for (int i = 0; i < 2; ++i) EXPECT_EQ(r.m.Attr(kScreenCol + i, kScreenRow), kWindowAttr);
  // The ink set before the call does not survive the edit: the window's current attribute is back
  // to 31, not 30.
  EXPECT_EQ(r.w.attr(), kWindowAttr);
}

// Ctrl-F on an empty text puts the cursor one column before the field; a
// character typed there in overwrite mode goes into the field.
TEST(LineEditor, NothingIsWrittenBeforeTheField) {
  for (const bool insert : {true, false}) {
    SCOPED_TRACE(insert);
    Rig r;
    r.w.editor.insert_mode = insert;
    // Sampled once the window is on screen but before the edit, as the reference for the cell left
    // of the field.
    const uint8_t before = r.m.Char(kScreenCol - 1, kScreenRow);
    r.feed.Key(6).Key('x').Key(13);
    r.feed.Observe(
        [&](HeadlessMachine& m) { EXPECT_EQ(m.Char(kScreenCol - 1, kScreenRow), before); });
    EXPECT_EQ(r.Edit("", 4), "x");
    EXPECT_EQ(r.m.Char(kScreenCol - 1, kScreenRow), before);
    EXPECT_EQ(r.m.Char(kScreenCol, kScreenRow), 'x');
  }
}

TEST(LineEditor, InsertModeCarriesOverToTheNextField) {
  Rig r;
  // One queue serves both edits: the first takes Ins and Enter, the second 'x' and Enter. The 'x'
  // then overwrites the 'a' because Ins switched inserting off.
  r.feed.Special(82).Key(13).Key('x').Key(13);
  EXPECT_EQ(r.Edit("abc", 5), "abc");
  EXPECT_FALSE(r.w.editor.insert_mode);
  EXPECT_EQ(r.Edit("abc", 5), "xbc");
}

TEST(LineEditor, InputModes) {
  struct Case {
    uint8_t mode;
    std::string typed;
    std::string result;
  };
  // Rejected characters are dropped and the edit goes on: in mode 1 only the digits of "a
  // 1+-2.x3E" remain, giving "123". Modes 4 and 5 also translate Latin keys to Russian letters, so
  // ';' becomes a capital or a small letter respectively.
  const Case cases[] = {
      {0, "a1-Я", "a1-Я"_cp}, {1, "a 1+-2.x3E", "123"}, {2, "1.5E-3", "1.5E-3"},
      {2, "x1e+2 ,", "1e+2"}, {3, "+12", "+12"},        {3, "-7", "-7"},
      {3, "1+-2", "1+-2"},  // single characters only: no number syntax
      {3, "1.5e", "15"},      {4, "f1F ;", "АА Ж"_cp},  {4, "ш/", "Ш"_cp},
      {5, "f1F;", "а1Аж"_cp}, {5, "{/?]", "Х"_cp},      {6, "abc123", ""},
      {255, "abc", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + c.typed);
    Rig r;
    r.w.editor.input_mode = c.mode;
    // The editor takes one byte per character, whereas a Russian letter in UTF-8 is two bytes.
    const std::string typed = Utf8ToCp866(c.typed);
    // Keys delivers the characters one at a time. A burst would make the editor take the second
    // character as an extended code.
    r.feed.Keys(typed).Key(13);
    // A limit of 20 exceeds every typed string, so a missing character can only be the filter's
    // doing.
    EXPECT_EQ(r.Edit("", 20), c.result);
  }
}

TEST(LineEditor, ReplaceOnFirstKey) {
  struct Case {
    const char* name;
    uint8_t input_mode;
    std::vector<Ev> events;
    std::string result;
    bool flag_after;
  };
  // The first key the editor handles without ending uses the flag up, whether or not it changes
  // the text. In mode 1 the rejected 'x' does so, and '7' is then inserted before "old" instead of
  // replacing it.
  const Case cases[] = {
      {"a character replaces the text", 0, {C('n'), C(13)}, "n", false},
      {"right first keeps the text", 0, {X(77), C(13)}, "old", false},
      {"right first, then typing inserts", 0, {X(77), C('n'), C(13)}, "onld", false},
      {"a key the filter rejects uses the flag up", 1, {C('x'), C('7'), C(13)}, "7old", false},
      {"an ending first key keeps the flag", 0, {C(13)}, "old", true},
      {"left on position 1 keeps the flag", 0, {X(75)}, "old", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    r.w.editor.replace_on_first_key = true;
    r.w.editor.input_mode = c.input_mode;
    r.Feed(c.events);
    EXPECT_EQ(r.Edit("old", 6), c.result);
    EXPECT_EQ(r.w.editor.replace_on_first_key, c.flag_after);
  }
}

TEST(LineEditor, FieldColouring) {
  Rig r;
  EditorSettings& s = r.w.editor;
  s.field_colouring = true;
  s.field_paper = 2;
  s.field_ink = 14;
  s.replace_paper = 4;
  s.replace_ink = 15;
  s.replace_on_first_key = true;
  r.feed.Key('n').Key(13);
  std::vector<uint8_t> first_cell, last_cell;
  // Before 'n' the replacement is still pending, so the cells show 15 + 4 * 16 = 79. Before Enter
  // the flag is used up and they show 14 + 2 * 16 = 46.
  r.feed.Observe([&](HeadlessMachine& m) {
    first_cell.push_back(m.Attr(kScreenCol, kScreenRow));
    // Offset 5 is the last of the six cells, which shows that the colour covers the whole field
    // and not just the text.
    last_cell.push_back(m.Attr(kScreenCol + 5, kScreenRow));
  });
  EXPECT_EQ(r.Edit("old", 6), "n");
  const uint8_t replace = 15 + 4 * 16, field = 14 + 2 * 16;
  EXPECT_EQ(first_cell, (std::vector<uint8_t>{replace, field}));
  EXPECT_EQ(last_cell, (std::vector<uint8_t>{replace, field}));
  for (int i = 0; i < 6; ++i) EXPECT_EQ(r.m.Attr(kScreenCol + i, kScreenRow), kWindowAttr);
  // The five blanks show that the rest of "old" was wiped from the screen too.
  EXPECT_EQ(r.m.Text(kScreenCol, kScreenRow, 6), "n     ");
  EXPECT_EQ(r.m.Attr(kScreenCol + 6, kScreenRow), kWindowAttr);  // nothing past the field
  EXPECT_EQ(r.m.Char(kScreenCol + 6, kScreenRow), ' ');
}

}  // namespace
}  // namespace vp

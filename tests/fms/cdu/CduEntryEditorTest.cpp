/*
 * Drives the keypad entry editor one pass at a time: each pass stores a single key edge in the
 * event state, calls EditScratchpadEntry on the fixture's four records, and the test then reads
 * what changed. The editor's progress lives in those records between passes, so the order of calls
 * matters. A field must be declared, selected by its line key and given one idle pass before
 * typing starts. Status is read straight after the key of interest, because a later pass replaces
 * it.
 */
#include "fms/cdu/CduEntryEditor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fms/cdu/CduKeys.h"

namespace {

using namespace cdu_key;
using namespace cdu_field;

// One unit's editor records, run pass by pass with a key on each.
class CduEntryEditorTest : public ::testing::Test {
 protected:
  // Key 0 stands for a pass without a key. The edge is overwritten on every call, so a key lasts
  // exactly one pass. The default change bits have only bit 0 set, which is too little to toggle
  // the cursor.
  void Pass(uint8_t key = 0, uint32_t change_bits = 1) {
    state_.key_edge = key;
    EditScratchpadEntry(fields_, state_, screen_, editor_, change_bits);
  }
  // Keys by their characters: digits, letters, '<' BACK, '+' PLUSMINUS, '=' ENTER.
  void Type(const char* keys) {
    // No idle pass runs between or after the keys, so the caller sees the state left by the last
    // key itself. Any character not listed, not just '=', is sent as ENTER.
    for (const char* k = keys; *k; ++k) {
      const char c = *k;
      Pass(c >= '0' && c <= '9' ? kDigit0 + (c - '0')
           : c >= 'A' && c <= 'Z' ? kLetterA + (c - 'A')
           : c == '<'             ? kBack
           : c == '+'             ? kPlusMinus
                                  : kEnter);
    }
  }
  // Declares field L1 of the given kind and selects it.
  void Select(uint8_t kind, uint8_t length, int16_t format) {
    // Field slot 1 belongs to key L1, and 1025 is the id that must come back on completion. The
    // idle pass after L1 uses up the second "selected" report, which blanks the text, so the first
    // typed key meets an empty field.
    SetLineSelectField(fields_, 1, kind, 0, 2, length, 1025, format);
    Pass(kL1);
    Pass();
  }
  std::string Text() const { return fields_.edit_text; }

  FMCCoursorsType fields_{};
  FMCEventStateType state_{};
  FMCInterfaceType screen_{};
  CduEditorState editor_{};
};

TEST_F(CduEntryEditorTest, SelectingAFieldReportsItOnTwoPassesAndBlanksItsTextOnTheSecond) {
  SetLineSelectField(fields_, 1, kText, 0, 2, 5, 1025, -1);
  // Six bytes cover the five characters and the terminator, so old text fills the whole field and
  // the later blanking can be seen.
  memcpy(fields_.edit_text, "OLD  ", 6);
  Pass(kL1);
  EXPECT_EQ(state_.entry_status, cdu_entry::kSelected);
  // Unary plus hands the macro a plain value instead of a reference to the member, and promotes
  // small integers so that they print as numbers.
  EXPECT_EQ(+fields_.entry_id, 1025);
  EXPECT_EQ(fields_.active_field, 1);
  EXPECT_EQ(screen_.redraw, 1);
  Pass();
  EXPECT_EQ(state_.entry_status, cdu_entry::kSelected);
  EXPECT_EQ(Text(), "     ");
  Pass();
  EXPECT_EQ(state_.entry_status, cdu_entry::kNothing);

  // Its own key closes it without completing; a key without a field does nothing.
  Pass(kL1);
  EXPECT_EQ(fields_.active_field, 0);
  EXPECT_EQ(state_.entry_status, cdu_entry::kNothing);
  Pass(kR5);
  EXPECT_EQ(fields_.active_field, 0);
}

TEST_F(CduEntryEditorTest, ACompletedTextIsReadableOnlyOnThePassOfCompletion) {
  Select(kText, 5, -1);
  Type("AB1=");
  EXPECT_EQ(state_.entry_status, cdu_entry::kCompleted);
  EXPECT_EQ(Text(), "AB1");
  EXPECT_EQ(fields_.active_field, 0);
  Pass();
  EXPECT_EQ(state_.entry_status, cdu_entry::kNothing);
  // The pass after completion leaves 15 blanks, not the field's five, so a consumer has to take
  // the text on the completing pass.
  EXPECT_EQ(Text(), std::string(15, ' '));
}

// Each row selects a fresh field, types the keys and looks at the text and
// the result after the last key.
struct EditCase {
  const char* note;
  uint8_t kind;
  uint8_t length;
  // The meaning depends on the kind. For fixed point and left to right it is the index of the
  // decimal point: 3 gives "  1.2", 2 gives "12.34". For coordinates 0 starts as N or E and 1 as S
  // or W. The other kinds here pass -1.
  int16_t format;
  const char* keys;
  const char* text;
  uint8_t status;
  // Compared only when status is kCompleted; rows that stay open carry 0.0 as filler. Coordinates
  // are in degrees and times in minutes.
  double value;
};

// BACK differs by kind: fixed point "123<" loses the 1 and shows 2.3, while longitude "123456<"
// loses the 6 and shows 12 34.5. Bad input differs too: a coordinate out of range completes with
// kInvalidCoordinate and keeps its text, but a bad time stays open and is blanked.
const EditCase kEditCases[] = {
    {"whole: a fourth digit has no room", kWhole, 3, -1, "1234", "123", cdu_entry::kNothing, 0.0},
    {"whole: BACK drops the last digit", kWhole, 3, -1, "1234<", " 12", cdu_entry::kNothing, 0.0},
    {"whole: BACK before typing starts a blank entry", kWhole, 3, -1, "<5", "  5", cdu_entry::kNothing, 0.0},
    {"whole: ENTER completes", kWhole, 3, -1, "42=", " 42", cdu_entry::kCompleted, 42.0},
    {"fixed point: two digits", kFixedPoint, 5, 3, "12", "  1.2", cdu_entry::kNothing, 0.0},
    {"fixed point: three digits", kFixedPoint, 5, 3, "123", " 12.3", cdu_entry::kNothing, 0.0},
    {"fixed point: BACK clears the first digit typed", kFixedPoint, 5, 3, "123<", "  2.3", cdu_entry::kNothing, 0.0},
    {"fixed point: ENTER", kFixedPoint, 5, 3, "123<=", "  2.3", cdu_entry::kCompleted, 2.3},
    {"latitude: N 45 30.5", kLatitude, 10, 0, "45305=", "N  45 30.5", cdu_entry::kCompleted, 45.0 + 30.5 / 60.0},
    {"latitude: south by PLUSMINUS", kLatitude, 10, 0, "45305+=", "S  45 30.5", cdu_entry::kCompleted,
     -(45.0 + 30.5 / 60.0)},
    {"latitude: south by default", kLatitude, 10, 1, "45305=", "S  45 30.5", cdu_entry::kCompleted,
     -(45.0 + 30.5 / 60.0)},
    {"latitude: a sixth digit has no room", kLatitude, 10, 0, "453057", "N  45 30.5", cdu_entry::kNothing, 0.0},
    {"latitude: 95 degrees", kLatitude, 10, 1, "95000=", "S  95 00.0", cdu_entry::kCompleted, kInvalidCoordinate},
    {"latitude: minute tens above 5", kLatitude, 10, 0, "45600=", "N  45 60.0", cdu_entry::kCompleted,
     kInvalidCoordinate},
    {"latitude: ENTER with no digit", kLatitude, 10, 0, "<=", "N       . ", cdu_entry::kCompleted, kInvalidCoordinate},
    {"longitude: BACK keeps every digit but the last", kLongitude, 10, 1, "123456<", "W  12 34.5",
     cdu_entry::kNothing, 0.0},
    {"longitude: W 12 34.5", kLongitude, 10, 1, "123456<=", "W  12 34.5", cdu_entry::kCompleted,
     -(12.0 + 34.5 / 60.0)},
    {"longitude: 180 degrees", kLongitude, 10, 0, "180000=", "E 180 00.0", cdu_entry::kCompleted,
     kInvalidCoordinate},
    {"left to right: completes when full, over the point", kLeftToRight, 5, 2, "1234", "12.34",
     cdu_entry::kCompleted, 12.34},
    {"left to right: blanks read as zeros", kLeftToRight, 5, 2, "12=", "12.00", cdu_entry::kCompleted, 12.0},
    {"left to right: BACK steps back over the point", kLeftToRight, 5, 2, "123<<4", "14.  ", cdu_entry::kNothing,
     0.0},
    {"text: letters and digits up to the length", kText, 4, -1, "ABCDE", "ABCD", cdu_entry::kNothing, 0.0},
    {"text: BACK", kText, 4, -1, "AB<C=", "AC", cdu_entry::kCompleted, 0.0},
    {"text: a number", kText, 4, -1, "12=", "12", cdu_entry::kCompleted, 12.0},
    {"time: 02:05 is 125 minutes", kTime, 5, -1, "205=", "02:05", cdu_entry::kCompleted, 125.0},
    {"time: a fifth digit has no room", kTime, 5, -1, "12345", "12:34", cdu_entry::kNothing, 0.0},
    {"time: BACK", kTime, 5, -1, "1234<", " 1:23", cdu_entry::kNothing, 0.0},
    {"time: 06:75 stays open, blank", kTime, 5, -1, "0675=", "  :  ", cdu_entry::kNothing, 0.0},
};

TEST_F(CduEntryEditorTest, KeysEditEachKindOfField) {
  for (const EditCase& c : kEditCases) {
    SCOPED_TRACE(c.note);
    // Some rows end with the field still open, and L1 on an open field closes it. Without this
    // reset the next Select could close the field instead of opening it.
    fields_ = {};
    state_ = {};
    editor_ = {};
    Select(c.kind, c.length, c.format);
    Type(c.keys);
    EXPECT_EQ(Text(), c.text);
    EXPECT_EQ(state_.entry_status, c.status);
    if (c.status == cdu_entry::kCompleted) {
      EXPECT_DOUBLE_EQ(+fields_.entry_value, c.value);
      EXPECT_EQ(+fields_.entry_id, 1025);
      EXPECT_EQ(fields_.entry_field, 1);
      EXPECT_EQ(fields_.active_field, 0);
    }
  }
}

TEST_F(CduEntryEditorTest, AnInvalidTimeKeepsTheFieldOpenForANewTry) {
  Select(kTime, 5, -1);
  Type("0675=");
  EXPECT_EQ(fields_.editing, 1);
  EXPECT_EQ(fields_.active_field, 1);
  // Typed without selecting again: the rejected 75 minutes left a blank, open field, so 130 reads
  // as 01:30, which is 90 minutes.
  Type("130=");
  EXPECT_EQ(state_.entry_status, cdu_entry::kCompleted);
  EXPECT_DOUBLE_EQ(+fields_.entry_value, 90.0);
}

TEST_F(CduEntryEditorTest, WhileTypingTheCursorBlinksAndTheScreenIsRedrawn) {
  Select(kText, 5, -1);
  Type("A");
  // Clears the flags raised by the typing passes, so that the checks below see only what the next
  // pass sets.
  screen_ = {};
  Pass(0, 0x0F);  // an 8th pass: bits 0..3 change
  EXPECT_EQ(fields_.cursor_blink, 1);
  EXPECT_EQ(screen_.writer_busy, 1) << "held until the page writer has rebuilt the screen";
  EXPECT_EQ(screen_.redraw, 1);
  screen_ = {};
  // With bit 0 alone the cursor keeps its phase and no redraw is asked for.
  Pass(0, 0x01);
  EXPECT_EQ(screen_.redraw, 0);
  EXPECT_EQ(fields_.cursor_blink, 1);
}

TEST_F(CduEntryEditorTest, DeclarationsOutsideTheTableChangeNothing) {
  SetLineSelectField(fields_, 21, kText, 0, 0, 5, 1, -1);
  // Shows that index 21 is dropped and not moved down to slot 20.
  EXPECT_EQ(fields_.fields[20].kind, 0);
  SetLineSelectField(fields_, 3, kLatitude, 0, 0, 4, 1, 0);
  EXPECT_EQ(fields_.fields[3].length, 10) << "coordinates are always 10 long";
  // A saved record may hold any index and length.
  fields_.active_field = 200;
  // The stored index 200 is reset to 0 instead of being used to reach into the field table.
  Pass(kDigit0);
  EXPECT_EQ(fields_.active_field, 0);
  SetLineSelectField(fields_, 1, kText, 0, 0, 250, 1, -1);
  Pass(kL1);
  Pass();
  Type("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  // All 26 letters are typed into a field declared 250 long, yet the text stops at 21 characters,
  // so the declared length alone does not bound it.
  EXPECT_EQ(Text().size(), 21u);
}

}  // namespace

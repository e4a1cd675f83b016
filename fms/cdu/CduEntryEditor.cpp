/*
 * Turns the key of each pass into edits of one shared text buffer and, when an entry completes,
 * into a number for the page. EditScratchpadEntry follows the cursor, passes the key to the editor
 * of the field's kind and reports the outcome in entry_status. The kind editors share edit_text,
 * edit_length and the editing flag, and ENTER completes an entry only while editing is set. The
 * status is reset at the start of every pass, so a page must read its entry in the pass that
 * completed it.
 */
#include "fms/cdu/CduEntryEditor.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "fms/cdu/CduKeys.h"

namespace {

using namespace cdu_field;

// The longest text the edit buffer holds with its terminator.
constexpr int kMaxLength = FMCCoursorsType::kEditChars - 1;
// Hemisphere, blank, three degree places, blank, two minute places, the point and the tenth: 10
// characters.
constexpr int kCoordinateLength = 10;
constexpr int kIdleBlanks = 15;
constexpr int kPageLineSelectFields = 10;  // fields 1..10, beside L1..L5 and R1..R5
// Digit places of a coordinate text, highest first: degree hundreds, tens,
// units, minute tens, units, tenths of a minute.
constexpr int kCoordinatePlaces[6] = {2, 3, 4, 6, 7, 9};
constexpr int kTimeLength = 5;
// Digit places of a time text, highest first; the ':' sits at 2.
constexpr int kTimePlaces[4] = {0, 1, 3, 4};
constexpr uint32_t kBlinkBit = 0x08;   // every 8th pass
constexpr uint32_t kRedrawBit = 0x02;  // every 2nd pass

bool IsCoordinate(uint8_t kind) { return kind == kLatitude || kind == kLongitude; }

// The edit width of a field, held to the buffer (declarations come with
// saved situations too).
int FieldLength(const FMCLineSelectField& f) {
  if (IsCoordinate(f.kind)) return kCoordinateLength;
  return f.length > kMaxLength ? kMaxLength : f.length;
}

// Writes n + 1 characters with the terminator, so n may be at most kMaxLength on the edit buffer.
void Blank(char* text, int n) {
  memset(text, ' ', static_cast<size_t>(n));
  text[n] = '\0';
}

bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }
int DigitValue(char c) { return IsDigitChar(c) ? c - '0' : 0; }

// The point of kinds 5 and 6, when it lies inside the field.
void WritePoint(char* text, int length, int16_t format) {
  if (format >= 0 && format < length) text[format] = '.';
}

// What a key did to the active field.
enum class Outcome { kNone, kCompleted };

// Digits enter at the right and push the others left: with n = 3, "  1" and a 2 give " 12". Once
// t[0] holds a digit the field is full and further digits are ignored. A width below 1 is treated
// as 1.
Outcome EditWhole(FMCCoursorsType& c, const FMCLineSelectField& f, uint8_t key) {
  char* t = c.edit_text;
  const int n = FieldLength(f) < 1 ? 1 : FieldLength(f);
  // A blank at t[n], where the terminator belongs, is left from a wider text; the field then
  // starts afresh.
  if (t[0] == '\0' || t[n] == ' ') Blank(t, n);
  if (key == cdu_key::kBack) {
    if (c.editing) {
      memmove(t + 1, t, static_cast<size_t>(n - 1));
      t[0] = ' ';
    } else {
      ClearEntryText(c);
      // With editing set, an ENTER straight after this BACK completes a blank text with value 0,
      // which a page can read as a cleared field.
      c.editing = 1;
    }
  } else if (cdu_key::IsDigit(key)) {
    c.editing = 1;
    if (t[0] == ' ') {
      memmove(t, t + 1, static_cast<size_t>(n - 1));
      t[n - 1] = cdu_key::DigitChar(key);
    }
  } else if (key == cdu_key::kEnter && c.editing) {
    c.editing = 0;
    t[n] = '\0';
    c.entry_value = strtod(t, nullptr);
    return Outcome::kCompleted;
  }
  return Outcome::kNone;
}

// Like EditWhole, but the point stays at f.format. With n = 5 and format 3, typing 1, 2, 3 shows "
// .1", "  1.2" and " 12.3". BACK removes the leftmost digit, so " 12.3" becomes "  2.3".
Outcome EditFixedPoint(FMCCoursorsType& c, const FMCLineSelectField& f, uint8_t key) {
  char* t = c.edit_text;
  const int n = FieldLength(f);
  if (n < 1) return Outcome::kNone;
  const bool digit = cdu_key::IsDigit(key);
  if (digit && IsDigitChar(t[0])) Blank(t, n);  // a full field starts a new number
  c.edit_length = static_cast<uint8_t>(n - 1);
  int first = n - 1;
  // Finds the leftmost digit; with none typed, first stays at the last place and a BACK there only
  // blanks a blank.
  for (int i = 0; i <= n; ++i) {
    if (IsDigitChar(t[i])) {
      first = i;
      break;
    }
  }
  Outcome outcome = Outcome::kNone;
  if (key == cdu_key::kBack) {
    c.editing = 1;
    t[first] = ' ';  // the leftmost digit, the first one typed
  } else if (key == cdu_key::kEnter && c.editing) {
    c.editing = 0;
    t[n] = '\0';
    c.entry_value = strtod(t, nullptr);
    outcome = Outcome::kCompleted;
  } else if (digit) {
    c.editing = 1;
    if (first > 0) {
      // Every digit moves one place left, across the point.
      for (int i = f.format; i >= 0 && i <= n - 2; ++i) t[i] = t[i + 1];
      for (int i = 0; i <= n - 3; ++i) t[i] = t[i + 1];
    }
    t[n - 1] = cdu_key::DigitChar(key);
  }
  WritePoint(t, n, f.format);
  return outcome;
}

// Digits shift through the six places of kCoordinatePlaces, around the fixed characters. Typing
// 51285 as a latitude gives 51 28.5, which is 51 + 2/6 + 8/60 + 5/600 = 51.475, negative with S.
Outcome EditCoordinate(FMCCoursorsType& c, const FMCLineSelectField& f, uint8_t key) {
  char* t = c.edit_text;
  const bool latitude = f.kind == kLatitude;
  const int* p = kCoordinatePlaces;
  Outcome outcome = Outcome::kNone;
  c.edit_length = 9;
  if (key == cdu_key::kBack) {
    c.editing = 1;
    for (int i = 5; i > 0; --i) t[p[i]] = t[p[i - 1]];
    t[p[0]] = ' ';
  } else if (cdu_key::IsDigit(key)) {
    c.editing = 1;
    // A latitude is full with its degree tens, after five digits; a longitude takes a sixth for
    // the hundreds.
    const bool room = latitude ? t[p[1]] == ' ' : t[p[0]] == ' ';
    if (room) {
      for (int i = 0; i < 5; ++i) t[p[i]] = t[p[i + 1]];
      t[p[5]] = cdu_key::DigitChar(key);
    }
  } else if (key == cdu_key::kPlusMinus) {
    // Changing the hemisphere does not set editing, so ENTER after this key alone completes
    // nothing.
    switch (t[0]) {
      case 'N': t[0] = 'S'; break;
      case 'S': t[0] = 'N'; break;
      case 'E': t[0] = 'W'; break;
      case 'W': t[0] = 'E'; break;
      default: t[0] = latitude ? 'N' : 'E'; break;
    }
  } else if (key == cdu_key::kEnter && c.editing) {
    c.editing = 0;
    outcome = Outcome::kCompleted;
    if (!IsDigitChar(t[p[5]])) {
      c.entry_value = kInvalidCoordinate;  // nothing typed
    } else {
      const double degrees = 100.0 * DigitValue(t[p[0]]) + 10.0 * DigitValue(t[p[1]]) + DigitValue(t[p[2]]);
      const double value = degrees + DigitValue(t[p[3]]) / 6.0 + DigitValue(t[p[4]]) / 60.0 +
                           DigitValue(t[p[5]]) / 600.0;
      // The limits are exclusive, so 90 00.0 is refused, as are minutes of 60 or more. A refused
      // entry still completes, with kInvalidCoordinate as its value.
      const bool valid = (latitude ? value < 90.0 : value < 180.0) && DigitValue(t[p[3]]) <= 5;
      const bool negative = t[0] == 'S' || t[0] == 'W';
      c.entry_value = !valid ? kInvalidCoordinate : negative ? -value : value;
    }
  }
  // The fixed characters and the hemisphere after every key.
  t[1] = ' ';
  t[5] = ' ';
  t[8] = '.';
  t[kCoordinateLength] = '\0';
  if (t[0] == ' ' || t[0] == '\0') t[0] = latitude ? (f.format == 0 ? 'N' : 'S') : (f.format == 0 ? 'E' : 'W');
  return outcome;
}

// edit_length is the cursor and steps over the point. With n = 5 and format 2, typing 1234 gives
// "12.34" and completes without ENTER.
Outcome EditLeftToRight(FMCCoursorsType& c, const FMCLineSelectField& f, uint8_t key) {
  char* t = c.edit_text;
  const int n = FieldLength(f);
  if (n < 1) return Outcome::kNone;
  if (c.edit_length > n) c.edit_length = static_cast<uint8_t>(n);
  WritePoint(t, n, f.format);
  if (cdu_key::IsDigit(key) && c.edit_length < n) {
    c.editing = 1;
    t[c.edit_length++] = cdu_key::DigitChar(key);
    if (c.edit_length == f.format) ++c.edit_length;
  } else if (key == cdu_key::kBack && c.edit_length > 0) {
    --c.edit_length;
    // Steps back over the point, so the digit before it is erased. The test for 0 keeps the
    // unsigned count from wrapping.
    if (c.edit_length == f.format && c.edit_length != 0) --c.edit_length;
    t[c.edit_length] = ' ';
  }
  WritePoint(t, n, f.format);
  const bool full = c.edit_length >= n;
  if ((key == cdu_key::kEnter || full) && c.editing) {
    c.editing = 0;
    t[n] = '\0';
    for (int i = 0; i < n; ++i) {
      // Places left empty count as zeros: with format 2, a lone 1 and ENTER read "10.00", which is
      // 10.
      if (t[i] == ' ') t[i] = '0';
    }
    c.entry_value = strtod(t, nullptr);
    return Outcome::kCompleted;
  }
  return Outcome::kNone;
}

// Fills from the left with edit_length as the cursor; characters beyond the field's width are
// dropped.
Outcome EditText(FMCCoursorsType& c, const FMCLineSelectField& f, uint8_t key) {
  char* t = c.edit_text;
  const int n = FieldLength(f);
  if (c.edit_length > n) c.edit_length = static_cast<uint8_t>(n);
  if (key == cdu_key::kBack) {
    c.editing = 1;
    if (c.edit_length > 0) t[--c.edit_length] = ' ';
  } else if (cdu_key::IsDigit(key) || cdu_key::IsLetter(key)) {
    c.editing = 1;
    if (c.edit_length < n)
      t[c.edit_length++] = cdu_key::IsDigit(key) ? cdu_key::DigitChar(key) : cdu_key::LetterChar(key);
  } else if (key == cdu_key::kEnter && c.editing) {
    c.editing = 0;
    // The text ends at the cursor, so its length tells a page how much was typed. The value is the
    // number the text begins with, or 0 for an ident such as "ABCD", which lets one field take
    // idents and line numbers.
    t[c.edit_length] = '\0';
    c.entry_value = strtod(t, nullptr);
    return Outcome::kCompleted;
  }
  return Outcome::kNone;
}

// Digits shift in from the right around the ':'. Typing 1230 gives "12:30" and the value 12 * 60 +
// 30 = 750 minutes; 123 is filled up to "01:23", which is 83.
Outcome EditTime(FMCCoursorsType& c, uint8_t key) {
  char* t = c.edit_text;
  const int* p = kTimePlaces;
  c.edit_length = 4;
  const auto reset = [t] { memcpy(t, "  :  ", kTimeLength + 1); };
  // The last place is filled by the first digit, so a blank there means an empty field. The reset
  // also sets editing, so ENTER on an empty field completes as 00:00.
  if (t[4] == ' ' || t[0] == '\0' || t[2] != ':') {
    reset();
    c.editing = 1;
  }
  if (cdu_key::IsDigit(key)) {
    if (t[p[0]] == ' ') {
      for (int i = 0; i < 3; ++i) t[p[i]] = t[p[i + 1]];
      t[p[3]] = cdu_key::DigitChar(key);
      c.editing = 1;
    }
  } else if (key == cdu_key::kBack) {
    for (int i = 3; i > 0; --i) t[p[i]] = t[p[i - 1]];
    t[p[0]] = ' ';
    c.editing = 1;
  } else if (key == cdu_key::kEnter && c.editing) {
    for (int i = 0; i < 4; ++i) {
      if (t[i] == ' ') t[i] = '0';
    }
    const auto in = [](char ch, char hi) { return ch >= '0' && ch <= hi; };
    // Both pairs may run to 59, so the largest value is 59 * 60 + 59 = 3599.
    if (in(t[0], '5') && in(t[1], '9') && in(t[3], '5') && in(t[4], '9')) {
      c.editing = 0;
      c.entry_value = (DigitValue(t[0]) * 10 + DigitValue(t[1])) * 60 + DigitValue(t[3]) * 10 + DigitValue(t[4]);
      return Outcome::kCompleted;
    }
    c.entry_value = 0.0;  // the field stays open, blank again
    reset();
  }
  return Outcome::kNone;
}

}  // namespace

void SetLineSelectField(FMCCoursorsType& fields, uint8_t index, uint8_t kind, uint8_t column, uint8_t row,
                        uint8_t length, uint16_t field_id, int16_t format) {
  if (index >= FMCCoursorsType::kFields) return;
  FMCLineSelectField& f = fields.fields[index];
  f.column = column;
  f.row = row;
  // Coordinates have a fixed layout, so the length passed in is ignored for them.
  f.length = IsCoordinate(kind) ? kCoordinateLength : length;
  f.kind = kind;
  f.field_id = field_id;
  f.format = format;
}

void ForgetLineSelectFields(FMCCoursorsType& fields) {
  for (int i = 0; i <= kPageLineSelectFields; ++i) fields.fields[i].kind = 0;
  fields.active_field = 0;
  fields.editing = 0;
}

void ClearEntryText(FMCCoursorsType& fields) {
  // An index outside the table falls back to field 0, so the length is read inside the array.
  const uint8_t active = fields.active_field < FMCCoursorsType::kFields ? fields.active_field : 0;
  Blank(fields.edit_text, FieldLength(fields.fields[active]));
  fields.entry_value = 0.0;
  fields.edit_length = 0;
}

// Call once a pass, before the page's key handler reads entry_status. The cursor may be moved by
// the pilot's key or by a page that sets active_field itself; both are noticed here.
void EditScratchpadEntry(FMCCoursorsType& c, FMCEventStateType& state, FMCInterfaceType& screen,
                         CduEditorState& editor, uint32_t pass_change_bits) {
  state.entry_status = cdu_entry::kNothing;
  // A field index outside the table (a saved record) selects nothing.
  if (c.active_field >= FMCCoursorsType::kFields) c.active_field = 0;

  // A field that has just become selected starts from a blank text.
  const uint8_t idle_selected = !c.editing && c.active_field != 0;
  // Also covers a page that puts the cursor back on the field just completed: active_field then
  // equals the remembered one, so the check below would miss it.
  if (idle_selected && !editor.previous_idle_selected) ClearEntryText(c);
  editor.previous_idle_selected = idle_selected;

  if (c.active_field != editor.previous_active_field && c.active_field != 0 && c.fields[c.active_field].kind != 0) {
    c.editing = 0;
    state.entry_status = cdu_entry::kSelected;
    c.entry_id = c.fields[c.active_field].field_id;
    ClearEntryText(c);
  }
  // Stored before the key is read, so a field picked by key in this pass counts as new in the
  // next, which blanks its text.
  editor.previous_active_field = c.active_field;

  const uint8_t key = state.key_edge;
  bool completed = false;
  if (cdu_key::IsLineSelect(key)) {
    // Line-select codes equal field indexes, so the key of the active field deselects it, and a
    // key without a declared field does nothing.
    if (key == c.active_field) {
      state.entry_status = cdu_entry::kNothing;
      c.active_field = 0;
    } else if (c.fields[key].kind != 0) {
      c.active_field = key;
      c.editing = 0;
      state.entry_status = cdu_entry::kSelected;
      c.entry_id = c.fields[key].field_id;
      screen.redraw = 1;
    }
  } else if (key >= cdu_key::kLetterA && c.active_field != 0) {
    const FMCLineSelectField f = c.fields[c.active_field];
    Outcome outcome = Outcome::kNone;
    switch (f.kind) {
      case kLatitude:
      case kLongitude: outcome = EditCoordinate(c, f, key); break;
      case kText: outcome = EditText(c, f, key); break;
      case kWhole: outcome = EditWhole(c, f, key); break;
      case kFixedPoint: outcome = EditFixedPoint(c, f, key); break;
      case kLeftToRight: outcome = EditLeftToRight(c, f, key); break;
      case kTime: outcome = EditTime(c, key); break;
      default: break;
    }
    if (outcome == Outcome::kCompleted) {
      c.entry_field = c.active_field;
      completed = true;
    }
  }

  if (completed) {
    state.entry_status = cdu_entry::kCompleted;
    // The id is taken before the cursor is dropped. A handler that wants the cursor elsewhere sets
    // active_field after this pass's editor has run.
    c.entry_id = c.fields[c.entry_field].field_id;
    c.active_field = 0;
  }

  // A completed text is kept for its pass only.
  if (!c.editing && state.entry_status == cdu_entry::kNothing && c.edit_text[0] != ' ') {
    c.edit_length = 0;
    Blank(c.edit_text, kIdleBlanks);
  }

  if (c.editing) {
    if (pass_change_bits & kBlinkBit) {
      c.cursor_blink ^= 1;
      std::atomic_ref<uint8_t>(screen.writer_busy).store(1);
    }
    // The cursor is held steady in a fixed-point field, whatever the toggle above did.
    if (c.active_field != 0 && c.fields[c.active_field].kind == kFixedPoint) c.cursor_blink = 0;
    if (pass_change_bits & kRedrawBit) screen.redraw = 1;
  }
}

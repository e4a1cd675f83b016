#pragma once
#include <cstdint>

#include "blocks/FMCUnitType.h"

// The entry editor of the line-select fields. A page declares its fields on
// drawing; the pilot selects one with the key beside it, types into it and
// completes it with ENTER. The result stays in the unit record for one pass:
// entry_status 3 with entry_id, entry_value and edit_text (1: a field was
// selected, entry_id names it).

namespace cdu_field {
enum Kind : uint8_t {
  kNone = 0,
  kLatitude = 1,   // "N  DD MM.M", digits enter from the right
  kLongitude = 2,  // "E DDD MM.M"
  kText = 3,       // letters and digits left to right
  kWhole = 4,      // digits enter from the right (calculator style)
  kFixedPoint = 5,  // as kWhole with the point held at format
  kLeftToRight = 6,  // digits left to right over the point at format; completes when full
  kTime = 7,         // "HH:MM", digits enter from the right
};
inline constexpr double kInvalidCoordinate = -999999.0;
}  // namespace cdu_field

namespace cdu_entry {
inline constexpr uint8_t kNothing = 0;
inline constexpr uint8_t kSelected = 1;
inline constexpr uint8_t kCompleted = 3;
}  // namespace cdu_entry

// The editor's memory between passes, per unit.
struct CduEditorState {
  uint8_t previous_active_field;
  uint8_t previous_idle_selected;
};

// Declares field index 0..20 (above 20 is ignored); kinds 1 and 2 are always 10 long.
void SetLineSelectField(FMCCoursorsType& fields, uint8_t index, uint8_t kind, uint8_t column, uint8_t row,
                        uint8_t length, uint16_t field_id, int16_t format);

// A page's own fields go: the kinds of the ten line-select fields (index =
// key code 1..10, 0 "none") are cleared, and the cursor and the typing with
// them. The fields above them belong to a handler.
inline void ForgetLineSelectFields(FMCCoursorsType& fields) {
  for (int i = 0; i <= 10; ++i) fields.fields[i].kind = cdu_field::kNone;
  fields.active_field = 0;
  fields.editing = 0;
}

// Blanks the edit text over the active field's length and resets the value and cursor.
void ClearEntryText(FMCCoursorsType& fields);

// One pass of the editor on the key of the pass (state.key_edge). Raises
// screen.redraw while it changes what the cursor field shows, and
// writer_busy on the blink passes of the cursor (the page writer lowers it).
void EditScratchpadEntry(FMCCoursorsType& fields, FMCEventStateType& state, FMCInterfaceType& screen,
                         CduEditorState& editor, uint32_t pass_change_bits);

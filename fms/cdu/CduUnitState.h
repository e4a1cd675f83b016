#pragma once
#include <cstdint>

#include "fms/cdu/CduEntryEditor.h"
#include "fms/cdu/FmsMessageList.h"

// The CDU state of one FMS unit that lives in the FMS object rather than in
// the block: key timing, the page writer's memory, the editor's memory and the
// message list. All zero after the unit reset.
struct CduUnitState {
  // Key processing.
  uint8_t key_holdoff;         // passes left during which keys are dropped after a page change
  uint16_t key_holdoff_page;   // page last seen by the hold-off
  int32_t key_release_count;   // passes left until a held key code is released
  uint8_t selftest_divider;    // four passes per step of the self-test countdown
  uint16_t fuel_page_mode;     // FUEL key: 2 fuel on board confirmed, else 1; taken by the FUEL page

  // Page writer.
  uint16_t refresh_page;        // page and sub-page last seen by the refresh
  uint16_t refresh_sub_page;
  uint16_t last_drawn_page;     // page of the last drawing; 255 makes the next one a first drawing
  uint16_t last_drawn_sub_page;
  uint8_t sub_page_redraw;      // set during a drawing whose page or sub-page changed
  uint8_t blank_drawn;          // the blank unpowered screen has been built
  uint16_t previous_page;       // page at the end of the last refresh
  uint8_t list_kind;            // the LIST page's selected kind, cleared on leaving it

  // Annunciators; waypoint_alert is set by the navigation's next-leg check.
  uint8_t waypoint_alert;

  CduEditorState editor;
  FmsMessageList messages;
};

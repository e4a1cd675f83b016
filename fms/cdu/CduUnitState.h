#pragma once
#include <cstdint>

#include "blocks/NavSearchResult.h"
#include "fms/NavDataRows.h"
#include "fms/cdu/CduEntryEditor.h"
#include "fms/cdu/FmsMessageList.h"

// The CDU state of one FMS unit that lives in the FMS object rather than in
// the block: key timing, the page writer's memory, the editor's memory, the
// message list and the route pages' working values. Zero after the unit reset
// unless a start value is given.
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
  uint8_t list_available_kinds; // kinds the LIST page offers; the FPL page offers all (255)

  // Annunciators; waypoint_alert is set by the navigation's next-leg check.
  uint8_t waypoint_alert;

  CduEditorState editor;
  FmsMessageList messages;

  // Search hand-over: a page that searches sets list_pick to -1 and opens
  // ACCEPT (or LIST), which leaves the picked index here for the page to
  // take on a later pass.
  int32_t list_pick = -1;           // index into the unit's search results, -1 none
  uint8_t accept_single_result;     // ACCEPT takes a lone result without a key
  uint8_t define_allowed;           // ACCEPT without a result goes on to DEFINE WPT
  char new_ident[6];                // typed on DEFINE WPT, not yet stored; empty none

  // FPL page.
  int32_t fpl_insert_index;          // where a picked facility goes into the plan
  uint8_t fpl_saved_sub_page;        // FPL sub-page to show again on return, 0 none
  uint8_t fpl_side_menu_shown;       // DEL/INFO/OVFLY shown (written by the FPL display)
  uint16_t fpl_delete_index;         // entry DEL was armed on
  uint8_t fpl_copy_route_shown;      // COPY PLT RTE shown (written by the FPL display)
  int32_t fpl_previous_delete_armed;
  int32_t fpl_last_count;            // plan count the FPL display last saw
  int32_t fpl_selected_entry = -1;   // entry on the selected line, -1 none
  int32_t fpl_delete_countdown;      // passes until an armed DEL may delete
  NavSearchResult reference_fix;     // where the LIST and AIRWAYS pages start from
  NavRecordSummary facility_summary;  // waypoint information page's facility; table 0 fetches again

  // FPL MENU (written by its keys and its display).
  uint8_t fpl_menu_confirm;  // function waiting for its second press: 0 none, 1 DELETE FPL, 2 INVERT FPL
  uint8_t xfill_highlight;   // further sub-page-1 drawings that show XFILL FPL in reverse video

  // XFILL and DISPLAY.
  uint8_t xfill_plan_flash;     // further drawings that show XFILL FLIGHT PLAN in reverse video
  uint8_t xfill_fuel_flash;     // the same for XFILL FUEL
  uint8_t display_confirm_off;  // OFF/STBY was pressed and waits for CONFIRM

  // LANDING.
  uint8_t landing_diff_source;  // sensor compared on sub-page 2, coded as on the DATA page

  // FPL SUMMARY.
  double route_distance;       // nm, computed by the summary display; 0 none
  int32_t manual_tas;          // kt
  int32_t manual_fuel_flow;    // weight units per hour
  int32_t reserves;            // weight units
  uint8_t etd_offset = 64;     // whole hours local - UTC, 64 not entered
  uint8_t eta_offset = 64;
  uint8_t etd_offset_negative;
  uint8_t eta_offset_negative;
  int64_t etd_time;            // seconds since 1970 UTC, 0 none
  int64_t eta_time;
  uint8_t summary_reference;   // the time entered last: 0 none, 1 ETD, 2 ETA
  char summary_departure[16];  // idents shown, "----" when not known
  char summary_arrival[16];
  double summary_ete;          // s, time en route; 0 not computable
  int32_t summary_min_fuel = -1;  // weight units, -1 not computable
};

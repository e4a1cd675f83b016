#pragma once
#include <cstdint>

#include "blocks/FMSFlightPlan.h"
#include "blocks/NavSearchResult.h"
#include "fms/cdu/CduEntryEditor.h"
#include "fms/cdu/FmsMessageList.h"
#include "fms/navdata/NavDataRows.h"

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
  // The screen lags the unit: the page not yet drawn since it changed, drawn
  // first on the last pass (its keys have not yet seen it drawn), or a build
  // the renderer held back. Keys wait meanwhile (ProcessCduKeys).
  uint8_t screen_behind;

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

  // LIST, AIRWAYS, direct-to, HOLD FIX and PVOR (pages 20 to 23 and 25);
  // list_kind, list_available_kinds, list_pick, fpl_insert_index and
  // reference_fix above are theirs too.
  uint8_t list_plain_language;  // LIST shows names beside the idents, without prompts and box
  uint8_t list_last_kind;       // kind whose list LIST has loaded; 255 loads again
  char airway_name[10];         // airway picked on LIST, at most 9 characters, terminated
  uint16_t airway_ref;          // its Airways row ID + 1, as the plan entries carry it
  int32_t dto_turn_direction;   // direct-to turn: 0 AUTO, 1 LEFT, 2 RIGHT
  tFMS_waypoint pvor_entry;     // the leg PVOR defines: "GP" none yet, "CF" to the waypoint, "FM" from it

  // FPL MENU (written by its keys and its display).
  uint8_t fpl_menu_confirm;  // function waiting for its second press: 0 none, 1 DELETE FPL, 2 INVERT FPL
  uint8_t xfill_highlight;   // further sub-page-1 drawings that show XFILL FPL in reverse video
  // PLT RTE and route LIST (pages 16, 17).
  uint8_t route_store_countdown;     // passes until PLT RTE hands over to FPL after a store; 0 idle
  // DEPARTURE and ARRIVAL: the selection of each page, kept when the page
  // is left and reset by its next first drawing. A text beginning with '-'
  // means none; an ID of -1 likewise. The last fields are the active field
  // each page's handler saw on its previous pass.
  char departure_airport[5] = "----";
  char departure_runway[6] = "---";
  char departure_sid[7] = "------";
  int32_t departure_sid_id = -1;
  char departure_transition[7] = "------";
  int32_t departure_last_field = -1;
  char arrival_airport[5] = "----";
  char arrival_runway[6] = "---";
  char arrival_star[7] = "------";
  int32_t arrival_star_id = -1;
  char arrival_star_transition[7] = "------";
  char arrival_approach[10] = "-------";
  int32_t arrival_approach_id = -1;
  char arrival_approach_transition[6] = "-----";
  int32_t arrival_last_field = -1;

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

  // FUEL, FUEL OPTIONS, FUEL ONBOARD and FUEL ENTRY, and the fuel and time
  // predictions (fms/cdu/FuelPredictions.h) that FUEL and PERF show. The
  // predictions start at 0 and are computed by the first drawing.
  double fuel_ground_speed;           // kt the predictions use, -1 none
  uint8_t fuel_ground_speed_manual;   // entered by the pilot, shown "(EST)"
  double fuel_flow_estimate;          // lb/h the predictions use, -1 none
  uint8_t fuel_flow_estimate_manual;
  char to_waypoint_ident[16];         // destination shown; empty: the plan's is taken
  double to_waypoint_lat;             // radians, picked by the pilot; 0 and 0 none
  double to_waypoint_lon;
  double to_distance;                 // nm, -1 none
  double to_ete;                      // s, -1 none
  int64_t to_eta;                     // s since 1970, -1 none
  int64_t to_eta_local;               // s, -1 none
  int16_t local_time_offset = -1;     // whole hours, -1 none
  uint8_t local_time_offset_negative = 1;  // local = UTC - offset (west of Greenwich)
  uint8_t tank_entry_index;           // FUEL ONBOARD: 0 tank 1, 1 tank 2, 2 both entered
  int32_t tank_entry_total = -1;      // lb, the sum of the tanks entered
  int32_t tank_entry_shown[3] = {-1, -1, -1};  // what was typed on each tank row, -1 nothing
  double fuel_conversion_entry;       // FUEL OPTIONS: the quantity typed, in its line's unit; 0 none
  double fuel_conversion_factor;      // that unit per pound
  // VNAV PATH, VWPT SEL and VERTICAL TO.
  uint8_t vwpt_select_slot;       // point a VWPT SEL choice is for: 1 TO, 2 NEXT (sub-page 1), else further 0..9
  uint8_t vwpt_return_sub_page;   // VNAV PATH sub-page VWPT SEL was opened from, 0 none
  int32_t vwpt_pick_id = -1;      // plan entry chosen on VWPT SEL, -1 none
  int32_t vwpt_start_index = -1;  // VWPT SEL offers the plan entries after this index
  uint8_t vnav_entry_step;        // 10 x line (1..4): the offset is expected; + 1: the altitude; 0 none
  uint8_t vnav_last_entry_step;   // vnav_entry_step at the end of the previous pass
  uint8_t vnav_offset_sign;       // PLUSMINUS during the offset step: the point lies after the waypoint
  int16_t vnav_advisory_timer;    // drawings the message box stays shown; 0 hidden
  uint16_t vnav_blink_counter;    // paces the blinking target V/S
  // NAV and NAV LEG pages. The heading-select layout itself is the FMS
  // object's approachHeadingSelect, which the approach activation sets too.
  uint8_t heading_entered;        // a commanded heading was entered in this layout: shown steadily
  uint8_t heading_relative;       // the next heading entry turns from the commanded heading ("TURN")
  uint8_t command_heading_blink;  // blink phase of an unconfirmed heading, flipped at each panel draw
  uint16_t nav_redraw_divider;    // 0..7, the panel is redrawn when it comes round to 0
  uint8_t nav_redraw_copy;        // page_changed as the NAV keys left it: draw the panel now
  uint8_t last_heading_select;    // nav.hdg_sel_mode on the previous pass
  uint8_t last_nav_active_field;  // active field on the previous pass
  uint8_t sxtk_shown;             // the SXTK line is shown (written by the NAV display)
  uint8_t sxtk_request;           // an SXTK entry was asked for: the display selects its field
  int32_t sxtk_direction;         // side of the offset being entered: 1 left, 2 right, 0 none
  uint8_t nav_leg_selector;       // NAV LEG field selected on opening: 0 FROM, 1 TO, 2 NEXT, 255 none
  uint8_t nav_leg_search_target;  // the NAV LEG line a database search fills: 0 FROM, 1 TO
  // HOLDING, HOLD FIX and MANEUVER (fms/cdu/CduHoldPages.cpp).
  tFMS_waypoint hold_entry;     // the hold being defined; taken from the plan or made new when it is no hold with a fix
  uint8_t hold_action;          // HOLDING's L5 as last drawn: 0 nothing, 1 ARM HOLD, 2 DTO HOLD
  uint8_t mnvr_dto_hold_shown;  // MANEUVER's prompts as last drawn: DTO HOLD (L2), PROCEED (L3),
  uint8_t mnvr_proceed_shown;   // DISARM HOLD (L4) and CONTINUE HOLD (L5)
  uint8_t mnvr_disarm_shown;
  uint8_t mnvr_continue_shown;
  // DATA, TUNE and MODIFY pages.
  uint8_t data_diff_source;     // DATA's compared sensor: 0 IRS1, 1 GPS1, 2 GPS2, 3 the other FMS
  uint8_t tune_radio;           // 0 COM 1, 1 NAV 1, 2 ADF 1, 3 COM 2, 4 NAV 2, 5 ADF 2, 6 ATC
  uint8_t tune_radio_drawn;     // radio the TUNE fields were laid out for; 255 lays them out again
  uint8_t tune_cursor_line;     // TUNE line of the active field: 0..5 on sub-page 1, 0..3 on sub-page 2
  int8_t tune_blink_line = -1;  // TUNE line blinking after a refused entry, -1 none
  uint8_t tune_blink_count;     // handler passes the blinking still lasts
  uint8_t modify_delete_armed;  // DELETE pressed once on MODIFY

  // ETP/PNR, ALTN ARPTS and ETP/PNR TYPE (fms/cdu/CduEtpPnrPages.cpp): the
  // alternates, the coast airports and the data of the three cases (0
  // NORMAL, 1 ENGINE OUT, 2 PRESSURE LOSS), in pounds; -1 none. The unit
  // reset (CFMSSystem::ResetEtpData) gives them their start values.
  static constexpr int kAltnSlots = 4;
  static constexpr int kEtpCases = 3;
  char altn_idents[kAltnSlots][5];
  double altn_lat[kAltnSlots];        // radians
  double altn_lon[kAltnSlots];
  int16_t altn_edit_slot = -1;        // slot the next accepted search result goes into, -1 none
  int32_t altn_pick;                  // slot chosen on ALTN ARPTS, -1 none
  int32_t altn_pick_target;           // 1 coast-out, 2 coast-in, -1 none
  int8_t coast_out_index;             // alternate used as coast-out airport, -1 none
  int8_t coast_in_index;
  int32_t fpl_wind_dir;               // degrees true / kt, wind at present position
  int32_t fpl_wind_speed;
  uint8_t fpl_wind_manual;
  int32_t etp_fob;                    // lb; only enables the computations
  uint8_t etp_fob_manual;
  int32_t wind_out_dir[kEtpCases];
  int32_t wind_out_speed[kEtpCases];
  uint8_t wind_out_manual[kEtpCases];
  int32_t wind_in_dir[kEtpCases];
  int32_t wind_in_speed[kEtpCases];
  uint8_t wind_in_manual[kEtpCases];
  int32_t etp_fuel_flow[kEtpCases];   // lb/h
  uint8_t etp_fuel_flow_manual[kEtpCases];
  int32_t etp_tas[kEtpCases];         // kt
  uint8_t etp_tas_manual[kEtpCases];
  uint8_t etp_type;                   // case of the results
  int16_t etp_page_mode;              // sub-page 1..4 to open at the next drawing of ETP/PNR, 0 none
  uint16_t etp_result_counter;        // drawings of the results sub-page; wraps, never reset
  uint8_t altn_next_field;            // ARPT line a pick moved the cursor to, for the next drawing; 0 none
};

#pragma once
#include <cstddef>
#include <cstdint>

#include "blocks/FMSFlightPlan.h"

// One flight-management unit as it lies in "FMC System data": sensors, the CDU
// screen and its handshake, line-select fields, page and key state, lateral
// and vertical navigation, fuel, the flight plan and the take-off and landing
// record. The records travel raw through the variable exchange and the
// situation files, so every width and offset is part of those formats.
// Angles are radians unless a field says degrees; speeds are knots.

#pragma pack(push, 1)
struct FMCIRSType {
  uint8_t powered;           // 1 while the IRS has power and the knob is not OFF
  uint8_t available;         // set on the pass power comes on, cleared while unpowered
  uint8_t mode;              // 0 off, 1 aligning on the ground, 2 aligning in flight, 10 attitude, 20 navigation
  uint8_t ControlKnob;       // 0 OFF, 1 NAV, 2 ATT; written by the cockpit
  uint16_t manualHDG_input;  // whole degrees entered by hand, 0 none; taken and cleared by the IRS model
  double latitude;
  double latitudeDrift;      // drift accumulator, cleared while aligning on the ground
  double longitude;
  double longitudeDrift;
  double heading;            // magnetic
  double headingOffset;      // flight-model magnetic heading minus the manually set heading
  double bank;
  double pitch;
  double groundSpeed;
};

struct FMCGPSType {
  uint8_t powered;       // copy of the unit's POWER_avail
  uint8_t available;     // set on the pass power comes on, cleared while unpowered
  double positionError;  // filtered position-error figure, nm (0..0.453)
  double latitude;       // kept when power is lost
  double longitude;
  double track;          // true ground track
  double driftAngle;     // ground track minus true heading
  double groundSpeed;
};

struct FMCSensorDataType {
  FMCIRSType IRS_;
  FMCGPSType GPS_;
  int64_t gmtSeconds;      // GMT whole seconds since the start of year 1; also the GPS error seed
  double latitude;         // FMS position: the flight model's
  double longitude;        // east positive
  double magneticHeading;  // 0..2 pi
  double track;            // true, copy of GPS_.track
  double bank;
  double pitch;
  double trueAirspeed;
  double groundSpeed;
  double altitude;         // feet, the side's air-data computer
};

// A vector item drawn over the CDU text, in cell units.
struct FMCCduLineItem {
  uint8_t attribute;  // 0x10 straight line in colour bits 0-2; 0x20 fixed picture chosen by x1
  uint8_t x1;
  uint8_t y1;
  uint8_t x2;
  uint8_t y2;
};

// The CDU screen. The writer (FMS pass) and the renderer (display thread)
// hand it over through writer_busy and vector_in_redraw; the exchange tests
// the four bytes redraw..message_pending for change instead of the screen.
struct FMCInterfaceType {
  static constexpr int kRows = 12;  // row 11 exists but is never drawn
  static constexpr int kColumns = 24;
  static constexpr int kMaxLines = 32;

  char screen_text[kRows][kColumns];
  uint8_t screen_attr[kRows][kColumns];  // bits 0-2 colour, 0x20 large, 0x40 reverse, 0x80 blink
  uint8_t line_count;                    // used entries of lines, 0..32
  FMCCduLineItem lines[kMaxLines];
  uint8_t redraw;            // the page must be rebuilt
  uint8_t page_changed;
  uint8_t frame_ready;       // set after every build; the renderer redraws every view at once
  uint8_t message_pending;
  uint8_t writer_busy;       // 1 while the page is built; the renderer does not draw
  uint8_t vector_in_redraw;  // 1 while the renderer draws; the page is not built
  uint8_t annunciators;      // bit 0 waypoint alert, 1 vertical, 2 message, 3 terminal, 4 approach, 5 cross-track
  int16_t toARCDU_request_remote_tune;  // remote-tune request of the TUNE page, taken and cleared by the EFIS system
};

// One line-select field declared by a page.
struct FMCLineSelectField {
  uint8_t column;  // 0..23
  uint8_t row;     // 0..10
  uint8_t length;  // cells of the cursor box and the edit width
  uint8_t kind;    // 0 none, 1 latitude, 2 longitude, 3 text, 4 whole number, 5 fixed point, 6 left to right, 7 time
  uint8_t reserved[12];
  uint16_t field_id;  // the page's own number for the field
  int16_t format;     // decimal-point position (kinds 5, 6) or default hemisphere (kinds 1, 2); -1 none
};

struct FMCCoursorsType {
  static constexpr int kFields = 21;  // index = line-select key code; 0 means none
  static constexpr int kEditChars = 22;

  FMCLineSelectField fields[kFields];
  uint8_t active_field;  // 0 none
  uint8_t reserved_421;
  uint8_t editing;           // something was typed into the active field
  uint8_t edit_length;
  uint8_t cursor_blink;
  uint8_t fpl_delete_armed;  // DEL armed on the FPL page
  char edit_text[kEditChars];
  double entry_value;  // number of the completed entry
  uint16_t entry_id;   // field_id of the field selected or completed on this pass
  uint8_t entry_field;
};

struct FMCEventStateType {
  static constexpr int kReturnStackDepth = 32;

  uint8_t POWER_avail;  // unit switched on
  uint8_t init_accepted;
  uint16_t page_id;  // 1..53
  uint16_t sub_page;
  uint16_t sub_page_count;
  uint16_t page_call_request;  // page to open with a return entry; 0 none
  uint16_t page_jump_request;  // page to open with an empty return stack; 0 none
  uint8_t page_return_request;
  uint8_t key_press_input;  // key code from the click handlers (host thread); 0 none
  uint8_t key_previous;
  uint8_t key_edge;
  uint8_t selftest_countdown;
  uint8_t entry_status;  // 0 nothing, 1 field selected, 3 entry completed
  uint8_t return_depth;
  uint16_t return_pages[kReturnStackDepth];
  uint16_t return_sub_pages[kReturnStackDepth];
  uint8_t FMS_screen_blink_trigger;
};

// One element of the path built from the plan.
struct FMCPathChunk {
  uint8_t type;       // 0 empty, 1 great-circle segment, 2 arc
  uint32_t waypoint;  // reference to the entry the chunk was built from, in the path builder's encoding
                      // (0 none); meaningless after a situation load, which clears the chunks
  char ident[7];      // display name, at most 5 characters (6 with a fly-over asterisk), terminated
  double startLat;
  double startLon;
  double midLat;
  double midLon;
  double endLat;
  double endLon;
  double centreLat;
  double centreLon;
  double entryEndLat;  // last chunk of an entry only: where the entry's path ends
  double entryEndLon;
  double radius;       // nm, arcs
  uint16_t flags;      // 0x0001 left turn, 0x0002 right turn, further bits of the path builder
  double length;       // nm, never negative
  double course;       // true, radians
};

struct FMCNavType {
  static constexpr int kMaxChunks = 200;

  FMCPathChunk FMCPathChunks[kMaxChunks];
  uint16_t FMCPathChunksCount;
  int32_t FMCToChunk;      // active chunk, -1 none
  uint8_t approach_state;  // 0 off, 1 armed, 2 active
  uint8_t approachCaptured;
  uint8_t approachRequest;  // 0 none, 1 arm, 2 activate, 3 missed approach, 16 cancel
  uint8_t approachResumeAfterHold;
  uint8_t approachArmAllowed;
  uint8_t approachActivateAllowed;
  uint8_t approachNavTuned;
  uint8_t reserved_23613;
  uint8_t missedApproach;
  uint8_t approachCancelled;
  uint8_t approachStatus;  // 0..5, NAV page prompts
  uint8_t holdState;       // 0 none, 1 armed, 2 active
  uint8_t holdExitRequest;
  uint8_t hdg_sel_mode;    // steering by the selected heading instead of the path
  uint8_t hdg_intercept;   // intercept of the path from the selected heading armed
  uint8_t interceptValid;
  int32_t commandedHeading;  // whole degrees magnetic, flown while hdg_sel_mode is set
  uint8_t turn_direction;    // heading selection: 0 shortest, 1 left, 2 right
  double sxtk;               // selected cross-track offset, nm; non-zero means an offset is flown
  uint8_t pvorModeActive;
  uint8_t ARCDUNavToggle;   // toggled by the radio control unit's NAV page
  tFMS_waypoint active_from;  // plan entry the active leg starts from
  tFMS_waypoint active_to;    // plan entry the active leg goes to; entry_kind 0 none
  int32_t direct_to_entry_id;  // -1 none
  double desired_track;        // degrees true
  uint8_t reserved_24205[8];
  uint8_t steer_by_bank;     // 0: the autopilot flies commanded_track; 1: commanded_bank
  double commanded_track;    // degrees
  double commanded_bank;     // degrees, FMS sign convention (the autopilot negates it)
  double lateralDeviation;   // -1..1
  double steeringValid;      // 1.0 after a chunk was steered
  double desiredTrackMagnetic;
  double bearingToGo;          // degrees magnetic
  double leg_distance_to_go;   // nm on the active chunk
  double toFromIndicator;      // 1.0 to, 2.0 from
  uint8_t steeringUpdated;
  double cross_track;        // nm
  double track_angle_error;  // degrees
  double relativeBearingToGo;
  uint8_t navPhase;  // 1 en route, 2 terminal, 3 approach
  double rnpValue;   // nm
  uint8_t rnpManual;
  double anpValue;   // nm, 0 none
  uint8_t positionUncertain;
  uint8_t load_flag;         // path rebuild pending; cleared at the end of the unit's pass
  uint8_t vnav_leg_restart;  // consumed and cleared by VNAV
};

struct tFMS_vnav_point {
  int32_t id;              // plan entry id, -1 no point
  int16_t altitude;        // feet, 0 none
  uint8_t flight_level;    // the altitude was entered as a flight level
  float angle;             // degrees, flight-path angle from the previous point
  float distance;          // nm
  int32_t offset;          // nm, along-track offset from the waypoint
  float vertical_speed;    // feet per minute
  uint8_t angle_valid;
};

struct tFMS_vnav_type {
  static constexpr int kFurtherPoints = 10;
  static constexpr int kUnusedBytes = 96;

  uint8_t VNAV_mode;   // 0 off, 1 armed, 2 on the path
  uint8_t path_state;  // 0 no path, 1 a path not to be coupled, 2 a path the autopilot may fly
  tFMS_vnav_point active_point;
  tFMS_vnav_point next_point;
  tFMS_vnav_point points[kFurtherPoints];
  uint8_t unused[kUnusedBytes];
  float tod_distance;  // nm before the active point, 0 none
  float time_to_tod;   // hours
  float target_VS;     // feet per minute
  uint8_t glidepath_mode;   // 0, or 2 on the approach plan's glide path
  float glidepath_angle;    // degrees
  uint8_t vto_offset;       // VERTICAL TO: the path ends 2 nm before the active point
  float vertical_deviation;  // feet, +-9999
  float deviation_scale;     // vertical_deviation / 500, +-1
  float path_angle;          // degrees, negative descending
  uint8_t recompute;
  float track_factor;  // 0..1
  int32_t default_VS;  // feet per minute
  float default_FPA;   // degrees
  float target_FPA;    // degrees
};

// Weights are pounds; -1 means not entered.
struct FMC_fuel_type {
  static constexpr int kSources = 3;  // engine 1, engine 2, APU

  uint8_t entry_option;
  int32_t pax_weight;
  int32_t basic_weight;
  int16_t pax_count;
  int32_t pax_load;
  int32_t cargo;
  int32_t zero_fuel_weight;
  int32_t gross_weight;
  int32_t alternate_fuel_lbs;
  int32_t hold_fuel_lbs;
  int32_t extra_fuel_lbs;
  int32_t total_reserves;
  double fuel_onboard_lbs;
  uint8_t fuel_onboard_confirmed;
  int16_t fuel_flow[kSources];   // pounds per hour, -1 no flow
  uint8_t flow_manual[kSources];
  int16_t total_fuel_flow;       // pounds per hour, -1 none
  double fuel_used[kSources];
  double initial_fuel;
  uint8_t entry_state;
};

struct FMC_landingpage_type {
  uint8_t landed;         // a landing was recorded; the key step opens the LANDING page and clears it
  int32_t takeoff_fuel;   // pounds
  int64_t takeoff_time;   // GMT seconds since the start of year 1
  int32_t landing_fuel;   // pounds, 0 while airborne
  int64_t landing_time;
};

struct FMCUnitType {
  uint8_t num;  // unit number 0 or 1
  FMCSensorDataType sensorData;
  FMCInterfaceType interfce;
  FMCCoursorsType coursors;
  FMCEventStateType eventState;
  FMCNavType nav;
  tFMS_vnav_type vnav;
  FMC_fuel_type fuel;
  tFMS_flight_plan mainFlightPlan;
  FMC_landingpage_type landingPageData;
};
#pragma pack(pop)

static_assert(sizeof(FMCIRSType) == 78);
static_assert(sizeof(FMCGPSType) == 50);
static_assert(sizeof(FMCSensorDataType) == 208);
static_assert(offsetof(FMCSensorDataType, IRS_.ControlKnob) == 3);
static_assert(offsetof(FMCSensorDataType, IRS_.manualHDG_input) == 4);
static_assert(offsetof(FMCSensorDataType, IRS_.latitude) == 6);
static_assert(offsetof(FMCSensorDataType, IRS_.groundSpeed) == 70);
static_assert(offsetof(FMCSensorDataType, GPS_) == 78);
static_assert(offsetof(FMCSensorDataType, GPS_.positionError) == 80);
static_assert(offsetof(FMCSensorDataType, GPS_.groundSpeed) == 120);
static_assert(offsetof(FMCSensorDataType, gmtSeconds) == 128);
static_assert(offsetof(FMCSensorDataType, latitude) == 136);
static_assert(offsetof(FMCSensorDataType, magneticHeading) == 152);
static_assert(offsetof(FMCSensorDataType, groundSpeed) == 192);
static_assert(offsetof(FMCSensorDataType, altitude) == 200);

static_assert(sizeof(FMCInterfaceType) == 746);
static_assert(offsetof(FMCInterfaceType, screen_attr) == 288);
static_assert(offsetof(FMCInterfaceType, line_count) == 576);
static_assert(offsetof(FMCInterfaceType, redraw) == 737);
static_assert(offsetof(FMCInterfaceType, message_pending) == 740);
static_assert(offsetof(FMCInterfaceType, vector_in_redraw) == 742);
static_assert(offsetof(FMCInterfaceType, annunciators) == 743);
static_assert(offsetof(FMCInterfaceType, toARCDU_request_remote_tune) == 744);

static_assert(sizeof(FMCLineSelectField) == 20);
static_assert(offsetof(FMCLineSelectField, field_id) == 16);
static_assert(offsetof(FMCLineSelectField, format) == 18);
static_assert(sizeof(FMCCoursorsType) == 459);
static_assert(offsetof(FMCCoursorsType, active_field) == 420);
static_assert(offsetof(FMCCoursorsType, editing) == 422);
static_assert(offsetof(FMCCoursorsType, edit_length) == 423);
static_assert(offsetof(FMCCoursorsType, cursor_blink) == 424);
static_assert(offsetof(FMCCoursorsType, fpl_delete_armed) == 425);
static_assert(offsetof(FMCCoursorsType, edit_text) == 426);
static_assert(offsetof(FMCCoursorsType, entry_value) == 448);
static_assert(offsetof(FMCCoursorsType, entry_id) == 456);
static_assert(offsetof(FMCCoursorsType, entry_field) == 458);

static_assert(sizeof(FMCEventStateType) == 148);
static_assert(offsetof(FMCEventStateType, page_id) == 2);
static_assert(offsetof(FMCEventStateType, sub_page) == 4);
static_assert(offsetof(FMCEventStateType, sub_page_count) == 6);
static_assert(offsetof(FMCEventStateType, page_call_request) == 8);
static_assert(offsetof(FMCEventStateType, key_press_input) == 13);
static_assert(offsetof(FMCEventStateType, selftest_countdown) == 16);
static_assert(offsetof(FMCEventStateType, return_depth) == 18);
static_assert(offsetof(FMCEventStateType, return_pages) == 19);
static_assert(offsetof(FMCEventStateType, return_sub_pages) == 83);
static_assert(offsetof(FMCEventStateType, FMS_screen_blink_trigger) == 147);

static_assert(sizeof(FMCPathChunk) == 118);
static_assert(offsetof(FMCPathChunk, waypoint) == 1);
static_assert(offsetof(FMCPathChunk, ident) == 5);
static_assert(offsetof(FMCPathChunk, startLat) == 12);
static_assert(offsetof(FMCPathChunk, midLat) == 28);
static_assert(offsetof(FMCPathChunk, endLat) == 44);
static_assert(offsetof(FMCPathChunk, endLon) == 52);
static_assert(offsetof(FMCPathChunk, centreLat) == 60);
static_assert(offsetof(FMCPathChunk, entryEndLat) == 76);
static_assert(offsetof(FMCPathChunk, radius) == 92);
static_assert(offsetof(FMCPathChunk, flags) == 100);
static_assert(offsetof(FMCPathChunk, length) == 102);
static_assert(offsetof(FMCPathChunk, course) == 110);

// FMCNavType offsets as the unit record gives them, less the nav record's
// own unit offset (1562).
static_assert(sizeof(FMCNavType) == 24324);
static_assert(offsetof(FMCNavType, FMCPathChunksCount) == 25162 - 1562);
static_assert(offsetof(FMCNavType, FMCToChunk) == 25164 - 1562);
static_assert(offsetof(FMCNavType, approach_state) == 25168 - 1562);
static_assert(offsetof(FMCNavType, approachCaptured) == 25169 - 1562);
static_assert(offsetof(FMCNavType, approachNavTuned) == 25174 - 1562);
static_assert(offsetof(FMCNavType, missedApproach) == 25176 - 1562);
static_assert(offsetof(FMCNavType, holdExitRequest) == 25180 - 1562);
static_assert(offsetof(FMCNavType, hdg_sel_mode) == 25181 - 1562);
static_assert(offsetof(FMCNavType, hdg_intercept) == 25182 - 1562);
static_assert(offsetof(FMCNavType, interceptValid) == 25183 - 1562);
static_assert(offsetof(FMCNavType, commandedHeading) == 25184 - 1562);
static_assert(offsetof(FMCNavType, turn_direction) == 25188 - 1562);
static_assert(offsetof(FMCNavType, sxtk) == 25189 - 1562);
static_assert(offsetof(FMCNavType, pvorModeActive) == 25197 - 1562);
static_assert(offsetof(FMCNavType, ARCDUNavToggle) == 25198 - 1562);
static_assert(offsetof(FMCNavType, active_from) == 25199 - 1562);
static_assert(offsetof(FMCNavType, active_to) == 25477 - 1562);
static_assert(offsetof(FMCNavType, direct_to_entry_id) == 25755 - 1562);
static_assert(offsetof(FMCNavType, desired_track) == 25759 - 1562);
static_assert(offsetof(FMCNavType, steer_by_bank) == 25775 - 1562);
static_assert(offsetof(FMCNavType, commanded_track) == 25776 - 1562);
static_assert(offsetof(FMCNavType, commanded_bank) == 25784 - 1562);
static_assert(offsetof(FMCNavType, lateralDeviation) == 25792 - 1562);
static_assert(offsetof(FMCNavType, steeringValid) == 25800 - 1562);
static_assert(offsetof(FMCNavType, desiredTrackMagnetic) == 25808 - 1562);
static_assert(offsetof(FMCNavType, bearingToGo) == 25816 - 1562);
static_assert(offsetof(FMCNavType, leg_distance_to_go) == 25824 - 1562);
static_assert(offsetof(FMCNavType, toFromIndicator) == 25832 - 1562);
static_assert(offsetof(FMCNavType, steeringUpdated) == 25840 - 1562);
static_assert(offsetof(FMCNavType, cross_track) == 25841 - 1562);
static_assert(offsetof(FMCNavType, track_angle_error) == 25849 - 1562);
static_assert(offsetof(FMCNavType, relativeBearingToGo) == 25857 - 1562);
static_assert(offsetof(FMCNavType, navPhase) == 25865 - 1562);
static_assert(offsetof(FMCNavType, rnpValue) == 25866 - 1562);
static_assert(offsetof(FMCNavType, rnpManual) == 25874 - 1562);
static_assert(offsetof(FMCNavType, anpValue) == 25875 - 1562);
static_assert(offsetof(FMCNavType, positionUncertain) == 25883 - 1562);
static_assert(offsetof(FMCNavType, load_flag) == 25884 - 1562);
static_assert(offsetof(FMCNavType, vnav_leg_restart) == 25885 - 1562);

static_assert(sizeof(tFMS_vnav_point) == 24);
static_assert(offsetof(tFMS_vnav_point, altitude) == 4);
static_assert(offsetof(tFMS_vnav_point, flight_level) == 6);
static_assert(offsetof(tFMS_vnav_point, angle) == 7);
static_assert(offsetof(tFMS_vnav_point, distance) == 11);
static_assert(offsetof(tFMS_vnav_point, offset) == 15);
static_assert(offsetof(tFMS_vnav_point, vertical_speed) == 19);
static_assert(offsetof(tFMS_vnav_point, angle_valid) == 23);
static_assert(sizeof(tFMS_vnav_type) == 433);
static_assert(offsetof(tFMS_vnav_type, active_point) == 2);
static_assert(offsetof(tFMS_vnav_type, next_point) == 26);
static_assert(offsetof(tFMS_vnav_type, points) == 50);
static_assert(offsetof(tFMS_vnav_type, tod_distance) == 386);
static_assert(offsetof(tFMS_vnav_type, time_to_tod) == 390);
static_assert(offsetof(tFMS_vnav_type, target_VS) == 394);
static_assert(offsetof(tFMS_vnav_type, glidepath_mode) == 398);
static_assert(offsetof(tFMS_vnav_type, vto_offset) == 403);
static_assert(offsetof(tFMS_vnav_type, vertical_deviation) == 404);
static_assert(offsetof(tFMS_vnav_type, deviation_scale) == 408);
static_assert(offsetof(tFMS_vnav_type, path_angle) == 412);
static_assert(offsetof(tFMS_vnav_type, default_VS) == 421);
static_assert(offsetof(tFMS_vnav_type, default_FPA) == 425);
static_assert(offsetof(tFMS_vnav_type, target_FPA) == 429);

static_assert(sizeof(FMC_fuel_type) == 96);
static_assert(offsetof(FMC_fuel_type, pax_weight) == 1);
static_assert(offsetof(FMC_fuel_type, pax_count) == 9);
static_assert(offsetof(FMC_fuel_type, gross_weight) == 23);
static_assert(offsetof(FMC_fuel_type, alternate_fuel_lbs) == 27);
static_assert(offsetof(FMC_fuel_type, total_reserves) == 39);
static_assert(offsetof(FMC_fuel_type, fuel_onboard_lbs) == 43);
static_assert(offsetof(FMC_fuel_type, fuel_onboard_confirmed) == 51);
static_assert(offsetof(FMC_fuel_type, fuel_flow) == 52);
static_assert(offsetof(FMC_fuel_type, flow_manual) == 58);
static_assert(offsetof(FMC_fuel_type, total_fuel_flow) == 61);
static_assert(offsetof(FMC_fuel_type, fuel_used) == 63);
static_assert(offsetof(FMC_fuel_type, initial_fuel) == 87);
static_assert(offsetof(FMC_fuel_type, entry_state) == 95);

static_assert(sizeof(FMC_landingpage_type) == 25);
static_assert(offsetof(FMC_landingpage_type, takeoff_fuel) == 1);
static_assert(offsetof(FMC_landingpage_type, takeoff_time) == 5);
static_assert(offsetof(FMC_landingpage_type, landing_fuel) == 13);
static_assert(offsetof(FMC_landingpage_type, landing_time) == 17);

static_assert(sizeof(FMCUnitType) == 62529);
static_assert(offsetof(FMCUnitType, sensorData) == 1);
static_assert(offsetof(FMCUnitType, sensorData.IRS_.ControlKnob) == 4);
static_assert(offsetof(FMCUnitType, sensorData.IRS_.manualHDG_input) == 5);
static_assert(offsetof(FMCUnitType, interfce) == 209);
static_assert(offsetof(FMCUnitType, interfce.redraw) == 946);
static_assert(offsetof(FMCUnitType, interfce.vector_in_redraw) == 951);
static_assert(offsetof(FMCUnitType, interfce.toARCDU_request_remote_tune) == 953);
static_assert(offsetof(FMCUnitType, coursors) == 955);
static_assert(offsetof(FMCUnitType, eventState) == 1414);
static_assert(offsetof(FMCUnitType, eventState.POWER_avail) == 1414);
static_assert(offsetof(FMCUnitType, eventState.key_press_input) == 1427);
static_assert(offsetof(FMCUnitType, eventState.FMS_screen_blink_trigger) == 1561);
static_assert(offsetof(FMCUnitType, nav) == 1562);
static_assert(offsetof(FMCUnitType, nav.FMCToChunk) == 25164);
static_assert(offsetof(FMCUnitType, vnav) == 25886);
static_assert(offsetof(FMCUnitType, fuel) == 26319);
static_assert(offsetof(FMCUnitType, fuel.alternate_fuel_lbs) == 26346);
static_assert(offsetof(FMCUnitType, fuel.hold_fuel_lbs) == 26350);
static_assert(offsetof(FMCUnitType, fuel.extra_fuel_lbs) == 26354);
static_assert(offsetof(FMCUnitType, fuel.fuel_onboard_lbs) == 26362);
static_assert(offsetof(FMCUnitType, fuel.fuel_onboard_confirmed) == 26370);
static_assert(offsetof(FMCUnitType, mainFlightPlan) == 26415);
static_assert(offsetof(FMCUnitType, landingPageData) == 62504);

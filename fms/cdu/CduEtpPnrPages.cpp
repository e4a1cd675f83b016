// ETP/PNR (page 39): direct-to estimates for four alternates (sub-page 1),
// the NORMAL case data with the coast airports (2), the ENG OUT and
// PRESSURE LOSS data (3) and the results (4). ALTN ARPTS (40) picks a coast
// airport among the alternates, ETP/PNR TYPE (41) the case the results use.
// Weights and flows are kept in pounds and shown in display units.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "blocks/EFISSystemData.h"
#include "blocks/FDESystemData.h"
#include "fms/CFMSSystem.h"
#include "fms/cdu/CduEntryEditor.h"
#include "fms/cdu/CduFormat.h"
#include "fms/cdu/CduFuelFormat.h"
#include "fms/cdu/CduKeys.h"
#include "fms/cdu/CduScreen.h"
#include "fms/cdu/EtpPnr.h"
#include "fms/navdata/CNavDataSystem.h"
#include "framework/GreatCircle.h"
#include "framework/SaturatingCast.h"

namespace {

using namespace cdu_screen;

constexpr uint16_t kPageAccept = 3;
constexpr uint16_t kPagePerfMenu = 38;
constexpr uint16_t kPageAltnArpts = 40;
constexpr uint16_t kPageEtpPnrType = 41;
constexpr uint16_t kEtpSubPages = 4;
constexpr uint8_t kListAirportsOnly = 1;
// Field 6 lies beside R1, so that key selects it again after the cursor has left it.
constexpr uint8_t kSelectField = 6;
constexpr int kIdentLength = 4;
constexpr int32_t kHighestTas_kt = 20000;  // a TAS entry must stay below it
// 0.02 h is 72 seconds; a PNR nearer than that is shown as dashes.
constexpr double kShortestPnrEte_h = 0.02;
constexpr int kNormal = 0;
constexpr int kEngineOut = 1;
constexpr int kPressureLoss = 2;

struct Label {
  const char* text;
  uint8_t column;
  uint8_t row;
};

// One wind pair of the page: its direction and speed fields (entry ids are
// 10000 + the field index) and where its value is written.
struct WindPair {
  // The pointers lead into the unit's CduUnitState, so a handler can treat every pair alike. A
  // direction or speed of -1 means not set; manual tells an entry from a default.
  int32_t* dir;
  int32_t* speed;
  uint8_t* manual;
  uint8_t dir_field;
  uint8_t speed_field;
};

// Where a pair is written: dashes from `column`, the direction, the speed
// and the "(M)" mark.
struct WindLayout {
  const char* dashes;
  int column, dir_column, speed_column, mark_column;
};
// Both layouts are 11 characters wide. The right one starts at column 13, so its direction falls
// at 13 + 3 = 16 and its speed at 13 + 8 = 21, leaving 13 to 15 for the mark.
constexpr WindLayout kLeftWind{"---T/---   ", 0, 0, 5, 8};
constexpr WindLayout kRightWind{"   ---T/---", 13, 16, 21, 13};

// An index of -1 stands for no choice, so these tests come before the arrays are indexed.
bool IsSlot(int i) { return i >= 0 && i < CduUnitState::kAltnSlots; }
bool IsCase(int k) { return k >= 0 && k < CduUnitState::kEtpCases; }

const char* SlotIdent(const CduUnitState& s, int i) {
  return IsSlot(i) && s.altn_idents[i][0] != '\0' ? s.altn_idents[i] : "----";
}

// A default from a reading: its whole part, or -1 (none) when it is not finite.
int32_t WholeOrNone(double v) { return std::isfinite(v) ? SaturatingCast<int32_t>(v) : -1; }

// Returns -1 for a weight that cannot be shown, which the writers turn into dashes.
int ShownWeight(double lbs, double k) {
  int32_t w = -1;
  return DisplayWeight(lbs, k, w) ? w : -1;
}

// The results' duration at column 13 and ETA at 19 of a row; dashes for a
// time that is not to be shown or cannot be.
void WriteEtpTimes(FMCInterfaceType& screen, bool shown, double hours, int64_t now, int row) {
  char text[cdu_format::kTextSize] = "--+--";
  char eta[cdu_format::kTextSize] = "--:--";
  // A negative or non-finite time keeps the dashes. Both texts are written in either case, so an
  // older time does not stay on the screen.
  if (shown && std::isfinite(hours) && hours >= 0.0) {
    FormatDurationHours(text, sizeof text, hours);
    if (!FormatUtcTime(eta, sizeof eta, TimeAhead(now, hours * 3600.0), "%H:%M")) snprintf(eta, sizeof eta, "--:--");
  }
  WriteValue(screen, text, 13, row);
  WriteValue(screen, eta, 19, row);
}

}  // namespace

// Refreshes the defaults on each drawing, then hands over to the sub-page's own method. Labels and
// field declarations are laid down only when full is set, values on each drawing. The handlers
// store into the same CduUnitState that is read here.
void CFMSSystem::DrawEtpPnrPage(FMCUnitType& unit, bool first_drawing) {
  CduUnitState& s = cduState[UnitIndex(unit)];
  FMCEventStateType& e = unit.eventState;
  // Back from ACCEPT, ALTN ARPTS or ETP/PNR TYPE: the sub-page it was opened
  // from, not seen as a change of sub-page.
  if (s.etp_page_mode >= 1 && s.etp_page_mode <= kEtpSubPages) {
    e.sub_page = static_cast<uint16_t>(s.etp_page_mode);
    // Used once; a later change of sub-page by the pilot must not be pulled back.
    s.etp_page_mode = 0;
    s.sub_page_redraw = 0;
    s.last_drawn_sub_page = e.sub_page;
  }
  e.sub_page_count = kEtpSubPages;

  // Defaults of whatever the pilot has not entered. Winds have none.
  const FMC_fuel_type f = unit.fuel;
  if (!s.fpl_wind_manual) {
    s.fpl_wind_dir = fdeData ? WholeOrNone(fdeData->environmentalData.windDirection_dgr) : -1;
    s.fpl_wind_speed = fdeData ? WholeOrNone(fdeData->environmentalData.windSpeed_kt) : -1;
  }
  // Without a confirmed fuel quantity the FOB is -1, which keeps the result page from computing.
  if (!s.etp_fob_manual) s.etp_fob = f.fuel_onboard_confirmed ? WholeOrNone(f.fuel_onboard_lbs) : -1;
  // Values without a manual flag are overwritten at every drawing, so a handler clears an entry
  // just by dropping its flag. All three cases start from the present fuel flow and true airspeed.
  for (int k = 0; k < CduUnitState::kEtpCases; ++k) {
    if (!s.wind_out_manual[k]) s.wind_out_dir[k] = s.wind_out_speed[k] = -1;
    if (!s.wind_in_manual[k]) s.wind_in_dir[k] = s.wind_in_speed[k] = -1;
    if (!s.etp_fuel_flow_manual[k]) s.etp_fuel_flow[k] = f.total_fuel_flow;
    if (!s.etp_tas_manual[k]) s.etp_tas[k] = WholeOrNone(unit.sensorData.trueAirspeed);
  }

  const bool full = first_drawing || s.sub_page_redraw;
  if (full) {
    ClearCduScreen(unit);
    // Declarations of the previous sub-page must go first: the same index carries another meaning
    // on the next one.
    for (int i = 0; i <= cdu_key::kLastLineSelect; ++i) unit.coursors.fields[i].kind = 0;
    unit.coursors.active_field = 0;
    unit.coursors.editing = 0;
    char text[8];
    WriteCduText(unit, "ETP/PNR", 6, 0, kGreen, kLarge);
    snprintf(text, sizeof text, "%1d", e.sub_page % 10);
    WriteCduText(unit, text, 14, 0, kGreen, kLarge);
    WriteCduText(unit, "/", 15, 0, kGreen, kLarge);
    snprintf(text, sizeof text, "%1d", kEtpSubPages);
    WriteCduText(unit, text, 16, 0, kGreen, kLarge);
    WriteCduText(unit, "M", 18, 0, kGreen, kLarge);
  }
  switch (e.sub_page) {
    case 1: DrawEtpDirectToSubPage(unit, full); break;
    case 2: DrawEtpNormalSubPage(unit, full); break;
    case 3: DrawEtpEngineOutSubPage(unit, full); break;
    case 4: DrawEtpPnrResultSubPage(unit, full); break;
    default: break;
  }
  s.list_available_kinds = kListAirportsOnly;
}

// Shows each alternate's direct time, distance and fuel overhead from the present position,
// recomputed at every drawing.
void CFMSSystem::DrawEtpDirectToSubPage(FMCUnitType& unit, bool full) {
  CduUnitState& s = cduState[UnitIndex(unit)];
  FMCInterfaceType& screen = unit.interfce;
  const double k = weightUnitFactor;
  if (full) {
    static constexpr Label kLabels[] = {
        {"DTO", 7, 1},   {"DTO", 13, 1}, {"FUEL", 20, 1},  {"TIME", 7, 2},  {"DIST", 13, 2}, {"OVHD", 20, 2},
        {"ARPT1", 0, 3}, {"NM", 14, 3},  {"ARPT2", 0, 5},  {"ARPT3", 0, 7}, {"ARPT4", 0, 9},
    };
    for (const Label& l : kLabels) WriteCduText(unit, l.text, l.column, l.row, kWhite, kSmall);
    WriteCduText(unit, efisData && efisData->FUEL_KG_UNITS ? "KGS" : "LBS", 20, 3, kWhite, kSmall);
    // Slot i uses field 2 + i, entry id 10002 + i and row 4 + 2 * i: slot 2 has field 4, id 10004
    // and row 8. HandleEtpDirectToKeys reverses the same sums.
    for (int i = 0; i < CduUnitState::kAltnSlots; ++i) {
      SetLineSelectField(unit, static_cast<uint8_t>(2 + i), cdu_field::kText, 0, static_cast<uint8_t>(4 + 2 * i),
                         kIdentLength, static_cast<uint16_t>(10002 + i), -1);
    }
    if (s.altn_idents[0][0] == '\0') unit.coursors.active_field = 2;
    // The drawing of the page reopened from ACCEPT or LIST may come after
    // the pass that took the pick (it waits while the screen is being
    // shown): the cursor the pick moved on stays where it went.
    if (s.altn_next_field != 0) unit.coursors.active_field = s.altn_next_field;
  }
  // Consumed by this drawing, so a later full one starts with its usual cursor.
  s.altn_next_field = 0;

  const FMC_fuel_type f = unit.fuel;
  const FMCSensorDataType& sensors = unit.sensorData;
  char text[cdu_format::kTextSize];
  for (int i = 0; i < CduUnitState::kAltnSlots; ++i) {
    const int row = 4 + 2 * i;
    WriteValue(screen, "    ", 0, row);
    WriteValue(screen, SlotIdent(s, i), 0, row);
    // Written as a negated test so that a ground speed that is not a number gives dashes too; past
    // this point the division is by a positive value.
    if (s.altn_idents[i][0] == '\0' || !(s.fuel_ground_speed > 0.0)) {
      WriteValue(screen, "--+--", 6, row);
      WriteValue(screen, "-----", 12, row);
      WriteValue(screen, "------", 18, row);
      continue;
    }
    const double d = GreatCircleDistanceNm(s.altn_lat[i], s.altn_lon[i], sensors.latitude, sensors.longitude);
    WriteMiles(screen, std::isfinite(d), d, 5, 16, row);
    const double hours = d / s.fuel_ground_speed;
    FormatDurationHours(text, sizeof text, hours);
    WriteValue(screen, text, 6, row);
    const bool fuel_shown = f.total_fuel_flow > 0 && f.fuel_onboard_confirmed;
    // Fuel left is the quantity on board less flow times time: 450 NM at 450 kt takes 1 h, and
    // 50000 lb at 12000 lb/h leaves 38000. A shortfall stays negative and is passed on as such.
    const double fuel = ClampWeight(f.fuel_onboard_lbs - f.total_fuel_flow * hours, k);
    WriteFuelQuantity(screen, fuel_shown, fuel, k, 23, row, fuel < 0.0);
  }
}

// A wind pair's value: direction and speed where set, "(M)" when entered.
static void WriteWindPair(FMCInterfaceType& screen, const WindLayout& at, int32_t dir, int32_t speed,
                          bool manual, int row) {
  char text[16];
  // The dashes go first and set values cover them, so a direction of 45 without a speed reads
  // "045T/---". A direction of 0 counts as set.
  WriteValue(screen, at.dashes, at.column, row);
  if (dir >= 0) {
    snprintf(text, sizeof text, "%03d", dir);
    WriteValue(screen, text, at.dir_column, row);
  }
  if (speed >= 0) {
    snprintf(text, sizeof text, "%03d", speed);
    WriteValue(screen, text, at.speed_column, row);
  }
  if (manual) ::WriteCduText(screen, cdu_format::kManualMark, static_cast<uint8_t>(at.mark_column),
                             static_cast<uint8_t>(row), kGreen, kSmall, 0);
}

// A whole value after its dashes: right-aligned ending in column 23 on the
// right side, left-aligned at column 0 on the left; -1 shows the dashes only.
static void WriteCaseValue(FMCInterfaceType& screen, bool right, int value, int width, bool manual, int row) {
  char dashes[16];
  char text[16];
  // width must leave room for the terminator in the 16-character buffers; the callers pass 4 to 6.
  memset(dashes, '-', static_cast<size_t>(width));
  dashes[width] = '\0';
  if (right) {
    snprintf(text, sizeof text, "%11s", dashes);
    WriteValue(screen, text, 13, row);
    if (value >= 0) {
      // Padding to the width covers all the dashes: 2400 with width 5 is written as " 2400" here
      // and as "2400 " on the left side.
      snprintf(text, sizeof text, "%*d", width, value);
      WriteValueEndingAt(screen, text, 23, row);
    }
  } else {
    snprintf(text, sizeof text, "%-11s", dashes);
    WriteValue(screen, text, 0, row);
    if (value >= 0) {
      snprintf(text, sizeof text, "%-*d", width, value);
      WriteValue(screen, text, 0, row);
    }
  }
  if (manual) ::WriteCduText(screen, cdu_format::kManualMark, right ? 13 : 8, static_cast<uint8_t>(row), kGreen,
                             kSmall, 0);
}

// The right-hand column of case k: wind out, wind in, fuel flow and TAS
// (sub-page 2 for NORMAL, sub-page 3 for PRESSURE LOSS).
static void WriteRightCase(FMCInterfaceType& screen, const CduUnitState& s, int k, double lbs_per_unit) {
  // Rows 4, 6, 8 and 10 are the ones the sub-pages declare their right-hand fields on, so a moved
  // row has to change in both places.
  WriteWindPair(screen, kRightWind, s.wind_out_dir[k], s.wind_out_speed[k], s.wind_out_manual[k], 4);
  WriteWindPair(screen, kRightWind, s.wind_in_dir[k], s.wind_in_speed[k], s.wind_in_manual[k], 6);
  WriteCaseValue(screen, true, s.etp_fuel_flow[k] >= 0 ? ShownWeight(s.etp_fuel_flow[k], lbs_per_unit) : -1, 5,
                 s.etp_fuel_flow_manual[k], 8);
  WriteCaseValue(screen, true, s.etp_tas[k], 4, s.etp_tas_manual[k], 10);
}

// The coast airports have no fields here: L2 and L3 open ALTN ARPTS, and the stored slot indexes
// are turned back into idents.
void CFMSSystem::DrawEtpNormalSubPage(FMCUnitType& unit, bool full) {
  const CduUnitState& s = cduState[UnitIndex(unit)];
  FMCInterfaceType& screen = unit.interfce;
  const bool kilograms = efisData && efisData->FUEL_KG_UNITS;
  if (full) {
    static constexpr Label kLabels[] = {
        {"COAST OUT", 0, 3}, {"WINDS OUT", 15, 3}, {"COAST IN", 0, 5}, {"WINDS IN", 16, 5},
        {"FPL WINDS", 0, 7}, {"TAS", 21, 9},
    };
    WriteCduText(unit, "NORMAL", 18, 2, kGreen, kLarge);
    for (const Label& l : kLabels) WriteCduText(unit, l.text, l.column, l.row, kWhite, kSmall);
    WriteCduText(unit, kilograms ? "(KGS/HR) FF" : "(LBS/HR) FF", 13, 7, kWhite, kSmall);
    WriteCduText(unit, kilograms ? "FOB (KGS)" : "FOB (LBS)", 0, 9, kWhite, kSmall);
    struct Field {
      uint8_t index, column, row, length;
    };
    // Each entry id is 10000 plus the index, which HandleEtpNormalKeys relies on. The speed fields
    // 14, 17 and 18 sit ten above their directions, and the handler moves the cursor there once a
    // direction is in.
    static constexpr Field kFields[] = {{4, 0, 8, 3},  {14, 5, 8, 3},  {5, 0, 10, 6}, {7, 16, 4, 3}, {17, 21, 4, 3},
                                        {8, 16, 6, 3}, {18, 21, 6, 3}, {9, 19, 8, 5}, {10, 20, 10, 4}};
    for (const Field& fd : kFields) {
      SetLineSelectField(unit, fd.index, cdu_field::kWhole, fd.column, fd.row, fd.length,
                         static_cast<uint16_t>(10000 + fd.index), -1);
    }
  }
  WriteValue(screen, "    ", 0, 4);
  WriteValue(screen, SlotIdent(s, s.coast_out_index), 0, 4);
  WriteValue(screen, "    ", 0, 6);
  WriteValue(screen, SlotIdent(s, s.coast_in_index), 0, 6);
  WriteWindPair(screen, kLeftWind, s.fpl_wind_dir, s.fpl_wind_speed, s.fpl_wind_manual, 8);
  WriteCaseValue(screen, false, s.etp_fob >= 0 ? ShownWeight(s.etp_fob, weightUnitFactor) : -1, 6, s.etp_fob_manual,
                 10);
  WriteRightCase(screen, s, kNormal, weightUnitFactor);
}

// ENG OUT, case 1, fills the left column and PRESSURE LOSS, case 2, the right one.
void CFMSSystem::DrawEtpEngineOutSubPage(FMCUnitType& unit, bool full) {
  const CduUnitState& s = cduState[UnitIndex(unit)];
  FMCInterfaceType& screen = unit.interfce;
  const bool kilograms = efisData && efisData->FUEL_KG_UNITS;
  if (full) {
    static constexpr Label kLabels[] = {{"WINDS", 9, 3}, {"WINDS", 9, 5}, {"TAS", 0, 9}, {"TAS", 21, 9}};
    WriteCduText(unit, "ENG OUT", 0, 2, kGreen, kLarge);
    WriteCduText(unit, "PRESSURE LOSS", 11, 2, kGreen, kLarge);
    for (const Label& l : kLabels) WriteCduText(unit, l.text, l.column, l.row, kWhite, kSmall);
    WriteCduText(unit, kilograms ? "FF (KGS/HR)" : "FF (LBS/HR)", 0, 7, kWhite, kSmall);
    WriteCduText(unit, kilograms ? "(KGS/HR) FF" : "(LBS/HR) FF", 13, 7, kWhite, kSmall);
    struct Field {
      uint8_t index, column, row, length;
    };
    // Ids are reused with other meanings: 10004 is the flight plan wind direction on sub-page 2
    // but the ENG OUT fuel flow here, and 10005 is the FOB there but a TAS here. The handler must
    // therefore follow the sub-page.
    static constexpr Field kFields[] = {{2, 0, 4, 3},   {12, 5, 4, 3},  {3, 0, 6, 3},  {13, 5, 6, 3},
                                        {4, 0, 8, 5},   {5, 0, 10, 4},  {7, 16, 4, 3}, {17, 21, 4, 3},
                                        {8, 16, 6, 3},  {18, 21, 6, 3}, {9, 19, 8, 5}, {10, 20, 10, 4}};
    for (const Field& fd : kFields) {
      SetLineSelectField(unit, fd.index, cdu_field::kWhole, fd.column, fd.row, fd.length,
                         static_cast<uint16_t>(10000 + fd.index), -1);
    }
  }
  // The coast airports at both ends of their label rows.
  const int coast[2] = {s.coast_out_index, s.coast_in_index};
  for (int j = 0; j < 2; ++j) {
    const uint8_t row = static_cast<uint8_t>(3 + 2 * j);
    ::WriteCduText(screen, "    ", 0, row, kWhite, kSmall, 0);
    ::WriteCduText(screen, SlotIdent(s, coast[j]), 0, row, kWhite, kSmall, 0);
    ::WriteCduText(screen, "    ", 20, row, kWhite, kSmall, 0);
    WriteCduTextEndingAt(screen, SlotIdent(s, coast[j]), 23, row, kWhite, kSmall);
  }
  constexpr int k = kEngineOut;
  WriteWindPair(screen, kLeftWind, s.wind_out_dir[k], s.wind_out_speed[k], s.wind_out_manual[k], 4);
  WriteWindPair(screen, kLeftWind, s.wind_in_dir[k], s.wind_in_speed[k], s.wind_in_manual[k], 6);
  WriteCaseValue(screen, false, s.etp_fuel_flow[k] >= 0 ? ShownWeight(s.etp_fuel_flow[k], weightUnitFactor) : -1, 5,
                 s.etp_fuel_flow_manual[k], 8);
  WriteCaseValue(screen, false, s.etp_tas[k], 4, s.etp_tas_manual[k], 10);
  WriteRightCase(screen, s, kPressureLoss, weightUnitFactor);
}

// Gathers the inputs for the chosen case and shows the fuel overhead each coast airport and the
// ETP and PNR times. The computations are spread over drawings by a counter; a full drawing runs
// both groups at once.
void CFMSSystem::DrawEtpPnrResultSubPage(FMCUnitType& unit, bool full) {
  CduUnitState& s = cduState[UnitIndex(unit)];
  FMCInterfaceType& screen = unit.interfce;
  const double k = weightUnitFactor;
  ++s.etp_result_counter;
  if (full) {
    const char* weight = efisData && efisData->FUEL_KG_UNITS ? "KGS" : "LBS";
    // Nothing is written under DTG: the rows carry only their labels there.
    static constexpr Label kLabels[] = {
        {"ETP/PNR TYPE", 0, 1}, {"DTO", 18, 3}, {"FUEL OVHD", 15, 4}, {"COAST OUT", 0, 5}, {"COAST IN", 0, 6},
        {"DTG   ETE   ETA", 9, 8}, {"ETP", 0, 9}, {"NM", 10, 9},      {"PNR", 0, 10},      {"NM", 10, 10},
    };
    for (const Label& l : kLabels) WriteCduText(unit, l.text, l.column, l.row, kWhite, kSmall);
    WriteCduText(unit, weight, 21, 5, kWhite, kSmall);
    WriteCduText(unit, weight, 21, 6, kWhite, kSmall);
  }

  // Padded to 13 characters each, so a shorter name covers the whole of a longer one.
  static constexpr const char* kCaseNames[] = {"NORMAL       ", "ENGINE OUT   ", "PRESSURE LOSS"};
  const int c = s.etp_type;
  if (IsCase(c)) WriteValue(screen, kCaseNames[c], 0, 2);
  WriteValue(screen, SlotIdent(s, s.coast_out_index), 10, 5);
  WriteValue(screen, SlotIdent(s, s.coast_in_index), 10, 6);

  const FMC_fuel_type f = unit.fuel;
  EtpInputs in;
  in.present = {unit.sensorData.latitude, unit.sensorData.longitude};
  in.fpl_wind_dir = s.fpl_wind_dir;
  in.fpl_wind_speed = s.fpl_wind_speed;
  // The entered FOB only enables the computations; they use the fuel record's.
  in.fuel_onboard_lbs = f.fuel_onboard_lbs;
  in.reserves_lbs = f.total_reserves;
  if (IsCase(c)) {
    // The order must follow the members of EtpCaseData. Unset values travel as -1.0 and are caught
    // by the tests below before anything is computed.
    in.data = {static_cast<double>(s.wind_out_dir[c]), static_cast<double>(s.wind_out_speed[c]),
               static_cast<double>(s.wind_in_dir[c]),  static_cast<double>(s.wind_in_speed[c]),
               static_cast<double>(s.etp_fuel_flow[c]), static_cast<double>(s.etp_tas[c])};
  }
  const bool out_set = IsSlot(s.coast_out_index);
  const bool in_set = IsSlot(s.coast_in_index);
  if (out_set) in.coast_out = {s.altn_lat[s.coast_out_index], s.altn_lon[s.coast_out_index]};
  if (in_set) in.coast_in = {s.altn_lat[s.coast_in_index], s.altn_lon[s.coast_in_index]};
  // Tested ahead of the case's other values below, since it also proves that c is a valid index.
  const bool case_data = IsCase(c) && s.etp_fuel_flow[c] >= 0 && s.etp_fob >= 0;

  // Fuel overhead direct to each coast airport, every tenth drawing.
  if (full || s.etp_result_counter % 10 == 0) {
    // Pass 0 takes the coast-out airport with the wind out, pass 1 the coast-in airport with the
    // wind in, on rows 5 and 6.
    for (int j = 0; j < 2; ++j) {
      const bool set = j == 0 ? out_set : in_set;
      const double dir = j == 0 ? in.data.wind_out_dir : in.data.wind_in_dir;
      const double speed = j == 0 ? in.data.wind_out_speed : in.data.wind_in_speed;
      double fuel = 0.0;
      // The conditions run from left to right: etp_tas[c] is read only after case_data holds, and
      // FuelOverheadDirect is called only with a complete set. Otherwise shown is false and fuel
      // stays 0.
      const bool shown = set && case_data && dir >= 0.0 && speed >= 0.0 && s.etp_tas[c] >= 0 &&
                         FuelOverheadDirect(in, j == 0 ? in.coast_out : in.coast_in, dir, speed, fuel);
      fuel = ClampWeight(fuel, k);
      WriteFuelQuantity(screen, shown, fuel, k, 20, 5 + j, fuel < 0.0);
    }
  }

  // ETP and PNR, every tenth drawing, five drawings off the overheads.
  if (full || (s.etp_result_counter + 5) % 10 == 0) {
    const EtpCaseData& d = in.data;
    const bool ready = out_set && in_set && case_data && d.wind_in_dir >= 0.0 && d.wind_in_speed >= 0.0 &&
                       d.wind_out_dir >= 0.0 && d.wind_out_speed >= 0.0 && d.tas >= 1.0;
    if (ready) {
      // One time serves both rows, so the two ETAs count from the same moment.
      const int64_t now = UtcNow(unit);
      double etp_h = 0.0;
      const bool etp = ComputeEtpTime(in, etp_h);
      WriteEtpTimes(screen, etp, etp_h, now, 9);
      double pnr_h = 0.0;
      const bool pnr = ComputePnrTime(in, pnr_h);
      WriteEtpTimes(screen, pnr && pnr_h >= kShortestPnrEte_h, pnr_h, now, 10);
    }
  }
}

// MENU is taken first on every sub-page and ends the pass, so an entry completed in that pass is
// not read.
void CFMSSystem::HandleEtpPnrKeys(FMCUnitType& unit) {
  FMCEventStateType& e = unit.eventState;
  if (e.key_edge == cdu_key::kMenu) {
    e.page_call_request = kPagePerfMenu;
    return;
  }
  switch (e.sub_page) {
    case 1: HandleEtpDirectToKeys(unit); break;
    case 2: HandleEtpNormalKeys(unit); break;
    case 3: HandleEtpEngineOutKeys(unit); break;
    case 4:
      if (e.key_edge == cdu_key::kL1) {
        // DrawEtpPnrPage reads this on the way back and reopens sub-page 4 instead of the first
        // one.
        cduState[UnitIndex(unit)].etp_page_mode = 4;
        e.page_call_request = kPageEtpPnrType;
      }
      break;
    default: break;
  }
}

// An ident takes two visits: the completed entry starts the search and notes its slot, and the
// airport accepted on another page is stored when list_pick arrives on a later pass. Slots are
// thus filled with a position from the database, not with the typed text alone.
void CFMSSystem::HandleEtpDirectToKeys(FMCUnitType& unit) {
  const int u = UnitIndex(unit);
  CduUnitState& s = cduState[u];
  FMCEventStateType& e = unit.eventState;
  FMCCoursorsType& c = unit.coursors;

  // Back from ACCEPT or LIST with the picked airport for the selected slot.
  if (s.list_pick >= 0 && IsSlot(s.altn_edit_slot)) {
    CNavDataSystem* nav = NavData();
    if (nav && s.list_pick < SearchResultCount(unit)) {
      // The unit's search list is shared with other lookups, so the record is copied before its
      // fields are used.
      const NavSearchResult picked = nav->searchResults[u][s.list_pick];
      const int slot = s.altn_edit_slot;
      snprintf(s.altn_idents[slot], sizeof s.altn_idents[slot], "%.*s", kIdentLength, picked.ident);
      s.altn_lat[slot] = picked.lat;
      s.altn_lon[slot] = picked.lon;
      s.altn_edit_slot = -1;
      unit.interfce.redraw = 1;
      // The cursor goes on to the next slot if that one is empty. After slot 0 that is field 0 + 3
      // = 3, which belongs to slot 1; after the last slot, or before a filled one, it is dropped.
      c.active_field = slot < CduUnitState::kAltnSlots - 1 && s.altn_idents[slot + 1][0] == '\0'
                           ? static_cast<uint8_t>(slot + 3)
                           : 0;
      s.altn_next_field = c.active_field;
    }
    // The pick is used up even when it lies outside the list, and the entry code below is left for
    // another pass.
    s.list_pick = -1;
    return;
  }

  if (e.entry_status == cdu_entry::kCompleted) {
    // The text is cut at the cursor on completion, so this length test accepts only a full
    // four-character ident.
    if (c.entry_id >= 10002 && c.entry_id <= 10005 && strnlen(c.edit_text, sizeof c.edit_text) == kIdentLength) {
      char ident[kIdentLength + 1];
      snprintf(ident, sizeof ident, "%.*s", kIdentLength, c.edit_text);
      CNavDataSystem* nav = NavData();
      if (nav) nav->SearchByIdent(static_cast<uint8_t>(u), ident, unit.sensorData.latitude, unit.sensorData.longitude);
      s.list_pick = -1;
      // Without a hit the page stays where it is and the slot keeps its former airport.
      if (SearchResultCount(unit) > 0) e.page_call_request = kPageAccept;
      s.etp_page_mode = 1;
      s.altn_edit_slot = static_cast<int16_t>(c.entry_id - 10002);
    }
    unit.interfce.redraw = 1;
  }
  // A pick from LIST lands in the line the cursor is on.
  if (c.active_field >= 2 && c.active_field <= 5) s.altn_edit_slot = static_cast<int16_t>(c.active_field - 2);
}

// The entries of a case data sub-page: wind pairs, fuel flows, TAS and
// (NORMAL) the FOB, then the pair check.
namespace {
// Ties an entry id to the case k whose flow or airspeed it sets.
struct EtpValueField {
  uint16_t id;
  int k;
};
}  // namespace
// Stores a completed entry by its id, then checks the wind pairs on each pass, entry or not.
// Clearing a field only drops its manual flag; the next drawing supplies the default. A fob_id of
// 0 means the sub-page has no FOB field.
static void TakeEtpCaseEntries(FMCUnitType& unit, CduUnitState& s, double lbs_per_unit, std::initializer_list<WindPair> winds,
                               std::initializer_list<EtpValueField> flows, std::initializer_list<EtpValueField> tases,
                               uint16_t fob_id) {
  const FMCEventStateType& e = unit.eventState;
  FMCCoursorsType& c = unit.coursors;
  if (e.entry_status == cdu_entry::kCompleted) {
    const double v = c.entry_value;
    // A field the pilot cleared completes with nothing but blanks.
    const size_t n = strnlen(c.edit_text, sizeof c.edit_text);
    // An empty text counts as cleared too. The test is needed because blanks also give the value
    // 0, which is a valid wind direction.
    const bool cleared = std::all_of(c.edit_text, c.edit_text + n, [](char ch) { return ch == ' '; });
    const uint16_t id = c.entry_id;
    for (const WindPair& w : winds) {
      if (id == 10000 + w.dir_field) {
        if (cleared) {
          *w.manual = 0;
        } else if (v >= 0.0 && v <= 360.0) {
          // 360 is stored as 0.
          *w.dir = SaturatingCast<int32_t>(v) % 360;
          *w.speed = -1;
          *w.manual = 1;
          // Moving the cursor on also keeps the pair check below from undoing a direction that has
          // no speed yet.
          c.active_field = w.speed_field;
        }
      } else if (id == 10000 + w.speed_field && *w.manual) {
        if (cleared) {
          *w.manual = 0;
        } else {
          *w.speed = SaturatingCast<int32_t>(v);
        }
      }
    }
    for (const EtpValueField& fl : flows) {
      if (id != fl.id) continue;
      s.etp_fuel_flow_manual[fl.k] = !cleared && v > 0.0;
      // Entries are typed in display units and kept in pounds: with a factor of 2.2, a typed 1000
      // is stored as 2200. Zero is not stored and returns the field to its default.
      if (s.etp_fuel_flow_manual[fl.k]) s.etp_fuel_flow[fl.k] = SaturatingCast<int32_t>(v * lbs_per_unit);
    }
    for (const EtpValueField& t : tases) {
      if (id != t.id) continue;
      // Accepts values above 0 and below 20000; anything else gives up the manual value.
      s.etp_tas_manual[t.k] = !cleared && v > 0.0 && v < kHighestTas_kt;
      if (s.etp_tas_manual[t.k]) s.etp_tas[t.k] = SaturatingCast<int32_t>(v);
    }
    if (fob_id != 0 && id == fob_id) {
      s.etp_fob_manual = !cleared && v != 0.0;
      if (s.etp_fob_manual) s.etp_fob = SaturatingCast<int32_t>(v * lbs_per_unit);
    }
    unit.interfce.redraw = 1;
  }
  // A direction without a speed (or the other way round) is undone once
  // the cursor has left both of its fields.
  for (const WindPair& w : winds) {
    // A pair with the cursor in it is still being typed, so it is left alone for now.
    if (c.active_field == w.dir_field || c.active_field == w.speed_field) continue;
    if (*w.manual && (*w.dir == -1 || *w.speed == -1)) {
      *w.dir = -1;
      *w.speed = -1;
      *w.manual = 0;
    }
  }
}

// Takes over an airport chosen on ALTN ARPTS before looking at the keys, then stores the entries
// of the NORMAL case.
void CFMSSystem::HandleEtpNormalKeys(FMCUnitType& unit) {
  CduUnitState& s = cduState[UnitIndex(unit)];
  FMCEventStateType& e = unit.eventState;
  if (IsSlot(s.altn_pick)) {
    if (s.altn_pick_target == 1) s.coast_out_index = static_cast<int8_t>(s.altn_pick);
    if (s.altn_pick_target == 2) s.coast_in_index = static_cast<int8_t>(s.altn_pick);
    // Pick and target are dropped together, so one choice sets one airport once.
    s.altn_pick = -1;
    s.altn_pick_target = -1;
  }
  if (e.key_edge == cdu_key::kL1 + 1 || e.key_edge == cdu_key::kL1 + 2) {
    // The mode brings the pilot back to this sub-page, and the target, 1 for coast out and 2 for
    // coast in, tells which airport the pick is meant for.
    s.etp_page_mode = 2;
    e.page_call_request = kPageAltnArpts;
    s.altn_pick_target = e.key_edge == cdu_key::kL1 + 1 ? 1 : 2;
  }
  // Each wind row ends with its direction and speed field, as declared in DrawEtpNormalSubPage;
  // flow and TAS belong to case 0, and 10005 is the FOB.
  TakeEtpCaseEntries(unit, s, weightUnitFactor,
                     {{&s.fpl_wind_dir, &s.fpl_wind_speed, &s.fpl_wind_manual, 4, 14},
                      {&s.wind_out_dir[0], &s.wind_out_speed[0], &s.wind_out_manual[0], 7, 17},
                      {&s.wind_in_dir[0], &s.wind_in_speed[0], &s.wind_in_manual[0], 8, 18}},
                     {{10009, 0}}, {{10010, 0}}, 10005);
}

void CFMSSystem::HandleEtpEngineOutKeys(FMCUnitType& unit) {
  CduUnitState& s = cduState[UnitIndex(unit)];
  // Index 1 is ENG OUT and 2 PRESSURE LOSS, matching the left and right columns. The closing 0
  // switches the FOB test off, which matters because 10005 is a TAS field here.
  TakeEtpCaseEntries(unit, s, weightUnitFactor,
                     {{&s.wind_out_dir[1], &s.wind_out_speed[1], &s.wind_out_manual[1], 2, 12},
                      {&s.wind_in_dir[1], &s.wind_in_speed[1], &s.wind_in_manual[1], 3, 13},
                      {&s.wind_out_dir[2], &s.wind_out_speed[2], &s.wind_out_manual[2], 7, 17},
                      {&s.wind_in_dir[2], &s.wind_in_speed[2], &s.wind_in_manual[2], 8, 18}},
                     {{10004, 1}, {10009, 2}}, {{10005, 1}, {10010, 2}}, 0);
}

namespace {

// The frame of the small SELECT pages on a cleared screen: title, the
// numbered choices, RETURN and the one-digit SELECT field, active.
template <typename Choice>
void DrawSelectPage(FMCUnitType& unit, const char* title, int first_row, int count, Choice choice) {
  // choice(i) supplies the text of line i. The lines are numbered from 1, so a typed digit is one
  // more than the index SelectedChoice returns.
  FMCInterfaceType& screen = unit.interfce;
  for (int i = 0; i <= cdu_key::kLastLineSelect; ++i) unit.coursors.fields[i].kind = 0;
  unit.coursors.active_field = 0;
  unit.coursors.editing = 0;
  WriteCduText(screen, title, 6, 0, kGreen, kLarge, 0);
  WriteCduText(screen, "SELECT", 17, 1, kWhite, kSmall, 0);
  WriteCduText(screen, "#-", 21, 2, kGreen, kLarge, 0);
  char text[12];
  for (int i = 0; i < count; ++i) {
    const uint8_t row = static_cast<uint8_t>(first_row + i);
    snprintf(text, sizeof text, "%d", i + 1);
    WriteCduText(screen, text, 3, row, kWhite, kSmall, 0);
    WriteCduText(screen, choice(i), 5, row, kGreen, kLarge, 0);
  }
  WriteCduText(screen, "RETURNw", 17, 10, kGreen, kLarge, 0);
  ::SetLineSelectField(unit.coursors, kSelectField, cdu_field::kWhole, 22, 2, 1, 10006, -1);
  // The cursor is placed on the field at once, so a digit can be typed without a line key first.
  unit.coursors.active_field = kSelectField;
}

// The SELECT entry of such a page: its choice 0 .. count - 1, or -1 for any
// other value (or no entry on this pass).
int SelectedChoice(const FMCUnitType& unit, int count) {
  const FMCCoursorsType& c = unit.coursors;
  if (unit.eventState.entry_status != cdu_entry::kCompleted || c.entry_id != 10006) return -1;
  const double v = c.entry_value;
  return v >= 1.0 && v <= count ? static_cast<int>(v) - 1 : -1;
}

}  // namespace

// Drawn once per opening, since its contents do not change while it is shown. Emptying altn_pick
// here means that leaving by RETURN brings no airport back.
void CFMSSystem::DrawAltnArptsPage(FMCUnitType& unit, bool first_drawing) {
  CduUnitState& s = cduState[UnitIndex(unit)];
  unit.eventState.sub_page_count = 1;
  if (!first_drawing) return;
  s.altn_pick = -1;
  ClearCduScreen(unit);
  DrawSelectPage(unit, "ALTN ARPTS", 3, CduUnitState::kAltnSlots, [&s](int i) { return SlotIdent(s, i); });
}

// Leaves its answer in altn_pick, which HandleEtpNormalKeys collects after PopPage. An empty slot
// is refused just like a number off the list.
void CFMSSystem::HandleAltnArptsKeys(FMCUnitType& unit) {
  CduUnitState& s = cduState[UnitIndex(unit)];
  if (unit.eventState.key_edge == cdu_key::kR5) {
    PopPage(unit);
    return;
  }
  if (unit.eventState.entry_status != cdu_entry::kCompleted) return;
  s.altn_pick = -1;
  const int slot = SelectedChoice(unit, CduUnitState::kAltnSlots);
  if (slot >= 0 && s.altn_idents[slot][0] != '\0') {
    s.altn_pick = slot;
    PopPage(unit);
  }
  unit.interfce.redraw = 1;
  // The editor dropped the cursor when the entry completed; it is put back here for another try.
  if (s.altn_pick == -1) unit.coursors.active_field = kSelectField;
}

void CFMSSystem::DrawEtpPnrTypePage(FMCUnitType& unit, bool first_drawing) {
  unit.eventState.sub_page_count = 1;
  if (!first_drawing) return;
  // The third line reads ENGINE LOSS, as the unit has it, though it selects
  // the PRESSURE LOSS case.
  static constexpr const char* kTypes[] = {"NORMAL", "ENGINE OUT", "ENGINE LOSS"};
  ClearCduScreen(unit);
  DrawSelectPage(unit, "ETP/PNR TYPE", 4, CduUnitState::kEtpCases, [](int i) { return kTypes[i]; });
}

// The choice index is the case index itself, so the lines of the page must keep the order of the
// case constants.
void CFMSSystem::HandleEtpPnrTypeKeys(FMCUnitType& unit) {
  CduUnitState& s = cduState[UnitIndex(unit)];
  if (unit.eventState.key_edge == cdu_key::kR5) {
    PopPage(unit);
    return;
  }
  if (unit.eventState.entry_status != cdu_entry::kCompleted) return;
  const int type = SelectedChoice(unit, CduUnitState::kEtpCases);
  if (type >= 0) {
    s.etp_type = static_cast<uint8_t>(type);
    PopPage(unit);
  } else {
    // A refused number leaves the type as it was and returns the cursor, which the editor had
    // dropped.
    unit.coursors.active_field = kSelectField;
  }
  unit.interfce.redraw = 1;
}

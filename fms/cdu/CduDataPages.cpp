/*
 * Shows sensor states, position differences and attitude on the CDU, with menus that lead to other
 * pages. The draw methods rebuild the screen from the FMC units and the FDE block; the key methods
 * store a choice or request a page change. A line key's meaning depends on the sub-page, so
 * HandleDataKeys must stay in step with the rows DrawDataPage writes. DrawPositionDifference adds
 * its rows to a screen the caller has already cleared and titled, and takes the sensor as an
 * argument, so each calling page can keep its own choice.
 */
#include <cmath>
#include <cstdio>

#include "blocks/FDESystemData.h"
#include "blocks/ScriptingSystemData.h"
#include "fms/CFMSSystem.h"
#include "fms/cdu/CduEntryEditor.h"
#include "fms/cdu/CduFormat.h"
#include "fms/cdu/CduKeys.h"
#include "fms/cdu/CduScreen.h"
#include "framework/SaturatingCast.h"

namespace {

using namespace cdu_screen;

constexpr double kRadiansToDegrees = 57.29577951308232;
constexpr uint16_t kDataSubPages = 4;
constexpr uint8_t kIrsNavigation = 20;
constexpr uint8_t kIrsAligningOnGround = 1;
constexpr uint8_t kIrsAligningInFlight = 2;

// Pages the DATA menus open.
constexpr uint16_t kPageDataPilot = 43;
constexpr uint16_t kPagePilotWpts = 44;
constexpr uint16_t kPageCabinDisp = 46;
constexpr uint16_t kPageServices = 47;
constexpr uint16_t kPageTcasFilter = 48;
constexpr uint16_t kPageXfill = 49;

// One text with its place and look, so that a sub-page can be a table written in a loop. The
// pointer is not owned and must stay valid until the text is written.
struct PlacedText {
  const char* text;
  uint8_t column, row, colour, size;
};

}  // namespace

// DATA: a menu, the navigation sensors, the position difference and the
// attitude with date and time, one sub-page each. Drawn afresh every time.
void CFMSSystem::DrawDataPage(FMCUnitType& unit, bool) {
  FMCEventStateType& e = unit.eventState;
  // IRS1 and GPS1 are read from unit 0 and GPS2 from unit 1, so sub-page 2 shows the same sensor
  // states on both CDUs.
  const FMCUnitType& unit0 = block_->FMC[0];
  const FMCUnitType& unit1 = block_->FMC[1];
  e.sub_page_count = kDataSubPages;
  ClearCduScreen(unit);
  ForgetLineSelectFields(unit.coursors);

  char text[cdu_format::kTextSize];
  WriteCduText(unit, "DATA", 7, 0, kGreen, kLarge);
  WriteSubPageCount(unit, 14, 1);

  // The CABIN DISP page shows this script's announcement list; the request
  // stands until the scripting system holds that list.
  if (scriptingData && scriptingData->listKey != AnnouncementsScriptKey)
    scriptingData->listRequestKey = AnnouncementsScriptKey;

  const auto write = [&](const PlacedText& t) { WriteCduText(unit, t.text, t.column, t.row, t.colour, t.size); };
  const uint8_t irs_mode = unit0.sensorData.IRS_.mode;
  const bool any_gps = unit0.sensorData.GPS_.available != 0 || unit1.sensorData.GPS_.available != 0;

  switch (e.sub_page) {
    case 1: {
      const PlacedText menu[] = {
          {" NAV DATA", 0, 2, kWhite, kSmall},     {" PILOT DATA", 0, 4, kWhite, kSmall},
          {" CO DATA", 0, 6, kWhite, kSmall},      {"qTCAS FILTER", 0, 8, kWhite, kLarge},
          {"CABIN DISPw", 13, 2, kWhite, kLarge},  {"SERVICESw", 15, 4, kWhite, kLarge},
          {kDatalinkTitle, 16, 6, kWhite, kSmall}, {"XFILLw", 18, 8, kWhite, kLarge},
          {"MAINT ", 18, 10, kWhite, kSmall},
      };
      for (const PlacedText& t : menu) write(t);
      break;
    }
    case 2: {
      // "D" stands for every state that is neither navigation nor aligning,
      // attitude mode and off included.
      const char* irs_state = irs_mode == kIrsNavigation ? "NAV"
                              : irs_mode == kIrsAligningOnGround || irs_mode == kIrsAligningInFlight ? "ALIGN"
                                                                                                      : "D";
      const PlacedText sensors[] = {
          {"q", 0, 2, kWhite, kLarge},
          {"IRS1", 1, 2, kGreen, kSmall},
          {"q", 0, 4, kWhite, kLarge},
          {"GPS1", 1, 4, kGreen, kSmall},
          {"q", 0, 6, kWhite, kLarge},
          {"GPS2", 1, 6, kGreen, kSmall},
          {irs_state, 7, 2, kGreen, kLarge},
          {unit0.sensorData.GPS_.available ? "NAV" : "D", 7, 4, kGreen, kLarge},
          {unit1.sensorData.GPS_.available ? "NAV" : "D", 7, 6, kGreen, kLarge},
          {"DME   0.3", 14, 6, kGreen, kSmall},
          {"VOR   0.3", 14, 8, kGreen, kSmall},
          {"NAV MODE", 16, 1, kWhite, kSmall},
          {"ANP=", 15, 3, kWhite, kSmall},
      };
      for (const PlacedText& t : sensors) write(t);
      // An IRS mode other than 0 counts here, aligning included: mode 1 gives GPS/IRS with a GPS
      // and IRS/DME without one. At mode 0 a GPS on either unit gives GPS, otherwise NO SENSOR.
      if (irs_mode != 0) {
        write({any_gps ? "GPS/IRS" : "IRS/DME", 17, 2, kGreen, kLarge});
      } else if (any_gps) {
        write({"GPS", 17, 2, kGreen, kLarge});
      } else {
        write({"NO SENSOR", 15, 2, kWhite, kSmall});
      }
      const double anp = unit.nav.anpValue;
      // Exactly 0 stands for no value and shows dashes; other values are shown without their sign.
      if (anp == 0.0) {
        snprintf(text, sizeof text, "--.--");
      } else {
        snprintf(text, sizeof text, "%4.2f", std::fabs(anp));
      }
      write({text, 19, 3, kWhite, kSmall});
      break;
    }
    case 3:
      DrawPositionDifference(unit, cduState[UnitIndex(unit)].data_diff_source);
      break;
    case 4: {
      // Unlike the sensor states of sub-page 2, these values come from the unit's own data, so the
      // two CDUs can differ.
      const FMCSensorDataType& d = unit.sensorData;
      write({"HDG", 0, 1, kWhite, kSmall});
      // The cast drops the fraction: 1.5708 rad is 90.0002 degrees and is shown as 090.
      snprintf(text, sizeof text, "%03d%c", SaturatingCast<int>(d.magneticHeading * kRadiansToDegrees),
               cdu_format::kDegreeSign);
      write({text, 0, 2, kGreen, kLarge});
      const double pitch = d.pitch;
      write({"PITCH", 0, 3, kWhite, kSmall});
      // The data's pitch sign is the reverse of the one shown: -0.05 rad appears as + and 2.9, and
      // 0 counts as +.
      write({pitch <= 0.0 ? "+" : "-", 0, 4, kGreen, kLarge});
      snprintf(text, sizeof text, "%03.1f", std::fabs(pitch * kRadiansToDegrees));
      write({text, 2, 4, kGreen, kLarge});
      const double roll = d.bank;
      write({"ROLL", 0, 5, kWhite, kSmall});
      // The number is unsigned, so the letter alone carries the direction: 0.35 rad gives L and
      // 20.1. A bank of exactly 0 gets no letter.
      if (roll != 0.0) write({roll > 0.0 ? "L" : "R", 0, 6, kGreen, kLarge});
      snprintf(text, sizeof text, "%03.1f", std::fabs(roll * kRadiansToDegrees));
      write({text, 2, 6, kGreen, kLarge});
      // Without the FDE block the variation is 0 and reads E000. West is negative: -0.05 rad gives
      // W002, the fraction dropped.
      const double variation = fdeData ? fdeData->flightInstrumentData.magVar_rad : 0.0;
      write({"VARIATION", 0, 7, kWhite, kSmall});
      write({variation < 0.0 ? "W" : "E", 0, 8, kGreen, kLarge});
      snprintf(text, sizeof text, "%03d%c", SaturatingCast<int>(std::fabs(variation * kRadiansToDegrees)),
               cdu_format::kDegreeSign);
      write({text, 1, 8, kGreen, kLarge});
      // A time the calendar cannot hold leaves its field empty.
      const int64_t now = FmsTimeToUnix(d.gmtSeconds);
      write({"DATE", 20, 1, kWhite, kSmall});
      if (FormatUtcTime(text, sizeof text, now, "%d-%b-%y")) write({text, 15, 2, kGreen, kLarge});
      write({"UTC", 21, 3, kWhite, kSmall});
      if (FormatUtcTime(text, sizeof text, now, "%H:%M:%S")) write({text, 16, 4, kGreen, kLarge});
      // The command is printed without conversion, so it is taken to be in degrees. Its sign also
      // runs opposite to d.bank: here negative means left.
      const double roll_command = unit.nav.commanded_bank;
      write({"ROLL CMD", 16, 5, kWhite, kSmall});
      if (roll_command != 0.0) write({roll_command < 0.0 ? "L" : "R", 18, 6, kGreen, kLarge});
      snprintf(text, sizeof text, "%03.1f", std::fabs(roll_command));
      write({text, 20, 6, kGreen, kLarge});
      break;
    }
    default:
      break;
  }
}

// The unit's FMS position against one sensor's. A difference of 0 takes the
// southern and western letters, as every value not above 0 does.
void CFMSSystem::DrawPositionDifference(FMCUnitType& unit, uint8_t source) {
  const int u = UnitIndex(unit);
  // The block's units are 0 and 1, so 1 - u is the opposite one.
  const FMCUnitType& other = block_->FMC[1 - u];
  const FMCSensorDataType& own = unit.sensorData;
  const FMCSensorDataType& unit0 = block_->FMC[0].sensorData;
  const char* other_fms = u == 0 ? "FMS2" : "FMS1";

  // Starting from the unit's own position makes the difference 0 unless a case below picks a
  // sensor.
  double latitude = own.latitude;
  double longitude = own.longitude;
  const char* label = "";
  switch (source) {
    case 0:
      label = "IRS1";
      latitude = unit0.IRS_.latitude;
      longitude = unit0.IRS_.longitude;
      break;
    // The GPS sources are relative to the unit being drawn: source 1 is its own receiver, source 2
    // the other unit's. The IRS is unit 0's for both.
    case 1:
      label = "GPS1";
      latitude = own.GPS_.latitude;
      longitude = own.GPS_.longitude;
      break;
    case 2:
      label = "GPS2";
      latitude = other.sensorData.GPS_.latitude;
      longitude = other.sensorData.GPS_.longitude;
      break;
    case 3:
      label = other_fms;
      latitude = other.sensorData.latitude;
      longitude = other.sensorData.longitude;
      break;
    default:
      break;  // a source from a saved record that names no sensor: no label, no difference
  }
  snprintf(diff_source_label, sizeof diff_source_label, "%s", label);

  const auto coordinate = [&](double radians, uint8_t kind, uint8_t column, uint8_t row) {
    WriteCduText(unit, FormatCoordinate(radians * kRadiansToDegrees, kind), column, row, kGreen, kLarge);
  };
  WriteCduText(unit, u == 0 ? "FMS1 POS" : "FMS2 POS", 0, 1, kWhite, kSmall);
  coordinate(own.latitude, cdu_format::kLatitude, 0, 2);
  coordinate(own.longitude, cdu_format::kLongitude, 0, 3);
  coordinate(own.GPS_.latitude, cdu_format::kLatitude, 13, 2);
  coordinate(own.GPS_.longitude, cdu_format::kLongitude, 13, 3);
  WriteCduText(unit, diff_source_label, 16, 1, kWhite, kSmall);
  WriteCduText(unit, "DIFF", 2, 4, kWhite, kSmall);
  // Sensor minus FMS: a sensor 0.0001 rad further north gives about 0.0057 degrees with the
  // northern letter.
  coordinate(latitude - own.latitude, cdu_format::kLatitude, 7, 4);
  coordinate(longitude - own.longitude, cdu_format::kLongitude, 7, 5);
  // The marks in columns 0 and 23 stand beside the keys that select a source: row 6 for left key 3
  // and kR3, row 8 for kR4, row 10 for kR5. HandleDataKeys and HandleLandingKeys both rely on this
  // layout.
  WriteCduText(unit, "q", 0, 6, kWhite, kLarge);
  WriteCduText(unit, "IRS1", 1, 6, kGreen, kLarge);
  WriteCduText(unit, "GPS1", 13, 6, kGreen, kLarge);
  WriteCduText(unit, "w", 23, 6, kWhite, kLarge);
  WriteCduText(unit, "GPS2", 13, 8, kGreen, kLarge);
  WriteCduText(unit, "w", 23, 8, kWhite, kLarge);
  WriteCduText(unit, other_fms, 13, 10, kGreen, kLarge);
  WriteCduText(unit, "w", 23, 10, kWhite, kLarge);
}

void CFMSSystem::HandleDataKeys(FMCUnitType& unit) {
  FMCEventStateType& e = unit.eventState;
  const uint8_t key = e.key_edge;
  if (e.sub_page == 1) {
    // Line key n stands beside row 2n of the menu, so TCAS FILTER in row 8 is key 4 and SERVICES
    // in row 4 is kR2. Moving a text means moving its case.
    switch (key) {
      case 2: e.page_call_request = kPageDataPilot; break;  // beside " PILOT DATA"
      case 4: e.page_call_request = kPageTcasFilter; break;
      case cdu_key::kR1: e.page_call_request = kPageCabinDisp; break;
      case cdu_key::kR2: e.page_call_request = kPageServices; break;
      case cdu_key::kR4: e.page_call_request = kPageXfill; break;
      default: break;
    }
  } else if (e.sub_page == 3 && key != 0) {
    // Held per unit and apart from landing_diff_source, so a choice here leaves the LANDING page's
    // comparison as it was.
    uint8_t& source = cduState[UnitIndex(unit)].data_diff_source;
    switch (key) {
      case 3: source = 0; break;
      case cdu_key::kR3: source = 1; break;
      case cdu_key::kR4: source = 2; break;
      case cdu_key::kR5: source = 3; break;
      default: break;
    }
    MarkPageChanged(unit);
  }
}

// DATA/PLT: a menu of the pilot's data; only the waypoint list is there to open.
void CFMSSystem::DrawDataPilotPage(FMCUnitType& unit, bool) {
  unit.eventState.sub_page_count = 1;
  ClearCduScreen(unit);
  ForgetLineSelectFields(unit.coursors);
  // Only the two texts ending in w have a key: WAYPOINT in row 6 is kR3 and RETURN in row 10 is
  // kR5.
  static constexpr PlacedText kTexts[] = {
      {"DATA/PLT", 8, 0, kGreen, kLarge},   {"SID", 1, 2, kWhite, kSmall},       {"STAR", 1, 4, kWhite, kSmall},
      {"APPROACH", 1, 6, kWhite, kSmall},   {"RUNWAY", 1, 8, kWhite, kSmall},    {"AIRPORT", 16, 2, kWhite, kSmall},
      {"ALIGN PT", 15, 4, kWhite, kSmall},  {"WAYPOINTw", 15, 6, kWhite, kLarge}, {"ROUTE", 18, 8, kWhite, kSmall},
      {"RETURNw", 17, 10, kWhite, kLarge},
  };
  for (const PlacedText& t : kTexts) WriteCduText(unit, t.text, t.column, t.row, t.colour, t.size);
}

// Opening the waypoint list only sets a request in the event state, while RETURN goes through
// PopPage. Other keys change nothing.
void CFMSSystem::HandleDataPilotKeys(FMCUnitType& unit) {
  FMCEventStateType& e = unit.eventState;
  if (e.key_edge == cdu_key::kR3) e.page_call_request = kPagePilotWpts;  // "WAYPOINTw"
  if (e.key_edge == cdu_key::kR5) PopPage(unit);
}

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "blocks/FDESystemData.h"
#include "fms/CFMSSystem.h"
#include "fms/PlanEntries.h"
#include "fms/cdu/CduEntryEditor.h"
#include "fms/cdu/CduFormat.h"
#include "fms/cdu/CduNavFormat.h"
#include "fms/cdu/CduScreen.h"
#include "framework/SaturatingCast.h"

namespace {

using namespace cdu_screen;
using namespace cdu_nav;

constexpr double kNavDegreesPerRadian = 57.29577951308232;
constexpr uint16_t kRedrawDivider = 8;  // the CMD HDG panel is drawn on every eighth call
// Decimal points of the SXTK (dd.d) and RNP (d.dd) fields.
constexpr int16_t kSxtkPoint = 2;
constexpr int16_t kRnpPoint = 1;

// NAV LEG: the FROM, TO and NEXT fields on L1..L3, the plan list beside them.
constexpr int kLegListRows = 8;
constexpr uint8_t kAllListKinds = 0xFF;

constexpr const char* kNoEntry = "--------";
constexpr const char* kNoNext = "  # ----";

// The approach status word and the prompt under it.
const char* ApproachStatusText(uint8_t status) {
  static constexpr const char* kTexts[] = {"", "ARM", "TUNE", "ACT ", "MISD", "CNCL"};
  return status < std::size(kTexts) ? kTexts[status] : "";
}
bool IsApproachStatus(uint8_t status) { return status >= 1 && status <= 5; }

bool IsPresent(const tFMS_waypoint& entry) { return entry.entry_kind != 0; }

// The cross-track magnitudes: two decimals below 10 nm, one below 100, 99.9 beyond.
void FormatDistanceMagnitude(char* out, size_t size, double nm) {
  const double v = std::fabs(nm);
  if (!std::isfinite(v)) {
    snprintf(out, size, "----");
  } else if (v < 10.0) {
    snprintf(out, size, "%4.2f", v);
  } else if (v < 100.0) {
    snprintf(out, size, "%4.1f", v);
  } else {
    snprintf(out, size, "%4.1f", 99.9);
  }
}

// ANP of 0 is none; RNP and ANP show at most 9.99.
void FormatAnp(char* out, size_t size, double nm) {
  const double v = std::fabs(nm);
  if (!std::isfinite(v) || nm == 0.0) {
    snprintf(out, size, "-.--");
  } else {
    snprintf(out, size, "%3.2f", v > 10.0 ? 9.99 : v);
  }
}
void FormatRnp(char* out, size_t size, double nm) {
  const double v = std::fabs(nm);
  if (!std::isfinite(v)) {
    snprintf(out, size, "-.--");
  } else {
    snprintf(out, size, "%3.2f", v < 10.0 ? v : 9.99);
  }
}

const char* NavPhaseLetter(uint8_t phase) {
  switch (phase) {
    case 0:
    case 1: return "E";
    case 2: return "T";
    case 3: return "A";
    default: return "";
  }
}

// "1/4" or " 1/ 3": the sub-page and the count, each in width digits.
void FormatSubPages(char* out, size_t size, int sub_page, int count, int width) {
  snprintf(out, size, "%*d/%*d", width, sub_page, width, count);
}

// The wind's direction, magnetic, into 0..360.
double MagneticWindDirection(double true_direction_deg, double variation_rad) {
  double d = true_direction_deg - variation_rad * kNavDegreesPerRadian;
  if (d < 0.0) d += 360.0;
  if (d > 360.0) d -= 360.0;
  return d;
}

}  // namespace

void CFMSSystem::DrawNavPage(FMCUnitType& unit, bool first_drawing) {
  FMCEventStateType& e = unit.eventState;
  e.sub_page_count = NavSubPageCount(unit.nav);
  const bool approach_layout = e.sub_page_count == kNavApprSubPages;
  // A sub-page the layout lacks (the layout changed under it) draws nothing:
  // the previous screen stays until the key processing moves the sub-page.
  const uint16_t sub_page = e.sub_page;
  if (approach_layout) {
    switch (sub_page) {
      case 1: DrawNavApprPage1(unit, first_drawing); break;
      case 2: DrawNavApprPage2(unit, first_drawing); break;
      case 3: DrawNavPage2(unit, first_drawing); break;
      case 4: DrawNavPositionPage(unit, first_drawing); break;
      default: break;
    }
  } else {
    switch (sub_page) {
      case 1: DrawNavPage1(unit, first_drawing); break;
      case 2: DrawNavPage2(unit, first_drawing); break;
      case 3: DrawNavPositionPage(unit, first_drawing); break;
      default: break;
    }
  }
}

void CFMSSystem::DrawNavPage1(FMCUnitType& unit, bool first_drawing) {
  DrawNavDataPage(unit, first_drawing, NavSubPage::kNav1);
}
void CFMSSystem::DrawNavPage2(FMCUnitType& unit, bool first_drawing) {
  DrawNavDataPage(unit, first_drawing, NavSubPage::kNav2);
}
void CFMSSystem::DrawNavApprPage1(FMCUnitType& unit, bool first_drawing) {
  DrawNavDataPage(unit, first_drawing, NavSubPage::kAppr1);
}
void CFMSSystem::DrawNavApprPage2(FMCUnitType& unit, bool first_drawing) {
  DrawNavDataPage(unit, first_drawing, NavSubPage::kAppr2);
}

// The frame the four data sub-pages share; the lower half and the ends differ.
void CFMSSystem::DrawNavDataPage(FMCUnitType& unit, bool first_drawing, NavSubPage page) {
  const int u = UnitIndex(unit);
  CduUnitState& s = cduState[u];
  const FMCNavType& nav = unit.nav;
  const FMCEventStateType& e = unit.eventState;
  const ProcedureRecord& approach = unit.mainFlightPlan.approach;
  const bool panel = approachHeadingSelect[u] != 0;
  const bool nav_page = page == NavSubPage::kNav1 || page == NavSubPage::kNav2;
  const bool approach_page = !nav_page;

  // The panel's blinking heading is paced by the calls: the page is asked for
  // on every pass while the panel shows, and drawn on every eighth.
  if (panel) {
    s.nav_redraw_divider = static_cast<uint16_t>((s.nav_redraw_divider + 1) % kRedrawDivider);
    if (s.nav_redraw_divider != 0 && !first_drawing && !s.nav_redraw_copy) return;
    s.nav_redraw_copy = 0;
  }

  ClearCduScreen(unit);
  if (first_drawing) ForgetLineSelectFields(unit.coursors);

  FMCCoursorsType& c = unit.coursors;
  if (nav_page) {
    s.sxtk_shown = nav.sxtk != 0.0 || s.sxtk_request;
    if (s.sxtk_shown) {
      SetLineSelectField(unit, kSxtkField, cdu_field::kFixedPoint, 8, 8, 4, kSxtkId, kSxtkPoint);
    } else {
      SetLineSelectField(unit, kSxtkField, cdu_field::kNone, 8, 8, 4, kSxtkId, -1);
    }
    if (s.sxtk_request) c.active_field = kSxtkField;
    if (!s.sxtk_shown) {
      s.sxtk_direction = 0;
    } else if (s.sxtk_direction == 0) {
      s.sxtk_direction = 1;
    }
  } else if (page == NavSubPage::kAppr1) {
    SetLineSelectField(unit, kRnpField, cdu_field::kFixedPoint, 20, 10, 4, kRnpId, kRnpPoint);
  }

  // The title follows the approach state alone: in heading mode during an
  // active approach the three-sub-page layout is titled NAV APPR too.
  char text[cdu_format::kTextSize];
  if (nav.approach_state == kApproachActive) {
    WriteCduText(unit, "NAV APPR", 6, 0, kGreen, kLarge);
    FormatSubPages(text, sizeof text, e.sub_page, e.sub_page_count, 1);
    WriteCduText(unit, text, 15, 0, kGreen, kLarge);

    // The approach: its name, the navaid type and runway, and for the
    // localizer kinds the facility and its frequency.
    if (approach.name[0] != '\0') {
      snprintf(text, sizeof text, "%.*s", static_cast<int>(sizeof approach.name - 1), approach.name);
      WriteCduText(unit, text, 0, 1, kGreen, kLarge);
    }
    const char letter = static_cast<char>(approach.type);
    FormatNavaidType(letter, text, sizeof text);
    WriteCduText(unit, text, 5, 1, kGreen, kSmall);
    const bool localizer = letter == 'B' || letter == 'I' || letter == 'L';
    snprintf(text, sizeof text, "%.*s", static_cast<int>(sizeof approach.runway - 1), approach.runway);
    WriteCduText(unit, text, localizer ? 9 : 13, 1, kGreen, kSmall);
    if (localizer) {
      snprintf(text, sizeof text, "%.*s", static_cast<int>(sizeof approach.approach_ils_ident - 1),
               approach.approach_ils_ident);
      WriteCduText(unit, text, 13, 1, kGreen, kSmall);
      const uint16_t frequency = approach.approach_frequency;
      if (frequency != 0) {
        snprintf(text, sizeof text, "%5.2f", frequency / 100.0);
        WriteCduText(unit, text, 18, 1, kGreen, kSmall);
      }
    }
  } else {
    WriteCduText(unit, "NAV", 7, 0, kGreen, kLarge);
    WriteCduText(unit, "m", 19, 0, kGreen, kLarge);
    FormatSubPages(text, sizeof text, e.sub_page, e.sub_page_count, 2);
    WriteCduText(unit, text, 13, 0, kGreen, kLarge);
  }

  if (page == NavSubPage::kNav1 && nav.holdState != 0) WriteCduText(unit, "HOLDING", 7, 1, kWhite, kSmall);

  // The SXTK line takes the left of row 7 on NAV 1 and NAV 2.
  const bool sxtk_line = nav_page && s.sxtk_shown;
  if (!panel) {
    AddCduLine(unit, sxtk_line ? 13 : 0, 7, 23, 7, kAmber);
    AddCduLine(unit, 18, 2, 18, 7, kAmber);
  } else {
    if (!sxtk_line) AddCduLine(unit, 0, 7, 13, 7, kAmber);
    AddCduLine(unit, 13, 2, 13, 10, kAmber);
  }

  WriteCduText(unit, "FR", 0, 2, kWhite, kSmall);
  WriteCduText(unit, "TO", 0, 4, kWhite, kSmall);
  WriteCduText(unit, "NX", 0, 6, kWhite, kSmall);
  WriteCduText(unit, "HDGw", 20, 2, kWhite, kLarge);
  WriteCduText(unit, "MNVRw", 19, 4, kWhite, kLarge);

  // The approach status: NAV shows it only while no request is pending, NAV
  // APPR always, but only the missed-approach and cancel words.
  const uint8_t status = nav.approachStatus;
  if (nav_page) {
    if (nav.approachRequest == 0) {
      WriteCduText(unit, ApproachStatusText(status), 19, 5, kWhite, kSmall);
      if (IsApproachStatus(status)) {
        WriteCduText(unit, "APPRw", 19, 6, kWhite, kLarge);
      } else {
        WriteCduText(unit, "APPR", 19, 6, kWhite, kSmall);
      }
    }
  } else {
    if (status == 4 || status == 5) WriteCduText(unit, ApproachStatusText(status), 19, 5, kWhite, kSmall);
    WriteCduText(unit, "APPRw", 19, 6, kWhite, kLarge);
  }

  if (nav.hdg_sel_mode) {
    if (nav.hdg_intercept) {
      WriteCduText(unit, "INTERCEPT", 3, 1, kWhite, kSmall);
    } else {
      WriteCduText(unit, "HDG SEL", 5, 1, kWhite, kSmall);
    }
  }

  DrawNavLegRows(unit, approach_page);
  DrawNavLowerHalf(unit, page);

  if (panel) {
    DrawCmdHdgPanel(unit);
    return;
  }
  switch (page) {
    case NavSubPage::kNav1:
      SetLineSelectField(unit, kHeadingField, cdu_field::kNone, 20, 2, 3, kHeadingId, -1);
      SetLineSelectField(unit, kRnpField, cdu_field::kFixedPoint, 20, 10, 4, kRnpId, kRnpPoint);
      break;
    case NavSubPage::kNav2:
    case NavSubPage::kAppr2:
      ForgetLineSelectFields(unit.coursors);
      SetLineSelectField(unit, kHeadingField, cdu_field::kNone, 20, 2, 3, kHeadingId, -1);
      break;
    case NavSubPage::kAppr1:
      ForgetLineSelectFields(unit.coursors);
      SetLineSelectField(unit, kHeadingField, cdu_field::kNone, 20, 2, 3, kHeadingId, -1);
      SetLineSelectField(unit, kRnpField, cdu_field::kFixedPoint, 20, 10, 4, kRnpId, kRnpPoint);
      break;
  }
}

// FROM on row 2, TO on rows 3 and 4, NEXT on rows 5 and 6: with ETAs on NAV,
// with course, distance, path angle and altitude on NAV APPR.
void CFMSSystem::DrawNavLegRows(FMCUnitType& unit, bool approach_variant) {
  const FMCNavType& nav = unit.nav;
  const tFMS_flight_plan& plan = unit.mainFlightPlan;
  const tFMS_waypoint& from = nav.active_from;
  const tFMS_waypoint& to = nav.active_to;
  const int32_t first_approach_id = plan.approach.approach_first_id;

  // A plan's TO waypoint passed with no leg after it is shown as passed:
  // FROM, and the leg flown on past it, extended, as TO. (A lone leg, such
  // as a PVOR radial, keeps its own FROM and TO.)
  const bool passed = ActiveLegExtended(nav, plan) && FindPlanEntry(plan, to.id) >= 0;
  if (passed) {
    WriteLegLabel(unit, to, 3, 2, kGreen, kLarge);
    WriteLegCourse(unit, to, 0, 3, kMagenta);
    WriteCduText(unit, "(EXTENDED)", 3, 4, kMagenta, kLarge);
  } else if (approach_variant && IsPresent(from) && first_approach_id != -1 && from.id == first_approach_id) {
    WriteCduText(unit, "INBOUND", 3, 2, kGreen, kLarge);
  } else if (IsPresent(from)) {
    WriteLegLabel(unit, from, 3, 2, kGreen, kLarge);
    if (!approach_variant) FormatEta(unit, from, 13, 2, kGreen, kLarge);
  } else {
    WriteCduText(unit, kNoEntry, 3, 2, kGreen, kLarge);
  }

  // Path line above the label; the last argument of each writer its colour.
  auto draw_leg = [&](const tFMS_waypoint& entry, int row, uint8_t colour, uint8_t eta_size) {
    if (approach_variant) {
      WriteLegCourse(unit, entry, 0, row - 1, colour);
      WriteLegDistance(unit, entry, 10, row - 1, colour, false);
      WriteVnavAngle(unit, entry, 12, row - 1, colour);
      WriteLegLabel(unit, entry, 3, row, colour, kLarge);
      WriteVnavAltitude(unit, entry, 17, row, colour);
    } else {
      WriteLegPathText(unit, entry, 0, row - 1, colour, true);
      WriteLegRemainingTime(unit, entry, 14, row - 1, colour, kSmall);
      WriteLegLabel(unit, entry, 3, row, colour, kLarge);
      FormatEta(unit, entry, 13, row, colour, eta_size);
    }
  };

  if (passed) {
    // drawn with FROM above
  } else if (IsPresent(to)) {
    draw_leg(to, 4, kMagenta, kLarge);
  } else {
    WriteCduText(unit, kNoEntry, 3, 4, kGreen, kLarge);
  }

  // A hold goes on until the pilot asks to leave it: nothing comes next.
  const int next = FindPlanEntry(plan, nav.direct_to_entry_id);
  if (to.leg_code[0] == 'H' && nav.holdExitRequest == 0) {
    WriteCduText(unit, "(HOLD)", 3, 6, kGreen, kLarge);
  } else if (next < 0) {
    WriteCduText(unit, kNoNext, 3, 6, kGreen, kLarge);
  } else {
    const tFMS_waypoint next_entry = plan.entries[next];
    draw_leg(next_entry, 6, kGreen, kSmall);
  }
}

// Rows 7 to 10: cross-track, SXTK, ground speed, wind and the navigation
// performance, as each sub-page has them.
void CFMSSystem::DrawNavLowerHalf(FMCUnitType& unit, NavSubPage page) {
  const CduUnitState& s = cduState[UnitIndex(unit)];
  const FMCNavType& nav = unit.nav;
  const bool sxtk_line = (page == NavSubPage::kNav1 || page == NavSubPage::kNav2) && s.sxtk_shown;
  char text[cdu_format::kTextSize];

  // Each field's text right-aligned to end at a column.
  auto write_ending = [&](const char* t, int last_column, int row, uint8_t colour, uint8_t size) {
    WriteCduTextAt(unit, t, last_column + 1 - static_cast<int>(strlen(t)), row, colour, size);
  };

  const double ground_speed = fdeData ? fdeData->GS : 0.0;
  const FDEEnvironmentalData wind = fdeData ? fdeData->environmentalData : FDEEnvironmentalData{};
  const double variation = fdeData ? fdeData->flightInstrumentData.magVar_rad : 0.0;

  // XTK, with the SXTK line under it on NAV 1 and NAV 2.
  const int xtk_row = sxtk_line ? 7 : 8;
  WriteCduText(unit, "XTK( )", 0, static_cast<uint8_t>(xtk_row), kWhite, kSmall);
  WriteCduText(unit, NavPhaseLetter(nav.navPhase), 4, static_cast<uint8_t>(xtk_row), kGreen, kSmall);
  // Left of the track is "L" (a positive error).
  const int letter_column = page == NavSubPage::kNav2 && !sxtk_line ? 8 : 7;
  WriteCduTextAt(unit, nav.cross_track > 0.0 ? "L" : "R", letter_column, xtk_row, kGreen, kSmall);
  FormatDistanceMagnitude(text, sizeof text, nav.cross_track);
  WriteCduTextAt(unit, text, letter_column + 1, xtk_row, kGreen, kSmall);
  if (sxtk_line) {
    WriteCduText(unit, "SXTK", 0, 8, kMagenta, kSmall);
    WriteCduText(unit, s.sxtk_direction == 1 ? "L" : "R", 7, 8, kWhite, kSmall);
    FormatDistanceMagnitude(text, sizeof text, nav.sxtk);
    WriteCduText(unit, text, 8, 8, kWhite, kSmall);
  }

  // Ground speed.
  struct Place {
    int column, row;
  };
  Place gs_label{14, 8};
  int gs_row = 8;
  uint8_t gs_label_size = kSmall;
  if (page == NavSubPage::kNav2) gs_label = {15, 8};
  if (page == NavSubPage::kAppr1) {
    gs_label = {13, 8};
    gs_label_size = kLarge;
  }
  if (page == NavSubPage::kAppr2) {
    gs_label = {14, 9};
    gs_row = 9;
  }
  WriteCduTextAt(unit, "GS", gs_label.column, gs_label.row, kWhite, gs_label_size);
  FormatWholeOrDashes(text, sizeof text, ground_speed, 3, "%3d");
  write_ending(text, 23, gs_row, kGreen, kSmall);

  // Wind, magnetic: direction, "°/" and the speed.
  const bool short_wind = page == NavSubPage::kNav1 || page == NavSubPage::kAppr1;
  const int wind_row = short_wind ? 9 : 10;
  const int direction_column = page == NavSubPage::kAppr1 ? 4 : 5;
  WriteCduTextAt(unit, short_wind ? "WND" : "WIND", 0, wind_row, kWhite, kSmall);
  FormatWholeOrDashes(text, sizeof text, MagneticWindDirection(wind.windDirection_dgr, variation), 3, "%03d");
  WriteCduTextAt(unit, text, direction_column, wind_row, kGreen, kSmall);
  const char degree_slash[] = {cdu_format::kDegreeSign, '/', '\0'};
  WriteCduTextAt(unit, degree_slash, direction_column + 3, wind_row, kGreen, kSmall);
  FormatWholeOrDashes(text, sizeof text, wind.windSpeed_kt + 0.5, 3, "%3d");
  write_ending(text, direction_column + 7, wind_row, kGreen, kSmall);

  // ANP and RNP on NAV 1 and NAV APPR 1.
  if (page == NavSubPage::kNav1 || page == NavSubPage::kAppr1) {
    const int label_column = page == NavSubPage::kNav1 ? 14 : 13;
    WriteCduTextAt(unit, "ANP", label_column, 9, kWhite, kSmall);
    FormatAnp(text, sizeof text, nav.anpValue);
    write_ending(text, 23, 9, kGreen, kSmall);
    WriteCduTextAt(unit, "RNP", label_column, 10, kWhite, kSmall);
    FormatRnp(text, sizeof text, nav.rnpValue);
    write_ending(text, 23, 10, kGreen, kSmall);
    WriteManualMark(unit, nav.rnpManual != 0, 23 + 1 - static_cast<int>(strlen(text)) - 3, 10);
  }

  const tFMS_vnav_type& vnav = unit.vnav;
  const bool vnav_on = vnav.path_state != 0;
  const char degree[] = {cdu_format::kDegreeSign, '\0'};
  switch (page) {
    case NavSubPage::kNav2: {
      const double headwind = wind.headwind_kt;
      WriteCduText(unit, headwind > 0.0 ? "HEADWIND" : "TAILWIND", 0, 9, kWhite, kSmall);
      FormatWholeOrDashes(text, sizeof text, std::fabs(headwind), 3, "%3d");
      write_ending(text, 12, 9, kGreen, kSmall);
      WriteCduText(unit, "BRG", 15, 9, kWhite, kSmall);
      FormatWholeOrDashes(text, sizeof text, nav.bearingToGo, 3, "%03d");
      WriteCduText(unit, text, 20, 9, kGreen, kSmall);
      WriteCduText(unit, degree, 23, 9, kGreen, kSmall);
      // Track angle error rounded to the nearest degree; left of the course is "L".
      const double tke = nav.track_angle_error;
      WriteCduText(unit, "TKE", 15, 10, kWhite, kSmall);
      WriteCduText(unit, tke > 0.0 ? "L" : "R", 19, 10, kGreen, kSmall);
      FormatWholeOrDashes(text, sizeof text, std::fabs(tke) + 0.5, 3, "%03d");
      WriteCduText(unit, text, 20, 10, kGreen, kSmall);
      WriteCduText(unit, degree, 23, 10, kGreen, kSmall);
      break;
    }
    case NavSubPage::kAppr1:
      WriteCduText(unit, "VDEV", 0, 10, kWhite, kSmall);
      if (vnav_on) {
        FormatWholeOrDashes(text, sizeof text, vnav.vertical_deviation, 6, "%-d");
      } else {
        snprintf(text, sizeof text, "------");
      }
      WriteCduText(unit, text, 6, 10, kGreen, kSmall);
      break;
    case NavSubPage::kAppr2: {
      const double crosswind = wind.crosswind_kt;
      WriteCduText(unit, "XWND", 0, 9, kWhite, kSmall);
      if (crosswind > 0.5) WriteCduText(unit, "R", 8, 9, kGreen, kSmall);
      if (crosswind < -0.5) WriteCduText(unit, "L", 8, 9, kGreen, kSmall);
      FormatWholeOrDashes(text, sizeof text, std::fabs(crosswind) + 0.5, 3, "%3d");
      write_ending(text, 12, 9, kGreen, kSmall);
      WriteCduText(unit, "VDEV", 14, 8, kWhite, kSmall);
      if (vnav_on) {
        FormatWholeOrDashes(text, sizeof text, vnav.vertical_deviation, 6, "%-d");
        write_ending(text, 23, 8, kGreen, kSmall);
      } else {
        WriteCduText(unit, "------", 18, 8, kGreen, kSmall);
      }
      WriteCduText(unit, "VSR", 14, 10, kWhite, kSmall);
      if (vnav_on) {
        FormatWholeOrDashes(text, sizeof text, vnav.active_point.vertical_speed, 5, "%-4d");
        write_ending(text, 23, 10, kGreen, kSmall);
      } else {
        WriteCduText(unit, "-----", 19, 10, kGreen, kSmall);
      }
      break;
    }
    case NavSubPage::kNav1:
      break;
  }
}

// The commanded-heading panel over the right half. An unconfirmed heading
// that is not being edited blinks at the panel's draw rate.
void CFMSSystem::DrawCmdHdgPanel(FMCUnitType& unit) {
  CduUnitState& s = cduState[UnitIndex(unit)];
  const FMCNavType& nav = unit.nav;
  SetLineSelectField(unit, kHeadingField, cdu_field::kWhole, 20, 2, 3, kHeadingId, -1);
  BlankCduArea(unit, 13, 1, 11, 10);
  WriteCduText(unit, "CMD HDG", 17, 1, kWhite, kSmall);
  if (s.heading_relative) WriteCduText(unit, "TURN", 14, 2, kGreen, kLarge);
  if (s.heading_entered || s.command_heading_blink || unit.coursors.active_field == kHeadingField) {
    if (nav.turn_direction == 1) WriteCduText(unit, "L", 19, 2, kGreen, kLarge);
    if (nav.turn_direction == 2) WriteCduText(unit, "R", 19, 2, kGreen, kLarge);
    char text[cdu_format::kTextSize];
    FormatWholeOrDashes(text, sizeof text, nav.commandedHeading, 3, "%03d");
    const size_t n = strlen(text);
    text[n] = cdu_format::kDegreeSign;
    text[n + 1] = '\0';
    WriteCduText(unit, text, 20, 2, kGreen, kLarge);
  }
  s.command_heading_blink = !s.command_heading_blink;

  if (nav.hdg_intercept) {
    WriteCduText(unit, "HDG SELw", 16, 4, kWhite, kLarge);
  } else if (nav.interceptValid) {
    WriteCduText(unit, "INTERCEPTw", 14, 4, kWhite, kLarge);
  } else {
    WriteCduText(unit, "HDG SEL", 16, 4, kWhite, kSmall);
  }

  WriteCduText(unit, "MNVRw", 19, 6, kWhite, kLarge);
  if (nav.approachRequest == 0) {
    const uint8_t status = nav.approachStatus;
    WriteCduText(unit, ApproachStatusText(status), 19, 7, kWhite, kSmall);
    if (IsApproachStatus(status)) {
      WriteCduText(unit, "APPRw", 19, 8, kWhite, kLarge);
    } else {
      WriteCduText(unit, "APPR", 19, 8, kWhite, kSmall);
    }
  }
  if (nav.hdg_sel_mode) {
    WriteCduText(unit, "CNCL HDGw", 15, 10, kWhite, kLarge);
  } else {
    WriteCduText(unit, "RTNw", 20, 10, kWhite, kLarge);
  }
}

// The last sub-page: navigation performance, the unit's position and its sensors.
void CFMSSystem::DrawNavPositionPage(FMCUnitType& unit, bool first_drawing) {
  const FMCNavType& nav = unit.nav;
  const FMCSensorDataType& sensors = unit.sensorData;
  ClearCduScreen(unit);
  if (first_drawing) ForgetLineSelectFields(unit.coursors);

  char text[cdu_format::kTextSize];
  WriteCduText(unit, "RNP", 15, 1, kWhite, kSmall);
  WriteCduText(unit, "ANP", 21, 1, kWhite, kSmall);
  FormatRnp(text, sizeof text, nav.rnpValue);
  const int rnp_column = 17 + 1 - static_cast<int>(strlen(text));
  WriteCduTextAt(unit, text, rnp_column, 2, kGreen, kSmall);
  WriteManualMark(unit, nav.rnpManual != 0, rnp_column - 3, 2);
  FormatAnp(text, sizeof text, nav.anpValue);
  WriteCduTextAt(unit, text, 23 + 1 - static_cast<int>(strlen(text)), 2, kGreen, kSmall);

  WriteCduText(unit, UnitIndex(unit) == 0 ? "FMS1 POS" : "FMS2 POS", 0, 3, kWhite, kSmall);
  WriteCduText(unit, FormatCoordinate(sensors.latitude * kNavDegreesPerRadian, cdu_format::kLatitude), 0, 4, kGreen,
               kLarge);
  WriteCduText(unit, FormatCoordinate(sensors.longitude * kNavDegreesPerRadian, cdu_format::kLongitude), 0, 5, kGreen,
               kLarge);

  WriteCduText(unit, "NAV MODE", 16, 3, kWhite, kSmall);
  const bool gps = sensors.GPS_.available != 0;
  const bool irs = sensors.IRS_.available != 0;
  const char* mode = gps && irs ? "GPS/IRS" : gps ? "GPS" : irs ? "IRS" : "NO SENSOR";
  WriteCduTextAt(unit, mode, 23 + 1 - static_cast<int>(strlen(mode)), 4, kGreen, kLarge);

  // Labels of the line keys beside them; the position sub-page takes no
  // page keys (HandleNavKeys), so pressing one leaves the page as it is.
  WriteCduText(unit, "UPDATE SENSw", 12, 8, kWhite, kLarge);
  WriteCduText(unit, "qHOLD POS", 0, 10, kWhite, kLarge);
  WriteCduText(unit, "SENSORSw", 16, 10, kWhite, kLarge);
}

// NAV LEG: FROM, TO and NEXT of the active leg, and while one of their fields
// is selected the plan eight entries a sub-page, the active TO entry marked.
void CFMSSystem::DrawNavLegPage(FMCUnitType& unit, bool first_drawing) {
  CduUnitState& s = cduState[UnitIndex(unit)];
  FMCEventStateType& e = unit.eventState;
  FMCCoursorsType& c = unit.coursors;
  const FMCNavType& nav = unit.nav;
  const tFMS_flight_plan& plan = unit.mainFlightPlan;
  const int count = PlanCount(plan);

  s.list_available_kinds = kAllListKinds;  // a LIST opened from here offers every kind
  const int pages = count > 0 ? (count - 1) / kLegListRows + 1 : 1;
  e.sub_page_count = static_cast<uint16_t>(pages);

  ClearCduScreen(unit);
  char text[cdu_format::kTextSize];
  WriteCduText(unit, "NAV LEG", 7, 0, kGreen, kLarge);
  FormatSubPages(text, sizeof text, e.sub_page, pages, 1);
  WriteCduText(unit, text, 15, 0, kGreen, kLarge);
  WriteCduText(unit, "/", 16, 0, kGreen, kSmall);
  WriteCduText(unit, "m", 20, 0, kGreen, kLarge);

  WriteCduText(unit, "FR", 0, 2, kWhite, kSmall);
  WriteCduText(unit, "TO", 0, 4, kWhite, kSmall);
  WriteCduText(unit, "NX", 0, 6, kWhite, kSmall);

  if (first_drawing) {
    ForgetLineSelectFields(unit.coursors);
    SetLineSelectField(unit, 1, cdu_field::kText, 3, 2, 10, 0, -1);
    SetLineSelectField(unit, 2, cdu_field::kText, 3, 4, 10, 1, -1);
    SetLineSelectField(unit, 3, cdu_field::kText, 7, 6, 2, 2, -1);
    // A preset of 255 wraps to 0: no field.
    const uint8_t preset = static_cast<uint8_t>(s.nav_leg_selector + 1);
    if (preset <= FMCCoursorsType::kFields - 1) c.active_field = preset;
  }

  const int to_index = IsPresent(nav.active_to) ? FindPlanEntry(plan, nav.active_to.id) : -1;

  WriteCduText(unit, "        ", 3, 2, kGreen, kLarge);
  if (IsPresent(nav.active_from)) {
    WriteLegLabel(unit, nav.active_from, 3, 2, kGreen, kLarge);
  } else {
    WriteCduText(unit, kNoEntry, 3, 2, kGreen, kLarge);
  }

  WriteCduText(unit, "        ", 3, 4, kGreen, kLarge);
  if (IsPresent(nav.active_to)) {
    WriteLegPathText(unit, nav.active_to, 0, 3, kMagenta, true);
    WriteLegLabel(unit, nav.active_to, 3, 4, kMagenta, kLarge);
  } else {
    WriteCduText(unit, kNoEntry, 3, 4, kGreen, kLarge);
  }

  const int next = FindPlanEntry(plan, nav.direct_to_entry_id);
  WriteCduText(unit, "           ", 3, 6, kGreen, kLarge);
  if (c.active_field == 3) {
    WriteCduText(unit, "  #     ", 3, 6, kGreen, kLarge);  // a plan entry number goes here
  } else if (next >= 0) {
    const tFMS_waypoint next_entry = plan.entries[next];
    WriteLegPathText(unit, next_entry, 0, 5, kGreen, true);
    WriteLegLabel(unit, next_entry, 3, 6, kGreen, kLarge);
  } else {
    WriteCduText(unit, kNoNext, 3, 6, kGreen, kLarge);
  }

  if (c.active_field == 0) return;

  // A sub-page of 0 (a restored record) lists from the first entry.
  const int first = (e.sub_page > 1 ? e.sub_page - 1 : 0) * kLegListRows;
  for (int k = first; k < first + kLegListRows && k < count; ++k) {
    const int row = k - first + 2;
    snprintf(text, sizeof text, "%2d", k + 1);
    WriteCduTextAt(unit, text, 13, row, kWhite, kSmall);
    const bool is_to = k == to_index;
    if (is_to) WriteCduTextAt(unit, ">", 15, row, kWhite, kSmall);
    WritePlanEntryIdent(unit, plan.entries[k], 16, row, is_to ? kYellow : kGreen, kSmall);
  }
}

// The VNAV pages of the CDU: VNAV PATH (27), VNAV MENU (28), VWPT SEL (29)
// and VERTICAL TO (32), with the line writers they share and the vertical-to
// computation.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "fms/CFMSSystem.h"
#include "fms/PlanEntries.h"
#include "fms/cdu/CduEntryEditor.h"
#include "fms/cdu/CduFormat.h"
#include "fms/cdu/CduKeys.h"
#include "fms/cdu/CduScreen.h"
#include "fms/navdata/CNavDataSystem.h"
#include "framework/GreatCircle.h"
#include "framework/SaturatingCast.h"
#include "framework/Units.h"

namespace {

using cdu_screen::kGreen;
using cdu_screen::kLarge;
using cdu_screen::kSmall;
using cdu_screen::kWhite;

// The count is taken down before the box is drawn, so the box appears with 74 down to 1 left, and
// the call that reaches 0 only forgets the code.
constexpr uint8_t kMessageShownDraws = 75;
// The blink counter goes up by one a drawing and this bit changes every four counts, so the text
// shows for four drawings and is blank for the next four.
constexpr uint8_t kBlinkBit = 0x04;
// While either of these two message codes is on display, VNAV PATH blinks the target V/S digits.
constexpr uint8_t kTargetVsHigh = 14;
constexpr uint8_t kTargetVsLow = 15;
// Kinds as GetConstraintAltitude reports them; 0 means the point has no altitude, and the pages
// then show dashes.
constexpr uint8_t kConstraintAtOrAbove = 1;
constexpr uint8_t kConstraintAtOrBelow = 2;
constexpr uint8_t kConstraintAt = 3;
constexpr uint8_t kConstraintPilot = 6;
constexpr uint8_t kFieldTargetVs = 6;  // R1
// Fits only lines that start at column 3, as the callers' lines do: "FL" then fills columns 19 and
// 20 and the three digits 21 to 23, the end of the row.
constexpr int kFlightLevelColumn = 21;
using units::kFeetPerNm;
constexpr double kDegreesPerRadianExact = 57.29577951308232;
// The vertical-to path ends this far before the waypoint (nm).
constexpr double kVerticalToLeadNm = 2.0;
// Values that are not finite or would not fit their field show dashes.
constexpr double kShownLimit = 99999.0;
// With this limit the longest angle is "-99.00" and the degree sign, seven characters.
constexpr double kAngleLimit_deg = 99.0;

// NaN and the infinities fail here whatever the limit, so a value that passes can be cast to an
// integer or printed without overrunning its field. The limit itself still fits.
bool Fits(double v, double limit) { return std::isfinite(v) && std::fabs(v) <= limit; }

// "-3.50" with the degree sign, or dashes for an angle the field cannot hold.
void FormatAngle(char* out, size_t size, double degrees) {
  if (!Fits(degrees, kAngleLimit_deg)) {
    snprintf(out, size, "---%c", cdu_format::kDegreeSign);
  } else {
    snprintf(out, size, "%-3.2f%c", degrees, cdu_format::kDegreeSign);
  }
}

// First column of a text that ends at the given column.
int EndingAt(int last_column, const char* text) { return last_column + 1 - static_cast<int>(strlen(text)); }

// The name a VNAV line gives a plan entry: its fix, else its recommended
// navaid, else "VWPT".
const char* VnavEntryName(const tFMS_waypoint& entry) {
  // Kind 0 marks an empty search result, so its ident must not be used.
  if (entry.fix.kind != 0) return entry.fix.ident;
  if (entry.navaid.kind != 0) return entry.navaid.ident;
  return "VWPT";
}

// Legs that end at a fixed point are shown large, the others small.
uint8_t VnavLineSize(const tFMS_waypoint& entry) { return GetLegEndKind(entry) == 2 ? kLarge : kSmall; }

}  // namespace

// Right-aligned: the start column is worked out from the finished text. 12.34 becomes "12.3", and
// with last_column 7 it starts at column 4. From 100 up the decimal is dropped to save width.
void CFMSSystem::WriteVnavDistance(FMCUnitType& unit, int last_column, int row, double value) {
  char text[cdu_format::kTextSize];
  if (!Fits(value, kShownLimit)) {
    snprintf(text, sizeof text, "---");
  } else if (value >= 100.0) {
    snprintf(text, sizeof text, "%3d", SaturatingCast<int>(value));
  } else {
    snprintf(text, sizeof text, "%3.1f", value);
  }
  WriteCduTextAt(unit, text, EndingAt(last_column, text), row, kGreen, kLarge);
}

// Writes the name at column, the offset ten columns on and the altitude fifteen on. Distance,
// angle and speed go on the row above, so row must be at least 1. The point is taken by reference
// because a point whose entry is gone from the plan is emptied here. With ident_only the call
// stops after the name, as VWPT SEL needs.
void CFMSSystem::WriteVnavPointLine(FMCUnitType& unit, int column, int row, tFMS_vnav_point& point, bool ident_only) {
  const int c = column;
  if (point.id < 0) {
    WriteCduTextAt(unit, "--------", c, row, kGreen, kLarge);
    if (!ident_only) {
      WriteCduTextAt(unit, "---", c + 10, row, kGreen, kLarge);
      WriteCduTextAt(unit, "------", c + 15, row, kGreen, kLarge);
    }
    return;
  }
  const int index = FindPlanEntryById(unit, point.id);
  // Nothing is written in this drawing. The cleared id makes the next drawing take the dashes
  // branch above.
  if (index < 0) {
    point.id = -1;  // its entry left the plan
    return;
  }
  const tFMS_waypoint& entry = unit.mainFlightPlan.entries[index];
  const uint8_t size = VnavLineSize(entry);
  char text[cdu_format::kTextSize];
  snprintf(text, sizeof text, "%.*s", NavSearchResult::kIdentChars - 1, VnavEntryName(entry));
  WriteCduTextAt(unit, text, c, row, kGreen, size);
  if (ident_only) return;

  const int32_t offset = point.offset;
  // An offset of 0 counts as none, so a point exactly at its fix shows dashes.
  if (offset != 0) {
    snprintf(text, sizeof text, "%-3d", offset);
    WriteCduTextAt(unit, text, c + 10, row, kGreen, size);
  } else {
    WriteCduTextAt(unit, "---", c + 10, row, kGreen, kLarge);
  }

  // Kind decides whether there is an altitude at all, and level whether it reads as a flight level
  // or in feet. The returned number is used only when kind is not 0.
  uint8_t level = 0;
  uint8_t kind = 0;
  const double altitude = GetConstraintAltitude(unit, point, &level, &kind);
  if (kind == 0) {
    WriteCduTextAt(unit, "------", c + 15, row, kGreen, kLarge);
  } else {
    // A kind outside these four gives an empty mark, and the altitude still follows.
    const char* mark = kind == kConstraintAtOrAbove   ? "a"
                       : kind == kConstraintAtOrBelow ? "y"
                       : kind == kConstraintAt        ? "@"
                       : kind == kConstraintPilot     ? "X"
                                                      : "";
    WriteCduTextAt(unit, mark, c + 15, row, kGreen, size);
    const int feet = SaturatingCast<int>(altitude);
    if (level) {
      WriteCduTextAt(unit, "FL", c + 16, row, kGreen, size);
      // The division drops the last two digits: 18050 ft shows as 180, and 9500 ft as 095 because
      // of the zero padding.
      snprintf(text, sizeof text, "%03d", feet / 100);
      WriteCduTextAt(unit, text, kFlightLevelColumn, row, kGreen, size);
    } else {
      snprintf(text, sizeof text, "%d", feet);
      // Feet end at the same column as the flight level digits, column 23 for a line that starts
      // at 3.
      WriteCduTextAt(unit, text, EndingAt(c + 20, text), row, kGreen, size);
    }
  }

  WriteVnavDistance(unit, c + 4, row - 1, point.distance);
  // One flag covers both angle and speed; while it is clear, neither is read.
  if (point.angle_valid) {
    const float angle = point.angle;
    if (angle != -1.0f) {
      // Zero and negative angles are printed as numbers; a path that goes up shows the word
      // instead of its angle.
      if (angle <= 0.0f) {
        FormatAngle(text, sizeof text, angle);
      } else {
        snprintf(text, sizeof text, "CLIMB");
      }
      WriteCduTextAt(unit, text, c + 8, row - 1, kGreen, kSmall);
    }
    const float vs = point.vertical_speed;
    // A speed of 0 leaves the place blank, while one too large for the field shows dashes.
    if (vs != 0.0f) {
      if (Fits(vs, kShownLimit)) {
        snprintf(text, sizeof text, "%-d", SaturatingCast<int>(vs));
      } else {
        snprintf(text, sizeof text, "----");
      }
      WriteCduTextAt(unit, text, EndingAt(c + 20, text), row - 1, kGreen, kSmall);
    }
  }
}

// The message box on the title row. A requested code is shown for 75 drawings
// (the page is rebuilt on every pass meanwhile); any key hides it.
void CFMSSystem::DrawVnavMessageBox(FMCUnitType& unit) {
  const int u = UnitIndex(unit);
  CduUnitState& s = cduState[u];
  // The request is moved into vnavPageMessage and cleared, so it is taken once. A new request
  // during a display replaces the old text and starts the count again.
  if (vnavMessage[u] != 0) {
    vnavPageMessage[u] = vnavMessage[u];
    vnavMessage[u] = 0;
    s.vnav_advisory_timer = kMessageShownDraws;
    unit.interfce.redraw = 1;
  }
  // Clearing the code here also ends the blinking of the target V/S, which goes by
  // vnavPageMessage.
  if (s.vnav_advisory_timer <= 0) {
    s.vnav_advisory_timer = 0;
    vnavPageMessage[u] = 0;
    return;
  }
  --s.vnav_advisory_timer;
  // Set before the test for 0, so one more drawing follows the last one. That drawing brings back
  // the title, and on VNAV PATH the "TGT V/S" label, that gave way to the box.
  unit.interfce.redraw = 1;
  if (s.vnav_advisory_timer == 0) {
    vnavPageMessage[u] = 0;
    return;
  }
  // Codes past the table show its last text.
  const char* text = VnavMessageText(vnavPageMessage[u]);
  const int length = static_cast<int>(strlen(text));
  // Centres the text on column 12. Ten characters start at column 7 and end at 16, with the frame
  // at columns 6 and 17.
  const int c = 12 - length / 2;
  // The frame needs a column on either side within 0 to 23, so up to 22 characters fit. A longer
  // text is not drawn, though its count still runs down.
  if (c - 1 < 0 || c - 1 > 23 || c + length > 23) return;
  // The title lies under the box, so the area is blanked before the text goes in.
  BlankCduArea(unit, static_cast<uint8_t>(c - 1), 0, static_cast<uint8_t>(length + 2), 1);
  WriteCduTextAt(unit, text, c, 0, kGreen, kLarge);
  const auto left = static_cast<uint8_t>(c - 1);
  const auto right = static_cast<uint8_t>(c + length);
  // Three sides are drawn, left, bottom and right; the top edge of the screen closes the box.
  AddCduLine(unit, left, 0, left, 1, kGreen);
  AddCduLine(unit, left, 1, right, 1, kGreen);
  AddCduLine(unit, right, 1, right, 0, kGreen);
}

// The line of the point being chosen on VWPT SEL: "#" and the field for
// the candidate's number, selected.
void CFMSSystem::MarkVwptChoice(FMCUnitType& unit, uint8_t index, uint8_t row, uint16_t id) {
  // The "#" takes the column where the point's name would start, and the two digits follow it.
  // Making the field active lets the pilot type the number at once.
  WriteCduText(unit, "#", 3, row, kWhite, kLarge);
  SetLineSelectField(unit, index, 4, 4, row, 2, id, -1);
  unit.coursors.active_field = index;
}

// The four further points of a VNAV PATH sub-page from 2 on: label, point
// line and, on VNAV PATH itself, the altitude field of the row. VWPT SEL
// shows the same lines with the point being chosen marked "#".
void CFMSSystem::DrawVnavFurtherLines(FMCUnitType& unit, int sub_page, bool for_selection) {
  const CduUnitState& s = cduState[UnitIndex(unit)];
  // Sub-page 2 starts at point 0 and sub-page 3 at point 4, so sub-page 3 shows "+5" to "+8" on
  // rows 2, 4, 6 and 8.
  const int first = 4 * (sub_page - 2);
  char text[cdu_format::kTextSize];
  for (int k = first; k <= first + 3 && k < tFMS_vnav_type::kFurtherPoints; ++k) {
    // A sub-page below 2 gives negative indices, which must not reach the points array.
    if (k < 0) continue;
    const int j = k - first;
    const int row = 2 * j + 2;
    snprintf(text, sizeof text, "+%d", k + 1);
    WriteCduTextAt(unit, text, 0, row, kWhite, kSmall);
    if (!for_selection) {
      WriteVnavPointLine(unit, 3, row, unit.vnav.points[k], false);
      // The field index, 6 to 9, repeats on each sub-page, while the id carries the point's number
      // k and so tells the points of different sub-pages apart.
      SetLineSelectField(unit, static_cast<uint8_t>(j + 6), 4, 19, static_cast<uint8_t>(row), 5,
                         static_cast<uint16_t>(kFieldPointAltitude + k), -1);
    } else if (k == s.vwpt_select_slot) {
      MarkVwptChoice(unit, static_cast<uint8_t>(j + 1), static_cast<uint8_t>(row),
                     static_cast<uint16_t>(20000 + s.vwpt_select_slot));
    } else {
      WriteVnavPointLine(unit, 3, row, unit.vnav.points[k], true);
    }
  }
}

// The field of an entry step on the point line at row, made the active
// one: the offset (3 digits, "-" before it until PLUSMINUS) or the altitude
// (5 digits, marked "X").
void CFMSSystem::DeclareVnavStepField(FMCUnitType& unit, uint8_t index, uint8_t row, bool altitude, uint16_t id) {
  // The columns are those of WriteVnavPointLine for a line at column 3: mark at 18 and digits from
  // 19, or offset from 13 with its sign at 12. The callers draw the line first, so the field goes
  // on top of it.
  if (altitude) {
    WriteCduText(unit, "X", 18, row, kGreen, kLarge);
    SetLineSelectField(unit, index, 4, 19, row, 5, id, -1);
  } else {
    if (!cduState[UnitIndex(unit)].vnav_offset_sign) WriteCduText(unit, "-", 12, row, kGreen, kLarge);
    SetLineSelectField(unit, index, 4, 13, row, 3, id, -1);
  }
  unit.coursors.active_field = index;
}

// A page title with "sub-page/count" from number_column.
void CFMSSystem::WritePageTitle(FMCUnitType& unit, const char* title, uint8_t column, uint8_t number_column) {
  const FMCEventStateType& e = unit.eventState;
  char text[cdu_format::kTextSize];
  WriteCduText(unit, title, column, 0, kGreen, kLarge);
  // The remainder keeps each number to one character so that the slash and count stay in place;
  // sub-page 12 shows as 2.
  snprintf(text, sizeof text, "%1d", e.sub_page % 10);
  WriteCduText(unit, text, number_column, 0, kGreen, kLarge);
  WriteCduText(unit, "/", static_cast<uint8_t>(number_column + 1), 0, kGreen, kLarge);
  snprintf(text, sizeof text, "%1d", e.sub_page_count % 10);
  WriteCduText(unit, text, static_cast<uint8_t>(number_column + 2), 0, kGreen, kLarge);
}

// Builds the whole page from a blank screen on each call. Sub-page 1 holds the TO and NEXT points
// with the target speed, later ones hold four further points each. The pilot's entry step adds its
// field after the lines are drawn, and the message box comes last because it covers the title row.
void CFMSSystem::DrawVnavPathPage(FMCUnitType& unit, bool first_drawing) {
  const int u = UnitIndex(unit);
  CduUnitState& s = cduState[u];
  FMCEventStateType& e = unit.eventState;
  tFMS_vnav_type& vnav = unit.vnav;
  FMCCoursorsType& fields = unit.coursors;

  e.sub_page_count = 2;
  ClearCduScreen(unit);
  // An entry left half done, or a message requested before the page was opened, must not carry
  // over into this showing.
  if (first_drawing) {
    ForgetLineSelectFields(fields);
    s.vnav_entry_step = 0;
    s.vnav_advisory_timer = 0;
    vnavMessage[u] = 0;
  }

  // Counts the filled points up to the first empty one, so points behind a gap do not add
  // sub-pages. The count leaves room for one more: 3 points give 2 sub-pages, and 4 give 3, the
  // last with an empty line to fill.
  int further = 0;
  while (further < tFMS_vnav_type::kFurtherPoints && vnav.points[further].id != -1) ++further;
  e.sub_page_count = static_cast<uint16_t>(further / 4 + 2);
  // Back from VWPT SEL: the sub-page it was opened from, while it still exists.
  if (s.vwpt_return_sub_page != 0) {
    if (s.vwpt_return_sub_page <= e.sub_page_count) e.sub_page = s.vwpt_return_sub_page;
    // Used once; if it stayed set, each drawing would pull the pilot back to that sub-page.
    s.vwpt_return_sub_page = 0;
  }

  char text[cdu_format::kTextSize];
  WritePageTitle(unit, "VNAV PATH", 5, 15);
  WriteCduText(unit, "m", 19, 0, kGreen, kLarge);
  AddCduLine(unit, 0, 9, 23, 9, kWhite);

  // The tens digit of the step is the line, counted from 1 on the sub-page. An even step is the
  // offset and an odd one the altitude; 0 means no entry is under way.
  const uint8_t step = s.vnav_entry_step;
  if (e.sub_page <= 1) {
    const uint8_t mode = vnav.VNAV_mode;
    if (mode == 1) {
      WriteCduText(unit, "TOD", 2, 3, kGreen, kLarge);
      // Held at 0 once the TO point is nearer than the top of descent distance, so the field never
      // counts into negative miles.
      const double to_tod = std::max(0.0, static_cast<double>(vnav.active_point.distance) - vnav.tod_distance);
      WriteVnavDistance(unit, 9, 3, to_tod);
      const double hours = vnav.time_to_tod;
      // At most 9 hours, because only one column is kept for them. The minutes are split off first
      // and the hours are what remains: 1.75 h is 105 minutes, which leaves 45 and shows "1+45".
      if (Fits(hours, 9.0)) {
        const int minutes = SaturatingCast<int>(hours * 60.0) % 60;
        snprintf(text, sizeof text, "%02d", minutes);
        WriteCduText(unit, text, 13, 3, kGreen, kLarge);
        WriteCduText(unit, "+", 12, 3, kGreen, kLarge);
        snprintf(text, sizeof text, "%1d", SaturatingCast<int>(hours - minutes / 60.0));
        WriteCduText(unit, text, 11, 3, kGreen, kLarge);
      } else {
        WriteCduText(unit, "-+--", 11, 3, kGreen, kLarge);
      }
    } else if (mode >= 2) {
      WriteCduText(unit, "VDEV", 2, 3, kGreen, kLarge);
      const float deviation = vnav.vertical_deviation;
      if (Fits(deviation, kShownLimit)) {
        snprintf(text, sizeof text, "%-d", SaturatingCast<int>(deviation));
      } else {
        snprintf(text, sizeof text, "----");
      }
      WriteCduText(unit, text, 7, 3, kGreen, kLarge);
    }
    // The box's lower edge runs along row 1, so the label stays away while a message is counting
    // down.
    if (s.vnav_advisory_timer == 0) WriteCduText(unit, "TGT V/S", 17, 1, kWhite, kSmall);

    // The sign is fixed text and the digits below are written without one, as the field takes a
    // rate of descent.
    WriteCduText(unit, "-", 19, 2, kGreen, kLarge);
    uint8_t kind = 0;
    GetConstraintAltitude(unit, vnav.active_point, nullptr, &kind);
    const float target = vnav.target_VS;
    // The target shows only when the TO point has an altitude to reach, and only up to 9999, the
    // width of the four-digit field.
    if (target != 0.0f && kind != 0 && Fits(target, 9999.0)) {
      snprintf(text, sizeof text, "%d", SaturatingCast<int>(std::fabs(target)));
      const uint8_t shown = vnavPageMessage[u];
      if (shown == kTargetVsHigh || shown == kTargetVsLow) {
        // Asking for another drawing keeps the counter moving; without it the digits would freeze
        // in one state.
        unit.interfce.redraw = 1;
        ++s.vnav_blink_counter;
        if (s.vnav_blink_counter & kBlinkBit) snprintf(text, sizeof text, "    ");
      }
    } else {
      snprintf(text, sizeof text, "----");
    }
    WriteCduText(unit, text, 20, 2, kGreen, kLarge);

    if (mode == 1) {
      FormatAngle(text, sizeof text, vnav.target_FPA);
      WriteCduText(unit, text, 18, 3, kGreen, kSmall);
    }

    WriteCduText(unit, "FR", 0, 4, kGreen, kSmall);
    WriteCduText(unit, "PPOS", 3, 4, kGreen, kSmall);
    WriteCduText(unit, "TO", 0, 6, kWhite, kSmall);
    WriteVnavPointLine(unit, 3, 6, vnav.active_point, false);
    WriteCduText(unit, "NX", 0, 8, kWhite, kSmall);
    WriteVnavPointLine(unit, 3, 8, vnav.next_point, false);
    // Written over the NX line drawn just before; the trailing spaces cover the name and offset
    // already there.
    if (vnavHoldAtFix[u] && vnav.active_point.id >= 0) WriteCduText(unit, "(HOLD)       ", 3, 8, kGreen, kLarge);

    WriteCduText(unit, "VTOw", 20, 10, kWhite, kLarge);
    WriteCduText(unit, "-", 19, 2, kGreen, kLarge);
    SetLineSelectField(unit, kFieldTargetVs, 4, 20, 2, 4, kFieldTargetVsId, -1);

    // The TO point's offset and altitude take ids 10010 and 10011, the
    // reverse of the later sub-pages; the keys go by the step, not the id.
    if (step == 10 || step == 11 || step == 20 || step == 21) {
      const int line = step / 10;  // 1 TO, 2 NEXT
      DeclareVnavStepField(unit, static_cast<uint8_t>(line + 2), static_cast<uint8_t>(2 * line + 4), step % 2 == 1,
                           static_cast<uint16_t>(10000 + step));
    }
    if (mode != 0) WriteCduText(unit, "qCNCL VNV", 0, 10, kWhite, kLarge);
  } else {
    DrawVnavFurtherLines(unit, e.sub_page, false);
    if (vnav.VNAV_mode != 0) WriteCduText(unit, "qCNCL VNV", 0, 10, kWhite, kLarge);
    // The line counted from 0; step 0 gives -1 and declares nothing. Step 31 gives 2, so the
    // altitude field is field 3 on row 6 with id 10030, and step 30 gives the offset with id
    // 10031.
    const int h = step / 10 - 1;
    if (step != 0 && h >= 0 && h <= 3) {
      const bool altitude = step % 2 == 1;
      DeclareVnavStepField(unit, static_cast<uint8_t>(h + 1), static_cast<uint8_t>(2 * h + 2), altitude,
                           static_cast<uint16_t>(10 * h + (altitude ? 10010 : 10011)));
    }
  }

  DrawVnavMessageBox(unit);
}

// Rebuilt in full on every drawing, so the first one needs no special care. The page only shows
// the default speed and angle and declares no fields of its own.
void CFMSSystem::DrawVnavMenuPage(FMCUnitType& unit, bool) {
  unit.eventState.sub_page_count = 1;
  ClearCduScreen(unit);
  WriteCduText(unit, "VNAV MENU", 7, 0, kGreen, kLarge);
  WriteCduText(unit, "DEFAULTS", 7, 1, kGreen, kSmall);
  WriteCduText(unit, "TGT V/S", 17, 3, kWhite, kSmall);
  WriteCduText(unit, "TGT FPA", 17, 5, kWhite, kSmall);
  char text[cdu_format::kTextSize];
  snprintf(text, sizeof text, "%-d", unit.vnav.default_VS);
  WriteCduTextAt(unit, text, EndingAt(23, text), 4, kGreen, kLarge);
  FormatAngle(text, sizeof text, unit.vnav.default_FPA);
  WriteCduText(unit, text, 18, 6, kGreen, kLarge);
  WriteCduText(unit, "RETURNw", 17, 10, kWhite, kLarge);
}

// Writes into indices, in plan order, the entries after the start index whose leg ends at a point,
// and returns how many. The caller's array must have room for every plan entry.
int CFMSSystem::CollectVwptCandidates(const FMCUnitType& unit, int* indices) const {
  const tFMS_flight_plan& plan = unit.mainFlightPlan;
  const int count = PlanCount(plan);
  // Whatever the start index holds, the candidates lie within the plan.
  const int32_t start = cduState[UnitIndex(unit)].vwpt_start_index;
  // A negative start takes the whole plan and a start of 3 begins at entry 4. A start at or past
  // the end gives an empty list, and testing that first keeps the addition from overflowing.
  const int first = start < 0 ? 0 : start >= count ? count : start + 1;
  int n = 0;
  for (int k = first; k < count; ++k) {
    if (GetLegEndKind(plan.entries[k]) != 0) indices[n++] = k;
  }
  return n;
}

// The left side repeats the VNAV PATH lines of the sub-page the page was opened from, with "#" at
// the slot to be filled. The right side lists nine candidates a sub-page, under the numbers the
// pilot types into that field.
void CFMSSystem::DrawVwptSelPage(FMCUnitType& unit, bool first_drawing) {
  const CduUnitState& s = cduState[UnitIndex(unit)];
  FMCEventStateType& e = unit.eventState;
  FMCCoursorsType& fields = unit.coursors;
  e.sub_page_count = 1;
  ClearCduScreen(unit);
  if (first_drawing) ForgetLineSelectFields(fields);

  int candidates[tFMS_flight_plan::kMaxEntries];
  const int n = CollectVwptCandidates(unit, candidates);
  // A multiple of nine candidates leaves an empty last sub-page.
  e.sub_page_count = static_cast<uint16_t>(n / 9 + 1);

  char text[cdu_format::kTextSize];
  WritePageTitle(unit, "VWPT SEL", 6, 15);
  WriteCduText(unit, "RETURNw", 17, 10, kWhite, kLarge);

  if (s.vwpt_return_sub_page == 1) {
    WriteCduText(unit, "FR", 0, 4, kWhite, kSmall);
    WriteCduText(unit, "PPOS", 3, 4, kGreen, kLarge);
    // The points are held by reference because WriteVnavPointLine may empty one whose entry has
    // left the plan, and that must reach the unit's own point.
    const struct {
      const char* label;
      uint8_t row;
      tFMS_vnav_point& point;
    } lines[] = {{"TO", 6, unit.vnav.active_point}, {"NX", 8, unit.vnav.next_point}};
    // Slot 1 is the TO point and slot 2 the NEXT point; their choice fields are 3 and 4, with ids
    // 10001 and 10002.
    for (int slot = 1; slot <= 2; ++slot) {
      const auto& line = lines[slot - 1];
      WriteCduText(unit, line.label, 0, line.row, kWhite, kSmall);
      if (s.vwpt_select_slot == slot) {
        MarkVwptChoice(unit, static_cast<uint8_t>(slot + 2), line.row, static_cast<uint16_t>(10000 + slot));
      } else {
        WriteVnavPointLine(unit, 3, line.row, line.point, true);
      }
    }
  } else if (s.vwpt_return_sub_page > 1) {
    DrawVnavFurtherLines(unit, s.vwpt_return_sub_page, true);
  }

  const int sub_page = std::max<int>(e.sub_page, 1);
  const int to_index = FindPlanEntry(unit.mainFlightPlan, unit.nav.active_to.id);
  // The numbers run on across sub-pages: with 12 candidates, sub-page 2 takes positions 9 to 11
  // and shows them as 10 to 12 on rows 1 to 3. A sub-page past the end lists nothing.
  for (int p = 9 * (sub_page - 1); p < std::min(n, 9 * sub_page); ++p) {
    const int row = p - 9 * (sub_page - 1) + 1;
    snprintf(text, sizeof text, "%-2d%c", p + 1, candidates[p] == to_index ? '>' : ' ');
    WriteCduText(unit, text, 15, static_cast<uint8_t>(row), kWhite, kSmall);
    WritePlanEntryIdent(unit, unit.mainFlightPlan.entries[candidates[p]], 18, row, kGreen, kSmall);
  }
}

// Fills point with the path from the aircraft's present position to the entry. It returns false
// only when the leg ends at no point. True can still mean that there is no angle or speed, so
// callers must look at angle_valid.
bool CFMSSystem::ComputeVerticalToPoint(FMCUnitType& unit, tFMS_vnav_point& point, const tFMS_waypoint& entry) {
  if (GetLegEndKind(entry) == 0) {
    point.id = -1;  // no point at a leg that does not end at one: the line shows dashes
    return false;
  }
  MakeVnavPoint(unit, point, entry);
  // The default angle is only a filler until one is worked out; with the flag clear the line
  // writers do not show it.
  point.angle_valid = 0;
  point.angle = unit.vnav.default_FPA;

  // The pilot's offset and altitude of a VNAV point at the entry: the TO
  // point's, else the NEXT point's, else the last further point's.
  const tFMS_vnav_type& vnav = unit.vnav;
  const tFMS_vnav_point* known = nullptr;
  if (vnav.active_point.id == entry.id) {
    known = &vnav.active_point;
  } else if (vnav.next_point.id == entry.id) {
    known = &vnav.next_point;
  } else {
    for (const tFMS_vnav_point& p : vnav.points) {
      if (p.id == entry.id) known = &p;
    }
  }
  if (known) {
    // Copied before the altitude is asked for, since GetConstraintAltitude is given this point and
    // the path has to use what the pilot entered.
    point.offset = known->offset;
    point.altitude = known->altitude;
    point.flight_level = known->flight_level;
  }

  uint8_t kind = 0;
  const double altitude = GetConstraintAltitude(unit, point, nullptr, &kind);
  if (kind == 0) return true;

  const FMCSensorDataType& sensors = unit.sensorData;
  // Negative when the constraint lies below the aircraft, which makes the angle and the speed
  // negative for a descent.
  const double dh = altitude - sensors.altitude;
  const double d = GreatCircleDistanceNm(sensors.latitude, sensors.longitude, entry.fix.lat, entry.fix.lon);
  const double length_ft = (d + point.offset + kVerticalToLeadNm) * kFeetPerNm;
  // The small addend keeps a path of zero length from dividing by zero.
  const double angle = std::atan(dh / (length_ft + 0.00001)) * kDegreesPerRadianExact;
  // Ground speed in nm per hour times feet per nm gives feet per hour, and dividing by 60 gives
  // feet per minute. At 120 kt and -3 degrees this comes to about -636.
  const double vs = sensors.groundSpeed * kFeetPerNm * std::sin(angle / kDegreesPerRadianExact) / 60.0;
  if (!std::isfinite(angle) || !std::isfinite(vs)) return true;  // shown without angle and speed
  point.angle = static_cast<float>(angle);
  point.vertical_speed = static_cast<float>(vs);
  point.angle_valid = 1;
  return true;
}

// The one-row form of WriteVnavPointLine, with the speed at the end of the same row and no
// distance or angle. It follows the same rules for an empty point, a lost entry and an offset of
// 0.
void CFMSSystem::WriteVerticalToLine(FMCUnitType& unit, int row, tFMS_vnav_point& point) {
  if (point.id < 0) {
    WriteCduTextAt(unit, "--------", 2, row, kGreen, kLarge);
    WriteCduTextAt(unit, "---", 8, row, kGreen, kLarge);
    WriteCduTextAt(unit, "------", 13, row, kGreen, kLarge);
    return;
  }
  const int index = FindPlanEntryById(unit, point.id);
  if (index < 0) {
    point.id = -1;
    return;
  }
  const tFMS_waypoint& entry = unit.mainFlightPlan.entries[index];
  const uint8_t size = VnavLineSize(entry);
  char text[cdu_format::kTextSize];
  snprintf(text, sizeof text, "%.*s", NavSearchResult::kIdentChars - 1, VnavEntryName(entry));
  WriteCduTextAt(unit, text, 2, row, kGreen, size);
  const int32_t offset = point.offset;
  if (offset != 0) {
    snprintf(text, sizeof text, "%-3d", offset);
    WriteCduTextAt(unit, text, 8, row, kGreen, size);
  } else {
    WriteCduTextAt(unit, "---", 8, row, kGreen, kLarge);
  }

  uint8_t level = 0;
  uint8_t kind = 0;
  const double altitude = GetConstraintAltitude(unit, point, &level, &kind);
  if (kind == 0) {
    WriteCduTextAt(unit, "------", 13, row, kGreen, kLarge);
  } else {
    // The at-or-above and at-or-below marks are the reverse of VNAV PATH's;
    // kept so, as the pages have always shown them.
    const char* mark = kind == kConstraintAtOrAbove   ? "y"
                       : kind == kConstraintAtOrBelow ? "a"
                       : kind == kConstraintAt        ? "@"
                       : kind == kConstraintPilot     ? "X"
                                                      : "";
    WriteCduTextAt(unit, mark, 12, row, kGreen, size);
    const int feet = SaturatingCast<int>(altitude);
    // Flight level and feet both end at column 17: "FL" at 13 with digits from 15, or up to five
    // digits of feet from 13.
    if (level) {
      snprintf(text, sizeof text, "%03d", feet / 100);
      WriteCduTextAt(unit, text, 15, row, kGreen, size);
      WriteCduTextAt(unit, "FL", 13, row, kGreen, size);
    } else {
      snprintf(text, sizeof text, "%d", feet);
      WriteCduTextAt(unit, text, EndingAt(17, text), row, kGreen, size);
    }
  }

  if (point.angle_valid) {
    const float vs = point.vertical_speed;
    if (vs < 0.0f) {
      // Cut off at -99999, so the text has at most six characters and starts no further left than
      // column 18, just after the altitude.
      snprintf(text, sizeof text, "%-3d", SaturatingCast<int>(std::max<double>(vs, -kShownLimit)));
      WriteCduTextAt(unit, text, EndingAt(23, text), row, kGreen, kSmall);
    } else {
      WriteCduTextAt(unit, "CLIMB", 19, row, kGreen, kSmall);
    }
  }
}

// The list starts at the entry being flown to; when that is not in the plan it starts at the first
// entry.
int CFMSSystem::VerticalToFirstIndex(const FMCUnitType& unit) const {
  const int to_index = FindPlanEntry(unit.mainFlightPlan, unit.nav.active_to.id);
  return to_index < 0 ? 0 : to_index;
}

void CFMSSystem::DrawVerticalToPage(FMCUnitType& unit, bool first_drawing) {
  FMCEventStateType& e = unit.eventState;
  FMCCoursorsType& fields = unit.coursors;
  ClearCduScreen(unit);
  if (first_drawing) ForgetLineSelectFields(fields);
  e.sub_page_count = 1;

  WriteCduText(unit, "VTO", 0, 2, kWhite, kLarge);
  WriteCduText(unit, "VSR", 20, 2, kWhite, kLarge);
  WriteCduText(unit, "FPM", 20, 3, kWhite, kSmall);
  WriteCduText(unit, "RETURNw", 17, 10, kWhite, kLarge);

  const int count = PlanCount(unit.mainFlightPlan);
  // The start may not pass the end of the plan, or the sub-page count below would come from a
  // negative number.
  const int first = std::min(VerticalToFirstIndex(unit), count);
  e.sub_page_count = static_cast<uint16_t>((count - first) / 6 + 1);
  // Written only after the count is known, because the title prints it. An exact multiple of six
  // entries adds an empty last sub-page.
  WritePageTitle(unit, "VERTICAL TO", 4, 17);
  char text[cdu_format::kTextSize];

  const int sub_page = std::max<int>(e.sub_page, 1);
  for (int k = first; k < count; ++k) {
    const int b = k - first;
    // With sub-page 2, b runs from 6 to 11; entry b = 7 is shown as number 8 on row 5.
    if (b < 6 * (sub_page - 1) || b >= 6 * sub_page) continue;
    const int row = b % 6 + 4;
    snprintf(text, sizeof text, "%d", b + 1);
    WriteCduText(unit, text, 0, static_cast<uint8_t>(row), kWhite, kLarge);
    // Each line gets a fresh point, worked out again on every drawing from the present position
    // and speed. Nothing is written back to the plan or the unit's VNAV points.
    tFMS_vnav_point point{};
    ComputeVerticalToPoint(unit, point, unit.mainFlightPlan.entries[k]);
    WriteVerticalToLine(unit, row, point);
  }

  SetLineSelectField(unit, 1, 4, 6, 2, 2, kFieldVerticalToId, -1);
  // Once a point has been chosen and the number field is no longer active, its name is shown. In
  // the other case the field is made active and "#" invites a number.
  if (unit.vnav.vto_offset && fields.active_field != 1) {
    const int index = FindPlanEntryById(unit, unit.vnav.active_point.id);
    if (index >= 0) {
      snprintf(text, sizeof text, "%.*s", NavSearchResult::kIdentChars - 1,
               VnavEntryName(unit.mainFlightPlan.entries[index]));
      WriteCduText(unit, text, 5, 3, kGreen, kLarge);
    }
  } else {
    fields.active_field = 1;
    WriteCduText(unit, "#", 5, 2, kWhite, kLarge);
    WriteCduText(unit, "        ", 8, 2, kGreen, kLarge);
  }
}

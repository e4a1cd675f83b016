#pragma once
#include <cstddef>
#include <cstdint>

#include "blocks/FMCUnitType.h"

// Texts of the per-leg values the NAV, NAV LEG, direct-to, HOLD and VNAV
// pages show. The page writers of the FMS object (WriteLegRemainingTime,
// WriteVnavAngle, WriteLegCourse, WriteVnavAltitude, WritePlanEntryIdent)
// put them on the screen.

// The NAV page's line-select fields (index = key) and their ids, shared by
// its display and its keys.
namespace cdu_nav {
inline constexpr uint8_t kSxtkField = 4;  // L4
inline constexpr uint16_t kSxtkId = 10007;
inline constexpr uint8_t kHeadingField = 6;  // R1
inline constexpr uint16_t kHeadingId = 10001;
inline constexpr uint8_t kRnpField = 10;  // R5
inline constexpr uint16_t kRnpId = 10005;
inline constexpr uint8_t kApproachActive = 2;  // nav.approach_state: NAV APPR
inline constexpr uint16_t kNavSubPages = 3;
inline constexpr uint16_t kNavApprSubPages = 4;
// NAV APPR (four sub-pages) while an approach is active and heading select
// is off, NAV (three) otherwise; the sub-page number stays across a change.
inline uint16_t NavSubPageCount(const FMCNavType& nav) {
  return nav.hdg_sel_mode == 0 && nav.approach_state == kApproachActive ? kNavApprSubPages : kNavSubPages;
}
}  // namespace cdu_nav

// The navaid type word of an approach's class letter ("LOC", "VOR DME", ...);
// the empty text for a letter not listed. A null out writes nothing.
void FormatNavaidType(char class_letter, char* out, size_t size);

// The VNAV point of a plan entry: point 0, then point 1, then points 2 to 11;
// null when none has the id.
const tFMS_vnav_point* FindVnavPoint(const tFMS_vnav_type& vnav, int32_t entry_id);

// The time to a leg's end as "H+MM" (one hour digit: 10 hours and more keep
// the last digit, a day and more wraps), for the legs that have one; false
// and no text for the others, a time of 0, negative or not finite. A hold
// ended by an altitude shows its time only while it is the active leg.
bool FormatLegRemainingTime(const tFMS_waypoint& entry, int32_t active_to_id, char* out, size_t size);

// The flight-path angle "-3.00" and the degree sign; false when it is not
// finite or longer than "-99.99".
bool FormatVnavAngle(float angle_deg, char* out, size_t size);

// A hold's ident: the recommended navaid, "/H", and "*" when it is flown over.
void FormatHoldIdent(const tFMS_waypoint& entry, char* out, size_t size);

// "%d" (or another one-int format) of a value's truncation when it is finite
// and the text fits width cells; else width dashes. True when the value was
// written.
bool FormatWholeOrDashes(char* out, size_t size, double value, int width, const char* format = "%d");

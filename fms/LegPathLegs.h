#pragma once
#include <cstdint>

#include "fms/LegPathBuilder.h"
#include "fms/LegTypes.h"
#include "framework/GreatCircle.h"

namespace legpath {

// The working state of one BuildLegPath call, shared by the leg families
// (ArcLegs.cpp, CourseHeadingLegs.cpp, FromFixLegs.cpp). Angles in degrees
// are true unless named magnetic.
struct LegBuild {
  FMCUnitType& unit;
  const LegPathInputs& in;
  tFMS_waypoint* previous;  // null: no previous entry
  tFMS_waypoint& entry;
  FMCPathChunk& chunk;           // the new chunk, at chunk_index
  FMCPathChunk& previous_chunk;  // working copy of the chunk before it, written back at the end
  uint16_t chunk_index;
  double mag_var_deg = 0.0;  // variation applied to the entry's magnetic angles
  GeoPosition from_point{};  // where this entry's path starts
  bool previous_start_valid = false;
  bool previous_end_valid = false;
  bool start_valid = false;
  bool end_valid = false;

  // The entry is the leg being flown.
  bool IsActiveLeg() const { return entry.id == unit.nav.active_to.id; }
  // The entry's course (magnetic) as a true course, 0..360.
  double TrueCourse_deg() const;
};

// A course line that ends at no fix of its own (a course-to-fix line before
// the fix, a manual leg after it) is drawn this far; a leg without a start of
// its own gets a stub just long enough to show its direction.
inline constexpr double kCourseLineReach_nm = 500.0;
inline constexpr double kDirectionStub_nm = 0.01;

// A position in a fix record counts when either coordinate is non-zero.
inline bool HasPosition(double lat, double lon) { return lat != 0.0 || lon != 0.0; }
inline bool HasPosition(const NavSearchResult& r) { return HasPosition(r.lat, r.lon); }
inline GeoPosition PositionOf(const NavSearchResult& r) { return {r.lat, r.lon}; }
inline GeoPosition StartOf(const FMCPathChunk& c) { return {c.startLat, c.startLon}; }
inline GeoPosition EndOf(const FMCPathChunk& c) { return {c.endLat, c.endLon}; }
inline void SetStart(FMCPathChunk& c, GeoPosition p) {
  c.startLat = p.lat_rad;
  c.startLon = p.lon_rad;
}
inline void SetEnd(FMCPathChunk& c, GeoPosition p) {
  c.endLat = p.lat_rad;
  c.endLon = p.lon_rad;
}
inline void SetMid(FMCPathChunk& c, GeoPosition p) {
  c.midLat = p.lat_rad;
  c.midLon = p.lon_rad;
}
// Bearing in degrees (0, 360] and distance in nm from a to b.
double BearingDeg(GeoPosition a, GeoPosition b);
double DistanceNm(GeoPosition a, GeoPosition b);

// The chunk's display name: at most 6 characters of text, terminated.
void SetChunkIdent(FMCPathChunk& c, const char* text);
// The fix ident, at most 5 characters.
void SetFixIdent(FMCPathChunk& c, const NavSearchResult& fix);
// Pseudo-waypoint names: "D-%4.1f", "+%4.1f", the altitude, "R-%03d" with the degree sign.
void SetDistanceIdent(FMCPathChunk& c, const char* prefix, double distance_nm);
void SetAltitudeIdent(FMCPathChunk& c, int altitude_ft);
void SetRadialIdent(FMCPathChunk& c, int radial_deg);

// Distance flown on a climb from the present altitude to the entry's
// altitude constraint at the present vertical speed (held at or above
// floor_fpm, by magnitude when use_magnitude) and ground speed (at least
// 120 kt), nm, not yet limited.
double ClimbDistanceNm(const LegBuild& b, double floor_fpm, bool use_magnitude);

void BuildArcLeg(LegBuild& b);
void BuildCourseLeg(LegBuild& b, LegTermination termination);
void BuildHeadingLeg(LegBuild& b, LegTermination termination);
void BuildFromFixLeg(LegBuild& b, LegTermination termination);

}  // namespace legpath

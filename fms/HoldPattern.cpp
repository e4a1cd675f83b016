/*
 * Lays out a racetrack hold as a run of straight and arc chunks in the unit's path array.
 * BuildHoldPattern settles leg length and turn speed, derives the turn radius and corner points
 * from the fix, chooses the entry through SelectHoldEntry and then writes the chunks in flying
 * order through ChunkWriter. HoldBuildState carries the entry, leg length and turn speed to the
 * next build, so rebuilds of a hold need the same one. Points are projected on true courses, while
 * the entry is chosen from magnetic ones.
 */
#include "fms/HoldPattern.h"

#include <cmath>
#include <cstring>

#include "fms/LegTypes.h"
#include "fms/PlanEntries.h"
#include "framework/GreatCircle.h"

namespace {

constexpr uint16_t kLastFirstChunk = FMCNavType::kMaxChunks - 9;  // nine chunks from 191 end at 199
constexpr double kMinSpeed_kt = 120.0;
constexpr double kMaxTurnSpeed_kt = 300.0;
constexpr double kFarHoldLeg_nm = 2.0;        // holds further down the route: fixed geometry
constexpr double kEntryChoiceDistance_nm = 2.0;  // the entry is kept once this close to the active chunk's end
constexpr double kBankAngle_rad = 0.3490658503988659;  // 20 degrees
constexpr double kNmPerFoot = 0.00016457883357315844;
constexpr uint16_t kBothValid = ChunkStartValid | ChunkEndValid;

double FiniteOrZero(double v) { return std::isfinite(v) ? v : 0.0; }

struct ChunkWriter {
  FMCPathChunk* chunks;
  uint16_t index;
  uint32_t ref;

  FMCPathChunk& Straight(GeoPosition from, GeoPosition to, uint16_t flags) {
    FMCPathChunk& c = chunks[index++];
    // Removes what an earlier path left in this slot, such as arc fields or an ident. Arc calls
    // Straight before setting its own fields for this reason.
    std::memset(&c, 0, sizeof c);
    c.type = kChunkStraight;
    c.waypoint = ref;
    c.startLat = from.lat_rad;
    c.startLon = from.lon_rad;
    c.endLat = to.lat_rad;
    c.endLon = to.lon_rad;
    c.flags = flags;
    return c;
  }
  FMCPathChunk& Arc(GeoPosition from, GeoPosition to, GeoPosition mid, GeoPosition centre, double radius_nm,
                    uint16_t flags) {
    FMCPathChunk& c = Straight(from, to, flags);
    c.type = kChunkArc;
    c.midLat = mid.lat_rad;
    c.midLon = mid.lon_rad;
    c.centreLat = centre.lat_rad;
    c.centreLon = centre.lon_rad;
    c.radius = radius_nm;
    return c;
  }
};

}  // namespace

uint8_t SelectHoldEntry(double inbound_course_deg, double arrival_course_deg, int turn_direction) {
  // With d within 180 degrees either way, a left-hand hold gives teardrop 70 degrees, parallel 110
  // and direct 180. The signs mirror for a right-hand hold: a d of 120 means teardrop on the left
  // but parallel on the right.
  const double d = AngleDifference(inbound_course_deg, arrival_course_deg);
  if (turn_direction == 1) {
    if (d >= 110.0) return kHoldEntryTeardrop;
    if (d <= -70.0) return kHoldEntryParallel;
    return kHoldEntryDirect;
  }
  if (d <= -110.0) return kHoldEntryTeardrop;
  if (d >= 70.0) return kHoldEntryParallel;
  return kHoldEntryDirect;
}

uint16_t BuildHoldPattern(FMCUnitType& unit, HoldBuildState& state, const HoldSpeeds& speeds, double fixLat,
                          double fixLon, double inboundCourse, uint8_t turnDirection, double legDistance,
                          double legTime, double approachLat, double approachLon, const tFMS_waypoint* entry,
                          double magVar, uint16_t firstChunk) {
  if (firstChunk > kLastFirstChunk || !entry) return 0;
  FMCNavType& nav = unit.nav;
  // A route file or a page can leave no number in the leg fields.
  legDistance = FiniteOrZero(legDistance);
  legTime = FiniteOrZero(legTime);

  const bool own_hold = entry->id == nav.active_to.id;
  const bool next_entry = entry->id == nav.direct_to_entry_id;
  const int to_chunk = nav.FMCToChunk;
  // The index is range-checked before the flag is read, since FMCToChunk can be -1.
  const bool on_inbound_leg = own_hold && to_chunk >= 0 && to_chunk < FMCNavType::kMaxChunks &&
                              (nav.FMCPathChunks[to_chunk].flags & ChunkHoldLoop) != 0;

  // Leg length and turn speed. The hold being flown keeps its leg length
  // from build to build, and takes the airspeed anew on each inbound leg.
  if (!own_hold) state.holdLegLength = 0.0;
  // Skipped in the turns and outbound leg of the hold being flown once a length is stored, so the
  // racetrack does not change shape under the aircraft as its speed varies.
  if (!own_hold || state.holdLegLength == 0.0 || on_inbound_leg) {
    const double cas_kt = speeds.calibrated_airspeed_kt > kMinSpeed_kt ? speeds.calibrated_airspeed_kt : kMinSpeed_kt;
    // Hours times knots gives nm: one minute (1/60 h) at 180 kt is 3 nm, and at 100 kt the 120 kt
    // floor makes it 2 nm.
    state.holdLegLength = legTime * cas_kt;
    double tas_kt = speeds.true_airspeed_kt > kMinSpeed_kt ? speeds.true_airspeed_kt : kMinSpeed_kt;
    if (tas_kt >= kMaxTurnSpeed_kt) tas_kt = kMaxTurnSpeed_kt;
    state.holdTurnSpeed = tas_kt;
  }
  if (!own_hold && !next_entry) {
    state.holdTurnSpeed = kMinSpeed_kt;
    legDistance = kFarHoldLeg_nm;
  }
  // A given distance wins over the timed length. It is taken before the stored length is cleared
  // below, which makes the hold compute its length afresh once it becomes the active one.
  const double leg_nm = legDistance == 0.0 ? state.holdLegLength : legDistance;
  if (!own_hold) state.holdLegLength = 0.0;

  // Turn size at 20 degrees of bank.
  const double turn_radius_ft =
      std::fabs(state.holdTurnSpeed * state.holdTurnSpeed / (11.26 * std::tan(kBankAngle_rad)));
  // At 180 kt the radius is about 7906 ft, or 1.3 nm.
  const double r = 2.0 * turn_radius_ft * kNmPerFoot / 2.0;

  // Any direction but left is flown as a right-hand hold.
  const bool left = turnDirection == 1;
  // Multiplying the sideways angles by h mirrors the layout, so one set of formulas serves both
  // directions. For a right-hand hold inbound on 360 true, s1 lies east of the fix, s3 south of it
  // and s2 south of s1.
  const double h = left ? -1.0 : 1.0;
  const double g = WrapOnce360(inboundCourse + magVar);  // true inbound course
  const GeoPosition f{fixLat, fixLon};
  const GeoPosition s1 = ProjectPosition(f, g + 90.0 * h, 2.0 * r);
  const GeoPosition s2 = ProjectPosition(s1, g + 180.0, leg_nm);
  const GeoPosition s3 = ProjectPosition(f, g + 180.0, leg_nm);
  // The middle of the first turn lies one radius ahead of the fix and one to the side, hence 45
  // degrees and r times the square root of 2.
  const GeoPosition a1 = ProjectPosition(f, g + 45.0 * h, r * 1.4142136);
  const GeoPosition a2 = ProjectPosition(s3, g + 180.0 - 45.0 * h, r * 1.4142136);
  const GeoPosition c2 = ProjectPosition(s3, g + 90.0 * h, r);
  const GeoPosition c1 = ProjectPosition(c2, g, leg_nm);
  const GeoPosition q1 = ProjectPosition(f, g + 180.0 + 45.0 * h, r * 1.414);
  const GeoPosition q2 = ProjectPosition(s3, g - 90.0 * h, r);
  const GeoPosition q3 = ProjectPosition(s3, g + 180.0, r);

  // The entry, chosen again while the aircraft is still well away from the
  // end of its active chunk.
  const bool far_from_chunk_end = nav.leg_distance_to_go > kEntryChoiceDistance_nm;
  // A hold not yet active is chosen again while more than 2 nm remain, the active one only before
  // chunk 1. Later the entry stays, unless none is stored or a new choice was asked for.
  if ((!own_hold && far_from_chunk_end) || (own_hold && to_chunk < 1 && far_from_chunk_end) || state.holdEntry == 0 ||
      state.holdEntry == HoldBuildState::kChooseAgain) {
    state.holdEntry = 0;
    const GeoPosition p0{approachLat, approachLon};
    const double arrival_deg = WrapOnce360(GreatCircleCourse(p0, f).course_rad * kDegreesPerRadian - magVar);
    state.holdEntry = SelectHoldEntry(inboundCourse, arrival_deg, turnDirection);
  }

  const uint16_t turn_flag = left ? ChunkTurnLeft : ChunkTurnRight;
  const uint16_t opposite_flag = left ? ChunkTurnRight : ChunkTurnLeft;
  ChunkWriter w{nav.FMCPathChunks, firstChunk, PathChunkRefOf(unit, entry)};
  const GeoPosition p0{approachLat, approachLon};
  w.Straight(p0, f, own_hold ? kBothValid : kBothValid | ChunkInPlan);
  if (state.holdEntry == kHoldEntryTeardrop) {
    // The teardrop runs straight from the fix to the far end of the outbound leg, then uses the
    // circuit's own second turn to come back inbound.
    w.Straight(f, s2, kBothValid);
    w.Arc(s2, s3, a2, c2, r, kBothValid | turn_flag);
    w.Straight(s3, f, kBothValid);
  } else if (state.holdEntry == kHoldEntryParallel) {
    // Out on the non-holding side, turned back round S3 against the hold's
    // direction, in to the fix.
    w.Straight(f, q1, kBothValid);
    w.Straight(q1, q2, kBothValid);
    w.Arc(q2, c2, q3, s3, r, kBothValid | opposite_flag);
    w.Straight(c2, f, kBothValid);
  }
  constexpr uint16_t kCircuit = ChunkProcedureTurn | kBothValid | ChunkInPlan;
  w.Arc(f, s1, a1, c1, r, kCircuit | turn_flag);
  w.Straight(s1, s2, kCircuit);
  w.Arc(s2, s3, a2, c2, r, kCircuit | turn_flag);
  // Only this chunk carries ChunkHoldLoop; the next build reads it back to see that the aircraft
  // is on the inbound leg.
  FMCPathChunk& inbound = w.Straight(s3, f, ChunkHoldLoop | ChunkInPlan | kBothValid);
  std::memcpy(inbound.ident, entry->fix.ident, strnlen(entry->fix.ident, 5));

  // Set after the chunks have used the entry, so a choice made for a distant hold is not inherited
  // by the next build.
  if (!own_hold && !next_entry) state.holdEntry = HoldBuildState::kChooseAgain;
  return static_cast<uint16_t>(w.index - firstChunk);
}

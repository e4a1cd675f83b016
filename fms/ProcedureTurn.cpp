#include "fms/ProcedureTurn.h"

#include <cmath>
#include <cstring>

#include "fms/LegTypes.h"
#include "fms/PlanEntries.h"
#include "framework/GreatCircle.h"

namespace {

constexpr uint16_t kChunkCount = 4;
// The pattern keeps one chunk of the list free behind it: the last four it
// may take are 195 to 198.
constexpr uint16_t kLastFirstChunk = FMCNavType::kMaxChunks - kChunkCount - 1;
constexpr double kMinSpeed_kt = 150.0;
constexpr double kTan22_5 = 0.414213562373;
constexpr uint16_t kLegFlags = ChunkProcedureTurn | ChunkInPlan;
constexpr uint8_t kApproachEntry = 3;

double FiniteOrZero(double v) { return std::isfinite(v) ? v : 0.0; }

FMCPathChunk& Clear(FMCPathChunk& c, uint8_t type, uint32_t ref, GeoPosition from, GeoPosition to, uint16_t flags) {
  std::memset(&c, 0, sizeof c);
  c.type = type;
  c.waypoint = ref;
  c.startLat = from.lat_rad;
  c.startLon = from.lon_rad;
  c.endLat = to.lat_rad;
  c.endLon = to.lon_rad;
  c.flags = flags;
  return c;
}

}  // namespace

uint16_t BuildProcedureTurn(FMCUnitType& unit, const tFMS_waypoint* entry, uint16_t firstChunk,
                            double calibrated_airspeed_kt) {
  if (!entry || firstChunk > kLastFirstChunk) return 0;

  // A route file or a situation can leave no number in the entry's fields;
  // such a value counts as 0 rather than spreading into the path.
  const double course_deg = FiniteOrZero(entry->course);
  const double outbound_nm = FiniteOrZero(entry->distance);
  const double var_deg = FiniteOrZero(entry->fix.magVar) * kDegreesPerRadian;
  const double cas_kt = FiniteOrZero(calibrated_airspeed_kt);

  // Any direction but right is flown as a left turn, the flag of the turn
  // back included, so that the arc always turns the way its geometry does.
  const bool right = entry->turn_direction == 2;
  const double s = right ? 1.0 : -1.0;
  double theta = course_deg + 45.0 * s;  // outbound course, magnetic
  if (theta >= 360.0) {
    theta -= 360.0;
  } else if (theta < 0.0) {
    theta += 360.0;
  }

  const GeoPosition f{entry->fix.lat, entry->fix.lon};
  const GeoPosition a = ProjectPosition(f, WrapOnce360(theta + var_deg), outbound_nm);
  // One minute of flight sizes the 45-degree leg and the turn.
  const double o = (cas_kt > kMinSpeed_kt ? cas_kt : kMinSpeed_kt) / 60.0;
  const GeoPosition b = ProjectPosition(a, WrapOnce360(theta - 45.0 * s + var_deg), o);
  const GeoPosition e = ProjectPosition(a, WrapOnce360(theta + var_deg), o);
  const double r = o * kTan22_5;
  const double bisector = WrapOnce360(theta - 22.5 * s + var_deg);
  const GeoPosition c = ProjectPosition(a, bisector, o);
  const GeoPosition m = ProjectPosition(a, bisector, o + r);
  // An approach entry comes back along the outbound leg to its end, where
  // the approach goes on; any other entry comes back to the fix.
  const GeoPosition last_end = entry->entry_kind == kApproachEntry ? a : f;

  FMCPathChunk* const chunks = &unit.nav.FMCPathChunks[firstChunk];
  const uint32_t ref = PathChunkRefOf(unit, entry);
  Clear(chunks[0], kChunkStraight, ref, f, a, kLegFlags);
  Clear(chunks[1], kChunkStraight, ref, a, b, kLegFlags);
  FMCPathChunk& arc = Clear(chunks[2], kChunkArc, ref, b, e,
                            static_cast<uint16_t>((right ? ChunkTurnRight : ChunkTurnLeft) | ChunkInPlan | ChunkFromFix));
  arc.midLat = m.lat_rad;
  arc.midLon = m.lon_rad;
  arc.centreLat = c.lat_rad;
  arc.centreLon = c.lon_rad;
  arc.radius = r;
  std::memcpy(arc.ident, "PRTRN", 5);
  Clear(chunks[3], kChunkStraight, ref, e, last_end, kLegFlags);
  return kChunkCount;
}

#include "fms/LegPathBuilder.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "fms/LegPathLegs.h"
#include "fms/PlanEntries.h"
#include "fms/ProcedureTurn.h"
#include "framework/GreatCircle.h"
#include "framework/Units.h"

using namespace legpath;

namespace {

using units::kTwoPi;
// An arc chunk's course is its start radial turned by this toward the flying
// direction, for the steering's first look at it.
constexpr double kArcCourseOffset_rad = 2.2689280275926285;  // 130 degrees
// A finished arc's length is taken as its chord times this, before the
// predictions measure it properly.
constexpr double kArcLengthFactor = 1.75;

double ToRad(double deg) { return deg / kDegreesPerRadian; }

// The previous leg ended on an intercept (CI, VI) and has no end point yet:
// it ends where its line meets the reciprocal of this entry's course through
// this chunk's end, or at the start of this entry's arc.
void CloseInterceptLeg(LegBuild& b) {
  FMCPathChunk& c = b.chunk;
  tFMS_waypoint& prev = *b.previous;
  const bool heading_prev = LegCodeIs(prev, "VI");
  const GeoPosition a_start = prev.id == b.unit.nav.active_to.id ? b.in.present_position : StartOf(b.previous_chunk);
  const double a_course_rad = heading_prev ? ToRad(prev.course + b.mag_var_deg) + b.in.drift_angle_rad
                                           : ToRad(prev.course + b.mag_var_deg);
  const double drift_deg = b.entry.leg_code[0] == 'V' ? b.in.drift_angle_rad * kDegreesPerRadian : 0.0;
  const double b_course_deg = WrapOnce360(b.entry.course + drift_deg - 180.0 + b.mag_var_deg);

  std::optional<GeoPosition> crossing;
  if (c.type == kChunkArc && HasPosition(c.startLat, c.startLon)) {
    crossing = StartOf(c);
  } else {
    crossing = IntersectRadials(a_start, a_course_rad, EndOf(c), ToRad(b_course_deg));
    if (!crossing) crossing = IntersectRadials(a_start, a_course_rad, EndOf(c), ToRad(b_course_deg + 180.0));
  }
  if (!crossing) return;
  SetStart(c, *crossing);
  SetEnd(b.previous_chunk, *crossing);
  b.start_valid = true;
  b.previous_end_valid = true;
}

// The chunk record is packed, so its flags are taken and given by value.
uint16_t WithFlag(uint16_t flags, uint16_t bit, bool on) {
  return static_cast<uint16_t>(on ? (flags | bit) : (flags & ~bit));
}

}  // namespace

namespace legpath {

double LegBuild::TrueCourse_deg() const { return WrapOnce360(entry.course + mag_var_deg); }

double BearingDeg(GeoPosition a, GeoPosition b) { return GreatCircleCourse(a, b).course_rad * kDegreesPerRadian; }

double DistanceNm(GeoPosition a, GeoPosition b) { return GreatCircleCourse(a, b).distance_rad * kNmPerRadian; }

void SetChunkIdent(FMCPathChunk& c, const char* text) {
  std::memset(c.ident, 0, sizeof c.ident);
  std::strncpy(c.ident, text, sizeof c.ident - 1);
}

void SetFixIdent(FMCPathChunk& c, const NavSearchResult& fix) {
  std::memset(c.ident, 0, sizeof c.ident);
  std::memcpy(c.ident, fix.ident, strnlen(fix.ident, 5));
}

void SetDistanceIdent(FMCPathChunk& c, const char* prefix, double distance_nm) {
  char text[64];
  std::snprintf(text, sizeof text, "%s%4.1f", prefix, distance_nm);
  SetChunkIdent(c, text);
}

void SetAltitudeIdent(FMCPathChunk& c, int altitude_ft) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", altitude_ft);
  SetChunkIdent(c, text);
}

void SetRadialIdent(FMCPathChunk& c, int radial_deg) {
  char text[16];
  std::snprintf(text, sizeof text, "R-%03d\xB0", radial_deg);
  SetChunkIdent(c, text);
}

double ClimbDistanceNm(const LegBuild& b, double floor_fpm, bool use_magnitude) {
  const double vs = use_magnitude ? std::fabs(b.in.vertical_speed_fpm) : b.in.vertical_speed_fpm;
  const double rate_fpm = vs > floor_fpm ? vs : floor_fpm;
  // The tiny term keeps a zero floor from dividing by zero.
  const double time_h = std::fabs((b.entry.altitude - b.in.altitude_ft) / (rate_fpm + 0.000001)) / 60.0;
  const double speed_kt = b.in.ground_speed_kt > 120.0 ? b.in.ground_speed_kt : 120.0;
  return time_h * speed_kt;
}

}  // namespace legpath

CourseCircleCrossing IntersectCourseCircle(GeoPosition start, double course_rad, GeoPosition centre,
                                           double radius_nm) {
  CourseCircleCrossing out;
  const GreatCircleLeg to_centre = GreatCircleCourse(start, centre);
  const double d = to_centre.distance_rad;
  const double a_rel = to_centre.course_rad - course_rad;
  const double r = radius_nm / kNmPerRadian;
  // x is the cosine of the cross-track distance of the centre from the line.
  const double x = std::sqrt(std::cos(d) * std::cos(d) + std::sin(d) * std::sin(d) * std::cos(a_rel) * std::cos(a_rel));
  const double along = std::atan2(std::cos(a_rel) * std::sin(d), std::cos(d));
  if (!(std::cos(r) * std::cos(r) <= x * x) || x == 0.0) return out;
  const double h = std::acos(std::min(1.0, std::cos(r) / x));
  const double course_deg = course_rad * kDegreesPerRadian;
  out.found = true;
  out.far_along_nm = (along + h) * kNmPerRadian;
  out.near_along_nm = (along - h) * kNmPerRadian;
  out.far_point = ProjectPosition(start, course_deg, out.far_along_nm);
  out.near_point = ProjectPosition(start, course_deg, out.near_along_nm);
  return out;
}

uint16_t BuildLegPath(FMCUnitType& unit, const LegPathInputs& in, tFMS_waypoint* previousEntry, tFMS_waypoint* entry,
                      uint16_t chunkIndex, HoldBuildState& hold) {
  if (!entry) return 0;
  // No chunk is ever written past the list.
  if (chunkIndex >= FMCNavType::kMaxChunks) return 0;
  FMCNavType& nav = unit.nav;

  // 1. Entry and previous entry.
  tFMS_waypoint* prev = previousEntry && !LegCodeIs(*previousEntry, "GP") ? previousEntry : nullptr;
  if (prev && std::strncmp(prev->fix.ident, "(PPOS)", sizeof prev->fix.ident) == 0) {
    prev->fix.lat = in.present_position.lat_rad;
    prev->fix.lon = in.present_position.lon_rad;
  }

  FMCPathChunk previous_copy{};
  if (chunkIndex > 0) previous_copy = nav.FMCPathChunks[chunkIndex - 1];
  FMCPathChunk& chunk = nav.FMCPathChunks[chunkIndex];
  LegBuild b{unit, in, prev, *entry, chunk, previous_copy, chunkIndex};
  const double entry_mag_var = entry->fix.magVar;  // a packed field: read by value
  b.mag_var_deg = (entry_mag_var != 0.0 ? entry_mag_var : in.mag_var_rad) * kDegreesPerRadian;
  b.previous_start_valid = (previous_copy.flags & ChunkStartValid) != 0;
  b.previous_end_valid = (previous_copy.flags & ChunkEndValid) != 0;

  // 2. The new chunk; length and course are provisional until the final pass.
  std::memset(&chunk, 0, sizeof chunk);
  chunk.flags = ChunkInPlan;
  chunk.course = ToRad(WrapOnce360(entry->course + b.mag_var_deg));
  chunk.length = entry->distance;
  if (entry->turn_direction == 1) chunk.flags |= ChunkTurnLeft;
  if (entry->turn_direction == 2) chunk.flags |= ChunkTurnRight;
  chunk.type = kChunkStraight;
  chunk.waypoint = PathChunkRefOf(unit, entry);

  // 3. Start point: where the previous entry's path ended.
  b.from_point = in.present_position;
  if (HasPosition(previous_copy.entryEndLat, previous_copy.entryEndLon)) {
    b.from_point = {previous_copy.entryEndLat, previous_copy.entryEndLon};
  }
  if (prev) {
    if (b.previous_end_valid) {
      b.from_point = EndOf(previous_copy);
    } else if (prev->endValid && HasPosition(prev->fix)) {
      b.from_point = PositionOf(prev->fix);
    }
  }
  // The first departure leg after the plan's origin starts where the
  // aircraft stands while it is still on the ground.
  const tFMS_flight_plan& plan = unit.mainFlightPlan;
  if (prev && prev->entry_kind == 4 && entry->entry_kind == 2 && plan.count != 0 && plan.entries[1].id == entry->id &&
      in.weight_on_wheels) {
    b.from_point = in.present_position;
  }
  SetStart(chunk, b.from_point);
  SetEnd(chunk, b.from_point);
  b.start_valid = b.previous_end_valid;
  b.end_valid = false;
  if (!b.previous_end_valid && prev && prev->fix.kind != 0) b.previous_end_valid = true;
  if (entry->navaid.magVar != 0.0) b.mag_var_deg = entry->navaid.magVar * kDegreesPerRadian;

  // 4. The leg's own geometry.
  const auto kind = static_cast<LegPathKind>(GetLegPathKind(entry->leg_code));
  const auto termination = static_cast<LegTermination>(GetLegTerminationKind(entry->leg_code));
  switch (kind) {
    case LegPathKind::InitialFix:
      SetEnd(chunk, PositionOf(entry->fix));
      SetFixIdent(chunk, entry->fix);
      b.start_valid = b.end_valid = true;
      break;
    case LegPathKind::DirectToFix:
      if (b.IsActiveLeg()) SetStart(chunk, in.present_position);
      SetEnd(chunk, PositionOf(entry->fix));
      SetFixIdent(chunk, entry->fix);
      b.start_valid = b.end_valid = true;
      break;
    case LegPathKind::TrackToFix: {
      SetEnd(chunk, PositionOf(entry->fix));
      if (!b.previous_end_valid) {
        SetStart(chunk, EndOf(chunk));
      } else if (HasPosition(entry->fix) && prev) {
        SetStart(chunk, PositionOf(prev->fix));
      }
      b.start_valid = b.end_valid = true;
      SetFixIdent(chunk, entry->fix);
      // The leg's magnetic course and distance, for the pages.
      const GreatCircleLeg leg = GreatCircleCourse(StartOf(chunk), EndOf(chunk));
      if (entry->course == 0.0f) {
        entry->course = static_cast<float>(WrapOnce360(leg.course_rad * kDegreesPerRadian - b.mag_var_deg));
      }
      entry->distance = static_cast<float>(leg.distance_rad * kNmPerRadian);
      break;
    }
    case LegPathKind::Arc:
      BuildArcLeg(b);
      break;
    case LegPathKind::Course:
      BuildCourseLeg(b, termination);
      break;
    case LegPathKind::Heading:
      BuildHeadingLeg(b, termination);
      break;
    case LegPathKind::FromFix:
      BuildFromFixLeg(b, termination);
      break;
    case LegPathKind::Hold:
    case LegPathKind::ProcedureTurn:
      break;
    case LegPathKind::None:
    default:
      // A code not in the table still takes its place in the list; readers skip it.
      chunk.type = kChunkEmpty;
      std::memset(chunk.ident, 0, sizeof chunk.ident);
      chunk.flags &= ~ChunkInPlan;
      b.start_valid = b.end_valid = false;
      SetEnd(chunk, StartOf(chunk));
      break;
  }

  // 5. Common tail: join this chunk to the one before it.
  if (prev && (LegCodeIs(*prev, "CI") || LegCodeIs(*prev, "VI")) && b.end_valid && !b.previous_end_valid) {
    CloseInterceptLeg(b);
  }
  const bool previous_exists = previous_copy.type != kChunkEmpty;
  if (previous_exists && b.start_valid && !b.previous_end_valid) {
    SetEnd(previous_copy, StartOf(chunk));
    b.previous_end_valid = true;
  }
  previous_copy.flags = WithFlag(previous_copy.flags, ChunkStartValid, b.previous_start_valid);
  previous_copy.flags = WithFlag(previous_copy.flags, ChunkEndValid, b.previous_end_valid);
  chunk.flags = WithFlag(chunk.flags, ChunkStartValid, b.start_valid);
  chunk.flags = WithFlag(chunk.flags, ChunkEndValid, b.end_valid);
  if (b.previous_start_valid && b.previous_end_valid) {
    const GreatCircleLeg leg = GreatCircleCourse(StartOf(previous_copy), EndOf(previous_copy));
    previous_copy.length = leg.distance_rad * kNmPerRadian * (previous_copy.type == kChunkArc ? kArcLengthFactor : 1.0);
    previous_copy.course = leg.course_rad;
  }
  if (previous_exists && chunkIndex > 0) nav.FMCPathChunks[chunkIndex - 1] = previous_copy;

  // 6. A hold writes its pattern over the chunk prepared above, entered from
  // where the path before it ends; a pattern that does not fit the list
  // leaves that one chunk. A procedure turn likewise writes its four chunks
  // over the prepared one when they fit.
  uint16_t n = 1;
  if (kind == LegPathKind::Hold) {
    GeoPosition approach = b.from_point;
    if (approach.lat_rad == entry->fix.lat && approach.lon_rad == entry->fix.lon) {
      approach = b.previous_start_valid ? StartOf(previous_copy) : in.present_position;
    }
    const uint16_t written =
        BuildHoldPattern(unit, hold, in.hold_speeds, entry->fix.lat, entry->fix.lon, entry->course,
                         entry->turn_direction, entry->distance, entry->hold_time, approach.lat_rad, approach.lon_rad,
                         entry, b.mag_var_deg, chunkIndex);
    if (written > 0) n = written;
  } else if (kind == LegPathKind::ProcedureTurn) {
    const uint16_t written = BuildProcedureTurn(unit, entry, chunkIndex, in.hold_speeds.calibrated_airspeed_kt);
    if (written > 0) n = written;
  }

  // 7. Final pass over the chunks written.
  FMCPathChunk* const first = &nav.FMCPathChunks[chunkIndex];
  FMCPathChunk& last = first[n - 1];
  const bool end_known = HasPosition(last.endLat, last.endLon);
  for (uint16_t i = 0; i < n; ++i) {
    FMCPathChunk& c = first[i];
    const GreatCircleLeg leg = GreatCircleCourse(StartOf(c), EndOf(c));
    c.length = std::fabs(leg.distance_rad * kNmPerRadian);
    c.course = leg.course_rad < 0.0 ? leg.course_rad + kTwoPi : leg.course_rad;
    if (c.type == kChunkArc) {
      const double start_radial = GreatCircleCourse({c.centreLat, c.centreLon}, StartOf(c)).course_rad;
      c.course = (c.flags & ChunkTurnLeft) ? start_radial - kArcCourseOffset_rad : start_radial + kArcCourseOffset_rad;
    }
  }
  if (end_known) b.from_point = EndOf(last);
  last.entryEndLat = b.from_point.lat_rad;
  last.entryEndLon = b.from_point.lon_rad;
  if (end_known) {
    entry->endLat = b.from_point.lat_rad;
    entry->endLon = b.from_point.lon_rad;
    entry->endValid = 1;
  }
  // The previous entry ends where this entry's path begins.
  if (prev && b.start_valid) {
    prev->endLat = first->startLat;
    prev->endLon = first->startLon;
    prev->endValid = 1;
  }
  if (entry->missed_approach) {
    for (uint16_t i = 0; i < n; ++i) first[i].flags &= ~ChunkInPlan;
  }
  if (entry->fly_over && (last.flags & ChunkInPlan)) {
    last.flags |= ChunkNoAnticipation;
    const size_t at = std::min<size_t>(strnlen(last.ident, sizeof last.ident), 5);
    last.ident[at] = '*';
    last.ident[at + 1] = 0;
  }
  return n;
}

void RebuildPath(FMCUnitType& unit, const LegPathInputs& in, uint8_t reposition_command, PathRebuildState& state) {
  FMCNavType& nav = unit.nav;
  bool due = nav.load_flag != 0;
  nav.load_flag = 0;
  // The key wraps as 32-bit arithmetic does.
  const auto key = static_cast<int32_t>(static_cast<uint32_t>(nav.active_from.id) +
                                        static_cast<uint32_t>(nav.active_to.id) +
                                        static_cast<uint32_t>(nav.direct_to_entry_id));
  if (key != state.lastPathKey) {
    due = true;
    state.lastPathKey = key;
  }
  if (unit.mainFlightPlan.changed) due = true;
  // A reposition is waited out: the path is rebuilt when it ends.
  if (reposition_command != state.lastRepositionCommand) {
    if (reposition_command == 0) due = true;
    state.lastRepositionCommand = reposition_command;
  }
  if (!due) return;

  nav.FMCPathChunksCount = 0;
  if (nav.active_to.entry_kind == 0 || LegCodeIs(nav.active_to, "GP")) return;
  uint16_t count = BuildLegPath(unit, in, &nav.active_from, &nav.active_to, 0, state.hold);

  tFMS_flight_plan& plan = unit.mainFlightPlan;
  const int next = FindPlanEntry(plan, nav.direct_to_entry_id);
  if (next >= 0) {
    tFMS_waypoint* prev = &nav.active_to;
    for (int i = next; i < PlanCount(plan) && count < FMCNavType::kMaxChunks; ++i) {
      count = static_cast<uint16_t>(count + BuildLegPath(unit, in, prev, &plan.entries[i], count, state.hold));
      prev = &plan.entries[i];
    }
  }
  nav.FMCPathChunksCount = count;

  // The plan's copy of the leg being flown gets the course and distance the
  // track-to-fix geometry filled in.
  const int active = FindPlanEntry(plan, nav.active_to.id);
  if (active >= 0) {
    plan.entries[active].distance = nav.active_to.distance;
    plan.entries[active].course = nav.active_to.course;
  }
  unit.interfce.page_changed = 1;
  state.pathRebuilt = 1;
}

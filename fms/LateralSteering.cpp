#include "fms/LateralSteering.h"

#include <algorithm>
#include <cmath>

#include "blocks/FDESystemData.h"
#include "fms/CFMSSystem.h"
#include "fms/LegTypes.h"
#include "fms/PlanEntries.h"
#include "framework/GreatCircle.h"
#include "framework/SaturatingCast.h"
#include "framework/Units.h"

namespace {

using units::kPi;
using units::kTwoPi;
using units::kRadPerDeg;
using units::kFeetPerNm;
constexpr double kMaxArcRoll_rad = 0.4363323129985824;     // 25 degrees
constexpr double kFeedForwardTrack_rad = 0.6981317007977318;  // 40 degrees
constexpr double kFeedForwardRadial_rad = 0.2617993877991494;  // 15 degrees

double MagneticFromTrue(double true_deg, double mag_var_rad) { return WrapOnce360(true_deg - Deg(mag_var_rad)); }

// An AngleDifference of two radian angles taken in degrees, back in radians.
double DifferenceRad(double a_rad, double b_rad) { return AngleDifference(Deg(a_rad), Deg(b_rad)) * kRadPerDeg; }

}  // namespace

double ComputeSteeringGain(double true_airspeed_kt, double cross_track_nm) {
  const double g = SteeringGainCurve.Evaluate(FiniteOr(true_airspeed_kt, 0.0));
  return std::clamp(20.0 * FiniteOr(cross_track_nm, 0.0) * g, -60.0, 60.0);
}

void SteerStraightChunk(FMCNavType& nav, const FMCPathChunk& chunk, const SteeringInputs& in) {
  const GeoPosition here{in.latitude_rad, in.longitude_rad};
  const GeoPosition end{chunk.endLat, chunk.endLon};
  const GreatCircleLeg to_end = GreatCircleCourse(here, end);
  const double cend_deg = Deg(to_end.course_rad);

  nav.steer_by_bank = 0;
  nav.bearingToGo = MagneticFromTrue(cend_deg, in.mag_var_rad);
  nav.leg_distance_to_go = std::fabs(to_end.distance_rad * kNmPerRadian);

  // Remaining and flown fractions of the chunk; 0 / 0 counts as all remaining.
  const double length = FiniteOr(chunk.length, 0.0);
  double remaining = nav.leg_distance_to_go / length;
  if (std::isnan(remaining)) remaining = 1.0;
  remaining = std::min(remaining, 1.0);
  if (!(remaining > 0.0)) remaining = 0.0;
  const double flown = 1.0 - remaining;

  double track_rad;
  if (flown >= 1.0) {
    track_rad = chunk.course;  // at the end point the chunk's own course holds
  } else if (flown == 0.0 && length == 0.0) {
    track_rad = nav.desired_track * kRadPerDeg;  // a point has no track: keep the last
  } else {
    // The point of the chunk's great circle abeam the aircraft, interpolated
    // on the sphere between the start and the end; the track from it to the
    // end is the desired track there.
    const double l = length / 60.0 * kRadPerDeg;
    const double a = std::sin(remaining * l) / std::sin(l);
    const double b = std::sin(flown * l) / std::sin(l);
    const double x = a * std::cos(chunk.startLat) * std::cos(chunk.startLon) + b * std::cos(chunk.endLat) * std::cos(chunk.endLon);
    const double y = a * std::cos(chunk.startLat) * std::sin(chunk.startLon) + b * std::cos(chunk.endLat) * std::sin(chunk.endLon);
    const double z = a * std::sin(chunk.startLat) + b * std::sin(chunk.endLat);
    const GeoPosition abeam{std::atan2(z, std::sqrt(x * x + y * y)), std::atan2(y, x)};
    track_rad = GreatCircleCourse(abeam, end).course_rad;
  }
  nav.desired_track = FiniteOr(Deg(track_rad), nav.desired_track);
  nav.desiredTrackMagnetic = MagneticFromTrue(nav.desired_track, in.mag_var_rad);

  nav.relativeBearingToGo = AngleDifference(cend_deg, nav.desired_track);
  double offset = nav.relativeBearingToGo;
  if (std::fabs(offset) > 90.0) {
    // The end point is behind: the angle is taken from the reciprocal.
    offset = 180.0 - offset;
    if (offset > 90.0) offset -= 360.0;
    else if (offset < -90.0) offset += 360.0;
  }
  nav.track_angle_error = offset;
  nav.cross_track = std::atan(std::clamp(offset, -89.0, 89.0) * kRadPerDeg) * nav.leg_distance_to_go;
  nav.toFromIndicator = std::fabs(nav.relativeBearingToGo) < 90.0 ? 1.0 : 2.0;
}

void SteerArcChunk(FMCNavType& nav, const FMCPathChunk& chunk, const SteeringInputs& in, double arc_track_gain) {
  const GeoPosition here{in.latitude_rad, in.longitude_rad};
  const GeoPosition end{chunk.endLat, chunk.endLon};
  const GeoPosition centre{chunk.centreLat, chunk.centreLon};
  const double cend_rad = GreatCircleCourse(here, end).course_rad;
  const bool is_left = (chunk.flags & ChunkTurnLeft) != 0;

  nav.bearingToGo = MagneticFromTrue(Deg(cend_rad), in.mag_var_rad);

  const GreatCircleLeg from_centre = GreatCircleCourse(centre, here);
  const double radial_rad = from_centre.course_rad;
  const double centre_nm = from_centre.distance_rad * kNmPerRadian;
  const double end_radial_rad = GreatCircleCourse(centre, end).course_rad;
  const double radius = FiniteOr(chunk.radius, 0.0);
  const double error_nm = centre_nm - radius;  // positive outside the circle

  double remaining_rad = DifferenceRad(end_radial_rad, radial_rad);
  if (is_left) remaining_rad = -remaining_rad;
  if (remaining_rad < 0.0) remaining_rad += kTwoPi;
  else if (remaining_rad > kTwoPi) remaining_rad -= kTwoPi;
  nav.leg_distance_to_go = radius * remaining_rad;

  // The tangent in the direction of flight, turned up to 45 degrees toward
  // the circle when outside it and away from it when inside.
  double offset_deg = 90.0 + std::clamp(35.0 * error_nm, -45.0, 45.0);
  if (is_left) offset_deg = -offset_deg;
  double desired_rad = radial_rad + offset_deg * kRadPerDeg;
  if (desired_rad >= kTwoPi) desired_rad -= kTwoPi;
  else if (desired_rad < 0.0) desired_rad += kTwoPi;

  // The level-turn bank for the present distance from the centre. At the
  // centre itself (or at rest there) the ratio has no value; no bank is fed
  // forward then.
  double bank0 = std::atan(in.true_airspeed_kt * in.true_airspeed_kt / (11.26 * centre_nm * kFeetPerNm));
  if (!std::isfinite(bank0)) bank0 = 0.0;
  if (is_left) bank0 = -bank0;
  const bool feed_forward = std::fabs(DifferenceRad(desired_rad, in.track_rad)) < kFeedForwardTrack_rad &&
                            std::fabs(error_nm) < 0.35 &&
                            !(std::fabs(DifferenceRad(radial_rad, cend_rad)) < kFeedForwardRadial_rad);
  double roll_rad = (feed_forward ? bank0 : 0.0) + DifferenceRad(desired_rad, in.gps_track_rad) * arc_track_gain -
                    std::clamp(0.15 * Deg(in.gps_drift_rad), -5.0, 5.0) * kRadPerDeg;
  roll_rad = std::clamp(roll_rad, -kMaxArcRoll_rad, kMaxArcRoll_rad);
  nav.commanded_bank = Deg(roll_rad);
  nav.steer_by_bank = 1;

  nav.cross_track = (chunk.flags & ChunkTurnRight) ? error_nm : -error_nm;
  nav.desired_track = Deg(in.track_rad);
  nav.desiredTrackMagnetic = MagneticFromTrue(nav.desired_track, in.mag_var_rad);
  nav.track_angle_error = std::clamp(+nav.cross_track, -2.0, 2.0) / 2.0 * 60.0;
  nav.toFromIndicator = 1.0;
}

void ComputeHeadingCommand(FMCNavType& nav, const FMCPathChunk* active_chunk, const SteeringInputs& in) {
  if (nav.hdg_sel_mode) {
    nav.commanded_track = nav.commandedHeading;
    return;
  }
  if (nav.FMCToChunk < 0 || nav.steeringValid == 0.0 || nav.steer_by_bank) return;
  double correction = 0.0;
  if (active_chunk && active_chunk->type == kChunkStraight) {
    const double xtk = nav.approach_state == 2 ? nav.cross_track * 1.5 : nav.cross_track;
    correction = ComputeSteeringGain(in.true_airspeed_kt, xtk);
  }
  double heading = FiniteOr(nav.desiredTrackMagnetic, 0.0) + correction - Deg(in.fde_drift_rad);
  if (heading < 0.0) heading += 360.0;
  else if (heading >= 360.0) heading -= 360.0;
  nav.commanded_track = heading;
  nav.commanded_bank = Deg(in.bank_rad);
}

SteeringInputs CFMSSystem::GatherSteeringInputs(int u) const {
  const FMCSensorDataType& s = block_->FMC[u].sensorData;
  SteeringInputs in;
  in.latitude_rad = FiniteOr(s.latitude, 0.0);
  in.longitude_rad = FiniteOr(s.longitude, 0.0);
  in.track_rad = FiniteOr(s.track, 0.0);
  in.gps_track_rad = FiniteOr(s.GPS_.track, 0.0);
  in.gps_drift_rad = FiniteOr(s.GPS_.driftAngle, 0.0);
  in.true_airspeed_kt = FiniteOr(s.trueAirspeed, 0.0);
  in.bank_rad = FiniteOr(s.bank, 0.0);
  if (fdeData) {
    in.mag_var_rad = FiniteOr(fdeData->flightInstrumentData.magVar_rad, 0.0);
    in.fde_drift_rad = FiniteOr(fdeData->flightInstrumentData.WDA_rad, 0.0);
  }
  return in;
}

// The active chunk when FMCToChunk names one of the chunks built. An index
// past them (a restored or edited record) counts as no chunk at all.
const FMCPathChunk* CFMSSystem::SteeredChunk(int u) const {
  const FMCNavType& nav = block_->FMC[u].nav;
  const int index = ActiveChunk(nav);
  return index >= 0 ? &nav.FMCPathChunks[index] : nullptr;
}

void CFMSSystem::ComputeLateralSteering(int u) {
  if (!block_ || u < 0 || u >= FMCSystemData::kUnits) return;
  FMCNavType& nav = block_->FMC[u].nav;
  steeringOwnVertical[u] = 0;
  // Every second pass, and on the pass after a chunk was sequenced.
  if ((predictionCycle[u] & 1) == 0 && !legChangePending[u]) return;
  legChangePending[u] = 0;
  if (nav.FMCToChunk == -1 && !nav.hdg_sel_mode) return;
  nav.steer_by_bank = 0;

  const FMCPathChunk* chunk = SteeredChunk(u);
  const SteeringInputs in = GatherSteeringInputs(u);
  if (chunk && chunk->type == kChunkStraight) SteerStraightChunk(nav, *chunk, in);
  else if (chunk && chunk->type == kChunkArc) SteerArcChunk(nav, *chunk, in, steeringGain);
  WriteNavSourceOutput(u, chunk);
}

void CFMSSystem::ComputeSteeringCommand(int u) {
  if (!block_ || u < 0 || u >= FMCSystemData::kUnits) return;
  ComputeHeadingCommand(block_->FMC[u].nav, SteeredChunk(u), GatherSteeringInputs(u));
}

void CFMSSystem::ComputeLateralSteering(FMCUnitType& unit) { ComputeLateralSteering(UnitIndex(unit)); }
void CFMSSystem::ComputeSteeringCommand(FMCUnitType& unit) { ComputeSteeringCommand(UnitIndex(unit)); }

#include "systems/FADECControlLaws.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "framework/SaturatingCast.h"

namespace fadec {
namespace {

constexpr double kNhUnderSpeedPct = 59.5;
constexpr double kRatingDetentDgr = 80.0;
constexpr double kRatingDetentHalfWidthDgr = 5.0;
constexpr double kFullTravelDgr = 85.0;
constexpr int16_t kGroundIdleNpRpm = 660;
constexpr int16_t kReducedLandingNpRpm = 850;
constexpr int16_t kMaxNpRpm = 1020;
// Below this propeller speed the governor cannot hold the blade, so it is
// parked at a fixed angle. Once the lever's blade has taken over, it parks
// again only below the under-speed floor: the lever's blade loads the
// propeller more than the parked one, and without the band it fell back
// below 550 rpm at once and was parked again, several times a second.
constexpr int kLowPropRpm = 550;
constexpr int kPropUnderSpeedRpm = 500;
// The torque target rises at most 20 % a second (one pass is 32 ms): the
// speed governor slews the blade about 15 degrees a second, and an engine
// that reached take-off power in a second would spin the propeller far past
// its limit before the blade has taken up the power.
constexpr double kTorqueTargetRisePerPassPct = 20.0 * kPass_s;
constexpr int kTorqueRiseHoldMarginRpm = 10;

double TorqueTarget(double lever_dgr, int8_t rating_pct, const LookupCurve& curve) {
  const double c = curve.Evaluate(lever_dgr);
  if (rating_pct == 0) return c;
  if (std::fabs(lever_dgr - kRatingDetentDgr) < kRatingDetentHalfWidthDgr) return rating_pct;
  if (lever_dgr <= kRatingDetentDgr - kRatingDetentHalfWidthDgr) return rating_pct * c / 100.0;
  // From full travel on the curve alone gives the torque, above any rating.
  return c;
}

}  // namespace

void SelectModesAndReferences(FADEC_engines_type& e, const LookupCurve& trq_target_curve,
                              const LookupCurve& Np_ref_curve, bool is_on_ground, bool& is_blade_parked) {
  const bool was_in_flight_mode = e.int_system_mode == 4;
  e.int_system_mode = 0;
  e.Nh_system_mode = 0;
  e.prop_system_mode = 0;
  e.Nh_USP = 1;
  e.Np_USP = 1;
  e.PL_flight_idle_ref = is_on_ground ? 0.0 : kAirFlightIdleDgr;
  if (e.sensors.Nh < kNhUnderSpeedPct) e.Nh_USP = 0;

  const double pl = e.PL_in_dgr;
  if (e.CL_in_pos == 0) {
    e.blade_ref = std::numbers::pi / 2;  // feathered
    e.Np_USP = 0;
    e.Nh_USP = 0;
  } else if (e.CL_in_pos == 1) {
    e.int_system_mode = 1;
    e.feather_timer = kFeatherPasses;
    e.Np_USP = 0;
    e.blade_ref = std::numbers::pi / 2;
  } else {
    const double effective = std::max(pl, double{e.PL_flight_idle_ref});
    if (effective <= kReverseEndDgr) {
      e.int_system_mode = 2;
      e.Nh_system_mode = 1;
      e.Np_ref = SaturatingCast<int16_t>((kReverseEndDgr - pl) * 10.5 + kGroundIdleNpRpm);
      e.blade_ref = -((kReverseEndDgr - pl) * 1.024 + 6.0) * kDegToRad;
    } else if (effective < kAirFlightIdleDgr) {
      e.int_system_mode = 3;
      e.Nh_system_mode = 1;
      e.Np_ref = kGroundIdleNpRpm;
      e.blade_ref = (pl - 23.0) * 1.571 * kDegToRad;
    } else {
      e.int_system_mode = 4;
      e.Nh_system_mode = 2;
      e.prop_system_mode = 1;
      e.Np_ref = e.reduced_Np_landing ? kReducedLandingNpRpm
                                      : SaturatingCast<int16_t>(Np_ref_curve.Evaluate(e.CL_in_pos));
      if (pl > kFullTravelDgr) e.Np_ref = kMaxNpRpm;
      // Entering flight mode the target rises from the torque the shaft has;
      // it waits while the propeller runs more than 10 rpm over its reference.
      const double rise_from = was_in_flight_mode ? e.trq_target : e.sensors.prop_trq_raw;
      const bool is_over_reference = e.sensors.prop_rpm > e.Np_ref + kTorqueRiseHoldMarginRpm;
      const double rise = is_over_reference ? 0.0 : kTorqueTargetRisePerPassPct;
      e.trq_target = std::min(TorqueTarget(pl, e.engine_rating_procent, trq_target_curve),
                              std::max(rise_from, 0.0) + rise);
      // No lower bound: in the air a lever below flight idle gives a negative
      // reference, as the lever itself asks.
      e.blade_ref = std::min(pl - kAirFlightIdleDgr + 16.5, kReverseEndDgr) * kDegToRad;
    }
  }

  const int mode = e.int_system_mode;
  const int rpm = e.sensors.prop_rpm;
  is_blade_parked = is_blade_parked ? rpm < kLowPropRpm : rpm < kPropUnderSpeedRpm;
  if (is_blade_parked && mode >= 2 && mode <= 4) {
    e.blade_ref = is_on_ground ? 0.0 : 30.0 * kDegToRad;
    e.prop_system_mode = 0;
  }
}

void UpdateUnderSpeedProtection(FADEC_engines_type& e) {
  if (e.feather_timer != 0 || e.CL_in_pos < 2 || e.sensors.prop_rpm < kPropUnderSpeedRpm) e.Np_USP = 0;
  e.feather_timer = e.feather_timer > 0 ? e.feather_timer - 1 : 0;
}

}  // namespace fadec

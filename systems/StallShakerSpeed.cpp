#include "systems/StallShakerSpeed.h"

#include <algorithm>
#include <cmath>

const LookupCurve& StallReferenceCurve(uint8_t flap_angle_dgr) {
  const double flaps = flap_angle_dgr;
  if (flaps < 2.5) return kStallRefFlapsUp;
  if (flaps < 7.5) return kStallRefFlaps5;
  if (flaps < 12.5) return kStallRefFlaps10;
  if (flaps < 22.5) return kStallRefFlaps15;
  if (flaps < 37.0) return kStallRefFlaps35;
  return kStallRefFlapsFull;
}

double ShakerSpeed_kt(uint8_t flap_angle_dgr, double weight_lbs, bool has_ref_speed_increment,
                      double torque1_pct, double torque2_pct) {
  double reference_kt = StallReferenceCurve(flap_angle_dgr).Evaluate(weight_lbs);
  if (has_ref_speed_increment) reference_kt += 20.0;
  // Propeller slipstream over the wing lowers the stall speed with power.
  const double power_credit_kt = std::min(std::fabs(torque1_pct) / 40.0 + std::fabs(torque2_pct) / 40.0, 5.0);
  return reference_kt / 1.23 + 5.0 + 5.0 - power_credit_kt;
}

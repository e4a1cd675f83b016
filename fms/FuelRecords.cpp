/*
 * Turns measured or entered flows into per-source fields and derives total flow, burn, fuel on
 * board and gross weight from plain arguments. No state is held here: the caller keeps each
 * FuelFlowSource and passes it back on the next update.
 */
#include "fms/FuelRecords.h"

#include <algorithm>
#include <cmath>

#include "framework/SaturatingCast.h"

FuelFlowSource StepFuelFlowSource(double measured_pph, bool manual, FuelFlowSource s) {
  measured_pph = FiniteOr(measured_pph, 0.0);  // a missing input reads as no flow
  if (measured_pph > 1.0) {
    s.hold = kFuelFlowHoldUpdates;
  } else if (s.hold != 0) {
    // Counted down before the test below, so a hold of 1 ends now and the field shows -1 in this
    // same update.
    --s.hold;
  }
  if (manual) {
    s.hold = kFuelFlowHoldUpdates;
  } else {
    s.flow_pph = s.hold != 0 ? SaturatingCast<int16_t>(measured_pph) : int16_t{-1};
  }
  return s;
}

int16_t TotalFuelFlow(const FuelFlowSource (&sources)[FMC_fuel_type::kSources]) {
  int32_t total = 0;
  bool any_held = false;
  for (const FuelFlowSource& s : sources) {
    if (s.flow_pph >= 0) total += s.flow_pph;
    any_held = any_held || s.hold != 0;
  }
  if (!any_held) return -1;
  // Two sources at 20000 sum to 40000, which is held to 32767 instead of wrapping negative.
  return static_cast<int16_t>(std::min<int32_t>(total, INT16_MAX));
}

double FuelBurnPerUpdate_lbs(int16_t flow_pph, int32_t n) {
  // Widened first, since 20000 x 200000 would overflow 32 bits.
  const int64_t product = int64_t{flow_pph} * n;
  return static_cast<double>(product) / 3600.0;
}

double FuelOnBoard_lbs(double initial_lbs, double used_lbs) { return std::max(0.0, initial_lbs - used_lbs); }

int32_t GrossWeight_lbs(bool confirmed, int32_t zero_fuel_weight_lbs, double fuel_onboard_lbs) {
  if (!confirmed || zero_fuel_weight_lbs <= 0) return -1;
  return SaturatingCast<int32_t>(std::floor(zero_fuel_weight_lbs + FiniteOr(fuel_onboard_lbs, 0.0) + 0.5));
}

#include "fms/FuelRecords.h"

#include <algorithm>
#include <cmath>

#include "framework/SaturatingCast.h"

void StepFuelFlowSource(double measured_pph, bool manual, uint16_t& hold, int16_t& flow_pph) {
  measured_pph = FiniteOr(measured_pph, 0.0);  // a missing input reads as no flow
  if (measured_pph > 1.0) {
    hold = kFuelFlowHoldUpdates;
  } else if (hold != 0) {
    --hold;
  }
  if (manual) {
    hold = kFuelFlowHoldUpdates;
  } else {
    flow_pph = hold != 0 ? SaturatingCast<int16_t>(measured_pph) : int16_t{-1};
  }
}

int16_t TotalFuelFlow(const int16_t (&flow_pph)[FMC_fuel_type::kSources],
                      const uint16_t (&hold)[FMC_fuel_type::kSources]) {
  int32_t total = 0;
  bool any_held = false;
  for (int s = 0; s < FMC_fuel_type::kSources; ++s) {
    if (flow_pph[s] >= 0) total += flow_pph[s];
    any_held = any_held || hold[s] != 0;
  }
  if (!any_held) return -1;
  return static_cast<int16_t>(std::min<int32_t>(total, INT16_MAX));
}

double FuelBurnPerUpdate_lbs(int16_t flow_pph, int32_t n) {
  const int64_t product = int64_t{flow_pph} * n;
  return static_cast<double>(product) / 3600.0;
}

double FuelOnBoard_lbs(double initial_lbs, const double (&used_lbs)[FMC_fuel_type::kSources]) {
  double used = 0.0;
  for (double u : used_lbs) used += u;
  return std::max(0.0, initial_lbs - used);
}

int32_t GrossWeight_lbs(bool confirmed, int32_t zero_fuel_weight_lbs, double fuel_onboard_lbs) {
  if (!confirmed || zero_fuel_weight_lbs <= 0) return -1;
  return SaturatingCast<int32_t>(std::floor(zero_fuel_weight_lbs + FiniteOr(fuel_onboard_lbs, 0.0) + 0.5));
}

#pragma once
#include <cstdint>

#include "blocks/FMCUnitType.h"

// The arithmetic of the fuel record: flows in pounds per hour, fuel and
// weights in pounds. One update stands for one second of simulated time at
// the rate multiplier N.

// Updates during which a source still counts as flowing after its flow stopped.
inline constexpr uint16_t kFuelFlowHoldUpdates = 180;

// One source's flow field from its measured flow. A measured flow above 1
// (re)starts the hold; an entered flow stays as entered and keeps the source
// present; otherwise the field shows the measured flow while the hold runs,
// then -1.
struct FuelFlowSource {
  uint16_t hold;     // updates left
  int16_t flow_pph;  // the flow field
};
FuelFlowSource StepFuelFlowSource(double measured_pph, bool manual, FuelFlowSource previous);

// Sum of the flows that are 0 or more, -1 when no source is held as flowing.
int16_t TotalFuelFlow(const FuelFlowSource (&sources)[FMC_fuel_type::kSources]);

// Fuel one update burns at this flow. flow x N is a whole number; the
// division keeps the fraction, which at ordinary flows is all there is.
double FuelBurnPerUpdate_lbs(int16_t flow_pph, int32_t n);

// Fuel on board from the fuel at confirmation and the fuel used by all sources; never below 0.
double FuelOnBoard_lbs(double initial_lbs, double used_lbs);

// Zero-fuel weight plus fuel on board, rounded (halves up); -1 until the fuel
// on board is confirmed or without a positive zero-fuel weight.
int32_t GrossWeight_lbs(bool confirmed, int32_t zero_fuel_weight_lbs, double fuel_onboard_lbs);

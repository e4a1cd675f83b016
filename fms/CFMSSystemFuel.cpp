// The fuel record, the gross weight and the take-off and landing record of
// the FMS units, updated once a second.
#include <atomic>
#include <cmath>

#include "blocks/ElectricalSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FuelSystemData.h"
#include "blocks/PSEUSystemData.h"
#include "blocks/StatesSystemData.h"
#include "fms/CFMSSystem.h"
#include "fms/FuelRecords.h"
#include "framework/SaturatingCast.h"
#include "framework/Scheduler.h"

namespace {

// Scheduler passes (8 ms ticks) between updates: the FMS runs every fourth
// tick, so the updates come every 128 ticks, about once a second.
constexpr uint32_t kFuelUpdatePasses = 125;

}  // namespace

// Written by the host connector's thread.
bool CFMSSystem::IsRepositioning() const {
  return fdeData && std::atomic_ref<uint8_t>(fdeData->commendReposition).load(std::memory_order_relaxed) != 0;
}

void CFMSSystem::UpdateFuelRecords(FMCUnitType& unit) {
  const int u = UnitIndex(unit);
  // Measured as a difference, so the update goes on when the count wraps.
  if (PassCounter() - fuelLastUpdate[u] < kFuelUpdatePasses) return;
  fuelLastUpdate[u] = PassCounter();

  UpdateFuelFlows(unit);
  if (IsRepositioning()) return;

  FMC_fuel_type& fuel = unit.fuel;
  if (fuel.fuel_onboard_confirmed) {
    const int32_t n = ClampRateMultiplier(statesData ? statesData->N : 1);
    // Fields of the packed record are copied and assigned, never bound to references.
    double used = 0.0;
    for (int s = 0; s < FMC_fuel_type::kSources; ++s) {
      const int16_t flow = fuel.fuel_flow[s];
      if (flow >= 0) fuel.fuel_used[s] = fuel.fuel_used[s] + FuelBurnPerUpdate_lbs(flow, n);
      used += fuel.fuel_used[s];
    }
    fuel.fuel_onboard_lbs = FiniteOr(FuelOnBoard_lbs(fuel.initial_fuel, used), fuel.fuel_onboard_lbs);
    UpdateGrossWeight(unit);
  }
  UpdateLandingData(unit);
}

void CFMSSystem::UpdateFuelFlows(FMCUnitType& unit) {
  const int u = UnitIndex(unit);
  FMC_fuel_type& fuel = unit.fuel;
  const double measured[FMC_fuel_type::kSources] = {
      fadecData ? fadecData->FADEC_engines[0].sensors.FF : 0.0,
      fadecData ? fadecData->FADEC_engines[1].sensors.FF : 0.0,
      electricalData ? electricalData->APU.runningValue : 0.0,
  };
  FuelFlowSource sources[FMC_fuel_type::kSources];
  for (int s = 0; s < FMC_fuel_type::kSources; ++s) {
    sources[s] = StepFuelFlowSource(measured[s], fuel.flow_manual[s] != 0, {fuelFlowHold[u][s], fuel.fuel_flow[s]});
    fuelFlowHold[u][s] = sources[s].hold;
    fuel.fuel_flow[s] = sources[s].flow_pph;
  }
  fuel.total_fuel_flow = TotalFuelFlow(sources);
}

void CFMSSystem::UpdateGrossWeight(FMCUnitType& unit) {
  FMC_fuel_type& fuel = unit.fuel;
  fuel.gross_weight = GrossWeight_lbs(fuel.fuel_onboard_confirmed != 0, fuel.zero_fuel_weight, fuel.fuel_onboard_lbs);
}

void CFMSSystem::UpdateLandingData(FMCUnitType& unit) {
  const int u = UnitIndex(unit);
  FMC_landingpage_type& record = unit.landingPageData;
  const double gs = FiniteOr(unit.sensorData.groundSpeed, 0.0);
  const bool on_ground = pseuData && pseuData->outputs.WOW != 0;
  const double tanks_kg = fuelData ? FiniteOr(fuelData->systems[0].FuelQuantity_Kgs, 0.0) +
                                         FiniteOr(fuelData->systems[1].FuelQuantity_Kgs, 0.0)
                                   : 0.0;
  const int32_t fuel_lbs = SaturatingCast<int32_t>(tanks_kg * kPoundsPerKilogram);

  if (gs > 100.0 && !on_ground) {
    airborne[u] = 1;
  } else if (gs < 50.0 && on_ground) {
    airborne[u] = 0;
  }

  // A change of the latch is recorded once it has stood for two updates.
  if (airborne[u] && airborneCount[u] < 2) {
    if (++airborneCount[u] == 2) {
      record.landed = 0;
      record.takeoff_fuel = fuel_lbs;
      record.takeoff_time = unit.sensorData.gmtSeconds;
      record.landing_fuel = 0;
      record.landing_time = record.takeoff_time;
    }
  } else if (!airborne[u] && airborneCount[u] > 0) {
    if (--airborneCount[u] == 0) {
      record.landed = 1;
      record.landing_fuel = fuel_lbs;
      record.landing_time = unit.sensorData.gmtSeconds;
    }
  }
}

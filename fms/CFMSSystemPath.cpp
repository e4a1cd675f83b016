/*
 * Snapshots the aircraft's state into a LegPathInputs and passes it, with the unit's own
 * pathState, to the free functions that build the path, whole or leg by leg; both routes gather
 * afresh on every call.
 */
#include <cmath>

#include "blocks/AHRSSystemData.h"
#include "blocks/AirdataSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/PSEUSystemData.h"
#include "fms/CFMSSystem.h"

namespace {

// A value another thread or a loaded situation left as no number reads as 0.
double FiniteOrZero(double v) { return std::isfinite(v) ? v : 0.0; }

}  // namespace

LegPathInputs CFMSSystem::GatherLegPathInputs(const FMCUnitType& unit) const {
  const int u = UnitIndex(unit);
  LegPathInputs in;
  // Each coordinate is checked alone: a NaN latitude with longitude 0.5 gives (0, 0.5).
  in.present_position = {FiniteOrZero(unit.sensorData.latitude), FiniteOrZero(unit.sensorData.longitude)};
  // Without this block, its fields stay as LegPathInputs constructs them.
  if (fdeData) {
    in.mag_var_rad = FiniteOrZero(fdeData->flightInstrumentData.magVar_rad);
    in.drift_angle_rad = FiniteOrZero(fdeData->flightInstrumentData.WDA_rad);
    in.ground_speed_kt = FiniteOrZero(fdeData->GS);
    in.hold_speeds.calibrated_airspeed_kt = FiniteOrZero(fdeData->flightInstrumentData.IAS_kt);
  }
  in.hold_speeds.true_airspeed_kt = FiniteOrZero(unit.sensorData.trueAirspeed);
  if (ahrsRecord[u]) in.vertical_speed_fpm = FiniteOrZero(ahrsRecord[u]->outputs.vSpeed);
  if (airData) in.altitude_ft = FiniteOrZero(airData->ADC[u].outputs.altitude);
  // Without PSEU data the aircraft counts as airborne.
  in.weight_on_wheels = pseuData && pseuData->outputs.WOW != 0;
  return in;
}

void CFMSSystem::RebuildPath(FMCUnitType& unit) {
  const uint8_t reposition = fdeData ? fdeData->commendReposition : 0;
  ::RebuildPath(unit, GatherLegPathInputs(unit), reposition, pathState[UnitIndex(unit)]);
}

uint16_t CFMSSystem::BuildLegPath(FMCUnitType& unit, tFMS_waypoint* previousEntry, tFMS_waypoint* entry,
                                  uint16_t chunkIndex) {
  // The leading :: is needed: inside the class, the member hides the free function of the same
  // name.
  return ::BuildLegPath(unit, GatherLegPathInputs(unit), previousEntry, entry, chunkIndex, pathState[UnitIndex(unit)].hold);
}

#pragma once
#include <cstdint>

#include "blocks/AirSystemData.h"
#include "framework/BlockSystem.h"
#include "systems/air/PackControl.h"

struct AHRSSystemData;
struct AntiiceSystemData;
struct AudioSystemData;
struct CabinSystemData;
struct ElectricalSystemData;
struct FADECSystemData;
struct FDESystemData;
struct PSEUSystemData;

// Bleed air, air conditioning and pressurisation. Every update call steps the
// duct network (two sub-steps, each ending with the cabin indications and the
// outflow valve); every ninth call, the first included, runs the controllers
// before it.
class CAirSystem : public BlockSystem<AirSystemData, GetAirSystemData, ReleaseAirSystemData> {
 public:
  explicit CAirSystem(CProp* registry);
  // The base frees the block and its descriptor table.
  void Update() override;

  // The steps the update runs, callable on their own by tests and benchmarks.
  void StepNetwork();
  void UpdateCabinAltitude();
  void UpdateOutflowValve();
  void UpdateOxygenSupply();

  uint16_t ControllerCounter() const { return controllerCounter; }
  double PreviousCabinMass() const { return previousCabinMass; }
  uint8_t CabinDoorsOpen() const { return cabinDoorsOpen; }

 private:
  // The controllers of the packs, the pressurisation and the bleed valves.
  void ReadControls();
  void UpdatePackControl();
  void UpdateBleedValves();
  void UpdateCoolingFans(bool is_on_ground, bool is_starter_engaged);

  bool HasBlocks() const;

  ElectricalSystemData* electricsData_;
  PSEUSystemData* PSEU_;
  FDESystemData* fdeData_;
  FADECSystemData* FADEC_;
  AntiiceSystemData* Antiice_;
  AHRSSystemData* AHRS_;
  AudioSystemData* Audio_;
  CabinSystemData* Cabin_;

  uint16_t packRunCounter = 0;
  uint16_t recircFanTimer = 0;
  // climbCallCount, groundCallCount, takeoffFieldAltitude, highestAltitude
  // and returnAltitude; the mode itself lives in the block.
  PressurizationSchedule schedule_;
  uint8_t cabinDoorsOpen = 0;
  double previousFlightDeckTemperature = 0;  // [degC]
  double previousCabinTemperature = 0;       // [degC]
  double previousCabinMass = 0;
  uint8_t networkFirstStep = 1;
  uint8_t compartmentsAwaitOutsideTemperature = 1;  // until the first outside temperature
  uint16_t controllerCounter = 0;  // update calls 0..8; the controllers run at 0

  // The flight's altitude and outside air temperature as last taken: a
  // non-finite value from the flight model is not taken.
  double altitude_m_ = 0;
  double outside_air_temperature_degc_ = 0;
  // The logic record as the last update call took it, for the values a
  // situation file may leave non-finite.
  AirLogicType lastLogic_{};
};

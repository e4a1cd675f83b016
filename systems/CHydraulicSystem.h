#pragma once
#include <cstdint>

#include "blocks/HydraulicalSystemData.h"
#include "framework/BlockSystem.h"
#include "systems/FluidNetwork.h"

struct StatesSystemData;
struct FireSystemData;
struct ElectricalSystemData;
struct FADECSystemData;
struct FlightControlsSystemData;
struct FDESystemData;
struct PSEUSystemData;

// The three hydraulic systems N1, N2 and N3 as fluid networks: the pump and
// valve logic of each system, then the networks flow, then the quantity reset
// and the lamps. The flight controls read the actuator nodes' pressures and
// set their return conductances. One pass on every second tick.
class CHydraulicSystem
    : public BlockSystem<HydraulicalSystemData, GetHydraulicalSystemData, ReleaseHydraulicalSystemData> {
 public:
  explicit CHydraulicSystem(CProp* registry);
  void Update() override;

  void UpdateSystem1();
  void UpdateSystem2();
  void UpdateSystem3();
  void FlowSystem1();
  void FlowSystem2();
  void FlowSystem3();
  void ResetQuantities();
  void UpdateLightTest();

 private:
  // Values of other blocks and the own failure bytes, copied at the start of
  // a pass. Doubles that are not finite are not taken: the last finite value
  // stays.
  struct Inputs {
    uint8_t handle_pulled[2];
    double NL_pct[2];
    double prop_rpm[2];
    double oil_press_psi[2];
    uint32_t engine1_FADEC_failure;
    uint8_t WOW;
    uint8_t FlapsInput;
    double FlapsPos_cmd;
    uint8_t ParkBrakeSet;
    double OAT_C;
    HydraulicalSystemFailures failures;  // own bytes, written by the exchange and scripts
  };
  Inputs GatherInputs();

  HydraulicalSystemData& Hyd() { return *block_; }

  StatesSystemData* states_;  // held, not read
  FireSystemData* fire_;
  ElectricalSystemData* electrics_;
  FADECSystemData* fadec_;
  FlightControlsSystemData* flightControls_;
  FDESystemData* fde_;
  PSEUSystemData* pseu_;

  HydraulicalSystemFailures previous_failures_{};
  uint16_t standby_demand_count_ = 0;
  uint32_t dcmp_timer_mark_ = 0;
  uint16_t reset_hold_count_ = 0;

  Inputs in_{};
  FluidNetworkScales scales_;
};

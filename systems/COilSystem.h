#pragma once
#include <cstdint>

#include "blocks/OilSystemData.h"
#include "framework/BlockSystem.h"
#include "systems/FluidNetwork.h"

struct StatesSystemData;
struct FDESystemData;
struct FADECSystemData;
struct PCUSystemData;
struct ElectricalSystemData;

// Node positions in each engine's oil network.
enum OilNode : int {
  kOilMainTank = 0,
  kOilEDP = 1,
  kOilPressRegValve = 2,
  kOilSensor = 3,
  kOilTurbine = 4,
  kOilRGBTank = 5,
  kOilAuxFeatherPump = 6,
  kOilPCUPump = 7,
  kOilPCUValveCoarse = 8,
  kOilPCUValveFine = 9,
  kOilOSGValve = 10,
  kOilPitchActFine = 11,
  kOilPitchActCoarse = 12,
  kOilACGenPump = 13,
  kOilACGenMech = 14,
  kOilLeakage = 15,
};

// Each engine's lubrication and propeller-pitch oil circuit as a fluid
// network: pump drives from the spools and the propeller, the relief valve,
// the propeller control unit's valves, then the network step. One pass on
// every second call, N calls per tick.
class COilSystem : public BlockSystem<OilSystemData, GetOilSystemData, ReleaseOilSystemData> {
 public:
  explicit COilSystem(CProp* registry);
  void Update() override;

 private:
  // One engine's values from other blocks and its failure bytes, copied at
  // the start of a pass.
  struct EngineInputs {
    double NH_pct;
    double NL_pct;
    double prop_rpm;
    int32_t aux_feather_timer;
    double blade_cmd_rad;
    uint8_t OSG_failed;
    uint8_t PCUVALVE_fine_failed;
    uint8_t PCUVALVE_coarse_failed;
  };
  struct Inputs {
    EngineInputs engine[2];
    double OAT_C;
  };

  Inputs GatherInputs() const;
  void UpdateEngineOil(OilSystemComponents& engine, const EngineInputs& in, double OAT_C);
  void FlowNetwork(OilSystemComponents& engine, const FluidNetworkScales& scales);

  StatesSystemData* states_;        // held, not read
  FDESystemData* fde_;
  FADECSystemData* fadec_;
  PCUSystemData* pcu_;
  ElectricalSystemData* electrics_;  // held, not read
  double mixing_scale_ = 5000.0;
  double relaxation_scale_ = 100000.0;
  bool are_temperatures_initialised_ = false;
  double last_OAT_C_ = 0.0;  // the last finite outside air temperature
};

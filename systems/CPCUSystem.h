#pragma once
#include "blocks/PCUSystemData.h"
#include "framework/BlockSystem.h"

struct ElectricalSystemData;
struct FADECSystemData;
struct FADEC_engines_type;
struct OilSystemData;
struct FDESystemData;

// The two propeller control units: each moves its blade toward the engine
// control's blade command at the rate its pitch-actuator oil allows, and
// around them the autofeather, the uptrim of the other engine, the auxiliary
// feather pump, the feather latch and the two ground tests. Runs on the
// critical thread once every fourth offer; timers count its passes.
class CPCUSystem : public BlockSystem<PCUSystemData, GetPCUSystemData, ReleasePCUSystemData> {
 public:
  explicit CPCUSystem(CProp* registry);
  void Update() override;

 private:
  void UpdateUnit(SinglePCUType& u);
  void UpdatePower(SinglePCUType& u);
  void UpdateAutofeather(SinglePCUType& u);
  void UpdateUptrim(SinglePCUType& u);
  void UpdateAuxFeatherPump(SinglePCUType& u);
  void UpdateFeatherLatch(SinglePCUType& u);
  void UpdateBeta(SinglePCUType& u);
  void UpdateAutofeatherTest();
  void UpdateOverspeedTest();

  int Own(const SinglePCUType& u) const { return &u == &block_->PCUs[1] ? 1 : 0; }
  SinglePCUType& OtherUnit(const SinglePCUType& u) { return block_->PCUs[1 - Own(u)]; }
  FADEC_engines_type& OwnEngine(const SinglePCUType& u);
  FADEC_engines_type& OtherEngine(const SinglePCUType& u);

  ElectricalSystemData* electrics_;
  FADECSystemData* fadec_;
  OilSystemData* oil_;
  FDESystemData* fde_;
  bool is_ground_range_lit_[2] = {};  // the lamp's on-off state, apart from its brightness
};

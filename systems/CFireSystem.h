#pragma once
#include "blocks/FireSystemData.h"
#include "framework/BlockSystem.h"
#include "systems/FireProtectionSteps.h"

struct ElectricalSystemData;

// Fire detection and extinguishing for both engines, the APU and the two
// baggage compartments. Each pass takes the breaker states and lamp
// brightness from the electrical block, then runs the steps in order.
class CFireSystem : public BlockSystem<FireSystemData, GetFireSystemData, ReleaseFireSystemData> {
 public:
  explicit CFireSystem(CProp* registry);
  void Update() override;

 private:
  FireInputs GatherInputs() const;
  void UpdateEngineDetection();
  void UpdateBaggageDetection();
  void UpdateEngineExtinguishers();
  void UpdateBaggageExtinguishers();
  void UpdateApuFire();
  void UpdateFloodedStates();
  void UpdateLights();

  const ElectricalSystemData* electricsData_;
  FireCounters counters_;
  FireInputs inputs_;
};

#include "systems/CFireSystem.h"

#include "blocks/ElectricalSystemData.h"

CFireSystem::CFireSystem(CProp* registry)
    : BlockSystem(registry, 32), electricsData_(GetElectricalSystemData(registry)) {
  constructed = 1;
}

FireInputs CFireSystem::GatherInputs() const {
  const electricsCBsType& cb = electricsData_->CBs;
  FireInputs in;
  in.is_engine1_detection_powered = cb.LeftDC[7][10].powered != 0;
  in.is_engine2_detection_powered = cb.RightDC[7][9].powered != 0;
  in.is_apu_detection_powered = cb.RightDC[7][7].powered != 0;
  in.is_smoke_detection_powered = cb.RightDC[5][12].powered != 0;
  in.is_extinguishing_powered = cb.RightDC[2][7].powered != 0;
  in.is_engine_squib_powered = cb.RightDC[2][6].powered != 0;
  in.is_apu_bottle_powered = cb.RightDC[7][15].powered != 0;
  in.advcau_bright = electricsData_->out.advcau_bright;
  in.adv_test = electricsData_->out.adv_test;
  return in;
}

void CFireSystem::Update() {
  if (!block_ || !electricsData_) return;
  inputs_ = GatherInputs();
  UpdateEngineDetection();
  UpdateBaggageDetection();
  UpdateEngineExtinguishers();
  UpdateBaggageExtinguishers();
  UpdateApuFire();
  UpdateFloodedStates();
  UpdateLights();
}

void CFireSystem::UpdateEngineDetection() { StepEngineDetection(*block_, counters_, inputs_); }
void CFireSystem::UpdateBaggageDetection() { StepBaggageDetection(*block_, inputs_); }
void CFireSystem::UpdateEngineExtinguishers() { StepEngineExtinguishers(*block_, inputs_); }
void CFireSystem::UpdateBaggageExtinguishers() { StepBaggageExtinguishers(*block_, counters_, inputs_); }
void CFireSystem::UpdateApuFire() { StepApuFire(*block_, counters_, inputs_); }
void CFireSystem::UpdateFloodedStates() { StepFloodedStates(*block_, counters_); }
void CFireSystem::UpdateLights() { StepFireLights(*block_, inputs_); }

#pragma once
#include <array>
#include <filesystem>
#include <string>

#include "fdm/FG2StageTurboprop.h"
#include "flightdynamics/FGFDMExec.h"
#include "flightdynamics/input_output/FGPropertyManager.h"
#include "flightdynamics/models/FGMassBalance.h"
#include "flightdynamics/models/FGPropulsion.h"
#include "flightdynamics/models/propulsion/FGTank.h"
#include "tests/support/SourcePaths.h"

// The project's aircraft definition as the installation holds it: KVZ2R9.xml
// at the top of aircraft/ (the folder the build stages as the install tree),
// engine and propeller files in aircraft/Engines/.
inline std::filesystem::path InstallFolder() { return std::filesystem::path(SourceDir()) / "aircraft"; }

// The eight values the flight-dynamics bridge publishes to the definition,
// tied read-only as the bridge ties them, at their neutral values.
struct NeutralBridgeInputs {
  static constexpr const char* kNames[8] = {
      "KVZ/WingLiftFactorLeft", "KVZ/WingLiftFactorRight", "KVZ/WingLiftAdditionLeft",      "KVZ/WingLiftAdditionRight",
      "KVZ/WingDragFactorLeft", "KVZ/WingDragFactorRight", "KVZ/EngineYawMomentCorrection", "KVZ/ExternalForce"};
  std::array<double, 8> values{1.0, 1.0, 0.0, 0.0, 1.0, 1.0, 0.0, 0.0};
  double Get(int i) const { return values[static_cast<size_t>(i)]; }

  void Tie(flightdynamics::FGPropertyManager& pm) {
    for (int i = 0; i < 8; ++i) pm.Tie(kNames[i], this, i, &NeutralBridgeInputs::Get);
  }
  void Untie(flightdynamics::FGPropertyManager& pm) {
    for (const char* name : kNames) pm.Untie(name);
  }
};

// Loads KVZ2R9 as the bridge does: aircraft, engine and systems paths all the
// install folder, the model name not appended.
inline bool LoadKVZ2R9(flightdynamics::FGFDMExec& exec) {
  flightdynamics::FG2StageTurboprop::RegisterEngineType();
  return exec.LoadModel(InstallFolder(), InstallFolder(), InstallFolder(), "KVZ2R9", false);
}

// Loading at the maximum take-off weight, 64507 lb: full tanks, crew, five
// cabin zones and both holds (point masses 0..7).
inline void LoadToMTOW(flightdynamics::FGFDMExec& exec) {
  auto* propulsion = exec.GetPropulsion();
  for (int i = 0; i < 2; ++i) propulsion->GetTank(i)->SetContents(5864.0);
  constexpr double kPayload_lbs[8] = {400.0, 2400.0, 2400.0, 2400.0, 2400.0, 2400.0, 1230.0, 1235.0};
  for (int i = 0; i < 8; ++i) exec.GetMassBalance()->SetPointMassWeight(i, kPayload_lbs[i]);
}

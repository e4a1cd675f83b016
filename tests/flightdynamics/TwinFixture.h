#pragma once
#include <filesystem>
#include <string>

#include "flightdynamics/FGFDMExec.h"
#include "flightdynamics/FGState.h"
#include "flightdynamics/initialization/FGInitialCondition.h"
#include "flightdynamics/input_output/FGPropertyManager.h"
#include "tests/flightdynamics/TestEngine.h"
#include "tests/support/SourcePaths.h"

// The test aircraft "TWIN" of tests/fixtures/flightdynamics/twin, loaded with
// the eight "KVZ/..." inputs at the values the bridge starts them with.
inline std::filesystem::path TwinFolder() { return std::filesystem::path(TestFixturesDir()) / "flightdynamics/twin"; }

inline void SetBridgeInputs(flightdynamics::FGPropertyManager& pm) {
  for (const char* name : {"KVZ/WingLiftFactorLeft", "KVZ/WingLiftFactorRight", "KVZ/WingDragFactorLeft",
                           "KVZ/WingDragFactorRight"}) {
    pm.SetDouble(name, 1.0);
  }
  for (const char* name : {"KVZ/WingLiftAdditionLeft", "KVZ/WingLiftAdditionRight", "KVZ/EngineYawMomentCorrection",
                           "KVZ/ExternalForce"}) {
    pm.SetDouble(name, 0.0);
  }
}

inline bool LoadTwin(flightdynamics::FGFDMExec& exec, const std::filesystem::path& folder = TwinFolder()) {
  TestEngine::Register();
  SetBridgeInputs(*exec.GetPropertyManager());
  return exec.LoadModel(folder, folder / "Engines", folder / "Systems", "TWIN", false);
}

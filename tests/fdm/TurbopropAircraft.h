#pragma once
#include <filesystem>
#include <string>

#include "fdm/FG2StageTurboprop.h"
#include "flightdynamics/FGFDMExec.h"
#include "tests/fdm/TestPropeller.h"
#include "tests/support/SourcePaths.h"

// The test aircraft of tests/fixtures/flightdynamics/turboprop: two engines of
// the module's turboprop model on test propellers, engine 0 fed from tank 0.
inline std::filesystem::path TurbopropFolder() {
  return std::filesystem::path(TestFixturesDir()) / "flightdynamics/turboprop";
}

// Loads `model` with its engine files from `engine_folder` (the aircraft's
// Engines/ by default); the test propeller is found in Engines/ either way.
inline bool LoadTurboprop(flightdynamics::FGFDMExec& exec, const std::filesystem::path& engine_folder,
                          const std::string& model = "TPTEST") {
  flightdynamics::FG2StageTurboprop::RegisterEngineType();
  TestPropeller::Register();
  return exec.LoadModel(TurbopropFolder(), engine_folder, TurbopropFolder(), model, false);
}
inline bool LoadTurboprop(flightdynamics::FGFDMExec& exec) { return LoadTurboprop(exec, TurbopropFolder() / "Engines"); }

#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fdm/FG2StageTurboprop.h"
#include "flightdynamics/FGFDMExec.h"
#include "flightdynamics/input_output/FGPropertyManager.h"
#include "flightdynamics/models/FGFCS.h"
#include "flightdynamics/models/FGPropulsion.h"
#include "flightdynamics/models/propulsion/FGTank.h"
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

// Engine 0 of the loaded test aircraft, stepped on its own at 0.008 s.
struct TurbopropEngine : ::testing::Test {
  static constexpr double kDt = 0.008;
  flightdynamics::FGFDMExec exec;
  flightdynamics::FGPropertyManager& pm = *exec.GetPropertyManager();
  flightdynamics::FG2StageTurboprop* engine = nullptr;
  TestPropeller* prop = nullptr;
  flightdynamics::FGTank* tank = nullptr;

  void SetUp() override {
    exec.Setdt(kDt);
    ASSERT_TRUE(LoadTurboprop(exec)) << exec.GetLoadError();
    engine = dynamic_cast<flightdynamics::FG2StageTurboprop*>(exec.GetPropulsion()->GetEngine(0));
    ASSERT_NE(engine, nullptr);
    prop = dynamic_cast<TestPropeller*>(engine->GetThruster());
    ASSERT_NE(prop, nullptr);
    tank = exec.GetPropulsion()->GetTank(0);
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) engine->Calculate();
  }
  void Throttle(double position) { exec.GetFCS()->SetThrottlePos(0, position); }
  // Combustion latched, both spools at their targets.
  void Burning(double nh, double nl) {
    engine->NH = engine->NHfast = nh;
    engine->NL = engine->NLfast = nl;
    engine->Combustion = true;
  }
  void SetFuelFlow(double pph) { pm.SetDouble("propulsion/engine[0]/FF_pph", pph); }
};

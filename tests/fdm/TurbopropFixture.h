#pragma once
#include <gtest/gtest.h>

#include "flightdynamics/input_output/FGPropertyManager.h"
#include "flightdynamics/models/FGFCS.h"
#include "flightdynamics/models/FGPropulsion.h"
#include "flightdynamics/models/propulsion/FGTank.h"
#include "tests/fdm/TurbopropAircraft.h"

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

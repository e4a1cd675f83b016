#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "flightdynamics/FGFDMExec.h"
#include "flightdynamics/input_output/FGPropertyManager.h"
#include "flightdynamics/models/FGFCS.h"
#include "flightdynamics/models/FGPropulsion.h"
#include "flightdynamics/models/propulsion/FGTank.h"
#include "flightdynamics/models/propulsion/FGTurbine.h"
#include "tests/support/SourcePaths.h"

using namespace flightdynamics;

namespace {

// Engine 1 of tests/fixtures/flightdynamics/engines/ENGINES.xml: milthrust
// 4000 lbs, tsfc 0.5, idle N1 30 and N2 60, maxima 100; steps of 0.01 s,
// so the spools move 0.1 % a step.
struct Turbine : ::testing::Test {
  FGFDMExec exec;
  FGPropertyManager& pm = *exec.GetPropertyManager();
  FGTurbine* turbine = nullptr;
  void SetUp() override {
    exec.Setdt(0.01);
    std::filesystem::path folder = std::filesystem::path(TestFixturesDir()) / "flightdynamics/engines";
    ASSERT_TRUE(exec.LoadModel(folder, folder / "Engines", folder, "ENGINES", false)) << exec.GetLoadError();
    turbine = dynamic_cast<FGTurbine*>(exec.GetPropulsion()->GetEngine(1));
    ASSERT_NE(turbine, nullptr);
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) turbine->Calculate();
  }
};

}  // namespace

TEST_F(Turbine, CrankedWithFuelOffItStaysDarkThenLightsAndFollowsTheThrottle) {
  ASSERT_TRUE(pm.SetBool("propulsion/engine[1]/Cutoff", true));
  turbine->SetStarter(true);
  Steps(300);
  EXPECT_NEAR(turbine->GetN2(), FGTurbine::kCrankN2_pct, 1e-9);
  EXPECT_EQ(turbine->GetN1(), 0);
  EXPECT_FALSE(turbine->GetRunning());
  EXPECT_EQ(turbine->GetFuelFlowRate(), 0);

  turbine->SetCutoff(false);
  Steps(1);
  EXPECT_TRUE(turbine->GetRunning());
  turbine->SetStarter(false);
  exec.GetFCS()->SetThrottlePos(1, 0.5);  // targets N1 65, N2 80
  Steps(1000);
  EXPECT_NEAR(pm.GetDouble("propulsion/engine[1]/n1"), 65, 1e-9);
  EXPECT_NEAR(pm.GetDouble("propulsion/engine[1]/n2"), 80, 1e-9);
  EXPECT_NEAR(pm.GetDouble("propulsion/engine[1]/thrust"), 4000 * 0.65 * 0.65, 1e-9);
  EXPECT_NEAR(turbine->GetFuelFlowRate(), 0.5 * 4000 * 0.65 * 0.65, 1e-9);
  EXPECT_LT(exec.GetPropulsion()->GetTank(0)->GetContents(), 400);
}

// The cut-off written through the tree is what the model reads on its next step.
TEST_F(Turbine, CutoffThroughThePropertyTreeStopsItOnTheNextStep) {
  turbine->SetRunning(true);
  exec.GetFCS()->SetThrottlePos(1, 1.0);
  Steps(1000);
  ASSERT_NEAR(turbine->GetN2(), 100, 1e-9);
  ASSERT_TRUE(pm.SetBool("propulsion/engine[1]/Cutoff", true));
  EXPECT_TRUE(turbine->GetCutoff());
  double fuel = exec.GetPropulsion()->GetTank(0)->GetContents();
  Steps(1);
  EXPECT_FALSE(turbine->GetRunning());
  EXPECT_EQ(turbine->GetThrust(), 0);
  EXPECT_EQ(turbine->GetFuelFlowRate(), 0);
  EXPECT_NEAR(turbine->GetN2(), 99.9, 1e-9);
  EXPECT_EQ(exec.GetPropulsion()->GetTank(0)->GetContents(), fuel);
  Steps(1000);
  EXPECT_EQ(turbine->GetN1() + turbine->GetN2(), 0);
  EXPECT_FALSE(pm.SetDouble("propulsion/engine[1]/thrust", 1));  // read only
}

TEST_F(Turbine, ItsFourPropertiesAreUntiedWithIt) {
  const char* const names[] = {"n1", "n2", "thrust", "Cutoff"};
  for (const char* name : names) EXPECT_TRUE(pm.IsTied("propulsion/engine[1]/" + std::string(name))) << name;
  EXPECT_FALSE(exec.LoadModel("NOPE", false));  // drops the loaded aircraft first
  for (const char* name : names) EXPECT_FALSE(pm.IsTied("propulsion/engine[1]/" + std::string(name))) << name;
}

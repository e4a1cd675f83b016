#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "flightdynamics/input_output/FGConsoleCapture.h"
#include "flightdynamics/models/FGFCS.h"
#include "flightdynamics/models/FGMassBalance.h"
#include "flightdynamics/models/FGPropulsion.h"
#include "flightdynamics/models/propulsion/FGEngine.h"
#include "flightdynamics/models/propulsion/FGTank.h"
#include "flightdynamics/models/propulsion/FGTurbine.h"
#include "tests/flightdynamics/TwinFixture.h"

using namespace flightdynamics;

namespace {

struct Engines : ::testing::Test {
  FGFDMExec exec;
  FGPropertyManager& pm = *exec.GetPropertyManager();
  FGPropulsion* prop = nullptr;
  void SetUp() override {
    ASSERT_TRUE(LoadTwin(exec)) << exec.GetLoadError();
    prop = exec.GetPropulsion();
    exec.GetIC()->SetAltitudeASLFtIC(10000);
    exec.GetIC()->SetUBodyFpsIC(300);
    exec.GetState()->Initialize(exec.GetIC());
    exec.Setdt(0.1);
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) exec.Run();
  }
};

}  // namespace

// Each engine drains its own feed tank at its fuel flow, and its thrust acts
// along the thrust line at the thruster: unequal throttles yaw the aircraft.
TEST_F(Engines, ThrustAndFuelFlowFollowEachEnginesThrottle) {
  exec.GetFCS()->SetThrottleCmd(0, 1.0);
  pm.SetDouble("fcs/throttle-cmd-norm[1]", 0.5);
  Steps(36000 / 100);  // 36 s
  // 5000 and 2500 lbs at 0.5 lbs/hr per lb: 2500 and 1250 lbs/hr for 36 s (the first step has thrust too).
  EXPECT_NEAR(prop->GetTank(0)->GetContents(), 2000 - 2500.0 * 36 / 3600, 1e-6);
  EXPECT_NEAR(prop->GetTank(1)->GetContents(), 2000 - 1250.0 * 36 / 3600, 1e-6);
  EXPECT_NEAR(prop->GetEngine(0)->GetFuelUsed(), 25.0, 1e-6);
  EXPECT_DOUBLE_EQ(pm.GetDouble("propulsion/engine[0]/thruster-thrust-lbs"), 5000.0);
  EXPECT_DOUBLE_EQ(prop->GetForces()(1), 7500.0);
  // Left engine (y -160 in) stronger: nose right, positive yawing moment.
  FGColumnVector3 cg = exec.GetMassBalance()->GetXYZcg();
  double expected_n = 5000 * (160 + cg(2)) / 12.0 - 2500 * (160 - cg(2)) / 12.0;
  // (the step used the centre of gravity before its own fuel burn)
  EXPECT_NEAR(prop->GetMoments()(3), expected_n, 1.0);
  EXPECT_TRUE(prop->GetEngine(1)->GetRunning());
  // The burnt fuel left the mass balance.
  EXPECT_NEAR(exec.GetMassBalance()->GetWeight(), 32400 - 37.5, 1e-6);
}

TEST_F(Engines, AnEngineStarvesWhenItsFeedTankRunsDryAndNothingDrainsWhileFrozen) {
  prop->GetTank(0)->SetContents(1.0);
  exec.GetFCS()->SetThrottleCmd(-1, 1.0);
  Steps(20);  // 2500 lbs/hr is 0.069 lbs a step
  EXPECT_DOUBLE_EQ(prop->GetTank(0)->GetContents(), 0.0);
  EXPECT_TRUE(prop->GetEngine(0)->GetStarved());
  EXPECT_DOUBLE_EQ(prop->GetEngine(0)->GetThrust(), 0.0);
  EXPECT_FALSE(prop->GetEngine(1)->GetStarved());

  pm.SetBool("propulsion/fuel_freeze", true);
  double right = prop->GetTank(1)->GetContents();
  Steps(10);
  EXPECT_DOUBLE_EQ(prop->GetTank(1)->GetContents(), right);
}

namespace {

std::filesystem::path EnginesFolder() { return std::filesystem::path(TestFixturesDir()) / "flightdynamics/engines"; }

bool LoadEngines(FGFDMExec& exec, const std::string& model) {
  return exec.LoadModel(EnginesFolder(), EnginesFolder() / "Engines", EnginesFolder(), model, false);
}

}  // namespace

// One engine of each library type: each keyword builds its own engine, in
// document order, sets its family flag and adds a throttle.
TEST(PropulsionLoader, EachKeywordBuildsItsEngineInDocumentOrder) {
  FGFDMExec exec;
  exec.Setdt(0.01);
  ASSERT_TRUE(LoadEngines(exec, "ENGINES")) << exec.GetLoadError();
  FGPropulsion& prop = *exec.GetPropulsion();
  const struct {
    const char* name;
    FGEngine::EngineType type;
    FGPropulsion::EngineFamily family;
  } engines[] = {
      {"Piston", FGEngine::etPiston, FGPropulsion::kPiston},
      {"Turbine", FGEngine::etTurbine, FGPropulsion::kTurbine},
      {"LibraryTurboprop", FGEngine::etTurboprop, FGPropulsion::kTurboprop},
      {"Rocket", FGEngine::etRocket, FGPropulsion::kRocket},
      {"Electric", FGEngine::etElectric, FGPropulsion::kElectric},
  };
  ASSERT_EQ(prop.GetNumEngines(), 5);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(engines[i].name);
    EXPECT_EQ(prop.GetEngine(i)->GetName(), engines[i].name);
    EXPECT_EQ(prop.GetEngine(i)->GetEngineNumber(), i);
    EXPECT_EQ(prop.GetEngine(i)->GetType(), engines[i].type);
    EXPECT_TRUE(prop.HaveFamily(engines[i].family));
    // The thruster keeps the step of the load.
    EXPECT_EQ(prop.GetEngine(i)->GetThruster()->GetdeltaT(), 0.01);
  }
  EXPECT_NE(dynamic_cast<FGTurbine*>(prop.GetEngine(1)), nullptr);
  EXPECT_EQ(exec.GetFCS()->GetNumThrottles(), 5);
  EXPECT_EQ(prop.GetNumTanks(), 2);
  EXPECT_EQ(prop.GetNumFuelTanks(), 1);
  EXPECT_EQ(prop.GetNumOxiTanks(), 1);
  EXPECT_EQ(prop.GetNumSelectedFuelTanks(), 1);
  EXPECT_EQ(prop.GetNumSelectedOxiTanks(), 1);
  EXPECT_DOUBLE_EQ(prop.GetDumpRate(), 300);  // 5 lbs/s
  // The stand-ins give nothing.
  exec.GetFCS()->SetThrottlePos(-1, 1.0);
  exec.Run();
  EXPECT_EQ(prop.GetEngine(0)->GetThrust() + prop.GetEngine(0)->GetFuelFlowRate(), 0.0);
  // Freezing the fuel reaches every engine.
  exec.GetPropertyManager()->SetBool("propulsion/fuel_freeze", true);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(prop.GetEngine(i)->GetFuelFreeze());
}

// The three faults the loader reports itself write their line and nothing
// else of their own, then the load error with file and line; the executive
// loads again at once.
TEST(PropulsionLoader, ItsOwnFaultsWriteTheirLineAndFailTheLoad) {
  const struct {
    const char* model;
    const char* line;
    const char* fault;
  } cases[] = {
      {"NOFILE", "Engine definition did not supply an engine file.",
       "NOFILE.xml:23: <engine> did not supply an engine file"},
      {"UNKNOWN", "Unknown engine type: steam_engine", "Steam.xml:2: unknown engine type \"steam_engine\""},
      {"BADTANK", "Unknown tank type specified.", "BADTANK.xml:28: unknown tank type \"WATER\""},
  };
  FGFDMExec exec;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    FGConsoleCapture console;
    EXPECT_FALSE(LoadEngines(exec, c.model));
    const std::string& error = exec.GetLoadError();
    EXPECT_EQ(error.substr(error.size() - std::string(c.fault).size()), c.fault) << error;
    // NOFILE's tank of no known type comes after the engine: it is never read.
    EXPECT_EQ(console.Lines(), (std::vector<std::string>{c.line, error}));
    EXPECT_EQ(exec.GetPropulsion(), nullptr);
    ASSERT_TRUE(LoadEngines(exec, "ENGINES")) << exec.GetLoadError();
  }
}

#include <gtest/gtest.h>

#include "flightdynamics/models/FGFCS.h"
#include "flightdynamics/models/FGMassBalance.h"
#include "flightdynamics/models/FGPropulsion.h"
#include "flightdynamics/models/propulsion/FGEngine.h"
#include "flightdynamics/models/propulsion/FGTank.h"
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

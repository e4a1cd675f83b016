#include <gtest/gtest.h>

#include "flightdynamics/input_output/FGUnitConverter.h"
#include "flightdynamics/input_output/FGXMLReader.h"
#include <cmath>
#include <filesystem>

#include "flightdynamics/models/FGAerodynamics.h"
#include "flightdynamics/models/FGAircraft.h"
#include "flightdynamics/models/FGPropagate.h"
#include "flightdynamics/models/FGExternalReactions.h"
#include "flightdynamics/models/FGMassBalance.h"
#include "flightdynamics/models/FGPropulsion.h"
#include "flightdynamics/models/propulsion/FGTank.h"
#include "tests/flightdynamics/TwinFixture.h"
#include "tests/support/SourcePaths.h"

using namespace flightdynamics;
namespace fs = std::filesystem;

namespace {

const double kLbsPerSlug = *FGUnitConverter::Convert(1.0, "SLUG", "LBS");

}  // namespace

// Two equal masses 20 ft apart along x and 10 ft apart in height: the
// centre of gravity lies midway and each mass adds m r^2 about it.
TEST(FGMassBalance, PointMassesAddAboutTheCombinedCentreOfGravity) {
  FGFDMExec exec;
  FGMassBalance mb(&exec);
  auto root = FGXMLReader::ReadString(R"(<mass_balance>
      <ixx unit="SLUG*FT2"> 1000 </ixx> <iyy unit="SLUG*FT2"> 1000 </iyy> <izz unit="SLUG*FT2"> 1000 </izz>
      <emptywt unit="SLUG"> 100 </emptywt>
      <location name="CG" unit="IN"> <x> 0 </x> <y> 0 </y> <z> 0 </z> </location>
      <pointmass name="Ballast">
        <weight unit="SLUG"> 100 </weight>
        <location unit="FT"> <x> 20 </x> <y> 0 </y> <z> 10 </z> </location>
      </pointmass>
    </mass_balance>)");
  mb.Load(*root);
  EXPECT_NEAR(mb.GetMass(), 200.0, 1e-9);
  EXPECT_NEAR(mb.GetXYZcg(1), 120.0, 1e-9);
  EXPECT_NEAR(mb.GetXYZcg(3), 60.0, 1e-9);
  const FGMatrix33& J = mb.GetJ();
  EXPECT_NEAR(J(1, 1), 6000.0, 1e-6);    // 1000 + 2 x 100 x 5^2
  EXPECT_NEAR(J(2, 2), 26000.0, 1e-6);   // 1000 + 2 x 100 x (10^2 + 5^2)
  EXPECT_NEAR(J(3, 3), 21000.0, 1e-6);   // 1000 + 2 x 100 x 10^2
  EXPECT_NEAR(J(1, 3), -10000.0, 1e-6);  // -sum m x z, body axes
  EXPECT_NEAR(J(3, 1), -10000.0, 1e-6);
  FGMatrix33 unit = J * mb.GetJinv();
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(unit(i, i), 1.0, 1e-12);
}

TEST(FGMassBalance, WeightAndBalanceFollowPointMassesAndTanksAtRunTime) {
  FGFDMExec exec;
  ASSERT_TRUE(LoadTwin(exec)) << exec.GetLoadError();
  FGMassBalance& mb = *exec.GetMassBalance();
  FGPropertyManager& pm = *exec.GetPropertyManager();
  // Empty 28000 at x 462, crew 400 at x 80, two tanks of 2000 at x 470.
  EXPECT_DOUBLE_EQ(mb.GetWeight(), 32400.0);
  EXPECT_NEAR(mb.GetXYZcg(1), (28000 * 462.0 + 400 * 80.0 + 4000 * 470.0) / 32400, 1e-9);
  EXPECT_NEAR(mb.GetXYZcg(2), 0.0, 1e-9);
  EXPECT_NEAR(mb.GetMass(), 32400 / kLbsPerSlug, 1e-9);
  EXPECT_DOUBLE_EQ(pm.GetDouble("inertia/weight-lbs"), 32400.0);

  // More crew moves the centre of gravity forward; an emptier left tank moves it right.
  pm.SetDouble("inertia/pointmass-weight-lbs[0]", 1400);
  exec.GetPropulsion()->GetTank(0)->SetContents(500);
  exec.Run();
  EXPECT_DOUBLE_EQ(mb.GetWeight(), 28000 + 1400 + 2500.0);
  EXPECT_NEAR(mb.GetXYZcg(1), (28000 * 462.0 + 1400 * 80.0 + 2500 * 470.0) / 31900, 1e-9);
  EXPECT_NEAR(mb.GetXYZcg(2), (500 * -150.0 + 2000 * 150.0) / 31900, 1e-9);
  // The empty weight is settable too (the bridge's instructor setting).
  pm.SetDouble("inertia/empty-weight-lbs", 27000);
  exec.Run();
  EXPECT_DOUBLE_EQ(mb.GetWeight(), 30900.0);
}

TEST(FGTank, ContentsStayWithinTheCapacity) {
  FGFDMExec exec;
  ASSERT_TRUE(LoadTwin(exec));
  FGTank& tank = *exec.GetPropulsion()->GetTank(0);
  FGPropertyManager& pm = *exec.GetPropertyManager();
  pm.SetDouble("propulsion/tank[0]/contents-lbs", 9000);
  EXPECT_DOUBLE_EQ(tank.GetContents(), 5000);
  EXPECT_DOUBLE_EQ(pm.GetDouble("propulsion/tank[0]/pct-full"), 100);
  EXPECT_DOUBLE_EQ(tank.Drain(5200), 200);  // what it could not give
  EXPECT_DOUBLE_EQ(tank.GetContents(), 0);
  EXPECT_DOUBLE_EQ(tank.Fill(5300), 300);
  tank.SetContents(-10);
  EXPECT_DOUBLE_EQ(tank.GetContents(), 0);
}

// External forces: the pushback force takes its magnitude from the bridge's
// "KVZ/ExternalForce" through a function and acts at the nose; the hook has
// no function, so its magnitude is a property of its own, in local axes.
TEST(FGExternalReactions, ForcesActAtTheirLocationInTheirFrame) {
  FGFDMExec exec;
  ASSERT_TRUE(LoadTwin(exec));
  FGPropertyManager& pm = *exec.GetPropertyManager();
  exec.GetIC()->SetAltitudeASLFtIC(5000);
  exec.GetIC()->SetPsiDegIC(90);
  exec.GetIC()->SetThetaDegIC(10);
  exec.GetState()->Initialize(exec.GetIC());
  exec.Setdt(0.0);  // the attitude stays as placed
  pm.SetDouble("KVZ/ExternalForce", 2000);
  pm.SetDouble("external_reactions/hook/magnitude", 500);
  exec.Run();
  FGExternalReactions& ext = *exec.GetExternalReactions();
  FGColumnVector3 cg = exec.GetMassBalance()->GetXYZcg();
  FGColumnVector3 push(2000, 0, 0);
  FGColumnVector3 hook = exec.GetPropagate()->GetTl2b() * FGColumnVector3(0, 0, -500);
  FGColumnVector3 arm = FGMassBalance::StructuralToBody(FGColumnVector3(100, 0, -60), cg);
  FGColumnVector3 hook_arm = FGMassBalance::StructuralToBody(FGColumnVector3(462, 0, 0), cg);
  FGColumnVector3 force = ext.GetForces(), moment = ext.GetMoments();
  FGColumnVector3 expected_moment = CrossProduct(arm, push) + CrossProduct(hook_arm, hook);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_NEAR(force(i), (push + hook)(i), 1e-9) << i;
    EXPECT_NEAR(moment(i), expected_moment(i), 1e-6) << i;
  }
  // Nose up 10 degrees, a pull straight up has a forward body component.
  EXPECT_NEAR(hook(1), 500 * std::sin(10 * 3.14159265358979 / 180), 1e-6);
  // The sum reaches the aircraft's total.
  EXPECT_NEAR(pm.GetDouble("forces/fbx-total-lbs") - exec.GetAerodynamics()->GetForces()(1) -
                  exec.GetPropulsion()->GetForces()(1),
              force(1), 1e-6);
}

// The format writes ixz as -sum x z dm over the structural axes (or as the
// plain sum under negated_crossproduct_inertia="false"); the body-axis
// inertia matrix then holds +ixz off its diagonal. A torque-free body pins the
// sign from its motion:
//  - spun about body x alone, Euler's equations give at once
//    qdot = J13 p^2 / Iyy, pitching up for the +300 of the fixture;
//  - spun about the principal axis of the x-z plane that the documented
//    matrix has, it keeps its rates (with the opposite sign that axis is not
//    principal, and the body wobbles).
TEST(FGMassBalance, TheProductOfInertiaFollowsTheFormatsSignInTheTumblingMotion) {
  const fs::path folder = fs::path(TestFixturesDir()) / "flightdynamics/tumble";
  const double ixx = 1000, iyy = 800, izz = 2000, j13 = 300;
  // Principal axis of [[ixx, j13], [j13, izz]] with the larger moment: the
  // stable spin, since iyy is the smallest moment.
  const double major = 0.5 * (ixx + izz) + std::sqrt(0.25 * (izz - ixx) * (izz - ixx) + j13 * j13);
  const FGColumnVector3 axis = FGColumnVector3(j13, 0.0, major - ixx).Normalized();
  for (const char* model : {"TUMBLE", "TUMBLE_PLAIN"}) {
    SCOPED_TRACE(model);
    FGFDMExec exec;
    ASSERT_TRUE(exec.LoadModel(folder, folder, folder, model, false)) << exec.GetLoadError();
    const FGMatrix33& J = exec.GetMassBalance()->GetJ();
    EXPECT_NEAR(J(1, 3), j13, 1e-9);
    EXPECT_NEAR(J(3, 1), j13, 1e-9);

    const double p = 2.0;
    FGInitialCondition& ic = *exec.GetIC();
    ic.SetAltitudeASLFtIC(30000);
    ic.SetPRadpsIC(p);
    exec.GetState()->Initialize(&ic);
    exec.Setdt(1e-4);
    exec.Run();
    EXPECT_NEAR(exec.GetPropagate()->GetPQRdot(2), j13 * p * p / iyy, 0.01 * j13 * p * p / iyy);

    const FGColumnVector3 spin = axis * 2.0;
    ic.SetPRadpsIC(spin(1));
    ic.SetQRadpsIC(spin(2));
    ic.SetRRadpsIC(spin(3));
    exec.GetState()->Initialize(&ic);
    exec.Setdt(0.008);
    for (int i = 0; i < 1250; ++i) exec.Run();  // 10 s, about three turns
    FGColumnVector3 pqr = exec.GetPropagate()->GetPQR();
    for (int i = 1; i <= 3; ++i) EXPECT_NEAR(pqr(i), spin(i), 1e-6) << i;
  }
}

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "flightdynamics/FGFDMExec.h"
#include "flightdynamics/FGState.h"
#include "flightdynamics/initialization/FGInitialCondition.h"
#include "flightdynamics/input_output/FGGroundCallback.h"
#include "flightdynamics/input_output/FGXMLReader.h"
#include "flightdynamics/models/FGLGear.h"
#include "flightdynamics/models/FGPropagate.h"
#include "tests/support/SourcePaths.h"

using namespace flightdynamics;

namespace {

std::filesystem::path DropFolder() { return std::filesystem::path(TestFixturesDir()) / "flightdynamics/drop"; }

// The distance from the earth's centre to the ground below (0, 0).
double GroundRadius_ft(const FGGroundCallback& ground) {
  FGLocation probe(0.0, 0.0, 2.0e7), contact;
  FGColumnVector3 normal, velocity;
  return 2.0e7 - ground.GetAGLevel(0.0, probe, contact, normal, velocity);
}

}  // namespace

// A block dropped onto a stiff contact point: whatever the damper does on the
// step it first touches, the block never bounces back above where it fell from.
TEST(GroundContact, ADroppedStiffUnitReboundsBelowItsDropHeight) {
  for (double drop_ft : {1.0, 5.0, 20.0}) {
    SCOPED_TRACE(drop_ft);
    FGFDMExec exec;
    ASSERT_TRUE(exec.LoadModel(DropFolder(), DropFolder(), DropFolder(), "DROP", false)) << exec.GetLoadError();
    FGInitialCondition& ic = *exec.GetIC();
    ic.SetAltitudeASLFtIC(1.0 + drop_ft);  // the contact point is 1 ft below the centre of gravity
    exec.GetState()->Initialize(&ic);
    exec.Setdt(0.008);
    bool touched = false;
    double highest_after_ft = -1e9;
    for (int i = 0; i < 1000; ++i) {
      exec.Run();
      double agl = exec.GetPropagate()->GetDistanceAGL() - 1.0;
      if (agl < 0.0) touched = true;
      if (touched) highest_after_ft = std::max(highest_after_ft, agl);
    }
    ASSERT_TRUE(touched);
    EXPECT_LT(highest_after_ft, drop_ft);
  }
}

// One strut pressed into the ground at a given compression and speed: the
// spring (linear, or an oleo's table stiffening toward its end) and the
// damper of its side of the stroke, and never a pull.
TEST(GroundContact, TheStrutUsesItsCompressionOrReboundDampingAndNeverPulls) {
  FGFDMExec exec;
  auto definition = FGXMLReader::ReadString(R"(<ground_reactions>
      <contact type="STRUCTURE" name="LINEAR">
        <location unit="IN"> <x> 0 </x> <y> 0 </y> <z> 0 </z> </location>
        <spring_coeff unit="LBS/FT"> 10000 </spring_coeff>
        <damping_coeff unit="LBS/FT/SEC"> 1000 </damping_coeff>
        <damping_coeff_rebound unit="LBS/FT/SEC"> 3000 </damping_coeff_rebound>
      </contact>
      <contact type="STRUCTURE" name="SQUARE">
        <location unit="IN"> <x> 0 </x> <y> 0 </y> <z> 0 </z> </location>
        <spring_coeff unit="LBS/FT"> 10000 </spring_coeff>
        <damping_coeff unit="LBS/FT/SEC"> 1000 </damping_coeff>
        <damping_coeff_rebound type="SQUARE" unit="LBS/FT2/SEC2"> 500 </damping_coeff_rebound>
      </contact>
      <contact type="STRUCTURE" name="OLEO">
        <location unit="IN"> <x> 0 </x> <y> 0 </y> <z> 0 </z> </location>
        <spring_table>
           0     0
           8  4000
          12 10000
        </spring_table>
        <damping_coeff unit="LBS/FT/SEC"> 1000 </damping_coeff>
      </contact>
      <contact type="STRUCTURE" name="METERED">
        <location unit="IN"> <x> 0 </x> <y> 0 </y> <z> 0 </z> </location>
        <spring_coeff unit="LBS/FT"> 10000 </spring_coeff>
        <damping_coeff type="SQUARE" unit="LBS/FT2/SEC2"> 400 </damping_coeff>
        <damping_coeff_rebound unit="LBS/FT/SEC"> 3000 </damping_coeff_rebound>
        <damping_table>
          0 0.1
          6 1
        </damping_table>
      </contact>
    </ground_reactions>)");
  FGLGear linear(*exec.GetPropertyManager(), *definition->FindElement("contact"), 0);
  FGLGear square(*exec.GetPropertyManager(), *definition->FindNextElement("contact"), 1);
  FGLGear oleo(*exec.GetPropertyManager(), *definition->FindNextElement("contact"), 2);
  FGLGear metered(*exec.GetPropertyManager(), *definition->FindNextElement("contact"), 3);

  const FGGroundCallback& ground = *exec.GetGroundCallback();
  const double ground_radius_ft = GroundRadius_ft(ground);

  struct Row {
    FGLGear* unit;
    double compression_ft, speed_fps, mass_slug;
    bool first_contact;
    double normal_lbs;
    const char* note;
  } rows[] = {
      {&linear, 0.5, 2.0, 0.0, false, 5000 + 1000 * 2.0, "compressing: damping_coeff"},
      {&linear, 0.5, -1.0, 0.0, false, 5000 - 3000 * 1.0, "extending: damping_coeff_rebound"},
      {&linear, 0.5, -2.0, 0.0, false, 0.0, "extending faster than the spring pushes: lets go, never pulls"},
      {&square, 0.5, -2.0, 0.0, false, 5000 - 500 * 4.0, "square-law rebound"},
      {&square, 0.5, 2.0, 0.0, false, 5000 + 1000 * 2.0, "linear compression beside a square-law rebound"},
      {&linear, 0.05, 20.0, 0.0, true, 500 + 1000 * 5.0, "first contact: the speed reaching 0.05 ft in 0.01 s"},
      {&linear, 0.5, 2.0, 1.0, false, 5000 + 1.0 * 2.0 / 0.01, "at most the force that stops 1 slug in a step"},
      {&oleo, 0.5, 0.0, 0.0, false, 3000, "table: 6 in, within the soft first rows"},
      {&oleo, 0.75, 0.0, 0.0, false, 4000 + 6000 * 1.0 / 4.0, "table: 9 in, on the steep end"},
      {&oleo, 1.25, 0.0, 0.0, false, 10000 + 1500 * 3.0, "table: 15 in, past it on its last slope"},
      {&oleo, 0.75, 1.0, 0.0, false, 5500 + 1000, "table spring and the damper"},
      {&metered, 0.05, 5.0, 0.0, false, 500 + 400 * 25.0 * (0.1 + 0.9 * 0.6 / 6.0), "metered: open at the top"},
      {&metered, 0.25, 5.0, 0.0, false, 2500 + 400 * 25.0 * (0.1 + 0.9 * 3.0 / 6.0), "metered: closing"},
      {&metered, 0.75, 5.0, 0.0, false, 7500 + 400 * 25.0, "metered: closed past the last row"},
      {&metered, 0.25, -0.5, 0.0, false, 2500 - 3000 * 0.5, "metered: the rebound as given"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.note);
    FGLGear::Inputs in;
    in.dt = 0.01;
    in.Mass = r.mass_slug;
    in.Location = FGLocation(0.0, 0.0, ground_radius_ft - r.compression_ft);
    in.Tec2l = in.Location.GetTec2l();
    in.UVW = FGColumnVector3(0.0, 0.0, r.speed_fps);  // body axes along north, east, down
    in.Ground = &ground;
    FGLocation above(0.0, 0.0, ground_radius_ft + 1.0);
    FGLGear::Inputs clear = in;
    clear.Location = above;
    r.unit->GetBodyForces(clear);  // off the ground: the next step is a first contact
    if (!r.first_contact) r.unit->GetBodyForces(in);
    FGColumnVector3 force = r.unit->GetBodyForces(in);
    EXPECT_TRUE(r.unit->GetWOW());
    // Compressions are taken from radii of 2e7 ft: a few nanometres of rounding.
    EXPECT_NEAR(r.unit->GetNormalForce(), r.normal_lbs, 1e-3);
    EXPECT_NEAR(force(3), -r.normal_lbs, 1e-3);  // up, or nothing
  }
}

// A fully braked wheel: rolling, its tyre grips at the braking friction; at
// rest its footprint holds up to the static friction before it lets go.
TEST(GroundContact, ABrakedWheelRollsAtItsBrakingFrictionAndHoldsAtItsStaticOne) {
  FGFDMExec exec;
  auto definition = FGXMLReader::ReadString(R"(<contact type="BOGEY" name="MAIN">
        <location unit="IN"> <x> 0 </x> <y> 0 </y> <z> 0 </z> </location>
        <static_friction> 0.9 </static_friction>
        <dynamic_friction> 0.5 </dynamic_friction>
        <rolling_friction> 0.02 </rolling_friction>
        <braking_friction> 0.45 </braking_friction>
        <spring_coeff unit="LBS/FT"> 10000 </spring_coeff>
        <brake_group> LEFT </brake_group>
      </contact>)");
  FGLGear wheel(*exec.GetPropertyManager(), *definition, 0);
  const FGGroundCallback& ground = *exec.GetGroundCallback();
  const double ground_radius_ft = GroundRadius_ft(ground);

  FGLGear::Inputs in;
  in.dt = 0.008;
  in.Location = FGLocation(0.0, 0.0, ground_radius_ft - 0.5);  // 5000 lbs on the spring
  in.Tec2l = in.Location.GetTec2l();
  in.Ground = &ground;
  in.BrakePos[static_cast<int>(FGLGear::BrakeGroup::kLeft)] = 1.0;
  struct Row {
    double speed_fps;
    int steps;
    double friction_lbs;
    const char* note;
  } rows[] = {
      {150.0, 1, -0.45 * 5000, "rolling at 90 kt"},
      {10.0, 1, -0.45 * 5000, "rolling slowly"},
      {0.0, 1, 0.0, "come to rest: the footprint sticks"},
      {0.4, 400, -0.9 * 5000, "pulled at rest: held up to the static grip"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.note);
    in.UVW = FGColumnVector3(r.speed_fps, 0.0, 0.0);
    FGColumnVector3 force;
    for (int i = 0; i < r.steps; ++i) force = wheel.GetBodyForces(in);
    ASSERT_NEAR(wheel.GetNormalForce(), 5000.0, 1e-3);
    EXPECT_NEAR(force(1), r.friction_lbs, 1.0);
  }
}

// A main wheel with its tyre in series with the strut: the tyre deflects
// alone until its force passes the air spring's preload; at rest the one
// force passes through both; at a touchdown the load builds step by step as
// the tyre flattens and the strut strokes against its damper, instead of
// arriving with the sink speed; a unit put down on the ground starts at rest.
TEST(GroundContact, ATyreInSeriesDeflectsFirstAndTheTouchdownLoadBuildsOverTheStroke) {
  FGFDMExec exec;
  auto definition = FGXMLReader::ReadString(R"(<contact type="BOGEY" name="MAIN">
        <location unit="IN"> <x> 0 </x> <y> 0 </y> <z> 0 </z> </location>
        <spring_table>
           0  1000
          12 13000
        </spring_table>
        <damping_coeff type="SQUARE" unit="LBS/FT2/SEC2"> 400 </damping_coeff>
        <damping_coeff_rebound unit="LBS/FT/SEC"> 9000 </damping_coeff_rebound>
        <tire_spring_coeff unit="LBS/FT"> 60000 </tire_spring_coeff>
      </contact>)");
  FGLGear wheel(*exec.GetPropertyManager(), *definition, 0);
  // At rest: below the preload the tyre alone (60,000 x 0.01); above it the
  // stroke s where 60,000 (0.5 - s) = 1,000 + 12,000 s, s = 29,000 / 72,000.
  EXPECT_NEAR(wheel.GetSpringForce(0.01), 600.0, 1e-6);
  EXPECT_NEAR(wheel.GetSpringForce(0.5), 60000.0 * (0.5 - 29000.0 / 72000.0), 1e-6);
  EXPECT_EQ(wheel.GetSpringForce(-0.1), 0.0);

  const FGGroundCallback& ground = *exec.GetGroundCallback();
  const double ground_radius_ft = GroundRadius_ft(ground);
  FGLGear::Inputs in;
  in.dt = 0.008;
  in.Mass = 400.0;
  in.Ground = &ground;
  auto at = [&](double compression_ft, double speed_fps) {
    in.Location = FGLocation(0.0, 0.0, ground_radius_ft - compression_ft);
    in.Tec2l = in.Location.GetTec2l();
    in.UVW = FGColumnVector3(0.0, 0.0, speed_fps);
    return wheel.GetBodyForces(in);
  };

  // Closing slowly, 0.008 ft in the first step: the tyre's 480 lb is below
  // the preload, and the strut has not moved.
  at(1.0 * in.dt, 1.0);
  EXPECT_EQ(wheel.GetStroke(), 0.0);
  EXPECT_NEAR(wheel.GetNormalForce(), 480.0, 1e-3);  // radii of 2e7 ft round the compression
  at(-0.1, 0.0);

  // Closing at 10 ft/s: the first step's 0.08 ft would put 4,800 lb on the
  // tyre alone (the strut's damper alone took the whole speed, 40,000 lb);
  // on every step the tyre's force is the strut's spring and damper at the
  // stroke's speed over the step, so the load rises a share at a time.
  double stroke_ft = 0.0, last_lbs = 0.0, biggest_rise_lbs = 0.0;
  for (int step = 1; step <= 40; ++step) {
    SCOPED_TRACE(step);
    const FGColumnVector3 force = at(10.0 * in.dt * step, 10.0);
    const double n = wheel.GetNormalForce();
    EXPECT_NEAR(force(3), -n, 1e-6);
    const double compression_ft = wheel.GetCompLen(), new_stroke_ft = wheel.GetStroke();
    EXPECT_NEAR(n, 60000.0 * (compression_ft - new_stroke_ft), 1e-6) << "the tyre carries the load";
    const double speed_fps = (new_stroke_ft - stroke_ft) / in.dt;
    EXPECT_NEAR(n, 1000.0 + 12000.0 * new_stroke_ft + 400.0 * speed_fps * speed_fps, 1e-3);
    EXPECT_GT(speed_fps, 0.0);
    EXPECT_LT(speed_fps, 10.0);
    biggest_rise_lbs = std::max(biggest_rise_lbs, n - last_lbs);
    stroke_ft = new_stroke_ft;
    last_lbs = n;
  }
  EXPECT_GT(stroke_ft, 0.1);
  EXPECT_LT(biggest_rise_lbs, 4800.0);

  // Off the ground the strut extends; a unit put down 0.5 ft into the ground
  // at rest starts on its static stroke, carrying its static force.
  at(-0.1, 0.0);
  EXPECT_EQ(wheel.GetStroke(), 0.0);
  at(0.5, 0.0);
  EXPECT_NEAR(wheel.GetNormalForce(), wheel.GetSpringForce(0.5), 1e-3);
  EXPECT_NEAR(wheel.GetStroke(), 29000.0 / 72000.0, 1e-9);
}

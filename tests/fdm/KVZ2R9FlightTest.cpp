#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "flightdynamics/FGState.h"
#include "flightdynamics/initialization/FGInitialCondition.h"
#include "flightdynamics/models/FGAuxiliary.h"
#include "flightdynamics/models/FGFCS.h"
#include "flightdynamics/models/FGGroundReactions.h"
#include "flightdynamics/models/FGLGear.h"
#include "flightdynamics/models/FGPropagate.h"
#include "flightdynamics/models/propulsion/FGPropeller.h"
#include "tests/fdm/KVZ2R9Aircraft.h"

using namespace flightdynamics;

namespace {

constexpr double kDt = 0.008;
constexpr double kFullTorquePower = 450000.0;  // ft*lbf/s at 100 % torque
constexpr double kDegToRad = 0.017453292519943295;
constexpr double kFtToM = 0.3048;

// KVZ2R9 flown by the library with the module's engine model in the standard
// atmosphere, from the runway at sea level or from a given altitude. Small loops stand in for the systems that fly it:
// per engine a FADEC (throttle toward a torque target) and a propeller control
// (blade angle toward a propeller speed), and a pilot holding a pitch
// attitude, optionally chosen to hold a calibrated airspeed.
struct KVZ2R9Flight : ::testing::Test {
  FGFDMExec exec;
  FGPropertyManager& pm = *exec.GetPropertyManager();
  NeutralBridgeInputs bridge;
  FG2StageTurboprop* engine[2] = {};
  FGPropeller* prop[2] = {};

  double torque_target_pct = -1.0;  // below 0: throttle left alone
  double rpm_target = -1.0;         // below 0: blade angle left alone
  double min_blade_deg = 0.0;
  double blade_integral_deg[2] = {};
  bool pilot_on = false;
  double pitch_target_rad = 0.0;
  double elevator_integral = 0.0;
  double speed_target_kcas = -1.0;  // below 0: pitch target left alone
  double speed_pitch_integral_rad = 0.0;
  double distance_ft = 0.0;

  void SetUp() override {
    bridge.Tie(pm);
    exec.Setdt(kDt);
    ASSERT_TRUE(LoadKVZ2R9(exec)) << exec.GetLoadError();
    for (int e = 0; e < 2; ++e) {
      engine[e] = dynamic_cast<FG2StageTurboprop*>(exec.GetPropulsion()->GetEngine(e));
      ASSERT_NE(engine[e], nullptr);
      prop[e] = dynamic_cast<FGPropeller*>(engine[e]->GetThruster());
      ASSERT_NE(prop[e], nullptr);
    }
    FGInitialCondition& ic = *exec.GetIC();
    ic.SetLatitudeRadIC(0.8);
    ic.SetLongitudeRadIC(0.2);
  }
  void TearDown() override { bridge.Untie(pm); }

  double TorquePct(int e) const { return prop[e]->GetAeroPowerRequired() / (kFullTorquePower / 100.0); }
  double Kcas() const { return exec.GetAuxiliary()->GetVcalibratedKTS(); }
  double AltitudeFt() const { return exec.GetAuxiliary()->GetAltitudeASL(); }
  double ClimbFpm() const { return -pm.GetDouble("velocities/v-down-fps") * 60.0; }
  bool MainsOnGround() const {
    const FGGroundReactions& gear = *exec.GetGroundReactions();
    for (int unit : {1, 2, 9, 10}) {
      if (gear.GetGearUnit(unit)->GetWOW()) return true;
    }
    return false;
  }

  // Standing on level ground, brakes set.
  void OnTheRunway() {
    exec.Run();  // the mass balance takes the loading
    FGInitialCondition& ic = *exec.GetIC();
    ic.SetAltitudeASLFtIC((exec.GetMassBalance()->GetXYZcg(3) + 30.0) / 12.0 + 0.02);
    exec.GetState()->Initialize(&ic);
    SetBrakes(1.0);
  }
  // In the air at `kcas` (sea-level true airspeed scaled by density), wings level.
  void InTheAir(double altitude_ft, double kcas, double theta_deg) {
    exec.Run();
    FGInitialCondition& ic = *exec.GetIC();
    ic.SetAltitudeASLFtIC(altitude_ft);
    double sigma = std::pow(1.0 - 6.8756e-6 * altitude_ft, 4.2559);
    double vt_fps = kcas * 1.6878098571 / std::sqrt(sigma);
    ic.SetThetaDegIC(theta_deg);
    ic.SetUBodyFpsIC(vt_fps * std::cos(theta_deg * kDegToRad));
    ic.SetWBodyFpsIC(vt_fps * std::sin(theta_deg * kDegToRad));
    exec.GetState()->Initialize(&ic);
    pitch_target_rad = theta_deg * kDegToRad;
    pilot_on = true;
  }
  // Both engines burning at `nh` percent, propellers at `rpm` and `blade_deg`.
  void EnginesRunning(double nh, double rpm, double blade_deg) {
    for (int e = 0; e < 2; ++e) {
      FG2StageTurboprop& en = *engine[e];
      en.Combustion = true;
      en.SetRunning(true);
      en.NH = en.NHfast = nh;
      en.NL = en.NLfast = en.IdleNL + (nh - en.IdleNH) / en.NH_factor * en.NL_factor;
      en.ThrottlePos = (nh - en.IdleNH) / en.NH_factor;
      exec.GetFCS()->SetThrottleCmd(e, en.ThrottlePos);
      prop[e]->RPM = rpm;
      prop[e]->Pitch = prop[e]->ActualPitch = blade_deg;
      blade_integral_deg[e] = blade_deg;
    }
  }
  void SetBrakes(double b) {
    exec.GetFCS()->SetLBrake(b);
    exec.GetFCS()->SetRBrake(b);
  }
  void Flaps(double deg) { pm.SetDouble("fcs/flap-pos-deg", deg); }
  // What the bridge makes of the extended gear: 3 x 0.075.
  void GearDrag(bool down) { pm.SetDouble("fcs/speedbrake-pos-norm", down ? 0.225 : 0.0); }

  void Loops() {
    FGFCS& fcs = *exec.GetFCS();
    for (int e = 0; e < 2; ++e) {
      if (torque_target_pct >= 0.0) {
        double throttle = fcs.GetThrottleCmd(e) + 0.01 * (torque_target_pct - TorquePct(e)) * kDt;
        fcs.SetThrottleCmd(e, std::clamp(throttle, 0.0, 1.0));
      }
      if (rpm_target >= 0.0) {
        double error_rpm = prop[e]->GetRPM() - rpm_target;
        blade_integral_deg[e] = std::clamp(blade_integral_deg[e] + 0.2 * error_rpm * kDt, min_blade_deg, 87.0);
        prop[e]->Pitch = std::clamp(blade_integral_deg[e] + 0.05 * error_rpm, min_blade_deg, 87.0);
      }
    }
    if (speed_target_kcas >= 0.0) {
      double error_kt = Kcas() - speed_target_kcas;
      speed_pitch_integral_rad += 0.0004 * error_kt * kDt;
      pitch_target_rad = speed_pitch_integral_rad + 0.004 * error_kt;
    }
    if (pilot_on) {
      // Gains fall with dynamic pressure above 130 KCAS, as the elevator's power grows.
      double kcas = std::max(Kcas(), 130.0);
      double gain = 130.0 * 130.0 / (kcas * kcas);
      double error_rad = pm.GetDouble("attitude/theta-rad") - pitch_target_rad;
      elevator_integral = std::clamp(elevator_integral + gain * error_rad * kDt, -1.0, 1.0);
      double cmd = gain * (10.0 * error_rad + 4.0 * pm.GetDouble("velocities/q-rad_sec")) + elevator_integral;
      fcs.SetDeCmd(std::clamp(cmd, -1.0, 1.0));
    }
  }
  void Step() {
    Loops();
    exec.Run();
    distance_ft += exec.GetAuxiliary()->GetVground() * kDt;
  }
  void Seconds(double s) {
    for (int i = 0; i < static_cast<int>(s / kDt); ++i) Step();
  }

  struct Climb {
    double fpm, from_ft, to_ft, kcas_min, kcas_max;
  };
  // Settles from `start_ft` for `settle_s` and until above `measure_above_ft`,
  // then measures the climb over `window_s`.
  Climb ClimbFrom(double start_ft, double settle_s, double measure_above_ft, double window_s) {
    LoadToMTOW(exec);
    Flaps(0.0);
    GearDrag(false);
    InTheAir(start_ft, 175.0, 6.0);
    EnginesRunning(85.0, 900.0, 40.0);
    torque_target_pct = 85.0;
    rpm_target = 900.0;
    min_blade_deg = 10.0;
    speed_target_kcas = 175.0;
    speed_pitch_integral_rad = pitch_target_rad;
    Seconds(settle_s);
    for (int i = 0; i < static_cast<int>(300.0 / kDt) && AltitudeFt() < measure_above_ft; ++i) Step();
    Climb climb{0.0, AltitudeFt(), 0.0, 1e9, 0.0};
    for (int i = 0; i < static_cast<int>(window_s / kDt); ++i) {
      Step();
      climb.kcas_min = std::min(climb.kcas_min, Kcas());
      climb.kcas_max = std::max(climb.kcas_max, Kcas());
    }
    climb.to_ft = AltitudeFt();
    climb.fpm = (climb.to_ft - climb.from_ft) / window_s * 60.0;
    std::printf("climb from %.0f to %.0f ft: %.0f ft/min at %.0f..%.0f KCAS, torque %.0f %%, %.0f rpm, blade %.1f\n",
                climb.from_ft, climb.to_ft, climb.fpm, climb.kcas_min, climb.kcas_max, TorquePct(0), prop[0]->GetRPM(),
                prop[0]->GetActualPitch());
    return climb;
  }
};

}  // namespace

TEST_F(KVZ2R9Flight, BothEnginesStartAndSettleAtIdleWithThePropellersTurning) {
  OnTheRunway();
  rpm_target = 800.0;
  for (int e = 0; e < 2; ++e) {
    engine[e]->SetStarter(true);
    engine[e]->Ignition = 1;
  }
  for (int i = 0; i < static_cast<int>(60.0 / kDt); ++i) {
    Step();
    for (int e = 0; e < 2; ++e) {
      // The starter cuts out once the engine runs on its own.
      if (engine[e]->GetStarter() && engine[e]->NH > 50.0) {
        engine[e]->SetStarter(false);
        engine[e]->Ignition = 0;
      }
    }
  }
  for (int e = 0; e < 2; ++e) {
    SCOPED_TRACE(e);
    EXPECT_NEAR(engine[e]->NH, engine[e]->IdleNH, 0.5);
    EXPECT_GT(engine[e]->GetFuelFlowRate(), 200.0);
    EXPECT_LT(engine[e]->GetFuelFlowRate(), 600.0);
    EXPECT_GT(prop[e]->GetRPM(), 300.0);
    std::printf("engine %d: NH %.1f %%, %.0f lb/h, propeller %.0f rpm\n", e, engine[e]->NH,
                engine[e]->GetFuelFlowRate(), prop[e]->GetRPM());
  }
}

TEST_F(KVZ2R9Flight, TakesOffAtMaximumWeightWithTakeOffFlaps) {
  LoadToMTOW(exec);
  OnTheRunway();
  Flaps(15.0);
  GearDrag(true);
  EnginesRunning(75.0, 1020.0, 30.0);
  torque_target_pct = 100.0;
  rpm_target = 1020.0;
  Seconds(15.0);  // power set against the brakes
  EXPECT_NEAR(TorquePct(0), 100.0, 3.0);
  EXPECT_NEAR(prop[0]->GetRPM(), 1020.0, 10.0);
  EXPECT_LT(exec.GetAuxiliary()->GetVground(), 1.0);

  SetBrakes(0.0);
  distance_ft = 0.0;
  const double kRotate_kcas = 115.0;
  double rotation_kcas = 0.0, lift_off_kcas = 0.0, lift_off_m = 0.0;
  for (int i = 0; i < static_cast<int>(90.0 / kDt) && lift_off_kcas == 0.0; ++i) {
    if (rotation_kcas == 0.0 && Kcas() >= kRotate_kcas) {
      rotation_kcas = Kcas();
      pilot_on = true;
      pitch_target_rad = pm.GetDouble("attitude/theta-rad");
    }
    // The pilot raises the nose at 3 deg/s toward 9 deg.
    if (pilot_on) pitch_target_rad = std::min(pitch_target_rad + 3.0 * kDegToRad * kDt, 9.0 * kDegToRad);
    Step();
    if (rotation_kcas == 0.0) {
      EXPECT_TRUE(MainsOnGround()) << "airborne before rotation at " << Kcas() << " KCAS";
    }
    if (rotation_kcas > 0.0 && !MainsOnGround()) {
      lift_off_kcas = Kcas();
      lift_off_m = distance_ft * kFtToM;
    }
  }
  EXPECT_GE(rotation_kcas, 110.0);
  EXPECT_LE(rotation_kcas, 120.0);
  ASSERT_GT(lift_off_kcas, 0.0) << "no lift-off";
  EXPECT_LT(lift_off_kcas, 135.0);
  EXPECT_GE(lift_off_m, 700.0);
  EXPECT_LE(lift_off_m, 1300.0);
  // Take-off power held through the roll.
  for (int e = 0; e < 2; ++e) {
    EXPECT_NEAR(TorquePct(e), 100.0, 5.0) << e;
    EXPECT_NEAR(prop[e]->GetRPM(), 1020.0, 15.0) << e;
  }
  std::printf("rotation %.1f KCAS, lift-off %.1f KCAS at %.0f m; torque %.1f %%, %.0f rpm, thrust %.0f lbs\n",
              rotation_kcas, lift_off_kcas, lift_off_m, TorquePct(0), prop[0]->GetRPM(), prop[0]->GetThrust());
}

// Climb power: 85 % torque (as much as the engines give at altitude) at
// 900 rpm, clean at the maximum take-off weight, holding 175 KCAS.
TEST_F(KVZ2R9Flight, ClimbsCleanAtMaximumWeightBelow5000Ft) {
  Climb climb = ClimbFrom(1500.0, 30.0, 0.0, 20.0);
  EXPECT_GE(climb.kcas_min, 160.0);
  EXPECT_LE(climb.kcas_max, 190.0);
  EXPECT_GT(climb.fpm, 1500.0);
  EXPECT_LT(climb.fpm, 3500.0);
  EXPECT_LT(climb.to_ft, 5000.0);
}

TEST_F(KVZ2R9Flight, StillClimbsAt20000Ft) {
  Climb climb = ClimbFrom(18000.0, 30.0, 19600.0, 20.0);
  EXPECT_GE(climb.kcas_min, 160.0);
  EXPECT_LE(climb.kcas_max, 190.0);
  EXPECT_LT(climb.from_ft, 20000.0);
  EXPECT_GT(climb.to_ft, 20000.0);
  EXPECT_GT(climb.fpm, 300.0);
}

// Maximum power at 850 rpm, level at 25000 ft and about 60000 lb: the public
// figures give a cruise of up to about 360 KTAS.
TEST_F(KVZ2R9Flight, CruisesAtAbout360KtasAt25000Ft) {
  LoadToMTOW(exec);
  for (int i = 1; i < 8; ++i) exec.GetMassBalance()->SetPointMassWeight(i, 1500.0);
  Flaps(0.0);
  GearDrag(false);
  const double kAltitude_ft = 25000.0;
  InTheAir(kAltitude_ft, 220.0, 2.0);
  EnginesRunning(90.0, 850.0, 50.0);
  torque_target_pct = 100.0;  // more than the engines give up there
  rpm_target = 850.0;
  min_blade_deg = 10.0;
  // The pilot holds the altitude through the vertical speed.
  double pitch_integral_rad = pitch_target_rad;
  for (int i = 0; i < static_cast<int>(400.0 / kDt); ++i) {
    double vs_error_fps = std::clamp(0.1 * (kAltitude_ft - AltitudeFt()), -20.0, 20.0) - ClimbFpm() / 60.0;
    pitch_integral_rad += 0.0003 * vs_error_fps * kDt;
    pitch_target_rad = pitch_integral_rad + 0.002 * vs_error_fps;
    Step();
  }
  double ktas = exec.GetAuxiliary()->GetVtrueKTS();
  std::printf("cruise at %.0f ft, %.0f lb: %.0f KTAS (%.0f KCAS), torque %.0f %%, %.0f lb/h per engine\n", AltitudeFt(),
              exec.GetMassBalance()->GetWeight(), ktas, Kcas(), TorquePct(0), engine[0]->GetFuelFlowRate());
  EXPECT_NEAR(AltitudeFt(), kAltitude_ft, 50.0);
  EXPECT_GT(ktas, 340.0);
  EXPECT_LT(ktas, 375.0);
}

// At the maximum landing weight (28010 kg) with landing flaps and the gear
// down, the wing's greatest lift gives a stall of 100..110 KCAS.
TEST_F(KVZ2R9Flight, StallsAt100To110KcasAtLandingWeightWithLandingFlaps) {
  LoadToMTOW(exec);
  for (int t = 0; t < 2; ++t) exec.GetPropulsion()->GetTank(t)->SetContents(4482.0);  // fuel burnt
  Flaps(35.0);
  GearDrag(true);
  InTheAir(1000.0, 110.0, 0.0);
  const double weight_lbs = exec.GetMassBalance()->GetWeight();
  EXPECT_NEAR(weight_lbs * 0.453592, 28010.0, 60.0);
  exec.Setdt(0.0);  // each angle of attack evaluated at the same state
  double cl_max = 0.0;
  for (double alpha_rad = 0.15; alpha_rad < 0.35; alpha_rad += 0.005) {
    FGInitialCondition& ic = *exec.GetIC();
    ic.SetUBodyFpsIC(180.0 * std::cos(alpha_rad));
    ic.SetWBodyFpsIC(180.0 * std::sin(alpha_rad));
    exec.GetState()->Initialize(&ic);
    exec.Run();
    cl_max = std::max(cl_max, pm.GetDouble("aero/function/CL-wing"));
  }
  // Calibrated is equivalent airspeed at these speeds: sea-level density.
  double vs_kcas = std::sqrt(2.0 * weight_lbs / (0.0023769 * pm.GetDouble("metrics/Sw-sqft") * cl_max)) / 1.6878098571;
  std::printf("CLmax %.2f at %.0f lb: stall %.1f KCAS\n", cl_max, weight_lbs, vs_kcas);
  EXPECT_GE(vs_kcas, 100.0);
  EXPECT_LE(vs_kcas, 110.0);
}

// The pedals' sense as the bridge hands it on: the right pedal gives a
// positive rudder command and a positive steering command, and either turns
// the nose to the right, in the air through the rudder and on the ground
// through the nose wheels. Half right pedal for 2 s: 0.5 of the flight
// controls' rudder command, 0.6 of that to the flight model.
struct KVZ2R9Pedals : KVZ2R9Flight {
  double turned_deg = 0.0, yaw_rate_change = 0.0;
  void RightPedal(double steering) {
    const double psi0 = exec.GetPropagate()->GetEuler(3), r0 = exec.GetPropagate()->GetPQR(3);
    exec.GetFCS()->SetDrCmd(0.3);
    exec.GetFCS()->SetDsCmd(steering);
    Seconds(2.0);
    turned_deg = std::remainder(exec.GetPropagate()->GetEuler(3) - psi0, 2 * std::numbers::pi) / kDegToRad;
    yaw_rate_change = exec.GetPropagate()->GetPQR(3) - r0;
    std::printf("%.1f deg in 2 s, yaw rate up %.3f rad/s\n", turned_deg, yaw_rate_change);
  }
};

TEST_F(KVZ2R9Pedals, RightPedalTurnsTheNoseRightOnTheGroundAndInTheAir) {
  OnTheRunway();
  SetBrakes(0.0);
  bridge.values[7] = 6000.0;  // pushed forward to a walking pace
  Seconds(6.0);
  RightPedal(0.5);
  EXPECT_GT(yaw_rate_change, 0.02) << "on the ground";
  EXPECT_GT(turned_deg, 2.0) << "on the ground";

  bridge.values[7] = 0.0;
  exec.GetFCS()->SetDrCmd(0.0);
  InTheAir(4000.0, 180.0, 2.0);
  EnginesRunning(80.0, 900.0, 30.0);
  torque_target_pct = 40.0;
  rpm_target = 900.0;
  min_blade_deg = 10.0;
  Seconds(2.0);
  RightPedal(0.0);  // the nose wheels are up
  EXPECT_GT(yaw_rate_change, 0.02) << "in the air";
  EXPECT_GT(turned_deg, 2.0) << "in the air";
}

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "flightdynamics/FGFDMExec.h"
#include "flightdynamics/input_output/FGConsoleCapture.h"
#include "flightdynamics/input_output/FGLoadError.h"
#include "flightdynamics/input_output/FGPropertyManager.h"
#include "flightdynamics/input_output/FGXMLElement.h"
#include "flightdynamics/input_output/FGXMLReader.h"
#include "flightdynamics/models/FGAtmosphere.h"
#include "flightdynamics/models/propulsion/FGPropeller.h"

using namespace flightdynamics;

namespace {

// A constant-speed propeller: blade angles 10..40 deg, 800..1000 rpm.
// C_THRUST is 0.1 + J/100 + angle/1000 over its keys; C_POWER is 0.05 at J 0.
const char* kVariablePitch = R"(<propeller name="VP">
  <ixx unit="SLUG*FT2"> 100 </ixx>
  <diameter unit="IN"> 120 </diameter>
  <numblades> 6 </numblades>
  <gearratio> 2 </gearratio>
  <minpitch> 10 </minpitch> <maxpitch> 40 </maxpitch>
  <minrpm> 800 </minrpm> <maxrpm> 1000 </maxrpm>
  <reversepitch> -20 </reversepitch>
  @LOGIC@
  <p_factor> 0 </p_factor>
  <table name="C_THRUST">
    <tableData>
              10      40
      0.0  0.110   0.140
      2.0  0.130   0.160
    </tableData>
  </table>
  <table name="C_POWER">
    <tableData>
              10      40
      0.0  0.050   0.080
      2.0  0.030   0.060
    </tableData>
  </table>
  <table name="SHAFT_FRICTION">
    <tableData>
         0  1000
      1000  5000
    </tableData>
  </table>
</propeller>)";

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// A propeller built from `file_text`, placed by `placement_text`, on an
// executive without an aircraft (sea-level standard atmosphere, at rest).
struct PropellerBed {
  FGFDMExec exec;
  std::unique_ptr<FGXMLElement> placement;
  std::unique_ptr<FGXMLElement> file;
  std::unique_ptr<FGPropeller> prop;

  explicit PropellerBed(const std::string& file_text, const std::string& placement_text = "<thruster file=\"VP\"/>") {
    exec.Setdt(0.008);
    placement = FGXMLReader::ReadString(placement_text, "aircraft.xml");
    file = FGXMLReader::ReadString(file_text, "VP.xml");
    file->SetParent(placement.get());
    prop = std::make_unique<FGPropeller>(&exec, *file, 0);
    prop->SetdeltaT(0.008);
  }
  double Rho() const { return exec.GetAtmosphere()->GetDensity(); }
};

std::string WithLogic(bool ignore_default) {
  return Replace(kVariablePitch, "@LOGIC@",
                 ignore_default ? "<ignoredefaultlogic> 1 </ignoredefaultlogic>" : "<blade_tc> 3.14 </blade_tc>");
}

}  // namespace

TEST(FGPropeller, ReadsTheFileWithDefaultsAndUnits) {
  PropellerBed bed(WithLogic(true));
  const FGPropeller& p = *bed.prop;
  EXPECT_DOUBLE_EQ(p.GetIxx(), 100.0);
  EXPECT_DOUBLE_EQ(p.GetDiameter(), 10.0);  // 120 in
  EXPECT_EQ(p.GetNumBlades(), 6);
  EXPECT_DOUBLE_EQ(p.GetGearRatio(), 2.0);
  EXPECT_DOUBLE_EQ(p.BladeTC, 3.14);
  EXPECT_EQ(p.IgnoreDefaultLogic, 1);
  EXPECT_DOUBLE_EQ(p.GetSense(), 1.0);  // no <sense>
  EXPECT_DOUBLE_EQ(p.D4, 1e4);
  EXPECT_DOUBLE_EQ(p.D5, 1e5);
  EXPECT_EQ(p.GetType(), FGThruster::ttPropeller);
  EXPECT_NE(p.ShaftFriction, nullptr);
}

TEST(FGPropeller, ActualBladeAngleFollowsTheCommandAtBladeTc) {
  PropellerBed bed(WithLogic(true));
  FGPropeller& p = *bed.prop;
  p.ActualPitch = 20.0;
  p.Pitch = 30.0;
  p.GetPowerRequired();
  EXPECT_NEAR(p.ActualPitch, 20.02512, 1e-12);  // 3.14 deg/s over 0.008 s
  p.Pitch = 20.01;
  p.GetPowerRequired();
  EXPECT_DOUBLE_EQ(p.ActualPitch, 20.01);  // stops at the command
  p.Pitch = 10.0;
  p.GetPowerRequired();
  EXPECT_NEAR(p.ActualPitch, 20.01 - 0.02512, 1e-12);
}

TEST(FGPropeller, DefaultLogicGovernsTheActualAngleAboveTwoHundredRpm) {
  // Advance 0.5 requests 900 rpm.
  const struct {
    double rpm, expected_deg;
    const char* note;
  } rows[] = {
      {880.0, 20.02512 - 2.0, "2 deg finer for 20 rpm under"},
      {950.0, 20.02512 + 5.0, "5 deg coarser for 50 rpm over"},
      {500.0, 10.0, "held at minpitch"},
      {1500.0, 40.0, "held at maxpitch"},
      {150.0, 20.02512, "at 200 rpm or less only the seek moves it"},
  };
  for (const auto& row : rows) {
    PropellerBed bed(WithLogic(false));
    FGPropeller& p = *bed.prop;
    p.SetAdvance(0.5);
    p.ActualPitch = 20.0;
    p.Pitch = 30.0;
    p.RPM = row.rpm;
    p.GetPowerRequired();
    EXPECT_NEAR(p.ActualPitch, row.expected_deg, 1e-9) << row.note;
  }
}

TEST(FGPropeller, DefaultLogicFeathersAndReverses) {
  PropellerBed bed(WithLogic(false));
  FGPropeller& p = *bed.prop;
  p.ActualPitch = p.Pitch = 10.0;
  p.SetFeather(true);
  p.RPM = 900.0;
  p.GetPowerRequired();
  EXPECT_NEAR(p.ActualPitch, 10.0 + 30.0 / 300.0, 1e-12);

  p.SetFeather(false);
  p.SetReverse(true);
  p.SetReverseCoef(1.0);  // requests the reverse angle, -20
  p.ActualPitch = p.Pitch = 10.0;
  p.GetPowerRequired();
  EXPECT_NEAR(p.ActualPitch, 10.0 - 30.0 / 200.0, 1e-12);
  p.ActualPitch = p.Pitch = 10.0;
  p.RPM = 1100.0;  // overspeed in reverse coarsens toward the reverse angle and is held
  p.GetPowerRequired();
  EXPECT_NEAR(p.ActualPitch, 10.0 - 30.0 / 200.0 - 2.0, 1e-12);
}

TEST(FGPropeller, FixedPitchUsesTheMinimumAngleWhateverTheCommand) {
  const std::string fixed = R"(<propeller name="FP">
    <ixx> 10 </ixx> <diameter> 6 </diameter> <numblades> 2 </numblades>
    <minpitch> 15 </minpitch> <maxpitch> 15 </maxpitch>
    <table name="C_THRUST"> <tableData>
      0 0.1
      2 0.0
    </tableData> </table>
    <table name="C_POWER"> <tableData>
      0 0.05
      2 0.01
    </tableData> </table>
  </propeller>)";
  PropellerBed bed(fixed);
  FGPropeller& p = *bed.prop;
  p.Pitch = 40.0;
  p.RPM = 1200.0;  // J 0 at rest
  double power = p.GetPowerRequired();
  EXPECT_DOUBLE_EQ(p.ActualPitch, 15.0);
  EXPECT_DOUBLE_EQ(power, 0.05 * 20.0 * 20.0 * 20.0 * std::pow(6.0, 5) * bed.Rho());  // no friction table
  p.Calculate(0.0);
  EXPECT_DOUBLE_EQ(p.GetThrustCoefficient(), 0.1);
  EXPECT_EQ(p.GetThrusterLabels(1, ","), "FP_Torque[1],FP_PFactor_Pitch[1],FP_PFactor_Yaw[1],FP_Thrust[1],FP_RPM[1]");
}

TEST(FGPropeller, StandingStillRequiresOnlyShaftFriction) {
  PropellerBed bed(WithLogic(true));
  FGPropeller& p = *bed.prop;
  EXPECT_DOUBLE_EQ(p.GetPowerRequired(), 1000.0);  // SHAFT_FRICTION(0)
  EXPECT_DOUBLE_EQ(p.GetAeroPowerRequired(), 0.0);
  EXPECT_DOUBLE_EQ(p.GetTorque()(1), 0.0);
  p.Calculate(0.0);
  EXPECT_DOUBLE_EQ(p.GetAdvanceRatio(), 1000.0);
  EXPECT_DOUBLE_EQ(bed.exec.GetPropertyManager()->GetDouble("propulsion/engine[0]/advance-ratio"), 1000.0);
}

TEST(FGPropeller, PowerAndTorqueAtSpeedKeepFrictionOutOfTheTorque) {
  PropellerBed bed(WithLogic(true), "<thruster><sense> -3 </sense></thruster>");
  FGPropeller& p = *bed.prop;
  EXPECT_DOUBLE_EQ(p.GetSense(), -1.0);  // the sign alone
  p.ActualPitch = p.Pitch = 10.0;
  p.RPM = 600.0;  // 10 rps, J 0
  double aero = 0.05 * 1000.0 * 1e5 * bed.Rho();
  EXPECT_DOUBLE_EQ(p.GetPowerRequired(), aero + 3400.0);  // friction 1000 + 0.6 * 4000
  EXPECT_DOUBLE_EQ(p.GetAeroPowerRequired(), aero);
  EXPECT_DOUBLE_EQ(p.GetTorque()(1), aero / (2.0 * std::numbers::pi * 10.0));  // -sense * P / omega
}

TEST(FGPropeller, SpeedIntegratesTheSurplusAndStopsBelowSevenTenthsRpm) {
  // From rest the excess torque is gearratio x surplus; rpm = that / ixx / 2pi x dt x 60.
  const double rpm_per_surplus = 2.0 / 100.0 / (2.0 * std::numbers::pi) * 0.008 * 60.0;
  const struct { double rpm, expected; } rows[] = {{0.69, 0.0}, {0.7 + 1e-12, 0.7}, {5.0, 5.0}};
  for (const auto& row : rows) {
    PropellerBed bed(WithLogic(true));
    FGPropeller& p = *bed.prop;
    p.Calculate(row.rpm / rpm_per_surplus);
    EXPECT_NEAR(p.GetRPM(), row.expected, 1e-9) << row.rpm;
  }
  PropellerBed bed(WithLogic(true));
  FGPropeller& p = *bed.prop;
  p.RPM = 600.0;
  p.Calculate(-2.0 * std::numbers::pi * 10.0 * 1000.0);  // surplus of -1000 ft*lbf at 10 rps
  EXPECT_DOUBLE_EQ(p.GetExcessTorque(), -2000.0);
  EXPECT_NEAR(p.GetRPM(), (10.0 - 2000.0 / 100.0 / (2.0 * std::numbers::pi) * 0.008) * 60.0, 1e-9);
}

TEST(FGPropeller, ThrustCoefficientIsScaledAndShifted) {
  PropellerBed bed(WithLogic(true));
  FGPropeller& p = *bed.prop;
  p.ActualPitch = p.Pitch = 25.0;
  p.RPM = 600.0;
  p.Calculate(0.0);
  EXPECT_NEAR(p.GetThrustCoefficient(), 0.125, 1e-12);
  EXPECT_NEAR(p.GetThrust(), 0.125 * 100.0 * 1e4 * bed.Rho(), 1e-9);
  p.CtFactor = 0.5;
  p.CtOffset = 0.01;
  p.Calculate(0.0);
  EXPECT_NEAR(p.GetThrustCoefficient(), 0.5 * 0.125 + 0.01, 1e-12);
}

// CT_MACH scales the thrust coefficient by the helical tip Mach number: the
// tip's speed from the rotation and the airspeed over the speed of sound.
// It stands among the three tables without taking one of their turns.
TEST(FGPropeller, CtMachScalesTheThrustCoefficientByTheTipMachNumber) {
  std::string text = Replace(WithLogic(true), "<table name=\"C_POWER\">",
                             "<table name=\"CT_MACH\"> <tableData>\n 0 1\n 1 0.5\n </tableData> </table>\n"
                             "  <table name=\"C_POWER\">");
  FGConsoleCapture console;
  PropellerBed bed(text);
  EXPECT_TRUE(console.Lines().empty()) << console.Lines().front();
  EXPECT_NE(bed.prop->ShaftFriction, nullptr);
  FGPropeller& p = *bed.prop;
  p.ActualPitch = p.Pitch = 25.0;
  p.RPM = 600.0;
  p.Calculate(0.0);
  // At rest: a 10 ft disc at 10 revolutions a second.
  const double tip_mach = std::numbers::pi * 10.0 * 10.0 / bed.exec.GetAtmosphere()->GetSoundSpeed();
  EXPECT_NEAR(p.GetHelicalTipMach(), tip_mach, 1e-12);
  EXPECT_NEAR(p.GetThrustCoefficient(), 0.125 * (1.0 - 0.5 * tip_mach), 1e-12);
  p.CtFactor = 0.5;
  p.CtOffset = 0.01;
  p.Calculate(0.0);
  EXPECT_NEAR(p.GetThrustCoefficient(), 0.5 * 0.125 * (1.0 - 0.5 * tip_mach) + 0.01, 1e-12);
}

TEST(FGPropeller, PropertiesShowTheCommandAndValuesTheActualAngle) {
  PropellerBed bed(WithLogic(true));
  FGPropeller& p = *bed.prop;
  FGPropertyManager& pm = *bed.exec.GetPropertyManager();
  pm.SetDouble("propulsion/engine[0]/blade-angle", 30.0);
  EXPECT_DOUBLE_EQ(p.Pitch, 30.0);
  p.ActualPitch = 20.0;
  p.GetPowerRequired();
  EXPECT_DOUBLE_EQ(pm.GetDouble("propulsion/engine[0]/blade-angle"), 30.0);
  pm.SetDouble("propulsion/engine[0]/propRPM", 0.0);
  EXPECT_EQ(p.GetThrusterLabels(0, ","),
            "VP_Torque[0],VP_PFactor_Pitch[0],VP_PFactor_Yaw[0],VP_Thrust[0],VP_Pitch[0],VP_RPM[0]");
  EXPECT_EQ(p.GetThrusterValues(0, "|"), "0|0|0|0|20.0251|0");
  pm.SetDouble("propulsion/engine[0]/thrust-coefficient", 1.0);  // read only
  EXPECT_DOUBLE_EQ(pm.GetDouble("propulsion/engine[0]/thrust-coefficient"), p.GetThrustCoefficient());
}

TEST(FGPropeller, DestroyedPropellerLeavesItsPropertiesUntied) {
  PropellerBed bed(WithLogic(true));
  FGPropertyManager& pm = *bed.exec.GetPropertyManager();
  bed.prop->RPM = 900.0;
  for (const char* name : {"advance-ratio", "blade-angle", "thrust-coefficient", "propRPM"}) {
    EXPECT_TRUE(pm.IsTied(std::string("propulsion/engine[0]/") + name)) << name;
  }
  bed.prop.reset();
  for (const char* name : {"advance-ratio", "blade-angle", "thrust-coefficient", "propRPM"}) {
    EXPECT_FALSE(pm.IsTied(std::string("propulsion/engine[0]/") + name)) << name;
  }
  EXPECT_TRUE(pm.SetDouble("propulsion/engine[0]/propRPM", 5.0));
  EXPECT_DOUBLE_EQ(pm.GetDouble("propulsion/engine[0]/propRPM"), 5.0);
}

TEST(FGPropeller, PFactorShiftsTheThrustLineWithAngleOfAttack) {
  std::string text = Replace(WithLogic(true), "<p_factor> 0 </p_factor>", "<p_factor> 50 </p_factor>");
  PropellerBed bed(text);
  FGPropeller& p = *bed.prop;
  p.ActualPitch = p.Pitch = 10.0;
  p.RPM = 600.0;
  p.Calculate(0.0);
  // At rest alpha and beta are 0: no shift.
  EXPECT_DOUBLE_EQ(p.GetPFactor()(2), 0.0);
  EXPECT_DOUBLE_EQ(p.GetPFactor()(3), 0.0);
  EXPECT_DOUBLE_EQ(p.GetActingLocation()(2), p.GetLocation()(2));
}

TEST(FGPropeller, UnknownTableNameLosesThatTurnOfTheWalk) {
  std::string text = Replace(WithLogic(true), "<table name=\"C_THRUST\">",
                             "<table name=\"C_DRAG\"> <tableData>\n 0 1\n 1 2\n </tableData> </table>\n"
                             "  <table name=\"C_THRUST\">");
  FGConsoleCapture console;
  PropellerBed bed(text);
  EXPECT_TRUE(console.Contains("Unknown table type: C_DRAG in propeller definition."));
  EXPECT_EQ(bed.prop->ShaftFriction, nullptr);  // the fourth table is past the three turns
}

TEST(FGPropeller, RefusesAFileItCannotRun) {
  const std::string good = WithLogic(true);
  const std::string c_thrust_start = "<table name=\"C_THRUST\">";
  std::string no_thrust = good;
  no_thrust.erase(no_thrust.find(c_thrust_start),
                  no_thrust.find("<table name=\"C_POWER\">") - no_thrust.find(c_thrust_start));
  const struct {
    std::string text, placement, item;
  } rows[] = {
      {Replace(good, "<ixx unit=\"SLUG*FT2\"> 100 </ixx>", ""), "", "<ixx>"},
      {Replace(good, "<ixx unit=\"SLUG*FT2\"> 100 </ixx>", "<ixx> 0 </ixx>"), "", "<ixx> above 0"},
      {Replace(good, "<diameter unit=\"IN\"> 120 </diameter>", ""), "", "<diameter>"},
      {Replace(good, "<diameter unit=\"IN\"> 120 </diameter>", "<diameter> -1 </diameter>"), "", "<diameter> above 0"},
      {Replace(good, "<numblades> 6 </numblades>", ""), "", "<numblades>"},
      {no_thrust, "", "C_THRUST"},
      {Replace(good, "C_POWER", "C_POW"), "", "C_POWER"},
      {good, "<thruster><sense> 0 </sense></thruster>", "<sense>"},
  };
  for (const auto& row : rows) {
    try {
      if (row.placement.empty()) {
        PropellerBed bed(row.text);
      } else {
        PropellerBed bed(row.text, row.placement);
      }
      ADD_FAILURE() << "loaded without " << row.item;
    } catch (const FGLoadError& error) {
      EXPECT_NE(std::string(error.what()).find(row.item), std::string::npos) << error.what();
      EXPECT_FALSE(error.File().empty()) << row.item;
    }
  }
}

TEST(FGPropeller, TablesBeforePFactorAreNotTaken) {
  std::string text = Replace(WithLogic(true), "<p_factor> 0 </p_factor>", "");
  size_t end = text.find("</propeller>");
  text.insert(end, "<p_factor> 0 </p_factor>\n");
  EXPECT_THROW(PropellerBed bed(text), FGLoadError);
}

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "flightdynamics/FGFDMExec.h"
#include "flightdynamics/input_output/FGConsoleCapture.h"
#include "flightdynamics/input_output/FGLoadError.h"
#include "flightdynamics/input_output/FGPropertyManager.h"
#include "flightdynamics/input_output/FGXMLReader.h"
#include "flightdynamics/models/FGFCS.h"

using namespace flightdynamics;

namespace {

constexpr double kDt = 0.1;

// A flight-control model of its own over a bare executive, with two engines.
struct FCSFixture : ::testing::Test {
  FGFDMExec exec;
  FGPropertyManager& pm = *exec.GetPropertyManager();
  std::unique_ptr<FGFCS> fcs = std::make_unique<FGFCS>(&exec);

  void Load(const char* xml) {
    fcs->AddThrottle();
    fcs->AddThrottle();
    auto root = FGXMLReader::ReadString(xml, "fcs.xml");
    fcs->Load(*root);
    fcs->FinishLoad();
    exec.Setdt(kDt);
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) fcs->Run(false);
  }
};

const char* const kComponents = R"(<flight_control name="test">
  <channel name="all">
    <summer name="Sum"> <input>test/a</input> <input>-test/b</input> <bias>0.5</bias>
      <clipto> <min>-1</min> <max>test/max</max> </clipto> </summer>
    <pure_gain name="Gain"> <input>test/a</input> <gain>-2.5</gain> </pure_gain>
    <scheduled_gain name="Scheduled"> <input>test/a</input>
      <table> <independentVar>test/b</independentVar> <tableData>
        0 1
        10 3
      </tableData> </table> </scheduled_gain>
    <aerosurface_scale name="Scale"> <input>test/a</input>
      <range> <min>-0.35</min> <max>0.3</max> </range> </aerosurface_scale>
    <aerosurface_scale name="Lever"> <input>test/a</input> <domain> <min>0</min> <max>1</max> </domain>
      <range> <min>10</min> <max>30</max> </range> <zero_centered>0</zero_centered> </aerosurface_scale>
    <aerosurface_scale name="Brake"> <input>test/a</input> <domain> <min>0</min> <max>1</max> </domain>
      <range> <min>0</min> <max>0.5</max> </range> </aerosurface_scale>
    <switch name="Caps"> <default value="0"/>
      <test value="1"> test/a GT 0.5
        test/b NE 0 </test>
      <test logic="OR" value="2"> test/a LT -0.5
        test/b GE 9 </test> </switch>
    <pid name="PID"> <input>test/a</input> <kp>2</kp> <ki>1</ki> <kd>0.5</kd> <trigger>test/b</trigger> </pid>
    <pid name="PID Rect"> <input>test/a</input> <ki type="rect">test/ki</ki> </pid>
    <pid name="PID AB2"> <input>test/a</input> <ki type="ab2">1</ki> <pvdot>test/b</pvdot> <kd>1</kd> </pid>
    <integrator name="Integral"> <input>test/a</input> <c1>2</c1> <trigger>test/b</trigger> </integrator>
    <sensor name="Sensor"> <input>test/a</input> <gain>2</gain> <bias>0.1</bias>
      <quantization> <bits>3</bits> <min>0</min> <max>7</max> </quantization> </sensor>
    <sensor name="Sensor Lag"> <input>test/a</input> <lag>2</lag> <delay>2</delay> </sensor>
    <deadband name="Band"> <input>test/a</input> <width>0.2</width> <gain>2</gain> </deadband>
    <switch name="Switch"> <default value="-1"/>
      <test logic="AND" value="test/b"> test/a gt 0.5
        test/b ne 0 </test>
      <test logic="OR" value="7"> test/a lt -0.5 <test> test/b ge 5
        test/b le 6 </test> </test> </switch>
    <fcs_function name="Function"> <function> <product> <property>test/a</property> <v>3</v> </product> </function>
    </fcs_function>
    <lag_filter name="Lag"> <input>test/a</input> <c1>2</c1> </lag_filter>
    <lead_lag_filter name="Washout"> <input>test/a</input> <c1>1</c1> <c2>0</c2> <c3>1</c3> <c4>1</c4> </lead_lag_filter>
    <actuator name="Actuator"> <input>test/a</input> <rate_limit>0.5</rate_limit>
      <rate_limit sense="decr">2</rate_limit> <output>test/actuator-out</output> </actuator>
    <kinematic name="Flaps"> <input>test/a</input>
      <traverse> <setting> <position>0</position> <time>0</time> </setting>
                 <setting> <position>10</position> <time>2</time> </setting>
                 <setting> <position>40</position> <time>1</time> </setting> </traverse> </kinematic>
  </channel>
</flight_control>)";

}  // namespace

// Each component after `steps` steps of 0.1 s with inputs a and b, all
// started at rest on a = 0, b = 0 by one first step.
TEST_F(FCSFixture, ComponentsComputeTheirOutputs) {
  struct Case {
    const char* property;
    double a, b;
    int steps;
    double expected;
  };
  const Case cases[] = {
      {"fcs/sum", 0.25, 0.5, 1, 0.25},        {"fcs/sum", 2.0, 0.0, 1, 0.8},  // clipped at test/max
      {"fcs/sum", -3.0, 0.0, 1, -1.0},        {"fcs/gain", 0.4, 0, 1, -1.0},
      {"fcs/scheduled", 0.5, 5.0, 1, 1.0},    {"fcs/scale", 0.5, 0, 1, 0.15},
      {"fcs/scale", -0.5, 0, 1, -0.175},      {"fcs/lever", 0.25, 0, 1, 15.0},
      {"fcs/band", 0.05, 0, 1, 0.0},          {"fcs/band", -0.5, 0, 1, -0.8},
      {"fcs/switch", 0.8, 2.0, 1, 2.0},       {"fcs/switch", 0.8, 0.0, 1, -1.0},
      {"fcs/switch", -0.8, 0.0, 1, 7.0},      {"fcs/switch", 0.0, 5.5, 1, 7.0},
      {"fcs/function", 0.5, 0, 1, 1.5},
      // A one-sided domain: its own side scales, the other gives 0.
      {"fcs/brake", 0.5, 0, 1, 0.25},         {"fcs/brake", -0.5, 0, 1, 0.0},
      // Upper-case comparisons.
      {"fcs/caps", 0.8, 1.0, 1, 1.0},         {"fcs/caps", 0.8, 0.0, 1, 0.0},  {"fcs/caps", 0.0, 9.0, 1, 2.0},
      // kp 2 + trapezoidal ki 1 + kd 0.5 on a step of 1: 2 + 0.05 + 5 at first, 2 + 0.95 after 10 steps;
      // a non-zero trigger holds the integral (here at 0) and a negative one empties it.
      {"fcs/pid", 1.0, 0, 1, 7.05},           {"fcs/pid", 1.0, 0, 10, 2.95},
      {"fcs/pid", 1.0, 1.0, 10, 2.0},         {"fcs/pid", 1.0, -1.0, 10, 2.0},
      // Rectangular with a gain from a property (test/ki 0.5): 0.5 x 0.1 a step.
      {"fcs/pid-rect", 1.0, 0, 10, 0.5},
      // Adams-Bashforth 2 (1.5 x 1 - 0.5 x 0, then 1 a step) plus kd times the given rate test/b.
      {"fcs/pid-ab2", 1.0, 3.0, 1, 0.15 + 3.0}, {"fcs/pid-ab2", 1.0, 0.0, 10, 0.15 + 0.9},
      // 2/s from 0, trapezoidal: 0.1, then 0.2 a step; the trigger empties it.
      {"fcs/integral", 1.0, 0, 1, 0.1},       {"fcs/integral", 1.0, 0, 10, 1.9},
      {"fcs/integral", 1.0, 1.0, 10, 0.0},
      // 2 x 0.6 + 0.1 = 1.3 onto whole steps of 1 from 0 to 7: 1; 2 x 4 + 0.1 held at 7.
      {"fcs/sensor", 0.6, 0, 1, 1.0},         {"fcs/sensor", 4.0, 0, 1, 7.0},
      // Lag 2/(s+2) as the lag filter, seen two steps late.
      {"fcs/sensor-lag", 1.0, 0, 2, 0.0},     {"fcs/sensor-lag", 1.0, 0, 3, 0.2 / 2.2},
      // Lag 2/(s+2), Tustin at 0.1 s: 0.2/2.2 of (1 + 0) after one step.
      {"fcs/lag", 1.0, 0, 1, 0.2 / 2.2},  {"fcs/lag", 1.0, 0, 100, 1.0},
      // Washout s/(s+1): jumps by 2/2.1 of a step, then decays.
      {"fcs/washout", 1.0, 0, 1, 2.0 / 2.1},  {"fcs/washout", 1.0, 0, 100, 0.0},
      // Rate 0.5 per second up, 2 down.
      {"test/actuator-out", 1.0, 0, 1, 0.05}, {"test/actuator-out", 1.0, 0, 30, 1.0},
      {"test/actuator-out", -1.0, 0, 3, -0.6},
      // 0 to 10 in 2 s, then 10 to 40 in 1 s.
      {"fcs/flaps", 1.0, 0, 10, 5.0},         {"fcs/flaps", 1.0, 0, 25, 25.0},  {"fcs/flaps", 1.0, 0, 40, 40.0},
  };
  exec.Setdt(kDt);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.property) + " a=" + std::to_string(c.a) + " b=" + std::to_string(c.b));
    fcs.reset();  // fresh states
    fcs = std::make_unique<FGFCS>(&exec);
    fcs->AddThrottle();
    auto root = FGXMLReader::ReadString(kComponents, "fcs.xml");
    fcs->Load(*root);
    fcs->FinishLoad();
    pm.SetDouble("test/max", 0.8);
    pm.SetDouble("test/ki", 0.5);
    pm.SetDouble("test/a", 0);
    pm.SetDouble("test/b", 0);
    Steps(1);
    pm.SetDouble("test/a", c.a);
    pm.SetDouble("test/b", c.b);
    Steps(c.steps);
    EXPECT_NEAR(pm.GetDouble(c.property), c.expected, 1e-3);
  }
}

TEST_F(FCSFixture, PositionsFollowTheirCommandsWhereNoComponentWritesThem) {
  Load(R"(<flight_control name="test"> <channel name="yaw">
      <pure_gain name="Rudder"> <input>fcs/rudder-cmd-norm</input> <gain>2</gain>
        <output>fcs/rudder-pos-norm</output> </pure_gain>
      <pure_gain name="Throttle 1"> <input>fcs/throttle-cmd-norm[1]</input> <gain>0.5</gain>
        <output>fcs/throttle-pos-norm[1]</output> </pure_gain> </channel> </flight_control>)");
  fcs->SetDeCmd(0.5);
  fcs->SetDaCmd(0.2);
  fcs->SetDrCmd(0.3);
  fcs->SetThrottleCmd(-1, 0.7);
  pm.SetDouble("fcs/advance-cmd-norm[1]", 0.9);
  fcs->SetFeatherCmd(0, true);
  Steps(1);
  EXPECT_DOUBLE_EQ(fcs->GetDePos(FGFCS::ofNorm), 0.5);
  EXPECT_DOUBLE_EQ(pm.GetDouble("fcs/left-aileron-pos-norm"), 0.2);
  EXPECT_DOUBLE_EQ(pm.GetDouble("fcs/right-aileron-pos-norm"), -0.2);
  EXPECT_DOUBLE_EQ(fcs->GetDrPos(FGFCS::ofNorm), 0.6);  // the channel's, not a copy
  EXPECT_DOUBLE_EQ(fcs->GetThrottlePos(0), 0.7);
  EXPECT_DOUBLE_EQ(fcs->GetThrottlePos(1), 0.35);
  EXPECT_DOUBLE_EQ(fcs->GetPropAdvance(1), 0.9);
  EXPECT_TRUE(fcs->GetPropFeather(0));
  EXPECT_FALSE(fcs->GetPropFeather(1));

  // A position set directly stays until its command changes again.
  fcs->SetDsbPos(FGFCS::ofNorm, 0.4);
  pm.SetDouble("fcs/flap-pos-deg", 35 * 0.5);
  Steps(2);
  EXPECT_DOUBLE_EQ(pm.GetDouble("fcs/speedbrake-pos-norm"), 0.4);
  EXPECT_NEAR(fcs->GetDfPos(FGFCS::ofRad), 17.5 * 3.14159265358979 / 180, 1e-12);
  fcs->SetDsbCmd(0.1);
  Steps(1);
  EXPECT_DOUBLE_EQ(fcs->GetDsbPos(FGFCS::ofNorm), 0.1);
}

// A kinematic mechanism starts where its output stands: the gear, down at
// first, retracts at its rate when the first step finds the handle up, and a
// flap output set before the first step travels on from there.
TEST_F(FCSFixture, AKinematicStartsFromItsOutputsPresentValue) {
  Load(R"(<system name="test"> <channel name="gear">
      <kinematic name="Gear Control"> <input>gear/gear-cmd-norm</input>
        <traverse> <setting> <position>0</position> <time>0</time> </setting>
                   <setting> <position>1</position> <time>5</time> </setting> </traverse>
        <output>gear/gear-pos-norm</output> </kinematic>
      <kinematic name="Flaps"> <input>test/flap-cmd</input>
        <traverse> <setting> <position>0</position> <time>0</time> </setting>
                   <setting> <position>40</position> <time>4</time> </setting> </traverse>
        <output>test/flap-pos</output> </kinematic> </channel> </system>)");
  ASSERT_EQ(pm.GetDouble("gear/gear-pos-norm"), 1.0);
  pm.SetDouble("gear/gear-cmd-norm", 0.0);
  pm.SetDouble("test/flap-pos", 30.0);
  pm.SetDouble("test/flap-cmd", 0.0);
  Steps(1);
  EXPECT_NEAR(pm.GetDouble("gear/gear-pos-norm"), 0.98, 1e-12);
  EXPECT_NEAR(pm.GetDouble("test/flap-pos"), 29.0, 1e-12);
  Steps(49);
  EXPECT_NEAR(pm.GetDouble("gear/gear-pos-norm"), 0.0, 1e-12);
  EXPECT_NEAR(pm.GetDouble("test/flap-pos"), 0.0, 1e-12);
}

TEST_F(FCSFixture, MalformedComponentsAreLoadErrorsAtTheirLine) {
  struct Case {
    const char* xml;
    const char* error;
  };
  const Case cases[] = {
      {"<system>\n<channel name=\"c\"> <gizmo name=\"g\"/> </channel></system>", "fcs.xml:2: unknown component type"},
      {"<system><channel name=\"c\">\n<pure_gain> <input>a</input> </pure_gain></channel></system>", "has no name"},
      {"<system><channel name=\"c\">\n<summer name=\"s\"/></channel></system>", "has no <input>"},
      {"<system><channel name=\"c\"><switch name=\"s\">\n<test value=\"1\"> a within b </test></switch></channel></system>",
       "unknown comparison \"within\""},
      {"<system><channel name=\"c\"><lag_filter name=\"l\"> <input>a</input> <c1>x</c1> </lag_filter></channel></system>",
       "not one number"},
      {"<system><channel name=\"c\"><kinematic name=\"k\"> <input>a</input> <traverse>"
       "<setting><position>5</position><time>1</time></setting>"
       "<setting><position>1</position><time>1</time></setting></traverse></kinematic></channel></system>",
       "must not decrease"},
      {"<system><channel name=\"c\"><actuator name=\"a\"> <input>a</input>"
       "<rate_limit sense=\"sideways\">1</rate_limit></actuator></channel></system>",
       "unknown rate limit sense"},
      {"<system><channel name=\"c\"><pid name=\"p\"> <input>a</input> <ki type=\"simpson\">1</ki> </pid>"
       "</channel></system>",
       "unknown integration \"simpson\""},
      {"<system><channel name=\"c\"><pid name=\"p\"> <input>a</input> <windup>1</windup> </pid></channel></system>",
       "unknown element <windup> in <pid> \"p\""},
      {"<system><channel name=\"c\"><sensor name=\"s\"> <input>a</input> <delay>2.5</delay> </sensor>"
       "</channel></system>",
       "must be a whole number of steps"},
      {"<system><channel name=\"c\"><sensor name=\"s\"> <input>a</input> <noise variation=\"LOUD\">1</noise>"
       "</sensor></channel></system>",
       "unknown noise variation \"LOUD\""},
      {"<system><channel name=\"c\"><sensor name=\"s\"> <input>a</input> <quantization> <bits>40</bits>"
       "<min>0</min><max>1</max></quantization></sensor></channel></system>",
       "1 to 30 whole bits"},
      {"<system><channel name=\"c\"><sensor name=\"s\"> <input>a</input> <malfunction/> </sensor>"
       "</channel></system>",
       "unknown element <malfunction> in <sensor> \"s\""},
      {"<system><channel name=\"c\"><actuator name=\"a\"> <input>a</input>\n<hysteresis_width>0.1</hysteresis_width>"
       "</actuator></channel></system>",
       "fcs.xml:2: unknown element <hysteresis_width> in <actuator> \"a\""},
      {"<system><channel name=\"c\"><aerosurface_scale name=\"s\"> <input>a</input>"
       "<domain><min>0.2</min><max>1</max></domain><range><min>0</min><max>1</max></range></aerosurface_scale>"
       "</channel></system>",
       "its domain does not hold 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    fcs.reset();
    FGFCS model(&exec);
    auto root = FGXMLReader::ReadString(c.xml, "fcs.xml");
    try {
      model.Load(*root);
      ADD_FAILURE() << "no load error";
    } catch (const FGLoadError& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
  }
}

// Noise draws the executive's generator: a seed repeats it, another source
// can stand in for it, and Gaussian noise of 0.1 has that deviation.
TEST_F(FCSFixture, SensorNoiseComesFromTheExecutivesSeededGenerator) {
  const char* xml = R"(<system name="noise"> <channel name="n">
      <sensor name="Gauss"> <input>test/a</input> <noise distribution="GAUSSIAN"> 0.1 </noise> </sensor>
      <sensor name="Uniform"> <input>test/a</input> <noise variation="PERCENT"> 0.2 </noise> </sensor>
    </channel> </system>)";
  Load(xml);
  pm.SetDouble("test/a", 5.0);
  auto run = [&](int n) {
    std::vector<double> gauss;
    for (int i = 0; i < n; ++i) {
      Steps(1);
      gauss.push_back(pm.GetDouble("fcs/gauss"));
      double uniform = pm.GetDouble("fcs/uniform");
      EXPECT_GE(uniform, 5.0 * 0.8);
      EXPECT_LE(uniform, 5.0 * 1.2);
    }
    return gauss;
  };
  exec.SeedRandom(27);
  std::vector<double> first = run(4000);
  double mean = 0.0, square = 0.0;
  for (double g : first) mean += g / first.size();
  for (double g : first) square += (g - mean) * (g - mean) / first.size();
  EXPECT_NEAR(mean, 5.0, 0.01);
  EXPECT_NEAR(std::sqrt(square), 0.1, 0.005);
  exec.SeedRandom(27);
  EXPECT_EQ(run(50), std::vector<double>(first.begin(), first.begin() + 50));

  // The top of the 15-bit range is +1 of uniform noise; values beyond it are held to it.
  exec.SetRandomSource([] { return 40000; });
  Steps(1);
  EXPECT_DOUBLE_EQ(pm.GetDouble("fcs/uniform"), 6.0);
}

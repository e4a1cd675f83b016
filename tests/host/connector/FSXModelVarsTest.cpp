#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "blocks/AntiiceSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/HydraulicalSystemData.h"
#include "blocks/PCUSystemData.h"
#include "blocks/SharedCockpitSystemData.h"
#include "tests/host/connector/FSXHostTestFixture.h"

using namespace fsx_test;

namespace {

class FSXModelVarsTest : public ConnectorTest {
 protected:
  void SetUp() override {
    ConnectorTest::SetUp();
    fde = GetFDESystemData(&reg);
    fc = GetFlightControlsSystemData(&reg);
    electrics = GetElectricalSystemData(&reg);
    fde->commendReposition = 0;
    connector->WriteModelVars();  // registers
    connector->WriteModelVars();  // writes every variable once
    host.ClearLog();
  }
  // One pass; the names it wrote.
  std::set<std::string> Pass() {
    host.ClearLog();
    connector->WriteModelVars();
    return {host.written.begin(), host.written.end()};
  }

  FDESystemData* fde = nullptr;
  FlightControlsSystemData* fc = nullptr;
  ElectricalSystemData* electrics = nullptr;
};

const std::set<std::string> kEveryPass = {
    "PROP_LEFT_DISK_VISUAL_ANGLE", "PROP_LEFT_BLADES_ANGLE", "R715_PROP_LEFT_RPM",  "PROP_LEFT_RPM",
    "PROP_RIGHT_DISK_VISUAL_ANGLE", "PROP_RIGHT_BLADES_ANGLE", "R715_PROP_RIGHT_RPM", "PROP_RIGHT_RPM",
    "R715_LEFT_WHEEL", "R715_RIGHT_WHEEL", "R715_FWD_WHEEL", "R715_GEAR_LEFT_RPM", "R715_GEAR_RIGHT_RPM",
    "R715_GEAR_NOSE_RPM",
    // The hand-pump handle shows the pump travel whenever it is not exactly 1.
    "R715_MAN_GEAR_EXT_HANDLE"};

using FSXModelVarsStartTest = ConnectorTest;

TEST_F(FSXModelVarsStartTest, RegistrationWritesNothingAndThenOnlyChangedKeysAreWritten) {
  GetFDESystemData(&reg)->commendReposition = 0;
  auto pass = [this] {
    host.ClearLog();
    connector->WriteModelVars();
    return std::set<std::string>(host.written.begin(), host.written.end());
  };
  EXPECT_EQ(pass().size(), 5u) << "only the variables cleared at registration";
  const std::set<std::string> second = pass();
  EXPECT_EQ(second.size(), 89u);
  EXPECT_FALSE(second.count("R715_FIRE_COCKPIT"));
  EXPECT_FALSE(second.count("PLANEHEADINGDEGREESGYRO"));
  EXPECT_FALSE(second.count("FSDT_VAR_Frozen"));
  EXPECT_EQ(pass(), kEveryPass);
}

TEST_F(FSXModelVarsTest, ValuesAndTheirKeysFollowTheBlocks) {
  struct Row {
    const char* variable;
    void (*change)(CProp* reg);
    double value;  // NaN: not written
  };
  const double kNot = std::nan("");
  const Row rows[] = {
      {"FC_AILERON_LEFT", [](CProp* r) { GetFlightControlsSystemData(r)->out.AileronL_pos = 0.5f; }, -85.0},
      {"FC_AILERON_RIGHT", [](CProp* r) { GetFlightControlsSystemData(r)->out.AileronR_pos = 0.101f; }, 0.101f * 170.0},
      {"FC_AILERON_RIGHT", [](CProp* r) { GetFlightControlsSystemData(r)->out.AileronR_pos = 0.109f; }, kNot},
      {"FC_FLAPS_LEFT", [](CProp* r) { GetFlightControlsSystemData(r)->out.FlapL_pos = 0.0004f; }, kNot},
      {"FC_FLAPS_LEFT", [](CProp* r) { GetFlightControlsSystemData(r)->out.FlapL_pos = 0.0012f; },
       0.0012f * 57.295780490442965 * 4},
      {"FC_ELEVATOR_LEFT",
       [](CProp* r) {
         GetFlightControlsSystemData(r)->out.ElevatorL_pos = 0.2f;
         GetFlightControlsSystemData(r)->out.ElevatorTrim_cmd = 0.5f;
       },
       -(0.2f - 0.5f * 0.66) * 75.0 - 15.0},
      {"FC_GEAR_NOSE", [](CProp* r) { GetFlightControlsSystemData(r)->out.GearPosC = -0.5f; }, 40.0},
      {"FC_GEAR_LEFT_STRUT", [](CProp* r) { GetFlightControlsSystemData(r)->out.GearCompressionL = 2.0f; }, 100.0},
      {"FC_GEAR_DOOR_POS_NOSE", [](CProp* r) { GetFlightControlsSystemData(r)->out.GearDoorC = 0.5; }, 20.0},
      {"R715_TYRE_BLOWN_RIGHT", [](CProp* r) { GetFlightControlsSystemData(r)->failures.gear_failureR = 3; }, 2.0},
      {"R715_FIRE",
       [](CProp* r) {
         GetFADECSystemData(r)->FADEC_engines[1].FADEC_failure = 2;
         GetFlightControlsSystemData(r)->failures.brakeL_overheat = 1;
       },
       6.0},
      {"R715_GPU_VISIBLE", [](CProp* r) { GetElectricalSystemData(r)->gpuTimer = 256; }, 0.0},
      {"R715_GPU_VISIBLE", [](CProp* r) { GetElectricalSystemData(r)->gpuTimer = 257; }, 1.0},
      {"R715_BEACON_SPLASH", [](CProp* r) { GetElectricalSystemData(r)->lights.ACOL_light_red = 200; }, 200.0},
      {"R715_STROBELIGHT_UP", [](CProp* r) { GetElectricalSystemData(r)->lights.ACOL_light_upper_white = 9; }, 1.0},
      {"R715_LT_HALL_LT", [](CProp* r) { GetElectricalSystemData(r)->lights.AUX3_light = 40; }, 1.0},
      {"ENG_LEFT_DOOR_POS", [](CProp* r) { GetAntiiceSystemData(r)->outputs.IntakeDoorPosLeft = 84; }, 100.0},
      {"R715_MIST_WINDSHIELD_LEVEL", [](CProp* r) { GetAntiiceSystemData(r)->outputs.mistLevelWindshield = 0.9; },
       3.0},
      {"R715_MIST_WINDSHIELD_LEVEL",
       [](CProp* r) { GetAntiiceSystemData(r)->outputs.WindshieldDemistOperating = 1; }, kNot},  // same key
      {"R715_MIST_WINDSHIELD_LEVEL", [](CProp* r) { GetAntiiceSystemData(r)->outputs.mistLevelWindshield = 0.5; },
       6.0},
      {"R715_ICING_LEVEL_WINDSHIELD", [](CProp* r) { GetAntiiceSystemData(r)->outputs.icingLevelWindshield = 0.7; },
       30.0},
      {"R715_ICING_LEVEL_WINGS",
       [](CProp* r) {
         GetAntiiceSystemData(r)->outputs.icingLevelWingL = 0.2;
         GetAntiiceSystemData(r)->outputs.icingLevelWingR = 0.2;
       },
       0.0},  // 8 is below the first visible step
      {"R715_ICING_LEVEL_WINGS", [](CProp* r) { GetAntiiceSystemData(r)->outputs.icingLevelWingR = 0.4; }, 12.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.variable);
    row.change(&reg);
    const std::set<std::string> written = Pass();
    if (std::isnan(row.value)) {
      EXPECT_FALSE(written.count(row.variable));
    } else {
      EXPECT_TRUE(written.count(row.variable));
      EXPECT_NEAR(host.Var(row.variable), row.value, 1e-9);
    }
  }
}

TEST_F(FSXModelVarsTest, LandingLightSplashFadesWithHeightAndNeedsDarkness) {
  struct Row {
    int32_t time_of_day;  // 0 dawn, 1 day, 2 dusk, 3 night
    double height_ft;
    double pitch_dgr;
    uint8_t approach, flare;
    double value;
  };
  const Row rows[] = {
      {3, 100.0, 0.0, 1, 1, 8.0}, {3, 100.0, 0.0, 1, 0, 2.0},  {3, 50.0, 0.0, 0, 1, 6.0},
      {2, 50.0, 0.0, 0, 1, 4.0},  {2, 100.0, 0.0, 1, 1, 0.0},  {3, 300.0, 0.0, 1, 0, 1.0},
      {3, 700.0, 0.0, 1, 1, 0.0}, {1, 10.0, 0.0, 1, 1, 0.0},   {3, 50.0, -13.0, 1, 1, 0.0},
      {3, 50.0, 0.0, 0, 0, 0.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.time_of_day << " " << row.height_ft << " " << row.pitch_dgr);
    Packet(FSXConnector::kRequestListB, {{"TIME OF DAY", I(row.time_of_day)}});
    fde->commendReposition = 0;
    fde->reportedAGL_m = 100.0;
    fde->position.altitude_m = 100.0 + row.height_ft / 3.2808399;
    fde->position.pitch_rad = row.pitch_dgr / 57.29577951308232;
    electrics->lights.APPROACH_light = row.approach;
    electrics->lights.FLARE_light = row.flare;
    host.SetVar("R715_LAND_LTST", -1.0);
    connector->WriteModelVars();
    EXPECT_EQ(host.Var("R715_LAND_LTST"), row.value);
  }
}

TEST_F(FSXModelVarsTest, PropellersAndWheelsFollowTheModelOrTheHost) {
  FADECSystemData* fadec = GetFADECSystemData(&reg);
  fadec->FADEC_engines[0].prop_rotation = 32768;
  fadec->FADEC_engines[0].sensors.prop_rpm = 220;
  fadec->FADEC_engines[1].sensors.prop_rpm = 1200;
  GetPCUSystemData(&reg)->PCUs[0].outs_.real_prop_beta = 0.6;
  GetPCUSystemData(&reg)->PCUs[1].outs_.real_prop_beta = 0.6;
  fde->wheelRotation_dgr[0] = 10.0;
  fde->wheelRotation_dgr[1] = 20.0;
  fde->wheelRotation_dgr[2] = 30.0;
  Pass();
  EXPECT_DOUBLE_EQ(host.Var("PROP_LEFT_DISK_VISUAL_ANGLE"), 100.0);
  const double b = static_cast<float>(0.6 / 6.0);  // smoothed from 0
  EXPECT_NEAR(host.Var("PROP_LEFT_BLADES_ANGLE"), b * 57.0 / 2.0, 1e-9);   // ground idle: linear
  EXPECT_NEAR(host.Var("PROP_RIGHT_BLADES_ANGLE"), 15.0 + (b * 57.0 - 5.0) / 13.0 * 25.0, 1e-9);  // curve
  EXPECT_EQ(host.Var("R715_PROP_RIGHT_RPM"), 1200.0);
  EXPECT_EQ(host.Var("R715_LEFT_WHEEL"), 20.0);
  EXPECT_EQ(host.Var("R715_RIGHT_WHEEL"), 30.0);
  EXPECT_EQ(host.Var("R715_FWD_WHEEL"), 10.0);

  Packet(FSXConnector::kRequestListA, {{"LEFT WHEEL ROTATION ANGLE", D(1.0)},
                                       {"RIGHT WHEEL ROTATION ANGLE", D(2.0)},
                                       {"CENTER WHEEL ROTATION ANGLE", D(3.0)},
                                       {"GEAR CENTER STEER ANGLE", D(-1.5)}});
  fde->holdPosition = 1;
  const std::set<std::string> written = Pass();
  EXPECT_NEAR(host.Var("R715_LEFT_WHEEL"), 57.29577951308232 / 2, 1e-12);
  EXPECT_NEAR(host.Var("R715_RIGHT_WHEEL"), 57.29577951308232, 1e-12);
  EXPECT_NEAR(host.Var("R715_FWD_WHEEL"), 3 * 57.29577951308232 / 2, 1e-12);
  EXPECT_EQ(host.Var("FC_NOSE_WHEEL_STEERING"), 0.0) << "the host's steering, held at full left";
  EXPECT_EQ(written.size(), kEveryPass.size() + 1) << "the host's steering goes every pass, nothing else moved";
}

TEST_F(FSXModelVarsTest, CockpitClicksReachTheBlocksAndModuleChangesWin) {
  HydraulicalSystemData* hyd = GetHydraulicalSystemData(&reg);
  host.SetVar("R715_ALT_LG_EXT_COVER", 1.0);
  host.SetVar("R715_LG_DN_SEL_INH_GUARD", 0.7);
  Pass();
  EXPECT_EQ(+hyd->controls_.alt_ldg_selector_door, 1);
  EXPECT_EQ(+fc->sensors.alt_TOP_guard_on, 1);
  Pass();  // the module's bytes as the click left them are its new state

  // A click and a module change in the same pass: the module's value stands.
  hyd->controls_.alt_ldg_selector_door = 0;
  host.SetVar("R715_ALT_LG_EXT_COVER", 2.0);
  Pass();
  EXPECT_EQ(host.Var("R715_ALT_LG_EXT_COVER"), 0.0);
  EXPECT_EQ(+hyd->controls_.alt_ldg_selector_door, 0);
  Pass();
  EXPECT_EQ(+hyd->controls_.alt_ldg_selector_door, 0) << "the module's own value is not taken back as a click";

  // The hand pump: pulled in the cockpit it starts; then the module drives it.
  host.SetVar("R715_MAN_GEAR_EXT_HANDLE", 1.0);
  Pass();
  EXPECT_EQ(+fc->sensors.alt_BTM_pump_on, 1);
  EXPECT_EQ(host.Var("R715_MAN_GEAR_EXT_HANDLE"), 1.0);
  fc->sensors.alt_BTM_pump_on = 150;
  Pass();
  EXPECT_EQ(host.Var("R715_MAN_GEAR_EXT_HANDLE"), 150.0);

  // Light switches set their control words fully on or off.
  host.SetVar("R715_LT_HALL_SW", 1.0);
  host.SetVar("R715_LT_MAP_LEFT_SW", 0.4);
  Pass();
  EXPECT_EQ(+electrics->control.instlight_aux3, 0xFFFF);
  EXPECT_EQ(+electrics->control.instlight_leftmap, 0) << "0.4 rounds to the key of 0: no change";
  host.SetVar("R715_LT_HALL_SW", 0.0);
  Pass();
  EXPECT_EQ(+electrics->control.instlight_aux3, 0);

  // Another add-on's freeze re-places the aircraft.
  host.SetVar("FSDT_VAR_Frozen", 1.0);
  Pass();
  EXPECT_EQ(+fde->commendReposition, 2);
}

TEST_F(FSXModelVarsTest, SharedPartsGoBothWaysAndHoldForSixteenPasses) {
  SharedCockpitSystemData* shared = GetSharedCockpitSystemData(&reg);
  host.SetVar("R715_EMER_HATCH", 1.0);
  Pass();
  EXPECT_EQ(+shared->xml_vars_data[2], 0) << "nothing is shared without a partner";

  shared->connected = 1;
  Pass();
  EXPECT_EQ(+shared->xml_vars_data[2], 1) << "the local click goes to the partner";
  shared->xml_vars_data[2] = 0;  // the partner closes it at once
  for (int i = 0; i < 16; ++i) Pass();
  EXPECT_EQ(host.Var("R715_EMER_HATCH"), 1.0) << "held";
  Pass();
  EXPECT_EQ(host.Var("R715_EMER_HATCH"), 0.0);
  shared->xml_vars_data[21] = 1;  // "R715_HUD"
  Pass();
  EXPECT_EQ(host.Var("R715_HUD"), 1.0) << "a part that is not held follows the partner at once";
}

}  // namespace

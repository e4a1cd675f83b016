#include "avionics/CCautionWarningSystem.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <utility>

#include "avionics/CautionWarningLights.h"
#include "blocks/AirSystemData.h"
#include "blocks/AirdataSystemData.h"
#include "blocks/AntiiceSystemData.h"
#include "blocks/CabinSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/EGPWSSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FDRSystemData.h"
#include "blocks/FireSystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/FuelSystemData.h"
#include "blocks/HydraulicalSystemData.h"
#include "blocks/OilSystemData.h"
#include "blocks/PCUSystemData.h"
#include "blocks/PSEUSystemData.h"
#include "blocks/StallSystemData.h"
#include "tests/support/AvionicsTestBed.h"

namespace {

constexpr const char* kPanelRow = "electricsData_->CBs.RightDC[4]";
constexpr uint8_t kBright = 200;
constexpr int kRate = 16;

// Cautions used by the sequences: PARK BRAKE, MAIN BATTERY, FUELING ON; a warning: SMOKE.
constexpr int kParkBrake = 41;
constexpr int kMainBattery = 47;
constexpr int kFuelingOn = 83;
constexpr int kSmoke = 86;

// Puts every source in its normal state, so that no light has a condition.
void MakeQuiet(AvionicsBlocks& b) {
  b.stall->ice_detecting_valid = 1;
  auto& h = b.hydraulics->outs_;
  h.N1_HYD_ISO_VLV_OPEN = h.N2_HYD_ISO_VLV_OPEN = 1;
  h.N1_EDP_PRESS_PSI = h.N2_EDP_PRESS_PSI = 3000;
  h.N1_MAIN_HYD_PRESS_PSI = h.N2_MAIN_HYD_PRESS_PSI = h.N3_MAIN_HYD_PRESS_PSI = 3000;
  b.hydraulics->systemN1.RUDDER_LOWER_ACT.Pressure = 3000;
  b.hydraulics->systemN2.RUDDER_UPPER_ACT.Pressure = 3000;
  for (auto& e : b.fadec->FADEC_engines) {
    e.CL_in_pos = 2;
    e.sensors.oil_press = 60;
  }
  auto& o = b.electrics->out;
  o.K1.State = o.K2.State = o.K7.State = o.K8.State = o.K25.State = 1;
  o.acA.K1a.State = o.acA.K2a.State = 1;
  b.SetBreakerPowered("electricsData_->CBs.LeftDC[4]", 8, true);
  b.SetBreakerPowered("electricsData_->CBs.RightDC[4]", 8, true);
  for (auto& unit : b.pcu->PCUs) unit.electricalPowerAvail = 1;
  for (auto& side : b.fuel->systems) side.engineRunning = 1;
  b.SetBreakerPowered("electricsData_->CBs.LeftDC[7]", 11, true);  // flap control
  b.flight_controls->FCU.FlapIndL_valid = b.flight_controls->FCU.FlapIndR_valid = 1;
}

class CautionWarningTest : public testing::Test {
 protected:
  CautionWarningTest() : bed("CCautionWarningSystem") {
    MakeQuiet(bed);
    SetPowered(true);
    bed.SetAdvisoryLights(kBright, 0);
  }
  void SetPowered(bool on) {
    bed.SetBreakerPowered(kPanelRow, 12, on);
    bed.SetBreakerPowered(kPanelRow, 13, on);
  }
  void RunUpdates(int n) { bed.RunPasses(n * kRate); }
  CautionWarningSystemData& cw() { return *bed.system->block(); }
  CautionWarning_OutputsDataType& out() { return cw().outs_; }
  // The sound system takes the chime requests.
  bool TakeCautionChime() { return std::exchange(out().caution_chime_request, 0) != 0; }
  bool TakeWarningChime() { return std::exchange(out().warning_chime_request, 0) != 0; }
  void SetParkBrake(bool on) { bed.flight_controls->sensors.PBrake_handle = on; }
  void SetMainBatteryOff(bool off) { bed.electrics->out.K8.State = off ? 0 : 1; }
  void PressCautionReset() { cw().controls_.master_caution_reset_button = 255; }

  AvionicsTestBed<CCautionWarningSystem> bed;
};

}  // namespace

TEST_F(CautionWarningTest, QuietSourcesLightNothing) {
  RunUpdates(3);
  for (int i = 0; i < CautionWarningSystemData::kLightCount; ++i) EXPECT_EQ(+out().light_outputs[i], 0) << "light " << i;
  EXPECT_EQ(+out().master_caution_active, 0);
}

TEST_F(CautionWarningTest, AConditionLightsACautionSteadyOnlyFromItsSecondUpdate) {
  // GIVEN the park brake set for one update only
  SetParkBrake(true);
  RunUpdates(1);
  SetParkBrake(false);
  RunUpdates(1);
  EXPECT_EQ(+out().light_outputs[kParkBrake], 0);
  EXPECT_FALSE(TakeCautionChime());

  // WHEN it stays set for two updates THEN the caution is steady and the master latches with a chime
  SetParkBrake(true);
  RunUpdates(2);
  EXPECT_EQ(+out().light_outputs[kParkBrake], kBright);
  EXPECT_EQ(+out().master_caution_active, 1);
  EXPECT_TRUE(TakeCautionChime());
  RunUpdates(1);
  EXPECT_EQ(+out().light_outputs[kParkBrake], kBright) << "steady in both blink phases";

  // The debounce counter saturates instead of wrapping to 0.
  RunUpdates(300);
  EXPECT_EQ(+cw().debounce_counters[kParkBrake], 255);
  EXPECT_EQ(+out().light_outputs[kParkBrake], kBright);
}

TEST_F(CautionWarningTest, TheRollSpoilersGroundCautionWaitsForThePanelsToRunOut) {
  constexpr int kInboardGround = 10;
  auto& fc = *bed.flight_controls;
  auto set_inboard = [&](float cmd) { fc.out.Spoilers_LI_cmd = fc.out.Spoilers_RI_cmd = cmd; };
  // GIVEN the ground spoilers deployed, the inboard panels running out over
  // about a second as their actuators do
  fc.FCECU.gaugedata.spoilers_flighttaxi_switch = 1;
  fc.out.Spoilers_LO_cmd = fc.out.Spoilers_RO_cmd = 1.0f;
  fc.FCECU.ground_spoilers_deploy = 1;
  for (const float cmd : {0.0f, 0.13f, 0.26f, 0.38f, 0.51f, 0.64f, 0.77f, 0.9f, 1.0f}) {
    set_inboard(cmd);
    RunUpdates(1);
    EXPECT_EQ(+out().light_outputs[kInboardGround], 0) << "at " << cmd;
  }
  EXPECT_EQ(+out().master_caution_active, 0);
  EXPECT_FALSE(TakeCautionChime());

  // WHEN a deployment leaves the panels down THEN the caution lights once they had the time to run out
  fc.FCECU.ground_spoilers_deploy = 0;
  set_inboard(0.0f);
  RunUpdates(1);
  fc.FCECU.ground_spoilers_deploy = 1;
  RunUpdates(8);
  EXPECT_EQ(+out().light_outputs[kInboardGround], 0);
  RunUpdates(1);
  EXPECT_EQ(+out().light_outputs[kInboardGround], kBright);
  EXPECT_TRUE(TakeCautionChime());
}

TEST_F(CautionWarningTest, TheMasterCautionFlashesWhileLatched) {
  SetParkBrake(true);
  RunUpdates(2);
  std::set<int> seen;
  for (int i = 0; i < 4; ++i) {
    RunUpdates(1);
    seen.insert(out().master_caution_light_blinking);
  }
  EXPECT_EQ(seen, (std::set<int>{0, kBright}));
}

TEST_F(CautionWarningTest, ASecondCautionDoesNotChimeAndAResetLetsTheNextOneChime) {
  SetParkBrake(true);
  RunUpdates(2);
  EXPECT_TRUE(TakeCautionChime());
  SetMainBatteryOff(true);
  RunUpdates(2);
  EXPECT_FALSE(TakeCautionChime()) << "the master caution is already on";
  EXPECT_EQ(+out().master_caution_active, 1);

  PressCautionReset();
  RunUpdates(1);
  EXPECT_EQ(+out().master_caution_active, 0);
  RunUpdates(5);
  EXPECT_EQ(+cw().controls_.master_caution_reset_button, 0) << "the press is released after five updates";

  bed.electrics->control.emerg_lights_sw = 1;  // EMER LTS DISARMED
  RunUpdates(2);
  EXPECT_EQ(+out().master_caution_active, 1);
  EXPECT_TRUE(TakeCautionChime());
}

TEST_F(CautionWarningTest, TheMasterCautionGoesOutWhenTheCautionsThatRaisedItGoOut) {
  // A second caution that goes out again before any reset takes the master with it.
  SetParkBrake(true);
  RunUpdates(2);
  SetMainBatteryOff(true);
  RunUpdates(2);
  SetMainBatteryOff(false);
  RunUpdates(1);
  EXPECT_EQ(+out().light_outputs[kParkBrake], kBright);
  EXPECT_EQ(+out().light_outputs[kMainBattery], 0);
  EXPECT_EQ(+out().master_caution_active, 0);

  // A single caution that goes out by itself clears the master too.
  SetParkBrake(false);
  RunUpdates(1);
  SetMainBatteryOff(true);
  RunUpdates(2);
  EXPECT_EQ(+out().master_caution_active, 1);
  SetMainBatteryOff(false);
  RunUpdates(1);
  EXPECT_EQ(+out().master_caution_active, 0);
}

TEST_F(CautionWarningTest, FuelingOnLightsSteadyWithoutTheMasterCaution) {
  bed.fuel->FuelPanelOpenSwitch = 1;
  RunUpdates(3);
  EXPECT_EQ(+out().light_outputs[kFuelingOn], kBright);
  EXPECT_EQ(+out().master_caution_active, 0);
  EXPECT_FALSE(TakeCautionChime());
}

TEST_F(CautionWarningTest, WarningsFlashUntilTheResetThenStaySteadyAndANewOneFlashesAgain) {
  bed.fire->AftBaggageSmokeDetected = 1;
  RunUpdates(2);
  EXPECT_TRUE(TakeWarningChime());
  std::set<int> seen;
  for (int i = 0; i < 2; ++i) {
    seen.insert(out().light_outputs[kSmoke]);
    RunUpdates(1);
  }
  EXPECT_EQ(seen, (std::set<int>{0, 1})) << "a flashing light shows the blink phase";

  cw().controls_.master_warning_reset_button = 255;
  RunUpdates(1);
  EXPECT_EQ(+out().master_warning_active, 0);
  EXPECT_EQ(+out().light_outputs[kSmoke], kBright);
  RunUpdates(1);
  EXPECT_EQ(+out().light_outputs[kSmoke], kBright);

  bed.fire->AftBaggageSmokeDetected = 0;
  RunUpdates(1);
  EXPECT_EQ(+out().light_outputs[kSmoke], 0);
  RunUpdates(5);  // the button is released
  bed.fire->AftBaggageSmokeDetected = 1;
  RunUpdates(2);
  EXPECT_EQ(+cw().light_states[kSmoke], 1) << "flashing again";
  EXPECT_TRUE(TakeWarningChime());
}

TEST_F(CautionWarningTest, TheLampTestLightsEverythingLatchesBothMastersAndChimesOnce) {
  bed.electrics->control.lightstest_sw = 2;
  RunUpdates(1);
  const int phase = cw().blink_phase;
  for (int i = 0; i < 84; ++i) EXPECT_EQ(+out().light_outputs[i], kBright) << "caution " << i;
  for (int column = 0; column < 14; ++column) {
    const int expected = column == 6 || column == 9 ? 1 : phase;
    EXPECT_EQ(+out().light_outputs[84 + column], expected) << "warning column " << column;
  }
  EXPECT_EQ(+out().master_caution_active, 1);
  EXPECT_EQ(+out().master_warning_active, 1);
  EXPECT_TRUE(TakeWarningChime());

  RunUpdates(3);
  EXPECT_FALSE(TakeWarningChime()) << "one chime per test";
  EXPECT_EQ(+out().master_caution_active, 1);
  EXPECT_EQ(+out().master_warning_active, 1);

  bed.electrics->control.lightstest_sw = 0;
  RunUpdates(1);
  bed.electrics->control.lightstest_sw = 2;
  RunUpdates(1);
  EXPECT_TRUE(TakeWarningChime()) << "a new test chimes again";
}

TEST_F(CautionWarningTest, TheAdvisoryLightTestFlashesBothMasterLights) {
  bed.SetAdvisoryLights(kBright, 1);
  std::set<int> caution, warning;
  for (int i = 0; i < 2; ++i) {
    RunUpdates(1);
    caution.insert(out().master_caution_light_blinking);
    warning.insert(out().master_warning_light_blinking);
  }
  EXPECT_EQ(caution, (std::set<int>{0, kBright}));
  EXPECT_EQ(warning, (std::set<int>{0, kBright}));
}

TEST_F(CautionWarningTest, WithoutPowerAllIsDarkAndPowerBackLatchesWithoutAChime) {
  SetParkBrake(true);
  SetMainBatteryOff(true);
  RunUpdates(2);
  EXPECT_TRUE(TakeCautionChime());

  SetPowered(false);
  bed.SetAdvisoryLights(kBright, 1);
  RunUpdates(2);
  for (uint8_t value : out().light_outputs) EXPECT_EQ(+value, 0);
  EXPECT_EQ(+out().master_caution_active, 0);
  EXPECT_EQ(+out().master_caution_light_blinking, 0);
  EXPECT_EQ(+out().master_warning_light_blinking, 0);
  EXPECT_EQ(bed.BreakerLoad(kPanelRow, 12), 0);
  EXPECT_FALSE(TakeCautionChime());

  bed.SetAdvisoryLights(kBright, 0);
  SetPowered(true);
  RunUpdates(1);
  EXPECT_EQ(+out().light_outputs[kParkBrake], kBright);
  EXPECT_EQ(+out().master_caution_active, 1);
  EXPECT_FALSE(TakeCautionChime());
}

TEST_F(CautionWarningTest, BothBreakersCarryADrawForTheLightsLitByThePreviousUpdate) {
  // GIVEN sources at their zero state, which raise a good part of the panel
  AvionicsBlocks& b = bed;
  b.stall->ice_detecting_valid = 0;
  b.hydraulics->outs_ = {};
  RunUpdates(2);
  const int lit = cw().lit_count;
  ASSERT_GT(lit, 4);
  EXPECT_EQ(bed.BreakerLoad(kPanelRow, 12), 0) << "the draw follows the previous update";
  RunUpdates(1);
  EXPECT_EQ(bed.BreakerLoad(kPanelRow, 12), lit * 32 / 98);
  EXPECT_EQ(bed.BreakerLoad(kPanelRow, 13), lit * 32 / 98);

  SetPowered(false);
  RunUpdates(1);
  EXPECT_EQ(bed.BreakerLoad(kPanelRow, 12), lit * 32 / 98);
  RunUpdates(1);
  EXPECT_EQ(bed.BreakerLoad(kPanelRow, 12), 0) << "from the update after the power loss";
}

// One row per light that has a condition: the change that raises it from the
// quiet state, the light it must raise and the source the table names.
TEST(CautionLightTable, EachConditionLightsItsOwnLightFromItsSource) {
  struct Row {
    int light;
    const char* source;
    std::function<void(AvionicsBlocks&)> raise;
  };
  const Row rows[] = {
      {0, "pitch_trim_CL", [](AvionicsBlocks& b) { b.flight_controls->FCECU.pitch_trim_CL = 1; }},
      {1, "LACBus_fault", [](AvionicsBlocks& b) { b.electrics->logic.LACBus_fault = 1; }},
      {2, "StbyPitotHeatOff", [](AvionicsBlocks& b) { b.antiice->outputs.StbyPitotHeatOff = 1; }},
      {3, "ice_detecting_valid", [](AvionicsBlocks& b) { b.stall->ice_detecting_valid = 0; }},
      {4, "ECUs[1], the flight-compartment pack", [](AvionicsBlocks& b) { b.air->logic.ECUs[1].overheat = 1; }},  // and AVIONICS
      {5, "N1_HYD_ISO_VLV_OPEN", [](AvionicsBlocks& b) { b.hydraulics->outs_.N1_HYD_ISO_VLV_OPEN = 0; }},
      {6, "PCUs[0] unpowered", [](AvionicsBlocks& b) { b.pcu->PCUs[0].electricalPowerAvail = 0; }},
      {7, "engine 1 stopped without its auxiliary pump", [](AvionicsBlocks& b) { b.fuel->systems[0].engineRunning = 0; }},
      {8, "engine 2 stopped without its auxiliary pump", [](AvionicsBlocks& b) { b.fuel->systems[1].engineRunning = 0; }},
      {9, "PCUs[1] unpowered", [](AvionicsBlocks& b) { b.pcu->PCUs[1].electricalPowerAvail = 0; }},
      {6, "engine 1's fine-pitch valve held shut", [](AvionicsBlocks& b) { b.oil->failures_.PCUVALVE_fine_failed[0] = 2; }},
      {9, "engine 2's fine-pitch valve held open", [](AvionicsBlocks& b) { b.oil->failures_.PCUVALVE_fine_failed[1] = 1; }},
      {6, "engine 1's coarse-pitch valve held open",
       [](AvionicsBlocks& b) { b.oil->failures_.PCUVALVE_coarse_failed[0] = 1; }},
      {9, "engine 2's coarse-pitch valve held shut",
       [](AvionicsBlocks& b) { b.oil->failures_.PCUVALVE_coarse_failed[1] = 2; }},
      {10, "Spoilers_LI_cmd",
       [](AvionicsBlocks& b) { b.flight_controls->out.Spoilers_LI_cmd = b.flight_controls->out.Spoilers_RI_cmd = 0.8f; }},
      {11, "Spoilers_LO_cmd",
       [](AvionicsBlocks& b) {
         b.flight_controls->FCECU.ground_spoilers_deploy = 1;
         b.flight_controls->out.Spoilers_LI_cmd = b.flight_controls->out.Spoilers_RI_cmd = 0.65f;
         b.flight_controls->out.Spoilers_LO_cmd = 0.5f;
         b.flight_controls->out.Spoilers_RO_cmd = 0.9f;
       }},
      {12, "SPM1_fail", [](AvionicsBlocks& b) { b.stall->SPM1_fail = 1; }},
      {13, "CL_FDR", [](AvionicsBlocks& b) { b.fdr->CL_FDR = 1; }},
      {14, "elevator feel breaker", [](AvionicsBlocks& b) { b.SetBreakerPowered("electricsData_->CBs.RightDC[4]", 8, false); }},
      {15, "RACBus_fault", [](AvionicsBlocks& b) { b.electrics->logic.RACBus_fault = 2; }},
      {16, "LeftPitotHeatOff", [](AvionicsBlocks& b) { b.antiice->outputs.LeftPitotHeatOff = 1; }},
      {17, "RightPitotHeatOff", [](AvionicsBlocks& b) { b.antiice->outputs.RightPitotHeatOff = 1; }},
      {18, "ECUs[0], the cabin pack", [](AvionicsBlocks& b) { b.air->logic.ECUs[0].overheat = 1; }},
      {19, "N2_HYD_ISO_VLV_OPEN", [](AvionicsBlocks& b) { b.hydraulics->outs_.N2_HYD_ISO_VLV_OPEN = 0; }},
      {21, "N1_EDP_PRESS_PSI", [](AvionicsBlocks& b) { b.hydraulics->outs_.N1_EDP_PRESS_PSI = 1599; }},
      {22, "CL_in_pos", [](AvionicsBlocks& b) { b.fadec->FADEC_engines[1].CL_in_pos = 0; }},
      {24, "SPU temperature", [](AvionicsBlocks& b) { b.hydraulics->systemN1.SPU.TemperatureC = 111; }},
      {25, "IAS split with Nh",
       [](AvionicsBlocks& b) {
         b.air_data->ADC[0].outputs.IAS = 200;
         b.air_data->ADC[1].outputs.IAS = 271;  // also RUD CTRL and ELEVATOR FEEL
         b.fadec->FADEC_engines[0].sensors.Nh = 61;
       }},
      {26, "SPM2_fail", [](AvionicsBlocks& b) { b.stall->SPM2_fail = 1; }},
      {27, "GPWS_test_sequence_active", [](AvionicsBlocks& b) { b.egpws->GPWS_test_sequence_active = 1; }},
      {28, "failure_flags bit 0", [](AvionicsBlocks& b) { b.flight_controls->FCECU.failure_flags = 1; }},
      {29, "RMainBus_fault", [](AvionicsBlocks& b) { b.electrics->logic.RMainBus_fault = 1; }},  // and #2 DC GEN
      {30, "IntakeHeaterFaultLeft", [](AvionicsBlocks& b) { b.antiice->outputs.IntakeHeaterFaultLeft = 1; }},
      {31, "IntakeHeaterFaultRight", [](AvionicsBlocks& b) { b.antiice->outputs.IntakeHeaterFaultRight = 1; }},
      {33, "K25", [](AvionicsBlocks& b) { b.electrics->out.K25.State = 0; }},
      {34, "dcGen1 temperature", [](AvionicsBlocks& b) { b.electrics->out.dcGen1.Temperature = 80.5; }},
      {35, "K1 open with K9 closed",
       [](AvionicsBlocks& b) {
         b.electrics->out.K1.State = 0;
         b.electrics->out.K9.State = 1;
       }},
      {36, "DCGen2_fault", [](AvionicsBlocks& b) { b.electrics->logic.DCGen2_fault = 1; }},
      {37, "dcGen2 temperature", [](AvionicsBlocks& b) { b.electrics->out.dcGen2.Temperature = 81; }},
      {38, "spoiler_1_off", [](AvionicsBlocks& b) { b.flight_controls->FCECU.spoiler_1_off = 1; }},
      {39, "N2_MAIN_HYD_PRESS_PSI", [](AvionicsBlocks& b) { b.hydraulics->outs_.N2_MAIN_HYD_PRESS_PSI = 699; }},  // and 25
      {40, "pusher_inop", [](AvionicsBlocks& b) { b.stall->pusher_inop = 1; }},
      {41, "PBrake_handle", [](AvionicsBlocks& b) { b.flight_controls->sensors.PBrake_handle = 1; }},
      {42, "all three pressures low",
       [](AvionicsBlocks& b) {
         auto& h = b.hydraulics->outs_;
         h.N1_MAIN_HYD_PRESS_PSI = h.N2_MAIN_HYD_PRESS_PSI = h.N3_MAIN_HYD_PRESS_PSI = 899;
       }},
      {43, "LTRU_failed", [](AvionicsBlocks& b) { b.electrics->logic.LTRU_failed = 1; }},
      {45, "PropDeiceFault", [](AvionicsBlocks& b) { b.antiice->outputs.PropDeiceFault = 1; }},
      {47, "K8", [](AvionicsBlocks& b) { b.electrics->out.K8.State = 0; }},
      {48, "acC acGen1 temperature", [](AvionicsBlocks& b) { b.electrics->out.acC.acGen1.Temperature = 81; }},
      {49, "K1a", [](AvionicsBlocks& b) { b.electrics->out.acA.K1a.State = 0; }},
      {50, "RACGen_fault", [](AvionicsBlocks& b) { b.electrics->logic.RACGen_fault = 1; }},
      {51, "acB acGen2 temperature", [](AvionicsBlocks& b) { b.electrics->out.acB.acGen2.Temperature = 81; }},
      {52, "rudder lower actuator", [](AvionicsBlocks& b) { b.hydraulics->systemN1.RUDDER_LOWER_ACT.Pressure = 349; }},
      {53, "rudder_H_PCU_off", [](AvionicsBlocks& b) { b.flight_controls->FCECU.rudder_H_PCU_off = 1; }},
      {54, "antiskid_light1", [](AvionicsBlocks& b) { b.flight_controls->FCECU.gaugedata.antiskid_light1 = 1; }},
      {55, "antiskid_light2", [](AvionicsBlocks& b) { b.flight_controls->FCECU.gaugedata.antiskid_light2 = 1; }},
      {56, "DC motor pump on the ground",
       [](AvionicsBlocks& b) {
         b.hydraulics->outs_.N3_DCMP_TIMER_SEC = 61;
         b.hydraulics->outs_.N3_DCMP_OPERATES = 1;
         b.SetOnGround(true);
       }},
      {57, "RTRU_failed", [](AvionicsBlocks& b) { b.electrics->logic.RTRU_failed = 1; }},
      {59, "de-ice timer on without its controller breakers",
       [](AvionicsBlocks& b) { b.antiice->controls.prop_timer_sw = 1; }},
      {60, "LeftTRU temperature", [](AvionicsBlocks& b) { b.electrics->out.LeftTRU.Temperature = 81; }},
      {61, "K7", [](AvionicsBlocks& b) { b.electrics->out.K7.State = 0; }},
      {62, "N1_reservoir_temp_C", [](AvionicsBlocks& b) { b.hydraulics->outs_.N1_reservoir_temp_C = 108; }},
      {63, "FADEC_failure low byte", [](AvionicsBlocks& b) { b.fadec->FADEC_engines[0].FADEC_failure = 0x10; }},
      {64, "FADEC_failure low byte", [](AvionicsBlocks& b) { b.fadec->FADEC_engines[1].FADEC_failure = 0x80; }},
      {65, "N2_reservoir_temp_C", [](AvionicsBlocks& b) { b.hydraulics->outs_.N2_reservoir_temp_C = 108; }},
      {66, "IAS split 17",
       [](AvionicsBlocks& b) {
         b.air_data->ADC[0].outputs.IAS = 100;
         b.air_data->ADC[1].outputs.IAS = 118;
       }},  // and ELEVATOR FEEL
      {67, "FlapFault", [](AvionicsBlocks& b) { b.flight_controls->FCU.FlapFault = 1; }},
      {68, "alt_TOP_switch_on", [](AvionicsBlocks& b) { b.flight_controls->sensors.alt_TOP_switch_on = 1; }},
      {70, "emerg_lights_sw", [](AvionicsBlocks& b) { b.electrics->control.emerg_lights_sw = 1; }},
      {73, "DeicePressureLow", [](AvionicsBlocks& b) { b.antiice->outputs.DeicePressureLow = 1; }},
      {74, "RightTRU temperature", [](AvionicsBlocks& b) { b.electrics->out.RightTRU.Temperature = 81; }},
      {75, "ED blank", [](AvionicsBlocks& b) { b.efis->ED_.blank = 1; }},
      {77, "systems[0].lowFuel", [](AvionicsBlocks& b) { b.fuel->systems[0].lowFuel = 1; }},
      {78, "systems[1].lowFuel", [](AvionicsBlocks& b) { b.fuel->systems[1].lowFuel = 1; }},
      {80, "APU fail", [](AvionicsBlocks& b) { b.electrics->APU.fail = 1; }},
      {81, "flap control breaker", [](AvionicsBlocks& b) { b.SetBreakerPowered("electricsData_->CBs.LeftDC[7]", 11, false); }},
      {81, "right flap indication channel", [](AvionicsBlocks& b) { b.flight_controls->FCU.FlapIndR_valid = 0; }},
      {82, "nose steering",
       [](AvionicsBlocks& b) {
         b.hydraulics->systemN2.NOSE_STEERING_ACT.Pressure = 351;
         b.SetBreakerPowered("electricsData_->CBs.RightDC[5]", 14, true);
       }},
      {83, "FuelPanelOpenSwitch", [](AvionicsBlocks& b) { b.fuel->FuelPanelOpenSwitch = 1; }},
      {84, "cabinAltitudeIndication", [](AvionicsBlocks& b) { b.air->logic.cabinAltitudeIndication = 9801; }},
      {85, "loopFaultFlags", [](AvionicsBlocks& b) { b.fire->loopFaultFlags[3] = 1; }},
      {86, "FwdBaggageSmokeDetected", [](AvionicsBlocks& b) { b.fire->FwdBaggageSmokeDetected = 1; }},
      {90, "oil_press", [](AvionicsBlocks& b) { b.fadec->FADEC_engines[0].sensors.oil_press = 43.9; }},
      {91, "FADEC_failure bit 0", [](AvionicsBlocks& b) { b.fadec->FADEC_engines[0].FADEC_failure = 1; }},  // and 63
      {92, "FADEC_failure bit 0", [](AvionicsBlocks& b) { b.fadec->FADEC_engines[1].FADEC_failure = 1; }},  // and 64
      {93, "oil_press", [](AvionicsBlocks& b) { b.fadec->FADEC_engines[1].sensors.oil_press = 0; }},
      {94, "stbyBattery temperature", [](AvionicsBlocks& b) { b.electrics->out.stbyBattery.Temperature = 66; }},
      {95, "auxBattery temperature", [](AvionicsBlocks& b) { b.electrics->out.auxBattery.Temperature = 66; }},
      {96, "mainBattery temperature", [](AvionicsBlocks& b) { b.electrics->out.mainBattery.Temperature = 66; }},
      {97, "DoorSERVICE_open", [](AvionicsBlocks& b) { b.cabin->inputs.DoorSERVICE_open = 1; }},
  };
  // Lights that a row's change raises besides its own, because they read the same source.
  const std::multimap<int, int> also = {{4, 75}, {18, 75}, {25, 14}, {25, 66}, {39, 25},
                                        {66, 14}, {91, 63}, {92, 64}};

  std::set<int> rowed;
  for (const Row& row : rows) {
    AvionicsBlocks b;
    MakeQuiet(b);
    CCautionWarningSystem system(&b.registry);
    row.raise(b);
    system.EvaluateLightConditions();
    const CautionWarning_InputsDataType& ins = system.block()->ins_;
    std::set<int> expected = {row.light};
    for (auto [it, end] = also.equal_range(row.light); it != end; ++it) expected.insert(it->second);
    for (int i = 0; i < CautionWarningSystemData::kLightCount; ++i) {
      EXPECT_EQ(ins.Light(i) != 0, expected.count(i) == 1)
          << "light " << i << " with " << row.source << " (row " << row.light << ")";
    }
    EXPECT_NE(kCautionLights[row.light].condition, nullptr);
    rowed.insert(row.light);
  }
  // Every light of the table is either rowed here or has no condition.
  for (int i = 0; i < CautionWarningSystemData::kLightCount; ++i) {
    ASSERT_NE(kCautionLights[i].source, nullptr) << "light " << i << " missing from the table";
    if (!rowed.count(i)) {
      EXPECT_EQ(kCautionLights[i].condition, nullptr) << "light " << i << " has no row";
    }
  }
}

// The derived conditions stay dark while the other source still supplies:
// the auxiliary pump feeds a stopped engine, one controller breaker runs the
// de-ice timer.
TEST(CautionLightTable, AnotherSupplyKeepsTheDerivedCautionsDark) {
  AvionicsBlocks b;
  MakeQuiet(b);
  CCautionWarningSystem system(&b.registry);
  b.fuel->systems[0].engineRunning = 0;
  b.fuel->systems[0].AuxFuelPumpOperating = 1;
  b.antiice->controls.prop_timer_sw = 2;
  b.SetBreakerPowered("electricsData_->CBs.LeftDC[7]", 1, true);
  system.EvaluateLightConditions();
  const CautionWarning_InputsDataType& ins = system.block()->ins_;
  EXPECT_EQ(ins.Light(7), 0) << "#1 ENG FUEL PRESS";
  EXPECT_EQ(ins.Light(59), 0) << "DEICE TIMER";
  b.SetBreakerPowered("electricsData_->CBs.LeftDC[7]", 1, false);
  b.SetBreakerPowered("electricsData_->CBs.LeftDC[5]", 12, true);
  system.EvaluateLightConditions();
  EXPECT_EQ(ins.Light(59), 0) << "DEICE TIMER on the other breaker";
}

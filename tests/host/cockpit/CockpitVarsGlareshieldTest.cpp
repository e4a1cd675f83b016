/*
 * Tests the exchange between the aircraft system blocks and the named host variables for
 * glareshield, overhead and side panel controls. Two tables cover the regular controls: one for
 * switches that work in both directions, one for block values expected at the host. The single
 * tests that follow take controls that need several passes, share a word or keep a state of their
 * own. They let the start values go out with Settle, then change a block field or a host variable
 * and run Pass for each step of the exchange. Clicks land in one shared sound slot, so
 * ClearRequests has to empty it before a test can show that a later pass clicked or stayed silent.
 */
#include <gtest/gtest.h>

#include "tests/host/cockpit/CockpitVarsTestBed.h"

namespace {

using CockpitVarsGlareshieldTest = CockpitVarsTest;
using T = CockpitVarsTest;
using namespace click_at;

// A two-position switch row: shown as its byte, clicked back to 0.
#define SWITCH(name, expr, id, at) {name, [](T& t) { return &t.expr; }, 1, 1.0, 0.0, 0, id, at}

TEST_F(CockpitVarsGlareshieldTest, GroupTable) {
  // A row reads: block byte and the host value it must show, then a host value and the byte it
  // must produce, then click sound and place, with sound 0 for no click. The scales often differ
  // between the two sides. OHD_FDR_MODE_SW pairs byte 0 with 1.0, 1 with 2.0 and 2 with 0.0, and
  // the fire extinguisher switch pairs byte 2 with -1.0. Host values beyond the end are limited:
  // 9.0 on the clock 2 selector gives 3, and -4.0 on the windshield heat knob gives 0. For the
  // spoiler switch 0.0 gives 1, but 0.4 already gives 0.
  CheckTwoWayRows({
      {"GS_SPOILERS_SW", [](T& t) { return &t.fc->FCECU.gaugedata.spoilers_flighttaxi_switch; }, 1, 0.0, 0.4, 0, 2, D},
      {"GS_SPOILERS_SW", [](T& t) { return &t.fc->FCECU.gaugedata.spoilers_flighttaxi_switch; }, 0, 1.0, 0.0, 1, 2, D},
      {"GS_CLK1_SELECTOR_POS", [](T& t) { return &t.clocks->clock[0].controls_.modeSwitchPos; }, 2, 2.0, 3.0, 3, 4, D},
      {"GS_CLK2_SELECTOR_POS", [](T& t) { return &t.clocks->clock[1].controls_.modeSwitchPos; }, 1, 1.0, 9.0, 3, 4, E},
      SWITCH("OHD_DC_CNTRL_PNL_STB_SW", electrics->control.stbyBat, 1, F),
      SWITCH("OHD_DC_CNTRL_PNL_AUX_SW", electrics->control.auxBat, 1, F),
      SWITCH("OHD_DC_CNTRL_PNL_MAIN_SW", electrics->control.mainBat, 1, F),
      SWITCH("OHD_DC_CNTRL_PNL_MASTER_SW", electrics->control.batMaster, 2, F),
      SWITCH("OHD_DC_CNTRL_PNL_GEN1_SW", electrics->control.dcGen1, 1, F),
      SWITCH("OHD_DC_CNTRL_PNL_GEN2_SW", electrics->control.dcGen2, 1, F),
      SWITCH("OHD_DC_CNTRL_PNL_TIE_SW", electrics->control.mainBusTie, 2, F),
      SWITCH("OHD_DC_CNTRL_PNL_EXTPWR_SW", electrics->control.dcExtPower, 1, F),
      SWITCH("OHD_AICE_ENG_INTAKE_REF_SW", stall->REF_SPEED_switch, 2, F),
      SWITCH("OHD_AICE_BOOT_AIR_SW", antiice->controls.boot_air_sw, 1, F),
      SWITCH("OHD_AICE_PITOT_STBY_SW", antiice->controls.stby_pitot_static_sw, 1, F),
      SWITCH("OHD_AICE_PITOT_1_SW", antiice->controls.L_PitotHeat_SW, 1, F),
      SWITCH("OHD_AICE_PITOT_2_SW", antiice->controls.R_PitotHeat_SW, 1, F),
      {"OHD_WSHIELD_HEAT_KNOB_ANGLE", [](T& t) { return &t.antiice->controls.Windshield_heat_sw; }, 1, 1.0, 2.0, 2, 0, {}},
      {"OHD_WSHIELD_HEAT_KNOB_ANGLE", [](T& t) { return &t.antiice->controls.Windshield_heat_sw; }, 1, 1.0, -4.0, 0, 0, {}},
      SWITCH("OHD_WDO_HEAT_SW", antiice->controls.plt_side_wdo_ht_sw, 1, F),
      {"OHD_FIRE_ENG1_EXTH_SW", [](T& t) { return &t.fire->controls.ENGINE_1_EXTG_SW; }, 0, 0.0, -1.0, 2, 1, H},
      {"OHD_FIRE_ENG1_EXTH_SW", [](T& t) { return &t.fire->controls.ENGINE_1_EXTG_SW; }, 2, -1.0, 0.5, 0, 1, H},
      SWITCH("OHD_FIRE_ENG1_PULL_HANDLE", fire->controls.handle1_pulled, 6, H),
      SWITCH("OHD_FIRE_ENG2_PULL_HANDLE", fire->controls.handle2_pulled, 6, J),
      {"OHD_FIRE_ENG2_EXTH_SW", [](T& t) { return &t.fire->controls.ENGINE_2_EXTG_SW; }, 1, 1.0, 4.0, -1, 1, J},
      SWITCH("OHD_FDR_GNDTEST_SW", fdr->FDR_test_button_pressed, 1, H),
      {"OHD_FDR_MODE_SW", [](T& t) { return &t.fdr->ELT_switch; }, 2, 0.0, 2.0, 1, 2, H},
      {"OHD_FDR_MODE_SW", [](T& t) { return &t.fdr->ELT_switch; }, 0, 1.0, 0.0, 2, 2, H},
      SWITCH("OHD_PFD_ALT_UNITS_SW", efis->PFD_Units_SW, 1, H),
      SWITCH("OHD_EXT_LIGHTS_L_APPR_SW", electrics->control.approach_light_sw, 2, F),
      SWITCH("OHD_EXT_LIGHTS_L_FLARE_SW", electrics->control.flare_light_sw, 2, F),
      SWITCH("OHD_EXT_LIGHTS_L_TAXI_SW", electrics->control.taxi_light_sw, 1, F),
      {"OHD_PNL_LIGHTS_STORM_SW", [](T& t) { return &t.electrics->control.stormlight_sw; }, 2, -1.0, 1.0, 1, 1, J},
      SWITCH("OHD_ENGSTART_IGN1_KNOB_SW", fadec->controls.ignition1, 6, G),
      SWITCH("OHD_ENGSTART_IGN2_KNOB_SW", fadec->controls.ignition2, 6, G),
      SWITCH("OHD_PNL_LIGHTS_DOME_SW", electrics->control.domelight_sw, 1, J),
      {"OHD_CAB_ALT_MODE_SW", [](T& t) { return &t.air->controls.pressureMode_Switch; }, 1, 2.0, 1.0, 0, 1, G},
      SWITCH("OHD_EXT_LT_WING_SW", electrics->control.winginsp_light_sw, 1, G),
      {"OHD_EXT_LT_ACOL_SW", [](T& t) { return &t.electrics->control.acol_light_sw; }, 1, 1.0, -1.0, 2, 1, G},
      SWITCH("OHD_EXT_LT_POS_SW", electrics->control.posn_light_sw, 1, G),
      SWITCH("OHD_EXT_LT_LOGO_SW", electrics->control.logo_light_sw, 1, G),
      SWITCH("OHD_AC_CTRL_EXT_PWR_SW", electrics->control.acExtPower, 1, J),
      SWITCH("OHD_AC_CTRL_GEN1_SW", electrics->control.acGen1, 1, J),
      SWITCH("OHD_AC_CTRL_GEN2_SW", electrics->control.acGen2, 1, J),
      SWITCH("OHD_AIR_COND_RECIRC_SW", air->controls.recirc_sw, 1, J),
      SWITCH("OHD_AIR_COND_BLEED1_SW", air->controls.bleed1_sw, 1, J),
      SWITCH("OHD_AIR_COND_BLEED2_SW", air->controls.bleed2_sw, 1, J),
      {"OHD_AIR_COND_PACKS1_SW", [](T& t) { return &t.air->controls.AC_pack_1_sw; }, 0, 1.0, 0.0, 1, 1, H},
      {"OHD_AIR_COND_PACKS2_SW", [](T& t) { return &t.air->controls.AC_pack_2_sw; }, 2, 2.0, 1.0, 0, 1, H},
      SWITCH("OHD_EMER_LT_FASTEN_BELTS_SW", audio->audioPASystem.controls_SEATBELT_SWITCH_position, 2, G),
      SWITCH("OHD_EMER_LT_NO_SMOKING_SW", audio->audioPASystem.controls_NOSMOKING_SWITCH_position, 2, G),
      {"OHD_EMER_LT_ARM_SW", [](T& t) { return &t.electrics->control.emerg_lights_sw; }, 2, -1.0, 0.0, 0, 1, G},
      SWITCH("SIDE_PNL_CIRC_BRK_LT", electrics->control.instlight_cb_cpt, 1, K),
      SWITCH("SIDE_PNL_TO_WARN", pseu->controls.to_warn_switch, 0, {}),
      SWITCH("SIDE_PNL_STEERING", fc->sensors.steeringSwitch, 1, K),
      SWITCH("SIDE_PNL_FO_CIRC_BRK_LT", electrics->control.instlight_cb_fo, 1, L),
      // The outflow valve selector moves without a click; its guard clicks.
      {"SPNL_FWD_OUTFLOW_VALVE", [](T& t) { return &t.air->controls.emer_outflow_vlv_selector; }, 0, 0.0, 1.0, 1, 0, {}},
      {"SPNL_FORWARD_OUTFLOW_VALVE_GUARD", [](T& t) { return &t.air->controls.cockpit_sync_byte; }, 0, 0.0, 1.0, 1, 6, L},
  });

  // A row sets block fields and names the host value expected from them; kUntouched marks a byte
  // that has no position, such as 4 on the wiper knob. Nothing may carry over between rows: the
  // APU row with only the generator switch expects 4 alone, and the last DEICE1 row expects 0
  // because its breaker is not powered. Indicators stop at their ends: with power, 20 psi shows
  // 66.6, while 31 psi would pass 100 and shows 100. The manual airframe knob puts byte 0 after 7,
  // so 1 shows position 0, 7 shows position 6 and 0 shows position 7.
  CheckOutRows({
      {"GS_HDG1_KNOB_ANGLE", [](T& t) { t.efis->bugs.HDG_L_bug = 359; }, 359 / 3.6},
      {"GS_CRS1_KNOB_ANGLE", [](T& t) { t.efis->bugs.CRS_L_bug = 90; }, 25.0},
      {"GS_CRS2_KNOB_ANGLE", [](T& t) { t.efis->bugs.CRS_R_bug = 180; }, 50.0},
      {"GS_HDG2_KNOB_ANGLE", [](T& t) { t.efis->bugs.HDG_R_bug = 36; }, 10.0},
      {"GS_NAV1_KNOB_ANGLE", [](T& t) { t.efis->bugs.NAVSource_L_bug = 2; }, 14.0},
      {"GS_NAV2_KNOB_ANGLE", [](T& t) { t.efis->bugs.NAVSource_R_bug = 1; }, 7.0},
      {"GS_ALTSEL_KNOB_ANGLE", [](T& t) { t.efis->bugs.sel_altitude = 12550; }, 125.0},
      {"GS_ANTISKID_SW", [](T& t) { t.fc->FCECU.gaugedata.antiskid_sw = 2; }, 2.0},
      {"GS_ANTISKID_SW", [](T& t) { t.fc->FCECU.gaugedata.antiskid_sw = 3; }, kUntouched},
      {"GS_CLK2_ARROW_POS", [](T& t) { t.clocks->clock[1].outputs_.arrow_output_sec = 42; }, 42.0},
      {"OHD_DC_CNTRL_PNL_RESET_SW", [](T& t) { t.electrics->control.busFaultReset = 1; }, 1.0},
      {"OHD_AICE_AFRAME_MODE_KNOB_ANGLE", [](T& t) { t.antiice->controls.airframe_mode_select_sw = 3; }, -1.0},
      {"OHD_AICE_AFRAME_MODE_KNOB_ANGLE", [](T& t) { t.antiice->controls.airframe_mode_select_sw = 4; }, kUntouched},
      {"OHD_AICE_AFRAME_MAN_KNOB_ANGLE", [](T& t) { t.antiice->controls.airframe_manual_select_sw = 1; }, 0.0},
      {"OHD_AICE_AFRAME_MAN_KNOB_ANGLE", [](T& t) { t.antiice->controls.airframe_manual_select_sw = 7; }, 6 * (100 / 7.8)},
      {"OHD_AICE_AFRAME_MAN_KNOB_ANGLE", [](T& t) { t.antiice->controls.airframe_manual_select_sw = 0; }, 7 * (100 / 7.8)},
      {"OHD_AICE_AFRAME_MAN_KNOB_ANGLE", [](T& t) { t.antiice->controls.airframe_manual_select_sw = 8; }, kUntouched},
      {"OHD_AICE_AFRAME_PROPTIMER_KNOB_ANGLE", [](T& t) { t.antiice->controls.prop_timer_sw = 2; }, -1.0},
      {"OHD_WSHIELD_WIPER_KNOB_ANGLE", [](T& t) { t.antiice->controls.Wiper_sw = 3; }, 3.0},
      {"OHD_WSHIELD_WIPER_KNOB_ANGLE", [](T& t) { t.antiice->controls.Wiper_sw = 4; }, kUntouched},
      {"OHD_AICE_DOOR_PUSHBUTTONS", [](T& t) { t.antiice->controls.engine_intake_sw_2 = 1; }, 2.0},
      {"OHD_FIRE_TEST_DETECTION_SW", [](T& t) { t.fire->controls.ENGINE_TEST_DETECTION_SW = 1; }, -1.0},
      {"OHD_FIRE_BAGGAGE_TEST_SW", [](T& t) { t.fire->controls.BAGGAGE_AFT_TEST_SW = 2; }, -1.0},
      {"OHD_PNL_LIGHTS_OVHD_KNOB_ANGLE", [](T& t) { t.electrics->control.instlight_ovhd = 65535; }, 100.0},
      {"OHD_PNL_LIGHTS_GLARESHIELD_KNOB_ANGLE", [](T& t) { t.electrics->control.instlight_glareshield = 32768; }, 32768 / 655.35},
      {"OHD_PNL_LIGHTS_ENGPNL_KNOB_ANGLE", [](T& t) { t.electrics->control.instlight_center_fwd = 2048; }, 2048 / 655.35},
      {"OHD_PNL_LIGHTS_CENTER_KNOB_ANGLE", [](T& t) { t.electrics->control.instlight_center_aft = 655; }, 655 / 655.35},
      {"OHD_APU_PUSHBUTTONS", [](T& t) { t.electrics->control.APU_PWR_SW = 1; t.electrics->control.APU_BLAIR_SW = 1; ApuStarterButtonState = 1; }, 11.0},
      {"OHD_APU_PUSHBUTTONS", [](T& t) { t.electrics->control.APU_GEN_SW = 5; }, 4.0},
      {"OHD_ENG_START_BUTTON", [](T&) { EngineStartButtonHold = 3; }, 1.0},
      {"OHD_CAB_ALT_LDG_ALT_KNOB", [](T& t) { t.air->controls.landing_altitude_input = 12345; }, 77.0},
      {"OHD_CAB_ALT_FWD_OUTFLOW_KNOB", [](T& t) { t.air->controls.fwd_valve_pos_input = 63488; }, 63488 / 3120.71},
      {"OHD_AIR_COND_BLEED_KNOB", [](T& t) { t.air->controls.bleed_mode_sw = 1; }, -1.0},
      {"OHD_AIR_COND_GAUGE_KNOB", [](T& t) { t.air->controls.cabin_duct_gauge_sw = 0; }, 20.0},
      {"OHD_AIR_COND_GAUGE_KNOB", [](T& t) { t.air->controls.cabin_duct_gauge_sw = 2; }, 50.0},
      {"OHD_AIR_COND_TEMP_CABIN_KNOB", [](T& t) { t.air->controls.cabin_temp_regulator = 32768; }, 49.0},
      {"OHD_AIR_COND_TEMP_FCOMP_KNOB", [](T& t) { t.air->controls.fltcomp_temp_regulator = 65535; }, 99.0},
      {"OHD_EMER_LT_CAUT_TEST_SW", [](T& t) { t.electrics->control.lightstest_sw = 2; }, 1.0},
      {"OHD_EMER_LT_CAUT_BRT_SW", [](T&) { CautionLightBrightnessSwitch = 2; }, -1.0},
      {"OHD_PRESSCOMP_DIFF_IND_ANGLE", [](T& t) { t.air->logic.cabinPressureDiffIndication = 7; }, 100.0},
      {"OHD_PRESSCOMP_DIFF_IND_ANGLE", [](T& t) { t.air->logic.cabinPressureDiffIndication = -0.5; }, 0.0},
      {"OHD_PRESSCOMP_DIFF_IND_ANGLE", [](T& t) { t.air->logic.cabinPressureDiffIndication = 3; }, 50.0},
      {"OHD_PRESSCOMP_RATE_IND_ANGLE", [](T& t) { t.air->logic.cabinRateIndication = -1500; }, 25.0},
      {"OHD_PRESSCOMP_RATE_IND_ANGLE", [](T& t) { t.air->logic.cabinRateIndication = -3500; }, 0.0},
      {"OHD_PRESSCOMP_CABALT_IND_ANGLE", [](T& t) { t.air->logic.cabinAltitudeIndication = 12000; }, 63.045},
      {"OHD_PRESSPNL_LDGALT_IND_ANGLE", [](T& t) { t.air->logic.selectedLandingAltitude = 13000; }, 192.86},
      {"OHD_PRESSPNL_LDGALT_IND_ANGLE", [](T& t) { t.air->logic.selectedLandingAltitude = 20000; }, 200.0},
      {"OHD_ACONDPNL_DUCTTEMP_IND_ANGLE", [](T& t) { t.air->logic.temperatureGaugeOutput = 51; }, 20.0},
      {"SIDE_PNL_PROP_OSG", [](T& t) { t.pcu->OSGTestButtonPressed = 1; }, -1.0},
      {"SIDE_PNL_ADC_TEST", [](T& t) { t.air_data->controls_Operational_Test_Switch = 2; }, -1.0},
      {"SIDE_PNL_STALL_WARN_TEST", [](T& t) { t.stall->STALL_computer_TEST_switch = 1; }, 1.0},
      {"SIDE_PNL_FLT_PNL_BRT", [](T& t) { t.electrics->control.instlight_cptside = 65535; }, 100.0},
      {"SIDE_PNL_FO_FLT_PNL_BRT", [](T& t) { t.electrics->control.instlight_foside = 6553; }, 6553 / 655.35},
      {"SIDE_PNL_FO_DEICE1_IND_ANGLE", [](T& t) { t.electrics->CBs.LeftDC[8][13].powered = 1; t.antiice->outputs.deicepressure_L_psi = 20; }, 66.6},
      {"SIDE_PNL_FO_DEICE2_IND_ANGLE", [](T& t) { t.electrics->CBs.LeftDC[8][13].powered = 1; t.antiice->outputs.deicepressure_R_psi = 31; }, 100.0},
      {"SIDE_PNL_FO_DEICE1_IND_ANGLE", [](T& t) { t.antiice->outputs.deicepressure_L_psi = 20; }, 0.0},
      {"SIDE_PNL_FO_OXYGEN_IND_ANGLE", [](T& t) { t.air->logic.oxygenPressure = 1850; }, 92.5},
      {"SIDE_PNL_FO_OXYGEN_IND_ANGLE", [](T& t) { t.air->logic.oxygenPressure = 2400; }, 100.0},
  });
}

#undef SWITCH

// A bug counts as changed only if its low 16 bits differ. 90 + 65536 is 65626, whose low 16 bits
// are again 90, so the knob stays at 90 / 3.6 = 25. Scaling the full number would put it above
// 18000.
TEST_F(CockpitVarsGlareshieldTest, BugsAreTestedOnTheirLow16Bits) {
  efis->bugs.CRS_L_bug = 90;
  Settle();
  efis->bugs.CRS_L_bug = 90 + 65536;
  Pass();
  EXPECT_DOUBLE_EQ(HostValue("GS_CRS1_KNOB_ANGLE"), 25.0);
  // 91 differs within the low 16 bits, so this change does reach the host.
  efis->bugs.CRS_L_bug = 91;
  Pass();
  EXPECT_DOUBLE_EQ(HostValue("GS_CRS1_KNOB_ANGLE"), 91 / 3.6);
}

// The counter is a global that other tests here change, so the first expectation also relies on
// every test starting with it at its initial count.
TEST_F(CockpitVarsGlareshieldTest, PitchWheelStartsAndReturnsAfterALoadedSituationAt50) {
  EXPECT_EQ(PitchTrimWheelCounter, kPitchTrimWheelInitialCount);
  EXPECT_EQ(kPitchTrimWheelInitialCount, 50);
  Settle();
  EXPECT_DOUBLE_EQ(HostValue("GS_PITCH_WHEEL_ANGLE"), 50.0);
  // Any count other than 50 would do; it only has to show that the reset really writes the
  // counter.
  PitchTrimWheelCounter = 7;
  ResetCockpitVarsToLoadState();
  EXPECT_EQ(PitchTrimWheelCounter, 50);
}

// The counter is an unsigned byte, so a step down from 0 leaves 255 instead of -1. The pass has to
// take that as below the lower end and put 0 into both the counter and the host variable;
// correcting the host value alone would let the next step continue from 255.
TEST_F(CockpitVarsGlareshieldTest, PitchWheelWrappedBelowZeroStopsAtZero) {
  PitchTrimWheelCounter = 3;
  Settle();
  EXPECT_DOUBLE_EQ(HostValue("GS_PITCH_WHEEL_ANGLE"), 3.0);
  PitchTrimWheelCounter = 255;  // stepped down from 0
  Pass();
  EXPECT_EQ(PitchTrimWheelCounter, 0);
  EXPECT_DOUBLE_EQ(HostValue("GS_PITCH_WHEEL_ANGLE"), 0.0);
}

// Many buttons share one host number, each adding its own power of two. A held button adds its bit
// once whatever its byte holds: 255 in the isolation valve switch adds 4096, not a multiple of it.
TEST_F(CockpitVarsGlareshieldTest, PushButtonWordFollowsAllSeventeenBits) {
  Settle();
  // The rows build on each other, so their order matters: the first three add one button each,
  // giving 1, 4097 and 20481, and the fourth releases all three. The fifth needs that 0 before it.
  // 65536 has none of its low 16 bits set, so a comparison cut to 16 bits would see no change from
  // 0 and never send it.
  struct Row {
    void (*press)(T&);
    double word;
  } rows[] = {
      {[](T& t) { t.stall->StickPusherOFFSwitch1 = 1; }, 1.0},
      {[](T& t) { t.hyd->controls_.n3_isol_vlv_open_switch = 255; }, 1.0 + 4096},
      {[](T&) { GpwsButtonHoldFlags[kGpwsGsCancel1] = 1; }, 1.0 + 4096 + 16384},
      {[](T& t) { t.stall->StickPusherOFFSwitch1 = 0; t.hyd->controls_.n3_isol_vlv_open_switch = 0; GpwsButtonHoldFlags[kGpwsGsCancel1] = 0; }, 0.0},
      {[](T&) { GpwsButtonHoldFlags[kGpwsGsCancel2] = 1; }, 65536.0},  // the seventeenth bit alone
      {[](T&) { GpwsButtonHoldFlags[kGpwsGsCancel2] = 0; }, 0.0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.word);
    r.press(*this);
    Pass();
    EXPECT_DOUBLE_EQ(HostValue("MAINPANEL_PUSHBUTTONS"), r.word);
  }
}

// Both door switches feed one host number, where door 2 alone stands for 2. With both changes
// falling into the same pass, the number has to be built from the two current bytes: 1 would mean
// the closing was missed, and 3 that door 2 was added to the old value.
TEST_F(CockpitVarsGlareshieldTest, DoorLampsFollowOneDoorClosingWhileTheOtherOpens) {
  antiice->controls.engine_intake_sw_1 = 1;
  Settle();
  antiice->controls.engine_intake_sw_1 = 0;
  antiice->controls.engine_intake_sw_2 = 1;
  Pass();
  EXPECT_DOUBLE_EQ(HostValue("OHD_AICE_DOOR_PUSHBUTTONS"), 2.0);
}

TEST_F(CockpitVarsGlareshieldTest, AntiskidAndPanelBrightness) {
  Settle();
  fc->FCECU.gaugedata.antiskid_sw = 1;
  electrics->control.lightsbrightness_sw = 1;
  Pass();
  // No host variable was moved, so this click comes from the change on the block side.
  ExpectClick(1, E);
  EXPECT_EQ(PanelBrightnessLevel, 180);
  // Position 1 selects level 180 and position 2 selects 255. Position 0 selects nothing, so the
  // level has to survive the switch returning there.
  electrics->control.lightsbrightness_sw = 0;  // other values keep the level
  Pass();
  EXPECT_EQ(PanelBrightnessLevel, 180);
  electrics->control.lightsbrightness_sw = 2;
  Pass();
  EXPECT_EQ(PanelBrightnessLevel, 255);
}

// The selector stays turned as long as either the trigger or the engine control's own
// start_selector is set, and returns to the centre without a click once both are 0. Host -1.0 asks
// for engine 1 and 1.0 for engine 2.
TEST_F(CockpitVarsGlareshieldTest, EngineStartSelectorSpringsBackOnceTheRequestIsDropped) {
  Settle();
  SetHost("OHD_ENGSTART_SELECT_SW", -1.0);
  Pass();
  EXPECT_EQ(+fadec->controls.start_selector_trigger, 1);
  ExpectClick(2, G);
  // Emptying the slot lets the check below prove that waiting for the engine control makes no
  // further click.
  ClearRequests();
  Pass();  // the engine control has not taken the request yet
  EXPECT_DOUBLE_EQ(HostValue("OHD_ENGSTART_SELECT_SW"), -1.0);
  EXPECT_EQ(Click(), 0);

  // The engine control takes the request: start_selector takes over from the trigger in the same
  // step. If both were 0 for even one pass, the selector would spring back before the start had
  // begun.
  fadec->start_selector = 1;  // engine 1 starting
  fadec->controls.start_selector_trigger = 0;
  Pass();
  EXPECT_DOUBLE_EQ(HostValue("OHD_ENGSTART_SELECT_SW"), -1.0);
  fadec->start_selector = 0;  // start complete
  Pass();
  EXPECT_DOUBLE_EQ(HostValue("OHD_ENGSTART_SELECT_SW"), 0.0);
  EXPECT_EQ(Click(), 0);

  // Turned to the other engine, then back to the centre: trigger and selector cleared.
  SetHost("OHD_ENGSTART_SELECT_SW", 1.0);
  Pass();
  EXPECT_EQ(+fadec->controls.start_selector_trigger, 2);
  // Both fields are set now, the trigger still holding 2. Moving the selector back by hand
  // therefore has to clear both; a field left set would keep the start request or the running
  // start alive.
  fadec->start_selector = 2;
  SetHost("OHD_ENGSTART_SELECT_SW", 0.0);
  Pass();
  EXPECT_EQ(+fadec->controls.start_selector_trigger, 0);
  EXPECT_EQ(+fadec->start_selector, 0);
}

TEST_F(CockpitVarsGlareshieldTest, ManualPressureSwitchSetsOnlyTheHeldDirection) {
  Settle();
  SetHost("OHD_CAB_MAN_OFF_SW", 1.0);
  Pass();
  EXPECT_EQ(+air->controls.manual_pressure_dec_pressed, 1);
  EXPECT_EQ(+air->controls.manual_pressure_inc_pressed, 0);
  ExpectClick(4, G);
  // The release makes the same click as the press, so without emptying the slot the second
  // ExpectClick would pass on the old request.
  ClearRequests();
  SetHost("OHD_CAB_MAN_OFF_SW", 0.0);  // released: a click, and neither direction held
  Pass();
  EXPECT_EQ(+air->controls.manual_pressure_dec_pressed, 0);
  EXPECT_EQ(+air->controls.manual_pressure_inc_pressed, 0);
  ExpectClick(4, G);
  SetHost("OHD_CAB_MAN_OFF_SW", -1.0);
  Pass();
  EXPECT_EQ(+air->controls.manual_pressure_inc_pressed, 1);
  EXPECT_EQ(+air->controls.manual_pressure_dec_pressed, 0);
}

// One host variable stands for two bytes: -1.0 is interphone, 1.0 is push-to-talk. The block half
// runs before the host half within a pass, and each has its own idea of what changed.
TEST_F(CockpitVarsGlareshieldTest, InterphoneSwitchBothHalvesInOnePass) {
  Settle();
  SetHost("SIDE_PNL_INPH_XMIT", -1.0);
  Pass();
  EXPECT_EQ(+audio->controls.Right_MIC_INPH, 1);
  EXPECT_EQ(+audio->controls.Right_MIC_PTT, 0);
  ExpectClick(4, L);
  // Without this pass the bytes just written would still count as a block change. The block half
  // would then act in the next pass as well, and the host's 2.0 would not be tested on its own.
  Pass();  // the block half shows the bytes it now holds

  ClearRequests();
  SetHost("SIDE_PNL_INPH_XMIT", 2.0);  // no such position: the click only
  Pass();
  EXPECT_EQ(+audio->controls.Right_MIC_INPH, 1);
  ExpectClick(4, L);

  // A block change is shown and written back within the same pass.
  ClearRequests();
  // The block half shows 1.0, and the host half of the same pass already sees that as a moved
  // switch, so it writes the bytes back and clicks. MAIN_INDX1_DH_MDA_SW, tested in
  // CockpitVarsCoreTest, makes its echo one pass later instead.
  audio->controls.Right_MIC_INPH = 0;
  audio->controls.Right_MIC_PTT = 1;
  Pass();
  EXPECT_DOUBLE_EQ(HostValue("SIDE_PNL_INPH_XMIT"), 1.0);
  EXPECT_EQ(+audio->controls.Right_MIC_PTT, 1);
  ExpectClick(4, L);
}

// Only the two ends of the lever count, 100 for locked and 0 for free. Locking sets the byte in
// the same pass as its click, while releasing clicks at once and clears the byte later.
TEST_F(CockpitVarsGlareshieldTest, ControlLockActsAtOnceAndReleasesTwentyNinePassesAfterTheClick) {
  Settle();
  SetHost("R715_CONTROL_LOCK", 50.0);  // between the ends: nothing
  Pass();
  EXPECT_EQ(+fc->sensors.controlLockOn, 0);
  EXPECT_EQ(Click(), 0);

  SetHost("R715_CONTROL_LOCK", 100.0);
  Pass();
  EXPECT_EQ(+fc->sensors.controlLockOn, 1);
  ExpectClick(7, M);
  Pass();
  Pass();

  ClearRequests();
  SetHost("R715_CONTROL_LOCK", 0.0);
  Pass();
  ExpectClick(8, M);
  // The pass that clicked is not counted. Each turn checks the lock before running its pass, so
  // the byte must still be 1 after 28 further passes, and the 29th, run at the end of the last
  // turn, clears it. Moving the check behind Pass would make the last turn fail.
  for (int pass = 1; pass <= 29; ++pass) {
    SCOPED_TRACE(pass);
    EXPECT_EQ(+fc->sensors.controlLockOn, 1);
    Pass();
  }
  EXPECT_EQ(+fc->sensors.controlLockOn, 0);
  // The byte has just gone from 1 to 0, which is a block change of its own; one more pass shows
  // that it leaves the lever at 0.
  Pass();
  EXPECT_DOUBLE_EQ(HostValue("R715_CONTROL_LOCK"), 0.0);

  // Locked by a system: shown as 100.
  fc->sensors.controlLockOn = 1;
  // Here the byte changes without the host lever being touched, so the pass has to move the lever
  // to its locked end.
  Pass();
  EXPECT_DOUBLE_EQ(HostValue("R715_CONTROL_LOCK"), 100.0);
}

}  // namespace

#include <gtest/gtest.h>

#include "tests/host/cockpit/CockpitVarsTestBed.h"

namespace {

using CockpitVarsPedestalTest = CockpitVarsTest;
using T = CockpitVarsTest;
using namespace click_at;

#define U1 efis->ARCDUs[0]
#define U2 efis->ARCDUs[1]

TEST_F(CockpitVarsPedestalTest, GroupTable) {
  CheckTwoWayRows({
      {"PED_CPT_NAV_SRC_LFT_KNOB", [](T& t) { return &t.efis->EFCP_controls1.brg1_selector; }, 1, 3.0, 2.6, 2, 6, N},
      {"PED_CPT_NAV_SRC_LFT_KNOB", [](T& t) { return &t.efis->EFCP_controls1.brg1_selector; }, 1, 3.0, 9.0, 0, 6, N},
      {"PED_CPT_NAV_SRC_RGT_KNOB", [](T& t) { return &t.efis->EFCP_controls1.brg2_selector; }, 2, 2.0, 3.0, 3, 6, N},
      // Limited to the selector's six positions; the click follows the host all the same.
      {"PED_CPT_RANGE_KNOB", [](T& t) { return &t.efis->EFCP_controls1.range_selector; }, 5, 5.0, 7.0, 5, 6, N},
      {"PED_FO_NAV_SRC_LFT_KNOB", [](T& t) { return &t.efis->EFCP_controls2.brg1_selector; }, 0, 4.0, 2.6, 1, 6, N},
      {"PED_FO_NAV_SRC_RGT_KNOB", [](T& t) { return &t.efis->EFCP_controls2.brg2_selector; }, 3, 3.0, 1.5, 2, 6, N},
      {"PED_FO_NAV_SRC_RGT_KNOB", [](T& t) { return &t.efis->EFCP_controls2.brg2_selector; }, 3, 3.0, 5.0, -1, 6, N},
      {"PED_FO_RANGE_KNOB", [](T& t) { return &t.efis->EFCP_controls2.range_selector; }, 0, 0.0, 2.5, 2, 6, N},
      {"PED_PITCH_HANDLE", [](T& t) { return &t.fc->sensors.ElevatorDisconnect_switch; }, 1, 1.0, 0.0, 0, 17, N},
      {"PED_ROLL_DISC_HANDLE", [](T& t) { return &t.fc->sensors.AileronDisconnect_switch; }, 0, 0.0, 1.0, 1, 17, N},
      {"PED_FUEL_TRANSFER_SWITCH", [](T& t) { return &t.fuel->fuelTransferSwitch; }, 1, -1.0, 1.0, 2, 2, N},
      {"PED_COM1_MODE_KNOB", [](T& t) { return &t.audio->controls.SBYVHF_Control; }, 2, 2.0, 1.0, 1, 6, N},
      {"RADIO1_SRC_SELECTOR", [](T& t) { return &t.U1.cntrl_mode; }, 0, 3.0, 0.0, 1, 6, P},
      // The first unit clicks on every host move, the second only on a real change.
      {"RADIO1_SRC_SELECTOR", [](T& t) { return &t.U1.cntrl_mode; }, 1, 0.0, 0.3, 1, 6, P},
      {"RADIO2_SRC_SELECTOR", [](T& t) { return &t.U2.cntrl_mode; }, 1, 0.0, 0.3, 1, 0, {}},
      {"RADIO2_SRC_SELECTOR", [](T& t) { return &t.U2.cntrl_mode; }, 1, 0.0, 1.0, 2, 6, P},
      {"RADIO1_CENTRAL_KNOB", [](T& t) { return &t.U1.arcdu_MIC_selector_cntr; }, 3, 2.0, 5.0, 6, 6, P},
      {"RADIO1_CENTRAL_KNOB", [](T& t) { return &t.U1.arcdu_MIC_selector_cntr; }, 3, 2.0, 2.4, 3, 0, {}},
      {"RADIO2_CENTRAL_KNOB", [](T& t) { return &t.U2.arcdu_MIC_selector_cntr; }, 7, 6.0, 0.0, 1, 6, P},
      {"RADIO1_NORM_EMER_SW", [](T& t) { return &t.U1.arcu_NORM_EMER_sw; }, 1, 1.0, 0.0, 0, 1, P},
      {"RADIO1_BOOM_MASK_SW", [](T& t) { return &t.U1.arcu_BOOM_MASK_sw; }, 0, 0.0, 1.0, 1, 1, P},
      {"RADIO1_HOT_MIC_SW", [](T& t) { return &t.U1.arcu_HOT_MIC_sw; }, 0, 0.0, 3.0, 1, 1, P},
      {"RADIO2_NORM_EMER_SW", [](T& t) { return &t.U2.arcu_NORM_EMER_sw; }, 0, 0.0, 1.0, 1, 1, P},
      {"RADIO2_BOOM_MASK_SW", [](T& t) { return &t.U2.arcu_BOOM_MASK_sw; }, 1, 1.0, 0.0, 0, 1, P},
      {"RADIO2_HOT_MIC_SW", [](T& t) { return &t.U2.arcu_HOT_MIC_sw; }, 1, 1.0, 0.0, 0, 1, P},
      {"PED_MFD1_MODE", [](T& t) { return &t.efis->ESCP_controls.MFD1_page_selector; }, 1, 1.0, 2.0, 0, 6, P},
      {"PED_MFD1_MODE", [](T& t) { return &t.efis->ESCP_controls.MFD1_page_selector; }, 3, -1.0, 0.0, 2, 6, P},
      {"PFD_MFD2_MODE", [](T& t) { return &t.efis->ESCP_controls.MFD2_page_selector; }, 1, 1.0, 2.0, 3, 6, P},
      {"PFD_MFD2_MODE", [](T& t) { return &t.efis->ESCP_controls.MFD2_page_selector; }, 0, -1.0, 0.0, 2, 6, P},
      {"EFIS_ATTHDG_SRC", [](T& t) { return &t.efis->ESCP_controls.EFIS_atthdg_source_selector; }, 2, 1.0, -1.0, 1, 6, P},
      {"EFIS_ADC_SRC", [](T& t) { return &t.efis->ESCP_controls.EFIS_adc_source_selector; }, 1, -1.0, 0.0, 0, 6, P},
      {"PED_WR_MODE", [](T& t) { return &t.wxr->controls.mode_cntrl; }, 3, 3.0, 1.5, 2, 0, {}},
      {"PED_IRS_KNOB", [](T& t) { return &t.fmc->FMC[0].sensorData.IRS_.ControlKnob; }, 2, 2.0, 1.0, 1, 0, {}},
      {"PED_IRS_KNOB", [](T& t) { return &t.fmc->FMC[0].sensorData.IRS_.ControlKnob; }, 0, 0.0, 4.0, 2, 0, {}},
      {"R715_FLAP_POS", [](T& t) { return &t.fc->sensors.FlapsInput; }, 4, 4.0, 2.0, 2, 0, {}},
  });

  CheckOutRows({
      {"PED_CPT_PFD_BRT_KNOB", [](T& t) { t.efis->EFCP_controls1.PFD_brightness = 65535; }, 100.0},
      {"PED_CPT_MFD_BRT_KNOB", [](T& t) { t.efis->EFCP_controls1.MFD_brightness = 32768; }, 32768 / 655.35},
      {"PED_CPT_WX_BRT_KNOB", [](T& t) { t.efis->EFCP_controls1.WXTERR_Brightness = 100; }, 100 / 655.35},
      {"PED_FO_PFD_BRT_KNOB", [](T& t) { t.efis->EFCP_controls2.PFD_brightness = 1000; }, 1000 / 655.35},
      {"PED_FO_MFD_BRT_KNOB", [](T& t) { t.efis->EFCP_controls2.MFD_brightness = 65535; }, 100.0},
      {"PED_FO_WX_BRT_KNOB", [](T& t) { t.efis->EFCP_controls2.WXTERR_Brightness = 655; }, 655 / 655.35},
      {"PED_ED_BRT", [](T& t) { t.efis->ESCP_controls.ED_Brightness = 13107; }, 20.0},
      // The tune knobs start from their load-time counters.
      {"PED_COM1_FREQ_HI", [](T&) {}, 50.0},
      {"PED_COM1_FREQ_LOW", [](T&) {}, 40.0},
      {"RADIO1_TUNE_LOW", [](T&) {}, 67.0},
      {"RADIO1_TUNE_HIGH", [](T&) {}, 23.0},
      {"RADIO2_TUNE_LOW", [](T&) {}, 50.0},
      {"RADIO2_TUNE_HIGH", [](T&) {}, 40.0},
      {"RADIO1_TUNE_LOW", [](T&) { PedestalKnobCounters[kRadio1LowKnob] = 32772; }, 72.0},
      {"PED_TRIM_AILERON_SW", [](T&) { AileronTrimSwitchState = 2; }, -1.0},
      {"PED_TRIM_RUDDER_KNOB", [](T&) { RudderTrimKnobState = 2; }, -2.0},
      {"PED_TRIM_RUDDER_KNOB", [](T&) { RudderTrimKnobState = 3; }, 1.0},
      {"RADIO1_VHF1_KNOB", [](T& t) { t.U1.cntrl_sound_volume[ARCDU_SOUND_REG_VHF1] = 65535; }, 65535 / 1310.64},
      {"RADIO1_ADF2_KNOB", [](T& t) { t.U1.cntrl_sound_volume[ARCDU_SOUND_REG_ADF2] = 1310; }, 1310 / 1310.64},
      {"RADIO1_SERV_INT_KNOB", [](T& t) { t.U1.cntrl_sound_volume[ARCDU_SOUND_REG_SERV_INT] = 2000; }, 2000 / 1310.64},
      {"RADIO2_VOR1_KNOB", [](T& t) { t.U2.cntrl_sound_volume[ARCDU_SOUND_REG_VORILS1] = 3000; }, 3000 / 1310.64},
      {"RADIO2_MKR_KNOB", [](T& t) { t.U2.cntrl_sound_volume[ARCDU_SOUND_REG_MKR] = 65535; }, 65535 / 1310.64},
      {"R715_RUDDER_TRIM_IND_ANGLE", [](T& t) { t.fc->out.rudderTrim_out_gauge = 135; }, 100.0},
      {"R715_AILERON_TRIM_IND_ANGLE", [](T& t) { t.fc->out.aileronTrim_out_gauge = 113; }, 113 / 1.129},
      {"R715_ELEVATOR_TRIM_IND_ANGLE", [](T& t) { t.fc->out.ElevatorTrimByte = 255; }, 200.0},
      {"PED_WR_GAIN", [](T& t) { t.wxr->ant_gain = 2.0; }, 2.0 / 655.35},
      {"PED_WR_TILT", [](T& t) { t.wxr->ant_tilt_dgr = -15.0; }, -15.0 / 655.35},
      // The rating detent catches the lever within 3 degrees.
      {"R715_POWER_LEVER_1", [](T& t) { t.fadec->FADEC_engines[0].PL_in_dgr = 78.5; }, 160.0},
      {"R715_POWER_LEVER_1", [](T& t) { t.fadec->FADEC_engines[0].PL_in_dgr = 76.9; }, 153.8},
      {"R715_POWER_LEVER_2", [](T& t) { t.fadec->FADEC_engines[1].PL_in_dgr = 82.9; }, 160.0},
      {"R715_POWER_LEVER_2", [](T& t) { t.fadec->FADEC_engines[1].PL_in_dgr = 35.0; }, 70.0},
      {"R715_STEERING_TILLER", [](T& t) { t.fc->sensors.Tiller = 0.5; }, 74.5},
      {"R715_STEERING_TILLER", [](T& t) { t.fc->sensors.Tiller = -1.0; }, 1.0},
      {"PEDESTAL_PUSHBUTTONS",
       [](T& t) {
         t.fuel->systems[0].AuxFuelPumpButton = 1;
         t.fuel->systems[1].AuxFuelPumpButton = 7;
         RatingButtonHeld[3] = 10;
         t.pcu->PCUs[1].controls_.featherPumpButtonPressed = 1;
         t.antiice->controls.alt_Wiper_sw = 1;
       },
       1 + 2 + 32 + 256 + 8192},
      {"PEDESTAL_PUSHBUTTONS",
       [](T& t) {
         RatingButtonHeld[0] = 10;
         t.pcu->PCUs[0].controls_.featherPumpButtonPressed = 1;
         t.pcu->AutofeatherSelectButtonPressed = 1;
       },
       4 + 64 + 128},
  });
}

#undef U1
#undef U2

// A calibration curve of position = (raw + 2048) / 1000 over 0..4.
void LinearConditionLevers(T& t) {
  for (LookupCurve& c : t.fadec->CL_curve) c = {{0, 4000, 4000, 4000, 4000, 4000, 4000, 4000}, {0, 4, 4, 4, 4, 4, 4, 4}};
}

TEST_F(CockpitVarsPedestalTest, ConditionLeversSnapToTheNearestDetent) {
  struct Row {
    int32_t raw;
    double shown;
  } rows[] = {
      {2550 - 2048, 113.0},  // 2.55 -> 2
      {2650 - 2048, 156.0},  // 2.65 -> 3
      {-2048, 0.0},
      {4000 - 2048, 200.0},
      {100000, 200.0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.raw);
    ResetCockpitVarsToLoadState();
    LinearConditionLevers(*this);
    fadec->FADEC_engines[0].controls.prop = r.raw;
    fadec->FADEC_engines[1].controls.prop = r.raw;
    RegisterAll();
    SyncPedestalVars();
    EXPECT_DOUBLE_EQ(HostValue("R715_COND_LEVER_1"), r.shown);
    EXPECT_DOUBLE_EQ(HostValue("R715_COND_LEVER_2"), r.shown);
  }
}

TEST_F(CockpitVarsPedestalTest, FirstPassShowsTheTrimsNeutralAndClearsTheHandles) {
  fc->sensors.AileronTrimHandlePos = 2;
  fc->sensors.RudderTrimHandlePos = 4;
  RegisterAll();
  SetHost("PED_TRIM_AILERON_SW", 1.0);
  SetHost("PED_TRIM_RUDDER_KNOB", 1.0);
  SyncPedestalVars();
  EXPECT_DOUBLE_EQ(HostValue("PED_TRIM_AILERON_SW"), 0.0);
  EXPECT_DOUBLE_EQ(HostValue("PED_TRIM_RUDDER_KNOB"), 0.0);
  EXPECT_EQ(+fc->sensors.AileronTrimHandlePos, 0);
  EXPECT_EQ(+fc->sensors.RudderTrimHandlePos, 0);
}

TEST_F(CockpitVarsPedestalTest, HeldAileronTrimRepeatsItsKeyWhilePowered) {
  electrics->CBs.LeftDC[8][7].powered = 1;
  Settle();
  AileronTrimSwitchState = 2;
  struct Row {
    uint32_t tick;
    uint8_t powered;
    bool sent;
  } rows[] = {{100, 1, true}, {105, 1, false}, {111, 1, false}, {112, 1, true}, {130, 0, false}, {131, 1, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.tick);
    Tick() = r.tick;
    electrics->CBs.LeftDC[8][7].powered = r.powered;
    host_.key_events.clear();
    Pass();
    if (r.sent) {
      ASSERT_EQ(host_.key_events.size(), 1u);
      EXPECT_EQ(host_.key_events[0], std::make_pair(uint32_t{0x102E5}, int32_t{1}));
    } else {
      EXPECT_TRUE(host_.key_events.empty());
    }
  }
}

TEST_F(CockpitVarsPedestalTest, RudderTrimKnobRepeatsFastAndSpringsBackAfterRelease) {
  electrics->CBs.LeftDC[7][6].powered = 1;
  Tick() = 50;
  Settle();
  // Clicked twice on one side: held, fast.
  RudderTrimKnobState = 2;
  RudderTrimKnobReleased = 0;
  struct Row {
    uint32_t tick;
    uint8_t powered;
    bool sent;
  } rows[] = {{60, 1, true}, {77, 1, false}, {78, 1, true}, {200, 0, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.tick);
    Tick() = r.tick;
    electrics->CBs.LeftDC[7][6].powered = r.powered;
    host_.key_events.clear();
    Pass();
    EXPECT_DOUBLE_EQ(HostValue("PED_TRIM_RUDDER_KNOB"), -2.0);
    if (r.sent) {
      ASSERT_EQ(host_.key_events.size(), 1u);
      EXPECT_EQ(host_.key_events[0], std::make_pair(uint32_t{0x102E6}, int32_t{1}));
    } else {
      EXPECT_TRUE(host_.key_events.empty());
    }
  }

  // Released at tick 200: neutral once more than 18.75 ticks have passed.
  RudderTrimKnobReleased = 1;
  Tick() = 218;
  Pass();
  EXPECT_EQ(RudderTrimKnobState, 2);
  Tick() = 219;
  Pass();
  EXPECT_EQ(RudderTrimKnobState, 0);
  Pass();
  EXPECT_DOUBLE_EQ(HostValue("PED_TRIM_RUDDER_KNOB"), 0.0);
  EXPECT_EQ(+fc->sensors.RudderTrimHandlePos, 0);

  // The other side, slow: 32 ticks apart.
  electrics->CBs.LeftDC[7][6].powered = 1;
  RudderTrimKnobReleased = 0;
  RudderTrimKnobState = 3;
  host_.key_events.clear();
  for (uint32_t tick = 220; tick <= 260; ++tick) {
    Tick() = tick;
    Pass();
  }
  ASSERT_EQ(host_.key_events.size(), 2u);  // ticks 220 and 252
  EXPECT_EQ(host_.key_events[1].first, 0x102E7u);
}

}  // namespace

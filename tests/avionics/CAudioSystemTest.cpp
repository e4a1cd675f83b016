#include <gtest/gtest.h>

#include <algorithm>

#include "avionics/CAudioSystem.h"
#include "blocks/CabinSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FDRSystemData.h"
#include "tests/support/AvionicsTestBed.h"

namespace {

// Matrix vectors and columns the tests look at.
constexpr int kCaptHeadset = 0, kFoHeadset = 1, kCaptSpeaker = 2, kFoSpeaker = 3, kTxNet1 = 5, kTxNet2 = 6,
              kObsHeadset = 8, kPaNet = 11;

class AudioTest : public testing::Test {
 protected:
  AudioTest() {
    for (auto [row, cell] : {std::pair{"electricsData_->CBs.RightDC[1]", 12},
                             {"electricsData_->CBs.LeftDC[1]", 1},
                             {"electricsData_->CBs.LeftDC[1]", 9},
                             {"electricsData_->CBs.Avionics[6]", 4}})
      bed.SetBreakerPowered(row, cell, true);
    bed.SetAdvisoryLights(255, 0);
    // Every knob at full; microphones on VHF 1 (the selector's start value).
    for (ARCDU_type& u : bed.efis->ARCDUs) {
      for (int j = 0; j < 16; ++j) u.cntrl_sound_volume[j] = 0xFF00;
      u.arcdu_MIC_selector_cntr = 1;
    }
    Update();
  }
  AudioSystemData& a() { return *bed.system->block(); }
  ARCDU_type& unit(int side) { return bed.efis->ARCDUs[side]; }
  const uint8_t* mix(int vector) { return a().mix[vector]; }
  // One audio update (the system runs every fourth pass).
  void Update() { bed.RunPasses(4); }
  void SetAudioPower(bool on) {
    bed.SetBreakerPowered("electricsData_->CBs.RightDC[1]", 12, on);
    unit(0).powered = unit(1).powered = 0;
  }
  // Columns 0..17 and 19 of a vector, leaving out the full-level column 18.
  bool Silent(int vector) {
    const uint8_t* v = mix(vector);
    return std::all_of(v, v + 18, [](uint8_t x) { return x == 0; }) && v[19] == 0;
  }
  void PaKey(int site, uint8_t request) {
    AudioPASystemType& pa = a().audioPASystem;
    (site == 0   ? pa.inputs_LEFT_PA_MODE_SELECTOR_pressed
     : site == 1 ? pa.inputs_RIGHT_PA_MODE_SELECTOR_pressed
                 : pa.inputs_FA_PA_MODE_SELECTOR_pressed) = request;
    Update();
  }
  void ClearChimes() {
    AudioPASystemType& pa = a().audioPASystem;
    pa.tosoundsystem_HL_sound_requested = pa.tosoundsystem_L_sound_requested = pa.tosoundsystem_PA_sound_HPN_requested =
        0;
  }

  AvionicsTestBed<CAudioSystem> bed{"CAudioSystem"};
};

TEST_F(AudioTest, ConstructionValues) {
  AvionicsTestBed<CAudioSystem> fresh{"CAudioSystem"};
  const AudioSystemData& b = *fresh.system->block();
  for (const VHFReceiverType& radio : b.VHFReceiver) EXPECT_EQ(+radio.freq, 18000);
  EXPECT_EQ(b.entertainment.cockpitDoorPosition, 100);
  EXPECT_EQ(+fresh.efis->ARCDUs[1].cntrl_sound_volume[ARCDU_SOUND_REG_SERV_INT], 0x8000);
  EXPECT_EQ(fresh.efis->ARCDUs[1].cntrl_sound_volume_act[15], 1);
}

TEST_F(AudioTest, SwitchedOffRegisterReadsZeroWhateverItsKnob) {
  EXPECT_EQ(unit(0).sound_volume[ARCDU_SOUND_REG_VHF1], 0xFF);
  EXPECT_EQ(mix(kCaptHeadset)[7], 0xFF);
  unit(0).cntrl_sound_volume_act[ARCDU_SOUND_REG_VHF1] = 1;
  Update();
  EXPECT_EQ(unit(0).cntrl_sound_volume_act[ARCDU_SOUND_REG_VHF1], 0);
  EXPECT_EQ(unit(0).sound_volume_act[ARCDU_SOUND_REG_VHF1], 0);
  EXPECT_EQ(unit(0).sound_volume[ARCDU_SOUND_REG_VHF1], 0);
  for (int vector : {kCaptHeadset, kCaptSpeaker})
    for (int col : {7, 8}) EXPECT_EQ(mix(vector)[col], 0) << vector << " " << col;
  EXPECT_EQ(mix(kFoHeadset)[7], 0xFF);
  unit(0).cntrl_sound_volume_act[ARCDU_SOUND_REG_VHF1] = 1;
  Update();
  EXPECT_EQ(mix(kCaptHeadset)[7], 0xFF);
}

TEST_F(AudioTest, WithoutAudioPowerEverythingIsZeroButTheRegistersFollow) {
  unit(0).arcdu_MIC_selector_cntr = 7;
  a().controls.Observer_volume_control[1] = 0x8000;
  a().controls.Left_MIC_PTT = 1;
  SetAudioPower(false);
  unit(0).cntrl_sound_volume[ARCDU_SOUND_REG_ADF1] = 0x4000;
  Update();
  for (int v = 0; v < AudioSystemData::kMixVectors; ++v)
    EXPECT_TRUE(std::all_of(mix(v), mix(v) + 20, [](uint8_t x) { return x == 0; })) << v;
  EXPECT_EQ(a().controls.Observer_volume[1], 0);
  EXPECT_EQ(unit(0).arcdu_MIC_channel, 0);
  EXPECT_EQ(a().VHFReceiver[0].tx_flag, 0);
  EXPECT_EQ(unit(0).sound_volume[ARCDU_SOUND_REG_ADF1], 0x40);
  EXPECT_EQ(a().hw_intercom_volumes_net[1][0], 255);  // fixed bytes
  EXPECT_EQ(a().hw_intercom_volumes_net[5][6], 0);
  EXPECT_EQ(a().audio_running, 1);
}

TEST_F(AudioTest, MicrophoneSelectorGivesTheChannel) {
  for (auto [selector, channel] : {std::pair<uint8_t, uint8_t>{1, 0}, {2, 1}, {6, 5}, {7, 6}, {3, 3}, {200, 3}}) {
    unit(1).arcdu_MIC_selector_cntr = selector;
    Update();
    EXPECT_EQ(unit(1).arcdu_MIC_channel, channel) << int{selector};
  }
  a().entertainment.microphoneSelectorOverrideToPA = 1;
  Update();
  EXPECT_EQ(unit(0).arcdu_MIC_channel, 6);
}

TEST_F(AudioTest, PaByCaptainFirstOfficerAndAttendant) {
  AudioPASystemType& pa = a().audioPASystem;
  unit(0).arcdu_MIC_selector_cntr = unit(1).arcdu_MIC_selector_cntr = 7;
  Update();
  ClearChimes();
  PaKey(0, 1);
  EXPECT_EQ(pa.PA_mode, 1);
  EXPECT_EQ(pa.light_PA, 255);
  EXPECT_EQ(pa.light_CALL, 0);
  EXPECT_EQ(pa.tosoundsystem_L_sound_requested, 1);
  EXPECT_EQ(pa.inputs_LEFT_PA_MODE_SELECTOR_pressed, 0);
  PaKey(0, 1);
  EXPECT_EQ(pa.PA_mode, 0);
  EXPECT_EQ(pa.light_PA, 0);

  // The attendant takes the PA from the captain but not from the first officer.
  PaKey(0, 1);
  PaKey(3, 1);
  EXPECT_EQ(pa.PA_mode, 1);
  EXPECT_EQ(pa.PA_selected_by_site, 3);
  PaKey(3, 1);
  EXPECT_EQ(pa.PA_mode, 0);
  PaKey(1, 3);
  EXPECT_EQ(pa.PA_mode, 2);
  EXPECT_EQ(pa.PA_selected_by_site, 1);
  EXPECT_EQ(pa.light_CALL, 255);
  EXPECT_EQ(pa.tosoundsystem_HL_sound_requested, 1);
  PaKey(3, 1);
  EXPECT_EQ(pa.PA_mode, 2);
  EXPECT_EQ(pa.PA_selected_by_site, 1);
  // EMER from anyone, with its chime and a flashing lamp.
  PaKey(3, 4);
  EXPECT_EQ(pa.PA_mode, 3);
  EXPECT_EQ(pa.PA_selected_by_site, 3);
  EXPECT_EQ(pa.tosoundsystem_PA_sound_HPN_requested, 1);
  int lit = 0;
  for (int k = 0; k < 16; ++k) {
    Update();
    lit += pa.light_EMER == 255;
  }
  EXPECT_EQ(lit, 8);

  // A pilot leaving the PA channel drops his mode; the PA breaker ends all.
  PaKey(3, 4);
  PaKey(0, 1);
  EXPECT_EQ(pa.PA_mode, 1);
  unit(0).arcdu_MIC_selector_cntr = 1;
  Update();
  EXPECT_EQ(pa.PA_mode, 0);
  unit(0).arcdu_MIC_selector_cntr = 7;
  PaKey(0, 1);
  bed.SetBreakerPowered("electricsData_->CBs.LeftDC[1]", 1, false);
  Update();
  EXPECT_EQ(pa.PA_mode, 0);
  EXPECT_EQ(pa.PA_selected_by_site, 0);
}

TEST_F(AudioTest, SeatBeltSwitchChimesOnce) {
  AudioPASystemType& pa = a().audioPASystem;
  ClearChimes();
  pa.controls_SEATBELT_SWITCH_position = 1;
  Update();
  EXPECT_EQ(pa.tosoundsystem_L_sound_requested, 1);
  ClearChimes();
  Update();
  EXPECT_EQ(pa.tosoundsystem_L_sound_requested, 0);
}

TEST_F(AudioTest, ReceiveFlagOnTheEmergencyFrequencyWithTheLocator) {
  VHFReceiverType& vhf1 = a().VHFReceiver[0];
  vhf1.freq = 21500;
  Update();
  EXPECT_EQ(vhf1.rx_flag, 0);
  EXPECT_EQ(vhf1.freq_changed, 1);
  bed.fdr->ELT_transmitting = 1;
  Update();
  EXPECT_EQ(vhf1.rx_flag, 1);
  a().controls.Left_MIC_PTT = 1;  // transmitting on VHF 1
  Update();
  EXPECT_NE(vhf1.tx_flag, 0);
  EXPECT_EQ(vhf1.rx_flag, 0);
  bed.SetBreakerPowered("electricsData_->CBs.LeftDC[1]", 9, false);
  Update();
  EXPECT_EQ(vhf1.tx_flag, 0);
  EXPECT_EQ(bed.BreakerLoad("electricsData_->CBs.LeftDC[1]", 9), 63);
}

TEST_F(AudioTest, StandbyHeadExchangesTunesAndSetsTheEmergencyFrequency) {
  AudioControlsType& c = a().controls;
  VHFReceiverType& vhf1 = a().VHFReceiver[0];
  unit(0).stby_freq_com[0] = 19000;
  c.SBYVHF_cntrl_xchg = 1;
  c.SBYVHF_tune_large = 1;
  Update();  // head off: requests taken, nothing done
  EXPECT_EQ(c.SBYVHF_cntrl_xchg, 0);
  EXPECT_EQ(+vhf1.freq, 18000);
  c.SBYVHF_Control = 2;
  c.SBYVHF_cntrl_xchg = 1;
  Update();
  EXPECT_EQ(+vhf1.freq, 19000);
  EXPECT_EQ(+unit(0).stby_freq_com[0], 18000);
  EXPECT_EQ(vhf1.control_squash, 1);
  EXPECT_EQ(a().SBYVHF_Mode, 2);
  c.SBYVHF_tune_small = -1;
  Update();
  EXPECT_EQ(+unit(0).stby_freq_com[0], 18975);
  c.SBYVHF_cntrl_xchg = 2;
  c.SBYVHF_tune_large = 1;
  Update();
  EXPECT_EQ(+vhf1.freq, 20000);
  c.SBYVHF_cntrl_xchg = 3;
  Update();
  EXPECT_EQ(+vhf1.freq, 21500);
  bed.SetBreakerPowered("electricsData_->CBs.LeftDC[1]", 9, false);
  Update();
  EXPECT_EQ(a().SBYVHF_Mode, 0);
  EXPECT_EQ(a().SBYVHF_edit_active, 0);
}

TEST_F(AudioTest, PushbackLampAndLampTest) {
  bed.cabin->pushBackInProgress = 1;
  Update();
  EXPECT_EQ(a().light_pushback, 255);
  EXPECT_EQ(a().light_test_only, 0);
  bed.cabin->pushBackInProgress = 0;
  bed.SetAdvisoryLights(128, 1);
  Update();
  EXPECT_EQ(a().light_pushback, 128);
  EXPECT_EQ(a().light_test_only, 128);
  EXPECT_EQ(a().audioPASystem.light_EMER, 128);
}

TEST_F(AudioTest, EmergencyAudioIgnoresTheKnobs) {
  for (ARCDU_type& u : bed.efis->ARCDUs)
    for (int j = 0; j < 16; ++j) u.cntrl_sound_volume[j] = 0;
  unit(0).arcu_NORM_EMER_sw = 1;
  Update();
  EXPECT_EQ(mix(kCaptHeadset)[7], 128);
  EXPECT_EQ(mix(kCaptHeadset)[8], 128);
  EXPECT_EQ(mix(kCaptHeadset)[11], 200);
  EXPECT_EQ(mix(kCaptHeadset)[18], 255);
  EXPECT_EQ(mix(kCaptSpeaker)[7], 128);
  EXPECT_EQ(mix(kCaptHeadset)[0], 255);  // his own microphone on the interphone
  EXPECT_EQ(mix(kFoHeadset)[7], 0);
  // In EMER push-to-talk keys VHF 1 whatever the channel.
  unit(0).arcdu_MIC_selector_cntr = 2;
  a().controls.Left_MIC_PTT = 1;
  Update();
  EXPECT_EQ(mix(kTxNet1)[0], 255);
  EXPECT_EQ(mix(kTxNet2)[0], 0);
}

TEST_F(AudioTest, HotMicrophoneSilencesBothSpeakers) {
  EXPECT_FALSE(Silent(kCaptSpeaker));
  EXPECT_FALSE(Silent(kFoSpeaker));
  unit(1).arcu_HOT_MIC_sw = 1;
  Update();
  EXPECT_TRUE(Silent(kCaptSpeaker));
  EXPECT_TRUE(Silent(kFoSpeaker));
  EXPECT_EQ(mix(kFoSpeaker)[18], 255);
  EXPECT_EQ(mix(kCaptHeadset)[1], 254);  // the hot microphone on the interphone, at 255/256
}

TEST_F(AudioTest, ObserverNavigationAudioAndMicrophone) {
  AudioControlsType& c = a().controls;
  for (int j = 0; j < 14; ++j) c.Observer_volume_control[j] = 0x6400;
  Update();
  for (int col = 7; col <= 17; ++col) EXPECT_EQ(mix(kObsHeadset)[col], 0x64) << col;
  c.Observer_VOR_MLS_switch = 1;
  c.Observer_INT_RAD_switch = 2;
  c.Observer_mic_sel_control = 2;
  Update();
  for (int col = 11; col <= 17; ++col) EXPECT_EQ(mix(kObsHeadset)[col], 0) << col;
  EXPECT_EQ(mix(kObsHeadset)[7], 0x64);
  EXPECT_EQ(mix(kObsHeadset)[9], 0x64);
  EXPECT_EQ(mix(kTxNet2)[4], 255);
  EXPECT_NE(a().VHFReceiver[1].tx_flag, 0);
  EXPECT_EQ(a().VHFReceiver[0].tx_flag, 0);
}

TEST_F(AudioTest, PushToTalkKeysVhf1WithItsSideTone) {
  a().controls.Left_MIC_PTT = 1;  // channel 0 from selector 1
  Update();
  EXPECT_EQ(mix(kTxNet1)[0], 255);
  EXPECT_NE(a().VHFReceiver[0].control_tx, 0);
  // Side tone: the captain's microphone at each output's VHF 1 level.
  EXPECT_EQ(mix(kCaptHeadset)[0], 255 * 255 / 256);
  EXPECT_EQ(mix(kFoHeadset)[0], 255 * 255 / 256);
  EXPECT_EQ(mix(kObsHeadset)[0], 0);  // observer's VHF 1 knob at 0
  a().controls.Observer_volume_control[1] = 0x8000;
  Update();
  EXPECT_EQ(mix(kObsHeadset)[0], 127);
}

TEST_F(AudioTest, CockpitPaAnnouncementOnThePaNet) {
  unit(0).arcdu_MIC_selector_cntr = 7;
  Update();
  PaKey(0, 1);
  a().controls.Left_MIC_PTT = 1;
  Update();
  EXPECT_EQ(mix(kPaNet)[0], 255);
  EXPECT_EQ(mix(kPaNet)[19], 255);
  EXPECT_EQ(mix(kCaptHeadset)[19], 254);  // heard on the PA channel, at the interphone volume
  EXPECT_EQ(mix(kFoHeadset)[19], 0);
  EXPECT_EQ(mix(kTxNet1)[0], 0);
  a().controls.Left_MIC_PTT = 0;
  Update();
  EXPECT_EQ(mix(kPaNet)[0], 0);
}

TEST_F(AudioTest, HardwareIntercomRowsFromSpeakersAndHeadsets) {
  a().controls.Left_MIC_INPH = 1;
  Update();
  const auto& hw = a().hw_intercom_volumes_net;
  EXPECT_EQ(hw[3][7], 255);
  EXPECT_EQ(hw[0][0], 0);
  EXPECT_EQ(hw[5][6], mix(kCaptHeadset)[0]);
  EXPECT_EQ(hw[4][6], mix(kFoHeadset)[0]);
  EXPECT_EQ(hw[1][2], *std::max_element(mix(kFoSpeaker) + 6, mix(kFoSpeaker) + 18));
  EXPECT_NE(hw[1][2], 0);
  EXPECT_EQ(a().mix[9][19], 80);  // the door at 100
}

}  // namespace

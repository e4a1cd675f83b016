#include "avionics/CAudioSystem.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "blocks/CabinSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FDRSystemData.h"
#include "framework/AtomicBytes.h"

namespace {

constexpr int kSources = AudioSystemData::kMixSources;
using Levels = uint8_t[kSources];

// Vectors of the mixing matrix.
enum : int {
  kCaptHeadset = 0,
  kFoHeadset = 1,
  kCaptSpeaker = 2,
  kFoSpeaker = 3,
  kTxNet1 = 5,
  kObsHeadset = 8,
  kCabinOutput = 9,
  kInterphoneNet = 10,
  kPaNet = 11,
  kCallNet = 12,
  kCaptDirect = 13,
  kFoDirect = 14,
  kCaptMic = 15,
  kFoMic = 16,
  kObsMic = 17,
  kCaptIntercom = 18,
  kFoIntercom = 19,
  kCaptReceivers = 20,
  kFoReceivers = 21,
};

// Source columns.
enum : int {
  kColInterphone = 6,
  kColVhf1 = 7,
  kColVhf1SideTone = 8,
  kColVhf2 = 9,
  kColVorIls1 = 11,
  kColVorIls2 = 12,
  kColAlways = 18,
  kColCabin = 19,
};

// Microphone channels of the radio control units.
constexpr uint8_t kChannelInterphone = 5;
constexpr uint8_t kChannelPA = 6;
constexpr uint8_t kChannelNone = 3;

constexpr uint16_t kEmergencyFrequency = 21500;  // 121.500 MHz
constexpr uint8_t kRadioLoad = 63;

// PA sites.
constexpr uint8_t kSiteCaptain = 0;
constexpr uint8_t kSiteFirstOfficer = 1;
constexpr uint8_t kSiteAttendant = 3;

// A request byte the sound system takes on its own thread.

uint8_t HighByte(uint16_t knob) { return static_cast<uint8_t>(knob >> 8); }
uint8_t Scaled(uint8_t level, uint8_t volume) { return static_cast<uint8_t>(level * volume / 256); }

void Combine(Levels& into, const Levels& from) {
  for (int c = 0; c < kSources; ++c) into[c] = std::max(into[c], from[c]);
}
void CombineScaled(Levels& into, const Levels& from, uint8_t volume) {
  for (int c = 0; c < kSources; ++c) into[c] = std::max(into[c], Scaled(from[c], volume));
}
void Scale(Levels& levels, uint8_t volume) {
  for (uint8_t& level : levels) level = Scaled(level, volume);
}
// The microphone columns (0..5) of a station's microphone vector.
void CombineMic(Levels& into, const Levels& mic) {
  for (int c = 0; c < kColInterphone; ++c) into[c] = std::max(into[c], mic[c]);
}

// What one pilot's station does this update.
struct Station {
  bool emer;
  bool hot_mic;
  bool ptt;
  bool interphone;
  uint8_t channel;
  // Interphone keyed: push-to-talk on the interphone channel, or the
  // interphone switch or hot microphone without push-to-talk.
  bool KeysInt() const { return ptt ? channel == kChannelInterphone : (interphone || hot_mic); }
};

// Toggles PA mode m for a site: off when that site holds m, else taken.
void ToggleMode(AudioPASystemType& pa, uint8_t m, uint8_t site) {
  if (pa.PA_mode == m && pa.PA_selected_by_site == site) {
    pa.PA_mode = 0;
  } else {
    pa.PA_mode = m;
    pa.PA_selected_by_site = site;
  }
}

// A pilot's key request on his PA selector, heard only while his
// microphone channel is PA; without it a mode he holds is dropped.
void PilotKeys(AudioPASystemType& pa, uint8_t request, uint8_t channel, uint8_t site) {
  if (channel != kChannelPA) {
    if (pa.PA_selected_by_site == site) pa.PA_mode = 0;
    return;
  }
  if (request == 1) ToggleMode(pa, 1, site);
  if (request == 3) ToggleMode(pa, 2, site);
  if (request == 4) ToggleMode(pa, 3, site);
}

}  // namespace

CAudioSystem::CAudioSystem(CProp* registry)
    : BlockSystem(registry, 4),
      EFISdata_(GetEFISSystemData(registry)),
      electricsData_(GetElectricalSystemData(registry)),
      fdeData_(GetFDESystemData(registry)),
      FDR_(GetFDRSystemData(registry)),
      Cabin_(GetCabinSystemData(registry)) {
  AudioSystemData& a = *block_;
  for (VHFReceiverType& radio : a.VHFReceiver) radio.freq = 18000;
  for (ARCDU_type& arcdu : EFISdata_->ARCDUs) {
    // Every register switches on at the first update. The knob array is
    // packed: set element by element.
    for (int j = 0; j < 16; ++j) {
      arcdu.cntrl_sound_volume[j] = 0;
      arcdu.cntrl_sound_volume_act[j] = 1;
    }
    arcdu.cntrl_sound_volume[ARCDU_SOUND_REG_SERV_INT] = 0x8000;
  }
  a.entertainment.cockpitDoorPosition = 100;
  constructed = 1;
}

uint16_t CAudioSystem::StepComFrequency(uint16_t frequency, int outer, int inner) {
  int mhz = frequency / 1000 + outer;
  if (mhz < 18) mhz = 36;
  if (mhz > 36) mhz = 18;
  int khz = frequency % 1000 + 25 * inner;
  if (khz >= 976) khz = 0;
  if (khz < 0) khz = 975;
  return static_cast<uint16_t>(mhz * 1000 + khz);
}

void CAudioSystem::Update() {
  AudioSystemData& a = *block_;
  const ARCDU_type* arcdu = EFISdata_->ARCDUs;
  const bool powered =
      electricsData_->CBs.RightDC[1][12].powered != 0 || arcdu[0].powered != 0 || arcdu[1].powered != 0;
  a.arcdu2_powered = arcdu[1].powered;
  a.audio_running = 1;
  std::memset(a.mix, 0, sizeof a.mix);

  UpdateArcduAudio(powered);
  for (int j = 0; j < 14; ++j)
    a.controls.Observer_volume[j] = powered ? HighByte(a.controls.Observer_volume_control[j]) : 0;

  a.light_pushback = a.light_test_only = 0;
  if (powered) {
    const uint8_t bright = electricsData_->out.advcau_bright;
    const bool test = electricsData_->out.adv_test != 0;
    if (fdeData_->holdPosition != 0 || Cabin_->pushBackInProgress != 0 || test) a.light_pushback = bright;
    if (test) a.light_test_only = bright;
  }

  UpdatePA(powered);
  if (powered) UpdateMatrix();
  UpdateRadios();
  UpdateHardwareIntercom();
}

// Register volumes and on/off keys follow the knobs whatever the power; the
// microphone channels need it.
void CAudioSystem::UpdateArcduAudio(bool powered) {
  AudioSystemData& a = *block_;
  for (int side = 0; side < 2; ++side) {
    ARCDU_type& u = EFISdata_->ARCDUs[side];
    for (int j = 0; j < 16; ++j) {
      u.sound_volume[j] = HighByte(u.cntrl_sound_volume[j]);
      if (AtomicTake(u.cntrl_sound_volume_act[j]) != 0) u.sound_volume_act[j] = u.sound_volume_act[j] == 0;
      if (u.sound_volume_act[j] == 0) u.sound_volume[j] = 0;
    }
    uint8_t channel = 0;
    if (powered) {
      switch (u.arcdu_MIC_selector_cntr) {
        case 1: channel = 0; break;
        case 2: channel = 1; break;
        case 6: channel = kChannelInterphone; break;
        case 7: channel = kChannelPA; break;
        default: channel = kChannelNone; break;
      }
      if (side == 0 && a.entertainment.microphoneSelectorOverrideToPA != 0) channel = kChannelPA;
    }
    u.arcdu_MIC_channel = channel;
  }
  a.VHF3Volume = HighByte(a.VHF3Volume_input);
  a.VHF3Volume_act = a.VHF3Volume != 0;
}

void CAudioSystem::UpdatePA(bool powered) {
  AudioPASystemType& pa = block_->audioPASystem;
  if (!powered) {
    pa.PA_mode = pa.PA_selected_by_site = 0;
    pa.controls_SEATBELT_LIGHT = pa.controls_NOSMOKING_LIGHT = 0;
    pa.light_PA = pa.light_CALL = pa.light_EMER = 0;
    std::atomic_ref<uint8_t>(pa.inputs_LEFT_PA_MODE_SELECTOR_pressed).store(0);
    std::atomic_ref<uint8_t>(pa.inputs_RIGHT_PA_MODE_SELECTOR_pressed).store(0);
    return;
  }
  const uint8_t keys[3] = {AtomicTake(pa.inputs_LEFT_PA_MODE_SELECTOR_pressed),
                           AtomicTake(pa.inputs_RIGHT_PA_MODE_SELECTOR_pressed), AtomicTake(pa.inputs_FA_PA_MODE_SELECTOR_pressed)};
  PilotKeys(pa, keys[0], EFISdata_->ARCDUs[0].arcdu_MIC_channel, kSiteCaptain);
  PilotKeys(pa, keys[1], EFISdata_->ARCDUs[1].arcdu_MIC_channel, kSiteFirstOfficer);
  // The attendant takes PA and CALL only from the captain's site or when
  // nobody holds them, and EMER from anyone.
  for (auto [request, mode] : {std::pair<uint8_t, uint8_t>{1, 1}, {3, 2}}) {
    if (keys[2] != request) continue;
    if (pa.PA_mode == mode && pa.PA_selected_by_site == kSiteAttendant)
      pa.PA_mode = 0;
    else if (pa.PA_selected_by_site == kSiteCaptain)
      ToggleMode(pa, mode, kSiteAttendant);
  }
  if (keys[2] == 4) ToggleMode(pa, 3, kSiteAttendant);
  if (electricsData_->CBs.LeftDC[1][1].powered == 0) pa.PA_mode = 0;

  const bool any_key_1 = std::find(std::begin(keys), std::end(keys), 1) != std::end(keys);
  const bool any_key_2 = std::find(std::begin(keys), std::end(keys), 2) != std::end(keys);
  if ((any_key_1 && pa.PA_mode == 1) || pa.controls_SEATBELT_SWITCH_position != previous_seatbelt_ ||
      pa.controls_NOSMOKING_SWITCH_position != previous_nosmoking_)
    AtomicStore(pa.tosoundsystem_L_sound_requested, 1);
  if (any_key_2 || (pa.PA_mode == 2 && previous_pa_mode_ != 2)) AtomicStore(pa.tosoundsystem_HL_sound_requested, 1);
  if (pa.PA_mode == 3 && previous_pa_mode_ != 3) AtomicStore(pa.tosoundsystem_PA_sound_HPN_requested, 1);
  previous_seatbelt_ = pa.controls_SEATBELT_SWITCH_position;
  previous_nosmoking_ = pa.controls_NOSMOKING_SWITCH_position;
  previous_pa_mode_ = pa.PA_mode;

  // EMER flashes 8 updates on, 8 off.
  ++flash_counter_;
  const bool test = electricsData_->out.adv_test != 0;
  const uint8_t bright = electricsData_->out.advcau_bright;
  pa.light_PA = (pa.PA_mode == 1 || test) ? bright : 0;
  pa.light_CALL = (pa.PA_mode == 2 || test) ? bright : 0;
  pa.light_EMER = ((pa.PA_mode == 3 && (flash_counter_ & 8) == 0) || test) ? bright : 0;
  if (pa.PA_mode == 0) pa.PA_selected_by_site = 0;
}

void CAudioSystem::UpdateMatrix() {
  AudioSystemData& a = *block_;
  auto& mix = a.mix;
  const AudioControlsType& c = a.controls;
  const uint8_t pa_mode = a.audioPASystem.PA_mode;
  const ARCDU_type* arcdu = EFISdata_->ARCDUs;
  Station st[2];
  for (int p = 0; p < 2; ++p)
    st[p] = {arcdu[p].arcu_NORM_EMER_sw != 0, arcdu[p].arcu_HOT_MIC_sw != 0,
             (p == 0 ? c.Left_MIC_PTT : c.Right_MIC_PTT) != 0, (p == 0 ? c.Left_MIC_INPH : c.Right_MIC_INPH) != 0,
             arcdu[p].arcdu_MIC_channel};
  const int mic[2] = {kCaptMic, kFoMic};
  const int direct[2] = {kCaptDirect, kFoDirect};
  const int intercom[2] = {kCaptIntercom, kFoIntercom};
  const int receivers[2] = {kCaptReceivers, kFoReceivers};
  const int headset[2] = {kCaptHeadset, kFoHeadset};
  const int speaker[2] = {kCaptSpeaker, kFoSpeaker};

  // Microphones, nets and what each pilot hears directly.
  mix[kCaptMic][arcdu[0].arcu_BOOM_MASK_sw == 0 ? 0 : 2] = 255;
  mix[kFoMic][arcdu[1].arcu_BOOM_MASK_sw == 0 ? 1 : 3] = 255;
  mix[kObsMic][c.Observer_BOOM_MASK_switch == 0 ? 4 : 5] = 255;
  mix[kInterphoneNet][kColInterphone] = 255;
  for (int p = 0; p < 2; ++p) {
    const Station& s = st[p];
    if (s.KeysInt() || s.emer) {
      CombineMic(mix[kInterphoneNet], mix[mic[p]]);
      CombineMic(mix[direct[p]], mix[mic[p]]);
    }
    if (s.emer) continue;
    // The PA net takes the microphone keyed on the PA channel, the channel
    // the PA keys need.
    if (s.ptt && s.channel == kChannelPA && pa_mode == 1) CombineMic(mix[kPaNet], mix[mic[p]]);
    if ((s.ptt && s.channel == kChannelPA && pa_mode == 2) || (!s.ptt && (s.interphone || s.hot_mic) && pa_mode == 3))
      CombineMic(mix[kCallNet], mix[mic[p]]);
  }
  if (pa_mode == 1 && (!st[0].emer || !st[1].emer)) mix[kPaNet][kColCabin] = 255;

  const bool observer_on_intercom =
      c.Observer_INT_RAD_switch == 1 || (c.Observer_INT_RAD_switch == 2 && c.Observer_mic_sel_control == 6);
  for (int p = 0; p < 2; ++p) {
    Levels& ic = mix[intercom[p]];
    Combine(ic, mix[kInterphoneNet]);
    Combine(ic, mix[kCallNet]);
    if (arcdu[p].arcdu_MIC_channel == kChannelPA) Combine(ic, mix[kPaNet]);
    Combine(ic, mix[direct[1 - p]]);
    if (observer_on_intercom) Combine(ic, mix[kObsMic]);

    // Receivers by register, each while its channel is on.
    const ARCDU_type& u = arcdu[p];
    struct Feed {
      int register_index;
      int columns[2];
    };
    static constexpr Feed kFeeds[] = {
        {ARCDU_SOUND_REG_VHF1, {7, 8}},      {ARCDU_SOUND_REG_VHF2, {9, 10}},  {ARCDU_SOUND_REG_VORILS1, {11, 11}},
        {ARCDU_SOUND_REG_VORILS2, {12, 12}}, {ARCDU_SOUND_REG_DME1, {13, 13}}, {ARCDU_SOUND_REG_DME2, {14, 14}},
        {ARCDU_SOUND_REG_ADF1, {15, 15}},    {ARCDU_SOUND_REG_ADF2, {16, 16}}, {ARCDU_SOUND_REG_MKR, {17, 17}}};
    for (const Feed& f : kFeeds) {
      if (u.sound_volume_act[f.register_index] == 0) continue;
      for (int col : f.columns) mix[receivers[p]][col] = u.sound_volume[f.register_index];
    }
  }

  for (int p = 0; p < 2; ++p) {
    const ARCDU_type& u = arcdu[p];
    const uint8_t interphone_volume = u.sound_volume[ARCDU_SOUND_REG_SERV_INT];
    Levels& hs = mix[headset[p]];
    Levels& sp = mix[speaker[p]];
    if (!st[p].emer) {
      CombineScaled(hs, mix[intercom[p]], interphone_volume);
      CombineScaled(hs, mix[direct[p]], interphone_volume);
      Combine(hs, mix[receivers[p]]);
      const bool quiet = !st[0].hot_mic && !st[1].hot_mic && !st[p].ptt && !st[p].interphone &&
                         (p == 0 || u.sound_volume_act[ARCDU_SOUND_REG_SPKR] != 0);
      if (quiet) {
        CombineScaled(sp, mix[intercom[p]], interphone_volume);
        Combine(sp, mix[receivers[p]]);
        Scale(sp, u.sound_volume[ARCDU_SOUND_REG_SPKR]);
      }
    } else {
      // Emergency audio: fixed levels of the own side's VHF and VOR/ILS.
      Combine(hs, mix[kInterphoneNet]);
      Combine(hs, mix[kCaptDirect]);
      Combine(hs, mix[kFoDirect]);
      const int vhf = p == 0 ? kColVhf1 : kColVhf2;
      hs[vhf] = hs[vhf + 1] = 128;
      hs[p == 0 ? kColVorIls1 : kColVorIls2] = 200;
      Combine(sp, mix[direct[1 - p]]);
      Combine(sp, mix[kInterphoneNet]);
      sp[kColVhf1] = sp[kColVhf1SideTone] = 128;
    }
    hs[kColAlways] = sp[kColAlways] = 255;
  }

  // Observer.
  Levels& obs = mix[kObsHeadset];
  const uint8_t* ov = c.Observer_volume;
  obs[7] = obs[8] = ov[1];
  obs[9] = obs[10] = ov[2];
  if (c.Observer_VOR_MLS_switch == 0)
    for (int col = 11; col <= 17; ++col) obs[col] = ov[col - 4];
  CombineScaled(obs, mix[kCaptIntercom], ov[6]);
  CombineScaled(obs, mix[kFoIntercom], ov[6]);

  // Transmit nets: EMER keys VHF 1; a channel beyond VHF 3 keys nothing.
  for (int p = 0; p < 2; ++p) {
    if (!st[p].ptt) continue;
    const int net = st[p].emer ? 0 : st[p].channel;
    if (net <= 2) CombineMic(mix[kTxNet1 + net], mix[mic[p]]);
  }
  if (c.Observer_INT_RAD_switch == 2 && c.Observer_mic_sel_control >= 1 && c.Observer_mic_sel_control <= 3)
    CombineMic(mix[kTxNet1 + c.Observer_mic_sel_control - 1], mix[kObsMic]);

  // Side tone: what goes out on VHF 1 is heard at each vector's VHF 1 level.
  Levels tx1;
  std::memcpy(tx1, mix[kTxNet1], sizeof tx1);
  for (int v = 0; v <= kCabinOutput; ++v) CombineScaled(mix[v], tx1, mix[v][kColVhf1SideTone]);

  mix[kCabinOutput][kColCabin] = static_cast<uint8_t>(a.entertainment.cockpitDoorPosition * 4 / 5);
}

void CAudioSystem::UpdateRadios() {
  AudioSystemData& a = *block_;
  for (int r = 0; r < 3; ++r) {
    VHFReceiverType& radio = a.VHFReceiver[r];
    radio.control_tx = radio.tx_flag = radio.rx_flag = 0;
    if (r < 2)
      for (uint8_t level : a.mix[kTxNet1 + r]) radio.control_tx |= level;
    radio.tx_flag = radio.control_tx;
    const bool emergency_beacon = FDR_->ELT_transmitting != 0 && radio.freq == kEmergencyFrequency;
    radio.rx_flag = (radio.tx_flag == 0 && (radio.control_squash != 0 || emergency_beacon)) || radio.test_On != 0;
    if (radio.test_On != 0) --radio.test_On;
    if (radio.freq != previous_freq_[r]) {
      AtomicStore(radio.freq_changed, 1);
      previous_freq_[r] = radio.freq;
    }
  }
  electricsCBType& vhf1_cell = electricsData_->CBs.LeftDC[1][9];
  electricsCBType& vhf2_cell = electricsData_->CBs.Avionics[6][4];
  vhf1_cell.load = vhf2_cell.load = kRadioLoad;
  if (vhf2_cell.powered == 0) {
    VHFReceiverType& radio = a.VHFReceiver[1];
    radio.control_tx = radio.tx_flag = radio.rx_flag = 0;
  }

  // The standby head's requests and detents are taken once; only a powered
  // head that is switched on acts on them.
  AudioControlsType& c = a.controls;
  const uint8_t request = AtomicTake(c.SBYVHF_cntrl_xchg);
  const int8_t inner = AtomicTake(c.SBYVHF_tune_small);
  const int8_t outer = AtomicTake(c.SBYVHF_tune_large);
  if (vhf1_cell.powered == 0) {
    for (int r : {0, 2}) {
      VHFReceiverType& radio = a.VHFReceiver[r];
      radio.control_tx = radio.tx_flag = radio.rx_flag = 0;
    }
    a.SBYVHF_edit_active = 0;
    a.SBYVHF_Mode = 0;
    return;
  }
  a.SBYVHF_Mode = c.SBYVHF_Control;
  if (a.SBYVHF_Mode == 0) return;
  VHFReceiverType& vhf1 = a.VHFReceiver[0];
  ARCDU_type& arcdu1 = EFISdata_->ARCDUs[0];
  if (request == 1) {
    const uint16_t standby = arcdu1.stby_freq_com[0];
    arcdu1.stby_freq_com[0] = vhf1.freq;
    vhf1.freq = standby;
  } else if (request == 2) {
    a.SBYVHF_edit_active = a.SBYVHF_edit_active == 0;
  } else if (request == 3) {
    vhf1.freq = kEmergencyFrequency;
  }
  if (inner != 0 || outer != 0) {
    if (a.SBYVHF_edit_active == 0)
      arcdu1.stby_freq_com[0] = StepComFrequency(arcdu1.stby_freq_com[0], outer, inner);
    else
      vhf1.freq = StepComFrequency(vhf1.freq, outer, inner);
  }
  vhf1.control_squash = a.SBYVHF_Mode == 2;
}

// Levels for the intercom hardware outside the cockpit, from the speakers
// and headsets; a fixed part is set once.
void CAudioSystem::UpdateHardwareIntercom() {
  AudioSystemData& a = *block_;
  auto& hw = a.hw_intercom_volumes;
  if (hw[1][0] != 255) {
    std::memset(hw[0], 0, sizeof hw[0]);
    for (auto [row, col] : {std::pair{1, 0},
                            {1, 1},
                            {2, 0},
                            {2, 1},
                            {3, 0},
                            {3, 2},
                            {3, 3},
                            {3, 4},
                            {3, 5},
                            {3, 6},
                            {3, 7},
                            {4, 0},
                            {4, 1},
                            {4, 2},
                            {5, 0},
                            {5, 1},
                            {5, 3}})
      hw[row][col] = 255;
  }
  const auto mic_columns = [&](int row, int vector) {
    const uint8_t* v = a.mix[vector];
    hw[row][4] = v[1];
    hw[row][5] = v[3];
    hw[row][6] = v[0];
    hw[row][7] = v[2];
  };
  const auto loudest = [&](int vector) { return *std::max_element(a.mix[vector] + 6, a.mix[vector] + 18); };
  hw[1][2] = loudest(kFoSpeaker);
  mic_columns(1, kFoSpeaker);
  hw[2][3] = loudest(kCaptSpeaker);
  mic_columns(2, kCaptSpeaker);
  mic_columns(4, kFoHeadset);
  mic_columns(5, kCaptHeadset);
  std::memcpy(a.hw_intercom_volumes_net, hw, sizeof hw);
}

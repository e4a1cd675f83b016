/*
 * Turns requests and conditions in the aircraft's data blocks into play and stop calls on the
 * event voices. Update is the entry point: it does nothing until every block is present, runs the
 * warning chime on odd passes, the other steps on every eighth pass and the switch clicks on every
 * pass. Some steps follow a condition for as long as it lasts, while others consume a request and
 * clear it in the block. Filters, counters and last-seen values are kept in EventStepState, since
 * nothing else remembers them between passes. Most steps act only in the cockpit view, so their
 * requests wait while another view is shown.
 */
#include "sound/EventSoundSteps.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "blocks/AFCSSystemData.h"
#include "blocks/AirSystemData.h"
#include "blocks/AirdataSystemData.h"
#include "blocks/AntiiceSystemData.h"
#include "blocks/AudioSystemData.h"
#include "blocks/CabinSystemData.h"
#include "blocks/CautionWarningSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/EGPWSSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FireSystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/PSEUSystemData.h"
#include "blocks/SharedCockpitSystemData.h"
#include "blocks/SoundSystemData.h"
#include "blocks/StallSystemData.h"
#include "blocks/TCASSystemData.h"
#include "framework/AtomicBytes.h"
#include "framework/LookupCurves.h"
#include "systems/air/AirNode.h"

namespace {

// The click request word sits at an even offset of the block; reach it
// through a pointer so that no reference binds to the packed member.
uint16_t* WordAt(SoundSystemData& sound, size_t offset) {
  // Needs an even offset, because the 16-bit atomic access relies on an aligned word.
  return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(&sound) + offset);
}
uint16_t LoadWord(SoundSystemData& sound, size_t offset) {
  return AtomicLoad(*WordAt(sound, offset));
}
void StoreWord(SoundSystemData& sound, size_t offset, uint16_t value) {
  AtomicStore(*WordAt(sound, offset), value);
}

constexpr float kWarningLevel = 0.15f;

// Level over fan speed: 0.3 at 300, 0.3325 at 500 and 0.35 at 1000. The repeated last points only
// fill the curve's eight places.
constexpr LookupCurve kFanLevelCurve = {
    {0, 300, 500, 1000, 1000, 1000, 1000, 1000},
    {0, 0.3, 0.3325, 0.35, 0.35, 0.35, 0.35, 0.35},
};
constexpr LookupCurve kFanRatioCurve = {
    {0, 600, 1000, 1000, 1000, 1000, 1000, 1000},
    {0.907, 0.952, 1, 1, 1, 1, 1, 1},
};

// Where the lever clicks sound, in the units of the listener position.
constexpr sound3DPosType kPedestalPosition = {0.0, -1.9, -1.7};
constexpr sound3DPosType kPanelPosition = {0.0, -1.5, -3.3};

constexpr uint8_t kCockpitView = 1;
constexpr uint8_t kOutsideView = 2;
constexpr uint8_t kOtherInsideView = 4;

// The pull-up warnings outrank every caution and call-out.
int EgpwsPriority(int32_t code) { return code == 1 || code == 4 || code == 11 || code == 24 ? 2 : 1; }

// FIFTY .. TEN and the heights above them.
bool IsHeightCallout(int32_t code) { return code >= 12 && code <= 20; }

// A row of the EGPWS table; an index past its end reads as the end mark.
uint8_t PhraseAt(int32_t code, int32_t index) {
  // Stands in for an end mark in a row that used all nine places, so advancing the phrase index
  // past the row still ends the sequence. The code itself is not tested and must be 0 to 25.
  if (index < 0 || index >= kEgpwsSequenceLength) return 0;
  return EgpwsSequenceTable[code][index];
}

}  // namespace

// The steps use these pointers without testing them, so every block they read has to be listed
// here.
bool EventSoundBlocks::IsComplete() const {
  return Sound_ && airData_ && fdeData_ && electricsData_ && FADEC_ && FlightControls_ && CautionWarning_ && EGPWS_ &&
         TCAS_ && Stall_ && AFCS_ && Fire_ && PSEU_ && Audio_ && Cabin_ && EFISdata_ && Air_ && Antiice_ &&
         SharedCockpit_;
}

EventSoundSteps::EventSoundSteps(const EventSoundBlocks& blocks, EventStepState& state, EventVoicePort& voices,
                                 uint16_t identity, int32_t click_channel_map)
    : b_(blocks), state_(state), voices_(voices), identity_(identity), clickChannelMap_(click_channel_map) {}

uint8_t EventSoundSteps::ViewType() const { return AtomicLoad(b_.Sound_->viewType); }

// Meant for looped voices, which go on until stopped. A one-shot would not suit a call that is
// repeated on every step.
void EventSoundSteps::PlayWhile(int sound, bool condition) {
  if (condition)
    voices_.Play(sound, kWarningLevel, 1.0f);
  else
    voices_.Stop(sound);
}

void EventSoundSteps::Update(uint32_t pass) {
  if (!b_.IsComplete()) return;
  // Odd passes never coincide with the eight-pass steps, so the chime does not run on the same
  // pass as the other warnings.
  if (pass % 2 == 1) UpdateWarningChime();
  if (pass % 8 == 0) {
    UpdateFanAndBleedSounds();
    UpdateTrimAndShakerSounds();
    UpdateEgpwsVoice();
    UpdateTcasVoice();
    UpdateAutopilotDisconnect();
    UpdateFireBell();
    UpdateGearWarningHorn();
    UpdateOverspeedWarning();
    UpdateAltitudeAlert();
    UpdateReverseHorn();
    UpdateComExchangeClick();
    UpdateSwitchClicks();
    PostLeverClicks();
    UpdateWiperSounds();
    UpdateApuAndGpuSounds();
  }
  // Every pass, and on eight-pass steps once more, so that a lever click
  // posted just above sounds at once.
  UpdateSwitchClicks();
}

void EventSoundSteps::UpdateWarningChime() {
  if (ViewType() != kCockpitView) return;
  // The chime hangs on the caution and warning panel's breakers; without
  // them the requests wait.
  const electricsCBType* row = b_.electricsData_->CBs.RightDC[4];
  // One live breaker of the two is enough.
  if (row[12].powered == 0 && row[13].powered == 0) return;
  CautionWarning_OutputsDataType& outs = b_.CautionWarning_->outs_;
  // A new request replaces the chimes still owed instead of adding to them, and a warning goes
  // before a caution when both are set.
  if (AtomicLoad(outs.warning_chime_request) != 0)
    state_.chimeCount = 3;
  else if (AtomicLoad(outs.caution_chime_request) != 0)
    state_.chimeCount = 1;
  // Starts the next chime only after the last has ended. A warning sets 3; the first chime leaves
  // 2, and the count reaches 0 as the third one starts.
  if (state_.chimeCount != 0 && !voices_.IsSounding(kWarningChimeSound)) {
    --state_.chimeCount;
    voices_.Play(kWarningChimeSound, kWarningLevel, 1.0f);
  }
  if (state_.chimeCount < 0) state_.chimeCount = 0;
  // Cleared even while a chime sounds, since the count now carries the request. Left set, it would
  // refill the count on each run and the chime would not end.
  AtomicStore(outs.warning_chime_request, 0);
  AtomicStore(outs.caution_chime_request, 0);
}

void EventSoundSteps::UpdateFanAndBleedSounds() {
  const uint8_t view = ViewType();
  const AirLogicType& logic = b_.Air_->logic;
  const int32_t a = logic.coolingFanSpeed[0], b = logic.coolingFanSpeed[1], c = logic.coolingFanSpeed[2];
  // The level follows the average of the three fans and the pitch the fastest one. One fan at 900
  // with two stopped gives 300 for the level but 900 for the pitch. Each division drops its
  // remainder, so three fans at 500 count as 498.
  const double fan_level = kFanLevelCurve.Evaluate(a / 3 + b / 3 + c / 3);
  const double fan_ratio = kFanRatioCurve.Evaluate(std::max({a, b, c}));
  if (view == kCockpitView)
    voices_.Play(kAvionicsFanSound, static_cast<float>(fan_level), static_cast<float>(fan_ratio));

  static constexpr int32_t kPitchTarget[3] = {18000, 20500, 22000};
  static constexpr int32_t kLevelTarget[3] = {0, 3000, 4000};
  const uint8_t m = logic.recircFanState;
  // Each step moves one eleventh of the way to the target, so a change of fan state glides: from
  // 18000 towards 22000 the first step reaches about 18360. A state above 2 has no target and
  // holds both values. This runs in every view, so the sound is already settled when the listener
  // returns to the cockpit.
  if (m <= 2) {
    state_.bleedPitch = (10 * state_.bleedPitch + kPitchTarget[m]) / 11;
    state_.bleedLevel = (10 * state_.bleedLevel + kLevelTarget[m]) / 11;
  }
  // The bleed sounds follow the flow through the two air cycle machines.
  const AirNode* nodes = b_.Air_->airSystem.nodes;
  const double f1 = nodes[kLeftAirCycleMachineNode].flow;
  const double f2 = nodes[kRightAirCycleMachineNode].flow;
  state_.bleedFlow = (8 * state_.bleedFlow + f1) / 9;
  // The second pass can only raise the value, so the stronger machine leads. From 0 with flows
  // 0.009 and 0.018 the first line gives 0.001 and this one about 0.0029; with 0.018 and 0 the
  // first result, 0.002, stays.
  state_.bleedFlow = std::max(state_.bleedFlow, (8 * state_.bleedFlow + f2) / 9);
  // Flow adds at most 0.03 / 0.04 = 0.75 and the settled fan level at most 4000 / 13000, about
  // 0.31. Together that is about 1.06, which stays under the limit of 1.5.
  const double bleed_level = std::min(std::min(state_.bleedFlow, 0.03) / 0.04 + state_.bleedLevel / 13000.0, 1.5);
  const float bleed_ratio = static_cast<float>(state_.bleedPitch / 22000.0);
  if (view == kCockpitView || view == kOtherInsideView) {
    const float level = static_cast<float>(view == kCockpitView ? bleed_level : bleed_level * 0.7);
    voices_.Play(kLeftBleedSound, level, bleed_ratio);
    voices_.Play(kRightBleedSound, level, bleed_ratio);
  }

  // The forward outflow valve hisses with the pressure across it.
  const double p1 = nodes[kAtmosphereNode].pressure, p2 = nodes[kCabinNode].pressure;
  const double k = logic.fwdOutflowValveOpening;
  // Weighs the old value six to one. A pressure difference of 20 across a fully open valve (k = 1)
  // aims at 1.0, and the first step from 0 reaches 0.14.
  const double v = (std::fabs(p1 - p2) * k * 0.05 + 6 * state_.forwardValve) / 7;
  // A non-finite pressure keeps the previous value.
  if (std::isfinite(v)) state_.forwardValve = std::clamp(v, 0.0, 1.0);
  if (view == kCockpitView) {
    // Below 0.02 the hiss is stopped rather than played very quietly. The ratio runs from about
    // 0.78 there to 1.0 at full strength.
    if (state_.forwardValve > 0.02)
      voices_.Play(kForwardValveSound, static_cast<float>(state_.forwardValve),
                   static_cast<float>((5000 * state_.forwardValve + 17050) / 22050));
    else
      voices_.Stop(kForwardValveSound);
  }
}

void EventSoundSteps::UpdateTrimAndShakerSounds() {
  if (ViewType() != kCockpitView) return;
  if (b_.FlightControls_->FCECU.pitch_trim_in_motion != 0)
    voices_.Play(kElevatorTrimSound, 0.15f, 1.0f);
  else
    voices_.Stop(kElevatorTrimSound);
  const StallComputerType* spm = b_.Stall_->SPM;
  // Signal and validity must come from the same computer; a signal from one and validity from the
  // other do not shake the stick.
  const bool is_shaking = (spm[0].stick_shaker_signal != 0 && spm[0].valid != 0) ||
                          (spm[1].stick_shaker_signal != 0 && spm[1].valid != 0);
  if (is_shaking)
    voices_.Play(kStickShakerSound, 0.9f, 1.0f);
  else
    voices_.Stop(kStickShakerSound);
}

void EventSoundSteps::UpdateEgpwsVoice() {
  // Leaving here keeps the sequence, its counters and the request untouched, so the voice resumes
  // where it was once the view and the reposition flag allow.
  if (ViewType() != kCockpitView || AtomicLoad(b_.fdeData_->commendReposition) != 0) return;
  EGPWSSystemData& e = *b_.EGPWS_;
  EventStepState& s = state_;
  const int32_t request = e.GPWS_alert_code;
  bool is_free = s.egpwsHoldOff == 0 && s.egpwsCode == 0;
  // A warning does not wait for a caution or call-out, nor for its hold-off:
  // it cuts the phrase that plays and is taken at once. A self-test plays
  // its codes one after another.
  const int32_t busy_code = s.egpwsCode != 0 ? s.egpwsCode : s.egpwsHeldCode;
  // The comparison is strict, so equal ranks do not interrupt each other: code 4 cuts code 3, but
  // code 1 arriving during code 4 is dropped.
  if (!is_free && e.GPWS_test_sequence_active == 0 && request > 0 && request < kEgpwsCodeCount &&
      EgpwsPriority(request) > EgpwsPriority(busy_code)) {
    if (s.egpwsCode != 0 && s.egpwsPhraseIndex >= 0) {
      const int playing = kEgpwsPhrase0 + PhraseAt(s.egpwsCode, s.egpwsPhraseIndex);
      // The phrases are one-shots, so the voice must be marked as playing before Stop takes effect
      // on it.
      voices_.MarkPlaying(playing);
      voices_.Stop(playing);
    }
    s.egpwsCode = 0;
    s.egpwsHoldOff = 0;
    is_free = true;
  }
  // The computer gives a height call-out once, when it asks for it: one
  // asked for while the voice is busy waits for it, a lower one replacing it.
  if (!is_free && IsHeightCallout(request)) {
    s.egpwsQueuedCallout = request;
    s.egpwsQueuedRepeat = e.GPWS_alert_repeat;
  }
  if (is_free) {
    // Codes outside the table are dropped below without sound.
    int32_t code = request > 0 && request < kEgpwsCodeCount ? request : 0;
    int32_t repeat = e.GPWS_alert_repeat;
    // A fresh request goes before the waiting call-out. Taking either one empties the queue, so an
    // old height is not spoken after a newer message.
    if (code == 0 && s.egpwsQueuedCallout != 0) {
      code = s.egpwsQueuedCallout;
      repeat = s.egpwsQueuedRepeat;
    }
    if (code != 0) {
      s.egpwsCode = code;
      // Index -1 means taken but not started; the first phrase is started further down in this
      // same step.
      s.egpwsPhraseIndex = -1;
      s.egpwsHoldOff = 0;
      s.egpwsGap = 0;
      // Counted in eight-pass steps, so a repeat value of 10 keeps the voice quiet for 30 steps
      // after the sequence, about 1.9 s at one pass per tick.
      s.egpwsHoldOffLength = 3 * repeat;
      s.egpwsQueuedCallout = 0;
    }
    e.GPWS_alert_code = 0;
  }
  // Computed after a request has been taken but before the counters drop, so it reports idle from
  // the last four steps of a hold-off onwards.
  e.GPWS_sound_idle = (s.egpwsCode == 0 && s.egpwsHoldOff < 5 && s.egpwsGap == 0) ? 1 : 0;

  if (s.egpwsCode != 0) {
    // A volume of 12500 is full level and 2500 gives 0.2. It is applied when a phrase starts, so a
    // change is heard from the next phrase.
    const float level = static_cast<float>(e.GPWS_alert_volume / 12500.0);
    if (s.egpwsPhraseIndex == -1) {
      s.egpwsPhraseIndex = 0;
      voices_.Play(kEgpwsPhrase0 + PhraseAt(s.egpwsCode, 0), level, 1.0f);
    }
    // Puts one quiet step between phrases. When a phrase ends the gap is set to 2 and drops to 1
    // at the bottom of the step; the next step sees 1 and starts the following phrase or closes
    // the sequence. A voice that never sounds moves on in the same way, so the sequence cannot
    // hang.
    if (!voices_.IsSounding(kEgpwsPhrase0 + PhraseAt(s.egpwsCode, s.egpwsPhraseIndex))) {
      if (s.egpwsGap == 1) {
        ++s.egpwsPhraseIndex;
        const uint8_t phrase = PhraseAt(s.egpwsCode, s.egpwsPhraseIndex);
        if (phrase != 0) {
          voices_.Play(kEgpwsPhrase0 + phrase, level, 1.0f);
        } else {
          s.egpwsHoldOff = s.egpwsHoldOffLength;
          // Kept so that a request made during the hold-off can still be ranked against what was
          // just said.
          s.egpwsHeldCode = s.egpwsCode;
          s.egpwsCode = 0;
        }
      } else if (s.egpwsGap == 0) {
        s.egpwsGap = 2;
      }
    }
  }
  if (s.egpwsGap > 0) --s.egpwsGap;
  if (s.egpwsHoldOff > 0) --s.egpwsHoldOff;
  // A request made while a sequence or its hold-off runs is dropped; the
  // computer asks again while its condition lasts.
  e.GPWS_alert_code = 0;
}

void EventSoundSteps::UpdateTcasVoice() {
  uint8_t& request = b_.TCAS_->TCAS_aural_code;
  uint8_t code = AtomicLoad(request);
  // A code past the table would index outside it, so it is removed before the lookup.
  if (code > kTcasVoiceCodeCount) {
    AtomicStore(request, 0);
    code = 0;
  }
  // All advisories share one voice whose file is exchanged. A code that arrives during the
  // hold-off stays in the block and is spoken once the hold-off ends. The count of 80 makes starts
  // at least 80 steps apart, about 5.1 s.
  if (code != 0 && state_.tcasHoldOff == 0) {
    const std::string file = std::string(kTcasVoiceFolder) + TcasVoiceFiles[code];
    voices_.LoadAndPlay(kTcasVoiceSound, file.c_str(), 0.25f, 1.0f);
    state_.tcasVoiceCode = code;
    state_.tcasHoldOff = 80;
    AtomicStore(request, 0);
  }
  if (state_.tcasHoldOff > 0) --state_.tcasHoldOff;
}

void EventSoundSteps::UpdateAutopilotDisconnect() {
  if (ViewType() != kCockpitView) return;
  const uint8_t engaged = b_.AFCS_->outputs.AP_engaged;
  // Reacts to the change from engaged to disengaged. The last-seen value moves only in the cockpit
  // view, so a disconnect that happens in another view is heard on return.
  if (engaged == 0 && state_.apEngagedLastSeen != 0) voices_.Play(kAutopilotDisconnectSound, kWarningLevel, 1.0f);
  state_.apEngagedLastSeen = engaged;
}

void EventSoundSteps::UpdateFireBell() {
  if (ViewType() != kCockpitView) return;
  PlayWhile(kFireBellSound, b_.Fire_->EngineFireAuralRequest != 0);
}

void EventSoundSteps::UpdateGearWarningHorn() {
  if (ViewType() != kCockpitView) return;
  PlayWhile(kGearWarningHornSound, b_.FlightControls_->out.GearWarning != 0);
}

void EventSoundSteps::UpdateOverspeedWarning() {
  if (ViewType() != kCockpitView) return;
  bool is_overspeed = b_.PSEU_->outputs.takeoff_warning != 0;
  for (const airdataDataADCType& adc : b_.airData_->ADC)
    if (adc.outputs.overspeed != 0 && adc.outputs.testActive == 0) is_overspeed = true;
  // Flaps out above their placard speed in the air clack too: nothing else
  // tells the crew, as no caution light stands for it. The overspeed byte
  // also stands for a lost flap indication, which is no overspeed, so it
  // counts only while both indications are valid.
  const FCU_data_type& fcu = b_.FlightControls_->FCU;
  if (fcu.FlapOverspeed != 0 && fcu.FlapIndL_valid != 0 && fcu.FlapIndR_valid != 0 && b_.PSEU_->outputs.WOW == 0)
    is_overspeed = true;
  state_.overspeedClackerOn = is_overspeed ? 1 : 0;
  PlayWhile(kOverspeedClackerSound, is_overspeed);
}

void EventSoundSteps::UpdateAltitudeAlert() {
  if (ViewType() != kCockpitView) return;
  uint8_t& request = b_.EFISdata_->altitudeAlertTone;
  if (AtomicLoad(request) == 0) return;
  voices_.Play(kAltitudeAlertSound, kWarningLevel, 1.0f);
  // Cleared only after playing, so a tone asked for in another view waits for the cockpit view.
  AtomicStore(request, 0);
}

void EventSoundSteps::UpdateReverseHorn() {
  if (ViewType() != kCockpitView) return;
  uint8_t& count = state_.reverseHornCount;
  count = std::min<uint8_t>(count, 4);
  const FDESystemData& fde = *b_.fdeData_;
  const bool is_airborne = fde.gearContactC == 0 && fde.gearContactL == 0 && fde.gearContactR == 0;
  const bool is_lever_low = b_.FADEC_->FADEC_engines[0].PL_in_dgr < 34 || b_.FADEC_->FADEC_engines[1].PL_in_dgr < 34;
  // The condition has to hold for four steps in a row: the count goes 4, 3, 2, 1, 0 and the horn
  // starts at 0. A single step with a wheel on the ground or both levers at 34 degrees or more
  // puts it back to 4 and silences the horn.
  if (is_airborne && is_lever_low) {
    if (count != 0) --count;
  } else {
    count = 4;
  }
  if (count == 0)
    voices_.Play(kReverseHornSound, kWarningLevel, 1.0f);
  else
    voices_.Stop(kReverseHornSound);
}

void EventSoundSteps::UpdateComExchangeClick() {
  if (ViewType() != kCockpitView) return;
  bool is_exchanged = false;
  // Goes through all receivers without stopping at the first hit, so that every flag is cleared.
  // Several changes in one step give one click, and none is left over for the next.
  for (VHFReceiverType& receiver : b_.Audio_->VHFReceiver) {
    if (AtomicLoad(receiver.freq_changed) != 0) is_exchanged = true;
    AtomicStore(receiver.freq_changed, 0);
  }
  if (is_exchanged) voices_.Play(kFrequencyExchangeSound, kWarningLevel, 1.0f);
}

void EventSoundSteps::UpdateSwitchClicks() {
  if (ViewType() != kCockpitView || clickChannelMap_ == 0) return;
  SoundSystemData& sound = *b_.Sound_;
  constexpr size_t kId = offsetof(SoundSystemData, request_switch_sound);
  constexpr size_t kExternId = offsetof(SoundSystemData, request_switch_sound_extern);
  constexpr size_t kExternHash = offsetof(SoundSystemData, request_switch_sound_extern_hash_);

  if (AtomicLoad(b_.SharedCockpit_->connected) != 0) {
    const uint16_t extern_id = LoadWord(sound, kExternId);
    if (extern_id != 0) {
      // A foreign tag means the click came from the other seat. With our own tag the offer has not
      // been taken yet, and it is left alone.
      if (LoadWord(sound, kExternHash) != identity_) {
        // The other seat's click: play it here.
        const sound3DPosType where = sound.request_switch_pos_extern;
        PostSwitchSoundRequest(sound, extern_id, where);
        StoreWord(sound, kExternId, 0);
      }
    } else {
      const uint16_t id = LoadWord(sound, kId);
      // Offered only while the shared slot is empty, so an earlier offer is not overwritten. The
      // click still plays here as well, further down. A click received from the other seat does
      // not come through this branch in the same call, so it is not sent back.
      if (id == 3 || id == 4) {
        // Offered to the other seat: position and tag first, the id last.
        sound.request_switch_pos_extern = sound.request_switch_pos;
        StoreWord(sound, kExternHash, identity_);
        StoreWord(sound, kExternId, id);
      }
    }
  }

  // Counts calls, not steps: eight passes make nine calls, so 24 calls last about 21 passes.
  if (state_.clickRepeatGuard != 0) --state_.clickRepeatGuard;
  const uint16_t id = LoadWord(sound, kId);
  if (id == 0) return;
  // A dropped repeat does not renew the guard, so a control that posts without pause still clicks
  // about every 24 calls. A different id is played at once.
  if (id == state_.lastClickId && state_.clickRepeatGuard != 0) {
    // The same control posting again within the guard: one click only.
    StoreWord(sound, kId, 0);
    return;
  }
  state_.lastClickId = id;
  state_.clickRepeatGuard = 24;
  // Two voices in turn, so that a click still sounding is not cut off.
  state_.clickVoiceSelector ^= 1;
  const int voice = state_.clickVoiceSelector != 0 ? kClickVoiceB : kClickVoiceA;
  // Position and route are settled before the file starts, and the id is cleared last because that
  // frees the slot for the next request.
  const sound3DPosType where = sound.request_switch_pos;
  voices_.RouteClick(voice, clickChannelMap_, where);
  // An id above 18 has no table entry: it makes no sound, yet it is cleared like the others so
  // that it cannot block the slot.
  if (id >= 1 && id <= kClickSoundCount) voices_.LoadAndPlay(voice, ClickSoundTable[id].file, ClickSoundTable[id].level, 1.0f);
  StoreWord(sound, kId, 0);
}

void EventSoundSteps::PostLeverClicks() {
  if (ViewType() != kCockpitView) return;
  SoundSystemData& sound = *b_.Sound_;
  const FlightControlsSensorsType& controls = b_.FlightControls_->sensors;
  EventStepState& s = state_;

  const uint8_t park_brake = controls.PBrake_handle;
  // Compares with the position last seen in the cockpit view, so a handle moved during another
  // view clicks once on return.
  if (park_brake != s.parkBrakeLastSeen) PostSwitchSoundRequest(sound, park_brake != 0 ? 9 : 10, kPedestalPosition);
  s.parkBrakeLastSeen = park_brake;
  const uint8_t gear = controls.GearHandlePos;
  if (gear != s.gearHandleLastSeen) PostSwitchSoundRequest(sound, gear != 0 ? 12 : 11, kPanelPosition);
  s.gearHandleLastSeen = gear;
  const uint8_t flaps = controls.FlapsInput;
  if (flaps != s.flapsSelectorLastSeen) PostSwitchSoundRequest(sound, 13, kPanelPosition);
  s.flapsSelectorLastSeen = flaps;

  for (int i = 0; i < 2; ++i) {
    const FADEC_engines_type& engine = b_.FADEC_->FADEC_engines[i];
    const double angle = engine.PL_in_dgr;
    // The flags are worked out again only when the lever has moved; a lever at rest keeps them.
    if (angle != s.powerLeverLastSeen[i]) {
      // Each flag has a band of hysteresis, so that a lever resting at an
      // edge does not click again and again.
      if (angle > 36) s.betaFlag[i] = 0;
      if (angle < 34) s.betaFlag[i] = 1;
      if (std::fabs(angle - 80) > 7) s.detentFlag[i] = 0;
      // Between 5 and 7 degrees from 80 the flag keeps its value. Moving 72, 76, 86, 88 sets it at
      // 76, holds it at 86 and clears it at 88.
      if (std::fabs(angle - 80) < 5) s.detentFlag[i] = 1;
      s.powerLeverLastSeen[i] = angle;
    }
    // The beta flag clicks in both directions, 15 when the lever goes below 34 degrees and 14 when
    // it rises above 36. The detent below clicks only on entry.
    if (s.betaFlag[i] != s.betaAnnounced[i]) PostSwitchSoundRequest(sound, s.betaFlag[i] != 0 ? 15 : 14, kPedestalPosition);
    if (s.detentFlag[i] != 0 && s.detentAnnounced[i] == 0) PostSwitchSoundRequest(sound, 5, kPedestalPosition);
    s.betaAnnounced[i] = s.betaFlag[i];
    s.detentAnnounced[i] = s.detentFlag[i];

    const uint8_t condition = engine.CL_in_pos;
    if (condition != s.conditionLeverLastSeen[i]) {
      // Clicks on upward moves except into position 3: 1 to 2 clicks, while 2 to 3 and every
      // downward move are silent.
      if (condition > s.conditionLeverLastSeen[i] && condition != 3) PostSwitchSoundRequest(sound, 16, kPedestalPosition);
      s.conditionLeverLastSeen[i] = condition;
    }
  }
}

void EventSoundSteps::UpdateWiperSounds() {
  const uint8_t view = ViewType();
  if (view != kCockpitView && view != kOtherInsideView) return;
  // The wiper on the listener's side.
  const AntiiceOutputsType& outputs = b_.Antiice_->outputs;
  const float w = b_.Sound_->listener_x < 2.0 ? outputs.WiperSpeedLeft : outputs.WiperSpeedRight;
  if (!std::isfinite(w)) return;
  // A fifth of the relative speed change goes into the pitch. A speed of 2.03775 plays at 1.0,
  // twice that at 1.2, and the upper limit of 1.33 is reached at about 5.4.
  float ratio = 1.0f + (std::fabs(w) / 2.03775f - 1.0f) / 5.0f;
  if (ratio > 1.33f)
    ratio = 1.33f;
  else if (ratio < 0.66f)
    ratio = 0.66f;
  // The sign gives the stroke's direction. A steady speed leaves the stroke running, while any new
  // value rewinds and restarts the recording that belongs to it.
  if (w != state_.wiperLastSeen) {
    if (w > 0) {
      voices_.Stop(kWiperDownSound);
      voices_.Rewind(kWiperUpSound);
      voices_.Play(kWiperUpSound, 0.5f, ratio);
    } else if (w < 0) {
      voices_.Stop(kWiperUpSound);
      voices_.Rewind(kWiperDownSound);
      voices_.Play(kWiperDownSound, 0.5f, ratio);
    } else {
      // One-shot voices keep no playing mark once started; set it so that
      // the stop reaches the stroke still sounding.
      voices_.MarkPlaying(kWiperUpSound);
      voices_.Stop(kWiperUpSound);
      voices_.MarkPlaying(kWiperDownSound);
      voices_.Stop(kWiperDownSound);
    }
  }
  state_.wiperLastSeen = w;
}

void EventSoundSteps::UpdateApuAndGpuSounds() {
  const uint8_t view = ViewType();
  const ElectricalSystemData& el = *b_.electricsData_;
  const double a = el.APU.rpm;
  if (std::isfinite(a)) {
    const float ratio = static_cast<float>(a / 100);
    // At 100 rpm units the turbine plays at 0.25 in the cockpit and at 1.0 in the other views.
    // Below 50 it is silent in the cockpit, while elsewhere it is heard from just above 15.
    if (view == kCockpitView) {
      voices_.Play(kApuTurbineSound, static_cast<float>(a > 50 ? (a - 50) / 200 : 0.0), ratio);
    } else {
      voices_.Play(kApuTurbineSound, static_cast<float>(a > 2 ? std::max((a - 15) / 85, 0.0) : 0.0), ratio);
      voices_.Play(kApuNoiseSound, static_cast<float>(std::max((a - 50) / 50, 0.0)), static_cast<float>(a / 400 + 0.75));
    }
  }

  const uint16_t g = el.gpuTimer;
  const bool is_requested = el.gpuRequested != 0;
  float level = 1.0f;
  if (g != 0 && view == kCockpitView) {
    // From the cockpit the ground power unit is heard through the open doors.
    const float door = b_.Cabin_->inputs.DoorFWDPAX_open;
    // Moves one unit per step, so a door that opens at once takes 100 steps to be fully heard.
    // With this at 100 and the cockpit door at 100 the level is 0.25; with either at 0 it is
    // silent.
    float& l = state_.gpuDoorLevel;
    if (l < door) l += 1.0f;
    else if (l > door) l -= 1.0f;
    l = std::clamp(l, 0.0f, 100.0f);
    level = l / 100.0f * 0.25f * b_.Audio_->entertainment.cockpitDoorPosition / 100.0f;
  }
  // These tests are not exclusive, so one step can pass through more than one state. The order
  // matters: start, run, stop and off are tested in turn, each on the state left by the one
  // before.
  GpuSoundState& st = state_.gpuState;
  if (st == GpuSoundState::kOff && is_requested && g > 432) {
    voices_.Play(kGpuStartSound, level, 1.0f);
    st = GpuSoundState::kStarting;
  }
  // Running can also be entered straight from off, as when the timer is already past 512 at the
  // first look; the start recording is then left out.
  if (g > 512 && (st == GpuSoundState::kOff || st == GpuSoundState::kStarting)) {
    voices_.Stop(kGpuStartSound);
    voices_.Stop(kGpuStopSound);
    st = GpuSoundState::kRunning;
  }
  // Repeated on every step so that the level follows the doors and the view while the unit runs.
  if (st == GpuSoundState::kRunning) voices_.Play(kGpuRunningSound, level, 1.0f);
  // Between 512 and 575 the stop recording has time to sound. Under 512 the next test ends it in
  // the same step.
  if (!is_requested && (st == GpuSoundState::kRunning || st == GpuSoundState::kStarting) && g > 0 && g < 576) {
    st = GpuSoundState::kStopping;
    voices_.Play(kGpuStopSound, level, 1.0f);
    voices_.Stop(kGpuRunningSound);
  }
  // The way back to off, from any other state: it silences all three recordings.
  if (!is_requested && g < 512 && st != GpuSoundState::kOff) {
    voices_.Stop(kGpuStartSound);
    voices_.Stop(kGpuRunningSound);
    voices_.Stop(kGpuStopSound);
    st = GpuSoundState::kOff;
  }
}

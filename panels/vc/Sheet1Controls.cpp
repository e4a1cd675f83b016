#include "panels/vc/Sheet1Controls.h"

#include <algorithm>
#include <cmath>

#include "blocks/AirdataSystemData.h"
#include "blocks/AntiiceSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/HydraulicalSystemData.h"
#include "framework/ModuleContext.h"
#include "host/cockpit/CockpitVariables.h"
#include "host/gauges/PanelServiceCalls.h"
#include "panels/vc/ClickHandlers.h"
#include "panels/vc/Sheet1Gauge.h"
#include "platform/gauge/Gauge.h"

namespace {

constexpr int kCaptainSoundRow = 17;
constexpr int kStandbySoundRow = 18;
constexpr int kFirstOfficerSoundRow = 19;
constexpr double kInHgPerHpa = 0.02953;

constexpr uint32_t kKnobMask = 0xA0606000;         // both presses, held, move, wheel
constexpr uint32_t kKnobWithStdMask = 0xE0606000;  // the same and the middle press
constexpr uint32_t kSelectMask = 0x20000000;       // left press
constexpr uint32_t kStdButtonMask = 0xA0406000;    // both presses, move, wheel
constexpr uint32_t kSwitchMask = 0x20406000;       // left press, move, wheel
constexpr uint32_t kHeldButtonMask = 0x20420800;   // left press, move, left release, leave
constexpr uint32_t kWiperMask = 0xA04A0800;        // both presses and releases, move, leave

constexpr uint32_t kHeldButtonRelease = gauge::MOUSE_LEFTRELEASE | gauge::MOUSE_LEAVE;
constexpr uint32_t kWiperRelease = gauge::MOUSE_LEFTRELEASE | gauge::MOUSE_RIGHTRELEASE;

int SoundRow(int side) { return side == 0 ? kCaptainSoundRow : kFirstOfficerSoundRow; }

// -1 for a decrement, 1 for an increment, else 0.
int32_t Direction(uint32_t flags) { return IsDecrement(flags) ? -1 : IsIncrement(flags) ? 1 : 0; }

void ClickUnlessMove(uint32_t flags, uint16_t sound, int row) {
  if (!HasMove(flags)) RequestClickSound(sound, row);
}

void KtsTooltip(const char* name, int32_t kts) {
  SetTooltip(name);
  AppendTooltipNumber(kts);
  AppendTooltip(" kts");
}

// The knob's name, or the bug the EFIS has just selected while its
// selection timer runs.
void SpeedBugTooltip(const EFISSystemData& efis, int side) {
  const EFISBugsPositionsType& bugs = efis.bugs;
  const bool is_cpt = side == 0;
  const int32_t timer = is_cpt ? bugs.speedBugSelectTimer_L : bugs.speedBugSelectTimer_R;
  const uint8_t selector = is_cpt ? bugs.speed_bug_selector_L : bugs.speed_bug_selector_R;
  SetTooltip(is_cpt ? "CPT SPEED BUGS KNOB" : "FO SPEED BUGS KNOB");
  if (timer == 0) return;
  switch (selector) {
    case 0: KtsTooltip("V1: ", bugs.debug_IAS_V1_bug); break;
    case 1: KtsTooltip("Vr: ", bugs.debug_IAS_VR_bug); break;
    case 2: KtsTooltip("V2: ", bugs.debug_IAS_V2_bug); break;
    case 3: KtsTooltip(is_cpt ? "CPT #1: " : "FO #1: ", is_cpt ? bugs.ref_bug_L_1_kts : bugs.ref_bug_R_1_kts); break;
    case 4: KtsTooltip(is_cpt ? "CPT #2: " : "FO #2: ", is_cpt ? bugs.ref_bug_L_2_kts : bugs.ref_bug_R_2_kts); break;
    default: break;
  }
}

// prefix, the setting in whole hectopascals, then in inches of mercury.
void PressureTooltip(const char* prefix, double hpa, const char* tail) {
  SetTooltip(prefix);
  AppendTooltipTruncated(hpa);
  AppendTooltip(" HPA, ");
  AppendTooltipTwoDecimals(hpa * kInHgPerHpa);
  AppendTooltip(tail);
}

KnobTurnCounter& Counter(MainPanelKnob knob) { return MainPanelKnobCounters[knob]; }

bool IsQnhCentre(const gauge::PixelPoint* p) { return p && p->x > 2 && p->x < 6 && p->y > 3 && p->y < 9; }

template <int kSide>
bool SpeedBugKnobArea(gauge::PixelPoint* p, uint32_t flags) {
  return Sheet1SpeedBugKnob(kSide, p, flags);
}
template <int kSide>
bool QnhKnobArea(gauge::PixelPoint* p, uint32_t flags) {
  return Sheet1QnhKnob(kSide, p, flags);
}
template <int kSide>
bool MinimumsKnobArea(gauge::PixelPoint* p, uint32_t flags) {
  return Sheet1MinimumsKnob(kSide, p, flags);
}
template <int kSide>
bool BugSelectArea(gauge::PixelPoint* p, uint32_t flags) {
  return Sheet1BugSelectButton(kSide, p, flags);
}

bool StbyQnhKnob(gauge::PixelPoint*, uint32_t flags) {
  EFISSystemData* efis = ModuleBlocks().EFISdata_;
  if (!efis) return false;
  const float stored = efis->STBY_QNH;
  const int32_t direction = Direction(flags);
  // A setting that is not a number (from a corrupt situation) counts as STD;
  // it is replaced only by a step.
  const bool is_number = std::isfinite(stored);
  const double v = std::clamp((is_number ? stored : kStandardPressure_hpa) + direction * kStbyQnhStep_hpa,
                              kStbyQnhLowest_hpa, kStbyQnhHighest_hpa);
  // The limits hold on every call, a step or not.
  if ((is_number || direction != 0) && static_cast<float>(v) != stored) efis->STBY_QNH = static_cast<float>(v);
  PressureTooltip("STBY QNH: ", static_cast<float>(v), " inHg.");
  ClickUnlessMove(flags, kMicroOnOffClickSound, kStandbySoundRow);
  return false;
}

bool StbyQnhStdButton(gauge::PixelPoint*, uint32_t flags) {
  EFISSystemData* efis = ModuleBlocks().EFISdata_;
  if (efis && IsClick(flags)) efis->STBY_QNH = static_cast<float>(kStandardPressure_hpa);
  return false;
}

bool GearHandle(gauge::PixelPoint*, uint32_t flags) {
  FlightControlsSystemData* fc = ModuleBlocks().FlightControls_;
  if (!fc) return false;
  // The host moves the handle later: the tooltip shows it as it was.
  const bool is_down = fc->sensors.GearHandlePos != 0;
  if (IsClick(flags)) TriggerHostKeyEvent(is_down ? kGearHandleWhileDownEvent : kGearHandleWhileUpEvent, 1);
  SetTooltip(is_down ? "GEAR HANDLE DOWN" : "GEAR HANDLE UP");
  return false;
}

// The two-position switches: their byte (null while its block is not
// there) and their texts when on and off.
struct TwoPositionSwitchDef {
  uint8_t* (*byte)();
  const char* on;
  const char* off;
};
constexpr TwoPositionSwitchDef kSwitches[] = {
    {[]() -> uint8_t* {
       HydraulicalSystemData* h = ModuleBlocks().Hydraulical_;
       return h ? &h->controls_.n3_isol_vlv_open_switch : nullptr;
     },
     "N3 HYDR ISOLATION VALVE SWITCH ON", "N3 HYDR ISOLATION VALVE SWITCH OFF"},
    {[]() -> uint8_t* {
       HydraulicalSystemData* h = ModuleBlocks().Hydraulical_;
       return h ? &h->controls_.ptu_switch : nullptr;
     },
     "PTU SWITCH ON", "PTU SWITCH OFF"},
    {[]() -> uint8_t* {
       HydraulicalSystemData* h = ModuleBlocks().Hydraulical_;
       return h ? &h->controls_.stby_hyd_switch : nullptr;
     },
     "STBY HYDRAULIC PUMP SWITCH ON", "STBY HYDRAULIC PUMP SWITCH OFF"},
    {[]() -> uint8_t* {
       AirdataSystemData* air = ModuleBlocks().airData_;
       return air ? &air->controls_pitotStaticIsolationValveSwitch : nullptr;
     },
     "PITOT STATIC VALVE CLOSED", "PITOT STATIC VALVE OPEN"},
};
enum { kN3Valve, kPtu, kStbyPump, kPitotValve };

// Flipped by a click; the tooltip shows the new position.
template <int kSwitch>
bool TwoPositionSwitch(gauge::PixelPoint*, uint32_t flags) {
  const TwoPositionSwitchDef& s = kSwitches[kSwitch];
  if (uint8_t* byte = s.byte()) {
    ToggleSwitch(*byte, flags, kClickFlags);
    SetTooltip(*byte != 0 ? s.on : s.off);
  }
  return false;
}

template <uint8_t kPressValue>
bool StbyBrightnessButton(gauge::PixelPoint*, uint32_t flags) {
  if (EFISSystemData* efis = ModuleBlocks().EFISdata_)
    MomentaryButton(efis->STBY_brightness_button, flags, gauge::MOUSE_LEFTSINGLE, kHeldButtonRelease, kPressValue);
  return false;
}

bool AlternateWiper(gauge::PixelPoint*, uint32_t flags) {
  AntiiceSystemData* antiice = ModuleBlocks().Antiice_;
  if (!antiice) return false;
  uint8_t& sw = antiice->controls.alt_Wiper_sw;
  LatchWithHold(sw, VCSheet1LatchHoldCountdown, flags, kVCSheet1LatchHold, kWiperRelease, false);
  SetTooltip(sw != 0 ? "ALTERNATE WIPER: ON" : "ALTERNATE WIPER: OFF");
  return false;
}

constexpr MouseAreaEntry kControls[] = {
    {{820, 575, 9, 13}, TooltipBuffer, kKnobMask, SpeedBugKnobArea<0>},
    {{850, 575, 9, 13}, TooltipBuffer, kKnobMask, SpeedBugKnobArea<1>},
    {{830, 575, 9, 13}, TooltipBuffer, kKnobWithStdMask, QnhKnobArea<0>},
    {{860, 575, 9, 13}, TooltipBuffer, kKnobWithStdMask, QnhKnobArea<1>},
    {{840, 575, 9, 13}, TooltipBuffer, kKnobWithStdMask, MinimumsKnobArea<0>},
    {{870, 575, 9, 13}, TooltipBuffer, kKnobWithStdMask, MinimumsKnobArea<1>},
    {{475, 951, 34, 23}, "CPT SIDE BUG SELECT", kSelectMask, BugSelectArea<0>},
    {{477, 975, 33, 25}, "FO SIDE BUG SELECT", kSelectMask, BugSelectArea<1>},
    {{870, 561, 9, 13}, TooltipBuffer, kKnobMask, StbyQnhKnob},
    {{772, 443, 32, 13}, "STBY QNH STD", kStdButtonMask, StbyQnhStdButton},
    {{753, 940, 70, 80}, TooltipBuffer, kSwitchMask, GearHandle},
    {{976, 542, 32, 31}, TooltipBuffer, kSwitchMask, TwoPositionSwitch<kN3Valve>},
    {{932, 542, 32, 31}, TooltipBuffer, kSwitchMask, TwoPositionSwitch<kPtu>},
    {{888, 542, 32, 31}, TooltipBuffer, kSwitchMask, TwoPositionSwitch<kStbyPump>},
    {{806, 396, 12, 32}, "STBY INSTRUMENT BRIGHTNESS +", kHeldButtonMask, StbyBrightnessButton<1>},
    {{807, 431, 12, 32}, "STBY INSTRUMENT BRIGHTNESS -", kHeldButtonMask, StbyBrightnessButton<2>},
    {{983, 976, 39, 40}, TooltipBuffer, kSwitchMask, TwoPositionSwitch<kPitotValve>},
    {{869, 546, 11, 12}, TooltipBuffer, kWiperMask, AlternateWiper},
};

}  // namespace

bool Sheet1SpeedBugKnob(int side, const gauge::PixelPoint*, uint32_t flags) {
  EFISSystemData* efis = ModuleBlocks().EFISdata_;
  if (!efis) return false;
  if (const int32_t direction = Direction(flags)) {
    AddKnobStep(side == 0 ? efis->speed_bugs_L_delta : efis->speed_bugs_R_delta, direction);
    TurnKnobCounter(Counter(side == 0 ? kCptSpeedBugKnob : kFoSpeedBugKnob), direction);
  }
  SpeedBugTooltip(*efis, side);
  ClickUnlessMove(flags, kRotaryClickSound, SoundRow(side));
  return false;
}

bool Sheet1QnhKnob(int side, const gauge::PixelPoint* point, uint32_t flags) {
  AirdataSystemData* air = ModuleBlocks().airData_;
  if (!air) return false;
  airdataDataADCType& adc = air->ADC[side == 0 ? 0 : 1];
  KnobTurnCounter& counter = Counter(side == 0 ? kCptQnhKnob : kFoQnhKnob);
  // A wheel step turns the knob and nothing else.
  if (flags & kWheelFlags) {
    const int32_t direction = (flags & gauge::MOUSE_WHEEL_DOWN) ? -1 : 1;
    AddKnobStep(adc.controls.barometricCorrectionRotaryDelta, direction);
    TurnKnobCounter(counter, direction);
    return false;
  }
  // The middle press, or a press on the knob's centre, asks for STD.
  if ((flags & gauge::MOUSE_MIDDLESINGLE) || ((flags & kPressFlags) && IsQnhCentre(point))) {
    PressButton(adc.controls.barometricCorrectionSTDPush, flags, kPressFlags | gauge::MOUSE_MIDDLESINGLE, 1);
    return false;
  }
  const int32_t direction = (flags & gauge::MOUSE_LEFTSINGLE) ? -1 : (flags & gauge::MOUSE_RIGHTSINGLE) ? 1 : 0;
  if (direction != 0) {
    AddKnobStep(adc.controls.barometricCorrectionRotaryDelta, direction);
    TurnKnobCounter(counter, direction);
  }
  PressureTooltip(side == 0 ? "CPT QNH: " : "FO QNH: ", adc.outputs.barometric_correction,
                  " inHg. Middle mouse button to set STD");
  ClickUnlessMove(flags, kRotaryClickSound, SoundRow(side));
  return false;
}

bool Sheet1MinimumsKnob(int side, const gauge::PixelPoint*, uint32_t flags) {
  EFISSystemData* efis = ModuleBlocks().EFISdata_;
  if (!efis) return false;
  const bool is_mda = (side == 0 ? efis->minimumsMode_L : efis->minimumsMode_R) != 0;
  // MDA in steps of one count (10 ft), DH in steps of five when turned fast.
  const int32_t step = is_mda ? 1 : 5;
  if (const int32_t direction = Direction(flags)) {
    AddAcceleratedKnobStep(side == 0 ? efis->dh_mda_L_delta : efis->dh_mda_R_delta, direction * step);
    TurnKnobCounter(Counter(side == 0 ? kCptDhKnob : kFoDhKnob), direction);
  }
  const EFISBugsPositionsType& bugs = efis->bugs;
  SetTooltip(is_mda ? "MDA: " : "DH: ");
  AppendTooltipNumber(is_mda ? (side == 0 ? bugs.mda_L : bugs.mda_R) : (side == 0 ? bugs.dh_L : bugs.dh_R));
  AppendTooltip(" ft");
  ClickUnlessMove(flags, kRotaryClickSound, SoundRow(side));
  return false;
}

bool Sheet1BugSelectButton(int side, const gauge::PixelPoint*, uint32_t flags) {
  EFISSystemData* efis = ModuleBlocks().EFISdata_;
  if (!efis) return false;
  // The area takes left presses only: every call presses.
  PressButton(side == 0 ? efis->bug_selector_knob_L_pressed : efis->bug_selector_knob_R_pressed, kEveryEvent,
              kEveryEvent, 1);
  ClickUnlessMove(flags, kMicroOnOffClickSound, SoundRow(side));
  return false;
}

std::span<const MouseAreaEntry> VCSheet1ControlAreas() { return kControls; }

// Pedestal group: the EFIS and display control panels, the radio control
// units and the standby radio, the trims, the flap, power and condition
// levers, the tiller and the pedestal push-button lamps. Held trim controls
// keep trimming by repeating the host's trim key events.
#include <array>
#include <cmath>
#include <string_view>

#include "blocks/AntiiceSystemData.h"
#include "blocks/AudioSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FMCSystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/FuelSystemData.h"
#include "blocks/PCUSystemData.h"
#include "blocks/WXRSystemData.h"
#include "framework/LookupCurves.h"
#include "host/cockpit/CockpitVariables.h"
#include "host/cockpit/CockpitVarsCore.h"
#include "host/gauges/PanelServiceCalls.h"

namespace {

// Registration order.
constexpr std::array<const char*, 81> kNames = {
    "PED_CPT_NAV_SRC_LFT_KNOB", "PED_CPT_NAV_SRC_RGT_KNOB", "PED_CPT_RANGE_KNOB",
    "PED_CPT_PFD_BRT_KNOB", "PED_CPT_MFD_BRT_KNOB", "PED_CPT_WX_BRT_KNOB",
    "PED_FO_NAV_SRC_LFT_KNOB", "PED_FO_NAV_SRC_RGT_KNOB", "PED_FO_RANGE_KNOB",
    "PED_FO_PFD_BRT_KNOB", "PED_FO_MFD_BRT_KNOB", "PED_FO_WX_BRT_KNOB",
    "PED_PITCH_HANDLE", "PED_ROLL_DISC_HANDLE", "PED_COM1_MODE_KNOB",
    "PED_COM1_FREQ_LOW", "PED_COM1_FREQ_HI", "PED_FUEL_TRANSFER_SWITCH",
    "PED_TRIM_AILERON_SW", "PED_TRIM_RUDDER_KNOB", "RADIO1_SRC_SELECTOR",
    "RADIO1_TUNE_LOW", "RADIO1_TUNE_HIGH", "RADIO1_CENTRAL_KNOB",
    "RADIO1_NORM_EMER_SW", "RADIO1_BOOM_MASK_SW", "RADIO1_HOT_MIC_SW",
    "RADIO1_VHF1_KNOB", "RADIO1_VHF2_KNOB", "RADIO1_HF_KNOB",
    "RADIO1_AUX1_KNOB", "RADIO1_AUX2_KNOB", "RADIO1_SERV_INT_KNOB",
    "RADIO1_VOR1_KNOB", "RADIO1_VOR2_KNOB", "RADIO1_DME1_KNOB",
    "RADIO1_DME2_KNOB", "RADIO1_SPKR_KNOB", "RADIO1_MKR_KNOB",
    "RADIO1_ADF1_KNOB", "RADIO1_ADF2_KNOB", "RADIO2_SRC_SELECTOR",
    "RADIO2_TUNE_LOW", "RADIO2_TUNE_HIGH", "RADIO2_CENTRAL_KNOB",
    "RADIO2_NORM_EMER_SW", "RADIO2_BOOM_MASK_SW", "RADIO2_HOT_MIC_SW",
    "RADIO2_VHF1_KNOB", "RADIO2_VHF2_KNOB", "RADIO2_HF_KNOB",
    "RADIO2_AUX1_KNOB", "RADIO2_AUX2_KNOB", "RADIO2_SERV_INT_KNOB",
    "RADIO2_VOR1_KNOB", "RADIO2_VOR2_KNOB", "RADIO2_DME1_KNOB",
    "RADIO2_DME2_KNOB", "RADIO2_SPKR_KNOB", "RADIO2_MKR_KNOB",
    "RADIO2_ADF1_KNOB", "RADIO2_ADF2_KNOB", "PED_MFD1_MODE",
    "PFD_MFD2_MODE", "EFIS_ATTHDG_SRC", "EFIS_ADC_SRC",
    "PED_ED_BRT", "PED_WR_MODE", "PED_WR_GAIN",
    "PED_WR_TILT", "PED_IRS_KNOB", "R715_FLAP_POS",
    "R715_POWER_LEVER_1", "R715_POWER_LEVER_2", "R715_COND_LEVER_1",
    "R715_COND_LEVER_2", "R715_STEERING_TILLER", "R715_RUDDER_TRIM_IND_ANGLE",
    "R715_AILERON_TRIM_IND_ANGLE", "R715_ELEVATOR_TRIM_IND_ANGLE", "PEDESTAL_PUSHBUTTONS",
};

// The id slot of a name, checked while compiling.
consteval int Var(std::string_view name) {
  // Slots are matched by position, so the result indexes both kNames and g_ids; a name listed
  // twice would give its first slot.
  for (size_t i = 0; i < kNames.size(); ++i)
    if (name == kNames[i]) return static_cast<int>(i);
  // A throw cannot be evaluated at compile time, so a misspelled name in a row stops the build
  // instead of reaching a wrong id at run time.
  throw "unknown variable name";
}

// Parallel to kNames: entry i belongs to name i, which is what lets the index from Var address it.
int32_t g_ids[kNames.size()];
VarGroup g_group{kNames, g_ids};
ChangeDetectorSlots<512> g_detect;
// Core-clock ticks of the trim repetition.
uint32_t g_rudder_hold_tick = 0;
// Ticks of the last key event sent for each axis. They outlive a release, so quick repeated
// presses cannot send keys faster than a steady hold.
uint32_t g_aileron_key_tick = 0;
uint32_t g_rudder_key_tick = 0;

// Indexed by the aileron switch state; entry 0 only fills the neutral place, because the sender
// requires a nonzero state.
constexpr uint32_t kAileronTrimKeys[] = {0, 0x102E4, 0x102E5};
// Knob states 1 and 2 send the left key, 3 and 4 the right one.
constexpr uint32_t kRudderTrimLeft = 0x102E6, kRudderTrimRight = 0x102E7;

using C = ClickRule;
using namespace click_at;

// Each pair gives the selector value in the block first and the model's position second; this
// table equals 4 minus the value.
constexpr Position kReversed5[] = {{0, 4}, {1, 3}, {2, 2}, {3, 1}, {4, 0}};
constexpr Position kDirect5[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}};
constexpr Position kLeftRight[] = {{0, 0}, {1, -1}, {2, 1}};  // centre, then one side and the other
// One place round the circle: 0 is shown at 3, and 1 to 3 each move down by one.
constexpr Position kSourceSelector[] = {{0, 3}, {1, 0}, {2, 1}, {3, 2}};
constexpr Position kMfd1Pages[] = {{0, 2}, {1, 1}, {2, 0}, {3, -1}};
// Not a straight line like kMfd1Pages, which is 2 minus the value: here 0, 1, 2, 3 become -1, 1,
// 0, 2, so a factor and an offset could not replace the table.
constexpr Position kMfd2Pages[] = {{0, -1}, {1, 1}, {2, 0}, {3, 2}};

// The field reader is a template argument, so the inner lambda can call it without capturing
// anything. The same holds for the other row builders below.
template <auto Field>
EveryPassRow Knob16(int var) {
  // Scales a 16-bit range to 0..100: 65535 / 655.35 is 100, and 13107 gives 20.
  return EveryPassRow{var, [](const Blocks& b) -> double { return Field(b) / 655.35; }};
}

template <auto Field>
EveryPassRow Volume(int var) {
  // Half the span of Knob16: 65532 / 1310.64 is 50, and 32766 gives 25.
  return EveryPassRow{var, [](const Blocks& b) -> double { return Field(b) / 1310.64; }};
}

template <PedestalKnob knob>
OutRow TuneKnob(int var) {
  // The whole counter is the key while only its last two digits are shown: 32750 appears as 50,
  // and the step from 32799 to 32800 goes from 99 back to 0. A jump of exactly 100 counts still
  // changes the key although the position stays the same.
  return OutRow{var, [](const Blocks&) -> int64_t { return PedestalKnobCounters[knob]; },
                [](const Blocks&) -> std::optional<double> { return PedestalKnobCounters[knob] % 100; }};
}

template <auto Field, double Divisor>
OutRow TrimIndicator(int var) {
  // The key is the undivided field as an integer, the shown value is the field over the divisor.
  // With 1.35, a field of 135 is shown as 100; with 1.275, a field of 255 is shown as 200.
  return OutRow{var, [](const Blocks& b) -> int64_t { return Field(b); },
                [](const Blocks& b) -> std::optional<double> { return Field(b) / Divisor; }};
}

// Looks only at the left DC breaker panel and does not check the indices, so callers must pass a
// row and column that exist there. Both trims pass constants.
bool BreakerPowered(const Blocks& b, int row, int column) {
  return b.electricsData_->CBs.LeftDC[row][column].powered != 0;
}

// Aileron trim switch, then its key repetition while held and powered.
void AileronTrimStep(GroupPass& pass, const Blocks& b) {
  // Copied once, so that the change test, the shown position and the key choice below all work on
  // the same value.
  const uint8_t state = AileronTrimSwitchState;
  if (pass.detect.OnByte(state)) {
    static constexpr double kShown[] = {0.0, 1.0, -1.0};
    // The range test guards the table; a state of 3 or more leaves the model where it was and
    // sends no key.
    if (state < 3) pass.Set(Var("PED_TRIM_AILERON_SW"), kShown[state]);
    // Cleared once per state change, on release as well as on press, and not on the passes in
    // between.
    b.FlightControls_->sensors.AileronTrimHandlePos = 0;
  }
  // Key repetition depends on the state being held, not on the change above, so this part runs on
  // every pass.
  const uint32_t now = CockpitTickCount();
  // The limit of 11 means at least 12 ticks between keys: after one at tick 1000 the next can go
  // at 1012. The subtraction is unsigned, so it still gives the elapsed ticks when the clock wraps
  // past zero. Without breaker power the switch still moves in the model, but no key is sent.
  if (state != 0 && state < 3 && BreakerPowered(b, 8, 7) && now - g_aileron_key_tick > 11) {
    TriggerHostKeyEvent(kAileronTrimKeys[state], 1);
    g_aileron_key_tick = now;
  }
}

// Rudder trim knob: shown as -2..2; it springs back to neutral once more than
// 18.75 ticks passed after the last pass that saw it held, and keeps sending
// the trim key while turned and powered (slow 32 ticks apart, fast 18).
void RudderTrimStep(GroupPass& pass, const Blocks& b) {
  // Tested before the spring-back below. When that sets the state to 0 in this pass, the model
  // shows neutral on the next one, while the trim key already stops in this one.
  if (pass.detect.OnByte(RudderTrimKnobState)) {
    static constexpr double kShown[] = {0.0, -1.0, -2.0, 1.0, 2.0};
    // States 1 and 2 are shown as -1 and -2, states 3 and 4 as 1 and 2; a larger state leaves the
    // knob as it was.
    if (RudderTrimKnobState < 5) pass.Set(Var("PED_TRIM_RUDDER_KNOB"), kShown[RudderTrimKnobState]);
    b.FlightControls_->sensors.RudderTrimHandlePos = 0;
  }
  const uint32_t now = CockpitTickCount();
  // Refreshed on each pass that is not marked released, even with the knob in neutral, so at
  // release it holds the tick of the last such pass.
  if (RudderTrimKnobReleased == 0) g_rudder_hold_tick = now;
  // Ticks are whole numbers, so the limit is first passed at 19. A knob last seen held at tick 500
  // is still turned at 518 and returns at 519; until then the trim key may keep repeating.
  if (g_rudder_hold_tick != 0 && RudderTrimKnobReleased != 0 && now - g_rudder_hold_tick > 18.75) {
    RudderTrimKnobState = 0;
    // Zero marks that no hold is being timed, which the next test relies on.
    g_rudder_hold_tick = 0;
  }
  // Keeps the knob in neutral for as long as the release flag stays set: a state written without
  // clearing the flag is dropped here before it can send a key.
  if (g_rudder_hold_tick == 0 && RudderTrimKnobReleased != 0) RudderTrimKnobState = 0;

  // Read only now, after both spring-back tests; an earlier copy could send one more key for a
  // knob that has just returned.
  const uint8_t state = RudderTrimKnobState;
  // Neutral, a state beyond the four known ones or a dead breaker ends the step here, after the
  // knob has been shown and timed.
  if (state == 0 || state > 4 || !BreakerPowered(b, 7, 6)) return;
  // The comparison is strict, so 31 gives 32 ticks and 17 gives 18. The slow rate belongs to the
  // states shown as -1 and 1.
  const uint32_t interval = (state == 1 || state == 3) ? 31 : 17;
  if (now - g_rudder_key_tick > interval) {
    // State 0 has already returned, so the left branch covers exactly 1 and 2.
    TriggerHostKeyEvent(state <= 2 ? kRudderTrimLeft : kRudderTrimRight, 1);
    g_rudder_key_tick = now;
  }
}

// Power levers: 80 degrees is the rating detent, caught within 3 degrees.
template <int engine>
OutRow PowerLever(int var) {
  // The key is in tenths of a degree, so movement that rounds to the same tenth leaves it
  // unchanged. The value below is computed from the unrounded angle.
  return OutRow{var, [](const Blocks& b) -> int64_t { return RoundHalfUp(b.FADEC_->FADEC_engines[engine].PL_in_dgr * 10); },
                [](const Blocks& b) -> std::optional<double> {
                  const double v = b.FADEC_->FADEC_engines[engine].PL_in_dgr;
                  // The model scale is twice the angle. At 77.5 degrees the lever is drawn at 160,
                  // the detent; at exactly 77 the difference is not below 3, so it is drawn at
                  // 154.
                  return 2 * (std::fabs(v - 80.0) < 3.0 ? 80.0 : v);
                }};
}

// Condition levers: the raw input through the engine's calibration curve gives
// a position 0..4 that snaps to the nearest detent, shown on the model's
// uneven 0..200 scale.
constexpr LookupCurve kConditionLeverScale = {{0, 1, 2, 3, 4, 4, 4, 4}, {0, 73, 113, 156, 200, 200, 200, 200}};

template <int engine>
OutRow ConditionLever(int var) {
  // The key is the raw lever input, ahead of calibration and snapping, so it can change while the
  // lever stays drawn in the same detent.
  return OutRow{var, [](const Blocks& b) -> int64_t { return b.FADEC_->FADEC_engines[engine].controls.prop; },
                [](const Blocks& b) -> std::optional<double> {
                  const int32_t raw = b.FADEC_->FADEC_engines[engine].controls.prop;
                  // The offset moves an input of -2048 to 0 on the curve's axis. The sum is made
                  // in 64 bits, so it cannot overflow for any 32-bit input.
                  double p = b.FADEC_->CL_curve[engine].Evaluate(static_cast<double>(int64_t{raw} + 2048));
                  // Adding 0.4 before cutting off the fraction puts the change to the next detent
                  // near .6: 1.5 becomes 1.9 and gives 1, while 1.7 becomes 2.1 and gives 2.
                  const double detent = std::trunc(p + 0.4);
                  if (std::fabs(p - detent) < 0.8) p = detent;
                  // Evaluated after the snap, so a position of 1.7 is drawn at detent 2, which is
                  // 113, and not between 73 and 113.
                  return kConditionLeverScale.Evaluate(p);
                }};
}

// Packs the button states into one number, so a single variable drives all the lamps and is
// written only when at least one bit changed.
void PushButtonsStep(GroupPass& pass, const Blocks& b) {
  // The place in this array is the bit number. The four false entries hold bits 9 to 12 empty and
  // keep the wiper on bit 13; removing or inserting an entry would shift the bits after it.
  const bool bits[14] = {b.Fuel_->systems[0].AuxFuelPumpButton != 0,
                         b.Fuel_->systems[1].AuxFuelPumpButton != 0,
                         RatingButtonHeld[0] != 0,
                         RatingButtonHeld[1] != 0,
                         RatingButtonHeld[2] != 0,
                         RatingButtonHeld[3] != 0,
                         b.PCU_->PCUs[0].controls_.featherPumpButtonPressed != 0,
                         b.PCU_->AutofeatherSelectButtonPressed != 0,
                         b.PCU_->PCUs[1].controls_.featherPumpButtonPressed != 0,
                         false, false, false, false,
                         b.Antiice_->controls.alt_Wiper_sw != 0};
  uint16_t word = 0;
  // With only the first fuel pump button and the wiper on, the word is 1 + 8192 = 8193.
  for (int i = 0; i < 14; ++i) word = static_cast<uint16_t>(word | (bits[i] ? 1u << i : 0u));
  if (pass.detect(word)) pass.Set(Var("PEDESTAL_PUSHBUTTONS"), word);
}

// FIELD yields the address of a block field, which a switch row needs to write the host's position
// back; VALUE yields a copy for rows that only show it.
#define FIELD(expr) [](const Blocks& b) { return &b.expr; }
#define VALUE(expr) [](const Blocks& b) { return b.expr; }
// Works only inside FIELD or VALUE, which put the block reference in front: U1.cntrl_mode becomes
// b.EFISdata_->ARCDUs[0].cntrl_mode.
#define U1 EFISdata_->ARCDUs[0]
#define U2 EFISdata_->ARCDUs[1]

// Rows find their ids by name, so their order need not follow kNames. They follow block pointers
// without testing them and rely on BlocksPresent having passed first.
const Step kSteps[] = {
    // captain's EFIS control panel
    SwitchRow{Var("PED_CPT_NAV_SRC_LFT_KNOB"), FIELD(EFISdata_->EFCP_controls1.brg1_selector), 6, &N, C::Whenever, 0, 4,
              {}, false, -1, 4},
    SwitchRow{Var("PED_CPT_NAV_SRC_RGT_KNOB"), FIELD(EFISdata_->EFCP_controls1.brg2_selector), 6, &N, C::Whenever, 0, 4},
    SwitchRow{Var("PED_CPT_RANGE_KNOB"), FIELD(EFISdata_->EFCP_controls1.range_selector), 6, &N, C::Whenever, 0, 5},
    Knob16<VALUE(EFISdata_->EFCP_controls1.PFD_brightness)>(Var("PED_CPT_PFD_BRT_KNOB")),
    Knob16<VALUE(EFISdata_->EFCP_controls1.MFD_brightness)>(Var("PED_CPT_MFD_BRT_KNOB")),
    Knob16<VALUE(EFISdata_->EFCP_controls1.WXTERR_Brightness)>(Var("PED_CPT_WX_BRT_KNOB")),
    // first officer's EFIS control panel
    SwitchRow{Var("PED_FO_NAV_SRC_LFT_KNOB"), FIELD(EFISdata_->EFCP_controls2.brg1_selector), 6, &N, C::Whenever, 0, 4,
              kReversed5, true},
    SwitchRow{Var("PED_FO_NAV_SRC_RGT_KNOB"), FIELD(EFISdata_->EFCP_controls2.brg2_selector), 6, &N, C::Whenever, 0, 4,
              kDirect5, true},
    SwitchRow{Var("PED_FO_RANGE_KNOB"), FIELD(EFISdata_->EFCP_controls2.range_selector), 6, &N, C::Whenever, 0, 5},
    Knob16<VALUE(EFISdata_->EFCP_controls2.PFD_brightness)>(Var("PED_FO_PFD_BRT_KNOB")),
    Knob16<VALUE(EFISdata_->EFCP_controls2.MFD_brightness)>(Var("PED_FO_MFD_BRT_KNOB")),
    Knob16<VALUE(EFISdata_->EFCP_controls2.WXTERR_Brightness)>(Var("PED_FO_WX_BRT_KNOB")),
    // disconnect handles, fuel transfer, standby radio
    SwitchRow{Var("PED_PITCH_HANDLE"), FIELD(FlightControls_->sensors.ElevatorDisconnect_switch), 17, &N, C::Whenever},
    SwitchRow{Var("PED_ROLL_DISC_HANDLE"), FIELD(FlightControls_->sensors.AileronDisconnect_switch), 17, &N, C::Whenever},
    SwitchRow{Var("PED_FUEL_TRANSFER_SWITCH"), FIELD(Fuel_->fuelTransferSwitch), 2, &N, C::Whenever, 0, 2, kLeftRight},
    SwitchRow{Var("PED_COM1_MODE_KNOB"), FIELD(Audio_->controls.SBYVHF_Control), 6, &N, C::Whenever, 0, 2},
    TuneKnob<kStbyHighKnob>(Var("PED_COM1_FREQ_HI")),
    TuneKnob<kStbyLowKnob>(Var("PED_COM1_FREQ_LOW")),
    // trims
    CustomStep{AileronTrimStep},
    CustomStep{RudderTrimStep},
    // radio control unit 1
    SwitchRow{Var("RADIO1_SRC_SELECTOR"), FIELD(U1.cntrl_mode), 6, &P, C::Whenever, 0, 3, kSourceSelector},
    TuneKnob<kRadio1LowKnob>(Var("RADIO1_TUNE_LOW")),
    TuneKnob<kRadio1HighKnob>(Var("RADIO1_TUNE_HIGH")),
    SwitchRow{Var("RADIO1_CENTRAL_KNOB"), FIELD(U1.arcdu_MIC_selector_cntr), 6, &P, C::WhenChanged, 1, 7, {}, false, 1, -1},
    SwitchRow{Var("RADIO1_NORM_EMER_SW"), FIELD(U1.arcu_NORM_EMER_sw), 1, &P},
    SwitchRow{Var("RADIO1_BOOM_MASK_SW"), FIELD(U1.arcu_BOOM_MASK_sw), 1, &P},
    SwitchRow{Var("RADIO1_HOT_MIC_SW"), FIELD(U1.arcu_HOT_MIC_sw), 1, &P},
    Volume<VALUE(U1.cntrl_sound_volume[ARCDU_SOUND_REG_VHF1])>(Var("RADIO1_VHF1_KNOB")),
    Volume<VALUE(U1.cntrl_sound_volume[ARCDU_SOUND_REG_VHF2])>(Var("RADIO1_VHF2_KNOB")),
    Volume<VALUE(U1.cntrl_sound_volume[ARCDU_SOUND_REG_HF])>(Var("RADIO1_HF_KNOB")),
    Volume<VALUE(U1.cntrl_sound_volume[ARCDU_SOUND_REG_AUX1])>(Var("RADIO1_AUX1_KNOB")),
    Volume<VALUE(U1.cntrl_sound_volume[ARCDU_SOUND_REG_AUX2])>(Var("RADIO1_AUX2_KNOB")),
    Volume<VALUE(U1.cntrl_sound_volume[ARCDU_SOUND_REG_SERV_INT])>(Var("RADIO1_SERV_INT_KNOB")),
    Volume<VALUE(U1.cntrl_sound_volume[ARCDU_SOUND_REG_VORILS1])>(Var("RADIO1_VOR1_KNOB")),
    Volume<VALUE(U1.cntrl_sound_volume[ARCDU_SOUND_REG_VORILS2])>(Var("RADIO1_VOR2_KNOB")),
    Volume<VALUE(U1.cntrl_sound_volume[ARCDU_SOUND_REG_DME1])>(Var("RADIO1_DME1_KNOB")),
    Volume<VALUE(U1.cntrl_sound_volume[ARCDU_SOUND_REG_DME2])>(Var("RADIO1_DME2_KNOB")),
    Volume<VALUE(U1.cntrl_sound_volume[ARCDU_SOUND_REG_SPKR])>(Var("RADIO1_SPKR_KNOB")),
    Volume<VALUE(U1.cntrl_sound_volume[ARCDU_SOUND_REG_MKR])>(Var("RADIO1_MKR_KNOB")),
    Volume<VALUE(U1.cntrl_sound_volume[ARCDU_SOUND_REG_ADF1])>(Var("RADIO1_ADF1_KNOB")),
    Volume<VALUE(U1.cntrl_sound_volume[ARCDU_SOUND_REG_ADF2])>(Var("RADIO1_ADF2_KNOB")),
    // radio control unit 2
    SwitchRow{Var("RADIO2_SRC_SELECTOR"), FIELD(U2.cntrl_mode), 6, &P, C::WhenChanged, 0, 3, kSourceSelector},
    TuneKnob<kRadio2LowKnob>(Var("RADIO2_TUNE_LOW")),
    TuneKnob<kRadio2HighKnob>(Var("RADIO2_TUNE_HIGH")),
    SwitchRow{Var("RADIO2_CENTRAL_KNOB"), FIELD(U2.arcdu_MIC_selector_cntr), 6, &P, C::WhenChanged, 1, 7, {}, false, 1, -1},
    SwitchRow{Var("RADIO2_NORM_EMER_SW"), FIELD(U2.arcu_NORM_EMER_sw), 1, &P},
    SwitchRow{Var("RADIO2_BOOM_MASK_SW"), FIELD(U2.arcu_BOOM_MASK_sw), 1, &P},
    SwitchRow{Var("RADIO2_HOT_MIC_SW"), FIELD(U2.arcu_HOT_MIC_sw), 1, &P},
    Volume<VALUE(U2.cntrl_sound_volume[ARCDU_SOUND_REG_VHF1])>(Var("RADIO2_VHF1_KNOB")),
    Volume<VALUE(U2.cntrl_sound_volume[ARCDU_SOUND_REG_VHF2])>(Var("RADIO2_VHF2_KNOB")),
    Volume<VALUE(U2.cntrl_sound_volume[ARCDU_SOUND_REG_HF])>(Var("RADIO2_HF_KNOB")),
    Volume<VALUE(U2.cntrl_sound_volume[ARCDU_SOUND_REG_AUX1])>(Var("RADIO2_AUX1_KNOB")),
    Volume<VALUE(U2.cntrl_sound_volume[ARCDU_SOUND_REG_AUX2])>(Var("RADIO2_AUX2_KNOB")),
    Volume<VALUE(U2.cntrl_sound_volume[ARCDU_SOUND_REG_SERV_INT])>(Var("RADIO2_SERV_INT_KNOB")),
    Volume<VALUE(U2.cntrl_sound_volume[ARCDU_SOUND_REG_VORILS1])>(Var("RADIO2_VOR1_KNOB")),
    Volume<VALUE(U2.cntrl_sound_volume[ARCDU_SOUND_REG_VORILS2])>(Var("RADIO2_VOR2_KNOB")),
    Volume<VALUE(U2.cntrl_sound_volume[ARCDU_SOUND_REG_DME1])>(Var("RADIO2_DME1_KNOB")),
    Volume<VALUE(U2.cntrl_sound_volume[ARCDU_SOUND_REG_DME2])>(Var("RADIO2_DME2_KNOB")),
    Volume<VALUE(U2.cntrl_sound_volume[ARCDU_SOUND_REG_SPKR])>(Var("RADIO2_SPKR_KNOB")),
    Volume<VALUE(U2.cntrl_sound_volume[ARCDU_SOUND_REG_MKR])>(Var("RADIO2_MKR_KNOB")),
    Volume<VALUE(U2.cntrl_sound_volume[ARCDU_SOUND_REG_ADF1])>(Var("RADIO2_ADF1_KNOB")),
    Volume<VALUE(U2.cntrl_sound_volume[ARCDU_SOUND_REG_ADF2])>(Var("RADIO2_ADF2_KNOB")),
    // engine-display control panel
    SwitchRow{Var("PED_MFD1_MODE"), FIELD(EFISdata_->ESCP_controls.MFD1_page_selector), 6, &P, C::Whenever, 0, 3, kMfd1Pages},
    SwitchRow{Var("PFD_MFD2_MODE"), FIELD(EFISdata_->ESCP_controls.MFD2_page_selector), 6, &P, C::Whenever, 0, 3, kMfd2Pages},
    SwitchRow{Var("EFIS_ATTHDG_SRC"), FIELD(EFISdata_->ESCP_controls.EFIS_atthdg_source_selector), 6, &P, C::Whenever, 0, 2,
              kLeftRight},
    SwitchRow{Var("EFIS_ADC_SRC"), FIELD(EFISdata_->ESCP_controls.EFIS_adc_source_selector), 6, &P, C::Whenever, 0, 2,
              kLeftRight},
    Knob16<VALUE(EFISdata_->ESCP_controls.ED_Brightness)>(Var("PED_ED_BRT")),
    // trim indicators
    TrimIndicator<VALUE(FlightControls_->out.rudderTrim_out_gauge), 1.35>(Var("R715_RUDDER_TRIM_IND_ANGLE")),
    TrimIndicator<VALUE(FlightControls_->out.aileronTrim_out_gauge), 1.129>(Var("R715_AILERON_TRIM_IND_ANGLE")),
    TrimIndicator<VALUE(FlightControls_->out.ElevatorTrimByte), 1.275>(Var("R715_ELEVATOR_TRIM_IND_ANGLE")),
    // weather radar, IRS
    SwitchRow{Var("PED_WR_MODE"), FIELD(WXR_->controls.mode_cntrl), 0, nullptr, C::HostBranch, 0, 3, {}, true},
    Knob16<VALUE(WXR_->ant_gain)>(Var("PED_WR_GAIN")),
    Knob16<VALUE(WXR_->ant_tilt_dgr)>(Var("PED_WR_TILT")),
    SwitchRow{Var("PED_IRS_KNOB"), FIELD(FMC_->FMC[0].sensorData.IRS_.ControlKnob), 0, nullptr, C::HostBranch, 0, 2},
    // levers, tiller
    SwitchRow{Var("R715_FLAP_POS"), FIELD(FlightControls_->sensors.FlapsInput), 0, nullptr, C::HostBranch, 0, 4},
    PowerLever<0>(Var("R715_POWER_LEVER_1")),
    PowerLever<1>(Var("R715_POWER_LEVER_2")),
    ConditionLever<0>(Var("R715_COND_LEVER_1")),
    ConditionLever<1>(Var("R715_COND_LEVER_2")),
    OutRow{Var("R715_STEERING_TILLER"),
           [](const Blocks& b) -> int64_t { return RoundHalfUp(b.FlightControls_->sensors.Tiller * 100000); },
           [](const Blocks& b) -> std::optional<double> { return b.FlightControls_->sensors.Tiller * 49 + 50; }},
    CustomStep{PushButtonsStep},
};

#undef FIELD
#undef VALUE
#undef U1
#undef U2

// Lists the ten blocks that the steps read. One missing block stops the whole group, and a row
// that uses a further block needs it added here.
bool BlocksPresent(const Blocks& b) {
  return b.EFISdata_ && b.FlightControls_ && b.Fuel_ && b.Audio_ && b.electricsData_ && b.FADEC_ && b.FMC_ &&
         b.WXR_ && b.PCU_ && b.Antiice_;
}

}  // namespace

// Must come before SyncPedestalVars has any effect, since that returns while the group is not
// registered.
void RegisterPedestalVars() { RegisterGroup(g_group); }

void SyncPedestalVars() {
  const Blocks& b = ModuleBlocks();
  // Leaves before the detector is touched, so a skipped pass does not disturb what it remembers.
  if (!g_group.registered || !BlocksPresent(b)) return;
  g_detect.StartPass();
  // The last argument selects rounding of host values for comparison, as in the head-up display
  // group; the main panel passes false.
  GroupPass pass{g_detect, g_ids, true};
  RunSteps(pass, b, kSteps);
}

// Only stops further passes. Ids, detector contents and control states stay as they are until they
// are registered or reset again.
void ReleasePedestalVars() { g_group.registered = false; }

// Returns the detector, the timers and the shared control states to their start values without
// changing the registration.
void ResetPedestalVarsState() {
  g_detect.Clear();
  g_detect.StartPass();
  // With the key ticks at 0, a held trim can send its first key as soon as the clock has passed
  // the repeat limit.
  g_rudder_hold_tick = g_aileron_key_tick = g_rudder_key_tick = 0;
  AileronTrimSwitchState = 0;
  RudderTrimKnobState = 0;
  RudderTrimKnobReleased = 0;
  // These four flags feed bits 2 to 5 of the push-button word, so a flag left set would keep its
  // lamp bit on.
  for (uint8_t& flag : RatingButtonHeld) flag = 0;
  // The same numbers as in the definition of PedestalKnobCounters; a change to one list must be
  // made in the other, or the knobs would start differently after a reset.
  static constexpr uint16_t kInitial[6] = {32750, 32740, 32767, 32723, 32750, 32740};
  for (int i = 0; i < 6; ++i) PedestalKnobCounters[i] = kInitial[i];
}

// Glareshield, overhead and side-panel group: one registration, one pass and
// one change detector for the three panels, in the order glareshield,
// overhead, side panels, then the control lock.
#include <array>

#include "blocks/AirSystemData.h"
#include "blocks/AirdataSystemData.h"
#include "blocks/AntiiceSystemData.h"
#include "blocks/AudioSystemData.h"
#include "blocks/ClocksSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/EGPWSSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FDRSystemData.h"
#include "blocks/FireSystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/HydraulicalSystemData.h"
#include "blocks/PCUSystemData.h"
#include "blocks/PSEUSystemData.h"
#include "blocks/StallSystemData.h"
#include "framework/LookupCurves.h"
#include "host/cockpit/CockpitVariables.h"
#include "host/cockpit/CockpitVarsCore.h"

namespace {

// Step n of the pass uses name n (1-based); the control lock is the last.
constexpr std::array<const char*, 105> kNames = {
    "GS_SPOILERS_SW", "GS_CRS1_KNOB_ANGLE", "GS_HDG1_KNOB_ANGLE",
    "GS_NAV1_KNOB_ANGLE", "GS_ALTSEL_KNOB_ANGLE", "GS_CRS2_KNOB_ANGLE",
    "GS_HDG2_KNOB_ANGLE", "GS_NAV2_KNOB_ANGLE", "GS_PITCH_WHEEL_ANGLE",
    "GS_ANTISKID_SW", "MAINPANEL_PUSHBUTTONS", "GS_CLK1_SELECTOR_POS",
    "GS_CLK2_SELECTOR_POS", "GS_CLK1_ARROW_POS", "GS_CLK2_ARROW_POS",
    "OHD_DC_CNTRL_PNL_STB_SW", "OHD_DC_CNTRL_PNL_AUX_SW", "OHD_DC_CNTRL_PNL_MAIN_SW",
    "OHD_DC_CNTRL_PNL_MASTER_SW", "OHD_DC_CNTRL_PNL_GEN1_SW", "OHD_DC_CNTRL_PNL_GEN2_SW",
    "OHD_DC_CNTRL_PNL_TIE_SW", "OHD_DC_CNTRL_PNL_RESET_SW", "OHD_DC_CNTRL_PNL_EXTPWR_SW",
    "OHD_AICE_AFRAME_MODE_KNOB_ANGLE", "OHD_AICE_AFRAME_MAN_KNOB_ANGLE", "OHD_AICE_AFRAME_PROPTIMER_KNOB_ANGLE",
    "OHD_AICE_ENG_INTAKE_REF_SW", "OHD_AICE_BOOT_AIR_SW", "OHD_AICE_PITOT_STBY_SW",
    "OHD_AICE_PITOT_1_SW", "OHD_AICE_PITOT_2_SW", "OHD_WSHIELD_HEAT_KNOB_ANGLE",
    "OHD_WSHIELD_WIPER_KNOB_ANGLE", "OHD_WDO_HEAT_SW", "OHD_AICE_DOOR_PUSHBUTTONS",
    "OHD_FIRE_ENG1_EXTH_SW", "OHD_FIRE_ENG1_PULL_HANDLE", "OHD_FIRE_TEST_DETECTION_SW",
    "OHD_FIRE_ENG2_PULL_HANDLE", "OHD_FIRE_ENG2_EXTH_SW", "OHD_FIRE_BAGGAGE_TEST_SW",
    "OHD_FDR_GNDTEST_SW", "OHD_FDR_MODE_SW", "OHD_PFD_ALT_UNITS_SW",
    "OHD_EXT_LIGHTS_L_APPR_SW", "OHD_EXT_LIGHTS_L_FLARE_SW", "OHD_EXT_LIGHTS_L_TAXI_SW",
    "OHD_PNL_LIGHTS_OVHD_KNOB_ANGLE", "OHD_PNL_LIGHTS_GLARESHIELD_KNOB_ANGLE", "OHD_PNL_LIGHTS_ENGPNL_KNOB_ANGLE",
    "OHD_PNL_LIGHTS_CENTER_KNOB_ANGLE", "OHD_PNL_LIGHTS_STORM_SW", "OHD_APU_PUSHBUTTONS",
    "OHD_ENGSTART_IGN1_KNOB_SW", "OHD_ENGSTART_IGN2_KNOB_SW", "OHD_ENGSTART_SELECT_SW",
    "OHD_ENG_START_BUTTON", "OHD_PNL_LIGHTS_DOME_SW", "OHD_CAB_ALT_MODE_SW",
    "OHD_CAB_MAN_OFF_SW", "OHD_CAB_ALT_LDG_ALT_KNOB", "OHD_CAB_ALT_FWD_OUTFLOW_KNOB",
    "OHD_EXT_LT_WING_SW", "OHD_EXT_LT_ACOL_SW", "OHD_EXT_LT_POS_SW",
    "OHD_EXT_LT_LOGO_SW", "OHD_AC_CTRL_EXT_PWR_SW", "OHD_AC_CTRL_GEN1_SW",
    "OHD_AC_CTRL_GEN2_SW", "OHD_AIR_COND_RECIRC_SW", "OHD_AIR_COND_BLEED1_SW",
    "OHD_AIR_COND_BLEED2_SW", "OHD_AIR_COND_BLEED_KNOB", "OHD_AIR_COND_GAUGE_KNOB",
    "OHD_AIR_COND_PACKS1_SW", "OHD_AIR_COND_PACKS2_SW", "OHD_AIR_COND_TEMP_CABIN_KNOB",
    "OHD_AIR_COND_TEMP_FCOMP_KNOB", "OHD_EMER_LT_FASTEN_BELTS_SW", "OHD_EMER_LT_NO_SMOKING_SW",
    "OHD_EMER_LT_CAUT_TEST_SW", "OHD_EMER_LT_CAUT_BRT_SW", "OHD_EMER_LT_ARM_SW",
    "OHD_PRESSCOMP_DIFF_IND_ANGLE", "OHD_PRESSCOMP_RATE_IND_ANGLE", "OHD_PRESSCOMP_CABALT_IND_ANGLE",
    "OHD_PRESSPNL_LDGALT_IND_ANGLE", "OHD_ACONDPNL_DUCTTEMP_IND_ANGLE", "SIDE_PNL_CIRC_BRK_LT",
    "SIDE_PNL_PROP_OSG", "SIDE_PNL_TO_WARN", "SIDE_PNL_ADC_TEST",
    "SIDE_PNL_STALL_WARN_TEST", "SIDE_PNL_STEERING", "SIDE_PNL_FLT_PNL_BRT",
    "SIDE_PNL_FO_FLT_PNL_BRT", "SIDE_PNL_FO_CIRC_BRK_LT", "SIDE_PNL_INPH_XMIT",
    "SIDE_PNL_FO_DEICE1_IND_ANGLE", "SIDE_PNL_FO_DEICE2_IND_ANGLE", "SIDE_PNL_FO_OXYGEN_IND_ANGLE",
    "SPNL_FWD_OUTFLOW_VALVE", "SPNL_FORWARD_OUTFLOW_VALVE_GUARD", "R715_CONTROL_LOCK",
};
// Turns the 1-based step number into the 0-based index used for names and ids: V(1) is 0 and
// V(104) is 103.
constexpr int V(int step) { return step - 1; }
// Already a 0-based index, so it must not go through V: 104 is the 105th and last name. A name
// inserted above it moves this index and the step numbers after the insertion.
constexpr int kControlLock = 104;

// Parallel to kNames: entry i belongs to name i. VarGroup holds only a pointer to it, so taking
// the size from kNames keeps the two the same length.
int32_t g_ids[kNames.size()];
VarGroup g_group{kNames, g_ids};
// The detector calls carry no row number, so a value can be matched with its predecessor only by
// the order of calls since StartPass. A step must therefore make the same number of calls on each
// pass, or the slots of the steps after it would shift.
ChangeDetectorSlots<512> g_detect;
// Counts the passes from an unlock click in the 3-D cockpit to the release.
uint16_t g_control_lock_timer = 0;

using C = ClickRule;
using namespace click_at;

// Each pair is block byte, then host value, so block 2 is shown as -1 and a host value of -1
// writes 2. A host value of 2 is not in the table and writes nothing.
constexpr Position kCentreOff[] = {{0, 0}, {1, 1}, {2, -1}};       // three-position, middle = 0
// Block 2 is shown at host 0, block 0 at host 1 and block 1 at host 2. Going back, a host value of
// 0 stores 2.
constexpr Position kRotated[] = {{2, 0}, {0, 1}, {1, 2}};          // selector order 2, 0, 1
// 0 and 1 trade places between the two sides while 2 stays as it is: host 0 stores 1 and host 1
// stores 0.
constexpr Position kPacks[] = {{0, 1}, {1, 0}, {2, 2}};

// Out rows keyed on a byte and shown through a small table of positions.
template <auto Field, int... Host>
OutRow TableOut(int var) {
  // The lambdas must stay without captures to convert to the plain function pointers of OutRow,
  // which is why the field and the positions are template arguments and not parameters.
  return OutRow{var, [](const Blocks& b) -> int64_t { return Field(b); },
                [](const Blocks& b) -> std::optional<double> {
                  // The place in the list is the block value: with 0, -1, 1 a byte of 2 shows 1.
                  constexpr int host[] = {Host...};
                  const unsigned v = Field(b);
                  // A value beyond the list leaves the variable as it was, and the test keeps the
                  // index inside the array. Reading into an unsigned also turns a negative value
                  // into a large one, which is refused here too.
                  if (v >= sizeof...(Host)) return std::nullopt;
                  return host[v];
                }};
}

// Bugs are 32-bit; the detector sees their low 16 bits.
// Course and heading bugs in degrees go onto 0..100 of a turn.
template <auto Field>
OutRow AngleBugOut(int var) {
  // 360 / 3.6 is 100, so a bug at 90 degrees shows 25 and one at 270 shows 75. The key is the
  // whole-degree bug itself, not the scaled value.
  return OutRow{var, [](const Blocks& b) -> int64_t { return Field(b); },
                [](const Blocks& b) -> std::optional<double> { return Field(b) / 3.6; }};
}

// The navigation-source bug is a selector index; seven units per position.
template <auto Field>
OutRow SourceBugOut(int var) {
  // Source 0 shows 0, source 1 shows 7 and source 2 shows 14. No upper limit is applied to the
  // index.
  return OutRow{var, [](const Blocks& b) -> int64_t { return Field(b); },
                [](const Blocks& b) -> std::optional<double> { return Field(b) * 7.0; }};
}

// 65535 / 655.35 is 100, so the full 16-bit range becomes 0..100. Being an every-pass row, it uses
// no detector slot and overwrites whatever the host side put into the variable since the last
// pass.
template <auto Field>
EveryPassRow Dimmer(int var) {
  return EveryPassRow{var, [](const Blocks& b) { return Field(b) / 655.35; }};
}

// --- glareshield ---

// The spoiler switch shows 1 - v; a host value goes back as trunc(1 - h).
void SpoilerStep(GroupPass& pass, const Blocks& b) {
  uint8_t& sw = b.FlightControls_->FCECU.gaugedata.spoilers_flighttaxi_switch;
  // Both detector calls are made before the branch, so neither is skipped when the other reports a
  // change and the call order stays the same from pass to pass.
  const bool a = pass.detect.OnByte(sw);
  const bool host = pass.detect(pass.HostKey(pass.Get(V(1))));
  // The block is tested first: when both sides changed since the last pass, the block value is
  // sent out and the host value is dropped.
  if (a) {
    pass.Set(V(1), 1.0 - sw);
  } else if (host) {
    // Host 1 gives 0, host 0 gives 1 and host 0.5 truncates to 0. A host value of -3 gives 4,
    // which the next line limits to 1.
    const int32_t t = TruncToInt(1.0 - pass.Get(V(1)));
    sw = t <= 0 ? 0 : 1;  // a two-position switch
    RequestClickSound(2, D);
  }
}

// The wheel counter wraps below 0 to 255: anything above 100 is taken as a
// wrap and the wheel stops at 0.
void PitchWheelStep(GroupPass& pass, const Blocks&) {
  // The detector is given the counter before the correction below. After a wrap it has seen 255
  // while the counter is put to 0, so the next pass finds another change and sends 0 once more.
  if (!pass.detect.OnByte(PitchTrimWheelCounter)) return;
  // The same test limits the upward direction: 101 also becomes 0, not 100.
  if (PitchTrimWheelCounter > 100) PitchTrimWheelCounter = 0;
  pass.Set(V(9), PitchTrimWheelCounter);
}

// 17 lamp bits of the main panel's push buttons; two detector calls so that
// the seventeenth bit is watched as well.
void PushButtonWordStep(GroupPass& pass, const Blocks& b) {
  const auto& fc = b.FlightControls_->FCECU.gaugedata;
  const auto& hyd = b.Hydraulical_->controls_;
  // The place in this list is the bit number the 3-D model reads, so entries must keep their order
  // and a new one belongs at the end. The comparisons with 0 reduce each source to one bit,
  // whatever non-zero value it holds.
  const bool bits[17] = {
      b.Stall_->StickPusherOFFSwitch1 != 0, fc.elev_trim_shutoff1_cmd != 0,
      b.EGPWS_->GPWS_terrain_inhibit_sw_L != 0, b.EGPWS_->GPWS_terrain_inhibit_sw_R != 0,
      fc.elev_trim_shutoff2_cmd != 0, b.Stall_->StickPusherOFFSwitch2 != 0,
      fc.rudder_L_PCU_shutoff_button != 0, fc.spoiler_1_shutoff_button != 0,
      fc.spoiler_2_shutoff_button != 0, fc.rudder_H_PCU_shutoff_button != 0,
      hyd.stby_hyd_switch != 0, hyd.ptu_switch != 0, hyd.n3_isol_vlv_open_switch != 0,
      GpwsButtonHoldFlags[kGpwsTest1] != 0, GpwsButtonHoldFlags[kGpwsGsCancel1] != 0,
      GpwsButtonHoldFlags[kGpwsTest2] != 0, GpwsButtonHoldFlags[kGpwsGsCancel2] != 0};
  uint32_t word = 0;
  // With only ptu_switch set, entry 11, the word is 2048. With only the last entry set it is
  // 65536, whose low 16 bits are all 0.
  for (int i = 0; i < 17; ++i) word |= uint32_t{bits[i]} << i;
  // The two results are stored first because a direct || would skip the second call whenever the
  // low half changed, and the later steps would then be compared with the wrong slots.
  const bool low = pass.detect.OnWord(static_cast<uint16_t>(word));
  const bool high = pass.detect.OnWord(static_cast<uint16_t>(word >> 16));
  if (low || high) pass.Set(V(11), word);
}

// --- overhead ---

// 1..7 go to 0..6 steps of 100 / 7.8, 0 is the seventh step; above 7 nothing.
std::optional<double> AirframeManualKnob(const Blocks& b) {
  // The key in the step table is this same raw byte, so a change to a value above 7 is noticed but
  // sets nothing.
  const uint8_t v = b.Antiice_->controls.airframe_manual_select_sw;
  if (v > 7) return std::nullopt;
  // One step is about 12.82: position 1 shows 0, position 4 shows 38.46 and position 0 shows
  // 89.74.
  return (v == 0 ? 7 : v - 1) * (100.0 / 7.8);
}

// Both intake-door lamps in one number. The detector sees the lamp bits, not
// the sum of the two bytes, so one door closing while the other opens on the
// same pass is still sent.
void DoorPushButtonsStep(GroupPass& pass, const Blocks& b) {
  const auto& c = b.Antiice_->controls;
  // The first lamp counts 1 and the second 2, so both lit give 3. When the first goes out as the
  // second lights, the word moves from 1 to 2, while a sum of the two flags would stay at 1.
  const uint16_t word = (c.engine_intake_sw_1 != 0 ? 1 : 0) | (c.engine_intake_sw_2 != 0 ? 2 : 0);
  if (pass.detect(word)) pass.Set(V(36), word);
}

// Four lamps packed the same way, with one detector call for all of them: APU_PWR_SW and
// APU_GEN_SW together give 1 + 4 = 5. The second bit comes from a module-wide variable, not from
// the electrical block.
void ApuPushButtonsStep(GroupPass& pass, const Blocks& b) {
  const auto& c = b.electricsData_->control;
  const uint16_t word = (c.APU_PWR_SW != 0 ? 1 : 0) | (ApuStarterButtonState != 0 ? 2 : 0) |
                        (c.APU_GEN_SW != 0 ? 4 : 0) | (c.APU_BLAIR_SW != 0 ? 8 : 0);
  if (pass.detect(word)) pass.Set(V(54), word);
}

// The one step that looks at the host first: the selector is spring-loaded,
// and returns to its centre once the engine control has dropped the request.
void StartSelectorStep(GroupPass& pass, const Blocks& b) {
  FADECSystemData& f = *b.FADEC_;
  const double h = pass.Get(V(57));
  // Both detector calls come before any branch or return, so the early return below cannot skip
  // one. Their order, host then block, is the reverse of the spoiler step and must stay fixed,
  // since each call has its own slot.
  const bool host = pass.detect(pass.HostKey(h));
  const bool a = pass.detect.OnByte(f.start_selector);
  if (host) {
    // Host -1 requests trigger 1 and host 1 requests trigger 2; start_selector itself is written
    // only for 0. A value such as 2 changes neither field, though the click below is still
    // requested.
    switch (TruncToInt(h)) {
      case 0:
        f.controls.start_selector_trigger = 0;
        f.start_selector = 0;
        break;
      case -1: f.controls.start_selector_trigger = 1; break;
      case 1: f.controls.start_selector_trigger = 2; break;
      default: break;
    }
    RequestClickSound(2, G);
    // The host side wins here: a block change noticed in the same pass is not shown, and the
    // return to centre waits for a later pass.
    return;
  }
  if (a) {
    // Indexed by start_selector, with the same coding as the trigger: 1 is shown as -1 and 2 as 1.
    // A value of 3 or more sets nothing.
    static constexpr double kShown[] = {0.0, -1.0, 1.0};
    if (f.start_selector < 3) pass.Set(V(57), kShown[f.start_selector]);
  }
  // Runs without a detector, on each pass in which the host key did not change. While the trigger
  // or the selector is non-zero the knob stays where it is; once both are 0 it goes back to 0. The
  // variable is read again because the set just above may have moved it.
  if (pass.Get(V(57)) != 0.0 && f.start_selector == 0 && f.controls.start_selector_trigger == 0)
    pass.Set(V(57), 0.0);
}

// Spring-loaded manual pressure switch: only the host side is watched; the
// direction held stays pressed until the switch springs back to the centre.
void ManualPressureStep(GroupPass& pass, const Blocks& b) {
  const double h = pass.Get(V(61));
  // The two flags are written only when the host key changes, so between changes they keep the
  // last direction.
  if (!pass.detect(pass.HostKey(h))) return;
  // The comparisons are exact: 1 presses decrease, -1 presses increase and any other value, 0.5
  // included, clears both. As both flags are written together, they cannot be left pressed at the
  // same time.
  b.Air_->controls.manual_pressure_dec_pressed = h == 1.0 ? 1 : 0;
  b.Air_->controls.manual_pressure_inc_pressed = h == -1.0 ? 1 : 0;
  // Requested on any change of the key, so the spring back to the centre clicks as well.
  RequestClickSound(4, G);
}

// Has no variable of its own and makes no detector call, so its place in the table affects neither
// the step numbers nor the slots. The level is written again on each pass while the switch is at 1
// or 2; at any other value the last level stays.
void PanelBrightnessStep(GroupPass&, const Blocks& b) {
  const uint8_t sw = b.electricsData_->control.lightsbrightness_sw;
  if (sw == 1) PanelBrightnessLevel = 180;
  if (sw == 2) PanelBrightnessLevel = 255;
}

// Altitudes first, needle positions second, paired by place: 10000 goes with 53.73. The last point
// is repeated to fill the eight entries.
constexpr LookupCurve kCabinAltitudeCurve = {
    {-2000, 0, 10000, 14000, 20000, 27000, 27000, 27000}, {0, 7.15, 53.73, 72.36, 85.4, 100, 100, 100}};
// The positions run to 200, not 100. Up to 10000, each 2000 of altitude adds about 28.57; from
// there to 14000 it adds about 14.3.
constexpr LookupCurve kLandingAltitudeCurve = {
    {-2000, 0, 10000, 12000, 14000, 14000, 14000, 14000}, {0, 28.58, 171.42, 185.72, 200, 200, 200, 200}};

// --- side panels ---

// First officer's interphone / transmit switch. The block half is written
// before the host half reads, so a block change comes back in the same pass.
void InterphoneStep(GroupPass& pass, const Blocks& b) {
  AudioControlsType& c = b.Audio_->controls;
  // The factor keeps the four combinations of two 0/1 flags apart: 0, 1, 55 and 56. When both
  // flags are set, the interphone side is tested first and -1 is shown.
  if (pass.detect(static_cast<uint16_t>(c.Right_MIC_INPH + 55 * c.Right_MIC_PTT)))
    pass.Set(V(99), c.Right_MIC_INPH != 0 ? -1.0 : (c.Right_MIC_PTT != 0 ? 1.0 : 0.0));
  // Must be read after the set above, or the host half would work on the old position. With both
  // flags set, the -1 just sent comes back through the switch below, which keeps Right_MIC_INPH
  // and clears Right_MIC_PTT.
  const double h = pass.Get(V(99));
  if (!pass.detect(pass.HostKey(h))) return;
  switch (TruncToInt(h)) {
    // Each position writes both flags, so the host side cannot leave the two set together. A value
    // outside -1..1 changes neither flag but still clicks.
    case 0: c.Right_MIC_INPH = 0, c.Right_MIC_PTT = 0; break;
    case 1: c.Right_MIC_INPH = 0, c.Right_MIC_PTT = 1; break;
    case -1: c.Right_MIC_INPH = 1, c.Right_MIC_PTT = 0; break;
    default: break;
  }
  RequestClickSound(4, L);
}

// De-ice pressure needles read 0 while their breaker is unpowered.
template <bool Right>
int DeicePressure(const Blocks& b) {
  // One breaker serves both needles, so losing its power brings the left and the right one to 0
  // together. Key and value both come from this function, so the power loss is itself a change and
  // the 0 is sent.
  if (b.electricsData_->CBs.LeftDC[8][13].powered == 0) return 0;
  return Right ? b.Antiice_->outputs.deicepressure_R_psi : b.Antiice_->outputs.deicepressure_L_psi;
}

template <bool Right>
OutRow DeiceNeedle(int var) {
  // At 18 psi the key is 1800 and the needle shows 59.94. At 30 psi it shows 99.9, and 31 psi
  // would give 103.23, which is limited to 100.
  return OutRow{var, [](const Blocks& b) -> int64_t { return DeicePressure<Right>(b) * 100; },
                [](const Blocks& b) -> std::optional<double> { return ClampScale(DeicePressure<Right>(b) * 3.33); }};
}

// --- control lock: host scale 0 released, 100 locked ---
void ControlLockStep(GroupPass& pass, const Blocks& b) {
  uint8_t& lock = b.FlightControls_->sensors.controlLockOn;
  // Once the lock is off, whoever released it, a countdown still running is dropped, so it cannot
  // release a lock set afterwards.
  if (lock == 0) g_control_lock_timer = 0;
  const bool a = pass.detect.OnByte(lock);
  const double h = pass.Get(kControlLock);
  const bool host = pass.detect(pass.HostKey(h));
  if (a) {
    // A block change wins over a host change in the same pass. Without one, only host values of
    // exactly 100 or 0 act, so positions in between, such as 50 during a movement, change nothing.
    pass.Set(kControlLock, lock != 0 ? 100.0 : 0.0);
  } else if (host && h == 100.0) {
    lock = 1;
    RequestClickSound(7, M);
  } else if (host && h == 0.0) {
    // The controls are released some passes after the unlock click.
    g_control_lock_timer = 30;
    RequestClickSound(8, M);
  }
  // Tested before the countdown below, so the release happens once. The 30 set by the click is
  // already 29 at the end of that pass, and the timer is 1 at the start of the pass 29 later,
  // which clears the lock. The pass after that sees the byte change and sends 0 to the host.
  if (g_control_lock_timer == 1) lock = 0;
  if (g_control_lock_timer != 0) --g_control_lock_timer;
}

// Gives the address of the field, so a switch row can both read the block and write it.
#define FIELD(expr) [](const Blocks& b) { return &b.expr; }
// Gives a copy of the value. A lambda without captures can be a template argument, which lets it
// be handed to TableOut, Dimmer and the bug rows.
#define VALUE(expr) [](const Blocks& b) { return b.expr; }

// The rows run from top to bottom, and their order also fixes which detector slot each one gets.
// The step number in V picks the variable only, so moving a row changes its slot but not its name.
const Step kSteps[] = {
    // glareshield
    CustomStep{SpoilerStep},
    AngleBugOut<VALUE(EFISdata_->bugs.CRS_L_bug)>(V(2)),
    AngleBugOut<VALUE(EFISdata_->bugs.HDG_L_bug)>(V(3)),
    SourceBugOut<VALUE(EFISdata_->bugs.NAVSource_L_bug)>(V(4)),
    OutRow{V(5), [](const Blocks& b) -> int64_t { return b.EFISdata_->bugs.sel_altitude; },
           [](const Blocks& b) -> std::optional<double> { return b.EFISdata_->bugs.sel_altitude / 100; }},
    AngleBugOut<VALUE(EFISdata_->bugs.CRS_R_bug)>(V(6)),
    AngleBugOut<VALUE(EFISdata_->bugs.HDG_R_bug)>(V(7)),
    SourceBugOut<VALUE(EFISdata_->bugs.NAVSource_R_bug)>(V(8)),
    CustomStep{PitchWheelStep},
    OutRow{V(10), [](const Blocks& b) -> int64_t { return b.FlightControls_->FCECU.gaugedata.antiskid_sw; },
           [](const Blocks& b) -> std::optional<double> {
             // Positions 0, 1 and 2 pass through unchanged. A larger byte sets nothing, and as the
             // click goes with the set, it makes no sound either.
             const uint8_t v = b.FlightControls_->FCECU.gaugedata.antiskid_sw;
             if (v > 2) return std::nullopt;
             return v;
           },
           1, &E},
    CustomStep{PushButtonWordStep},
    SwitchRow{V(12), FIELD(Clocks_->clock[0].controls_.modeSwitchPos), 4, &D, C::HostBranch, 0, 3},
    SwitchRow{V(13), FIELD(Clocks_->clock[1].controls_.modeSwitchPos), 4, &E, C::HostBranch, 0, 3},
    OutRow{V(14), [](const Blocks& b) -> int64_t { return b.Clocks_->clock[0].outputs_.arrow_output_sec; },
           [](const Blocks& b) -> std::optional<double> { return b.Clocks_->clock[0].outputs_.arrow_output_sec; }},
    OutRow{V(15), [](const Blocks& b) -> int64_t { return b.Clocks_->clock[1].outputs_.arrow_output_sec; },
           [](const Blocks& b) -> std::optional<double> { return b.Clocks_->clock[1].outputs_.arrow_output_sec; }},

    // overhead: DC control panel
    SwitchRow{V(16), FIELD(electricsData_->control.stbyBat), 1, &F},
    SwitchRow{V(17), FIELD(electricsData_->control.auxBat), 1, &F},
    SwitchRow{V(18), FIELD(electricsData_->control.mainBat), 1, &F},
    SwitchRow{V(19), FIELD(electricsData_->control.batMaster), 2, &F},
    SwitchRow{V(20), FIELD(electricsData_->control.dcGen1), 1, &F},
    SwitchRow{V(21), FIELD(electricsData_->control.dcGen2), 1, &F},
    SwitchRow{V(22), FIELD(electricsData_->control.mainBusTie), 2, &F},
    OutRow{V(23), [](const Blocks& b) -> int64_t { return b.electricsData_->control.busFaultReset; },
           [](const Blocks& b) -> std::optional<double> { return b.electricsData_->control.busFaultReset; }},
    SwitchRow{V(24), FIELD(electricsData_->control.dcExtPower), 1, &F},
    // ice protection, windshield
    TableOut<VALUE(Antiice_->controls.airframe_mode_select_sw), 0, 1, 2, -1>(V(25)),
    OutRow{V(26), [](const Blocks& b) -> int64_t { return b.Antiice_->controls.airframe_manual_select_sw; },
           AirframeManualKnob},
    TableOut<VALUE(Antiice_->controls.prop_timer_sw), 0, 1, -1>(V(27)),
    SwitchRow{V(28), FIELD(Stall_->REF_SPEED_switch), 2, &F},
    SwitchRow{V(29), FIELD(Antiice_->controls.boot_air_sw), 1, &F},
    SwitchRow{V(30), FIELD(Antiice_->controls.stby_pitot_static_sw), 1, &F},
    SwitchRow{V(31), FIELD(Antiice_->controls.L_PitotHeat_SW), 1, &F},
    SwitchRow{V(32), FIELD(Antiice_->controls.R_PitotHeat_SW), 1, &F},
    SwitchRow{V(33), FIELD(Antiice_->controls.Windshield_heat_sw), 0, nullptr, C::HostBranch, 0, 2},
    TableOut<VALUE(Antiice_->controls.Wiper_sw), 0, 1, 2, 3>(V(34)),
    SwitchRow{V(35), FIELD(Antiice_->controls.plt_side_wdo_ht_sw), 1, &F},
    CustomStep{DoorPushButtonsStep},
    // fire protection, recorder
    SwitchRow{V(37), FIELD(Fire_->controls.ENGINE_1_EXTG_SW), 1, &H, C::Whenever, 0, 2, kCentreOff},
    SwitchRow{V(38), FIELD(Fire_->controls.handle1_pulled), 6, &H},
    TableOut<VALUE(Fire_->controls.ENGINE_TEST_DETECTION_SW), 0, -1, 1>(V(39)),
    SwitchRow{V(40), FIELD(Fire_->controls.handle2_pulled), 6, &J},
    SwitchRow{V(41), FIELD(Fire_->controls.ENGINE_2_EXTG_SW), 1, &J, C::Whenever, 0, 2, kCentreOff},
    TableOut<VALUE(Fire_->controls.BAGGAGE_AFT_TEST_SW), 0, 1, -1>(V(42)),
    SwitchRow{V(43), FIELD(FDR_->FDR_test_button_pressed), 1, &H},
    SwitchRow{V(44), FIELD(FDR_->ELT_switch), 2, &H, C::Whenever, 0, 2, kRotated},
    SwitchRow{V(45), FIELD(EFISdata_->PFD_Units_SW), 1, &H},
    // exterior and panel lights
    SwitchRow{V(46), FIELD(electricsData_->control.approach_light_sw), 2, &F},
    SwitchRow{V(47), FIELD(electricsData_->control.flare_light_sw), 2, &F},
    SwitchRow{V(48), FIELD(electricsData_->control.taxi_light_sw), 1, &F},
    Dimmer<VALUE(electricsData_->control.instlight_ovhd)>(V(49)),
    Dimmer<VALUE(electricsData_->control.instlight_glareshield)>(V(50)),
    Dimmer<VALUE(electricsData_->control.instlight_center_fwd)>(V(51)),
    Dimmer<VALUE(electricsData_->control.instlight_center_aft)>(V(52)),
    SwitchRow{V(53), FIELD(electricsData_->control.stormlight_sw), 1, &J, C::Whenever, 0, 2, kCentreOff},
    // APU and engine start
    CustomStep{ApuPushButtonsStep},
    SwitchRow{V(55), FIELD(FADEC_->controls.ignition1), 6, &G},
    SwitchRow{V(56), FIELD(FADEC_->controls.ignition2), 6, &G},
    CustomStep{StartSelectorStep},
    OutRow{V(58), [](const Blocks&) -> int64_t { return EngineStartButtonHold; },
           [](const Blocks&) -> std::optional<double> { return EngineStartButtonHold != 0 ? 1.0 : 0.0; }},
    SwitchRow{V(59), FIELD(electricsData_->control.domelight_sw), 1, &J},
    // pressurisation
    SwitchRow{V(60), FIELD(Air_->controls.pressureMode_Switch), 1, &G, C::Whenever, 0, 2, kRotated},
    CustomStep{ManualPressureStep},
    OutRow{V(62), [](const Blocks& b) -> int64_t { return b.Air_->controls.landing_altitude_input; },
           [](const Blocks& b) -> std::optional<double> {
             // An input of 2500 gives 100 - 25 = 75. At 10000 the remainder is 0 and the knob is
             // back at 100, so from 0 upward the result stays within 1..100 and repeats after each
             // 10000.
             return 100 - (b.Air_->controls.landing_altitude_input / 100) % 100;
           }},
    OutRow{V(63), [](const Blocks& b) -> int64_t { return b.Air_->controls.fwd_valve_pos_input; },
           [](const Blocks& b) -> std::optional<double> { return b.Air_->controls.fwd_valve_pos_input / 3120.71; }},
    SwitchRow{V(64), FIELD(electricsData_->control.winginsp_light_sw), 1, &G},
    SwitchRow{V(65), FIELD(electricsData_->control.acol_light_sw), 1, &G, C::Whenever, 0, 2, kCentreOff},
    SwitchRow{V(66), FIELD(electricsData_->control.posn_light_sw), 1, &G},
    SwitchRow{V(67), FIELD(electricsData_->control.logo_light_sw), 1, &G},
    // AC control, air conditioning
    SwitchRow{V(68), FIELD(electricsData_->control.acExtPower), 1, &J},
    SwitchRow{V(69), FIELD(electricsData_->control.acGen1), 1, &J},
    SwitchRow{V(70), FIELD(electricsData_->control.acGen2), 1, &J},
    SwitchRow{V(71), FIELD(Air_->controls.recirc_sw), 1, &J},
    SwitchRow{V(72), FIELD(Air_->controls.bleed1_sw), 1, &J},
    SwitchRow{V(73), FIELD(Air_->controls.bleed2_sw), 1, &J},
    TableOut<VALUE(Air_->controls.bleed_mode_sw), 0, -1, 1>(V(74)),
    TableOut<VALUE(Air_->controls.cabin_duct_gauge_sw), 20, 80, 50>(V(75)),
    SwitchRow{V(76), FIELD(Air_->controls.AC_pack_1_sw), 1, &H, C::Whenever, 0, 2, kPacks},
    SwitchRow{V(77), FIELD(Air_->controls.AC_pack_2_sw), 1, &H, C::Whenever, 0, 2, kPacks},
    EveryPassRow{V(78), [](const Blocks& b) -> double { return b.Air_->controls.cabin_temp_regulator / 656; }},
    EveryPassRow{V(79), [](const Blocks& b) -> double { return b.Air_->controls.fltcomp_temp_regulator / 656; }},
    // passenger signs, emergency lights
    SwitchRow{V(80), FIELD(Audio_->audioPASystem.controls_SEATBELT_SWITCH_position), 2, &G},
    SwitchRow{V(81), FIELD(Audio_->audioPASystem.controls_NOSMOKING_SWITCH_position), 2, &G},
    TableOut<VALUE(electricsData_->control.lightstest_sw), 0, -1, 1>(V(82)),
    TableOut<[](const Blocks&) { return CautionLightBrightnessSwitch; }, 0, 1, -1>(V(83)),
    CustomStep{PanelBrightnessStep},
    SwitchRow{V(84), FIELD(electricsData_->control.emerg_lights_sw), 1, &G, C::Whenever, 0, 2, kCentreOff},
    // pressurisation and duct temperature needles
    OutRow{V(85), [](const Blocks& b) -> int64_t { return TruncToInt(b.Air_->logic.cabinPressureDiffIndication * 10000); },
           [](const Blocks& b) -> std::optional<double> {
             // An indication of 6 is full scale and 3.0 shows 50. The key counts ten-thousandths,
             // so small movements of the needle are sent too.
             return ClampScale(b.Air_->logic.cabinPressureDiffIndication / 6 * 100);
           }},
    OutRow{V(86), [](const Blocks& b) -> int64_t { return TruncToInt(b.Air_->logic.cabinRateIndication * 10); },
           [](const Blocks& b) -> std::optional<double> {
             // Zero rate stands at mid-scale, 50; 3000 shows 100 and -3000 shows 0. Anything
             // beyond is held at the ends.
             return ClampScale(b.Air_->logic.cabinRateIndication / 3000 * 50 + 50);
           }},
    OutRow{V(87), [](const Blocks& b) -> int64_t { return TruncToInt(b.Air_->logic.cabinAltitudeIndication * 10); },
           [](const Blocks& b) -> std::optional<double> {
             // The key counts tenths of the altitude, while the curve gets the full value: a
             // change too small to alter the key is not sent.
             return kCabinAltitudeCurve.Evaluate(b.Air_->logic.cabinAltitudeIndication);
           }},
    OutRow{V(88), [](const Blocks& b) -> int64_t { return b.Air_->logic.selectedLandingAltitude; },
           [](const Blocks& b) -> std::optional<double> {
             return kLandingAltitudeCurve.Evaluate(b.Air_->logic.selectedLandingAltitude);
           }},
    OutRow{V(89), [](const Blocks& b) -> int64_t { return b.Air_->logic.temperatureGaugeOutput; },
           [](const Blocks& b) -> std::optional<double> { return b.Air_->logic.temperatureGaugeOutput / 2.55; }},

    // side panels
    SwitchRow{V(90), FIELD(electricsData_->control.instlight_cb_cpt), 1, &K},
    TableOut<VALUE(PCU_->OSGTestButtonPressed), 0, -1>(V(91)),
    SwitchRow{V(92), FIELD(PSEU_->controls.to_warn_switch), 0, nullptr},
    TableOut<VALUE(airData_->controls_Operational_Test_Switch), 0, 1, -1>(V(93)),
    TableOut<VALUE(Stall_->STALL_computer_TEST_switch), 0, 1, -1>(V(94)),
    SwitchRow{V(95), FIELD(FlightControls_->sensors.steeringSwitch), 1, &K},
    Dimmer<VALUE(electricsData_->control.instlight_cptside)>(V(96)),
    Dimmer<VALUE(electricsData_->control.instlight_foside)>(V(97)),
    SwitchRow{V(98), FIELD(electricsData_->control.instlight_cb_fo), 1, &L},
    CustomStep{InterphoneStep},
    DeiceNeedle<false>(V(100)),
    DeiceNeedle<true>(V(101)),
    OutRow{V(102), [](const Blocks& b) -> int64_t { return TruncToInt(b.Air_->logic.oxygenPressure * 10); },
           [](const Blocks& b) -> std::optional<double> { return ClampScale(b.Air_->logic.oxygenPressure / 20); }},
    SwitchRow{V(103), FIELD(Air_->controls.emer_outflow_vlv_selector), 0, nullptr},
    // The guard byte follows the selector; the air system ignores it.
    SwitchRow{V(104), FIELD(Air_->controls.cockpit_sync_byte), 6, &L, C::Whenever},

    CustomStep{ControlLockStep},
};

#undef FIELD
#undef VALUE

// The steps use these pointers without testing them, so a single missing block stops the whole
// pass, not just its own rows. A step that reads a further block needs that block added here.
bool BlocksPresent(const Blocks& b) {
  return b.FlightControls_ && b.EFISdata_ && b.Stall_ && b.EGPWS_ && b.Hydraulical_ && b.Clocks_ &&
         b.electricsData_ && b.Antiice_ && b.Fire_ && b.FDR_ && b.FADEC_ && b.Air_ && b.Audio_ && b.PCU_ &&
         b.PSEU_ && b.airData_;
}

}  // namespace

// Hands over the names and the id array together. The pass below does nothing until the group's
// flag is set.
void RegisterGlareshieldOverheadVars() { RegisterGroup(g_group); }

void SyncGlareshieldOverheadVars() {
  const Blocks& b = ModuleBlocks();
  // Returns before the detector is touched, so its slots keep the values of the last full pass.
  // What changed in the meantime is found when the passes resume.
  if (!g_group.registered || !BlocksPresent(b)) return;
  // Must come before the first step, so that the first detector call of this pass meets the slot
  // of the first call of the previous one.
  g_detect.StartPass();
  // The false selects truncation for the host key: a host value of 0.19 gives 1, where rounding
  // would give 2. Host movements that stay within the same tenth are not noticed.
  GroupPass pass{g_detect, g_ids, false};
  RunSteps(pass, b, kSteps);
}

// Clears only the flag, which is enough to stop the passes. The ids and the detector slots stay as
// they are.
void ReleaseGlareshieldOverheadVars() { g_group.registered = false; }

// Leaves the registration and the ids alone, so a registered group goes on running from cleared
// slots. Besides the state of this group it resets the click handlers' variables that the steps
// read.
void ResetGlareshieldOverheadVarsState() {
  g_detect.Clear();
  g_detect.StartPass();
  g_control_lock_timer = 0;
  PitchTrimWheelCounter = kPitchTrimWheelInitialCount;
  for (uint8_t& flag : GpwsButtonHoldFlags) flag = 0;
  ApuStarterButtonState = 0;
  EngineStartButtonHold = 0;
  CautionLightBrightnessSwitch = 0;
  // The same level that switch position 2 selects in PanelBrightnessStep, so full brightness holds
  // until the switch is found at 1.
  PanelBrightnessLevel = 255;
}

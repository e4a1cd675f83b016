/*
 * Turns the knob detents and button presses left in the shared EFIS block into bugs, courses,
 * minimums and a selected altitude, and passes results on to the navigation and autopilot blocks.
 * A pass steps the radio control units and then the bugs; every fourth pass also runs the panels
 * first and ends with the terrain picture hand-over and the altitude alert. Left-side input is
 * worked through before right-side input, so the right side builds on the left's result where they
 * share a value. Latches, timers and the last course sent carry state from pass to pass.
 */
#include "avionics/CEFISSystem.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "blocks/AFCSSystemData.h"
#include "blocks/AHRSSystemData.h"
#include "blocks/AirSystemData.h"
#include "blocks/AirdataSystemData.h"
#include "blocks/AudioSystemData.h"
#include "blocks/EGPWSSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FMCSystemData.h"
#include "blocks/FuelSystemData.h"
#include "blocks/NavSystemData.h"
#include "blocks/PSEUSystemData.h"
#include "blocks/StatesSystemData.h"
#include "blocks/TCASSystemData.h"
#include "framework/AtomicBytes.h"
#include "framework/SaturatingCast.h"
#include "framework/SettingsTable.h"

namespace {

constexpr int32_t kNotSet = 79;  // a speed bug at 79 kt is not set
constexpr int32_t kSelectionPasses = 600;
// Lies above the selectable indices 0 to 4, so knob turns are ignored while it is set and the next
// push wraps to index 0.
constexpr uint8_t kNoSelector = 255;
constexpr int32_t kAutopilotStartAltitude_ft = 20000;
constexpr uint8_t kSelectorReleasePasses = 16;
constexpr uint16_t kFmsSourceKind = 0x80;

// Headings and courses live in 1..360; a byte delta needs one turn at most.
int32_t Wrap360(int32_t degrees) {
  // One correction is enough: a value in 1..360 plus a signed byte stays within -127..487. For
  // example 355 + 10 gives 365 and wraps to 5, while 1 - 1 gives 0 and wraps to 360.
  if (degrees > 360) return degrees - 360;
  if (degrees < 1) return degrees + 360;
  return degrees;
}

// Without a settings table the result is 0. Halves round up, so 0.5 becomes 1 and 1.4 becomes 1,
// and the cast limits the result to the range of a byte.
uint8_t SettingByte(const SettingsTable* settings, const char* key) {
  const double value = settings ? settings->GetDouble("EFIS", key, 0.0) : 0.0;
  return SaturatingCast<uint8_t>(std::floor(value + 0.5));
}

}  // namespace

// Writes every default before the first pass runs. The EFIS and AFCS blocks must exist by now, as
// both are written straight away, and the random source is held by reference and so must outlive
// this object.
CEFISSystem::CEFISSystem(CProp* registry, Random15& random)
    : BlockSystem(registry, 1),
      electricsData_(GetElectricalSystemData(registry)),
      StatesData_(GetStatesSystemData(registry)),
      FADEC_(GetFADECSystemData(registry)),
      airData_(GetAirdataSystemData(registry)),
      Fuel_(GetFuelSystemData(registry)),
      Nav_(GetNavSystemData(registry)),
      EGPWS_(GetEGPWSSystemData(registry)),
      AFCS_(GetAFCSSystemData(registry)),
      TCAS_(GetTCASSystemData(registry)),
      Audio_(GetAudioSystemData(registry)),
      FMC_(GetFMCSystemData(registry)),
      Air_(GetAirSystemData(registry)),
      PSEU_(GetPSEUSystemData(registry)),
      AHRS_(GetAHRSSystemData(registry)),
      random_(random) {
  EFISSystemData& d = *block_;
  // Displays and panels.
  for (uint8_t* brightness : {&d.PFD1_.brightness, &d.MFD1_.brightness, &d.ED_.brightness, &d.PFD2_.brightness,
                              &d.MFD2_.brightness, &d.OHD_.brightness, &d.CLD_.brightness, &d.ARCDU1_.brightness,
                              &d.ARCDU2_.brightness})
    *brightness = 255;
  d.STBY_.brightness = 192;
  d.MFD1_.wxrBrightness = d.MFD2_.wxrBrightness = 255;
  d.PFD1_.NAVSource = 1;
  d.PFD1_.adcSource = d.PFD1_.ahrsSource = 0;
  d.PFD2_.NAVSource = 3;
  d.PFD2_.adcSource = d.PFD2_.ahrsSource = 1;
  for (int side = 0; side < 2; ++side) {
    EFIS_MFD_DataType& mfd = side == 0 ? d.MFD1_ : d.MFD2_;
    mfd.NAVSource = side == 0 ? 7 : 8;
    mfd.range = 40;
    mfd.system_page = 0;
    mfd.wxrDisplay = 2;
    mfd.planMode = 0;
    mfd.tcasDisplay = 1;
    mfd.adcSource = mfd.ahrsSource = static_cast<uint8_t>(side);
  }
  d.ED_.system_page = 4;
  for (EFCPControlsType* panel : {&d.EFCP_controls1, &d.EFCP_controls2}) {
    panel->PFD_brightness = panel->MFD_brightness = panel->WXTERR_Brightness = 65535;
    panel->range_selector = 2;
  }
  d.ESCP_controls.ED_Brightness = 65535;
  d.EFCP_controls1.brg1_selector = 1;
  d.EFCP_controls1.brg2_selector = 2;
  d.EFCP_controls2.brg1_selector = 2;
  d.EFCP_controls2.brg2_selector = 1;
  d.ESCP_controls.MFD1_page_selector = 2;
  d.ESCP_controls.MFD2_page_selector = 1;
  d.HGSPanel_brightness = 192;
  d.HUD_brightness = 255;
  d.STBY_QNH = 1013.0f;

  // Bugs.
  EFISBugsPositionsType& b = d.bugs;
  b.debug_IAS_V1_bug = b.debug_IAS_VR_bug = b.debug_IAS_V2_bug = kNotSet;
  b.ref_bug_L_1_kts = b.ref_bug_L_2_kts = b.ref_bug_R_1_kts = b.ref_bug_R_2_kts = kNotSet;
  b.dh_L = b.dh_R = 200;
  b.NAVSource_L_bug = 2;
  b.NAVSource_R_bug = 3;
  // No selection at the start: speed knob turns have no effect until a selector push picks the
  // first bug.
  b.speed_bug_selector_L = b.speed_bug_selector_R = kNoSelector;
  b.sel_altitude = 0;
  b.selPitchBug = 0.0f;
  // The autopilot's selected altitude is this system's to write; the
  // autopilot starts from 20000 ft, set here before any pass runs, and keeps
  // whatever the selector sends from the first pass on.
  AFCS_->inputs.selected_altitude = kAutopilotStartAltitude_ft;

  const SettingsTable* settings = GetSettings(registry);
  d.FUEL_KG_UNITS = SettingByte(settings, "FUEL_KG_UNITS");
  d.QNH_HPA_UNITS = SettingByte(settings, "PRESSURE_HPA_UNITS");
  d.QNH_SYNC = SettingByte(settings, "PFD_QNH_SYNC");
  for (int side = 0; side < 2; ++side) {
    d.FMCPathDataCenter_latrad[side] = 0.0;
    d.FMCPathDataCenter_lonrad[side] = 0.0;
  }
  ResetARCDUs();
  constructed = 1;
}

// The bugs are updated before the altitude alert so that the alert compares against the altitude
// selected in this same pass.
void CEFISSystem::Update() {
  // The 16-bit counter wraps to 0 after 65535. As 65536 is a multiple of both 4 and 64, the slower
  // steps keep their rhythm across the wrap.
  ++pass_counter_;
  const bool fourth = pass_counter_ % 4 == 0;
  if (fourth) UpdatePanels();
  UpdateARCDU(0);
  UpdateARCDU(1);
  UpdateBugsAndSelectors();
  if (fourth) {
    UpdateOverlayFlags();
    UpdateAltitudeAlert();
  }
  if (pass_counter_ % 64 == 0) block_->panelActivityFlag = 0;
  ++block_->TimerThreadTimer;
}

double CEFISSystem::AdcIas(int side) const { return airData_->ADC[side].outputs.IAS; }

// A course goes to the PFD's source, or behind an FMS source to the MFD's,
// or nowhere when both are FMS sources. A slot index from the display
// records that lies outside the source table sends nothing.
void CEFISSystem::SendCourse(int side, int32_t course) {
  const EFISSystemData& d = *block_;
  const uint8_t s = side == 0 ? d.PFD1_.NAVSource : d.PFD2_.NAVSource;
  const uint8_t m = side == 0 ? d.MFD1_.NAVSource : d.MFD2_.NAVSource;
  constexpr int kSlots = NavSystemData::kSourceCount;
  if (s >= kSlots) return;
  NavSourceType* sources = Nav_->NavSources;
  if (sources[s].navsource_type == kFmsSourceKind) {
    if (m >= kSlots) return;
    if (sources[m].navsource_type != kFmsSourceKind) sources[m].selected_course = course;
  } else {
    sources[s].selected_course = course;
  }
  // Also recorded when both sources are FMS and nothing was written, so that course is not tried
  // again until it changes. The early returns for a slot outside the table skip this line, so the
  // caller tries again on the next pass.
  bug_sides_[side].last_course_sent = course;
}

// Indices 0 to 2 are the V1, VR and V2 bugs, shared by both sides; 3 and 4 are the side's own
// reference bugs. The flag is raised when a turn is applied and is left alone otherwise, as the
// caller uses it to restart the selection window.
void CEFISSystem::UpdateSpeedBugs(int side, bool& activity) {
  EFISSystemData& d = *block_;
  EFISBugsPositionsType& b = d.bugs;
  const int32_t timer = side == 0 ? b.speedBugSelectTimer_L : b.speedBugSelectTimer_R;
  const uint8_t selector = side == 0 ? b.speed_bug_selector_L : b.speed_bug_selector_R;
  int8_t& delta_byte = side == 0 ? d.speed_bugs_L_delta : d.speed_bugs_R_delta;
  // The block's bugs are packed: worked on as a copy.
  int32_t bugs[5] = {b.debug_IAS_V1_bug, b.debug_IAS_VR_bug, b.debug_IAS_V2_bug,
                     side == 0 ? b.ref_bug_L_1_kts : b.ref_bug_R_1_kts,
                     side == 0 ? b.ref_bug_L_2_kts : b.ref_bug_R_2_kts};
  // A turn without a selection waits for the next selection.
  if (timer != 0 && selector <= 4) {
    const int8_t delta = AtomicTake(delta_byte);
    if (delta != 0) {
      bugs[selector] += delta;
      // The right side needs this floor here, because its general limit below is only 0. A bug at
      // 82 turned by -5 gives 77 and is held at 79.
      if (selector >= 3 && bugs[selector] < kNotSet) bugs[selector] = kNotSet;
      activity = true;
    }
  }
  // The lowest speed that counts as set is 80; anything below it falls back to the not-set value.
  for (int i = 0; i < 3; ++i)
    if (bugs[i] < kNotSet + 1) bugs[i] = kNotSet;
  for (int i = 3; i < 5; ++i) {
    if (side == 0 && bugs[i] < kNotSet + 1) bugs[i] = kNotSet;
    if (side == 1) bugs[i] = std::max(bugs[i], 0);
  }
  b.debug_IAS_V1_bug = bugs[0];
  b.debug_IAS_VR_bug = bugs[1];
  b.debug_IAS_V2_bug = bugs[2];
  if (side == 0) {
    b.ref_bug_L_1_kts = bugs[3];
    b.ref_bug_L_2_kts = bugs[4];
  } else {
    b.ref_bug_R_1_kts = bugs[3];
    b.ref_bug_R_2_kts = bugs[4];
  }
}

// Steps the selection on the rising edge of the knob byte: 0 to 4, then back to 0. The byte is
// loaded rather than taken because it has to stay up for several passes before it is released.
void CEFISSystem::UpdateSelector(int side, bool& activity) {
  EFISSystemData& d = *block_;
  EFISBugsPositionsType& b = d.bugs;
  uint8_t& selector = side == 0 ? b.speed_bug_selector_L : b.speed_bug_selector_R;
  uint8_t& knob = side == 0 ? d.bug_selector_knob_L_pressed : d.bug_selector_knob_R_pressed;
  BugSide& s = bug_sides_[side];
  const uint8_t pressed = std::atomic_ref<uint8_t>(knob).load();
  if (pressed != 0 && s.selector_pressed_before == 0) {
    selector = selector >= 4 ? 0 : static_cast<uint8_t>(selector + 1);
    activity = true;
  }
  s.selector_pressed_before = pressed;
  // The knob byte is a push that this system lets go of.
  if (pressed != 0) {
    // A push seen on pass 1 is cleared on pass 16. Forgetting the earlier state as well makes a
    // byte that is set again by the next pass count as a new push, so the selection steps once
    // more.
    if (++s.selector_press_passes >= kSelectorReleasePasses) {
      std::atomic_ref<uint8_t>(knob).store(0);
      s.selector_press_passes = 0;
      s.selector_pressed_before = 0;
    }
  } else {
    s.selector_press_passes = 0;
  }
  // Well past V2 the take-off bugs are no longer of use, so the selection moves to the first
  // reference bug: with V2 at 120 this happens above 160 kt. It does not count as activity and so
  // does not prolong the window.
  if (AdcIas(side) > b.debug_IAS_V2_bug + 40 && selector <= 2) selector = 3;
}

void CEFISSystem::UpdateMinimumsSwitch(int side) {
  EFISSystemData& d = *block_;
  uint8_t& mode = side == 0 ? d.minimumsMode_L : d.minimumsMode_R;
  uint8_t& memory = d.minimumsSwitchMemory[side == 0 ? 1 : 3];
  const uint8_t pressed = AtomicTake(side == 0 ? d.mda_dh_L_switch_pressed : d.mda_dh_R_switch_pressed);
  // Toggles only if the previous pass found the switch released, so a byte written again on every
  // pass while held changes the mode once.
  if (pressed != 0 && memory == 0) mode = mode == 0 ? 1 : 0;
  memory = pressed;
}

void CEFISSystem::UpdateBugsAndSelectors() {
  EFISSystemData& d = *block_;
  EFISBugsPositionsType& b = d.bugs;

  // Heading and course, left.
  if (const int8_t delta = AtomicTake(d.HDG_L_bug_delta); delta != 0) {
    // The direction has to be kept apart, since the wrapped heading no longer shows it: 350 turned
    // by +20 ends at 10.
    d.headingBugTurnDirection = delta < 0 ? 1 : 2;
    b.HDG_L_bug += delta;
  }
  b.HDG_L_bug = Wrap360(b.HDG_L_bug);
  // Both sides share one heading. The right knob's turn is added to this copy and the sum is
  // copied back below, so turns on both sides in one pass add up: 100 with +3 and -1 gives 102.
  b.HDG_R_bug = b.HDG_L_bug;
  b.CRS_L_bug = Wrap360(b.CRS_L_bug + AtomicTake(d.CRS_L_bug_delta));
  if (b.CRS_L_bug != bug_sides_[0].last_course_sent) SendCourse(0, b.CRS_L_bug);

  // Navigation source, selected altitude and pitch wheel.
  b.NAVSource_L_bug += AtomicTake(d.NAVSource_L_bug_delta);
  // Counted in hundreds of feet, with a ceiling of 27000 ft: 268 turned by +5 is held at 270.
  b.sel_altitude = std::clamp(b.sel_altitude + AtomicTake(d.sel_altitude_bug_delta), 0, 270);
  AFCS_->inputs.selected_altitude = b.sel_altitude * 100;
  // Added rather than assigned, so detents from earlier passes still in the field are not lost.
  AFCS_->inputs.pitch_wheel_delta += AtomicTake(d.sel_pitch_bug_delta);
  // The unary plus yields a temporary int, since std::clamp takes references and those should not
  // bind to a packed field.
  b.NAVSource_L_bug = std::clamp(+b.NAVSource_L_bug, 1, 4);

  bool activity[2] = {false, false};
  UpdateSpeedBugs(0, activity[0]);

  // V-speed bugs: shown until passed, removed after take-off until the next
  // stop on the ground.
  const double ias = AdcIas(0);
  // V1 and VR show until the airspeed reaches them, V2 until 40 kt beyond, and all three below 70
  // kt. With V2 at 130 its bug shows up to just under 170 kt.
  uint8_t* shown[3] = {&b.V1BugShown, &b.VRBugShown, &b.V2BugShown};
  *shown[0] = b.debug_IAS_V1_bug > ias || ias < 70;
  *shown[1] = b.debug_IAS_VR_bug > ias || ias < 70;
  *shown[2] = b.debug_IAS_V2_bug + 40 > ias || ias < 70;
  // A bug that has been passed stays hidden even if the speed drops again: with V1 at 120,
  // reaching 125 kt latches it and slowing to 115 kt does not bring it back. Only weight on wheels
  // below 70 kt clears the latches.
  if (PSEU_->outputs.WOW != 0 && ias < 70) {
    std::fill(std::begin(speed_bug_latches_), std::end(speed_bug_latches_), 0);
  } else {
    for (int i = 0; i < 3; ++i) {
      if (*shown[i] == 0) speed_bug_latches_[i] = 1;
      if (speed_bug_latches_[i]) *shown[i] = 0;
    }
  }
  // Applied after the latches, so hiding V1 and VR by height does not latch them.
  if (Nav_->RadioAltimeters[0].altitude > 20.0) *shown[0] = *shown[1] = 0;
  // With no V-speed set and none being selected, the bugs would otherwise show at the not-set
  // value below 70 kt.
  if (b.speedBugSelectTimer_L == 0 && b.debug_IAS_V1_bug <= kNotSet && b.debug_IAS_VR_bug <= kNotSet &&
      b.debug_IAS_V2_bug <= kNotSet && b.speed_bug_selector_L > 2 && b.speed_bug_selector_R > 2)
    *shown[0] = *shown[1] = *shown[2] = 0;

  UpdateSelector(0, activity[0]);
  UpdateMinimumsSwitch(0);

  // Heading, course and navigation source, right.
  if (const int8_t delta = AtomicTake(d.HDG_R_bug_delta); delta != 0) {
    d.headingBugTurnDirection = delta < 0 ? 1 : 2;
    b.HDG_R_bug += delta;
  }
  b.HDG_R_bug = Wrap360(b.HDG_R_bug);
  b.HDG_L_bug = b.HDG_R_bug;
  b.CRS_R_bug = Wrap360(b.CRS_R_bug + AtomicTake(d.CRS_R_bug_delta));
  if (b.CRS_R_bug != bug_sides_[1].last_course_sent) SendCourse(1, b.CRS_R_bug);
  b.NAVSource_R_bug = std::clamp(b.NAVSource_R_bug + AtomicTake(d.NAVSource_R_bug_delta), 1, 4);

  // Minimums: feet in DH mode, tens of feet in MDA mode, copied across.
  for (int side = 0; side < 2; ++side) {
    // A turn uses the mode as it stands now: the left switch has already been handled in this
    // pass, while the right one is handled afterwards and affects turns from the next pass on.
    // With +3 detents an MDA of 400 becomes 430, and a DH of 200 becomes 203.
    const int8_t delta = AtomicTake(side == 0 ? d.dh_mda_L_delta : d.dh_mda_R_delta);
    if (delta == 0) continue;
    int32_t mda = side == 0 ? b.mda_L : b.mda_R;
    int32_t dh = side == 0 ? b.dh_L : b.dh_R;
    if ((side == 0 ? d.minimumsMode_L : d.minimumsMode_R) != 0)
      mda += delta * 10;
    else
      dh += delta;
    b.mda_L = b.mda_R = std::max(mda, 0);
    b.dh_L = b.dh_R = std::max(dh, 0);
  }

  UpdateSpeedBugs(1, activity[1]);
  UpdateSelector(1, activity[1]);
  UpdateMinimumsSwitch(1);

  // Selection windows: 600 passes after the last turn or press.
  for (int side = 0; side < 2; ++side) {
    int32_t timer = side == 0 ? b.speedBugSelectTimer_L : b.speedBugSelectTimer_R;
    uint8_t& selector = side == 0 ? b.speed_bug_selector_L : b.speed_bug_selector_R;
    // Activity sets 600 and the same pass already counts it down to 599, so the selection drops on
    // the 600th pass, counting the one with the turn or press.
    if (activity[side]) timer = kSelectionPasses;
    if (timer > 0 && --timer == 0) selector = kNoSelector;
    if (side == 0)
      b.speedBugSelectTimer_L = std::max(timer, 0);
    else
      b.speedBugSelectTimer_R = std::max(timer, 0);
  }
  if (d.ED_.powered == 0) b.speed_bug_selector_L = b.speed_bug_selector_R = kNoSelector;
}

// Alerts when the altitude is more than 200 ft but less than 1000 ft from the selected one: with
// 10000 ft selected, 9500 ft alerts and 9850 ft does not.
void CEFISSystem::UpdateAltitudeAlert() {
  EFISSystemData& d = *block_;
  const int32_t selected = d.bugs.sel_altitude * 100;
  // A change restarts the count, so the alert waits for the 33rd run with the same selection. At
  // one run in four passes, turning the knob through altitudes does not set it off.
  if (selected != last_alert_altitude_) alert_stable_runs_ = 0;
  ++alert_stable_runs_;
  last_alert_altitude_ = selected;
  const double h = airData_->ADC[0].outputs.altitude;
  const double off = std::fabs(selected - h);
  const uint8_t status = off > 200 && off < 1000 && d.bugs.sel_altitude > 0 && h > 0 && alert_stable_runs_ > 32;
  d.altitudeAlertStatus = status;
  // The tone is requested once, when the alert begins, and not again while it lasts.
  if (status == 1 && previous_alert_status_ != 1) std::atomic_ref<uint8_t>(d.altitudeAlertTone).store(1);
  previous_alert_status_ = status;
}

// A finished terrain picture goes into an MFD overlay showing terrain only
// when the renderer has taken the previous one.
void CEFISSystem::UpdateOverlayFlags() {
  EFISSystemData& d = *block_;
  for (int k = 0; k < 2; ++k) {
    const EFIS_MFD_DataType& mfd = k == 0 ? d.MFD1_ : d.MFD2_;
    if (mfd.wxrDisplay != 1) continue;
    EGPWS_MFD_OverlayType& picture = EGPWS_->EGPWS_MFD_Overlays[k];
    MFDOverlayType& overlay = k == 0 ? d.MFD1Overlay : d.MFD2Overlay;
    std::atomic_ref<uint8_t> picture_ready(picture.pictureReady);
    std::atomic_ref<uint8_t> overlay_ready(overlay.MFD_overlay_sections_rdy);
    if (picture_ready.load(std::memory_order_acquire) == 0 || overlay_ready.load(std::memory_order_acquire) != 0)
      continue;
    // Ties the two picture sizes together at compile time, so the copy fills the whole overlay
    // without reading past the source.
    static_assert(sizeof picture.terrainPicture == sizeof overlay.MFD_overlay_sections);
    std::memcpy(overlay.MFD_overlay_sections, picture.terrainPicture, sizeof overlay.MFD_overlay_sections);
    // The release store comes after the copy, so a reader that sees the flag with acquire order
    // also sees the complete picture. If the overlay was still in use, the picture stays ready and
    // is tried again four passes later.
    overlay_ready.store(1, std::memory_order_release);
    picture_ready.store(0, std::memory_order_release);
  }
}

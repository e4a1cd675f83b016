// The flight guidance mode logic: the button handshake and each module's
// lateral and vertical modes, arming, captures, references and flags.
#include <algorithm>
#include <atomic>
#include <cmath>

#include "avionics/AFCSButtons.h"
#include "avionics/AFCSCurves.h"
#include "avionics/CAFCSSystem.h"
#include "blocks/AHRSSystemData.h"
#include "blocks/AirdataSystemData.h"
#include "blocks/FMCSystemData.h"
#include "blocks/NavSystemData.h"
#include "framework/BinaryAngle.h"
#include "framework/SaturatingCast.h"

namespace {

using namespace afcs;

// The numbers are a contract with the guidance and autopilot code, which use them as bare
// literals: ComputeTargets switches on 0 to 6, and the dual approach test in UpdateAutopilot
// compares with 5. Renumbering here changes both without a compile error.
enum LatMode : uint8_t {
  kLatNone = 0,
  kWingsLevel = 1,
  kRollHold = 2,
  kHdgHold = 3,
  kHdgSel = 4,
  kNavMode = 5,
  kLnav = 6
};
// Shared by number as well: ComputeTargets, GetWheelReference, SetWheelReference and
// SyncSharedCockpit use literals such as 1, 3, 4 and 7. The armed field vert_armed has its own
// coding, 1 for the glideslope and 2 for VNAV.
enum VertMode : uint8_t {
  kVertNone = 0,
  kPitchHold = 1,
  kAltHold = 2,
  kVsMode = 3,
  kIasMode = 4,
  kGs = 5,
  kVnavMode = 6,
  kGoAround = 7,
};
// NAV sub-modes, armed or active.
enum NavSub : uint8_t { kSubNav = 0, kSubAppr = 1, kSubBc = 2 };

constexpr uint16_t kFmsSource = 0x0080;
constexpr uint16_t kHighlightPasses = 220;
// One above the largest threshold the counter is compared with (320), so a saturated counter stays
// past both annunciation windows instead of wrapping back into them.
constexpr uint16_t kInhibitCountMax = 321;

// A vertical speed as the modes keep it: truncated toward zero to hundreds.
int32_t VsReference(double vs_fpm) { return SaturatingCast<int32_t>(vs_fpm / 100.0) * 100; }

}  // namespace

// Turns the level of the panel byte into a single event by comparing it with the last code seen,
// so a button that stays down gives one event. ReleaseButtons later zeroes the byte, and that
// change lets the same button be recognised again.
void CAFCSSystem::LatchButton() {
  const uint8_t button = std::atomic_ref<uint8_t>(block_->inputs.mode_button).load();
  if (button == lastButton) return;
  // A change to 0 (a release) ends a pending event; codes the panel does not
  // have are no event.
  buttonEvent = button <= kHsiSelect ? button : uint8_t{kNone};
  eventLife = buttonReleaseCount = button == kAltSel ? 64 : 16;
  lastButton = button;
}

// Ends the pass for the buttons. Most events are dropped here whether or not a step used them, so
// everything that acts on buttonEvent has to run between LatchButton and this call.
void CAFCSSystem::ReleaseButtons() {
  AFCSInputsType& in = block_->inputs;
  std::atomic_ref<uint8_t> mode_button(in.mode_button);
  uint8_t held = mode_button.load();
  if (held == 0) {
    buttonReleaseCount = 0;
  } else if (buttonReleaseCount > 0) {
    // With a count of 16, sixteen calls count down and the seventeenth clears the panel byte.
    // Altitude select gets 64, so its byte stays up long enough for the long press to be measured.
    --buttonReleaseCount;
  } else {
    // Released unless the panel wrote a new code meanwhile.
    mode_button.compare_exchange_strong(held, 0);
  }

  if (buttonEvent != kNone && buttonEvent != kAltSel) {
    buttonEvent = kNone;
  } else if (buttonEvent == kAltSel) {
    // Altitude select outlives the pass so that UpdateModes can time it. From 64, the event ends
    // on the 65th call here; even with one module step a pass, the hold count has by then reached
    // 65 and passed its limit of 64.
    if (eventLife > 0) {
      --eventLife;
    } else {
      buttonEvent = kNone;
    }
  } else {
    eventLife = 0;
  }

  std::atomic_ref<uint8_t> ga_button(in.GA_button);
  uint8_t ga = ga_button.load();
  if (ga != 0) {
    // The first call that sees the button loads 32, and the 32nd call after it clears the byte.
    // Until then UpdateModes reads a pressed button and sets go-around again on each call.
    if (gaReleaseCount == 0) {
      gaReleaseCount = 32;
    } else if (--gaReleaseCount == 0) {
      ga_button.compare_exchange_strong(ga, 0);
    }
  }
}

// Runs the numbered steps for one module, in an order that matters. The first step to act on the
// shared event consumes it, so a later step that treats the same button as a second press does not
// undo the first. The resulting modes and references are what ComputeTargets turns into commands.
void CAFCSSystem::UpdateModes(int i, FGMType& fgm, const AHRSUnitType& ahrs, const airdataDataADCType& adc,
                              const NavSourceType& source, int32_t heading_bug, uint8_t bug_turn_direction) {
  AFCSSystemData& d = *block_;
  AFCSOutputsType& out = d.outputs;
  // Sampled once for the steps below. Go-around clears the engagement further down, which is why
  // that step asks AutopilotEngaged again instead of using this value.
  const bool ap = AutopilotEngaged();
  const double bank = ahrs.outputs.Bank_rad * kDegreesPerRadian;
  const double pitch = ahrs.outputs.Pitch_rad * kDegreesPerRadian;
  const double heading = ahrs.outputs.MHDG_rad * kDegreesPerRadian;
  const double vs = ahrs.outputs.vSpeed;
  const double altitude = adc.outputs.altitude;
  const double airspeed = adc.outputs.IAS;
  const bool localizer = (source.navsource_type & kNavSourceLocalizer) != 0;
  // Lateral FMS guidance needs exactly this type, while the vertical test accepts a source with
  // further bits set. A type of 0x0081 would pass the second test and fail the first.
  const bool fms_lateral = source.navsource_type == kFmsSource;
  const bool fms_vertical = (source.navsource_type & kFmsSource) != 0;
  const bool needle = source.needle_avail != 0;
  const FMCUnitType& fms = FmsUnitFor(source);
  uint8_t& event = buttonEvent;
  auto consume = [&event] { event = kNone; };
  // The common fallback when a vertical mode ends: the reference becomes the present pitch, so
  // leaving a mode asks for no change of attitude. Pitch is negative nose up throughout.
  auto pitch_hold = [&fgm, pitch] {
    fgm.current_vert_mode = kPitchHold;
    fgm.current_vertcmd_pitch_dgr = pitch;
  };
  // At 15 degrees of bank the autopilot keeps the 15 degrees; at 4 degrees it stays with wings
  // level and a zero bank reference. Without the autopilot nothing changes.
  auto roll_hold_if_banked = [&] {
    if (ap && (fgm.current_lat_mode == kLatNone || fgm.current_lat_mode == kWingsLevel) && std::fabs(bank) >= 6.0) {
      fgm.current_lat_mode = kRollHold;
      fgm.current_latcmd_bank_dgr = bank;
    }
  };
  auto nav_active = [&fgm](uint8_t sub) { return fgm.current_lat_mode == kNavMode && fgm.lat_submode == sub; };
  auto armed_with = [&fgm](uint8_t sub) { return fgm.lat_armed == 1 && fgm.lat_armed_submode == sub; };

  // 1. How long the pending event has waited, in module steps.
  if (event != kNone) {
    eventHoldCount = static_cast<uint16_t>(std::min<int>(eventHoldCount + 1, UINT16_MAX));
  } else {
    eventHoldCount = 0;
  }

  // 2-4. Arming and disarming NAV, approach and back course.
  if (needle) {
    // The NAV button in LNAV is left out here because step 16 uses that press to leave LNAV.
    const bool arm_nav = event == kNav && !nav_active(kSubNav) && fgm.current_lat_mode != kLnav && !armed_with(kSubNav);
    const bool arm_appr = event == kAppr && !nav_active(kSubAppr) && !armed_with(kSubAppr);
    const bool arm_bc = event == kBc && !nav_active(kSubBc) && !armed_with(kSubBc) && localizer && source.bc_avail != 0;
    if (arm_nav || arm_appr || arm_bc) {
      fgm.lat_armed = 1;
      // Relies on the three button codes being consecutive and in the order of NavSub: 7, 8 and 9
      // become 0, 1 and 2.
      fgm.lat_armed_submode = static_cast<uint8_t>(event - kNav);
      // While armed, the module flies the heading bug towards the course. Consuming the press
      // matters as well, since the next block would take it for a second press and disarm.
      fgm.current_lat_mode = kHdgSel;
      consume();
    }
  }
  if (event >= kNav && event <= kBc) {
    const uint8_t sub = static_cast<uint8_t>(event - kNav);
    if (!nav_active(sub) && armed_with(sub)) {
      fgm.lat_armed = 0;
      consume();
    }
  }
  if (fgm.lat_armed == 1 && !needle) fgm.lat_armed = 0;

  // 5. Altitude select: a press arms; only a press held through the wait disarms.
  if (event == kAltSel && fgm.ALTSEL_armed == 0) {
    fgm.ALTSEL_armed = 1;
    // The arming press is used up here, so holding it on cannot also disarm; that takes a new
    // press.
    consume();
  } else if (event == kAltSel && eventHoldCount > 64 && fgm.ALTSEL_armed != 0) {
    fgm.ALTSEL_armed = 0;
    consume();
  }

  // 6-8. Glideslope and VNAV arming.
  if (armed_with(kSubAppr) && fgm.current_vert_mode != kGs && source.gs_avail != 0) fgm.vert_armed = 1;
  // Arming needs the aircraft more than 200 ft above the selected altitude, unless the FMS
  // approach state is 2. At 10,000 ft a selected 9,700 qualifies, and 9,800 does not because the
  // comparison is strict.
  if (event == kVnav && fgm.current_vert_mode != kVnavMode && fgm.vert_armed != 2 && fgm.current_lat_mode == kLnav &&
      source.gs_avail != 0 && (altitude - 200.0 > d.inputs.selected_altitude || fms.nav.approach_state == 2) &&
      fms_vertical) {
    fgm.vert_armed = 2;
    consume();
  }
  if (fgm.vert_armed == 2 && (event == kVnav || fgm.current_lat_mode != kLnav || source.gs_avail == 0 ||
                              !fms_vertical || fms.vnav.path_state == 0)) {
    fgm.vert_armed = 0;
    consume();
  }

  // 9-11. Standby and the autopilot's basic lateral modes.
  fgm.lat_capture = 0;
  if (event == kStandby) fgm.current_lat_mode = ap ? kWingsLevel : kLatNone;  // step 20 sees the event too
  if (ap) {
    if (fgm.current_lat_mode == kLatNone && std::fabs(bank) < 6.0) fgm.current_lat_mode = kWingsLevel;
    if (fgm.current_lat_mode == kWingsLevel) fgm.current_latcmd_bank_dgr = 0.0;
    roll_hold_if_banked();
  }

  // 12. Wings level long enough becomes heading hold.
  if (fgm.current_lat_mode == kWingsLevel) {
    // Saturating keeps the timer above 320 while the bank is still 3 degrees or more, so heading
    // hold starts as soon as the wings come level instead of after another full count.
    fgm.wings_level_timer = static_cast<uint16_t>(std::min<int>(fgm.wings_level_timer + 1, UINT16_MAX));
  } else {
    fgm.wings_level_timer = 0;
  }
  if (fgm.wings_level_timer > 320 && fgm.current_lat_mode != kHdgHold && std::fabs(bank) < 3.0 &&
      fgm.current_vert_mode != kGoAround) {
    fgm.current_lat_mode = kHdgHold;
    fgm.hdg_target = heading;
  }

  // 13. Heading select.
  if (event == kHdg && fgm.current_lat_mode != kHdgSel) {
    fgm.current_lat_mode = kHdgSel;
    fgm.turn_direction = 0;
    consume();
  }
  if (fgm.current_lat_mode == kHdgSel) {
    fgm.hdg_target = heading_bug;
    // From 35 degrees off, the bug's own turn direction is taken once and kept, so a bug wound the
    // long way round is followed that way. ComputeCommands forces the direction beyond 45 degrees
    // of error and drops it within that.
    if (std::fabs(AngleDiff(fgm.hdg_target, heading)) < 35.0)
      fgm.turn_direction = 0;
    else if (fgm.turn_direction == 0)
      fgm.turn_direction = bug_turn_direction;
  }
  if (event == kHdg && fgm.current_lat_mode == kHdgSel) {
    fgm.current_lat_mode = kWingsLevel;
    consume();
  }
  // Asked a second time because a second HDG press has just chosen wings level; in a bank of 6
  // degrees or more with the autopilot on, the present bank is held instead.
  roll_hold_if_banked();

  // 14. Capture of the armed mode: LNAV on an FMS source, NAV on a receiver.
  if (fgm.lat_armed == 1 && (std::fabs(source.needle) < 0.95 || (fms_lateral && needle))) {
    // Clears the armed flag but leaves lat_armed_submode, which step 15 still reads to know which
    // button belongs to the captured mode.
    fgm.lat_armed = 0;
    if (fms_lateral && needle) {
      fgm.current_lat_mode = kLnav;
      fgm.lat_submode = 0;
    } else {
      fgm.current_lat_mode = kNavMode;
      fgm.lat_submode = fgm.lat_armed_submode;
    }
  }

  // 15. NAV, with the overhead cone of a VOR.
  fgm.over_station = fgm.current_lat_mode == kNavMode && !localizer && !needle && source.in_cone != 0 ? 1 : 0;
  if (fgm.current_lat_mode == kNavMode) {
    const uint8_t armed_sub = fgm.lat_armed_submode;
    const bool own_button = (event == kNav && armed_sub == kSubNav) || (event == kAppr && armed_sub == kSubAppr) ||
                            (event == kBc && armed_sub == kSubBc);
    // Over the station a missing needle is expected, so it does not end the mode; ComputeTargets
    // then flies the course without a needle correction. Elsewhere a needle beyond 0.95, the limit
    // used for capture, ends it.
    const bool lost = !fgm.over_station && (!needle || std::fabs(source.needle) > 0.95);
    if (lost || own_button || (armed_sub == kSubBc && !localizer)) {
      fgm.current_lat_mode = kWingsLevel;
      consume();
    }
  }

  // 16-17. LNAV, and the capture flag of both course modes.
  if (fgm.current_lat_mode == kLnav) {
    if (!needle) fgm.current_lat_mode = kWingsLevel;
    if (event == kNav) {
      fgm.current_lat_mode = kWingsLevel;
      consume();
    }
    if (!fms_lateral) fgm.current_lat_mode = kWingsLevel;
  }
  if (fgm.current_lat_mode == kNavMode || fgm.current_lat_mode == kLnav) {
    // Set while the needle is still more than 0.15 off, so it marks the closing in on the course
    // and drops once nearly centred.
    fgm.lat_capture = std::fabs(source.needle) > 0.15 ? 1 : 0;
  }

  // 18. Attitude limits; a failure makes the autopilot let go as beyond them.
  const bool limits_removed = d.autopitchDisconnect != 0 || d.QTG_AP_limits_force_OFF != 0;
  const double pitch_limit = limits_removed ? 80.0 : 28.0;
  const double bank_limit = limits_removed ? 80.0 : 45.0;
  // UpdateAutopilot disengages with the warning on the first module's flags and drives the bars
  // out of view, so a failure reported through pitch_limit does both at any attitude.
  fgm.pitch_limit = std::fabs(pitch) > pitch_limit ? 1 : 0;
  fgm.bank_limit = std::fabs(bank) > bank_limit ? 1 : 0;
  const bool failure = (d.failure & 0x3) != 0;
  if (failure) fgm.pitch_limit = 1;

  // 19. Inhibit annunciations for the first counts of a failure or warning.
  if (d.failure != 0 || out.AP_diseng_warning != 0) {
    // The count advances once for each module step, not once for each pass. It starts at 1, so
    // AP_inhibit lasts 319 counts and YD_inhibit 68; engaging restarts it from UpdateAutopilot.
    inhibitCounter = static_cast<uint16_t>(std::min<int>(inhibitCounter + 1, kInhibitCountMax));
  } else {
    inhibitCounter = 0;
  }
  out.AP_inhibit = (failure || out.AP_diseng_warning != 0) && inhibitCounter < 320 ? 1 : 0;
  out.YD_inhibit = (d.failure & 0x2) != 0 && inhibitCounter < 69 ? 1 : 0;

  // 20. Vertical standby and pitch hold; a wheel step is a quarter degree.
  fgm.vert_capture = 0;
  if (event == kStandby) fgm.current_vert_mode = kVertNone;
  if (fgm.current_vert_mode == kVertNone && ap) pitch_hold();
  if (fgm.current_vert_mode == kPitchHold && wheelSteps != 0) {
    // Positive steps are nose down: two steps move a reference of -3.0 to -2.5.
    fgm.current_vertcmd_pitch_dgr = std::clamp(fgm.current_vertcmd_pitch_dgr + wheelSteps / 4.0, -17.0, 17.0);
  }

  // 21. Altitude-select capture, the band growing with the vertical speed.
  if (fgm.ALTSEL_armed != 0 && fgm.current_vert_mode != kAltHold) {
    // A faster climb or descent captures earlier to leave room to level off: at 300 ft/min the
    // band is 125 ft, at 2000 ft/min it is 500 ft.
    const double band = afcs::kAltSelCaptureBand.Evaluate(std::fabs(vs));
    if (std::fabs(d.inputs.selected_altitude - altitude) < band) {
      fgm.current_vert_mode = kAltHold;
      fgm.ALTSEL_armed = 0;
      fgm.alt_to_maintain = d.inputs.selected_altitude;
    }
  }

  // 22-23. Altitude hold, "ALT*" until within 50 ft.
  if (event == kAlt && fgm.current_vert_mode != kAltHold) {
    fgm.current_vert_mode = kAltHold;
    fgm.alt_to_maintain = SaturatingCast<int32_t>(altitude);
    // The vertical loop in ComputeCommands steps on from the last pitch_cmd, so starting it at the
    // present pitch avoids a jump from a stale command.
    fgm.current_vertcmd_pitch_dgr = fgm.pitch_cmd = pitch;
    consume();
  } else if (event == kAlt && fgm.current_vert_mode == kAltHold) {
    pitch_hold();
    consume();
  }
  if (fgm.current_vert_mode == kAltHold) {
    // Latched until the mode is left or touch-control steering clears it, so a later drift beyond
    // 50 ft does not bring the capture flag back.
    if (std::fabs(fgm.alt_to_maintain - altitude) < 50.0) altitudeCaptured[i] = 1;
    fgm.vert_capture = altitudeCaptured[i] ? 0 : 1;
  } else {
    altitudeCaptured[i] = 0;
  }

  // 24. Vertical speed; a wheel step nose down is 100 ft/min less.
  if (event == kVs && fgm.current_vert_mode != kVsMode) {
    fgm.current_vert_mode = kVsMode;
    // A climb of 1,287 ft/min gives 1200, and a descent of 1,287 gives -1200.
    fgm.current_vertcmd_vspeed = VsReference(vs);
    fgm.current_vertcmd_pitch_dgr = pitch;
    consume();
  } else if (fgm.current_vert_mode == kVsMode && wheelSteps != 0) {
    // Worked in 64 bits so that a large step count cannot overflow before the clamp. Three
    // nose-down steps take 1200 to 900.
    const int64_t reference = int64_t{fgm.current_vertcmd_vspeed} - 100 * int64_t{wheelSteps};
    fgm.current_vertcmd_vspeed = static_cast<int32_t>(std::clamp<int64_t>(reference, -4000, 4000));
  }
  if (event == kVs && fgm.current_vert_mode == kVsMode) {
    pitch_hold();
    fgm.pitch_cmd = pitch;
    consume();
  }

  // 25. Indicated airspeed; a wheel step is one knot.
  if (event == kIas && fgm.current_vert_mode != kIasMode) {
    fgm.current_vert_mode = kIasMode;
    fgm.ias_to_maintain = SaturatingCast<int32_t>(airspeed);
    fgm.current_vertcmd_pitch_dgr = fgm.pitch_cmd = pitch;
    consume();
  }
  if (fgm.current_vert_mode == kIasMode && wheelSteps != 0) {
    // Nose-down steps raise the target speed, the opposite sense to the vertical-speed reference,
    // because lowering the nose gains speed.
    const int64_t reference = int64_t{fgm.ias_to_maintain} + wheelSteps;
    fgm.ias_to_maintain = static_cast<int32_t>(std::clamp<int64_t>(reference, 50, 300));
  }
  if (event == kIas && fgm.current_vert_mode == kIasMode) {
    pitch_hold();
    consume();
  }

  // 26. Glideslope, captured from above -0.25 of full scale.
  const bool loc_approach = fgm.current_lat_mode == kNavMode && fgm.lat_submode == kSubAppr;
  if (fgm.vert_armed == 1 && fgm.current_vert_mode != kGs && loc_approach && localizer && source.gs_in_range != 0 &&
      source.gs_needle > -0.25) {
    // Called for its pitch reference; the mode it sets is replaced on the next line.
    pitch_hold();
    fgm.current_vert_mode = kGs;
    // Left armed, altitude select could take the module off the glideslope at step 21 on a later
    // call.
    fgm.ALTSEL_armed = 0;
    fgm.vert_armed = 0;
  }
  // The glideslope depends on the localizer approach: losing the lateral mode ends the vertical
  // one too, while losing the glideslope leaves the lateral mode alone.
  if (fgm.current_vert_mode == kGs && (!loc_approach || !localizer || source.gs_in_range == 0)) pitch_hold();
  if (fgm.current_vert_mode == kGs) fgm.vert_capture = std::fabs(source.gs_needle) > 0.25 ? 1 : 0;

  // 27-28. VNAV on the FMS path. The displays show its sub-mode, which
  // nothing sets, so VNAV is annunciated as path.
  if (fgm.vert_armed == 2 && fgm.current_vert_mode != kVnavMode && fgm.current_lat_mode == kLnav && fms_vertical &&
      source.gs_in_range != 0 && std::fabs(source.gs_needle) < 0.5) {
    pitch_hold();
    fgm.current_vert_mode = kVnavMode;
    fgm.vert_armed = 0;
  }
  if (event == kVnav && fgm.current_vert_mode == kVnavMode) {
    pitch_hold();
    consume();
  }
  if (fgm.current_vert_mode == kVnavMode &&
      (fgm.current_lat_mode != kLnav || !fms_vertical || source.gs_in_range == 0)) {
    pitch_hold();
  }
  if (fgm.current_vert_mode == kVnavMode) fgm.vert_capture = 1;

  // 29. Go-around: 10 degrees nose up, the autopilot off, the FMS told.
  if (std::atomic_ref<uint8_t>(d.inputs.GA_button).load() != 0) {
    fgm.current_vert_mode = kGoAround;
    fgm.current_vertcmd_pitch_dgr = -10.0;
    // Step 7 of UpdateAutopilot raises the disconnect warning for an autopilot it finds engaged,
    // so letting go here brings no warning.
    out.AP_engaged = 0;
    out.GA_pressed = 1;
  }
  // The wheel or a new engagement ends go-around, but while the button byte is still set the next
  // call selects it again.
  if (fgm.current_vert_mode == kGoAround && (wheelSteps != 0 || AutopilotEngaged())) pitch_hold();

  // 30. Neither axis runs without the other.
  if (fgm.current_vert_mode != kVertNone && fgm.current_lat_mode == kLatNone) fgm.current_lat_mode = kWingsLevel;
  // Pressing HDG with both axes off therefore also starts pitch hold at the present pitch. After
  // standby without the autopilot both are off and stay so.
  if (fgm.current_lat_mode != kLatNone && fgm.current_vert_mode == kVertNone) pitch_hold();

  // 31-32. Highlight a changed mode or capture flag for 220 passes.
  const bool lat_changed = fgm.prev_lat_mode != fgm.current_lat_mode;
  uint16_t& lat_timer = latHighlightTimer[i];
  if (lat_changed) {
    if (fgm.current_lat_mode != kLatNone) lat_timer = kHighlightPasses;
    // A direction forced for the old mode must not steer the new one. Heading select picks up the
    // bug's direction again on its next call.
    fgm.turn_direction = 0;
  }
  if (fgm.prev_lat_capture != fgm.lat_capture && fgm.current_lat_mode != kLatNone) lat_timer = kHighlightPasses;
  if (lat_timer > kHighlightPasses)
    lat_timer = kHighlightPasses;
  else if (lat_timer > 0)
    --lat_timer;
  fgm.lat_mode_highlight = lat_timer != 0 ? 1 : 0;
  if (lat_changed) fgm.last_lat_mode = fgm.current_lat_mode;
  // Updated after the comparisons above, so each change is seen once.
  fgm.prev_lat_mode = fgm.current_lat_mode;
  fgm.prev_lat_capture = fgm.lat_capture;

  const bool vert_changed = fgm.prev_vert_mode != fgm.current_vert_mode;
  uint16_t& vert_timer = vertHighlightTimer[i];
  if (vert_changed && fgm.current_vert_mode != kVertNone) vert_timer = kHighlightPasses;
  if (fgm.prev_vert_capture != fgm.vert_capture && fgm.current_vert_mode != kVertNone) vert_timer = kHighlightPasses;
  if (vert_timer > kHighlightPasses)
    vert_timer = kHighlightPasses;
  else if (vert_timer > 0)
    --vert_timer;
  fgm.vert_mode_highlight = vert_timer != 0 ? 1 : 0;
  if (vert_changed) fgm.last_vert_mode = fgm.current_vert_mode;
  fgm.prev_vert_mode = fgm.current_vert_mode;
  fgm.prev_vert_capture = fgm.vert_capture;

  // 33. The back course's receiver, for the displays.
  backCourseSource[i] = armed_with(kSubBc) || nav_active(kSubBc) ? source.slot_index : 0;

  // 34. Touch-control steering: the references follow the aircraft while the
  // pilot flies it.
  if (out.TCS_active != 0) {
    // The gap between 7 and 5 degrees stops the mode from flickering: at 6 degrees it stays as it
    // was. These changes come after the highlight step, so they are highlighted on the next call.
    if (fgm.current_lat_mode == kWingsLevel && std::fabs(bank) > 7.0)
      fgm.current_lat_mode = kRollHold;
    else if (fgm.current_lat_mode == kRollHold && std::fabs(bank) < 5.0)
      fgm.current_lat_mode = kWingsLevel;
    fgm.current_latcmd_bank_dgr = bank;
    fgm.hdg_target = heading;
    if (fgm.current_vert_mode == kGs) fgm.current_vert_mode = kPitchHold;
    switch (fgm.current_vert_mode) {
      // Each mode's own reference tracks the aircraft, so on release it holds the altitude,
      // vertical speed or airspeed the pilot has flown to.
      case kAltHold: fgm.alt_to_maintain = SaturatingCast<int32_t>(altitude); break;
      case kVsMode: fgm.current_vertcmd_vspeed = VsReference(vs); break;
      case kIasMode: fgm.ias_to_maintain = SaturatingCast<int32_t>(airspeed); break;
      default: fgm.current_vertcmd_pitch_dgr = pitch; break;
    }
  }
}

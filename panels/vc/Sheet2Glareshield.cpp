/*
 * Turns mouse events on the glareshield's warning, inhibit, shutoff and autopilot-cancel areas
 * into bytes in the system blocks. An area's handler receives the event flags, looks its block up
 * afresh through ModuleBlocks and skips the write when the block is null. The latching buttons run
 * through one table of bytes and texts, while the EGPWS buttons also keep a hold flag per side.
 * The latches share the sheet's single countdown, which a wheel step on a glideslope button sets
 * to 0. The three area lists at the end feed the sheet's mouse-area table.
 */
#include "panels/vc/Sheet2Glareshield.h"

#include "blocks/AFCSSystemData.h"
#include "blocks/CautionWarningSystemData.h"
#include "blocks/EGPWSSystemData.h"
#include "blocks/FireSystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/StallSystemData.h"
#include "framework/AtomicBytes.h"
#include "framework/ModuleContext.h"
#include "host/cockpit/CockpitVariables.h"
#include "panels/vc/ClickHandlers.h"
#include "panels/vc/Sheet2Gauge.h"
#include "platform/gauge/Gauge.h"

namespace {

// Both master cancels use the middle row. Each fire cancel gets the row of its own side as a
// template argument, because the handler's parameters have no place for it.
constexpr int kLeftCancelSoundRow = 14;
constexpr int kMiddleSoundRow = 15;
constexpr int kRightCancelSoundRow = 16;

constexpr uint32_t kCancelMask = 0xA0400000;  // both presses, move
constexpr uint32_t kButtonMask = 0xA04A6800;  // both presses and releases, wheel, move, leave
constexpr uint32_t kApCancelMask = 0x20420800;  // left press and release, move, leave

// Leave counts as a release: a button pressed and then dragged off its area may get no release
// event there and would otherwise stay held.
constexpr uint32_t kReleaseFlags = gauge::MOUSE_LEFTRELEASE | gauge::MOUSE_RIGHTRELEASE | gauge::MOUSE_LEAVE;
// Stored in the hold flag by a first-side press; the second side's entries pass 1 instead. Both
// are nonzero, which is what the glideslope wheel toggle tests.
constexpr uint8_t kHeldPress = 255;

// The cancels of the fire warning: a click presses, any event that is not a
// move clicks (a right press clicks without effect).
template <int kSoundRow>
bool FireWarningCancel(gauge::PixelPoint*, uint32_t flags) {
  if (FireSystemData* fire = ModuleBlocks().Fire_)
    PressButton(fire->controls.ENGINE_FIRE_WARN_RESET_SW, flags, kClickFlags, 255);
  // This stands outside the block test, so the click is requested even while there is no fire
  // block.
  if (!HasMove(flags)) RequestClickSound(kMicroSingleClickSound, kSoundRow);
  return false;
}

uint8_t* MasterWarningReset() {
  CautionWarningSystemData* cw = ModuleBlocks().CautionWarning_;
  return cw ? &cw->controls_.master_warning_reset_button : nullptr;
}
uint8_t* MasterCautionReset() {
  CautionWarningSystemData* cw = ModuleBlocks().CautionWarning_;
  return cw ? &cw->controls_.master_caution_reset_button : nullptr;
}

// Master warning and caution cancels act and click on a click only.
template <uint8_t* (*kReset)()>
bool MasterCancel(gauge::PixelPoint*, uint32_t flags) {
  // kCancelMask also delivers moves; without this test, merely pointing at the area would cancel
  // the warning.
  if (!IsClick(flags)) return false;
  // Only the press is recorded: kCancelMask delivers no releases, and nothing in this handler
  // returns the byte to 0.
  if (uint8_t* reset = kReset()) AtomicStore(*reset, 255);
  RequestClickSound(kMicroOnOffClickSound, kMiddleSoundRow);
  return false;
}

// The latching buttons: their byte (null while its block is not there) and
// the texts when selected and when normal.
struct LatchDef {
  uint8_t* (*byte)();
  const char* selected;
  const char* normal;
};
// The member pointer lets one null-checked lookup serve all the FCECU buttons. The result points
// into the block, so it is fetched for each event and not kept.
uint8_t* FcField(uint8_t FCECUGaugeDataType::*field) {
  FlightControlsSystemData* fc = ModuleBlocks().FlightControls_;
  return fc ? &(fc->FCECU.gaugedata.*field) : nullptr;
}
constexpr const char* kPusherOn = "STICK PUSHER SHUTOFF: SHUTOFF";
constexpr const char* kPusherOff = "STICK PUSHER SHUTOFF: NORMAL";
constexpr const char* kTrimOn = "ELEVATOR TRIM SHUTOFF: SHUTOFF";
constexpr const char* kTrimOff = "ELEVATOR TRIM SHUTOFF: NORMAL";
constexpr const char* kTerrainOn = "GPWS TERRAIN WARNING INHIBIT: INHIBIT";
constexpr const char* kTerrainOff = "GPWS TERRAIN WARNING INHIBIT: NORMAL";
// The row order must follow the enum below, whose values are the template arguments of
// LatchButton; no check ties the two together. Buttons that exist twice have a byte each but share
// their texts.
const LatchDef kLatches[] = {
    {[]() -> uint8_t* { auto* s = ModuleBlocks().Stall_; return s ? &s->StickPusherOFFSwitch1 : nullptr; },
     kPusherOn, kPusherOff},
    {[]() -> uint8_t* { auto* s = ModuleBlocks().Stall_; return s ? &s->StickPusherOFFSwitch2 : nullptr; },
     kPusherOn, kPusherOff},
    {[] { return FcField(&FCECUGaugeDataType::elev_trim_shutoff1_cmd); }, kTrimOn,
     kTrimOff},
    {[] { return FcField(&FCECUGaugeDataType::elev_trim_shutoff2_cmd); }, kTrimOn,
     kTrimOff},
    {[]() -> uint8_t* { auto* e = ModuleBlocks().EGPWS_; return e ? &e->GPWS_terrain_inhibit_sw_L : nullptr; },
     kTerrainOn, kTerrainOff},
    {[]() -> uint8_t* { auto* e = ModuleBlocks().EGPWS_; return e ? &e->GPWS_terrain_inhibit_sw_R : nullptr; },
     kTerrainOn, kTerrainOff},
    {[] { return FcField(&FCECUGaugeDataType::rudder_L_PCU_shutoff_button); },
     "LOWER RUDDER POWER SHUTOFF: SHUTOFF", "LOWER RUDDER POWER SHUTOFF: NORMAL"},
    {[] { return FcField(&FCECUGaugeDataType::spoiler_1_shutoff_button); },
     "INBOARD ROLL SPOILERS POWER SHUTOFF: SHUTOFF", "INBOARD ROLL SPOILERS POWER SHUTOFF: NORMAL"},
    {[] { return FcField(&FCECUGaugeDataType::spoiler_2_shutoff_button); },
     "OUTBOARD ROLL SPOILERS POWER SHUTOFF: SHUTOFF", "OUTBOARD ROLL SPOILERS POWER SHUTOFF: NORMAL"},
    {[] { return FcField(&FCECUGaugeDataType::rudder_H_PCU_shutoff_button); },
     "UPPER RUDDER POWER SHUTOFF: SHUTOFF", "UPPER RUDDER POWER SHUTOFF: NORMAL"},
};
// Indexes into kLatches: kTrim2 is 3 and so picks the fourth row, elev_trim_shutoff2_cmd.
enum {
  kPusher1, kPusher2, kTrim1, kTrim2, kTerrain1, kTerrain2, kLowerRudder, kInboardSpoilers, kOutboardSpoilers,
  kUpperRudder
};

template <int kLatch>
bool LatchButton(gauge::PixelPoint*, uint32_t flags) {
  const LatchDef& d = kLatches[kLatch];
  if (uint8_t* byte = d.byte()) {
    // The latch runs before the text is chosen, so the tooltip describes the state after this
    // event.
    LatchWithHold(*byte, VCSheet2LatchHoldCountdown, flags, kVCSheet2LatchHold, kReleaseFlags, true);
    SetTooltip(*byte != 0 ? d.selected : d.normal);
  }
  return false;
}

// The EGPWS test buttons: held while pressed. The first side's count runs
// out after 254 visibility steps and ends the test; the second's never does.
template <GpwsButton kButton, uint8_t kPressValue>
bool EgpwsTest(gauge::PixelPoint*, uint32_t flags) {
  EGPWSSystemData* egpws = ModuleBlocks().EGPWS_;
  // Each side has its own hold flag, but both sides write the same request byte in the block. The
  // flag follows the mouse even while the block is null.
  uint8_t& held = GpwsButtonHoldFlags[kButton];
  if (flags & kPressFlags) {
    held = kPressValue;
    if (egpws) AtomicStore(egpws->GPWS_test_button_pressed, 255);
  } else if (flags & kReleaseFlags) {
    held = 0;
    if (egpws) AtomicStore(egpws->GPWS_test_button_pressed, 0);
  }
  return false;
}

// The glideslope-inhibit buttons: a wheel step toggles the button (and asks
// for the inhibit when it turned on), a press holds it; the request stays
// for the EGPWS system to take.
template <GpwsButton kButton, uint8_t kPressValue>
bool GlideslopeInhibit(gauge::PixelPoint*, uint32_t flags) {
  EGPWSSystemData* egpws = ModuleBlocks().EGPWS_;
  uint8_t& held = GpwsButtonHoldFlags[kButton];
  if (flags & kWheelFlags) {
    // Any nonzero hold counts as on. After a first-side press has left 255 here, a wheel step
    // gives 0 and requests nothing; the next step gives 1 and sends the request.
    held = held == 0 ? 1 : 0;
    if (held != 0 && egpws) AtomicStore(egpws->GPWS_GS_cancel_button_pressed, 255);
    // The countdown belongs to the whole sheet, so a wheel step clears it for the latching buttons
    // too, whichever way the toggle went.
    VCSheet2LatchHoldCountdown = 0;
  }
  if (flags & kPressFlags) {
    held = kPressValue;
    if (egpws) AtomicStore(egpws->GPWS_GS_cancel_button_pressed, 255);
  } else if (flags & kReleaseFlags) {
    held = 0;
  }
  return false;
}

// Both autopilot-cancel areas: held while pressed.
bool AutopilotCancel(gauge::PixelPoint*, uint32_t flags) {
  // The release set names only the left release and leave, in line with kApCancelMask, which
  // delivers no right-button events.
  if (AFCSSystemData* afcs = ModuleBlocks().AFCS_)
    MomentaryButton(afcs->inputs.AP_disengage, flags, kClickFlags, gauge::MOUSE_LEFTRELEASE | gauge::MOUSE_LEAVE, 1);
  return false;
}

constexpr const char* kEgpwsTest = "EGPWS TEST";
constexpr const char* kGsInhibit = "EGPWS GLIDESLOPE WARNING INHIBIT";
constexpr const char* kFireCancel = "CANCEL FIRE WARNING";

// Eight controls at four rows each fill table rows 1 to 32, so adding or removing one shifts all
// later rows. Entries whose text depends on state pass TooltipBuffer, which their handler
// rewrites; the others pass a constant.
constexpr MouseAreaEntry kFirstAreas[] = {
    {{5, 74, 83, 28}, kFireCancel, kCancelMask, FireWarningCancel<kLeftCancelSoundRow>},
    {{48, 106, 36, 36}, TooltipBuffer, kButtonMask, LatchButton<kPusher1>},
    {{158, 96, 36, 36}, TooltipBuffer, kButtonMask, LatchButton<kTrim1>},
    {{200, 97, 36, 36}, kEgpwsTest, kButtonMask, EgpwsTest<kGpwsTest1, kHeldPress>},
    {{241, 97, 36, 36}, kGsInhibit, kButtonMask, GlideslopeInhibit<kGpwsGsCancel1, kHeldPress>},
    {{324, 97, 36, 36}, TooltipBuffer, kButtonMask, LatchButton<kTerrain1>},
    {{144, 138, 96, 31}, "CANCEL MASTER WARNING", kCancelMask, MasterCancel<MasterWarningReset>},
    {{104, 431, 97, 30}, "CANCEL MASTER CAUTION", kCancelMask, MasterCancel<MasterCautionReset>},
};

// Ten controls at four rows each, rows 117 to 156.
constexpr MouseAreaEntry kSecondAreas[] = {
    {{336, 330, 38, 34}, TooltipBuffer, kButtonMask, LatchButton<kLowerRudder>},
    {{378, 330, 38, 28}, TooltipBuffer, kButtonMask, LatchButton<kInboardSpoilers>},
    {{336, 372, 38, 28}, TooltipBuffer, kButtonMask, LatchButton<kOutboardSpoilers>},
    {{378, 372, 38, 28}, TooltipBuffer, kButtonMask, LatchButton<kUpperRudder>},
    {{346, 172, 37, 36}, kEgpwsTest, kButtonMask, EgpwsTest<kGpwsTest2, 1>},
    {{346, 212, 37, 36}, kGsInhibit, kButtonMask, GlideslopeInhibit<kGpwsGsCancel2, 1>},
    {{346, 252, 37, 36}, TooltipBuffer, kButtonMask, LatchButton<kTerrain2>},
    {{366, 4, 38, 36}, TooltipBuffer, kButtonMask, LatchButton<kPusher2>},
    {{326, 5, 37, 36}, TooltipBuffer, kButtonMask, LatchButton<kTrim2>},
    {{207, 413, 83, 28}, kFireCancel, kCancelMask, FireWarningCancel<kRightCancelSoundRow>},
};

constexpr const char* kApCancel = "AP CANCEL. NOTE: IN THE REAL PLANE IT IS LOCATED ON THE YOKE";
// Two places for one control: both areas drive the same AP_disengage byte.
constexpr MouseAreaEntry kApCancelAreas[] = {
    {{304, 254, 39, 32}, kApCancel, kApCancelMask, AutopilotCancel},
    {{280, 99, 39, 32}, kApCancel, kApCancelMask, AutopilotCancel},
};

}  // namespace

// The spans view constexpr arrays, which are ready before any dynamic initialiser runs. The
// mouse-area table relies on that, as it is filled while the module loads.
std::span<const MouseAreaEntry> VCSheet2GlareshieldFirstAreas() { return kFirstAreas; }
std::span<const MouseAreaEntry> VCSheet2GlareshieldSecondAreas() { return kSecondAreas; }
std::span<const MouseAreaEntry> VCSheet2AutopilotCancelAreas() { return kApCancelAreas; }

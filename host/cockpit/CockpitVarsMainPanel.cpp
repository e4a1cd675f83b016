// Main-panel group: the knobs, switches and levers of both main instrument
// panels. The speed-bug, QNH and minimums knobs are turned by the module's own
// click handlers; this group only animates them.
#include <array>

#include "blocks/AFCSSystemData.h"
#include "blocks/AntiiceSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/EGPWSSystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "host/cockpit/CockpitVariables.h"
#include "host/cockpit/CockpitVarsCore.h"

namespace {

// Registration order; the knob names of both sides are registered a second
// time and the host answers with the same ids.
constexpr std::array<const char*, 23> kNames = {
    "MAIN_INDX1_SPDBUG_KNOB_ANGLE", "MAIN_INDX1_QNH_KNOB_ANGLE", "MAIN_INDX1_DH_KNOB_ANGLE", "MAIN_INDX1_DH_MDA_SW",
    "MAIN_INDX2_SPDBUG_KNOB_ANGLE", "MAIN_INDX2_QNH_KNOB_ANGLE", "MAIN_INDX2_DH_KNOB_ANGLE",
    "MAIN_INDX1_SPDBUG_KNOB_ANGLE", "MAIN_INDX1_QNH_KNOB_ANGLE", "MAIN_INDX1_DH_KNOB_ANGLE",
    "MAIN_INDX2_DH_MDA_SW", "MAIN_STBY_QNH_KNOB_ANGLE", "MAIN_GEAR_HANDLE_POS", "MAIN_GEAR_LOCK_POS",
    "MAIN_GEAR_HORN_SW", "MAIN_GPWS_FLAP_SLCTR_POS",
    "MAIN_INDX2_SPDBUG_KNOB_ANGLE", "MAIN_INDX2_QNH_KNOB_ANGLE", "MAIN_INDX2_DH_KNOB_ANGLE",
    "MAIN_ALTERNATE_STATIC_POS", "R715_AP_DISENGAGE_KNOB", "R715_LEVER_ANTIMIST", "R715_HUD_BRIGHTNESS"};

// Indices of the first registration of each name.
enum Var {
  kCptSpdBug = 0, kCptQnh = 1, kCptDh = 2, kCptDhMda = 3, kFoSpdBug = 4, kFoQnh = 5, kFoDh = 6,
  kFoDhMda = 10, kGearHandle = 12, kGearLock = 13, kGearHorn = 14, kGpwsFlap = 15,
  kApDisengage = 20, kAntimist = 21,
};

int32_t g_ids[kNames.size()];
VarGroup g_group{kNames, g_ids};
ChangeDetectorSlots<512> g_detect;
// Runs down once per pass after a gear-handle change: the lock shows pulled
// for the handle's travel and drops back on the last pass.
uint16_t g_gear_lock_timer = 0;

template <MainPanelKnob knob>
OutRow KnobRow(int var, uint16_t click = 0, const ClickPosition* where = nullptr) {
  return OutRow{var, [](const Blocks&) -> int64_t { return MainPanelKnobCounters[knob]; },
                [](const Blocks&) -> std::optional<double> { return MainPanelKnobCounters[knob] % 100; }, click,
                where};
}

constexpr Position kGpwsFlapPositions[] = {{0, 2}, {1, 1}, {2, 0}};

void GearHandleStep(GroupPass& pass, const Blocks& b) {
  const uint8_t handle = b.FlightControls_->sensors.GearHandlePos;
  if (!pass.detect.OnByte(handle)) return;
  pass.Set(kGearHandle, handle);
  g_gear_lock_timer = 20;
}

void GearLockStep(GroupPass& pass, const Blocks&) {
  if (g_gear_lock_timer > 1) pass.Set(kGearLock, 1.0);
  if (g_gear_lock_timer == 1) pass.Set(kGearLock, 0.0);
  if (g_gear_lock_timer != 0) --g_gear_lock_timer;
}

// A push: taken whenever the host shows it and answered by returning the knob
// at once; the autopilot clears its own input.
void ApDisengageStep(GroupPass& pass, const Blocks& b) {
  if (pass.Get(kApDisengage) == 0.0) return;
  b.AFCS_->inputs.AP_disengage = 1;
  pass.Set(kApDisengage, 0.0);
  RequestClickSound(3, click_at::C);
}

const Step kSteps[] = {
    KnobRow<kCptSpeedBugKnob>(kCptSpdBug),
    KnobRow<kFoSpeedBugKnob>(kFoSpdBug),
    KnobRow<kCptQnhKnob>(kCptQnh, 5, &click_at::A),
    KnobRow<kFoQnhKnob>(kFoQnh, 5, &click_at::B),
    KnobRow<kCptDhKnob>(kCptDh),
    KnobRow<kFoDhKnob>(kFoDh),
    SwitchRow{kCptDhMda, [](const Blocks& b) { return &b.EFISdata_->minimumsMode_L; }, 4, &click_at::A},
    SwitchRow{kFoDhMda, [](const Blocks& b) { return &b.EFISdata_->minimumsMode_R; }, 4, &click_at::B},
    CustomStep{GearHandleStep},
    CustomStep{GearLockStep},
    OutRow{kGearHorn, [](const Blocks& b) -> int64_t { return b.FlightControls_->sensors.GearWarnSwitch; },
           [](const Blocks& b) -> std::optional<double> {
             switch (b.FlightControls_->sensors.GearWarnSwitch) {
               case 0: return 0.0;
               case 1: return 1.0;
               case 2: return -1.0;
               default: return std::nullopt;
             }
           }},
    SwitchRow{kGpwsFlap, [](const Blocks& b) { return &b.EGPWS_->GPWS_flaps_selector; }, 6, &click_at::C,
              ClickRule::Whenever, 0, 2, kGpwsFlapPositions},
    CustomStep{ApDisengageStep},
    // A lever position with no stated range: the whole byte.
    SwitchRow{kAntimist, [](const Blocks& b) { return &b.Antiice_->controls.plt_wdo_demist_lever; }, 0, nullptr,
              ClickRule::HostBranch, 0, 255},
};

}  // namespace

void RegisterMainPanelVars() { RegisterGroup(g_group); }

void SyncMainPanelVars() {
  const Blocks& b = ModuleBlocks();
  if (!g_group.registered || !b.EFISdata_ || !b.FlightControls_ || !b.EGPWS_ || !b.AFCS_ || !b.Antiice_) return;
  g_detect.StartPass();
  GroupPass pass{g_detect, g_ids, false};
  RunSteps(pass, b, kSteps);
}

void ReleaseMainPanelVars() { g_group.registered = false; }

void ResetMainPanelVarsState() {
  g_detect.Clear();
  g_detect.StartPass();
  g_gear_lock_timer = 0;
  for (int i = 0; i < 6; ++i) MainPanelKnobCounters[i] = kMainPanelKnobInitialCounts[i];
}

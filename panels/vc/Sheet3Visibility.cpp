#include "panels/vc/Sheet3Visibility.h"

#include "blocks/AHRSSystemData.h"
#include "blocks/AudioSystemData.h"
#include "blocks/CautionWarningSystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/FuelSystemData.h"
#include "blocks/HGSSystemData.h"
#include "blocks/PCUSystemData.h"
#include "display/ChangeDetector.h"
#include "framework/AtomicBytes.h"
#include "framework/ModuleContext.h"
#include "host/cockpit/CockpitVariables.h"
#include "host/gauges/DisplayGauges.h"
#include "host/gauges/layer/PanelLighting.h"
#include "panels/vc/Sheet3Gauge.h"
#include "panels/vc/SheetFrame.h"
#include "platform/gauge/Gauge.h"

namespace {

// Stored in every grid state when the brightness changes: no light byte the
// pass compares with it at the next pass is taken as already applied.
constexpr uint8_t kGridForceState = 77;

// In the order of the pass (one detector slot each). Both sets of PA, CALL
// and EMER lamps follow the same three bytes.
const SheetLampRow kLamps[kVCSheet3LampCount] = {
    SHEET_LAMP(53, Audio_, audioPASystem.light_PA),
    SHEET_LAMP(54, Audio_, audioPASystem.light_CALL),
    SHEET_LAMP(55, Audio_, audioPASystem.light_EMER),
    SHEET_LAMP(56, Audio_, audioPASystem.light_PA),
    SHEET_LAMP(57, Audio_, audioPASystem.light_CALL),
    SHEET_LAMP(58, Audio_, audioPASystem.light_EMER),
    SHEET_LAMP(71, FlightControls_, out.gearL_alt_ind),
    SHEET_LAMP(72, FlightControls_, out.gearC_alt_ind),
    SHEET_LAMP(73, FlightControls_, out.gearR_alt_ind),
    SHEET_LAMP(59, PCU_, AutofeatherSelectLight),
    SHEET_LAMP(60, PCU_, PCUs[0].auxFeatherPumpLight),
    SHEET_LAMP(61, PCU_, PCUs[1].auxFeatherPumpLight),
    SHEET_LAMP(62, Fuel_, systems[0].AuxFuelPumplight),
    SHEET_LAMP(63, Fuel_, systems[1].AuxFuelPumplight),
    SHEET_LAMP(49, AHRS_, AHRS[0].outputs.DGIndicator),
    SHEET_LAMP(48, AHRS_, AHRS[0].outputs.slaveIndicator),
    SHEET_LAMP(46, AHRS_, AHRS[0].outputs.basicIndicator),
    SHEET_LAMP(51, AHRS_, AHRS[0].outputs.alignIndicator),
    SHEET_LAMP(50, AHRS_, AHRS[1].outputs.DGIndicator),
    SHEET_LAMP(47, AHRS_, AHRS[1].outputs.slaveIndicator),
    SHEET_LAMP(45, AHRS_, AHRS[1].outputs.basicIndicator),
    SHEET_LAMP(52, AHRS_, AHRS[1].outputs.alignIndicator),
    SHEET_LAMP(41, HGS_, HUDOutput.panelLamps[3]),  // TEST key
    SHEET_LAMP(42, HGS_, HUDOutput.panelLamps[2]),  // CLR key
    SHEET_LAMP(43, HGS_, HUDOutput.panelLamps[1]),  // GS key
    SHEET_LAMP(44, HGS_, HUDOutput.panelLamps[0]),  // RWY key
    SHEET_LAMP(64, HGS_, HUDOutput.panelLamps[4]),  // FAULT annunciator
};

// Grid position k shows light 97 - k. A changed lamp is hidden first and
// shown again while lit, so that a lamp going from one lit value to another
// is applied afresh.
void UpdateGrid(gauge::ElementHeader* first) {
  const CautionWarningSystemData* cw = ModuleBlocks().CautionWarning_;
  for (int k = 0; k < kVCSheet3GridCount; ++k) {
    const uint8_t s = cw ? AtomicLoad(cw->outs_.light_outputs[kVCSheet3GridCount - 1 - k]) : 0;
    if (s == VCSheet3GridStates[k]) continue;
    const int32_t element = kVCSheet3FirstGridElement + k;
    SetGaugeElementFlags(first, element, gauge::IMAGE_HIDDEN);
    if (s != 0) ClearGaugeElementFlags(first, element, gauge::IMAGE_HIDDEN);
    VCSheet3GridStates[k] = s;
  }
  if (PanelBrightnessLevel != CautionGridLastLevel) {
    for (uint8_t& state : VCSheet3GridStates) state = kGridForceState;
    CautionGridLastLevel = PanelBrightnessLevel;
  }
}

}  // namespace

uint8_t CautionGridLastLevel = 128;
LatchHoldCountdown Sheet3PushButtonLatch = 0;

void UpdateVCSheet3Elements(gauge::ElementHeader* first) {
  Sheet3ChangeDetector.StartPass();
  UpdateGrid(first);
  UpdateSheetLamps(Sheet3ChangeDetector, first, kLamps);
  // The latch only counts down: the release rule of the push-buttons ends a
  // long press, so the pass switches no button off.
  CountDownLatchHold(Sheet3PushButtonLatch);
  for (uint8_t& held : RatingButtonHeld) CountDownLatchHold(held);
}

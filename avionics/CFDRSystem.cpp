#include "avionics/CFDRSystem.h"

#include "blocks/ElectricalSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/PSEUSystemData.h"
#include "framework/AtomicBytes.h"

namespace {

constexpr uint8_t kRecorderLoad = 2;
// The recorders run only with engine oil pressure; below it on the ground
// with the beacon off the recorder is not recording.
constexpr double kEngineRunningOil_psi = 44.0;
constexpr uint16_t kCvrTestPasses = 4;
constexpr uint8_t kEltArm = 0, kEltTest = 1, kEltOn = 2;
constexpr uint8_t kIndicatorLit = 128;
constexpr double kCrashAcceleration_fps2 = -225.0;
// Transmitting: lit on 2 passes of 17. Test: dark 11 passes, lit 16, then dark.
constexpr uint16_t kFlashPeriodLast = 16;
constexpr uint16_t kFlashLitFrom = 15;
constexpr uint16_t kTestLitFrom = 12, kTestLitTo = 27, kTestEnd = 28;

// Cockpit buttons are written on the host thread.

}  // namespace

CFDRSystem::CFDRSystem(CProp* registry)
    : BlockSystem(registry, 32),
      electricsData_(GetElectricalSystemData(registry)),
      PSEU_(GetPSEUSystemData(registry)),
      fdeData_(GetFDESystemData(registry)),
      FADEC_(GetFADECSystemData(registry)) {
  constructed = 1;
}

void CFDRSystem::Update() {
  if (!block_ || !electricsData_ || !PSEU_ || !fdeData_ || !FADEC_) return;
  UpdateFDR();
  UpdateCVR();
  UpdateELT();
}

void CFDRSystem::UpdateFDR() {
  FDRSystemData& d = *block_;
  electricsCBType& cb = electricsData_->CBs.Avionics[3][6];
  d.FDR_power = cb.powered;
  cb.load = kRecorderLoad;
  if (d.FDR_power == 0 || electricsData_->control.acol_light_sw != 0) {
    d.CL_FDR = 0;
    return;
  }
  const bool engines_stopped = FADEC_->FADEC_engines[0].sensors.oil_press < kEngineRunningOil_psi &&
                               FADEC_->FADEC_engines[1].sensors.oil_press < kEngineRunningOil_psi;
  d.CL_FDR = engines_stopped && d.FDR_test_button_pressed == 0 && PSEU_->outputs.WOW != 0 ? 1 : 0;
}

void CFDRSystem::UpdateCVR() {
  FDRSystemData& d = *block_;
  electricsCBType& cb = electricsData_->CBs.Avionics[4][6];
  d.CVR_power = cb.powered;
  cb.load = kRecorderLoad;
  if (d.CVR_power == 0) {
    // A press without power is discarded, not kept for later.
    AtomicTake(d.CVR_erase_button_pressed);
    AtomicTake(d.CVR_test_button_pressed);
    return;
  }
  d.CVR_status_led = 0;
  if (AtomicTake(d.CVR_test_button_pressed) != 0) cvr_test_timer_ = kCvrTestPasses;
  if (cvr_test_timer_ > kCvrTestPasses + 1) cvr_test_timer_ = 0;
  if (cvr_test_timer_ > 0) --cvr_test_timer_;
  if (cvr_test_timer_ != 0 || electricsData_->out.adv_test != 0) d.CVR_status_led = electricsData_->out.advcau_bright;
}

void CFDRSystem::UpdateELT() {
  FDRSystemData& d = *block_;
  if (fdeData_->position.ax_fps2 < kCrashAcceleration_fps2) d.ELT_triggered = 1;
  d.ELT_test_indicator = 0;
  const uint8_t sw = d.ELT_switch;
  d.ELT_transmitting = sw == kEltOn || (sw == kEltArm && d.ELT_triggered) ? 1 : 0;
  if (d.ELT_transmitting) {
    if (elt_flash_counter_ > kFlashPeriodLast) elt_flash_counter_ = 0;
    if (elt_flash_counter_ >= kFlashLitFrom) d.ELT_test_indicator = kIndicatorLit;
    ++elt_flash_counter_;
  } else {
    elt_flash_counter_ = 0;
  }
  if (sw == kEltTest) {
    if (elt_test_counter_ < kTestEnd) ++elt_test_counter_;
    if (elt_test_counter_ >= kTestLitFrom && elt_test_counter_ <= kTestLitTo) d.ELT_test_indicator = kIndicatorLit;
    d.ELT_triggered = 0;
  } else {
    elt_test_counter_ = 0;
  }
}

#pragma once
#include <cstdint>

#include "blocks/CautionWarningSystemData.h"

// What one panel update needs besides the block.
struct CautionPanelInputs {
  bool is_powered = false;    // either panel breaker is powered
  bool is_lamp_test = false;  // lights test switch at TEST
  uint8_t brightness = 0;     // advisory-light brightness of a steady light
  bool is_advisory_test = false;
};

// The panel's own state outside the block.
struct CautionPanelState {
  uint32_t update_counter = 0;
  uint8_t lamp_test_chime_latch = 0;
  uint16_t caution_hold_count = 0;
  uint16_t warning_hold_count = 0;
};

// Breaker load of each panel breaker for a lit count: up to 32 with all lights lit.
uint8_t CautionPanelLoad(uint8_t lit_count);

// One update after the condition bytes were written: debounce, light states,
// master latches with their sums and chimes, the reset-button holds, the light
// outputs and the lamp test.
void StepCautionPanel(CautionWarningSystemData& d, CautionPanelState& state, const CautionPanelInputs& in);

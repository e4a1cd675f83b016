#include "avionics/CautionWarningPanel.h"

#include <algorithm>

namespace {

constexpr int kLights = CautionWarningSystemData::kLightCount;
constexpr int kFirstWarning = 84;
// FUELING ON is a caution light but does not call the crew's attention.
constexpr int kFuelingOn = 83;
constexpr int kOilPressureColumns[2] = {6, 9};
constexpr int kColumns = 14;
constexpr uint8_t kOff = 0, kFlashing = 1, kSteady = 2;
// A press is seen in this many updates and then released.
constexpr uint16_t kButtonHoldUpdates = 4;

void Debounce(uint8_t& counter, uint8_t condition) {
  counter = condition ? static_cast<uint8_t>(std::min(counter + 1, 255)) : 0;
}

// The roll spoilers' ground cautions (ROLL SPLR INBD GND, OUTBD GND) watch
// panels that take about a second to run out when the ground spoilers
// deploy (past 0.6 of their travel after 0.6 s): they light only once a
// panel has had that time, 9 updates of 16 passes (1.15 s), so that a
// normal deployment flashes nothing. Every other light shows from its
// condition's second update.
constexpr int kRollSpoilerGroundLights[] = {10, 11};
constexpr uint8_t kRollSpoilerRunOutUpdates = 8;

bool IsConfirmed(const CautionWarningSystemData& d, int light) {
  uint8_t updates = 1;
  for (const int l : kRollSpoilerGroundLights)
    if (l == light) updates = kRollSpoilerRunOutUpdates;
  return d.debounce_counters[light] > updates;
}

// Which lights count toward a master sum: a light lit for two updates adds
// (index + 3), so a set that grows or shrinks changes the sum.
uint32_t LitSum(const CautionWarningSystemData& d, int first, int end) {
  uint32_t sum = 0;
  for (int i = first; i < end; ++i)
    if (IsConfirmed(d, i)) sum += static_cast<uint32_t>(i + 3);
  return sum;
}

// A master light's fields, copied out of the packed block (its 32-bit sums
// are not aligned) and back.
struct MasterFields {
  uint32_t sum;
  uint32_t previous_sum;
  uint32_t baseline;
  uint8_t active;
  uint8_t chime;
  uint8_t light;
  uint8_t button;
};

// Returns true when the reset button acted.
bool StepMaster(MasterFields& m, uint32_t new_sum, bool is_powered) {
  if (!is_powered) {
    m.chime = 0;
    m.active = 0;
    m.light = 0;
    m.baseline = 0;
    return false;
  }
  if (new_sum > m.sum) {
    // A chime only for a set larger than both the last and the last powered
    // one, so power coming back over the same lights stays silent.
    if (new_sum > m.previous_sum && m.active == 0) m.chime = 1;
    m.active = 1;
    m.baseline = m.sum;
  } else if (new_sum == 0) {
    m.active = 0;
  }
  m.previous_sum = new_sum;
  m.sum = new_sum;
  // The lights that started the master light have gone out again.
  if (m.active == 1 && m.baseline == new_sum) {
    m.baseline = 0;
    m.active = 0;
  }
  if (m.button != 0) {
    m.sum = new_sum;
    m.active = 0;
    m.baseline = 0;
    return true;
  }
  return false;
}

void HoldButton(uint8_t& button, uint16_t& hold_count) {
  if (button == 0) return;
  if (hold_count == 0) {
    hold_count = kButtonHoldUpdates;
  } else if (--hold_count == 0) {
    button = 0;
  }
}

}  // namespace

uint8_t CautionPanelLoad(uint8_t lit_count) {
  const double share = std::min(static_cast<double>(lit_count) / kLights, 1.0);
  return static_cast<uint8_t>(share * 32.0);
}

void StepCautionPanel(CautionWarningSystemData& d, CautionPanelState& state, const CautionPanelInputs& in) {
  CautionWarning_OutputsDataType& out = d.outs_;
  ++state.update_counter;
  d.blink_phase = static_cast<uint8_t>(state.update_counter & 1);
  const bool powered = in.is_powered;
  if (!powered) {
    d.caution_sum = 0;
    d.warning_sum = 0;
  }

  for (int i = 0; i < kFirstWarning; ++i) {
    Debounce(d.debounce_counters[i], d.ins_.Light(i));
    d.light_states[i] = powered && IsConfirmed(d, i) ? kSteady : kOff;
  }
  const uint32_t caution_sum = LitSum(d, 0, kFuelingOn);
  MasterFields caution{d.caution_sum,          d.previous_caution_sum,           d.caution_baseline,
                       out.master_caution_active, out.caution_chime_request, out.master_caution_light_blinking,
                       d.controls_.master_caution_reset_button};
  StepMaster(caution, caution_sum, powered);
  d.caution_sum = caution.sum;
  d.previous_caution_sum = caution.previous_sum;
  d.caution_baseline = caution.baseline;
  out.master_caution_active = caution.active;
  out.caution_chime_request = caution.chime;
  out.master_caution_light_blinking = out.master_caution_active == 1 && d.blink_phase == 1 ? 1 : 0;
  HoldButton(d.controls_.master_caution_reset_button, state.caution_hold_count);

  for (int i = kFirstWarning; i < kLights; ++i) {
    Debounce(d.debounce_counters[i], d.ins_.Light(i));
    if (d.debounce_counters[i] > 1 && d.light_states[i] == kOff) d.light_states[i] = kFlashing;
    if (d.debounce_counters[i] == 0 || !powered) d.light_states[i] = kOff;
  }
  const uint32_t warning_sum = LitSum(d, kFirstWarning, kLights);
  MasterFields warning{d.warning_sum,          d.previous_warning_sum,           d.warning_baseline,
                       out.master_warning_active, out.warning_chime_request, out.master_warning_light_blinking,
                       d.controls_.master_warning_reset_button};
  const bool warning_reset = StepMaster(warning, warning_sum, powered);
  d.warning_sum = warning.sum;
  d.previous_warning_sum = warning.previous_sum;
  d.warning_baseline = warning.baseline;
  out.master_warning_active = warning.active;
  out.warning_chime_request = warning.chime;
  // Acknowledged warnings stop flashing.
  if (warning_reset)
    for (int i = kFirstWarning; i < kLights; ++i)
      if (d.light_states[i] == kFlashing) d.light_states[i] = kSteady;
  out.master_warning_light_blinking = out.master_warning_active == 1 && d.blink_phase == 1 ? 1 : 0;
  HoldButton(d.controls_.master_warning_reset_button, state.warning_hold_count);

  d.lit_count = 0;
  for (int i = 0; i < kLights; ++i) {
    uint8_t value = 0;
    if (powered) {
      if (d.light_states[i] == kFlashing) value = d.blink_phase;
      if (d.light_states[i] == kSteady) value = in.brightness;
    }
    out.light_outputs[i] = value;
    if (value != 0) ++d.lit_count;
  }

  if (in.is_lamp_test) {
    if (powered) {
      for (uint8_t& value : out.light_outputs) value = in.brightness;
      for (int column = 0; column < kColumns; ++column) {
        uint8_t& value = out.light_outputs[kFirstWarning + column];
        const bool is_oil = column == kOilPressureColumns[0] || column == kOilPressureColumns[1];
        value = is_oil || (value != 0 && d.blink_phase == 1) ? 1 : 0;
      }
      out.master_caution_active = 1;
      out.master_warning_active = 1;
      // One warning chime per test, however long the switch is held.
      if (state.lamp_test_chime_latch == 0) {
        out.warning_chime_request = 1;
        state.lamp_test_chime_latch = 1;
      }
    }
  } else {
    state.lamp_test_chime_latch = 0;
  }

  const bool advisory_flash = in.is_advisory_test && d.blink_phase == 1;
  out.master_caution_light_blinking = out.master_caution_light_blinking != 0 || advisory_flash ? in.brightness : 0;
  out.master_warning_light_blinking = out.master_warning_light_blinking != 0 || advisory_flash ? in.brightness : 0;
}

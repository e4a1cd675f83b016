#pragma once
// The two-dimensional overhead panel: batteries and generators, ice, fire and
// stall protection, lights, the APU buttons, engine start, pressurisation,
// bleed air and packs, and the signs. Its 78 click areas write the input
// fields of the system blocks (the owners act on their next pass) and a small
// control state that only the panel keeps; OhdPanelIndications.cpp shows
// them. Host thread only.
#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/gauge/Gauge.h"

extern gauge::GaugeHeader OhdPanel_gauge;

inline constexpr int kOhdPanelClickAreas = 78;
inline constexpr int32_t kOhdPanelDefaultWidth = 1680;

// The handler and event mask of click row `row` (1 to 78); null and 0 outside.
gauge::MouseCallback OhdPanelHandler(int row);
uint32_t OhdPanelEventMask(int row);
// The panel's mouse-area table: the parent, rows 1 to 78, end of parent, end.
const gauge::MouseRect* OhdPanelMouseTable();
inline constexpr size_t kOhdPanelMouseRows = kOhdPanelClickAreas + 3;
extern std::array<gauge::MouseRect, kOhdPanelMouseRows> OhdPanelMouseRows;

// The seven hold counters, in this order.
enum OhdHoldCounter : int {
  kOhdHoldIntake1 = 0,
  kOhdHoldIntake2,
  kOhdHoldApuPower,
  kOhdHoldApuGenerator,
  kOhdHoldApuBleedAir,
  kOhdHoldApuStarter,
  kOhdHoldStartButton,
  kOhdHoldCounters
};

// What the panel keeps of its own, module-wide from load to unload (a
// pre-kill and re-install keep it, as they keep the block fields).
struct OhdPanelControlState {
  // 0 closed, 1 open.
  uint8_t apu_extinguisher_guard = 0;
  uint8_t aft_baggage_guard = 0;
  uint8_t fwd_baggage_guard = 0;
  // Set to 255 by a press; the panel update lowers them by one per pass.
  uint8_t hold[kOhdHoldCounters] = {};
  uint8_t brightness_position = 0;  // 0 centre, 1, 2
  // Temperature selectors: step index 0..14 (7 centre) and picture angle.
  int32_t cabin_index = 7;
  int32_t fltcomp_index = 7;
  float cabin_angle_rad = 0.0f;
  float fltcomp_angle_rad = 0.0f;
};
OhdPanelControlState& OhdPanelControls();
// Back to the load state (tests).
void ResetOhdPanelControls();

// The end of each panel update: every nonzero hold counter one lower.
void LowerOhdPanelHoldCounters();
// A selector at its centre index writes 0x8000 into its regulator word,
// so that the centre reads 32768 rather than the handler's 7 x 4681.
void HoldOhdPanelTemperatureCentres();

#pragma once
#include <cstdint>

#include "blocks/AntiiceSystemData.h"
#include "systems/AntiiceState.h"

// What an icing step takes from the other blocks.
struct IcingInputs {
  uint8_t ambient_icing = 0;  // 0..255, chosen by AmbientIcingInput
  double oat_c = 0;
  uint8_t moisture = 0;       // host weather byte, 0..255
  uint8_t precipitation = 0;  // host weather byte, 0..255
  double altitude_ft = 0;
  double flight_deck_temperature_c = 0;  // air network node
  double flight_deck_flow = 0;
  bool is_windshield_heat_powered = false;   // LeftDC[7][16]
  bool is_side_window_heat_powered = false;  // RightDC[5][13]
  bool is_left_pitot_powered = false;        // ACVAR_c[6][3]
  bool is_right_pitot_powered = false;       // ACVAR_c[6][6]
  bool is_stby_pitot_powered = false;        // RightDC[7][11]
  bool is_left_vane_powered = false;         // ACVAR_b[6][2]
  bool is_right_vane_powered = false;        // ACVAR_b[6][5]
};

// This seat's own icing: the weather engine's while it delivers, else the
// icing failure byte.
uint8_t OwnIcingInput(bool has_weather_engine_data, uint8_t weather_engine_icing, uint8_t in_ice_condition);
// The ambient icing input: a shared-cockpit slave seat takes the master's,
// any other seat its own; the host weather's icing raises it in either case.
uint8_t AmbientIcingInput(bool is_shared_cockpit_slave, uint8_t master_icing, uint8_t own_icing, uint8_t host_icing);

// One icing step: ice on every surface and probe, its removal, the engine
// precipitation and the window mist.
void StepIcing(AntiiceSystemData& antiice, AntiiceState& state, const IcingInputs& in);

#pragma once
#include <cstdint>

// The valve laws of the bleed and pack valve controller, one controller call
// each.

struct HpValveInputs {
  float compressor_drive_pct = 0;  // the HP compressor's drive (NH)
  float nacelle_temperature_degc = 0;
  bool is_bleed_on = false;
  bool is_boot_step_running = false;
  double vertical_speed_ftmin = 0;
  double compressor_over_ambient = 0;  // HP compressor less atmosphere pressure [0.1 psi]
};
// The HP valve opens below 69.6 % NH and closes above 73.34 %, keeping its
// opening between; it closes on overheat, with the bleed off and on
// over-pressure, unless a boot step runs or the aircraft descends fast.
float HpValveOpening(float previous, float nominal, const HpValveInputs& inputs);

// The air an engine's compressor ports give the bleed ducts: the outside air
// heated by the compression, which grows with the square of the core speed.
double BleedPortTemperatureDegC(double nh_pct, double outside_air_degc);

// Bleed taken from one engine for the flight model, 0..0.03.
double EngineBleedDemand(float hp_drive_pct, float lp_drive_pct);

// The nacelle flow-control valve integrates toward the pack's flow demand.
float NacelleValveOpening(float opening, float nominal, float pack_flow, double flow_demand);

// The pack bypass valve: in automatic it trims the compartment toward the set
// point at a limited rate, closing while the mixer is hot; in manual it
// follows the knob; off it is shut.
struct BypassValveInputs {
  uint8_t ecu_state = 0;  // 0 off, 1 automatic, 2 manual
  uint8_t setpoint_degc = 0;
  double compartment_degc = 0;
  double compartment_change_degc = 0;  // since the previous controller call
  float mixer_degc = 0;
  uint16_t knob_raw = 0;
};
float BypassValveOpening(float opening, float nominal, const BypassValveInputs& inputs);

// Opening factor between flight deck and cabin from the cockpit door (0 shut,
// 100 or more open): 0.25..1.
double FlightDeckDoorOpening(uint8_t door_position);
// Leakage through the cabin doors from the six door bytes: 0..1.
double CabinDoorLeakage(const uint8_t (&doors)[6]);
// The forward outflow valve from its command, also relieving a cabin more
// than 5.8 psi above ambient; 0..1.
double ForwardOutflowValveOpening(double command, double cabin_over_ambient);

#pragma once
#include <cstdint>

#include "framework/LookupCurves.h"

// Cabin altitude [ft] the pressurisation controller schedules for an aircraft
// altitude [ft].
inline constexpr LookupCurve CabinAltitudeScheduleCurve = {
    {-1000.0, 2500.0, 5000.0, 10000.0, 15000.0, 20000.0, 25000.0, 25000.0},
    {-1000.0, 0.0, 606.0, 1970.0, 3484.0, 5303.0, 8000.0, 8000.0},
};

// The cockpit knobs, decoded.
// FADEC bleed mode for a bleed switch and the mode selector (0 normal,
// 1 minimum, 2 maximum); another selector value keeps the current mode.
uint8_t EngineBleedMode(uint8_t bleed_switch, uint8_t mode_selector, uint8_t current_mode);
// [degC]: 22 below raw 6000, else 16..27.
uint8_t CabinTemperatureSetpoint(uint16_t raw);
// [degC]: 15..27.
uint8_t FlightCompartmentTemperatureSetpoint(uint16_t raw);
// [ft]: raw 65535 is -2000 ft, raw 0 just under 14000 ft.
int32_t SelectedLandingAltitude(uint16_t raw);
// 0..1: 0 below a quarter turn, fully open with the emergency selector.
double ForwardOutflowValveCommand(uint16_t raw, bool is_emergency_open);

// What the two packs' flow demand depends on.
struct PackFlowConditions {
  uint8_t bleed_mode_selector = 0;  // 0 normal, 1 minimum, 2 maximum
  bool is_either_pack_off = false;  // a pack switch at 2
  int engines_above_40 = 0;         // engines with NH above 40 %
  bool is_on_ground = false;
  double altitude_ft = 0;
};
// The total pack flow demand; 0 when no case applies.
double PackFlowDemand(const PackFlowConditions& conditions);

// The pressurisation controller's memory between controller calls.
struct PressurizationSchedule {
  uint8_t pressurizationMode = 0;  // 0 inactive, 1 ground and take-off, 2 flight, 3 landed
  uint32_t climbCallCount = 0;
  uint32_t groundCallCount = 0;
  int32_t takeoffFieldAltitude = 0;  // [ft]
  int32_t highestAltitude = 0;       // [ft]
  int32_t returnAltitude = 0;        // [ft], -1 when none
};

struct PressurizationInputs {
  double nh_pct[2] = {0, 0};  // FADEC's NH sensors
  bool is_any_pack_running = false;
  double altitude_ft = 0;
  bool is_on_ground = false;
};
// One controller call of the mode logic.
void StepPressurizationMode(PressurizationSchedule& schedule, const PressurizationInputs& inputs);

// The cabin-altitude target and rate limit for the mode; the caller runs it
// only while a pack runs.
void ScheduleCabinTarget(const PressurizationSchedule& schedule, double altitude_ft, double vertical_speed_ftmin,
                         int32_t selected_landing_altitude_ft, double& cabin_altitude_target_ft,
                         double& cabin_rate_limit_ftmin);

// The recirculation fan: low at once, full after its start timer, back to
// low while a pack is off or a starter turns.
struct RecirculationFanInputs {
  bool is_powered = false;  // a secondary bus above 18 V
  bool is_switched_on = false;
  bool is_either_pack_off = false;
  bool is_starter_engaged = false;
};
void StepRecirculationFan(uint8_t& state, uint16_t& timer, const RecirculationFanInputs& inputs);

// The next speed (0..1000) of a cooling fan in state 0 off, 1 low, 2 high.
int32_t NextCoolingFanSpeed(int32_t speed, uint8_t state);

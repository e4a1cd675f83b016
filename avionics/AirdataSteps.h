#pragma once
#include <cstdint>
#include <limits>

#include "blocks/AirdataSystemData.h"
#include "framework/LookupCurves.h"

// What an air data pass takes from the other systems' blocks.
struct AirdataInputs {
  bool is_valve_powered = false;  // LeftDC[10] cell 5
  bool is_adc_powered[2] = {};    // Avionics[7] cell 1, Avionics[6] cell 1
  uint8_t advcau_bright = 0;      // advisory light brightness
  uint8_t adv_test = 0;           // advisory light test
  bool is_on_ground = false;      // weight on wheels from a powered PSEU
  double altitude_m = 0;          // flight model, above sea level
  double ias_kt = 0;
  double mach = 0;
  double tas_kt = 0;
  double oat_degc = 0;
  double sea_level_pressure_hpa = 0;
  double icing_pitot_left = 0;  // 0 = no ice
  double icing_pitot_right = 0;
  bool is_knob_in_hpa = false;  // else one knob step is 0.01 inHg
  bool is_setting_synchronised = false;
  bool is_shared_cockpit_connected = false;
};

// The four values an ADC follows: its own sensors, or the larger of both
// sides' while the isolation valve gives cross-side data.
struct AirdataSources {
  double ias_kt = 0;
  double pressure_altitude_ft = 0;
  double mach = 0;
  double tas_kt = 0;
};

// One side's remembered corrections. NaN compares unequal to every setting,
// so the first run computes both corrections.
struct AirdataSideState {
  double altitude_correction_ft = 0;
  double correction_setting_hpa = std::numeric_limits<double>::quiet_NaN();
  double filtered_setting_hpa = 1013.25;
  double pressure_offset_ft = 0;
  double offset_pressure_hpa = std::numeric_limits<double>::quiet_NaN();
  double last_setting_hpa = 1013.0;  // the block's default; stands in for a non-finite setting
};

// Altitude (ft) to maximum operating speed (kt).
inline constexpr LookupCurve kVmoSchedule = {
    {0.0, 8000.0, 10000.0, 18000.0, 20000.0, 25000.0, 25000.0, 25000.0},
    {245.0, 245.0, 282.0, 286.0, 275.0, 248.0, 248.0, 248.0},
};

inline constexpr double kStandardPressure_hpa = 1013.25;
inline constexpr double kMinSetting_hpa = 800.0;
inline constexpr double kMaxSetting_hpa = 1200.0;
inline constexpr double kHpaPerKnobStepInHg = 0.3386388666671832;  // 0.01 inHg
inline constexpr uint8_t kAdcLoad = 127;
inline constexpr uint8_t kStartupRuns = 156;
inline constexpr uint16_t kTestRunsAfterRelease = 9;
inline constexpr uint16_t kTestAnnunciatedRuns = 160;

// Height (ft) of the standard atmosphere's pressure level p above the 1013.25 hPa level.
double PressureHeight_ft(double pressure_hpa);

// What the isolation valve step decides besides its lights.
struct IsolationValveResult {
  uint8_t load = 0;            // the valve breaker's load byte
  bool is_cross_side = false;  // the ADCs take the cross-side values
};

// The pitot-static isolation valve: lights and cross-side choice. While the
// ADCs take cross-side data, cross takes the larger of the two sides' sensor
// values (those of the previous pass: the sensors are read after this step).
IsolationValveResult StepIsolationValve(AirdataSystemData& air, AirdataSources& cross, const AirdataInputs& in);

// One side's sensors from the flight model; a non-finite flight-model value
// leaves the sensor as it was.
void ReadAirdataSensors(airdataDataSensorsType& sensors, AirdataSideState& side, const AirdataInputs& in);

// One ADC run. adc.sideIndex is not trusted for indexing: side is the
// record's position (0 captain, 1 first officer).
void StepAirDataComputer(airdataDataADCType& adc, airdataDataADCType& other, int side, AirdataSideState& state,
                         AirdataSources src, uint8_t test_switch, const AirdataInputs& in);

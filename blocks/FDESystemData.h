#pragma once
#include <cstddef>
#include <cstdint>

#include "framework/IcpTable.h"

class CProp;

#pragma pack(push, 1)
// Aircraft state in the flight model's body axes (x forward, y right, z down).
// Angles follow the host's sense where noted, so the host's state can be taken
// over and given back without conversion.
struct FDESystemPositionType {
  double latitude_rad;  // north positive; the flight model's geocentric latitude
  double longitude_rad;  // east positive
  double altitude_m;     // above sea level
  double pitch_rad;      // nose down positive (the flight model's theta negated)
  double bank_rad;       // the flight model's phi negated
  double heading_rad;    // true heading psi
  double u_fps;
  double v_fps;
  double w_fps;
  double vEast_fps;  // earth-axis velocity: east, north, down in that order
  double vNorth_fps;
  double vDown_fps;
  double ax_fps2;
  double ay_fps2;
  double az_fps2;
  double phiDot_rps;
  double thetaDot_rps;
  double psiDot_rps;
  double pDot_rps2;
  double qDot_rps2;
  double rDot_rps2;
};

// One engine's values as the flight model computes them.
struct FDEEngineParamsData {
  double FF_pph;  // smoothed
  double fuelQuantity_lbs;  // contents of the engine's tank
  double engineBaseTemp_C;  // outside air temperature / 8 + 15
  double ITT_C;
  double NH_pct;      // smoothed
  double NHfast_pct;  // the engine model's NH target
  double NL_pct;      // smoothed
  double NLraw_pct;
  double propRPM;             // 0 to 1350
  double torqueFiltered_pct;  // smoothed
  double torque_pct;          // percent of 450000 ft lbf/s, 0 to 175
  double excessTorque;
  double idleNH_pct;
  double NHspan_pct;  // maximum NH minus idle NH
};

struct FDEFlightInstrumentsData {
  double IAS_kt;  // calibrated airspeed, at most 400
  double Mach;
  double EAS_kt;  // at most 600
  double TAS_kt;  // at most 600
  double magVar_rad;
  double magHeading_rad;  // 0 to 2 pi
  double alpha_rad;
  double beta_rad;
  double WDA_rad;  // drift angle: ground track minus true heading, -pi to pi
  double track_rad;
  double densityAltitude_ft;
};

// Environment at the aircraft. The bridge writes the temperature, the wind
// components and the pressure; the host connector writes the rest.
struct FDEEnvironmentalData {
  double OAT_C;  // the flight model's outside air temperature
  double headwind_kt;  // positive from ahead
  double crosswind_kt;
  double windDirection_dgr;  // direction the wind blows from, true
  double windSpeed_kt;
  double verticalWind_kt;  // downward positive
  double hostOAT_C;        // the host's ambient temperature
  double QNH_hPa;          // sea-level pressure used by the flight model
  uint8_t cloudType;
  uint8_t cloudCoverage;
  uint8_t rainLevel;  // non-zero while it rains
  uint8_t snowLevel;
  uint8_t icingLevel;
  uint8_t turbulenceLevel;  // 0 to 255
  double relativeLateralWind_mps;
  double aircraftLateralWind_mps;
};

// "FDE System data": the flight model's face to the rest of the module. The
// descriptor header sits inside the block, followed by more of the bridge's
// fields; gaps are kept as unused bytes so every field stays at its offset.
struct FDESystemData {
  FDESystemPositionType position;           // the flight model's state
  FDESystemPositionType position_loopback;  // the host aircraft's state, same layout
  FDEEngineParamsData engine_Params[2];     // left, right
  FDEFlightInstrumentsData flightInstrumentData;
  FDEEnvironmentalData environmentalData;
  double aircraftWeight_lbs;
  double wheelRotation_dgr[3];  // 3-D model wheel angles kept by the host connector
  double wheelSpeed_fps[3];     // nose, left, right
  double reportedAGL_m;  // ground elevation under the aircraft reported by the host, above sea level
  double vision_GS;      // host ground speed, kt
  double vision_TS;      // host true airspeed, kt
  double vision_IAS;     // host indicated airspeed, kt
  uint8_t unused_822[9];
  uint8_t commendReposition;  // 0 flying; 1 or 2 reposition from the host; 3 the bridge does nothing
  uint8_t commendReposition_confirmation;
  uint8_t holdPosition;
  uint8_t holdPositionAndOrientation;
  uint8_t holdVelocities;
  uint8_t zeroElevationRequest;
  uint8_t unused_837[8];
  IcpTableHeader header;
  double visionEyepointOffset;         // copy of the instructor's eye-point offset
  double visionEyepointOffsetApplied;  // last offset handled
  double RealflapsPosition_grad;       // flap position, degrees
  uint8_t unused_879;
  uint8_t gearContactC;
  uint8_t gearContactL;
  uint8_t gearContactR;
  double GS;  // ground speed, kt
  double flightPathAngle_rad;  // limited to +-6.29
  uint8_t unused_899[8];
  double bleedDemand[2];  // bleed taken from each engine, from the air system
  uint32_t flightModel;   // handle of the flight-dynamics executive
  uint8_t modelLoaded;    // engine control runs only while it is set
  uint16_t main_RunCyclesControl;
  double prop_J[2];         // propeller advance ratio
  double prop_Thrust[2];    // propeller thrust coefficient
  double prop_Beta_dgr[2];  // actual blade angle
  uint8_t ForceZeroElevation_FSI;
  uint8_t transportDelayRunning;
  uint8_t transportDelayTestRequested;
  double transportDelayTimeMs;  // seconds (despite its name): the measured round trip to the host and back
  double solar_zenith_angle_rad;   // in 5-degree steps
  double solar_azimuth_angle_rad;  // 0 to 2 pi
  uint8_t modelStepping;
  double modelTime_s;
  uint8_t updateBusy;  // 1 while the bridge's pass runs
  uint16_t settleCounter;  // passes left of the settling after a reposition
  double airborneTime_s;   // since the left main gear left the ground
  uint8_t unused_1025[16];
  double hostSeaLevelPressure_hPa;
  uint8_t hostPaused;  // the host's pause state, written by the host connector
  double elevatorEffectiveness;  // the seven flight-control factors, from the settings
  double aileronsEffectiveness;
  double ruddersEffectiveness;
  double pedalsSteeringEffectiveness;
  double yawDueToPropwash;
  double turbulenceFactor;
  double autoRudderFactor;
  uint8_t modelFreeze;  // the host's simulation is frozen
  double FSI_apply_pushback_speed;  // pushback target speed, kt
  uint8_t FSI_apply_pushback_speed_active;
  double pilot_acceleration_X;  // at the pilot, ft/s^2
  double pilot_acceleration_Y;
  double pilot_acceleration_Z;
  uint8_t unused_1140[170];
};
#pragma pack(pop)

static_assert(sizeof(FDESystemPositionType) == 168);
static_assert(offsetof(FDESystemPositionType, latitude_rad) == 0);
static_assert(offsetof(FDESystemPositionType, longitude_rad) == 8);
static_assert(offsetof(FDESystemPositionType, altitude_m) == 16);
static_assert(offsetof(FDESystemPositionType, pitch_rad) == 24);
static_assert(offsetof(FDESystemPositionType, bank_rad) == 32);
static_assert(offsetof(FDESystemPositionType, heading_rad) == 40);
static_assert(offsetof(FDESystemPositionType, u_fps) == 48);
static_assert(offsetof(FDESystemPositionType, v_fps) == 56);
static_assert(offsetof(FDESystemPositionType, w_fps) == 64);
static_assert(offsetof(FDESystemPositionType, vEast_fps) == 72);
static_assert(offsetof(FDESystemPositionType, vNorth_fps) == 80);
static_assert(offsetof(FDESystemPositionType, vDown_fps) == 88);
static_assert(offsetof(FDESystemPositionType, ax_fps2) == 96);
static_assert(offsetof(FDESystemPositionType, ay_fps2) == 104);
static_assert(offsetof(FDESystemPositionType, az_fps2) == 112);
static_assert(offsetof(FDESystemPositionType, phiDot_rps) == 120);
static_assert(offsetof(FDESystemPositionType, thetaDot_rps) == 128);
static_assert(offsetof(FDESystemPositionType, psiDot_rps) == 136);
static_assert(offsetof(FDESystemPositionType, pDot_rps2) == 144);
static_assert(offsetof(FDESystemPositionType, qDot_rps2) == 152);
static_assert(offsetof(FDESystemPositionType, rDot_rps2) == 160);

static_assert(sizeof(FDEEngineParamsData) == 112);
static_assert(offsetof(FDEEngineParamsData, FF_pph) == 0);
static_assert(offsetof(FDEEngineParamsData, fuelQuantity_lbs) == 8);
static_assert(offsetof(FDEEngineParamsData, engineBaseTemp_C) == 16);
static_assert(offsetof(FDEEngineParamsData, ITT_C) == 24);
static_assert(offsetof(FDEEngineParamsData, NH_pct) == 32);
static_assert(offsetof(FDEEngineParamsData, NHfast_pct) == 40);
static_assert(offsetof(FDEEngineParamsData, NL_pct) == 48);
static_assert(offsetof(FDEEngineParamsData, NLraw_pct) == 56);
static_assert(offsetof(FDEEngineParamsData, propRPM) == 64);
static_assert(offsetof(FDEEngineParamsData, torqueFiltered_pct) == 72);
static_assert(offsetof(FDEEngineParamsData, torque_pct) == 80);
static_assert(offsetof(FDEEngineParamsData, excessTorque) == 88);
static_assert(offsetof(FDEEngineParamsData, idleNH_pct) == 96);
static_assert(offsetof(FDEEngineParamsData, NHspan_pct) == 104);

static_assert(sizeof(FDEFlightInstrumentsData) == 88);
static_assert(offsetof(FDEFlightInstrumentsData, IAS_kt) == 0);
static_assert(offsetof(FDEFlightInstrumentsData, Mach) == 8);
static_assert(offsetof(FDEFlightInstrumentsData, EAS_kt) == 16);
static_assert(offsetof(FDEFlightInstrumentsData, TAS_kt) == 24);
static_assert(offsetof(FDEFlightInstrumentsData, magVar_rad) == 32);
static_assert(offsetof(FDEFlightInstrumentsData, magHeading_rad) == 40);
static_assert(offsetof(FDEFlightInstrumentsData, alpha_rad) == 48);
static_assert(offsetof(FDEFlightInstrumentsData, beta_rad) == 56);
static_assert(offsetof(FDEFlightInstrumentsData, WDA_rad) == 64);
static_assert(offsetof(FDEFlightInstrumentsData, track_rad) == 72);
static_assert(offsetof(FDEFlightInstrumentsData, densityAltitude_ft) == 80);

static_assert(sizeof(FDEEnvironmentalData) == 86);
static_assert(offsetof(FDEEnvironmentalData, OAT_C) == 0);
static_assert(offsetof(FDEEnvironmentalData, headwind_kt) == 8);
static_assert(offsetof(FDEEnvironmentalData, crosswind_kt) == 16);
static_assert(offsetof(FDEEnvironmentalData, windDirection_dgr) == 24);
static_assert(offsetof(FDEEnvironmentalData, windSpeed_kt) == 32);
static_assert(offsetof(FDEEnvironmentalData, verticalWind_kt) == 40);
static_assert(offsetof(FDEEnvironmentalData, hostOAT_C) == 48);
static_assert(offsetof(FDEEnvironmentalData, QNH_hPa) == 56);
static_assert(offsetof(FDEEnvironmentalData, cloudType) == 64);
static_assert(offsetof(FDEEnvironmentalData, cloudCoverage) == 65);
static_assert(offsetof(FDEEnvironmentalData, rainLevel) == 66);
static_assert(offsetof(FDEEnvironmentalData, snowLevel) == 67);
static_assert(offsetof(FDEEnvironmentalData, icingLevel) == 68);
static_assert(offsetof(FDEEnvironmentalData, turbulenceLevel) == 69);
static_assert(offsetof(FDEEnvironmentalData, relativeLateralWind_mps) == 70);
static_assert(offsetof(FDEEnvironmentalData, aircraftLateralWind_mps) == 78);

static_assert(sizeof(FDESystemData) == 1310);
static_assert(offsetof(FDESystemData, position_loopback) == 168);
static_assert(offsetof(FDESystemData, engine_Params) == 336);
static_assert(offsetof(FDESystemData, flightInstrumentData) == 560);
static_assert(offsetof(FDESystemData, environmentalData) == 648);
static_assert(offsetof(FDESystemData, aircraftWeight_lbs) == 734);
static_assert(offsetof(FDESystemData, wheelRotation_dgr) == 742);
static_assert(offsetof(FDESystemData, wheelSpeed_fps) == 766);
static_assert(offsetof(FDESystemData, reportedAGL_m) == 790);
static_assert(offsetof(FDESystemData, vision_GS) == 798);
static_assert(offsetof(FDESystemData, vision_TS) == 806);
static_assert(offsetof(FDESystemData, vision_IAS) == 814);
static_assert(offsetof(FDESystemData, commendReposition) == 831);
static_assert(offsetof(FDESystemData, commendReposition_confirmation) == 832);
static_assert(offsetof(FDESystemData, holdPosition) == 833);
static_assert(offsetof(FDESystemData, holdPositionAndOrientation) == 834);
static_assert(offsetof(FDESystemData, holdVelocities) == 835);
static_assert(offsetof(FDESystemData, zeroElevationRequest) == 836);
static_assert(offsetof(FDESystemData, header) == 845);
static_assert(offsetof(FDESystemData, visionEyepointOffset) == 855);
static_assert(offsetof(FDESystemData, visionEyepointOffsetApplied) == 863);
static_assert(offsetof(FDESystemData, RealflapsPosition_grad) == 871);
static_assert(offsetof(FDESystemData, gearContactC) == 880);
static_assert(offsetof(FDESystemData, gearContactL) == 881);
static_assert(offsetof(FDESystemData, gearContactR) == 882);
static_assert(offsetof(FDESystemData, GS) == 883);
static_assert(offsetof(FDESystemData, flightPathAngle_rad) == 891);
static_assert(offsetof(FDESystemData, bleedDemand) == 907);
static_assert(offsetof(FDESystemData, flightModel) == 923);
static_assert(offsetof(FDESystemData, modelLoaded) == 927);
static_assert(offsetof(FDESystemData, main_RunCyclesControl) == 928);
static_assert(offsetof(FDESystemData, prop_J) == 930);
static_assert(offsetof(FDESystemData, prop_Thrust) == 946);
static_assert(offsetof(FDESystemData, prop_Beta_dgr) == 962);
static_assert(offsetof(FDESystemData, ForceZeroElevation_FSI) == 978);
static_assert(offsetof(FDESystemData, transportDelayRunning) == 979);
static_assert(offsetof(FDESystemData, transportDelayTestRequested) == 980);
static_assert(offsetof(FDESystemData, transportDelayTimeMs) == 981);
static_assert(offsetof(FDESystemData, solar_zenith_angle_rad) == 989);
static_assert(offsetof(FDESystemData, solar_azimuth_angle_rad) == 997);
static_assert(offsetof(FDESystemData, modelStepping) == 1005);
static_assert(offsetof(FDESystemData, modelTime_s) == 1006);
static_assert(offsetof(FDESystemData, updateBusy) == 1014);
static_assert(offsetof(FDESystemData, settleCounter) == 1015);
static_assert(offsetof(FDESystemData, airborneTime_s) == 1017);
static_assert(offsetof(FDESystemData, hostSeaLevelPressure_hPa) == 1041);
static_assert(offsetof(FDESystemData, hostPaused) == 1049);
static_assert(offsetof(FDESystemData, elevatorEffectiveness) == 1050);
static_assert(offsetof(FDESystemData, aileronsEffectiveness) == 1058);
static_assert(offsetof(FDESystemData, ruddersEffectiveness) == 1066);
static_assert(offsetof(FDESystemData, pedalsSteeringEffectiveness) == 1074);
static_assert(offsetof(FDESystemData, yawDueToPropwash) == 1082);
static_assert(offsetof(FDESystemData, turbulenceFactor) == 1090);
static_assert(offsetof(FDESystemData, autoRudderFactor) == 1098);
static_assert(offsetof(FDESystemData, modelFreeze) == 1106);
static_assert(offsetof(FDESystemData, FSI_apply_pushback_speed) == 1107);
static_assert(offsetof(FDESystemData, FSI_apply_pushback_speed_active) == 1115);
static_assert(offsetof(FDESystemData, pilot_acceleration_X) == 1116);
static_assert(offsetof(FDESystemData, pilot_acceleration_Y) == 1124);
static_assert(offsetof(FDESystemData, pilot_acceleration_Z) == 1132);

inline constexpr const char* kFDEBlockKey = "FDE System data";
inline constexpr const char* kFDEIcpKey = "ICP FDE System";

FDESystemData* GetFDESystemData(CProp* registry);
// Frees the block and its table and removes both registry names.
void ReleaseFDESystemData(CProp* registry);

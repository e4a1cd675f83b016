#pragma once
// The binary-angle difference the outputs use is the framework's.
#include "framework/BinaryAngle.h"
// The bridge's constant curves and tables and the small formulas built on
// them: pure functions of their arguments, so tests reach them without a
// flight model.
#include <cstdint>

#include "blocks/FDESystemData.h"
#include "framework/LookupCurves.h"

// Commanded blade angle [deg] from the propeller control's blade angle [deg].
// On the ground the governor's low range is stretched, more so while either
// propeller still turns slowly; in flight the fine range is compressed.
inline constexpr LookupCurve BladeCommandCurveGroundLow = {{-50.0, -4.713, 0.0, 12.5, 18.5, 90.0, 90.0, 90.0},
                                                           {-50.0, 2.5, 4.0, 16.0, 26.5, 90.0, 90.0, 90.0}};
inline constexpr LookupCurve BladeCommandCurveGround = {{-50.0, -4.713, 0.0, 12.5, 18.5, 90.0, 90.0, 90.0},
                                                        {-50.0, 2.5, 4.0, 12.5, 18.5, 90.0, 90.0, 90.0}};
inline constexpr LookupCurve BladeCommandCurveFlight = {{-50.0, 0.0, 9.0, 18.5, 90.0, 90.0, 90.0, 90.0},
                                                        {-50.0, 0.0, 8.0, 10.0, 90.0, 90.0, 90.0, 90.0}};

// Thrust-coefficient factors: by density altitude [ft] (neutral), by advance
// ratio (more static thrust), and the offset by smoothed torque [%] that trims
// thrust at low power in flight.
inline constexpr LookupCurve CtDensityAltitudeCurve = {
    {0.0, 4000.0, 8000.0, 12000.0, 16000.0, 20000.0, 22000.0, 25000.0}, {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0}};
inline constexpr LookupCurve CtAdvanceRatioCurve = {{0.0, 0.5, 0.74, 1.8, 1.864, 1.9, 2.4, 2.4},
                                                    {1.4, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0}};
inline constexpr LookupCurve CtOffsetCurve = {{1.0, 4.0, 6.0, 8.0, 10.0, 15.0, 20.0, 100.0},
                                              {-0.025, -0.02, -0.015, -0.01, -0.005, -0.001, 0.0, 0.0}};

// Stall-buffet amplitude by angle of attack [deg].
inline constexpr LookupCurve BuffetCurve = {{11.0, 13.0, 15.3, 16.0, 17.0, 18.0, 25.0, 40.0},
                                            {0.0, 0.5, 1.0, 1.1, 1.2, 1.3, 1.4, 0.0}};

// The lowest indicated ITT [deg C] of an engine burning fuel, by smoothed NH [%].
inline constexpr LookupCurve IttFloorCurve = {{11.0, 15.0, 30.0, 35.0, 40.0, 50.0, 60.0, 100.0},
                                              {-15.0, 126.0, 278.0, 324.0, 356.0, 383.0, 397.3, 400.0}};

// A table of seven rows by density altitude [ft], each row a curve over its
// own four torque breakpoints [%] (padded to the curve's eight points).
struct DensityTorqueTable {
  double row_ft[7];
  LookupCurve rows[7];

  // Linear between the two rows around the density altitude (the end rows
  // alone outside them); within a row the curve rule.
  double Evaluate(double density_altitude_ft, double torque_pct) const;
};

extern const DensityTorqueTable CtTorqueTable;
extern const DensityTorqueTable FuelFlowTable;

// The propeller's commanded `Pitch` [deg] for a blade angle [rad].
// `is_either_prop_slow`: either propeller below 400 rpm.
double BladeCommandPitch_deg(double real_prop_beta_rad, double IAS_kt, bool is_either_prop_slow);

// The propeller's `CtFactor`. The ice term is held to 0..1: the icing levels
// run well above 1, and a negative thrust coefficient would pull the aircraft
// backwards with the engines at power.
double PropellerCtFactor(double prop_icing_level, double prop_rpm, double density_altitude_ft, double torque_pct,
                         double advance_ratio);

// The propeller's `CtOffset`: only with the propeller governing in flight.
double PropellerCtOffset(double prop_rpm, double IAS_kt, double torque_filtered_pct);

// The engine's `FuelFlowFactor`: the table's correction fades in up to 100 kt.
double EngineFuelFlowFactor(double density_altitude_ft, double torque_pct, double IAS_kt);

// One pass of the turbulence: the four filtered noise values take the fresh
// random values r (each -1..1) and give the added wind [ft/s] and the
// turbulence rates [rad/s] for a level of 0..255. Up to level 5 nothing is
// added and the filters stay as they are.
struct TurbulenceOutput {
  double north_fps, east_fps, down_fps;
  double p_rps, q_rps, r_rps;
};
TurbulenceOutput StepTurbulence(double filters[4], uint8_t level, const double r[4]);

// What the flight model gives of one engine and its propeller after a step.
struct EngineReadings {
  double fuel_flow_pph;
  double tank_lbs;
  double ITT_C;  // the engine model's, unsmoothed
  double NH_pct, NHfast_pct, NL_pct;
  double prop_rpm;
  double aero_power_ftlbfps;  // the power the propeller's air load takes
  double excess_torque;
  double idle_NH_pct, NH_span_pct;
  double aero_u_fps;  // longitudinal aerodynamic velocity
  double diameter_ft;
  bool is_itt_sensor_failed;
};

// One pass of an engine's published values from the last pass's and the
// readings: the smoothed fuel flow, ITT (held at 915, with a floor at the
// air temperature or, while fuel flows, the NH curve), spools, torque (a
// percentage of full_torque_power, held to 0..175) and propeller speed.
// Returns the advance ratio, 1000 for a propeller standing still.
double StepEngineOutputs(FDEEngineParamsData& E, const EngineReadings& r, double OAT_C, double full_torque_power);

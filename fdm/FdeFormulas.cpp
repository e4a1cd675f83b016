#include "fdm/FdeFormulas.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "framework/BinaryAngle.h"

namespace {

// A row of four breakpoints as an eight-point curve repeating its last point.
constexpr LookupCurve Row(double x0, double x1, double x2, double x3, double y0, double y1, double y2, double y3) {
  return {{x0, x1, x2, x3, x3, x3, x3, x3}, {y0, y1, y2, y3, y3, y3, y3, y3}};
}

constexpr double kRowsFt[7] = {4000.0, 8000.0, 12000.0, 16000.0, 20000.0, 22000.0, 25000.0};

}  // namespace

const DensityTorqueTable CtTorqueTable = {
    {kRowsFt[0], kRowsFt[1], kRowsFt[2], kRowsFt[3], kRowsFt[4], kRowsFt[5], kRowsFt[6]},
    {Row(21.6, 41, 90, 100, 0.85, 0.949579832, 1.15, 1.2), Row(22.6, 40, 90, 100, 0.805, 0.805897436, 1.11, 1.15),
     Row(23.7, 40, 90, 100, 0.895, 0.806382979, 1.02, 1.1), Row(25.2, 40, 84, 100, 0.898, 0.806382979, 1.005, 1.05),
     Row(26.8, 40, 76, 100, 0.875, 0.74, 1.003759398, 1.0037),
     Row(27.7, 40, 72, 100, 0.84, 0.8, 1.003875969, 1.003875868), Row(29.3, 40, 65, 100, 0.82, 0.8, 1.0, 1.0)}};

const DensityTorqueTable FuelFlowTable = {
    {kRowsFt[0], kRowsFt[1], kRowsFt[2], kRowsFt[3], kRowsFt[4], kRowsFt[5], kRowsFt[6]},
    {Row(21.6, 41, 45, 90, 1.501515152, 0.917592593, 0.95045045, 0.950434783),
     Row(22.6, 40, 45, 90, 1.352941176, 0.876190476, 0.881578947, 0.902542373),
     Row(23.7, 40, 58, 90, 1.190277778, 0.832038835, 0.805970149, 0.784393064),
     Row(25.2, 40, 57, 84, 1.097260274, 0.793069307, 0.772727273, 0.78079096),
     Row(26.8, 40, 57, 76, 0.992105263, 0.739215686, 0.729230769, 0.765432099),
     Row(27.7, 40, 55, 72, 0.968421053, 0.743434343, 0.73902439, 0.769736842),
     Row(29.3, 40, 53, 65, 0.953333333, 0.760638298, 0.736206897, 0.766423358)}};

double DensityTorqueTable::Evaluate(double density_altitude_ft, double torque_pct) const {
  // Written so that a value that is not a number takes the first row.
  if (!(density_altitude_ft > row_ft[0])) return rows[0].Evaluate(torque_pct);
  if (density_altitude_ft >= row_ft[6]) return rows[6].Evaluate(torque_pct);
  int i = 0;
  while (density_altitude_ft >= row_ft[i + 1]) ++i;
  const double w = (density_altitude_ft - row_ft[i]) / (row_ft[i + 1] - row_ft[i]);
  return (1.0 - w) * rows[i].Evaluate(torque_pct) + w * rows[i + 1].Evaluate(torque_pct);
}

double BladeCommandPitch_deg(double real_prop_beta_rad, double IAS_kt, bool is_either_prop_slow) {
  const double b_deg = real_prop_beta_rad * 57.2958;
  if (IAS_kt >= 75.0) return BladeCommandCurveFlight.Evaluate(b_deg);
  const double ground = (is_either_prop_slow ? BladeCommandCurveGroundLow : BladeCommandCurveGround).Evaluate(b_deg);
  // From 65 kt the blade eases over to the flight curve, which lies up to
  // 7 degrees finer: a step at 75 kt would spin the propeller into its red
  // before the governor could coarsen the blade.
  if (IAS_kt <= 65.0) return ground;
  const double w = (IAS_kt - 65.0) / 10.0;
  return (1.0 - w) * ground + w * BladeCommandCurveFlight.Evaluate(b_deg);
}

double PropellerCtFactor(double prop_icing_level, double prop_rpm, double density_altitude_ft, double torque_pct,
                         double advance_ratio) {
  const double ice = std::clamp(1.0 - 0.3 * prop_icing_level, 0.0, 1.0);
  const double spin = prop_rpm < 650.0 ? prop_rpm / 650.0 : 1.0;
  return ice * spin * CtDensityAltitudeCurve.Evaluate(density_altitude_ft) *
         CtTorqueTable.Evaluate(density_altitude_ft, torque_pct) * CtAdvanceRatioCurve.Evaluate(advance_ratio);
}

double PropellerCtOffset(double prop_rpm, double IAS_kt, double torque_filtered_pct) {
  return prop_rpm > 800.0 && IAS_kt > 75.0 ? CtOffsetCurve.Evaluate(torque_filtered_pct) : 0.0;
}

double EngineFuelFlowFactor(double density_altitude_ft, double torque_pct, double IAS_kt) {
  const double t = FuelFlowTable.Evaluate(density_altitude_ft, torque_pct);
  const double k = std::min(std::fabs(IAS_kt / 100.0), 1.0);
  return (t - 1.0) * k + 1.0;
}

TurbulenceOutput StepTurbulence(double filters[4], uint8_t level, const double r[4]) {
  if (level <= 5) return {};
  double* f = filters;
  f[0] = (140.0 * f[0] + r[0]) / 141.0;
  f[1] = (140.0 * f[1] + r[1]) / 141.0;
  f[2] = (70.0 * f[2] + r[2]) / 71.0;
  f[3] = std::clamp((140.0 * f[3] + r[3]) / 141.0, -1.0, 1.0);
  const double k = level / 255.0;
  return {f[1] * k * 50.0 * 1.5, f[0] * k * 50.0 * 1.5, f[2] * k * 50.0 * 4.0,
          f[3] * k * 1.5,        f[2] * k * 3.0,        f[3] * k * 1.5};
}

double StepEngineOutputs(FDEEngineParamsData& E, const EngineReadings& r, double OAT_C, double full_torque_power) {
  const double floor_C = E.FF_pph > 156.0 ? IttFloorCurve.Evaluate(E.NH_pct) : OAT_C;
  E.FF_pph = (r.fuel_flow_pph + 400.0 * E.FF_pph) / 401.0;
  E.fuelQuantity_lbs = r.tank_lbs;
  E.engineBaseTemp_C = OAT_C / 8.0 + 15.0;
  // A failed ITT sensor reads faster and higher with the fuel flow.
  const double t = std::max(r.ITT_C, 0.0);
  if (!r.is_itt_sensor_failed) {
    E.ITT_C = std::max((1200.0 * E.ITT_C + t) / 1201.0, 0.0);
  } else {
    const double k = std::clamp(E.FF_pph / 50.0, 1.0, 3.2);
    E.ITT_C = std::max((300.0 * E.ITT_C + t * k) / 301.0, 0.0);
  }
  E.ITT_C = std::min(double{E.ITT_C}, 915.0);
  if (floor_C > E.ITT_C) E.ITT_C = (1200.0 * E.ITT_C + floor_C) / 1201.0;

  E.NH_pct = (100.0 * E.NH_pct + r.NH_pct) / 101.0;
  E.NHfast_pct = r.NHfast_pct;
  E.NL_pct = (100.0 * E.NL_pct + r.NL_pct) / 101.0;
  E.NLraw_pct = r.NL_pct;
  E.propRPM = std::clamp(r.prop_rpm, 0.0, 1350.0);
  E.torque_pct = std::clamp(r.aero_power_ftlbfps / (full_torque_power / 100.0), 0.0, 175.0);
  E.torqueFiltered_pct = (100.0 * E.torqueFiltered_pct + E.torque_pct) / 101.0;
  E.excessTorque = r.excess_torque;
  E.idleNH_pct = r.idle_NH_pct;
  E.NHspan_pct = r.NH_span_pct;
  const double n = E.propRPM / 60.0;
  return n > 0.0 && r.diameter_ft > 0.0 ? r.aero_u_fps / (r.diameter_ft * n) : 1000.0;
}

// The bridge's outputs: the flight model's results copied into "FDE System
// data" (and the gear values of "FlightControls System data"), the magnetic
// variation and the sun's position.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <simgear/magvar/coremag.hxx>

#include "blocks/FADECSystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/NavDataSystemData.h"
#include "blocks/SharedCockpitSystemData.h"
#include "blocks/StatesSystemData.h"
#include "fdm/CFDESystem.h"
#include "fdm/FG2StageTurboprop.h"
#include "fdm/FdeFormulas.h"
#include "fdm/SunPosition.h"
#include "flightdynamics/FGFDMExec.h"
#include "flightdynamics/models/FGAircraft.h"
#include "flightdynamics/models/FGAtmosphere.h"
#include "flightdynamics/models/FGAuxiliary.h"
#include "flightdynamics/models/FGFCS.h"
#include "flightdynamics/models/FGGroundReactions.h"
#include "flightdynamics/models/FGLGear.h"
#include "flightdynamics/models/FGMassBalance.h"
#include "flightdynamics/models/FGPropagate.h"
#include "flightdynamics/models/FGPropulsion.h"
#include "flightdynamics/models/propulsion/FGPropeller.h"
#include "flightdynamics/models/propulsion/FGTank.h"
#include "framework/CStatesSystem.h"
#include "framework/Random.h"
#include "framework/Units.h"

namespace {

using units::kFeetPerMetre;
constexpr double kKtPerFps = 0.592483801;
using units::kTwoPi;
using units::kRadPerDeg;
// The bridge's cadences, in passes.
constexpr uint32_t kAirborneTimeEvery = 125;
// ApplyWindAndTurbulence reads the host's wind on each call, but the headwind and crosswind shown
// are refreshed only once in 32 passes.
constexpr uint32_t kWindComponentsEvery = 32;
// sunCounter runs from 0 through 128 before it returns to 0, so with a steady heading the sun is
// computed once in 129 passes.
constexpr uint16_t kSunEvery = 128;
// The last magnetic variation stands until the aircraft moves about a
// quarter of a degree or 2500 ft.
constexpr double kMagVarMove_rad = 0.0043693;
// Compared in feet, while the block holds its altitude in metres, so UpdateMagVar converts before
// it compares.
constexpr double kMagVarClimb_ft = 2500.0;
constexpr uint32_t kFadecIttSensorFailedBit = 1u << 3;

// Only NaN is replaced; an infinity passes through unchanged.
double NumberOr(double value, double fallback) { return std::isnan(value) ? fallback : value; }

}  // namespace

// Each counted pass stands for 125 passes, so it adds 125 model steps at once. With the model
// frozen the step is 0 and the time stands still. Contact of the left main gear sets it back to 0.
void CFDESystem::CountAirborneTime() {
  if (pass_counter % kAirborneTimeEvery != 0) return;
  block_->airborneTime_s = block_->gearContactL != 0 ? 0.0 : block_->airborneTime_s + exec_->GetDeltaT() * 125.0;
}

// Copies the state the model has after its step. Other methods read the results back:
// ApplyControls takes thetaDot_rps, TriggerReposition altitude_m and ApplyPushback GS.
void CFDESystem::WriteStateOutputs() {
  FDESystemData& d = *block_;
  FDESystemPositionType& p = d.position;
  const flightdynamics::FGPropagate* propagate = exec_->GetPropagate();
  const flightdynamics::FGAuxiliary* aux = exec_->GetAuxiliary();
  p.latitude_rad = propagate->GetLatitude();
  p.longitude_rad = propagate->GetLongitude();
  p.altitude_m = aux->GetAltitudeASL() / kFeetPerMetre;
  // Pitch and bank have the opposite sign in the block. PlaceAtHost and FollowHolds negate them
  // again on the way into the model, so a change of sign here has to be made there too.
  p.pitch_rad = -propagate->GetEuler(2);
  p.bank_rad = -propagate->GetEuler(1);
  p.heading_rad = propagate->GetEuler(3);

  // 0 right after a placement, 1 once the motion is fully brought in.
  const double f = (255.0 - d.settleCounter) / 255.0;
  // The slave's pilot feels the master's accelerations, which WriteSharedCockpitOutput fills in on
  // the other seat. They are taken whole, without the settle factor.
  if (IsSharedCockpitSlave()) {
    const StateSystemSCSecondaryType& master = SharedCockpit_->SCSecondary;
    d.pilot_acceleration_X = master.body_accel_x_fps2;
    d.pilot_acceleration_Y = master.pilot_accel_y_fps2;
    d.pilot_acceleration_Z = master.pilot_accel_z_fps2;
  } else {
    // Right after a placement settleCounter is 255 and f is 0; at 51 it is 0.8. X and Y fade in
    // with it, while Z is passed on whole.
    d.pilot_acceleration_X = propagate->GetUVWdot(1) * f;
    d.pilot_acceleration_Y = aux->GetPilotAccel(2) * f;
    d.pilot_acceleration_Z = aux->GetPilotAccel(3);
  }

  const flightdynamics::FGAircraft* aircraft = exec_->GetAircraft();
  const double agl_ft = propagate->GetDistanceAGL();
  p.u_fps = NumberOr(propagate->GetUVW(1), 0.0);
  p.v_fps = NumberOr(propagate->GetUVW(2), 0.0);
  // The settle factor holds back the vertical speed only near the ground: at 10 ft with f at 0.2,
  // 5 ft/s is written as 1 ft/s. From 20 ft up it is written in full.
  p.w_fps = NumberOr(propagate->GetUVW(3) * (agl_ft < 20.0 ? f : 1.0), 0.0);
  p.ax_fps2 = NumberOr(aircraft->GetBodyAccel(1), 0.0);
  p.ay_fps2 = NumberOr(aircraft->GetBodyAccel(2), 0.0);
  // About the value of level, unaccelerated flight.
  p.az_fps2 = NumberOr(aircraft->GetBodyAccel(3), -32.0);
  p.pDot_rps2 = NumberOr(propagate->GetPQRdot(1), 0.0);
  p.qDot_rps2 = NumberOr(propagate->GetPQRdot(2), 0.0);
  p.rDot_rps2 = NumberOr(propagate->GetPQRdot(3), 0.0);
  p.phiDot_rps = NumberOr(aux->GetEulerRates(1), 0.0);
  // ApplyControls damps the elevator with this rate, so a NaN left here would come back as an
  // elevator command.
  p.thetaDot_rps = NumberOr(aux->GetEulerRates(2), 0.0);
  p.psiDot_rps = NumberOr(aux->GetEulerRates(3), 0.0);
  d.flightInstrumentData.beta_rad = aux->Getbeta();

  // Up to 60 kt the angle is written as 0. The airspeed compared is the one WriteAirDataOutputs
  // last stored.
  d.flightInstrumentData.WDA_rad =
      d.flightInstrumentData.IAS_kt > 60.0 ? BinaryAngleDifference_rad(aux->GetGroundTrack(), p.heading_rad) : 0.0;
  if (pass_counter % kWindComponentsEvery == 0) {
    FDEEnvironmentalData& env = d.environmentalData;
    // The angle lies between the nose and the direction the wind blows from. Heading 090 with 20
    // kt from 120 gives 30 degrees: 17.3 kt of headwind and 10 kt across. This is the host's wind,
    // without the turbulence.
    const double a = BinaryAngleDifference_rad(p.heading_rad, env.windDirection_dgr * kRadPerDeg);
    env.headwind_kt = std::cos(a) * env.windSpeed_kt;
    env.crosswind_kt = std::sin(a) * env.windSpeed_kt;
  }
  p.vNorth_fps = propagate->GetVel(1);
  p.vEast_fps = propagate->GetVel(2);
  p.vDown_fps = propagate->GetVel(3);
  d.RealflapsPosition_grad = exec_->GetFCS()->GetDfPos(flightdynamics::FGFCS::ofRad) * 57.295780490442965;

  // Gear units 0, 1 and 2: nose, left and right main.
  const flightdynamics::FGGroundReactions* ground = exec_->GetGroundReactions();
  // A definition with fewer than three units leaves the zeros of the arrays below, so a missing
  // leg reads as unloaded and its wheel as still.
  const int units = std::min(ground->GetNumGearUnits(), 3);
  double compression_ft[3] = {}, speed_fps[3] = {};
  for (int u = 0; u < units; ++u) {
    compression_ft[u] = ground->GetGearUnit(u)->GetCompLen();
    speed_fps[u] = ground->GetGearUnit(u)->GetWheelSpeed();
  }
  FlightControlsOutType& fc = FlightControls_->out;
  fc.GearCompressionC = static_cast<float>(compression_ft[0]);
  fc.GearCompressionL = static_cast<float>(compression_ft[1]);
  fc.GearCompressionR = static_cast<float>(compression_ft[2]);
  // The contact value is the strut's compression in feet, held to 0 to 1: 0.05 ft gives 0.05, and
  // 1.3 ft gives 1. Any compression above 0 therefore sets the contact flag below.
  fc.GearContactC = static_cast<float>(std::clamp(compression_ft[0], 0.0, 1.0));
  fc.GearContactL = static_cast<float>(std::clamp(compression_ft[1], 0.0, 1.0));
  fc.GearContactR = static_cast<float>(std::clamp(compression_ft[2], 0.0, 1.0));
  d.gearContactC = fc.GearContactC != 0.0f ? 1 : 0;
  d.gearContactL = fc.GearContactL != 0.0f ? 1 : 0;
  d.gearContactR = fc.GearContactR != 0.0f ? 1 : 0;
  // A wheel reporting contact high above the ground is taken as airborne.
  if ((d.gearContactC | d.gearContactL | d.gearContactR) != 0 && agl_ft > 30.0) {
    // The flags in the block and the model's own weight-on-wheels are cleared together, so both
    // agree that the aircraft flies. The compression and contact values already given to the
    // flight controls stay as measured.
    d.gearContactC = d.gearContactL = d.gearContactR = 0;
    for (int u = 0; u < units; ++u) ground->GetGearUnit(u)->SetWOW(false);
  }
  for (int u = 0; u < 3; ++u) d.wheelSpeed_fps[u] = speed_fps[u];
  d.GS = aux->GetVground() * kKtPerFps;
  d.flightPathAngle_rad = std::clamp(aux->GetGamma(), -6.29, 6.29);
}

// Gathers the readings of one engine and its propeller into one record, hands it to
// StepEngineOutputs and keeps the J that comes back. ApplyEngines and ApplyWingCorrections use
// these results as inputs.
void CFDESystem::WriteEngineOutputs() {
  FDESystemData& d = *block_;
  const flightdynamics::FGPropulsion* propulsion = exec_->GetPropulsion();
  // WriteAirDataOutputs runs after this method, so this is the temperature of the pass before, and
  // 0 until the host has set the atmosphere.
  const double oat_C = d.environmentalData.OAT_C;
  for (int e = 0; e < 2 && e < propulsion->GetNumEngines(); ++e) {
    FDEEngineParamsData& E = d.engine_Params[e];
    const flightdynamics::FG2StageTurboprop* engine = Engine(e).engine;
    const flightdynamics::FGPropeller* prop = Engine(e).prop;
    // An engine without its turboprop or propeller model is passed over, and its values in the
    // block stay as they were.
    if (!engine || !prop) continue;
    EngineReadings r{};
    r.fuel_flow_pph = engine->getFuelFlow_pph();
    // Engine 0 is paired with tank 0 and engine 1 with tank 1. Without such a tank the last
    // quantity is handed back in.
    r.tank_lbs = e < propulsion->GetNumTanks() ? propulsion->GetTank(e)->GetContents() : E.fuelQuantity_lbs;
    r.ITT_C = engine->ITT;
    r.NH_pct = engine->NH;
    r.NHfast_pct = engine->NHfast;
    r.NL_pct = engine->NL;
    r.prop_rpm = prop->GetRPM();
    r.aero_power_ftlbfps = prop->GetAeroPowerRequired();
    r.excess_torque = prop->GetExcessTorque();
    r.idle_NH_pct = engine->IdleNH;
    r.NH_span_pct = engine->NH_factor;
    r.aero_u_fps = exec_->GetAuxiliary()->GetAeroUVW(1);
    r.diameter_ft = prop->GetDiameter();
    r.is_itt_sensor_failed = (FADEC_->FADEC_engines[e].FADEC_failure & kFadecIttSensorFailedBit) != 0;
    const double J = StepEngineOutputs(E, r, oat_C, fullTorquePower);
    d.prop_J[e] = J;
    // Taken at the blade angle the propeller really has, not the commanded one.
    // ApplyWingCorrections multiplies it by propwashLiftGain to get the lift added on that side.
    d.prop_Thrust[e] = prop->GetCThrust(J, prop->GetActualPitch());
    d.prop_Beta_dgr[e] = prop->GetActualPitch();
  }
}

// Needs the heading WriteStateOutputs has stored, and works with the variation UpdateMagVar left
// on its last call.
void CFDESystem::WriteAirDataOutputs() {
  FDESystemData& d = *block_;
  FDEFlightInstrumentsData& air = d.flightInstrumentData;
  const flightdynamics::FGAuxiliary* aux = exec_->GetAuxiliary();
  const flightdynamics::FGAtmosphere* atmosphere = exec_->GetAtmosphere();
  air.IAS_kt = std::min(aux->GetVcalibratedKTS(), 400.0);
  air.EAS_kt = std::min(aux->GetVequivalentKTS(), 600.0);
  air.TAS_kt = std::min(aux->GetVtrueFPS() * kKtPerFps, 600.0);
  // Standing still the airspeed is a trace above 0, as the host shows it.
  // The whole location rate decides: one of its components alone is near 0
  // for an aircraft flying north or south at some longitude.
  if (exec_->GetPropagate()->GetLocationDot().Magnitude() < 0.1) air.TAS_kt = random_->Next() / 32768000.0;
  air.Mach = aux->GetMach();
  air.densityAltitude_ft = atmosphere->GetDensityAltitude();
  air.track_rad = aux->GetGroundTrack();
  // In radians, as ApplyWingCorrections expects: its buffet range of 0.192 to 0.698 is 11 to 40
  // degrees.
  air.alpha_rad = aux->GetAlphaDeg() / 57.29577951308232;
  // Variation is positive to the east, so it is subtracted from the true heading. Heading 0.05
  // with variation 0.10 gives -0.05, which one added turn brings to 6.233.
  double mag = d.position.heading_rad - air.magVar_rad;
  if (mag < 0.0) mag += kTwoPi;
  if (mag > kTwoPi) mag -= kTwoPi;
  air.magHeading_rad = mag;
  // A fresh block's 0 tells the readers that no temperature has come yet: the
  // oil system takes the first one as the temperature of a cold engine.
  if (isAtmosphereSetByHost) d.environmentalData.OAT_C = (atmosphere->GetTemperature() - 491.67) / 1.8;
  d.aircraftWeight_lbs = exec_->GetMassBalance()->GetWeight();
}

// The date comes from one whole copy of the GMT record: read field by field
// at a carry it could mix two days.
int32_t CFDESystem::MagVarDateKey(const StatesSystemData& states) {
  const StatesTimeType gmt = ReadGmtTime(states);
  return gmt.year + 12 * gmt.month + 30 * gmt.day_of_the_month;
}

double CFDESystem::ComputeMagVar(double latitude_rad, double longitude_rad, double altitude_m,
                                 const StatesSystemData& states, uint16_t navdb_version) {
  // A navigation database's cycle names the year its variations belong to.
  const StatesTimeType gmt = ReadGmtTime(states);
  int year = gmt.year;
  // A version of 2405 gives 24 and so the year 2024, while month and day still come from the
  // clock. Versions below 1000 name no year here, and the clock's year stays.
  if (navdb_version / 100 >= 10) year = 2000 + navdb_version / 100;
  const long date = static_cast<long>(yymmdd_to_julian_days(year - 2000, gmt.month, gmt.day_of_the_month));
  double field[6];
  // calc_magvar wants the altitude in kilometres and returns radians. It also fills the six field
  // values, which are not used here.
  return calc_magvar(latitude_rad, longitude_rad, altitude_m / 1000.0, date, field);
}

void CFDESystem::UpdateMagVar() {
  FDESystemData& d = *block_;
  const FDESystemPositionType& p = d.position;
  const int32_t key = MagVarDateKey(*StatesData_);
  const double altitude_ft = p.altitude_m * kFeetPerMetre;
  // While a placement settles the variation is computed on each call. A NaN position fails these
  // comparisons too and goes on to the check below. Crossing the 180th meridian looks like a large
  // move and costs just one more computation.
  if (d.settleCounter == 0 && std::fabs(magVarLatitude - p.latitude_rad) <= kMagVarMove_rad &&
      std::fabs(magVarLongitude - p.longitude_rad) <= kMagVarMove_rad &&
      std::fabs(magVarAltitude_ft - altitude_ft) <= kMagVarClimb_ft && key == magVarDateKey)
    return;
  // Returns before the reference position is stored, so the next call with a good position tries
  // again.
  if (!std::isfinite(p.latitude_rad) || !std::isfinite(p.longitude_rad) || !std::isfinite(p.altitude_m)) return;
  const double var =
      ComputeMagVar(p.latitude_rad, p.longitude_rad, p.altitude_m, *StatesData_, NavData_->NavDB_version);
  // A result that is no finite number leaves the old variation standing. The reference moves on
  // all the same, so the next try waits for a move, a new date or a placement.
  if (std::isfinite(var)) d.flightInstrumentData.magVar_rad = var;
  magVarLatitude = p.latitude_rad;
  magVarLongitude = p.longitude_rad;
  magVarAltitude_ft = altitude_ft;
  magVarDateKey = key;
}

// The order matters. The engines use the temperature of the pass before, and the late inputs
// follow the air data, so a new host temperature or pressure shows after the next step. A new
// variation likewise enters the magnetic heading on the next pass.
void CFDESystem::WriteEngineAndAirOutputs() {
  WriteEngineOutputs();
  WriteAirDataOutputs();
  ApplyLateInputs();
  UpdateMagVar();
}

void CFDESystem::UpdateSun() {
  FDESystemData& d = *block_;
  // Counting before the test below makes a wrap to 0 compute the sun in this same pass.
  if (++sunCounter > kSunEvery) sunCounter = 0;
  // A turn of more than 5 degrees brings the sun round at once.
  if (std::fabs(BinaryAngleDifference_rad(sunHeading, d.position.heading_rad)) > 0.08726646259971647) sunCounter = 0;
  if (sunCounter != 0) return;
  const StatesTimeType& t = StatesData_->time_LOCAL;
  double zenith_rad = d.solar_zenith_angle_rad;
  double azimuth_rad = d.solar_azimuth_angle_rad;
  if (SunPosition(t.year, t.month, t.day_of_the_month, t.hours, t.minutes, t.seconds,
                  StatesData_->localTimeDifferenceFromGMT_s, d.position.latitude_rad, d.position.longitude_rad,
                  zenith_rad, azimuth_rad)) {
    // Only the zenith angle goes through SolarZenithStep_rad; the azimuth is stored as computed.
    // When SunPosition returns false, both angles in the block stay.
    d.solar_zenith_angle_rad = SolarZenithStep_rad(zenith_rad);
    d.solar_azimuth_angle_rad = azimuth_rad;
  }
  // Stored even when no position came out, so the 5-degree turn is measured from the last attempt
  // and a failure is not repeated on each pass.
  sunHeading = d.position.heading_rad;
}

#include "systems/air/BleedValves.h"

#include <algorithm>
#include <cmath>

#include "framework/SaturatingCast.h"

namespace {

constexpr float kHpValveOpenBelow_pct = 69.6f;
constexpr float kHpValveCloseAbove_pct = 73.34f;
constexpr float kBleedOverheat_degc = 349.0f;
constexpr double kOverPressure = 820.0;  // 82 psi
// Compression heating at full core speed [degrees C]: with the outside air of
// a standard day it gives the ports' air at take-off power that two thirds of
// the turbine temperature gives there, about 525.
constexpr double kFullSpeedHeating_degc = 510.0;
constexpr double kDescentInhibit_ftmin = -450.0;
constexpr float kNacelleValveStep = 0.005f;
// The packflow valve's flow during a network step, scaled to the demand's units.
constexpr float kPackFlowScale = 7500.0f / 10.0f;
constexpr double kBypassStep = 0.0005;
constexpr double kMixerHot_degc = 60.0;
// Above its limit the mixer's air closes the bypass one more step for every
// this many degrees of excess: at take-off power the bleed air heats by
// some 250 degC within seconds, and at one step a call a bypass opened wide
// to warm a cold cabin took over a minute to close, sending air above
// 150 degC into the compartments and tripping the packs on a warm day.
constexpr double kMixerExcessPerStep_degc = 2.0;
constexpr double kCompartmentRateLimit_degc = 0.008;
constexpr double kCompartmentRateDivisor = 375.0;
// Cabin differential above which the forward outflow valve relieves [0.1 psi].
constexpr double kReliefDifferential = 58.0;

}  // namespace

float HpValveOpening(float previous, float nominal, const HpValveInputs& in) {
  float opening = previous;
  if (in.compressor_drive_pct < kHpValveOpenBelow_pct) opening = nominal;
  if (in.compressor_drive_pct > kHpValveCloseAbove_pct) opening = 0;
  if (in.nacelle_temperature_degc > kBleedOverheat_degc) opening = 0;
  if (!in.is_bleed_on) opening = 0;
  // The second, higher threshold of the over-pressure test is the same for
  // both engines and so never acts after the first.
  if (!in.is_boot_step_running && in.vertical_speed_ftmin > kDescentInhibit_ftmin &&
      in.compressor_over_ambient > kOverPressure)
    opening = 0;
  return opening;
}

// The ports' air was taken as two thirds of the ITT. At flight idle the
// turbine stays hot (about 560) while the compressor turns slowly, so that air
// came out near 370, above the HP valve's overheat closing, and after a power
// reduction the ITT takes seconds more to fall: the HP port stayed shut just
// when it has to take over from the LP port, and the cabin climbed in every
// idle descent. The compressor's work follows its speed at once: at flight
// idle the ports give about 160-200, at take-off power what they gave before.
double BleedPortTemperatureDegC(double nh_pct, double outside_air_degc) {
  const double speed = std::clamp(FiniteOr(nh_pct, 0.0) / 100.0, 0.0, 1.5);
  return outside_air_degc + kFullSpeedHeating_degc * speed * speed;
}

double EngineBleedDemand(float hp_drive_pct, float lp_drive_pct) {
  double demand = 0;
  if (hp_drive_pct > 10) demand += 0.02;
  if (lp_drive_pct > 10) demand += 0.01;
  return demand;
}

float NacelleValveOpening(float opening, float nominal, float pack_flow, double flow_demand) {
  const float f = pack_flow * kPackFlowScale;
  if (f > flow_demand)
    opening -= kNacelleValveStep;
  else if (f < flow_demand)
    opening += kNacelleValveStep;
  return std::clamp(opening, 0.0f, nominal);
}

float BypassValveOpening(float opening, float nominal, const BypassValveInputs& in) {
  double next = opening;
  switch (in.ecu_state) {
    case 1:
      if (in.mixer_degc < kMixerHot_degc) {
        const double r = std::clamp((in.setpoint_degc - in.compartment_degc) / kCompartmentRateDivisor,
                                    -kCompartmentRateLimit_degc, kCompartmentRateLimit_degc);
        if (r > in.compartment_change_degc)
          next += kBypassStep;
        else if (r < in.compartment_change_degc)
          next -= kBypassStep;
      } else {
        next -= kBypassStep * (1.0 + (in.mixer_degc - kMixerHot_degc) / kMixerExcessPerStep_degc);
      }
      break;
    case 2: next = in.knob_raw / 65536.0 * nominal * 0.2; break;
    default: next = 0; break;
  }
  return static_cast<float>(std::clamp(next, 0.0, static_cast<double>(nominal)));
}

double FlightDeckDoorOpening(uint8_t door_position) { return std::clamp(door_position / 100.0, 0.25, 1.0); }

double CabinDoorLeakage(const uint8_t (&doors)[6]) {
  int sum = 0;
  for (uint8_t door : doors) sum += door;
  return std::min(sum / 100.0, 1.0);
}

double ForwardOutflowValveOpening(double command, double cabin_over_ambient) {
  double opening = std::max(command - 0.25, 0.0);
  if (std::fabs(cabin_over_ambient) > kReliefDifferential)
    opening = std::max(opening, cabin_over_ambient / 10.0 - 5.8);
  return std::clamp(opening, 0.0, 1.0);
}

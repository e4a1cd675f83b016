#include "systems/air/CabinPressure.h"

#include <algorithm>
#include <cmath>

#include "systems/air/AirCurves.h"
#include "systems/air/AirNode.h"

namespace {

// A change per cabin step times this is a rate in ft/min.
constexpr double kRatePerCallToFeetPerMinute = kCabinStepsPerSecond * 60.0;
constexpr double kCabinRateLimit_ftmin = 3000.0;
// Filter weights of the old value, in calls.
constexpr double kRateIndicationWeight = 1500.0;
constexpr double kPressureDiffWeight = 1000.0;
constexpr double kGaugeLimit_degc = 100.0;

// The automatic law aims at where the cabin should be one step ahead: a rate
// in ft/min divided by this is the climb over one cabin step.
constexpr double kCommandedRatePerFoot = 4.0;
constexpr double kCommandedRateStep = kCabinStepsPerSecond * 60.0;
// The gain grows with the opening, so a nearly closed valve moves gently;
// the floor keeps a shut valve able to open again.
constexpr double kMinimumGainOpening = 0.001;
constexpr double kMinimumAutomaticPosition = 1e-5;
// A held INC or DEC button drives the valve over its travel, from the
// smallest opening that still passes air to fully open, in kManualTravel_s.
// The drive is proportional to the opening: in flight the cabin is held
// with the valve within its first thousandth, so a drive even over the
// travel would take the cabin from held to dumped in a fraction of a
// second; by equal steps of the opening's ratio the cabin rate grows
// steadily while the button is held, at any opening.
constexpr double kManualTravel_s = 30.0;
constexpr double kManualSmallestOpening = 1e-5;
const double kManualStepRatio =
    std::exp(-std::log(kManualSmallestOpening) / (kManualTravel_s * kCabinStepsPerSecond));

constexpr float kReliefLeak = 1e-5f;
constexpr float kOutflowLeakPerPosition = 0.5f;
// In the air a valve leak above kFlightLeakThreshold is replaced by
// kFlightLeak, and a door's leak is held to it: the size of a door open in
// flight, which empties a pressurised cabin in a few seconds.
constexpr float kFlightLeakThreshold = 0.01f;
constexpr float kFlightLeak = 0.001f;
// The outflow valve wide open in the air (a dump) is no such hole: near
// choked, it passes about the same air at any differential it meets in
// flight, so its leak times the differential [psi x 10] is held to this.
// The automatic law holds a cabin 4.8 psi above the outside air, with both
// packs feeding it, at a leak of about 1.4e-5; wide open the valve passes
// about twice that air (3.1e-5 at 4.8 psi), so a dump at FL220 climbs the
// cabin at about 5,000 ft/min, short of a rapid decompression's 7,000.
constexpr float kFlightOpenValveLeakTimesDifferential = 0.0015f;
constexpr float kForwardOutflowLeakPerOpening = 0.0015f;

double Clamp(double value, double lo, double hi) { return std::min(std::max(value, lo), hi); }

// The gauge's temperature byte, -100..100 stored as two's complement; a
// non-number leaves the gauge as it was.
void SetGauge(uint8_t& gauge, float temperature_degc) {
  if (std::isnan(temperature_degc)) return;
  const double held = Clamp(temperature_degc, -kGaugeLimit_degc, kGaugeLimit_degc);
  gauge = static_cast<uint8_t>(static_cast<int8_t>(std::trunc(held)));
}

}  // namespace

void StepCabinIndications(AirLogicType& logic, const AirSystemComponents& network,
                          const CabinIndicationInputs& inputs) {
  if (!inputs.is_powered) {
    logic.cabinAltitudeIndication = 0;
    logic.cabinPressureDiffIndication = 0;
    logic.cabinRateIndication = 0;
    logic.temperatureGaugeOutput = 0;
    return;
  }
  const AirNode& cabin = network.nodes[kCabinNode];
  const AirNode& atmosphere = network.nodes[kAtmosphereNode];
  const double cabin_psi = cabin.pressure / 10.0;
  const double altitude_ft = CabinAltitudeCurve.Evaluate(cabin_psi);

  // The change is taken against the altitude of the previous call.
  logic.cabinRateUnfiltered = Clamp(
      (logic.cabinRateUnfiltered + (altitude_ft - logic.cabinAltitudeIndication) * kRatePerCallToFeetPerMinute) / 2.0,
      -kCabinRateLimit_ftmin, kCabinRateLimit_ftmin);
  logic.cabinRateIndication =
      (logic.cabinRateIndication * kRateIndicationWeight + logic.cabinRateUnfiltered) / (kRateIndicationWeight + 1.0);
  logic.cabinAltitudeIndication = altitude_ft;
  logic.cabinPressureDiffIndication =
      (std::fabs(cabin_psi - atmosphere.pressure / 10.0) + logic.cabinPressureDiffIndication * kPressureDiffWeight) /
      (kPressureDiffWeight + 1.0);

  switch (inputs.gauge_selector) {
    case 0: SetGauge(logic.temperatureGaugeOutput, network.nodes[kLeftMixerNode].temperature); break;
    case 1: SetGauge(logic.temperatureGaugeOutput, network.nodes[kRightMixerNode].temperature); break;
    case 2: SetGauge(logic.temperatureGaugeOutput, cabin.temperature); break;
    default: break;
  }
}

void StepOutflowValve(AirLogicType& logic, AirSystemComponents& network, const OutflowValveInputs& inputs,
                      double& previous_cabin_mass, uint8_t& cabin_doors_open) {
  AirNode& cabin = network.nodes[kCabinNode];
  double v = logic.outflowValvePosition;

  // On the ground below take-off power the cabin is kept open to the
  // outside, before take-off and after landing alike: a cabin held above the
  // field's pressure after touchdown would push on a door being opened.
  if (inputs.is_on_ground && inputs.are_power_levers_below_60) v = 1;

  switch (inputs.mode_switch) {
    case 0:
      if (inputs.is_increase_pressed)
        v = std::max(v, kManualSmallestOpening) * kManualStepRatio;
      else if (inputs.is_decrease_pressed)
        v = v / kManualStepRatio < kManualSmallestOpening ? 0.0 : v / kManualStepRatio;
      break;
    case 1: v = 1; break;
    case 2: {
      // Opens when the cabin holds more air than the schedule wants, or gains air.
      const double limit = logic.cabinRateLimit;
      const double rate = std::min(
          std::max((logic.cabinAltitudeTarget - logic.cabinAltitudeIndication) * kCommandedRatePerFoot, -limit), limit);
      const double next_altitude_ft = logic.cabinAltitudeIndication + rate / kCommandedRateStep;
      const double wanted_density = Clamp(AmbientPressureCurve.Evaluate(next_altitude_ft) * 10.0 / 1000.0, -1.0, 1.0);
      const double wanted_mass = cabin.volume * wanted_density;
      const double error = (cabin.mass - wanted_mass) + (cabin.mass - previous_cabin_mass);
      v = std::max(v + error * std::max(2.0 * v, kMinimumGainOpening), kMinimumAutomaticPosition);
      v = Clamp(v, 0.0, 1.0);
      break;
    }
    default: break;
  }

  // Open doors (a leakage of 1) dump the cabin whatever the mode.
  cabin_doors_open = logic.cabinDoorLeakage >= 1.0 ? 1 : 0;
  if (cabin_doors_open) v = 1;
  logic.outflowValvePosition = Clamp(v, 0.0, 1.0);

  float valve_leak = static_cast<float>(logic.reliefValveOpening) * kReliefLeak +
                     static_cast<float>(logic.outflowValvePosition) * kOutflowLeakPerPosition;
  float door_leak = static_cast<float>(logic.cabinDoorLeakage);
  if (!inputs.is_on_ground) {
    if (valve_leak > kFlightLeakThreshold) valve_leak = kFlightLeak;
    const float differential = static_cast<float>(std::fabs(cabin.pressure - network.nodes[kAtmosphereNode].pressure));
    if (valve_leak * differential > kFlightOpenValveLeakTimesDifferential)
      valve_leak = kFlightOpenValveLeakTimesDifferential / differential;
    // A door ajar is no larger a hole than one wide open.
    door_leak = std::min(door_leak, kFlightLeak);
  }
  cabin.leak = std::min(std::max(valve_leak, door_leak), 1.0f);

  AirNode& flight_deck = network.nodes[kFlightDeckNode];
  flight_deck.opening = static_cast<float>(logic.flightDeckDoorOpening);
  flight_deck.leak = static_cast<float>(logic.fwdOutflowValveOpening) * kForwardOutflowLeakPerOpening;

  previous_cabin_mass = cabin.mass;
}

double OxygenPressureAfterCall(double oxygen_pressure_psi, double cabin_altitude_ft) {
  constexpr double kOxygenUseAltitude_ft = 14000.0;
  constexpr double kOxygenUsePerCall_psi = 0.014;
  if (cabin_altitude_ft <= kOxygenUseAltitude_ft) return oxygen_pressure_psi;
  return std::max(oxygen_pressure_psi - kOxygenUsePerCall_psi, 0.0);
}

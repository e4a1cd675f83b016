#include "systems/air/TransferAir.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "systems/air/AirCurves.h"
#include "systems/air/AirNode.h"

namespace {

// A transfer never fills its receiving node beyond this density; 1 would be
// the pressure ceiling of 100 psi.
constexpr double kFillCapDensity = 0.95;
// A standing source (drive at or below this) barely passes air at all.
constexpr float kStandingSourceDrive_pct = 3.0f;
constexpr float kStandingSourceConductance = 1e-9f;
// Node volumes are scaled by this to a conductance.
constexpr float kVolumeConductanceScale = 2000.0f;
// Keeps the volume divisions away from zero.
constexpr double kVolumeEpsilon = 1e-9;
// Each transfer moves the downstream node one part in this (for a step
// factor of 1) toward the outside air temperature. The exchange is sized per
// air pass and shared among its sub-steps, so that a node's heat loss does
// not grow with the number of sub-steps the pass is divided into: taken on
// every transfer of both sub-steps the cabin (downstream in three links)
// lost its heat with a time constant of 800 s, and in a cruise at FL217
// (-28 degC outside) the cabin pack's air at its 60 degC limit held the
// cabin at 15-16 degC against a set point of 22.
constexpr double kOutsideExchangeParts = 300000.0 * kAirSubStepsPerPass;

inline double Density(const AirNode& node) { return node.mass / (node.volume + kVolumeEpsilon); }

// The receiving node's temperature after taking |m| of air at the given
// temperature, weighted by twice its own mass against the amount moved.
inline float Mix(float receiver_degc, double receiver_mass, float incoming_degc, float m, float k) {
  // An amount of exactly -1e-9 would make the plain m + 1e-9 zero and the
  // temperature a non-number; the floor keeps the weight finite.
  const double divisor = std::max(std::fabs(static_cast<double>(m) + 1e-9), 1e-9);
  const double r = std::fabs(receiver_mass) / divisor / (0.5 * k);
  return static_cast<float>((receiver_degc * r + incoming_degc) / (r + 1.0 + 1e-9));
}

// The transfer for a step factor k; inlined into both calls below, so that
// the constant factor of the network folds into the weights.
[[gnu::always_inline]] inline void Transfer(AirNode& D, AirNode& S, float conductance, float k,
                                            float outside_air_temperature_degc) {
  assert(&D != &S);

  float g = conductance;
  if (S.type == kAirNodeSource && S.drive <= kStandingSourceDrive_pct) g = kStandingSourceConductance;
  g = g * std::min(+S.volume, +D.volume) / kVolumeConductanceScale;  // by value: the nodes are packed

  // A transfer changes no source's pressure or drive, so its head is worked
  // out once.
  const double upstream_head = SourceHead(S);
  const double upstream_pressure = S.pressure + upstream_head;
  const float dp = static_cast<float>(D.pressure - upstream_pressure);
  g = g * static_cast<float>(FlowGainCurve.Evaluate(std::fabs(dp)));
  float m = -dp * g * k;

  // The cap replaces the amount, whichever is larger: a receiver that already
  // holds more than its volume gets a negative amount and so relieves itself
  // back into the other node. Both tests run in turn, so an amount turned
  // around by the first is held to the room of the node it now fills.
  // A test the amount passes has already worked out the density its node is
  // left with (the same sum over the same divisor), which is kept for the
  // pressure below instead of being divided out again.
  bool has_downstream_density = false;
  bool has_upstream_density = false;
  double downstream_density = 0.0;
  double upstream_density = 0.0;
  if (m > 0) {
    downstream_density = (D.mass + m) / (D.volume + kVolumeEpsilon);
    has_downstream_density = !(downstream_density > kFillCapDensity);
    if (!has_downstream_density) m = static_cast<float>(kFillCapDensity * (D.volume - D.mass));
  }
  if (m < 0) {
    upstream_density = (S.mass - m) / (S.volume + kVolumeEpsilon);
    has_upstream_density = !(upstream_density > kFillCapDensity);
    if (!has_upstream_density) m = static_cast<float>(-kFillCapDensity * (S.volume - S.mass));
  }

  S.mass -= m;
  D.mass += m;
  if (m > 0) S.flow += m;

  // The upstream node keeps its pressure less its head, so a source offers
  // its head again only after it was last set as a downstream node.
  S.pressure = DensityPressureCurve.Evaluate(has_upstream_density ? upstream_density : Density(S)) - upstream_head;
  D.pressure = DensityPressureCurve.Evaluate(has_downstream_density ? downstream_density : Density(D));

  if (m > 0)
    D.temperature = Mix(D.temperature, D.mass, S.temperature, m, k);
  else
    S.temperature = Mix(S.temperature, S.mass, D.temperature, m, k);

  const double c = (1.0 / (k / kOutsideExchangeParts)) / 0.5;
  D.temperature = static_cast<float>((D.temperature * c + outside_air_temperature_degc) / (c + 1.0));
}

}  // namespace

void TransferAir(AirNode& D, AirNode& S, float conductance, const AirTransferConditions& conditions) {
  // The network always runs at a step factor of 1: that call gets the
  // weights that hang on the factor alone as constants.
  if (conditions.step_factor == 1.0f)
    Transfer(D, S, conductance, 1.0f, conditions.outside_air_temperature_degc);
  else
    Transfer(D, S, conductance, conditions.step_factor, conditions.outside_air_temperature_degc);
}

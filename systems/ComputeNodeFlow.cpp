#include <algorithm>
#include <cmath>

#include "systems/FluidNetwork.h"
#include "systems/FluidPressureCurve.h"

namespace {

// Node fields are packed, so they are copied before std::max binds them.
double CapacityOrTiny(const FluidNode& node) {
  const double capacity = node.Capacity;
  return std::max(capacity, fluid::kTiny);
}

double FillRatio(const FluidNode& node) { return node.Quantity / CapacityOrTiny(node); }

// A pump shows its delivery pressure only while it delivers; at rest on the
// node record it keeps its suction-side pressure.
double PumpHeadPsi(const FluidNode& node) { return node.HeadPsi * node.DrivePercent / 100.0; }

}  // namespace

void ComputeNodeFlow(FluidNode& from, FluidNode& to, double conductance, const FluidNetworkScales& scales) {
  using namespace fluid;
  double k = conductance;
  if (from.Type == kPump && from.DrivePercent <= kPumpCutOffPercent) k = kTiny;

  const double driving_psi = from.Pressure + PumpHeadPsi(from);
  double q = (driving_psi - to.Pressure) * k * kFlowFactor;
  if (from.Type == kReservoir && from.Quantity < kReservoirMinimum) q = 0.0;

  // The delivering node stops at the suction floor, the receiver at the fill
  // limit; a backward flow swaps the roles. A fill test the amount passes has
  // already worked out the ratio its receiver is left with (the same sum over
  // the same divisor), which is kept for the pressure below instead of being
  // divided out again; not for a node linked to itself, whose updates cancel.
  const bool are_distinct = &from != &to;
  bool has_to_ratio = false;
  bool has_from_ratio = false;
  double to_ratio = 0.0;
  double from_ratio = 0.0;
  if (q > 0.0) {
    if (from.Quantity - q < kSuctionFloor) q = from.Quantity - kSuctionFloor;
    to_ratio = (to.Quantity + q) / CapacityOrTiny(to);
    if (to_ratio > kFillLimit)
      q = kFillLimit * to.Capacity - to.Quantity;
    else
      has_to_ratio = are_distinct;
  } else if (q < 0.0) {
    if (to.Quantity + q < kSuctionFloor) q = -(to.Quantity - kSuctionFloor);
    from_ratio = (from.Quantity - q) / CapacityOrTiny(from);
    if (from_ratio > kFillLimit)
      q = from.Quantity - kFillLimit * from.Capacity;
    else
      has_from_ratio = are_distinct;
  }

  from.Quantity -= q;
  to.Quantity += q;

  // A reservoir always reads its fixed pressure, so its curve is not looked up.
  if (from.Type == kReservoir)
    from.Pressure = kReservoirPressurePsi;
  else
    from.Pressure = FluidPressureCurve.Evaluate(has_from_ratio ? from_ratio : FillRatio(from)) - PumpHeadPsi(from);
  if (to.Type == kReservoir)
    to.Pressure = kReservoirPressurePsi;
  else
    to.Pressure = FluidPressureCurve.Evaluate(has_to_ratio ? to_ratio : FillRatio(to));

  // The node that received fluid mixes in the temperature of what it got,
  // weighted by how much it already held against what came in.
  const double mixing = kFlowFactor * scales.mixing_scale;
  if (q > 0.0) {
    const double r = std::fabs(to.Quantity / std::max(q, kTiny)) / mixing;
    to.TemperatureC = (to.TemperatureC * r + from.TemperatureC) / std::max(r + 1.0, kTiny);
  } else if (q < 0.0) {
    const double r = std::fabs(from.Quantity) / std::max(std::fabs(q), kTiny) / mixing;
    from.TemperatureC = (from.TemperatureC * r + to.TemperatureC) / std::max(r + 1.0, kTiny);
  }

  // Every link pulls its downstream node a little toward the target (the
  // surroundings, or what the owner chose), whether fluid moved or not.
  const double c = scales.relaxation_scale / mixing;
  to.TemperatureC = (to.TemperatureC * c + scales.relaxation_target_degc) / (c + 1.0);

  to.Flow = q;
}

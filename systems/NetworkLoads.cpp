#include "systems/NetworkLoads.h"

#include <cmath>

#include "systems/NetworkNode.h"

namespace {

constexpr uint16_t kDead = 1;
// Thermal mass per unit of relaxation step: with the final step 0.025 a
// temperature follows its heat with a time constant of about 40000 solves.
constexpr double kThermalMassPerInverseStep = 200.0 * 5.0;
constexpr double kAmbientCoupling = kNetworkAmbientCoupling;
constexpr double kLoadScale = kNetworkLoadScale;
// An unfed element decays toward 0 V geometrically and would soon sink into
// subnormal numbers, which cost a hundred times more per operation; far below
// anything measurable it is taken as 0 V.
constexpr double kZeroVolts = 1e-30;

}  // namespace

void FinishElements(const NetworkNode* nodes, int32_t count, double ambient_degc, double final_step) {
  for (int32_t i = 0; i < count; ++i) {
    const NetworkNode& node = nodes[i];
    ElectricalElement& e = *node.element;
    const bool is_dead = (e.extFailure & kDead) != 0;
    const double weight = node.working_weight;
    // A dead element has lost its own source: it is measured against 0 V.
    const double drive = is_dead ? e.Voltage : (e.SourceVoltage - e.Voltage);

    if (e.ComputeLoad) e.Load = node.enabled ? -(weight * kLoadScale * drive) / e.LoadDivisor : 0.0;

    if (e.ComputeTemperature) {
      if (e.Temperature == 0.0 && ambient_degc != 0.0) e.Temperature = ambient_degc;
      const double heat = node.enabled ? std::fabs(drive * weight * kLoadScale) : 0.0;
      const double k = (1.0 / final_step) * kThermalMassPerInverseStep;
      e.Temperature = (e.Temperature * k + heat * e.HeatFactor + ambient_degc * kAmbientCoupling) /
                      (k + 1.0 + kAmbientCoupling);
    }

    if (is_dead) {
      e.Voltage = 0.0;
      e.Load = 0.0;
    }
    if (std::fabs(e.Voltage) < kZeroVolts) e.Voltage = 0.0;
  }
}

#include "systems/HydraulicValves.h"

namespace {

constexpr double kReliefSettingPsi = 3000.0;
constexpr double kReliefGainPerPsi = 0.00001;
constexpr double kReliefBaseConductance = 0.001;

constexpr double kPriorityOpenPsi = 2100.0;
constexpr double kPriorityOpenConductance = 0.01;

constexpr int32_t kEmptyReservoirPercent = 3;
constexpr int32_t kOverheatDegC = 135;
constexpr int32_t kIsolationLowPressPsi = 1000;

}  // namespace

double CheckValveConductance(double valve_psi, double outlet_psi, double pump_drive_percent, double min_drive_percent,
                             double open_conductance) {
  if (outlet_psi > valve_psi || pump_drive_percent < min_drive_percent) return 0.0;
  return open_conductance;
}

double ReliefValveReturnConductance(double pressure_psi) {
  if (pressure_psi > kReliefSettingPsi)
    return (pressure_psi - kReliefSettingPsi) * kReliefGainPerPsi + kReliefBaseConductance;
  return kReliefBaseConductance;
}

double PriorityValveConductance(double relief_valve_psi, bool has_failed) {
  if (relief_valve_psi < kPriorityOpenPsi || has_failed) return 0.0;
  return kPriorityOpenConductance;
}

bool FireShutOffValveClosed(bool is_handle_pulled, int32_t reservoir_percent, int32_t reservoir_temp_degc) {
  return is_handle_pulled || reservoir_percent < kEmptyReservoirPercent || reservoir_temp_degc > kOverheatDegC;
}

bool IsolationValveShut(int32_t reservoir_percent, int32_t main_press_psi, bool is_on_ground) {
  return reservoir_percent < kEmptyReservoirPercent || (main_press_psi < kIsolationLowPressPsi && is_on_ground);
}

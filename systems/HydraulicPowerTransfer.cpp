#include "systems/HydraulicPowerTransfer.h"

#include <algorithm>

namespace {

constexpr int32_t kMinN2ReservoirPercent = 3;
constexpr double kFlapsRunFraction = 0.05;
constexpr int32_t kMinN1PressPsi = 2400;
constexpr int32_t kLowN2EdpPressPsi = 800;

constexpr double kMotorFullDemandPsi = 3500.0;
constexpr double kMotorDemandPerPsi = 0.000005;
constexpr double kMotorBaseConductance = 0.01;
constexpr double kMotorDisplacement = 0.15;

constexpr double kPsiPerDrivePercent = 35.0;

constexpr double kOpenCheckBleed = 0.0001;
constexpr double kShutCheckBleed = 0.001;

}  // namespace

bool PowerTransferOperates(const PowerTransferInputs& in) {
  if (!in.is_available) return false;
  if (in.is_switch_on) return true;
  if (in.n2_reservoir_percent < kMinN2ReservoirPercent || in.n1_main_press_psi <= kMinN1PressPsi) return false;
  const bool are_flaps_out = in.flaps_cmd > kFlapsRunFraction;
  if (in.is_on_ground) return !in.is_park_brake_set && are_flaps_out;
  return are_flaps_out || in.n2_edp_press_psi < kLowN2EdpPressPsi;
}

double PowerTransferMotorReturn(bool is_operating, double n2_pump_check_psi, double edp_check_conductance_next) {
  double conductance = 0.0;
  if (is_operating)
    conductance =
        (std::min(kMotorFullDemandPsi - n2_pump_check_psi, 0.0) * kMotorDemandPerPsi + kMotorBaseConductance) *
        kMotorDisplacement;
  return CheckValveMinimumReturn(conductance, edp_check_conductance_next);
}

double PowerTransferPumpDrive(bool is_operating, double n1_relief_valve_psi) {
  return is_operating ? std::min(n1_relief_valve_psi / kPsiPerDrivePercent, 100.0) : 0.0;
}

double CheckValveMinimumReturn(double return_conductance, double conductance_next) {
  return std::max(return_conductance, conductance_next > 0.0 ? kOpenCheckBleed : kShutCheckBleed);
}

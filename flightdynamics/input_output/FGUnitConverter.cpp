#include "flightdynamics/input_output/FGUnitConverter.h"

#include <array>
#include <numbers>

namespace flightdynamics {
namespace {

enum class Quantity { kLength, kArea, kVolume, kMass, kForce, kAngle, kInertia, kPower,
                      kMassFlow, kSpeed, kPressure, kSpring, kDamping, kSquareDamping };

struct Unit {
  std::string_view name;
  Quantity quantity;
  double si;  // size of one unit in the SI unit of its quantity
};

constexpr double kFoot_m = 0.3048;
constexpr double kInch_m = 0.0254;
constexpr double kPound_kg = 0.45359237;
constexpr double kPoundForce_n = 4.4482216152605;
constexpr double kSlug_kg = kPoundForce_n / kFoot_m;  // the mass 1 lbf accelerates at 1 ft/s^2

constexpr std::array kUnits{
    Unit{"IN", Quantity::kLength, kInch_m},
    Unit{"FT", Quantity::kLength, kFoot_m},
    Unit{"M", Quantity::kLength, 1.0},
    Unit{"CM", Quantity::kLength, 0.01},
    Unit{"MM", Quantity::kLength, 0.001},
    Unit{"KM", Quantity::kLength, 1000.0},
    Unit{"IN2", Quantity::kArea, kInch_m * kInch_m},
    Unit{"FT2", Quantity::kArea, kFoot_m * kFoot_m},
    Unit{"M2", Quantity::kArea, 1.0},
    Unit{"CM2", Quantity::kArea, 1e-4},
    Unit{"IN3", Quantity::kVolume, kInch_m * kInch_m * kInch_m},
    Unit{"FT3", Quantity::kVolume, kFoot_m * kFoot_m * kFoot_m},
    Unit{"M3", Quantity::kVolume, 1.0},
    Unit{"LTR", Quantity::kVolume, 0.001},
    Unit{"GAL", Quantity::kVolume, 0.003785411784},  // US gallon
    Unit{"LBS", Quantity::kMass, kPound_kg},
    Unit{"KG", Quantity::kMass, 1.0},
    Unit{"SLUG", Quantity::kMass, kSlug_kg},
    Unit{"LBS", Quantity::kForce, kPoundForce_n},
    Unit{"N", Quantity::kForce, 1.0},
    Unit{"DEG", Quantity::kAngle, std::numbers::pi / 180.0},
    Unit{"RAD", Quantity::kAngle, 1.0},
    Unit{"SLUG*FT2", Quantity::kInertia, kSlug_kg * kFoot_m * kFoot_m},
    Unit{"KG*M2", Quantity::kInertia, 1.0},
    Unit{"HP", Quantity::kPower, 550.0 * kFoot_m * kPoundForce_n},  // 550 ft*lbf/s
    Unit{"WATTS", Quantity::kPower, 1.0},
    Unit{"KW", Quantity::kPower, 1000.0},
    Unit{"LBS/SEC", Quantity::kMassFlow, kPound_kg},
    Unit{"LBS/MIN", Quantity::kMassFlow, kPound_kg / 60.0},
    Unit{"LBS/HR", Quantity::kMassFlow, kPound_kg / 3600.0},
    Unit{"KG/SEC", Quantity::kMassFlow, 1.0},
    Unit{"KG/MIN", Quantity::kMassFlow, 1.0 / 60.0},
    Unit{"KG/HR", Quantity::kMassFlow, 1.0 / 3600.0},
    Unit{"KTS", Quantity::kSpeed, 1852.0 / 3600.0},
    Unit{"FT/SEC", Quantity::kSpeed, kFoot_m},
    Unit{"FT/S", Quantity::kSpeed, kFoot_m},
    Unit{"M/SEC", Quantity::kSpeed, 1.0},
    Unit{"M/S", Quantity::kSpeed, 1.0},
    Unit{"KM/H", Quantity::kSpeed, 1000.0 / 3600.0},
    Unit{"MPH", Quantity::kSpeed, 1609.344 / 3600.0},
    Unit{"PSF", Quantity::kPressure, kPoundForce_n / (kFoot_m * kFoot_m)},
    Unit{"PSI", Quantity::kPressure, kPoundForce_n / (kInch_m * kInch_m)},
    Unit{"INHG", Quantity::kPressure, 3386.389},
    Unit{"PA", Quantity::kPressure, 1.0},
    Unit{"LBS/FT", Quantity::kSpring, kPoundForce_n / kFoot_m},
    Unit{"N/M", Quantity::kSpring, 1.0},
    Unit{"LBS/FT/SEC", Quantity::kDamping, kPoundForce_n / kFoot_m},
    Unit{"N/M/SEC", Quantity::kDamping, 1.0},
    // A square-law damper's coefficient: force per speed squared.
    Unit{"LBS/FT2/SEC2", Quantity::kSquareDamping, kPoundForce_n / (kFoot_m * kFoot_m)},
    Unit{"N/M2/SEC2", Quantity::kSquareDamping, 1.0},
};

}  // namespace

std::optional<double> FGUnitConverter::Convert(double value, std::string_view from, std::string_view to) {
  if (from == to) {
    if (IsKnown(from)) return value;
    return std::nullopt;
  }
  for (const Unit& source : kUnits) {
    if (source.name != from) continue;
    for (const Unit& target : kUnits) {
      if (target.name == to && target.quantity == source.quantity) {
        return value * source.si / target.si;
      }
    }
  }
  return std::nullopt;
}

bool FGUnitConverter::IsKnown(std::string_view unit) {
  for (const Unit& u : kUnits) {
    if (u.name == unit) return true;
  }
  return false;
}

}  // namespace flightdynamics

#pragma once
#include <optional>
#include <string_view>

namespace flightdynamics {

// Unit conversion for the "unit" attributes of definition files. Every unit
// belongs to a quantity (length, mass, force, angle, ...) with its size in SI;
// any two units of one quantity convert into each other, in both directions.
// "LBS" is both a mass (weights, fuel) and a force (thrust, spring loads), so
// it converts to "KG" as well as to "N". Unit names are matched exactly, in the
// upper case the files use.
//
//   length IN FT M CM MM KM        area IN2 FT2 M2 CM2     volume IN3 FT3 M3 LTR GAL
//   mass LBS KG SLUG               force LBS N             angle DEG RAD
//   inertia SLUG*FT2 KG*M2         power HP WATTS KW
//   mass flow LBS/SEC LBS/MIN LBS/HR KG/SEC KG/MIN KG/HR
//   speed KTS FT/SEC FT/S M/SEC M/S KM/H MPH
//   pressure PSF PSI INHG PA       spring LBS/FT N/M       damping LBS/FT/SEC N/M/SEC
//   square-law damping LBS/FT2/SEC2 N/M2/SEC2 (force per speed squared)
class FGUnitConverter {
 public:
  // value in `from` expressed in `to`; nothing when either unit is unknown or
  // the two measure different quantities. Equal names give the value unchanged.
  static std::optional<double> Convert(double value, std::string_view from, std::string_view to);

  static bool IsKnown(std::string_view unit);
};

}  // namespace flightdynamics

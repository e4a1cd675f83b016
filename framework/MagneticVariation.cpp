#include "framework/MagneticVariation.h"

#include <simgear/magvar/coremag.hxx>

#include <algorithm>
#include <mutex>

namespace {
std::mutex& ModelLock() {
  static std::mutex lock;
  return lock;
}
}  // namespace

double MagneticVariationAt(double latitude_rad, double longitude_rad, double height_km, int year2, int month,
                           int day) {
  const std::lock_guard<std::mutex> hold(ModelLock());
  double field[6] = {};
  // The date can come from a saved situation; the model's day count looks
  // the month up in a table, so it is held to the calendar's range.
  month = std::clamp(month, 1, 12);
  day = std::clamp(day, 1, 31);
  const auto julian = static_cast<long>(yymmdd_to_julian_days(year2, month, day));
  return calc_magvar(latitude_rad, longitude_rad, height_km, julian, field);
}

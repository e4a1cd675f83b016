#include "flightdynamics/math/FGLocation.h"

#include <cmath>
#include <numbers>

namespace flightdynamics {

FGLocation::FGLocation(double longitude_rad, double latitude_rad, double radius_ft) {
  SetPosition(longitude_rad, latitude_rad, radius_ft);
}

double FGLocation::GetLongitudeDeg() const { return GetLongitude() * 180.0 / std::numbers::pi; }
double FGLocation::GetLatitudeDeg() const { return GetLatitude() * 180.0 / std::numbers::pi; }

void FGLocation::SetPosition(double longitude_rad, double latitude_rad, double radius_ft) {
  double cl = std::cos(latitude_rad);
  ecef_ = FGColumnVector3(radius_ft * cl * std::cos(longitude_rad), radius_ft * cl * std::sin(longitude_rad),
                          radius_ft * std::sin(latitude_rad));
  cache_valid_ = false;
}

void FGLocation::SetLongitude(double longitude_rad) { SetPosition(longitude_rad, GetLatitude(), GetRadius()); }
void FGLocation::SetLatitude(double latitude_rad) { SetPosition(GetLongitude(), latitude_rad, GetRadius()); }
void FGLocation::SetRadius(double radius_ft) { SetPosition(GetLongitude(), GetLatitude(), radius_ft); }

const FGLocation::Cache& FGLocation::Cached() const {
  if (cache_valid_) return cache_;
  double x = ecef_(1), y = ecef_(2), z = ecef_(3);
  double rxy = std::hypot(x, y);
  // atan2(0, 0) is 0, so the centre and the poles get a defined longitude.
  cache_.longitude = std::atan2(y, x);
  cache_.latitude = std::atan2(z, rxy);
  double sl = std::sin(cache_.latitude), cl = std::cos(cache_.latitude);
  double so = std::sin(cache_.longitude), co = std::cos(cache_.longitude);
  // Columns: the north, east and down unit vectors in Earth-centred axes.
  cache_.tl2ec = FGMatrix33(-sl * co, -so, -cl * co,  //
                            -sl * so, co, -cl * so,   //
                            cl, 0.0, -sl);
  cache_.tec2l = cache_.tl2ec.Transposed();
  cache_valid_ = true;
  return cache_;
}

}  // namespace flightdynamics

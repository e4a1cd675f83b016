#pragma once
#include "flightdynamics/math/FGColumnVector3.h"
#include "flightdynamics/math/FGMatrix33.h"

namespace flightdynamics {

// A position in the Earth-centred, Earth-fixed frame (feet): x through the
// equator at longitude 0, z through the north pole. Latitude is geocentric,
// measured at the Earth's centre, over a spherical Earth of reference radius
// 20925650 ft; altitudes are distances from that sphere.
//
// Latitude, longitude, radius and the local-frame matrices are derived from
// the Cartesian components on demand and cached; every change of the
// components invalidates the cache.
class FGLocation {
 public:
  static constexpr double kReferenceRadius_ft = 20925650.0;

  FGLocation() = default;  // the Earth's centre
  FGLocation(double longitude_rad, double latitude_rad, double radius_ft);
  explicit FGLocation(const FGColumnVector3& ecef_ft) : ecef_(ecef_ft) {}

  double operator()(int i) const { return ecef_(i); }
  const FGColumnVector3& GetECEF() const { return ecef_; }
  void SetECEF(const FGColumnVector3& ecef_ft) {
    ecef_ = ecef_ft;
    cache_valid_ = false;
  }

  double GetLongitude() const { return Cached().longitude; }
  double GetLatitude() const { return Cached().latitude; }
  double GetRadius() const { return ecef_.Magnitude(); }
  double GetLongitudeDeg() const;
  double GetLatitudeDeg() const;
  // Each setter keeps the other two coordinates. A location at the centre
  // takes latitude and longitude 0 before the change.
  void SetLongitude(double longitude_rad);
  void SetLatitude(double latitude_rad);
  void SetRadius(double radius_ft);
  void SetPosition(double longitude_rad, double latitude_rad, double radius_ft);

  // The local north-east-down frame at this location: Tl2ec carries local
  // components into Earth-centred ones, Tec2l the reverse.
  const FGMatrix33& GetTl2ec() const { return Cached().tl2ec; }
  const FGMatrix33& GetTec2l() const { return Cached().tec2l; }

  FGLocation operator+(const FGColumnVector3& d) const { return FGLocation(ecef_ + d); }
  FGLocation& operator+=(const FGColumnVector3& d) {
    SetECEF(ecef_ + d);
    return *this;
  }
  FGColumnVector3 operator-(const FGLocation& b) const { return ecef_ - b.ecef_; }

 private:
  struct Cache {
    double longitude = 0.0, latitude = 0.0;
    FGMatrix33 tl2ec, tec2l;
  };
  const Cache& Cached() const;

  FGColumnVector3 ecef_;
  mutable Cache cache_;
  mutable bool cache_valid_ = false;
};

}  // namespace flightdynamics

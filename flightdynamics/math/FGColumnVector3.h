#pragma once
#include <cmath>

namespace flightdynamics {

// A 3-vector of doubles, indexed from 1 as the equations of motion are
// written: v(1), v(2), v(3) are x, y, z (or u, v, w; p, q, r; north, east, down).
class FGColumnVector3 {
 public:
  constexpr FGColumnVector3() = default;
  constexpr FGColumnVector3(double x, double y, double z) : data_{x, y, z} {}

  double operator()(int i) const { return data_[i - 1]; }
  double& operator()(int i) { return data_[i - 1]; }
  double Entry(int i) const { return data_[i - 1]; }

  FGColumnVector3 operator+(const FGColumnVector3& b) const {
    return {data_[0] + b.data_[0], data_[1] + b.data_[1], data_[2] + b.data_[2]};
  }
  FGColumnVector3 operator-(const FGColumnVector3& b) const {
    return {data_[0] - b.data_[0], data_[1] - b.data_[1], data_[2] - b.data_[2]};
  }
  FGColumnVector3 operator-() const { return {-data_[0], -data_[1], -data_[2]}; }
  FGColumnVector3 operator*(double s) const { return {data_[0] * s, data_[1] * s, data_[2] * s}; }
  FGColumnVector3 operator/(double s) const { return {data_[0] / s, data_[1] / s, data_[2] / s}; }
  FGColumnVector3& operator+=(const FGColumnVector3& b) { return *this = *this + b; }
  FGColumnVector3& operator-=(const FGColumnVector3& b) { return *this = *this - b; }
  FGColumnVector3& operator*=(double s) { return *this = *this * s; }
  bool operator==(const FGColumnVector3&) const = default;

  double Magnitude() const { return std::sqrt(DotProduct(*this, *this)); }
  // This vector scaled to length 1; the zero vector stays zero.
  FGColumnVector3 Normalized() const {
    double m = Magnitude();
    return m > 0.0 ? *this / m : *this;
  }

  friend FGColumnVector3 operator*(double s, const FGColumnVector3& v) { return v * s; }
  friend double DotProduct(const FGColumnVector3& a, const FGColumnVector3& b) {
    return a.data_[0] * b.data_[0] + a.data_[1] * b.data_[1] + a.data_[2] * b.data_[2];
  }
  friend FGColumnVector3 CrossProduct(const FGColumnVector3& a, const FGColumnVector3& b) {
    return {a.data_[1] * b.data_[2] - a.data_[2] * b.data_[1], a.data_[2] * b.data_[0] - a.data_[0] * b.data_[2],
            a.data_[0] * b.data_[1] - a.data_[1] * b.data_[0]};
  }

 private:
  double data_[3] = {0.0, 0.0, 0.0};
};

}  // namespace flightdynamics

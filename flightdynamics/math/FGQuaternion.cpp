#include "flightdynamics/math/FGQuaternion.h"

#include <cmath>

namespace flightdynamics {

FGQuaternion::FGQuaternion(double phi, double theta, double psi) {
  double cp = std::cos(phi / 2), sp = std::sin(phi / 2);
  double ct = std::cos(theta / 2), st = std::sin(theta / 2);
  double cs = std::cos(psi / 2), ss = std::sin(psi / 2);
  data_[0] = cp * ct * cs + sp * st * ss;
  data_[1] = sp * ct * cs - cp * st * ss;
  data_[2] = cp * st * cs + sp * ct * ss;
  data_[3] = cp * ct * ss - sp * st * cs;
}

FGQuaternion FGQuaternion::operator*(const FGQuaternion& b) const {
  const double* a = data_;
  const double* c = b.data_;
  return {a[0] * c[0] - a[1] * c[1] - a[2] * c[2] - a[3] * c[3], a[0] * c[1] + a[1] * c[0] + a[2] * c[3] - a[3] * c[2],
          a[0] * c[2] - a[1] * c[3] + a[2] * c[0] + a[3] * c[1], a[0] * c[3] + a[1] * c[2] - a[2] * c[1] + a[3] * c[0]};
}

double FGQuaternion::Magnitude() const {
  return std::sqrt(data_[0] * data_[0] + data_[1] * data_[1] + data_[2] * data_[2] + data_[3] * data_[3]);
}

FGQuaternion FGQuaternion::Normalized() const {
  double m = Magnitude();
  if (m == 0.0) return {};
  return *this * (1.0 / m);
}

FGQuaternion FGQuaternion::Inverse() const {
  double m2 = data_[0] * data_[0] + data_[1] * data_[1] + data_[2] * data_[2] + data_[3] * data_[3];
  if (m2 == 0.0) return {};
  return Conjugate() * (1.0 / m2);
}

FGMatrix33 FGQuaternion::GetT() const {
  double q0 = data_[0], q1 = data_[1], q2 = data_[2], q3 = data_[3];
  return {
      q0 * q0 + q1 * q1 - q2 * q2 - q3 * q3, 2 * (q1 * q2 + q0 * q3), 2 * (q1 * q3 - q0 * q2), 2 * (q1 * q2 - q0 * q3),
      q0 * q0 - q1 * q1 + q2 * q2 - q3 * q3, 2 * (q2 * q3 + q0 * q1), 2 * (q1 * q3 + q0 * q2), 2 * (q2 * q3 - q0 * q1),
      q0 * q0 - q1 * q1 - q2 * q2 + q3 * q3};
}

FGQuaternion FGQuaternion::GetQDot(const FGColumnVector3& w) const {
  return *this * FGQuaternion(0.0, w(1), w(2), w(3)) * 0.5;
}

}  // namespace flightdynamics

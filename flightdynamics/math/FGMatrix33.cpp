#include "flightdynamics/math/FGMatrix33.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "flightdynamics/math/FGQuaternion.h"

namespace flightdynamics {

FGMatrix33::FGMatrix33(double m11, double m12, double m13, double m21, double m22, double m23, double m31, double m32,
                       double m33)
    : data_{{m11, m12, m13}, {m21, m22, m23}, {m31, m32, m33}} {}

FGMatrix33 FGMatrix33::Identity() { return {1, 0, 0, 0, 1, 0, 0, 0, 1}; }

FGMatrix33 FGMatrix33::operator*(double s) const {
  FGMatrix33 r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.data_[i][j] = data_[i][j] * s;
  return r;
}

FGMatrix33 FGMatrix33::operator+(const FGMatrix33& b) const {
  FGMatrix33 r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.data_[i][j] = data_[i][j] + b.data_[i][j];
  return r;
}

FGMatrix33 FGMatrix33::operator-(const FGMatrix33& b) const { return *this + b * -1.0; }

double FGMatrix33::Determinant() const {
  const auto& m = data_;
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

FGMatrix33 FGMatrix33::Inverse() const {
  double det = Determinant();
  if (det == 0.0) return {};
  const auto& m = data_;
  FGMatrix33 r(m[1][1] * m[2][2] - m[1][2] * m[2][1], m[0][2] * m[2][1] - m[0][1] * m[2][2],
               m[0][1] * m[1][2] - m[0][2] * m[1][1], m[1][2] * m[2][0] - m[1][0] * m[2][2],
               m[0][0] * m[2][2] - m[0][2] * m[2][0], m[0][2] * m[1][0] - m[0][0] * m[1][2],
               m[1][0] * m[2][1] - m[1][1] * m[2][0], m[0][1] * m[2][0] - m[0][0] * m[2][1],
               m[0][0] * m[1][1] - m[0][1] * m[1][0]);
  return r * (1.0 / det);
}

FGColumnVector3 FGMatrix33::GetEuler() const {
  const auto& m = data_;
  double phi = std::atan2(m[1][2], m[2][2]);
  // Rounding can push the element just past 1 at a vertical attitude.
  double theta = -std::asin(std::clamp(m[0][2], -1.0, 1.0));
  double psi = std::atan2(m[0][1], m[0][0]);
  if (psi < 0.0) psi += 2.0 * std::numbers::pi;
  return {phi, theta, psi};
}

FGQuaternion FGMatrix33::GetQuaternion() const {
  // Shepperd's method: take the largest of the four squared components as the
  // pivot so that the division never comes near zero.
  const auto& m = data_;
  double trace = m[0][0] + m[1][1] + m[2][2];
  double c[4] = {1.0 + trace, 1.0 + 2.0 * m[0][0] - trace, 1.0 + 2.0 * m[1][1] - trace, 1.0 + 2.0 * m[2][2] - trace};
  int k = static_cast<int>(std::max_element(c, c + 4) - c);
  double s = 2.0 * std::sqrt(c[k]);
  double q0, q1, q2, q3;
  switch (k) {
    case 0:
      q0 = s / 4.0;
      q1 = (m[1][2] - m[2][1]) / s;
      q2 = (m[2][0] - m[0][2]) / s;
      q3 = (m[0][1] - m[1][0]) / s;
      break;
    case 1:
      q1 = s / 4.0;
      q0 = (m[1][2] - m[2][1]) / s;
      q2 = (m[0][1] + m[1][0]) / s;
      q3 = (m[0][2] + m[2][0]) / s;
      break;
    case 2:
      q2 = s / 4.0;
      q0 = (m[2][0] - m[0][2]) / s;
      q1 = (m[0][1] + m[1][0]) / s;
      q3 = (m[1][2] + m[2][1]) / s;
      break;
    default:
      q3 = s / 4.0;
      q0 = (m[0][1] - m[1][0]) / s;
      q1 = (m[0][2] + m[2][0]) / s;
      q2 = (m[1][2] + m[2][1]) / s;
      break;
  }
  // Keep the scalar part non-negative: q and -q are the same rotation.
  FGQuaternion q(q0, q1, q2, q3);
  return q0 < 0.0 ? q * -1.0 : q;
}

}  // namespace flightdynamics

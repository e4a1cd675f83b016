#pragma once
#include "flightdynamics/math/FGColumnVector3.h"

namespace flightdynamics {

class FGQuaternion;

// A 3x3 matrix, indexed from 1: m(row, column). The transformation matrices
// of the library (local to body, local to Earth-centred) are of this type;
// for those, the transpose is the inverse.
class FGMatrix33 {
 public:
  FGMatrix33() = default;  // zero
  FGMatrix33(double m11, double m12, double m13, double m21, double m22, double m23, double m31, double m32,
             double m33);
  static FGMatrix33 Identity();

  double operator()(int row, int column) const { return data_[row - 1][column - 1]; }
  double& operator()(int row, int column) { return data_[row - 1][column - 1]; }

  // The products and the transpose are defined here, so that the equations of
  // motion and the contact units, which use them many times a step, inline them.
  FGMatrix33 operator*(const FGMatrix33& b) const {
    FGMatrix33 r;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        r.data_[i][j] = data_[i][0] * b.data_[0][j] + data_[i][1] * b.data_[1][j] + data_[i][2] * b.data_[2][j];
    return r;
  }
  FGColumnVector3 operator*(const FGColumnVector3& v) const {
    return {data_[0][0] * v(1) + data_[0][1] * v(2) + data_[0][2] * v(3),
            data_[1][0] * v(1) + data_[1][1] * v(2) + data_[1][2] * v(3),
            data_[2][0] * v(1) + data_[2][1] * v(2) + data_[2][2] * v(3)};
  }
  FGMatrix33 operator*(double s) const;
  FGMatrix33 operator+(const FGMatrix33& b) const;
  FGMatrix33 operator-(const FGMatrix33& b) const;

  FGMatrix33 Transposed() const {
    FGMatrix33 r;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) r.data_[i][j] = data_[j][i];
    return r;
  }
  double Determinant() const;
  // The inverse; a singular matrix gives the zero matrix, so that a missing
  // inertia never turns into infinities inside the equations of motion.
  FGMatrix33 Inverse() const;

  // Euler angles (phi, theta, psi), radians, of a local-to-body matrix of the
  // rotation sequence psi about z, theta about y, phi about x; psi in 0..2 pi.
  FGColumnVector3 GetEuler() const;
  // The unit quaternion of this rotation matrix.
  FGQuaternion GetQuaternion() const;

 private:
  double data_[3][3] = {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}};
};

}  // namespace flightdynamics

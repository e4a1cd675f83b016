#pragma once
#include "flightdynamics/math/FGColumnVector3.h"
#include "flightdynamics/math/FGMatrix33.h"

namespace flightdynamics {

// A unit quaternion of attitude, scalar part first: q(1) is the scalar,
// q(2..4) the vector part. It describes the body's rotation relative to a
// reference frame (the local frame, or the Earth-centred frame); GetT() is the
// matrix that carries vector components from the reference frame into body
// axes.
//
// The rate of change for body rates w (relative to the reference frame, in
// body axes) is GetQDot(w) = 0.5 q * (0, w).
class FGQuaternion {
 public:
  FGQuaternion() = default;  // no rotation
  FGQuaternion(double q1, double q2, double q3, double q4) : data_{q1, q2, q3, q4} {}
  // The rotation of the Euler angles phi (about x), theta (y), psi (z), radians,
  // applied psi first.
  FGQuaternion(double phi, double theta, double psi);
  explicit FGQuaternion(const FGMatrix33& m) : FGQuaternion(m.GetQuaternion()) {}

  double operator()(int i) const { return data_[i - 1]; }
  double& operator()(int i) { return data_[i - 1]; }
  double Entry(int i) const { return data_[i - 1]; }

  // Hamilton product: (a * b).GetT() == b.GetT() * a.GetT().
  FGQuaternion operator*(const FGQuaternion& b) const;
  FGQuaternion operator*(double s) const { return {data_[0] * s, data_[1] * s, data_[2] * s, data_[3] * s}; }
  FGQuaternion operator+(const FGQuaternion& b) const {
    return {data_[0] + b.data_[0], data_[1] + b.data_[1], data_[2] + b.data_[2], data_[3] + b.data_[3]};
  }
  FGQuaternion operator-(const FGQuaternion& b) const { return *this + b * -1.0; }
  FGQuaternion& operator+=(const FGQuaternion& b) { return *this = *this + b; }
  bool operator==(const FGQuaternion&) const = default;

  double Magnitude() const;
  // Scaled back to unit length; the zero quaternion becomes no rotation.
  FGQuaternion Normalized() const;
  FGQuaternion Conjugate() const { return {data_[0], -data_[1], -data_[2], -data_[3]}; }
  FGQuaternion Inverse() const;

  FGMatrix33 GetT() const;                                    // reference frame to body
  FGMatrix33 GetTInv() const { return GetT().Transposed(); }  // body to reference frame
  FGColumnVector3 GetEuler() const { return GetT().GetEuler(); }
  double GetEuler(int i) const { return GetEuler()(i); }
  FGQuaternion GetQDot(const FGColumnVector3& w) const;

 private:
  double data_[4] = {1.0, 0.0, 0.0, 0.0};
};

}  // namespace flightdynamics

#pragma once
#include "flightdynamics/math/FGColumnVector3.h"
#include "flightdynamics/math/FGLocation.h"
#include "flightdynamics/math/FGMatrix33.h"
#include "flightdynamics/math/FGQuaternion.h"
#include "flightdynamics/models/FGModel.h"

namespace flightdynamics {

class FGInitialCondition;

// The equations of motion of a rigid body over the spherical, non-rotating
// Earth. State: the Earth-centred location, the body velocity (u, v, w, ft/s),
// the body rates (p, q, r, rad/s) and the attitude. The attitude is integrated
// relative to the Earth-centred frame, which has no singularity anywhere;
// GetQuaternion() gives it relative to the local north-east-down frame.
//
// Each step integrates the state with the classical fourth-order Runge-Kutta
// method over the executive's time step; the forces and moments of the other
// models are held over the step, gravity is evaluated at every stage. After a
// step the rates of change at the new state stay readable (GetUVWdot,
// GetPQRdot, GetQuaternionDot, GetLocationDot). A time step of 0 moves nothing.
//
// Every setter recomputes the derived values (matrices, Euler angles, local
// velocity, altitudes, distance above ground) before it returns.
class FGPropagate : public FGModel {
 public:
  // Filled by the executive before each run from the airframe models.
  struct Inputs {
    FGColumnVector3 Force;                  // body axes, lbf, everything but gravity
    FGColumnVector3 Moment;                 // body axes about the centre of gravity, ft lbf
    double Mass = 0.0;                      // slugs; 0 leaves the forces without effect
    FGMatrix33 J = FGMatrix33::Identity();  // inertia about the centre of gravity, slug ft^2
    double GM = 0.0;                        // gravitational parameter, ft^3/s^2
  } in;

  explicit FGPropagate(FGFDMExec* executive);
  ~FGPropagate() override;
  bool Run(bool holding) override;
  bool InitModel() override;
  // Places the model at the initial conditions, with no time step.
  void SetInitialState(const FGInitialCondition& ic);

  const FGLocation& GetLocation() const { return location_; }
  const FGColumnVector3& GetUVW() const { return uvw_; }
  double GetUVW(int i) const { return uvw_(i); }
  const FGColumnVector3& GetPQR() const { return pqr_; }
  double GetPQR(int i) const { return pqr_(i); }
  // Attitude relative to the local frame.
  FGQuaternion GetQuaternion() const { return q_local_; }
  const FGQuaternion& GetQuaternionECEF() const { return q_ecef_; }
  const FGColumnVector3& GetEuler() const { return euler_; }
  double GetEuler(int i) const { return euler_(i); }
  double GetEulerDeg(int i) const;  // phi, theta, psi (0..360) in degrees
  // Velocity over the ground in local axes (north, east, down).
  const FGColumnVector3& GetVel() const { return vel_ned_; }
  double GetVel(int i) const { return vel_ned_(i); }

  const FGColumnVector3& GetUVWdot() const { return uvw_dot_; }
  double GetUVWdot(int i) const { return uvw_dot_(i); }
  const FGColumnVector3& GetPQRdot() const { return pqr_dot_; }
  double GetPQRdot(int i) const { return pqr_dot_(i); }
  // Rate of change of the local-frame quaternion: the body rates less the
  // turn of the local frame as the body moves over the sphere.
  const FGQuaternion& GetQuaternionDot() const { return q_local_dot_; }
  // Rate of change of the Earth-centred location, ft/s.
  const FGColumnVector3& GetLocationDot() const { return location_dot_; }
  double GetLocationDot(int i) const { return location_dot_(i); }

  const FGMatrix33& GetTl2b() const { return tl2b_; }
  const FGMatrix33& GetTb2l() const { return tb2l_; }
  const FGMatrix33& GetTec2b() const { return tec2b_; }
  const FGMatrix33& GetTb2ec() const { return tb2ec_; }
  const FGMatrix33& GetTl2ec() const { return location_.GetTl2ec(); }
  const FGMatrix33& GetTec2l() const { return location_.GetTec2l(); }

  double GetLatitude() const { return location_.GetLatitude(); }
  double GetLongitude() const { return location_.GetLongitude(); }
  double GetRadius() const { return location_.GetRadius(); }
  double GetSeaLevelRadius() const;
  double GetAltitudeASL() const { return location_.GetRadius() - GetSeaLevelRadius(); }
  // Height above the ground callback's contact point under the location.
  double GetDistanceAGL() const { return distance_agl_ft_; }
  double GetTerrainElevation() const { return terrain_radius_ft_ - GetSeaLevelRadius(); }

  void SetLocation(const FGLocation& location);
  void SetLatitude(double latitude_rad);
  void SetLongitude(double longitude_rad);
  void SetAltitudeASL(double altitude_ft);
  void SetUVW(const FGColumnVector3& uvw_fps);
  void SetUVW(int i, double value_fps);
  void SetPQR(const FGColumnVector3& pqr_rps);
  void SetPQR(int i, double value_rps);
  // Attitude relative to the local frame; normalised on the way in.
  void SetQuaternion(const FGQuaternion& q);
  void SetQuaternionECEF(const FGQuaternion& q);

 private:
  struct State {
    FGColumnVector3 position, uvw, pqr;
    FGQuaternion q;
  };
  State Derivative(const State& s, const FGMatrix33& Jinv) const;
  void ComputeRates();
  void UpdateDerived();
  void bind();

  FGLocation location_;
  FGColumnVector3 uvw_, pqr_;
  FGQuaternion q_ecef_;

  FGQuaternion q_local_, q_local_dot_;
  FGColumnVector3 euler_, vel_ned_, uvw_dot_, pqr_dot_, location_dot_;
  FGMatrix33 tl2b_, tb2l_, tec2b_, tb2ec_;
  double distance_agl_ft_ = 0.0;
  double terrain_radius_ft_ = FGLocation::kReferenceRadius_ft;
};

}  // namespace flightdynamics

#pragma once
// What the SimConnect connector needs of the flight model: the mass balance,
// the ground reactions and the propagation state it shifts for the visual
// frame. The flight-dynamics bridge provides it; tests use a double.
#include <array>
#include <mutex>

class FlightModelLink {
 public:
  virtual ~FlightModelLink() = default;

  // Mass balance.
  virtual int PointMassCount() const = 0;
  virtual double PointMassWeight_lbs(int index) const = 0;
  // Loads a repositioned model takes from the host; a model without the
  // tank or point mass ignores them.
  virtual void SetPointMassWeight_lbs(int /*index*/, double /*weight_lbs*/) {}
  virtual int TankCount() const { return 0; }
  virtual void SetTankContents_lbs(int /*tank*/, double /*contents_lbs*/) {}

  // Ground reactions, gear units 0 nose, 1 left main, 2 right main.
  virtual bool HasWeightOnWheels(int gear_unit) const = 0;
  virtual std::array<double, 3> WheelVelocity_fps(int gear_unit) const = 0;

  // Propagation: second component of the earth-centred location rate [ft/s].
  virtual double LocationRateY_fps() const = 0;
  // Moves body velocity, attitude quaternion and location along their rates
  // by dt seconds (negative: back in time).
  virtual void ShiftPropagation(double dt_s) = 0;
  // The model time run since the last call [s], and the count started again;
  // called under the step lock.
  virtual double TakeTimeSinceFrame_s() = 0;

  struct Pose {
    double latitude_rad;
    double longitude_rad;
    double radius_ft;            // of the location, from the earth's centre
    double sea_level_radius_ft;  // under the location
    double theta_rad;            // Euler angles of the attitude
    double phi_rad;
    double psi_rad;
  };
  virtual Pose CurrentPose() const = 0;

  // Held by the model step and by the visual-state prediction, which must not
  // shift the state while the model integrates it.
  virtual std::mutex& StepLock() = 0;
};

#pragma once
#include "host/connector/FlightModelLink.h"

class CFDESystem;

// The connector's view of the flight-dynamics bridge's model. Every call
// resolves the bridge's executive afresh, so a reload in between is seen;
// without a loaded model the calls answer nothing and change nothing.
class FDEFlightModelLink : public FlightModelLink {
 public:
  explicit FDEFlightModelLink(CFDESystem& bridge) : bridge_(bridge) {}

  int PointMassCount() const override;
  double PointMassWeight_lbs(int index) const override;
  void SetPointMassWeight_lbs(int index, double weight_lbs) override;
  int TankCount() const override;
  void SetTankContents_lbs(int tank, double contents_lbs) override;
  bool HasWeightOnWheels(int gear_unit) const override;
  // The wheel's rolling speed, along the wheel.
  std::array<double, 3> WheelVelocity_fps(int gear_unit) const override;
  double LocationRateY_fps() const override;
  void ShiftPropagation(double dt_s) override;
  double TakeTimeSinceFrame_s() override;
  Pose CurrentPose() const override;
  std::mutex& StepLock() override;

 private:
  CFDESystem& bridge_;
};

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "flightdynamics/FGFDMExec.h"
#include "flightdynamics/models/FGMassBalance.h"
#include "flightdynamics/models/FGPropagate.h"
#include "flightdynamics/models/FGPropulsion.h"
#include "flightdynamics/models/propulsion/FGTank.h"
#include "host/connector/FDEFlightModelLink.h"
#include "tests/fdm/BridgeBed.h"

namespace {

// The bridge with its model flying at 3000 m, placed from the host once.
struct FlyingBridge : BridgeBed {
  FlyingBridge() {
    FDESystemPositionType& host = d->position_loopback;
    host.latitude_rad = 0.83;
    host.longitude_rad = 0.22;
    host.altitude_m = 3000.0;
    host.heading_rad = 1.0;
    host.u_fps = 300.0;
    d->position.altitude_m = 3000.0;
    d->reportedAGL_m = 500.0;
    d->vision_GS = 180.0;
    d->flightInstrumentData.TAS_kt = 180.0;
    d->commendReposition = 1;
    RunPasses(1);
    d->commendReposition = 0;
  }
};

}  // namespace

TEST(FDEFlightModelLink, LoadsReachTheModelWithinItsLimits) {
  FlyingBridge bed;
  FDEFlightModelLink link(*bed.fde);
  flightdynamics::FGFDMExec* exec = bed.fde->FlightModel();
  ASSERT_EQ(link.TankCount(), 2);
  link.SetTankContents_lbs(0, 1e9);
  link.SetTankContents_lbs(1, -5.0);
  link.SetTankContents_lbs(2, 100.0);  // no such tank
  EXPECT_EQ(exec->GetPropulsion()->GetTank(0)->GetContents(), exec->GetPropulsion()->GetTank(0)->GetCapacity());
  EXPECT_EQ(exec->GetPropulsion()->GetTank(1)->GetContents(), 0.0);
  ASSERT_GT(link.PointMassCount(), 0);
  link.SetPointMassWeight_lbs(0, 400.0);
  link.SetPointMassWeight_lbs(1, std::nan(""));
  const double before = link.PointMassWeight_lbs(1);
  EXPECT_EQ(link.PointMassWeight_lbs(0), 400.0);
  EXPECT_EQ(link.PointMassWeight_lbs(1), before);
  EXPECT_EQ(link.PointMassWeight_lbs(-1), 0.0);
  EXPECT_FALSE(link.HasWeightOnWheels(1)) << "in the air";
  EXPECT_FALSE(link.HasWeightOnWheels(99));

  const FlightModelLink::Pose pose = link.CurrentPose();
  EXPECT_NEAR(pose.latitude_rad, 0.83, 1e-9);
  EXPECT_NEAR((pose.radius_ft - pose.sea_level_radius_ft) / 3.2808399, 3000.0, 0.01);
  EXPECT_NEAR(pose.psi_rad, 1.0, 1e-9);
  // One second ahead along the rates: about 300 ft on.
  const flightdynamics::FGColumnVector3 at = exec->GetPropagate()->GetLocation().GetECEF();
  link.ShiftPropagation(1.0);
  EXPECT_NEAR((exec->GetPropagate()->GetLocation().GetECEF() - at).Magnitude(), 300.0, 5.0);
}

TEST(FDEFlightModelLink, ThePredictionOnTheHostsThreadNeverSeesAPassHalfDone) {
  FlyingBridge bed;
  bed.RunPasses(300);  // settled: the model moves at full speed
  FDEFlightModelLink link(*bed.fde);
  std::atomic<bool> stop{false};
  std::atomic<int> predictions{0};
  std::atomic<int> torn{0};
  // As the connector predicts: under the step lock it moves the state back
  // and forth and reads it; a pass running in between would move the model
  // by more than two feet.
  std::thread host([&] {
    while (!stop.load()) {
      std::lock_guard<std::mutex> lock(link.StepLock());
      const FlightModelLink::Pose before = link.CurrentPose();
      link.ShiftPropagation(-0.02);
      link.ShiftPropagation(0.02);
      const FlightModelLink::Pose after = link.CurrentPose();
      const double moved_ft = std::fabs(after.radius_ft - before.radius_ft) +
                              std::fabs(after.latitude_rad - before.latitude_rad) * 2.09e7 +
                              std::fabs(after.longitude_rad - before.longitude_rad) * 2.09e7;
      if (!std::isfinite(moved_ft) || moved_ft > 0.5) ++torn;
      ++predictions;
    }
  });
  for (int i = 0; i < 3000; ++i) bed.fde->Update();
  while (predictions.load() < 100) std::this_thread::yield();
  stop = true;
  host.join();
  EXPECT_EQ(torn.load(), 0) << "of " << predictions.load();
  EXPECT_TRUE(std::isfinite(bed.fde->FlightModel()->GetPropagate()->GetAltitudeASL()));
}

// Placing the model at the host's aircraft, the handshake with the host
// connector, holds, shared-cockpit following and the transport-delay probe.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "blocks/FlightControlsSystemData.h"
#include "blocks/SharedCockpitSystemData.h"
#include "flightdynamics/FGFDMExec.h"
#include "flightdynamics/math/FGQuaternion.h"
#include "flightdynamics/models/FGPropagate.h"
#include "flightdynamics/models/FGPropulsion.h"
#include "flightdynamics/models/propulsion/FGEngine.h"
#include "flightdynamics/models/propulsion/FGPropeller.h"
#include "framework/IcpChecksum.h"
#include "tests/fdm/BridgeBed.h"

namespace {

using flightdynamics::FGColumnVector3;
using flightdynamics::FGPropagate;

constexpr double kFeetPerMetre = 3.2808399;

struct RepositionBed : BridgeBed {
  FlightControlsSystemData* fc = GetFlightControlsSystemData(&reg);
  SharedCockpitSystemData* sc = GetSharedCockpitSystemData(&reg);

  FGPropagate* propagate() const { return fde->FlightModel()->GetPropagate(); }
  uint8_t State() const { return std::atomic_ref<uint8_t>(d->commendReposition).load(); }

  // The host's aircraft, as the connector writes it, then one pass in `state`.
  void PlaceAt(double altitude_m, double ground_m, double u_fps, double v_fps, double w_fps, uint8_t state = 1) {
    FDESystemPositionType& host = d->position_loopback;
    host.latitude_rad = 0.83;
    host.longitude_rad = 0.22;
    host.altitude_m = altitude_m;
    host.pitch_rad = -0.05;
    host.bank_rad = 0.0;
    host.heading_rad = 1.0;
    host.u_fps = u_fps;
    host.v_fps = v_fps;
    host.w_fps = w_fps;
    d->reportedAGL_m = ground_m;
    d->position.altitude_m = altitude_m;  // the connector copies the host's aircraft while repositioning
    d->commendReposition = state;
    fde->Update();
  }
};

// The host connector's side of the handshake, one call per host packet: it
// copies the host's aircraft while repositioning, holds the model to the host
// for 128 packets after a request, and lets it fly once confirmed.
struct ConnectorSide {
  int hold = 0;
  void Packet(FDESystemData& d) {
    std::atomic_ref<uint8_t> state(d.commendReposition);
    if (state.load() == 0) {
      d.commendReposition_confirmation = 0;
      return;
    }
    d.position = d.position_loopback;
    if (state.load() == 2) {
      hold = 128;
      state.store(1);
    }
    if (hold > 0) {
      --hold;
      return;
    }
    if (d.commendReposition_confirmation != 0) state.store(0);
  }
};

}  // namespace

TEST(CFDESystemReposition, StateTwoPlacesWithoutConfirmingAndStateOneConfirms) {
  RepositionBed bed;
  bed.PlaceAt(1000.0, 900.0, 300.0, 0.0, 0.0, 2);
  EXPECT_EQ(+bed.d->commendReposition_confirmation, 0);
  EXPECT_EQ(bed.State(), 2) << "the bridge never lowers the state";
  EXPECT_NEAR(bed.propagate()->GetLatitude(), 0.83, 1e-9);
  EXPECT_NEAR(bed.propagate()->GetAltitudeASL(), 1000.0 * kFeetPerMetre, 1e-3);
  EXPECT_EQ(uint16_t{bed.d->settleCounter}, 255);
  bed.PlaceAt(1000.0, 900.0, 300.0, 0.0, 0.0, 1);
  EXPECT_EQ(+bed.d->commendReposition_confirmation, 1);
  EXPECT_EQ(bed.State(), 1);
}

// Until the host's first packet the model waits at the default start,
// parked: no airspeed, no vertical speed, the default's height, gear down.
// The host's aircraft then takes its place, parked as well.
TEST(CFDESystemReposition, UntilTheHostReportsTheModelStandsParkedAtTheDefaultStart) {
  RepositionBed bed;
  ASSERT_EQ(bed.State(), 2);
  bed.RunPasses(125);
  EXPECT_LT(+bed.d->flightInstrumentData.IAS_kt, 1.0);
  EXPECT_LT(+bed.d->flightInstrumentData.TAS_kt, 1.0);
  EXPECT_NEAR(+bed.d->position.vDown_fps, 0.0, 1e-3);
  EXPECT_NEAR(+bed.d->position.altitude_m, 431.29199934443614, 1e-6);
  EXPECT_EQ(+bed.fc->out.GearPosL, 1.0f);

  // The first packet brings the parked host aircraft and lowers the request:
  // the model stands on its own gear, below the host's parked height.
  bed.PlaceAt(502.0, 499.165, 0.0, 0.0, 0.0, 1);
  bed.RunPasses(10);
  EXPECT_LT(+bed.d->flightInstrumentData.IAS_kt, 1.0);
  EXPECT_NEAR(+bed.d->position.vDown_fps, 0.0, 1e-3);
  EXPECT_GT(+bed.d->position.altitude_m, 499.165);
  EXPECT_LT(+bed.d->position.altitude_m, 502.0);
}

// A host aircraft parked at its own height, higher or lower than this
// model's gear holds it: once the handshake lets the model go, it neither
// drops onto its struts nor is thrown up by them.
TEST(CFDESystemReposition, AParkedStartStandsStillOnTheModelsGearWhateverTheHostsHeight) {
  for (double parked_m : {2.0, 2.8, 4.0}) {
    SCOPED_TRACE(parked_m);
    RepositionBed bed;
    FDESystemPositionType& host = bed.d->position_loopback;
    host.latitude_rad = 0.83;
    host.longitude_rad = 0.22;
    host.altitude_m = 499.165 + parked_m;
    host.pitch_rad = 0.0436;
    host.heading_rad = 1.0;
    bed.d->reportedAGL_m = 499.165;
    ConnectorSide connector;
    for (int packets = 0; packets < 400 && bed.State() != 0; ++packets) {
      connector.Packet(*bed.d);
      bed.RunPasses(2);
    }
    ASSERT_EQ(bed.State(), 0);
    const double placed_m = bed.d->position.altitude_m;
    double worst_vs_fpm = 0.0, worst_ias_kt = 0.0;
    for (int pass = 0; pass < 750; ++pass) {  // 6 s
      bed.fde->Update();
      worst_vs_fpm = std::max(worst_vs_fpm, std::abs(bed.d->position.vDown_fps * 60.0));
      worst_ias_kt = std::max(worst_ias_kt, double{bed.d->flightInstrumentData.IAS_kt});
    }
    EXPECT_LT(worst_vs_fpm, 20.0);
    EXPECT_LT(worst_ias_kt, 1.0);
    EXPECT_NEAR(+bed.d->position.altitude_m, placed_m, 0.01) << "it stood where it was placed";
  }
}

TEST(CFDESystemReposition, AirborneAndGroundStarts) {
  RepositionBed bed;
  // Standing still at 12000 ft over ground at 0 m: flying at 230 kt.
  bed.d->zeroElevationRequest = 1;
  bed.d->vision_GS = 0.0;
  bed.PlaceAt(12000.0 / kFeetPerMetre, 0.0, 0.0, 3.0, 4.0);
  EXPECT_DOUBLE_EQ(+bed.d->position_loopback.u_fps, 388.1963);
  EXPECT_EQ(+bed.d->position_loopback.v_fps, 0.0);
  EXPECT_EQ(+bed.d->position_loopback.w_fps, 0.0);
  EXPECT_NEAR(bed.propagate()->GetUVW(1), 388.1963, 1e-3);
  EXPECT_NEAR(bed.propagate()->GetAltitudeASL(), 12000.0, 1e-3) << "the host's altitude, gear down or not";
  bed.d->zeroElevationRequest = 0;

  // 80 ft above its ground, from a model high in the air: the host's velocities stand.
  bed.d->flightInstrumentData.TAS_kt = 150.0;
  bed.fc->out.GearPosL = bed.fc->out.GearPosR = bed.fc->out.GearPosC = 0.0f;
  bed.fc->sensors.GearHandlePos = 0;
  bed.PlaceAt(1000.0 + 80.0 / kFeetPerMetre, 1000.0, 20.0, 3.0, 4.0);
  EXPECT_EQ(+bed.d->position_loopback.u_fps, 20.0);
  EXPECT_EQ(+bed.d->position_loopback.v_fps, 3.0);
  EXPECT_EQ(+bed.d->position_loopback.w_fps, 4.0);
  EXPECT_NEAR(bed.propagate()->GetUVW(2), 3.0, 1e-6);
  EXPECT_EQ(+bed.fc->out.GearPosL, 0.0f) << "at 60 kt or more the gear is left alone";
  EXPECT_EQ(+bed.fc->sensors.GearHandlePos, 0);

  // The model now near its ground: sideways and vertical motion go, u stays positive.
  bed.PlaceAt(1002.0, 1000.0, 20.0, 3.0, 4.0);
  bed.PlaceAt(1002.0, 1000.0, -5.0, 3.0, 4.0);
  EXPECT_EQ(+bed.d->position_loopback.u_fps, 0.0);
  EXPECT_EQ(+bed.d->position_loopback.v_fps, 0.0);
  EXPECT_EQ(+bed.d->position_loopback.w_fps, 0.0);

  // A slow aircraft is put on its gear; a still host velocity is placed as 1e-7.
  bed.d->flightInstrumentData.TAS_kt = 59.0;
  bed.PlaceAt(1001.0, 1000.0, 0.0, std::nan(""), std::numeric_limits<double>::infinity());
  EXPECT_EQ(+bed.d->position_loopback.u_fps, 1e-07);
  EXPECT_EQ(+bed.d->position_loopback.v_fps, 0.0) << "a velocity that is not a number counts as 0";
  EXPECT_EQ(+bed.d->position_loopback.w_fps, 0.0) << "and so does one that is not finite";
  EXPECT_EQ(+bed.fc->out.GearPosL, 1.0f);
  EXPECT_EQ(+bed.fc->out.GearPosR, 1.0f);
  EXPECT_EQ(+bed.fc->out.GearPosC, 1.0f);
  EXPECT_EQ(+bed.fc->sensors.GearHandlePos, 1);
}

TEST(CFDESystemReposition, ThePropellersTurnInTheAirstreamTheModelIsPlacedIn) {
  // Placed at 400 ft/s in the air, a propeller at 1020 rpm sees that
  // airstream on the placement's own step, not the still air of a model at
  // rest: its advance ratio and the power it takes are those of the flight.
  RepositionBed bed;
  auto* prop = dynamic_cast<flightdynamics::FGPropeller*>(
      bed.fde->FlightModel()->GetPropulsion()->GetEngine(0)->GetThruster());
  ASSERT_NE(prop, nullptr);
  bed.d->vision_GS = 240.0;
  bed.d->flightInstrumentData.TAS_kt = 240.0;
  prop->SetRPM(1020.0);
  bed.PlaceAt(3000.0, 500.0, 400.0, 0.0, 0.0);
  const double expected_J = 400.0 / (prop->GetDiameter() * prop->GetRPM() / 60.0);
  EXPECT_NEAR(prop->GetAdvanceRatio(), expected_J, 0.02 * expected_J);
}

TEST(CFDESystemReposition, AModelAtOrBelowTheHostsGroundTriggersAPlacement) {
  struct Row {
    double model_m, ground_m;
    uint8_t expected;
  };
  for (const Row& row : {Row{100.0, 100.0, 1}, Row{100.02, 100.0, 0}, Row{99.0, 100.0, 1}}) {
    RepositionBed bed;
    bed.PlaceAt(row.model_m, row.ground_m, 0.0, 0.0, 0.0);
    bed.d->commendReposition = 0;
    bed.d->commendReposition_confirmation = 0;
    bed.d->position.altitude_m = row.model_m;  // the last pass's model altitude
    bed.fde->Update();
    EXPECT_EQ(bed.State(), row.expected) << row.model_m;
    EXPECT_EQ(+bed.d->commendReposition_confirmation, row.expected) << row.model_m;
  }
  // A slave seat follows its master and never triggers.
  RepositionBed bed;
  bed.PlaceAt(100.0, 100.0, 0.0, 0.0, 0.0);
  bed.d->commendReposition = 0;
  bed.sc->connected = 1;
  bed.sc->FCSStatus = 'S';
  bed.d->position.altitude_m = 50.0;
  bed.fde->Update();
  EXPECT_EQ(bed.State(), 0);
}

TEST(CFDESystemReposition, ABrokenHostRecordIsNotPlaced) {
  RepositionBed bed;
  bed.PlaceAt(1000.0, 900.0, 300.0, 0.0, 0.0);
  const FGColumnVector3 before = bed.propagate()->GetLocation().GetECEF();
  bed.d->position_loopback.latitude_rad = std::numeric_limits<double>::infinity();
  bed.fde->Update();
  EXPECT_EQ(bed.propagate()->GetLocation().GetECEF(), before);
  EXPECT_TRUE(std::isfinite(bed.propagate()->GetAltitudeASL()));
}

TEST(CFDESystemReposition, TheHandshakeEndsAtZeroAndTheModelFliesOnFromTheHostWithItsMotionBroughtIn) {
  RepositionBed bed;
  FDESystemPositionType& host = bed.d->position_loopback;
  host.latitude_rad = 0.83;
  host.longitude_rad = 0.22;
  host.altitude_m = 3000.0;
  host.pitch_rad = -0.03;
  host.heading_rad = 1.0;
  host.u_fps = 300.0;
  bed.d->reportedAGL_m = 500.0;
  bed.d->vision_GS = 180.0;
  bed.d->flightInstrumentData.TAS_kt = 180.0;
  ConnectorSide connector;
  int packets = 0;
  for (; packets < 400 && bed.State() != 0; ++packets) {
    connector.Packet(*bed.d);
    bed.RunPasses(2);
  }
  ASSERT_EQ(bed.State(), 0) << "after " << packets << " packets";
  EXPECT_GE(packets, 128);
  connector.Packet(*bed.d);
  EXPECT_EQ(+bed.d->commendReposition_confirmation, 0) << "cleared by the connector in state 0";

  // The first flown pass starts where the host's aircraft is.
  FGPropagate* p = bed.propagate();
  bed.fde->Update();
  EXPECT_NEAR(p->GetLatitude(), 0.83, 1e-6);
  EXPECT_NEAR(p->GetAltitudeASL(), 3000.0 * kFeetPerMetre, 1.0);
  auto step_ft = [&] {
    const FGColumnVector3 a = p->GetLocation().GetECEF();
    bed.fde->Update();
    return (p->GetLocation().GetECEF() - a).Magnitude();
  };
  const double first = step_ft();
  bed.RunPasses(300);
  const double later = step_ft();
  EXPECT_LT(first, 0.1 * later) << "the motion starts from standstill";
  EXPECT_NEAR(later, 300.0 * 0.008, 0.5) << "and reaches the host's speed once settled";
  EXPECT_EQ(bed.State(), 0);
}

TEST(CFDESystemReposition, HoldsKeepPositionAttitudeAndVelocity) {
  RepositionBed bed;
  bed.PlaceAt(3000.0, 500.0, 300.0, 0.0, 0.0);
  bed.d->commendReposition = 0;
  bed.d->holdVelocities = 1;
  const FGColumnVector3 uvw = bed.propagate()->GetUVW();
  for (int i = 0; i < 20; ++i) {
    bed.fde->Update();
    EXPECT_EQ(bed.propagate()->GetUVW(), uvw) << i;
  }
  bed.d->holdVelocities = 0;
  bed.d->holdPositionAndOrientation = 1;
  bed.d->position_loopback.latitude_rad = 0.5;
  bed.d->position_loopback.altitude_m = 2000.0;
  bed.d->position_loopback.bank_rad = -0.2;
  bed.RunPasses(3);
  EXPECT_NEAR(bed.propagate()->GetLatitude(), 0.5, 1e-12);
  EXPECT_NEAR(bed.propagate()->GetAltitudeASL(), 2000.0 * kFeetPerMetre, 1e-6);
  EXPECT_NEAR(bed.propagate()->GetEuler(1), 0.2, 1e-9) << "phi is minus the host's bank";
  EXPECT_NEAR(bed.propagate()->GetEuler(3), 1.0, 1e-9);
}

TEST(CFDESystemReposition, TheTransportDelayCountsThePassesUntilTheAnswer) {
  RepositionBed bed;
  bed.PlaceAt(3000.0, 500.0, 300.0, 0.0, 0.0);
  bed.d->commendReposition = 0;
  bed.d->transportDelayTestRequested = 1;
  bed.fde->Update();
  EXPECT_EQ(+bed.d->transportDelayTestRequested, 0);
  EXPECT_EQ(+bed.d->transportDelayRunning, 1);
  EXPECT_EQ(+bed.d->position.heading_rad, 0.123456) << "the marker leaves with the position";
  bed.RunPasses(9);
  bed.d->reportedAGL_m = 123.456;
  bed.fde->Update();
  EXPECT_NEAR(+bed.d->transportDelayTimeMs, 0.08, 1e-12);
  EXPECT_EQ(+bed.d->transportDelayRunning, 0);
  // The measurement stays for the variable exchange to read while the model
  // flies on and the connector's frames take the model time since the last.
  bed.RunPasses(5);
  EXPECT_NEAR(bed.fde->TakeTimeSinceFrame_s(), 16 * 0.008, 1e-12);
  bed.RunPasses(5);
  EXPECT_NEAR(+bed.d->transportDelayTimeMs, 0.08, 1e-12);
}

// The connector's per-frame prediction takes back the model time run since
// the last frame before it moves the state one frame on: each step adds its
// time, a frozen step none, and a placement none.
TEST(CFDESystemReposition, EachModelStepAddsItsTimeForThePredictionToTakeBack) {
  RepositionBed bed;
  bed.PlaceAt(3000.0, 500.0, 300.0, 0.0, 0.0);
  EXPECT_EQ(bed.fde->TakeTimeSinceFrame_s(), 0.0);
  bed.d->commendReposition = 0;
  bed.RunPasses(4);
  EXPECT_NEAR(bed.fde->TakeTimeSinceFrame_s(), 0.032, 1e-12);
  EXPECT_EQ(bed.fde->TakeTimeSinceFrame_s(), 0.0) << "taken by the connector's frame";
  bed.d->modelFreeze = 1;
  bed.RunPasses(4);
  EXPECT_EQ(bed.fde->TakeTimeSinceFrame_s(), 0.0);
  EXPECT_EQ(+bed.d->transportDelayTimeMs, 0.0) << "no measurement was made";
}

TEST(CFDESystemReposition, ASlaveSeatTakesTheMastersCheckedRecordAndAMasterWritesOne) {
  RepositionBed master;
  master.PlaceAt(3000.0, 500.0, 300.0, 0.0, 0.0);
  master.d->commendReposition = 0;
  master.sc->connected = 1;
  master.sc->FCSStatus = 'M';
  master.fde->Update();
  const StateSystemSCPositionType sent = master.sc->SCPosition;
  EXPECT_EQ(sent.checksum, IcpChecksum(&sent, 64));
  EXPECT_NEAR(sent.altitude_ft, master.propagate()->GetAltitudeASL(), 1e-9);
  EXPECT_NEAR(sent.u_fps, master.propagate()->GetUVW(1), 1e-3);
  EXPECT_FLOAT_EQ(+master.sc->SCSecondary.body_accel_x_fps2, static_cast<float>(master.propagate()->GetUVWdot(1)));

  RepositionBed slave;
  slave.PlaceAt(1000.0, 900.0, 100.0, 0.0, 0.0);
  slave.d->commendReposition = 0;
  slave.sc->connected = 1;
  slave.sc->FCSStatus = 'S';
  slave.sc->SCPosition = sent;
  slave.sc->SCPosition.altitude_ft = 100.0;  // below the slave's host ground
  slave.sc->SCPosition.checksum = IcpChecksum(&slave.sc->SCPosition, 64);
  slave.fde->Update();
  EXPECT_NEAR(slave.propagate()->GetLatitude(), sent.latitude_rad, 1e-12);
  EXPECT_NEAR(slave.propagate()->GetAltitudeASL(), 900.0 * kFeetPerMetre, 1e-6) << "held at the host's ground";
  EXPECT_NEAR(slave.propagate()->GetUVW(1), sent.u_fps, 1e-3);

  // A record torn by the other side is not taken.
  slave.sc->SCPosition.latitude_rad = 0.1;
  slave.fde->Update();
  EXPECT_NEAR(slave.propagate()->GetLatitude(), sent.latitude_rad, 1e-6);
}

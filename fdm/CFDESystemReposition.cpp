// Repositioning from the host, the normal step and following outside sources:
// holds, the other seat of a shared cockpit and the transport-delay probe.
#include <algorithm>
#include <atomic>
#include <cmath>

#include "blocks/FlightControlsSystemData.h"
#include "blocks/SharedCockpitSystemData.h"
#include "fdm/CFDESystem.h"
#include "flightdynamics/FGFDMExec.h"
#include "flightdynamics/initialization/FGInitialCondition.h"
#include "flightdynamics/math/FGQuaternion.h"
#include "flightdynamics/models/FGAuxiliary.h"
#include "flightdynamics/models/FGGroundReactions.h"
#include "flightdynamics/models/FGMassBalance.h"
#include "flightdynamics/models/FGPropagate.h"
#include "framework/AtomicBytes.h"
#include "framework/IcpChecksum.h"
#include "framework/SaturatingCast.h"
#include "framework/Units.h"

using flightdynamics::FGColumnVector3;
using flightdynamics::FGPropagate;
using flightdynamics::FGQuaternion;

namespace {

using units::kFeetPerMetre;
using units::kDegPerRad;
constexpr uint16_t kSettlePasses = 255;
// A slow aircraft placed up to this high above its ground stands on its gear.
constexpr double kOnGearHeight_ft = 20.0;
// A host aircraft standing still this high above its ground starts flying.
constexpr double kAirborneStartSpeed_fps = 388.1963;  // 230 kt
// The transport-delay probe: a heading sent to the host and the ground
// altitude the host sends back for it.
constexpr double kProbeHeading_rad = 0.123456;
constexpr double kProbeAnswer_m = 123.456;

bool IsFinitePlacement(const FDESystemPositionType& p) {
  return std::isfinite(p.latitude_rad) && std::isfinite(p.longitude_rad) && std::isfinite(p.altitude_m) &&
         std::isfinite(p.pitch_rad) && std::isfinite(p.bank_rad) && std::isfinite(p.heading_rad);
}

}  // namespace

void CFDESystem::ShiftPropagation(FGPropagate& propagate, double dt_s, bool with_velocity) {
  const FGQuaternion q = propagate.GetQuaternion() + propagate.GetQuaternionDot() * dt_s;
  const FGColumnVector3 uvw = propagate.GetUVW() + propagate.GetUVWdot() * dt_s;
  // The location first: moving it keeps the local attitude, replaced next.
  propagate.SetLocation(propagate.GetLocation() + propagate.GetLocationDot() * dt_s);
  propagate.SetQuaternion(q);
  if (with_velocity) propagate.SetUVW(uvw);
}

bool CFDESystem::IsSharedCockpitSlave() const {
  return SharedCockpit_->connected != 0 && SharedCockpit_->FCSStatus == 'S';
}

void CFDESystem::RepositionOrStep() {
  if (!IsSharedCockpitSlave()) TriggerReposition();
  if (AtomicLoad(block_->commendReposition) != 0) PlaceAtHost();
  savedBodyVelocity = exec_->GetPropagate()->GetUVW();
  if (AtomicLoad(block_->commendReposition) == 0) NormalStep();
}

void CFDESystem::TriggerReposition() {
  // The model below the host's ground (or the ground elevation) of the last
  // pass is not corrected in place: it is placed at the host's state again.
  const double a_ft = block_->position.altitude_m * kFeetPerMetre;
  if (block_->reportedAGL_m * kFeetPerMetre > a_ft || groundElevation_m * kFeetPerMetre > a_ft)
    std::atomic_ref<uint8_t>(block_->commendReposition).store(1);
}

void CFDESystem::PlaceAtHost() {
  FDESystemData& d = *block_;
  FDESystemPositionType& host = d.position_loopback;
  // A torn or broken host record is not placed; the next pass of the ongoing
  // reposition places the next one.
  if (!IsFinitePlacement(host)) return;
  const double h = host.altitude_m * kFeetPerMetre;
  const double g = groundElevation_m * kFeetPerMetre;
  // A host velocity that is not a number (or not finite) counts as still.
  if (!std::isfinite(host.u_fps)) host.u_fps = 0.0;
  if (!std::isfinite(host.v_fps)) host.v_fps = 0.0;
  if (!std::isfinite(host.w_fps)) host.w_fps = 0.0;

  flightdynamics::FGInitialCondition* ic = exec_->GetIC();
  ic->SetThetaDegIC(-host.pitch_rad * kDegPerRad);
  ic->SetPhiDegIC(-host.bank_rad * kDegPerRad);
  ic->SetPsiDegIC(host.heading_rad * kDegPerRad);
  ic->SetLatitudeRadIC(host.latitude_rad);
  ic->SetLongitudeRadIC(host.longitude_rad);
  ic->SetAltitudeASLFtIC(h);
  ic->SetWindDirDegIC(FiniteOr(d.environmentalData.windDirection_dgr, 0.0));
  ic->SetWindMagKtsIC(FiniteOr(d.environmentalData.windSpeed_kt, 0.0));

  if (std::fabs(host.u_fps) < 1e-07) host.u_fps = 1e-07;
  // The default start is no host aircraft high over its ground: until the
  // host reports, the model stands parked there, so nothing shows it flying.
  if (!awaitingHostPosition && d.vision_GS < 30.0 && (groundElevation_m != 0.0 || h > 10000.0) && h - g > 100.0) {
    host.u_fps = kAirborneStartSpeed_fps;
    host.v_fps = 0.0;
    host.w_fps = 0.0;
  }
  FGPropagate* propagate = exec_->GetPropagate();
  if (propagate->GetDistanceAGL() < 20.0) {
    host.v_fps = 0.0;
    host.w_fps = 0.0;
    host.u_fps = std::max(double{host.u_fps}, 0.0);
  }
  const bool ground_start = d.flightInstrumentData.TAS_kt < 60.0 || awaitingHostPosition;
  if (ground_start) {
    // A ground start: level, still, on its wheels with the gear down.
    ic->SetClimbRateFpsIC(0.0);
    ic->SetPRadpsIC(0.0);
    ic->SetQRadpsIC(0.0);
    ic->SetRRadpsIC(0.0);
    ic->SetAltitudeASLFtIC(g + 12.0);
    FlightControls_->out.GearPosL = 1.0f;
    FlightControls_->out.GearPosR = 1.0f;
    FlightControls_->out.GearPosC = 1.0f;
    FlightControls_->sensors.GearHandlePos = 1;
  }

  // The initial state carries the velocity placed below: the propellers run
  // before the auxiliary model in the executive's step, and took their
  // airstream from a model initialised standing still. At 300 kt they were
  // loaded as if at rest, and the FADEC flattened their blades through the
  // hold, so they overspeeded as the model took over.
  ic->SetUBodyFpsIC(host.u_fps);
  ic->SetVBodyFpsIC(host.v_fps);
  ic->SetWBodyFpsIC(host.w_fps);
  exec_->SuspendIntegration();
  exec_->Initialize(ic);
  propagate->SetUVW(FGColumnVector3(host.u_fps, host.v_fps, host.w_fps));
  propagate->SetAltitudeASL(h);
  // A vanishing step brings every model's outputs to the new state.
  exec_->Setdt(1e-08);
  exec_->Run();
  if (ground_start && propagate->GetDistanceAGL() < kOnGearHeight_ft) RestOnGear();

  d.settleCounter = kSettlePasses;
  // The next normal pass hands the wind to the model again.
  lastWindDirection = -1.11111;
}

void CFDESystem::RestOnGear() {
  // The host's parked height is its own aircraft's, not this model's: placed
  // there, the model would drop onto its struts or be thrown up by them. It
  // stands where its gear carries its weight, level, at the pitch the struts
  // give, over the ground the gear sees.
  FGPropagate* propagate = exec_->GetPropagate();
  const flightdynamics::FGMassBalance* mass = exec_->GetMassBalance();
  const flightdynamics::FGGroundReactions* gear = exec_->GetGroundReactions();
  double height_ft = 0.0, pitch_rad = 0.0;
  if (!gear || !gear->FindStaticRest(mass->GetWeight(), mass->GetXYZcg(), height_ft, pitch_rad)) return;
  const double terrain_ft = propagate->GetAltitudeASL() - propagate->GetDistanceAGL();
  propagate->SetQuaternion(FGQuaternion(0.0, pitch_rad, propagate->GetEuler(3)));
  propagate->SetAltitudeASL(terrain_ft + height_ft);
  exec_->Run();
}

void CFDESystem::NormalStep() {
  FDESystemData& d = *block_;
  d.modelStepping = 1;
  exec_->Setdt(d.modelFreeze != 0 ? 0.0 : kFlightModelStep_s);
  exec_->Run();
  if (d.settleCounter != 0) {
    // After a placement the motion comes in over the settle passes: each
    // pass takes back the share of the step not yet allowed.
    const double k = std::min(int{d.settleCounter}, 255);
    ShiftPropagation(*exec_->GetPropagate(), -kFlightModelStep_s * k / 255.0, false);
    d.settleCounter = static_cast<uint16_t>(d.settleCounter - 1);
  }
  d.modelTime_s += kFlightModelStep_s;
  // The time the model ran since the host's last frame: the connector's
  // prediction takes it back before it moves the state one frame on, and
  // starts it again (both under the step lock). Without it every frame's
  // shift would stay in the model and it would run ahead at twice the host's
  // rate. It is kept here, apart from the block's measured transport delay.
  if (d.modelFreeze == 0) timeSinceFrame_s += kFlightModelStep_s;
  d.modelStepping = 0;
}

void CFDESystem::FollowHolds() {
  FDESystemData& d = *block_;
  FGPropagate* propagate = exec_->GetPropagate();
  const FDESystemPositionType& host = d.position_loopback;
  const bool hold_orientation = d.holdPositionAndOrientation != 0;
  if ((d.holdPosition != 0 || hold_orientation) && IsFinitePlacement(host)) {
    propagate->SetLatitude(host.latitude_rad);
    propagate->SetLongitude(host.longitude_rad);
    propagate->SetAltitudeASL(host.altitude_m * kFeetPerMetre);
    if (hold_orientation) propagate->SetQuaternion(FGQuaternion(-host.bank_rad, -host.pitch_rad, host.heading_rad));
  }
  if (d.holdVelocities != 0) propagate->SetUVW(savedBodyVelocity);
  if (IsSharedCockpitSlave()) FollowSharedCockpitMaster();
}

void CFDESystem::FollowSharedCockpitMaster() {
  // A copy, so the checksum and the values come from the same bytes.
  const StateSystemSCPositionType rec = SharedCockpit_->SCPosition;
  if (IcpChecksum(&rec, 64) != rec.checksum) return;
  const double values[] = {rec.latitude_rad,  rec.longitude_rad, rec.altitude_ft,   rec.u_fps,
                           rec.v_fps,         rec.w_fps,         rec.quaternion[0], rec.quaternion[1],
                           rec.quaternion[2], rec.quaternion[3]};
  for (double v : values)
    if (!std::isfinite(v)) return;
  FGPropagate* propagate = exec_->GetPropagate();
  propagate->SetLatitude(rec.latitude_rad);
  propagate->SetLongitude(rec.longitude_rad);
  propagate->SetAltitudeASL(std::max(rec.altitude_ft, block_->reportedAGL_m * kFeetPerMetre));
  propagate->SetUVW(FGColumnVector3(rec.u_fps, rec.v_fps, rec.w_fps));
  propagate->SetQuaternion(FGQuaternion(rec.quaternion[0], rec.quaternion[1], rec.quaternion[2], rec.quaternion[3]));
}

void CFDESystem::MeasureTransportDelay() {
  FDESystemData& d = *block_;
  if (std::atomic_ref<uint8_t>(d.transportDelayTestRequested).exchange(0) != 0) {
    d.transportDelayRunning = 1;
    d.position.heading_rad = kProbeHeading_rad;
    transportDelayPasses = 0;
  }
  if (d.transportDelayRunning == 0) return;
  if (d.reportedAGL_m == kProbeAnswer_m) {
    // Seconds, although the field's name says milliseconds.
    d.transportDelayTimeMs = transportDelayPasses * kFlightModelStep_s;
    d.transportDelayRunning = 0;
    transportDelayPasses = 0;
  } else {
    // Held below the 32-bit limit: an answer that never comes leaves the probe running.
    if (transportDelayPasses < INT32_MAX) ++transportDelayPasses;
  }
  d.position.heading_rad = kProbeHeading_rad;
}

void CFDESystem::WriteSharedCockpitOutput() {
  if (SharedCockpit_->connected == 0 || SharedCockpit_->FCSStatus == 'S') return;
  const FDESystemData& d = *block_;
  const FGPropagate* propagate = exec_->GetPropagate();
  StateSystemSCPositionType rec{};
  rec.latitude_rad = d.position.latitude_rad;
  rec.longitude_rad = d.position.longitude_rad;
  rec.altitude_ft = propagate->GetAltitudeASL();
  rec.pitch_rad = static_cast<float>(d.position.pitch_rad);
  rec.bank_rad = static_cast<float>(d.position.bank_rad);
  rec.heading_rad = static_cast<float>(d.position.heading_rad);
  rec.u_fps = static_cast<float>(propagate->GetUVW(1));
  rec.v_fps = static_cast<float>(propagate->GetUVW(2));
  rec.w_fps = static_cast<float>(propagate->GetUVW(3));
  const FGQuaternion q = propagate->GetQuaternion();
  for (int i = 0; i < 4; ++i) rec.quaternion[i] = static_cast<float>(q(i + 1));
  rec.checksum = IcpChecksum(&rec, 64);
  SharedCockpit_->SCPosition = rec;
  StateSystemSCSecondaryType& secondary = SharedCockpit_->SCSecondary;
  secondary.body_accel_x_fps2 = static_cast<float>(propagate->GetUVWdot(1));
  secondary.pilot_accel_y_fps2 = static_cast<float>(exec_->GetAuxiliary()->GetPilotAccel(2));
  secondary.pilot_accel_z_fps2 = static_cast<float>(exec_->GetAuxiliary()->GetPilotAccel(3));
}

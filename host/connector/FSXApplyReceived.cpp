// Applying what the host sent in its tagged lists to the aircraft systems:
// position feedback, levers, controls, brakes, trims, handles, doors, the
// radio-navigation stations, the loads of a repositioned flight model and the
// lateral wind. Runs on the host's thread after every packet of our lists.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "blocks/AFCSSystemData.h"
#include "blocks/AudioSystemData.h"
#include "blocks/CabinSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/NavSystemData.h"
#include "blocks/SharedCockpitSystemData.h"
#include "framework/Units.h"
#include "host/connector/FSXConnector.h"
#include "host/connector/FSXValueKeys.h"
#include "host/connector/FlightModelLink.h"
#include "host/gauges/PanelServiceCalls.h"

namespace {

using units::kFeetPerMetre;
using units::kRadPerDeg;
constexpr double kMetresPerFoot = 0.3048;
constexpr double kMaxVisionSpeed_kt = 400.0;
constexpr double kPropellerLeverDeadband_pct = 1.56;
constexpr double kLeverUnitsPerPercent = 65535.0 / 100.0;
constexpr double kSurfaceGain = 32760.0;  // -1..1 onto 8..65528 around the centre
constexpr double kSurfaceCentre = 32768.0;
constexpr double kTillerUnitsPerPercent = 655.35;
constexpr double kTrimEventScale = 16383.0;
constexpr uint32_t kElevatorTrimClientEvent = 3;  // "ELEVATOR_TRIM_SET"
constexpr uint32_t kHighestPriorityGroup = 10000000;
constexpr uint32_t kParkingBrakeKeyEvent = 65752;
constexpr uint8_t kParkingBrakeHoldOff = 32;
constexpr double kFullTank_lbs = 5862.0;
constexpr double kGlideSlopeDeviationScale = 125.5;
constexpr int kStations = 7;


double Float(double v) { return static_cast<float>(v); }

}  // namespace

void FSXConnector::ApplyReceivedData() {
  FSXReceivedValues& r = received_;
  FSXAppliedInputs& a = applied_;
  FDESystemData& fde = *fdeData_;
  FlightControlsSensorsType& sensors = FlightControlsData_->sensors;
  const bool repositioning = RepositionState() != 0;
  const SharedCockpitSystemData& shared = *SharedCockpitData_;
  const bool shared_slave = shared.connected != 0 && shared.FCSStatus == 'S';

  // 1-3. Position feedback, speeds and the ground under the aircraft.
  fde.position_loopback.altitude_m = r.hostAltitude_ft / kFeetPerMetre;
  // Copied out first: the block's doubles are packed and may sit unaligned.
  const double gs = fde.vision_GS, ts = fde.vision_TS;
  fde.vision_GS = std::min(gs, kMaxVisionSpeed_kt);
  fde.vision_TS = std::min(ts, kMaxVisionSpeed_kt);
  if (r.heightAboveGround_ft == 0.0) {
    fde.reportedAGL_m = r.hostAltitude_ft / kFeetPerMetre;
  } else {
    fde.reportedAGL_m = (r.hostAltitude_ft - r.heightAboveGround_ft) / kFeetPerMetre + ground_offset_m_;
  }

  // 4. Engine levers. The propeller levers jitter on some hardware: small
  // moves are not taken.
  for (int e = 0; e < 2; ++e) {
    FADEC_engines_type_engine_controls& controls = FADECData_->FADEC_engines[e].controls;
    const double prop = r.propellerLever_pct[e];
    if (std::fabs(prop - a.propellerLever_pct[e]) > kPropellerLeverDeadband_pct) {
      controls.prop = Int32Of(prop * kLeverUnitsPerPercent);
      a.propellerLever_pct[e] = prop;
    }
    const double throttle = r.throttleLever_pct[e];
    if (throttle != a.throttleLever_pct[e]) controls.throttle = Int32Of(throttle * kLeverUnitsPerPercent);
    a.throttleLever_pct[e] = throttle;
  }

  // 5. Control surfaces, for the axes the host drives.
  struct Surface {
    uint8_t by_host;
    double received;
    double* applied;
    void* channel0;  // packed block words: stored byte-wise
    void* channel1;
  };
  const Surface surfaces[] = {
      {ailerons_by_host_, r.aileronPosition, &a.aileronPosition, &sensors.Aileron0_ADC, &sensors.Aileron1_ADC},
      {elevators_by_host_, r.elevatorPosition, &a.elevatorPosition, &sensors.Elevator0_ADC, &sensors.Elevator1_ADC},
      {rudders_by_host_, r.rudderPosition, &a.rudderPosition, &sensors.Rudder0_ADC, &sensors.Rudder1_ADC},
  };
  for (const Surface& s : surfaces) {
    if (s.by_host == 0 || s.received == *s.applied) continue;
    const uint16_t word = SaturatingCast<uint16_t>(std::trunc(s.received * kSurfaceGain + kSurfaceCentre));
    std::memcpy(s.channel0, &word, sizeof word);
    std::memcpy(s.channel1, &word, sizeof word);
    *s.applied = s.received;
  }

  // 6. Trims. With the autopilot on (or a slave seat flying) the module trims
  // the host, and so do the cockpit's trim switches while they move the trim;
  // otherwise the host's trim wheel drives the module.
  FlightControlsOutType& out = FlightControlsData_->out;
  const bool module_trimmed = out.ElevatorTrim_cmd != a.moduleElevatorTrim;
  if (AFCSData_->outputs.AP_engaged != 0 || (shared_slave && !repositioning) || module_trimmed) {
    const double trim = out.ElevatorTrim_cmd;
    if (module_trimmed) {
      simconnect::SimConnect_TransmitClientEvent(handle_, simconnect::kObjectIdUser, kElevatorTrimClientEvent,
                                                 static_cast<uint32_t>(Int32Of(trim * kTrimEventScale)),
                                                 kHighestPriorityGroup, simconnect::kEventFlagGroupIdIsPriority);
      // Our own value stands in for the host's until it echoes it.
      r.elevatorTrim_pct = trim * 100.0;
    }
  } else {
    out.ElevatorTrim_cmd = static_cast<float>(std::clamp(r.elevatorTrim_pct / 100.0, -1.0, 1.0));
  }
  a.moduleElevatorTrim = out.ElevatorTrim_cmd;
  // The rudder and aileron trims go to the host through the write list; a
  // value still on its way back is not the host's.
  if (switch_sync_.rudderTrimEcho.IsHostChange(r.rudderTrim_pct, a.hostRudderTrim_pct)) {
    out.rudderTrim_cmd = static_cast<float>(r.rudderTrim_pct / 100.0);
    switch_sync_.moduleRudderTrim = out.rudderTrim_cmd;
  }
  if (switch_sync_.aileronTrimEcho.IsHostChange(r.aileronTrim_pct, a.hostAileronTrim_pct)) {
    FlightControlsData_->aileronTrim_effect = r.aileronTrim_pct / 100.0;
    switch_sync_.moduleAileronTrim = FlightControlsData_->aileronTrim_effect;
  }

  // 7. The host's spoiler axis is this aircraft's nose-wheel tiller.
  if (r.spoilerHandle_pct != a.spoilerHandle_pct) {
    sensors.Tiller_ADC = SaturatingCast<uint16_t>(std::trunc(r.spoilerHandle_pct * kTillerUnitsPerPercent));
    a.spoilerHandle_pct = r.spoilerHandle_pct;
  }

  // 8. Toe brakes.
  if (r.brakeLeft != a.brakeLeft) {
    sensors.BrakeL0_ADC = sensors.BrakeL1_ADC = SaturatingCast<uint16_t>(std::trunc(r.brakeLeft * 65535.0));
    a.brakeLeft = r.brakeLeft;
  }
  if (r.brakeRight != a.brakeRight) {
    sensors.BrakeR0_ADC = sensors.BrakeR1_ADC = SaturatingCast<uint16_t>(std::trunc(r.brakeRight * 65535.0));
    a.brakeRight = r.brakeRight;
  }

  // 9. Parking brake, both ways; the hold-off lets the other side settle.
  const bool host_set = r.brakeParking != 0.0;
  if ((a.brakeParking != 0.0) != host_set) {
    sensors.PBrake_handle = ByteOf(std::trunc(r.brakeParking * 255.0));
    a.brakeParking = r.brakeParking;
    a.parkingBrakeHoldOff = kParkingBrakeHoldOff;
  } else if (a.parkingBrakeHoldOff == 0 && (sensors.PBrake_handle != 0) != host_set) {
    TriggerHostKeyEvent(kParkingBrakeKeyEvent, 1);  // toggles the host's brake
    r.brakeParking = a.brakeParking = sensors.PBrake_handle != 0 ? 1.0 : 0.0;
    a.parkingBrakeHoldOff = kParkingBrakeHoldOff;
  }
  if (a.parkingBrakeHoldOff != 0) {
    a.parkingBrakeHoldOff = std::min<uint8_t>(a.parkingBrakeHoldOff - 1, kParkingBrakeHoldOff);
  }

  // 10. Flap and gear handles.
  if (a.flapHoldOff == 0 && r.flapsHandleIndex != a.flapsHandleIndex) {
    sensors.FlapsInput = static_cast<uint8_t>(r.flapsHandleIndex);
  }
  if (a.flapHoldOff != 0) --a.flapHoldOff;
  a.flapsHandleIndex = r.flapsHandleIndex;
  if (r.gearHandle != a.gearHandle) {
    sensors.GearHandlePos = ByteOf(std::trunc(r.gearHandle));
    a.gearHandle = r.gearHandle;
  }

  // 11. Doors: the host's exits in the cabin's door order.
  CabinDataInputsType& doors = Cabin_->inputs;
  doors.DoorFWDPAX_open = static_cast<uint8_t>(r.exitOpen_pct[0]);
  doors.DoorAFTPAX_open = static_cast<uint8_t>(r.exitOpen_pct[2]);
  doors.DoorFWDBAGGAGE_open = static_cast<uint8_t>(r.exitOpen_pct[3]);
  doors.DoorAFTBAGGAGE_open = static_cast<uint8_t>(r.exitOpen_pct[1]);
  doors.DoorSERVICE_open = static_cast<uint8_t>(r.exitOpen_pct[3]);
  AudioData_->cabinDoorPosition = std::max(doors.DoorFWDPAX_open, doors.DoorAFTPAX_open);

  // 12. Radio-navigation stations of both receivers.
  for (int rx = 0; rx < 2; ++rx) {
    const FSXNavReceiverValues& n = r.navReceiver[rx];
    ilsVisionDataType& ils = NavData_->ilsVisionData[rx];
    ils.loc_flag = static_cast<uint8_t>(n.codes & 0x80);
    ils.dme_flags = static_cast<uint8_t>(n.codes & 0x11);
    if (ils.loc_flag == 0) {
      ils.loc_valid = 0;
      if (rx == 1) ils.gs_valid = 0;
      continue;
    }
    ils.loc_valid = 1;
    ils.loc_course = Float(n.localizer_dgr);
    ils.loc_lat = n.vor[0] * kRadPerDeg;
    ils.loc_lon = n.vor[1] * kRadPerDeg;
    ils.loc_alt = Float(n.vor[2] * kFeetPerMetre);
    ils.dme_lat = n.dme[0] * kRadPerDeg;
    ils.dme_lon = n.dme[1] * kRadPerDeg;
    ils.dme_alt = Float(n.dme[2] * kFeetPerMetre);
    if (n.glideSlope_dgr == 0.0) {
      ils.gs_valid = 0;
    } else {
      ils.gs_valid = 1;
      ils.gs_lat = n.gs[0] * kRadPerDeg;
      ils.gs_lon = n.gs[1] * kRadPerDeg;
      ils.gs_alt = Float(n.gs[2] * kFeetPerMetre);
      ils.gs_angle = Float(n.glideSlope_dgr);
      ils.gs_indicator = Float(n.gsi / kGlideSlopeDeviationScale);
    }
  }

  // 13. A repositioned flight model takes the host's loads.
  if ((repositioning || first_packets_count_ != 0) && fde.modelLoaded != 0 && flight_model_) {
    // A host level outside empty..full, or a negative station weight, is
    // held to what a tank or a station can carry.
    const int tanks = std::min(flight_model_->TankCount(), 2);
    for (int t = 0; t < tanks; ++t)
      flight_model_->SetTankContents_lbs(t, std::clamp(r.tankLevel[t], 0.0, 1.0) * kFullTank_lbs);
    const int masses = std::min(flight_model_->PointMassCount(), kStations);
    for (int k = 0; k < masses; ++k) flight_model_->SetPointMassWeight_lbs(k, std::max(r.stationWeight_lbs[k], 0.0));
  }

  // 14. The sound listener follows the host's view.
  ApplyViewToListener();

  // 15. Lateral wind.
  fde.environmentalData.relativeLateralWind_mps = r.relativeWindBodyY_fps * kMetresPerFoot;
  fde.environmentalData.aircraftLateralWind_mps = r.aircraftWindY_mps;

  // 16. Turbulence.
  UpdateTurbulenceLevel();
}

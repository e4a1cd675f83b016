// Per-frame work of the connector on the host's frame event: frame and
// simulation rate, the scripting text, the visual-state prediction, the 3-D
// model producers, the host's freeze modes, the write values and the one
// request for the flight the host loaded at start.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string_view>

#include "blocks/AHRSSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FuelSystemData.h"
#include "blocks/ScriptingSystemData.h"
#include "blocks/SharedCockpitSystemData.h"
#include "blocks/StatesSystemData.h"
#include "framework/Random.h"
#include "framework/SaturatingCast.h"
#include "framework/Units.h"
#include "host/connector/FSXConnector.h"
#include "host/connector/FSXValueKeys.h"
#include "host/connector/FlightModelLink.h"
#include "platform/simconnect/Records.h"
#include "platform/win32/PerformanceCounter.h"

namespace {

constexpr double kFrameRateJump = 15.0;  // a larger jump from the smoothed rate is a glitch
constexpr double kFrameRateSmoothing = 40.0;
constexpr double kMinPredictionRate = 4.0;  // frames per second: at most 0.25 s ahead
using units::kFeetPerMetre;
using units::kTwoPi;
constexpr double kFullTank_kg = 2658.956304;
constexpr double kGForceJitter = 3276800000.0;
constexpr uint32_t kTextEventId = 4106;
constexpr uint32_t kTextType = 0x107;
constexpr float kTextDuration_s = 7.0f;
constexpr size_t kShownTextChars = 255;
constexpr uint8_t kFirstPacketsHold = 64;
constexpr uint32_t kFreezeGroupHighestPriority = 10000000;
constexpr double kMinLocationRate_fps = 0.5;  // below it the model is at rest and needs no prediction

std::atomic<FSXConnector::CounterSource> g_counter_source{&win32::QueryPerformanceCounter};

}  // namespace

void FSXConnector::SetCounterSource(CounterSource source) {
  g_counter_source.store(source ? source : &win32::QueryPerformanceCounter);
}

void FSXConnector::HandleFrame(float frame_rate, float sim_speed) {
  // A rate that is not finite is not taken: the last finite one stands in,
  // so the smoothed rate and the integer rate stay defined.
  TakeFinite(host_frame_rate_, static_cast<double>(frame_rate));
  TakeFinite(host_sim_rate_, static_cast<double>(sim_speed));
  const double r = host_frame_rate_;
  frame_rate_ = std::fabs(smoothed_frame_rate_ - r) < kFrameRateJump ? r : smoothed_frame_rate_;

  // A shared-cockpit slave runs at its master's rate; every other seat runs at
  // floor(s + 0.5), kept inside the int32 range, and offers it to the other seat.
  if (SharedCockpitData_->connected != 0 && SharedCockpitData_->FCSStatus == 'S') {
    StatesData_->N = SharedCockpitData_->masterEnv.simulation_rate;
  } else {
    const double n = std::floor(host_sim_rate_ + 0.5);
    StatesData_->N = SaturatingCast<int32_t>(n);
    SharedCockpitData_->masterEnv.simulation_rate = static_cast<uint8_t>(StatesData_->N);
  }

  smoothed_frame_rate_ = (smoothed_frame_rate_ * kFrameRateSmoothing + r) / (kFrameRateSmoothing + 1.0);

  ShowScriptText();

  double f = frame_rate_;
  PredictVisualState(f);
  RegisterModelVars();
  AdvancePropDiskAngles(static_cast<float>(f));
  UpdateWheelRotation(static_cast<float>(f));
  WriteModelVars();
  SyncHostSwitches();

  if (RepositionState() == 0) fdeData_->commendReposition_confirmation = 0;
  SyncFreezeModes();
  PrepareWriteValues();
  SendWriteList();

  if (flight_loaded_countdown_ != 0) {
    --flight_loaded_countdown_;
    if (flight_loaded_countdown_ == 1) {
      simconnect::SimConnect_RequestSystemState(handle_, kRequestFlightLoaded, "FlightLoaded");
    }
  }
}

void FSXConnector::ShowScriptText() {
  const std::string_view text = simconnect::BoundedText(Scripting_->strOutput.text, kShownTextChars);
  if (text.empty()) {
    last_text_shown_[0] = '\0';
    return;
  }
  if (text == simconnect::BoundedText(last_text_shown_, kShownTextChars)) return;
  // Sent from a terminated copy: the block's field need not hold a terminator.
  char shown[kShownTextChars + 1];
  simconnect::CopyBoundedText(shown, sizeof shown, text);
  simconnect::SimConnect_Text(handle_, kTextType, kTextDuration_s, kTextEventId,
                              static_cast<uint32_t>(text.size() + 1), shown);
  simconnect::CopyBoundedText(last_text_shown_, sizeof last_text_shown_, text);
}

void FSXConnector::PredictVisualState(double& frame_rate) {
  if (!flight_model_ || fdeData_->flightModel == 0 || fdeData_->modelLoaded == 0) return;
  if (StatesData_->counterFrequency != 0) {
    int64_t now = 0;
    g_counter_source.load()(&now);
    const double e = static_cast<double>(now - last_frame_counter_) / static_cast<double>(StatesData_->counterFrequency);
    double m = frame_rate;
    if (e > 0.0 && e < 1.0) m = 1.0 / e;
    last_frame_counter_ = now;
    if (std::fabs(frame_rate - m) < kFrameRateJump) frame_rate = m;
  }
  const double dt = 1.0 / std::max(frame_rate, kMinPredictionRate);
  const bool may_predict = StatesData_->N == 1 && SharedCockpitData_->connected == 0 &&
                           StatesData_->disableFDEtoFSXSync == 0 && fdeData_->settleCounter == 0 &&
                           RepositionState() == 0 &&
                           std::fabs(flight_model_->LocationRateY_fps()) > kMinLocationRate_fps;
  // The bridge adds each step's time under the same lock. The block's
  // transport-delay field holds the measured round trip and is left alone.
  std::lock_guard<std::mutex> lock(flight_model_->StepLock());
  const double ran_s = flight_model_->TakeTimeSinceFrame_s();
  if (may_predict) {
    // Back by the time the model ran since the last frame, then one frame on,
    // so the host shows where the aircraft will be when the frame appears.
    flight_model_->ShiftPropagation(-ran_s);
    flight_model_->ShiftPropagation(dt);
    const FlightModelLink::Pose pose = flight_model_->CurrentPose();
    fdeData_->position.latitude_rad = pose.latitude_rad;
    fdeData_->position.longitude_rad = pose.longitude_rad;
    fdeData_->position.altitude_m = (pose.radius_ft - pose.sea_level_radius_ft) / kFeetPerMetre;
    fdeData_->position.pitch_rad = -pose.theta_rad;
    fdeData_->position.bank_rad = -pose.phi_rad;
    fdeData_->position.heading_rad = pose.psi_rad;
  }
}

void FSXConnector::SyncFreezeModes() {
  struct Freeze {
    uint32_t client_event;
    int32_t host_state;
  };
  // Outside slew the host must not integrate the aircraft itself: our model
  // moves it. In slew the host moves it, so its freezes are released.
  const Freeze freezes[] = {{0, received_.positionFreeze}, {2, received_.attitudeFreeze}, {1, received_.altitudeFreeze}};
  const bool slew = received_.slew != 0;
  for (const Freeze& freeze : freezes) {
    const bool frozen = freeze.host_state != 0;
    if (slew == frozen) {
      simconnect::SimConnect_TransmitClientEvent(handle_, simconnect::kObjectIdUser, freeze.client_event,
                                                 slew ? 0 : 1, kFreezeGroupHighestPriority,
                                                 simconnect::kEventFlagGroupIdIsPriority);
    }
  }
}

void FSXConnector::PrepareWriteValues() {
  write_.positionWriteEnable = RepositionState() == 0 ? 1 : 0;
  write_.tankLevel[0] = std::clamp(fuelData_->systems[0].FuelQuantity_Kgs / kFullTank_kg, 0.0, 1.0);
  write_.tankLevel[1] = std::clamp(fuelData_->systems[1].FuelQuantity_Kgs / kFullTank_kg, 0.0, 1.0);
  // AHRS 1's vertical speed while it has one; an unpowered or failed unit's
  // reading is frozen, so the host then gets the flight model's own.
  const AHRSOutputsType& ahrs1 = AHRSData_->AHRS[0].outputs;
  const double model_vs_fps = std::isfinite(fdeData_->position.vDown_fps) ? -fdeData_->position.vDown_fps : 0.0;
  write_.verticalSpeed_fps = ahrs1.vSpeed_Valid != 0 ? ahrs1.vSpeed / 60.0 : model_vs_fps;

  if (first_packets_count_ != 0) --first_packets_count_;
  if (RepositionState() != 0 || paused_) first_packets_count_ = kFirstPacketsHold;

  if (fdeData_->modelLoaded != 0 && flight_model_) {
    const int masses = std::min(flight_model_->PointMassCount(), 7);
    for (int k = 0; k < masses; ++k) write_.stationWeight_lbs[k] = flight_model_->PointMassWeight_lbs(k);
  }

  const FDESystemPositionType pos = fdeData_->position;
  write_.latitude_rad = pos.latitude_rad;
  write_.longitude_rad = pos.longitude_rad;
  write_.altitude_m = pos.altitude_m;
  write_.pitch_rad = pos.pitch_rad;
  write_.bank_rad = pos.bank_rad;
  write_.heading_rad = pos.heading_rad >= kTwoPi ? pos.heading_rad - kTwoPi : pos.heading_rad;

  // A value that changes on nearly every frame keeps the host sending it.
  Random15& random = random_ ? *random_ : ModuleRandom();
  write_.gForce = 1.0 + random.Next() / kGForceJitter;
}

// The connector's traffic for the collision-avoidance system: the list of host
// aircraft around the own ship with its one-sample mailbox, the round-robin
// refresh of the listed aircraft, and the host aircraft that fly along the
// training scenario's synthetic intruders.
#include <atomic>
#include <cmath>
#include <cstring>
#include <span>

#include "blocks/FDESystemData.h"
#include "blocks/FMCSystemData.h"
#include "blocks/TCASSystemData.h"
#include "framework/Units.h"
#include "host/connector/FSXConnector.h"
#include "host/connector/FSXValueKeys.h"
#include "platform/simconnect/Messages.h"
#include "platform/simconnect/Records.h"

namespace {

constexpr uint32_t kDefineOtherAircraft = 3;
constexpr uint32_t kDefineTrainingTarget = 4;
constexpr uint32_t kRequestTrainingObject = 4700;  // + training slot
constexpr uint32_t kTrafficScanUpdates = 2500;     // about 20 s
constexpr uint32_t kTrafficRadius_m = 100000;
constexpr uint32_t kAircraftItems = 7;
constexpr int16_t kParkedSpeed_kt = 35;
constexpr double kSameSpotDistSq = 1e-8;  // rad^2: the own ship seen by the host
constexpr size_t kAtcIdChars = 9;
constexpr int32_t kTrainingNone = 0;
constexpr int32_t kTrainingPending = -1;
using units::kDegPerRad;

constexpr const char* kTrainingTitles[TCASSystemData::kTrainingIntruders] = {
    "McDonnell-Douglas/Boeing MD-83", "Airbus A321 Paint4", "Boeing 747-400 Paint2"};

// The values of definition 3 as the host packs them (untagged).
#pragma pack(push, 1)
struct OtherAircraftValues {
  float latitude_rad;
  float longitude_rad;
  float altitude_ft;
  float verticalSpeed_fps;
  float groundSpeed_kt;
  float heading_rad;
};
// Definition 4: where a training object is to be.
struct TrainingObjectState {
  float latitude_rad;
  float longitude_rad;
  float altitude_ft;
  float verticalSpeed;
  float heading_rad;
  float pitch_rad;
  float bank_rad;
  float trueAirspeed_kt;
};
#pragma pack(pop)
static_assert(sizeof(TrainingObjectState) == 32);

// The low 16 bits, as the 16-bit fields of the mailbox keep them.
int16_t Low16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(v))); }

}  // namespace

uint8_t FSXConnector::ListedTcasTargets() const {
  // The count is a described variable: a situation file or a peer may store
  // any byte in it. Beyond the list's limit it stands for a full list, so no
  // loop or index leaves the arrays.
  const uint8_t count = TCASData_->tcasVisionPlaneCount;
  return count > kListedAircraft ? static_cast<uint8_t>(kListedAircraft) : count;
}

void FSXConnector::RemoveTcasTarget(uint32_t index) {
  const uint8_t count = ListedTcasTargets();
  // An index outside the list is refused: shortening the list for it would
  // drop the last listed aircraft, which nobody asked to remove.
  if (index >= count) return;
  for (uint32_t i = index; i + 1 < count; ++i) {
    TCASData_->tcasVisionPlaneIndex[i] = TCASData_->tcasVisionPlaneIndex[i + 1];
    TCASData_->tcasVisionPlaneIndex_DistSq[i] = TCASData_->tcasVisionPlaneIndex_DistSq[i + 1];
  }
  TCASData_->tcasVisionPlaneCount = static_cast<uint8_t>(count - 1);
}

void FSXConnector::HandleObjectAddRemove(uint32_t event_id, uint32_t object_id, uint32_t object_type) {
  if (object_type != simconnect::kObjectTypeAircraft) return;
  if (event_id == kEventObjectAdded) {
    simconnect::SimConnect_RequestDataOnSimObject(handle_, kRequestTrafficTraining, kDefineOtherAircraft, object_id,
                                                  simconnect::kPeriodOnce, 0, 0, 0, 0);
  } else if (event_id == kEventObjectRemoved) {
    // After a removal the next entry has moved into place i: test it again.
    for (uint32_t i = 0; i < ListedTcasTargets();) {
      if (TCASData_->tcasVisionPlaneIndex[i] == object_id) {
        RemoveTcasTarget(i);
      } else {
        ++i;
      }
    }
  }
}

bool FSXConnector::IsTrainingObject(uint32_t object_id) const {
  for (int32_t id : training_object_ids_) {
    if (static_cast<uint32_t>(id) == object_id) return true;
  }
  return false;
}

void FSXConnector::HandleTrafficData(const simconnect::RecvHeader* message, uint32_t size) {
  const auto* record = reinterpret_cast<const simconnect::RecvSimObjectData*>(message);
  if (record->define_count != kAircraftItems || record->object_id == simconnect::kUserAircraftObjectId) return;
  const std::span<const uint8_t> data = simconnect::SimObjectDataBytes(message, size);
  if (data.size() < sizeof(OtherAircraftValues)) return;
  OtherAircraftValues v;
  std::memcpy(&v, data.data(), sizeof v);
  char atc_id[kAtcIdChars + 1] = {};
  const std::span<const uint8_t> text = data.subspan(sizeof v);
  for (size_t i = 0; i < kAtcIdChars && i < text.size() && text[i] != 0; ++i) atc_id[i] = static_cast<char>(text[i]);

  const uint32_t object_id = record->object_id;
  const int16_t ground_speed_kt = Low16(Int32Of(v.groundSpeed_kt));
  const int32_t vertical_speed = Int32Of(v.verticalSpeed_fps);
  const double dlat = v.latitude_rad - fdeData_->position.latitude_rad;
  const double dlon = v.longitude_rad - fdeData_->position.longitude_rad;
  const double dist_sq = dlat * dlat + dlon * dlon;
  // The training aircraft are shown by the TCAS scenario itself; listing them
  // too would show each intruder twice.
  if (object_id != 0 && IsTrainingObject(object_id)) return;
  if (ground_speed_kt <= kParkedSpeed_kt || !(dist_sq > kSameSpotDistSq)) return;
  for (const char* filter : FMC_->tcas_callsign_filter) {
    if (std::strncmp(atc_id, filter, kAtcIdChars) == 0) return;
  }

  const uint8_t count = ListedTcasTargets();
  int entry = -1;
  for (int i = 0; i < count; ++i) {
    if (TCASData_->tcasVisionPlaneIndex[i] == object_id) entry = i;
  }
  if (entry < 0 && count < kListedAircraft) {
    entry = count;
    TCASData_->tcasVisionPlaneCount = static_cast<uint8_t>(count + 1);
  } else if (entry < 0) {
    int farthest = 0;
    for (int i = 1; i < count; ++i) {
      if (TCASData_->tcasVisionPlaneIndex_DistSq[i] > TCASData_->tcasVisionPlaneIndex_DistSq[farthest]) farthest = i;
    }
    if (!(dist_sq < TCASData_->tcasVisionPlaneIndex_DistSq[farthest])) return;
    entry = farthest;
  }
  TCASData_->tcasVisionPlaneIndex[entry] = object_id;
  TCASData_->tcasVisionPlaneIndex_DistSq[entry] = static_cast<float>(dist_sq);

  // A sample not yet taken is simply overwritten: the newest one matters.
  TCASTrafficSample& sample = TCASData_->tcasSample;
  sample.id = object_id;
  sample.lat = v.latitude_rad;
  sample.lon = v.longitude_rad;
  sample.alt = v.altitude_ft;
  sample.vs = Low16(vertical_speed);
  sample.heading = v.heading_rad;
  sample.gs = ground_speed_kt;
  std::atomic_ref<uint8_t>(sample.ready).store(1, std::memory_order_release);
}

void FSXConnector::RefreshTraffic() {
  const uint8_t count = ListedTcasTargets();
  if (count == 0) {
    traffic_scan_object_ = kNoTrafficObject;
    traffic_scan_index_ = 0;
    return;
  }
  // One aircraft per mailbox hand-over, so the TCAS system sees each in turn.
  if (std::atomic_ref<uint8_t>(TCASData_->tcasSample.ready).load(std::memory_order_acquire) != 0) return;
  ++traffic_scan_index_;
  if (traffic_scan_index_ >= count) traffic_scan_index_ = 0;
  traffic_scan_object_ = TCASData_->tcasVisionPlaneIndex[traffic_scan_index_];
  simconnect::SimConnect_RequestDataOnSimObject(handle_, kRequestTrafficTraining, kDefineOtherAircraft,
                                                traffic_scan_object_, simconnect::kPeriodOnce, 0, 0, 0, 0);
}

void FSXConnector::HandleUnrecognizedObject() {
  // The host answered the last refresh with an unknown id: that aircraft is gone.
  if (traffic_scan_index_ < ListedTcasTargets() &&
      TCASData_->tcasVisionPlaneIndex[traffic_scan_index_] == traffic_scan_object_) {
    RemoveTcasTarget(traffic_scan_index_);
  }
}

void FSXConnector::ScanTraffic() {
  const uint32_t count = update_count_.load(std::memory_order_relaxed);
  if (count <= last_traffic_scan_ + kTrafficScanUpdates) return;
  simconnect::SimConnect_RequestDataOnSimObjectType(handle_, kRequestTrafficScan, kDefineOtherAircraft,
                                                    kTrafficRadius_m, simconnect::kObjectTypeAircraft);
  last_traffic_scan_ = count;
}

void FSXConnector::UpdateTrainingTargets() {
  for (int t = 0; t < TCASSystemData::kTrainingIntruders; ++t) {
    const TCASTrainingTarget target = TCASData_->tcasTrainingAC[t];
    int32_t& object = training_object_ids_[t];
    const uint32_t request = kRequestTrainingObject + static_cast<uint32_t>(t);
    const int32_t active = static_cast<int32_t>(target.id);
    if (active != 0 && object == kTrainingNone) {
      const char tail[] = {'t', 'c', 'a', 's', static_cast<char>((static_cast<uint32_t>(active) + 49u) & 0xFFu), '\0'};
      simconnect::InitPosition init{};
      init.latitude_deg = target.lat * kDegPerRad;
      init.longitude_deg = target.lon * kDegPerRad;
      init.altitude_ft = target.alt;
      init.heading_deg = target.heading * kDegPerRad;
      simconnect::SimConnect_AICreateNonATCAircraft(handle_, kTrainingTitles[t], tail, init, request);
      object = kTrainingPending;
    } else if (active == 0 && object != kTrainingNone) {
      // A creation still pending has no id to remove; the host keeps that one.
      if (object != kTrainingPending) {
        simconnect::SimConnect_AIRemoveObject(handle_, static_cast<uint32_t>(object), request);
      }
      object = kTrainingNone;
    } else if (active != 0 && object != kTrainingPending) {
      TrainingObjectState state{};
      state.latitude_rad = target.lat;
      state.longitude_rad = target.lon;
      state.altitude_ft = target.alt;
      state.verticalSpeed = target.vs;
      state.heading_rad = target.heading;
      state.trueAirspeed_kt = static_cast<float>((target.gs10 / 10) * 1.5);
      simconnect::SimConnect_SetDataOnSimObject(handle_, kDefineTrainingTarget, static_cast<uint32_t>(object), 0, 0,
                                                sizeof state, &state);
    }
  }
}

void FSXConnector::HandleAssignedObjectId(uint32_t request_id, uint32_t object_id) {
  if (request_id < kRequestTrainingObject ||
      request_id >= kRequestTrainingObject + static_cast<uint32_t>(TCASSystemData::kTrainingIntruders)) {
    return;
  }
  int32_t& object = training_object_ids_[request_id - kRequestTrainingObject];
  if (object == kTrainingPending) object = static_cast<int32_t>(object_id);
}

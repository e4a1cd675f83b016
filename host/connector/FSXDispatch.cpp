// The connector's handling of every message the host sends: system events,
// situation save and load notifications, the tagged lists and the reposition
// state that decides whether our flight model or the host places the aircraft.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <string_view>

#include "blocks/AFCSSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/InstructorSystemData.h"
#include "blocks/InterfaceSystemData.h"
#include "blocks/NavSystemData.h"
#include "blocks/SoundSystemData.h"
#include "blocks/StatesSystemData.h"
#include "blocks/WXRSystemData.h"
#include "host/connector/FSXConnector.h"
#include "host/connector/FSXValueKeys.h"
#include "host/gauges/PanelServiceCalls.h"
#include "platform/simconnect/Messages.h"
#include "platform/simconnect/Records.h"

namespace {

constexpr uint32_t kViewResubscribeUpdates = 155;
constexpr uint32_t kStormLightOnKeyEvent = 0x10208;
constexpr uint32_t kStormLightOffKeyEvent = 0x10209;
constexpr uint16_t kRepositionHoldMessages = 128;
constexpr uint16_t kRepositionHoldAfterSimStart = 4;
constexpr size_t kExtensionChars = 4;  // ".FLT": dot and three letters

constexpr size_t kMaxDoublesPerValue = 3;  // a position or a vector

// Received values made of doubles: one, or three for a position or a vector.
bool IsDoubleValue(int32_t type) {
  return type == static_cast<int32_t>(simconnect::kDataTypeFloat64) ||
         type == static_cast<int32_t>(simconnect::kDataTypeLatLonAlt) ||
         type == static_cast<int32_t>(simconnect::kDataTypeXyz);
}

void CopyStation(char* to, const char* from) {
  std::memcpy(to, from, kStationChars);
  to[kStationChars] = '\0';
}

}  // namespace

void FSXConnector::Dispatch(const simconnect::RecvHeader* message, uint32_t size, void* context) {
  auto* self = static_cast<FSXConnector*>(context);
  if (self == nullptr || !self->IsConnected() || message == nullptr || size < sizeof(simconnect::RecvHeader) ||
      message->id == simconnect::kRecvIdNull) {
    return;
  }
  self->OnMessage(message, size);
  self->RunCommonTail();
}

void FSXConnector::OnMessage(const simconnect::RecvHeader* message, uint32_t size) {
  using namespace simconnect;
  switch (message->id) {
    case kRecvIdException:
      if (auto* e = RecordAs<RecvException>(message, size)) {
        // The host has no observation for the station asked: answer it as
        // invalid so the weather radar stops waiting.
        if (e->exception == kExceptionWeatherUnableToGetObservation && WXRData_->obs_request_ident[0] != '\0') {
          CopyStation(WXRData_->obs_ident, WXRData_->obs_request_ident);
          WXRData_->obs_valid = 0;
          WXRData_->obs_received = 1;
        }
        if (e->exception == kExceptionUnrecognizedId) HandleUnrecognizedObject();
      }
      break;
    case kRecvIdEvent:
      if (auto* e = RecordAs<RecvEvent>(message, size)) HandleEvent(e->event_id, e->data);
      break;
    case kRecvIdEventObjectAddRemove:
      if (auto* e = RecordAs<RecvEventObjectAddRemove>(message, size)) {
        HandleObjectAddRemove(e->event.event_id, e->event.data, e->object_type);
      }
      break;
    case kRecvIdEventFrame:
      if (auto* e = RecordAs<RecvEventFrame>(message, size)) HandleFrame(e->frame_rate, e->sim_speed);
      break;
    case kRecvIdEventFilename:
      if (auto* e = RecordAs<RecvEventFilename>(message, size)) {
        if (e->event.event_id == kEventFlightSaved) HandleFlightSaved(e->file_name, sizeof e->file_name);
      }
      break;
    case kRecvIdSystemState:
      if (auto* s = RecordAs<RecvSystemState>(message, size)) {
        HandleSystemState(s->request_id, s->text, sizeof s->text);
      }
      break;
    case kRecvIdSimObjectData:
    case kRecvIdSimObjectDataByType:
      if (auto* d = RecordAs<RecvSimObjectData>(message, size)) {
        if (d->request_id != kRequestTrafficTraining && d->request_id != kRequestTrafficScan) {
          HandleObjectData(message, size);
        } else {
          HandleTrafficData(message, size);
        }
      }
      break;
    case kRecvIdWeatherObservation:
      if (RecordAs<RecvWeatherObservation>(message, size)) HandleWeatherObservation(WeatherObservationText(message, size));
      break;
    case kRecvIdAssignedObjectId:
      if (auto* a = RecordAs<RecvAssignedObjectId>(message, size)) HandleAssignedObjectId(a->request_id, a->object_id);
      break;
    default:
      break;
  }
}

void FSXConnector::HandleEvent(uint32_t event_id, uint32_t data) {
  switch (event_id) {
    case kEventPositionChanged:
      position_changed_ = 1;
      break;
    case kEventSimStop:
      sim_stopped_ = 1;
      break;
    case kEventSimStart:
      sim_stopped_ = 0;
      // A reposition asked for before the sim ran needs no long hold.
      if (RepositionState() == 2) reposition_hold_ = kRepositionHoldAfterSimStart;
      break;
    case kEventPause:
      paused_ = data != 0 ? 1 : 0;
      break;
    case kEventSound:
      sound_off_ = data == 0 ? 1 : 0;
      break;
    case kEventDialogMode:
      dialog_flag_ = data == 0 ? 1 : 0;
      break;
    case kEventView:
      view_type_ = static_cast<uint8_t>(data & 0xFF);
      TriggerViewLightKeyEvent();
      break;
    default:
      break;
  }
}

void FSXConnector::TriggerViewLightKeyEvent() {
  const bool storm_light = electricsData_->lights.STORM_light != 0;
  TriggerHostKeyEvent(storm_light ? kStormLightOnKeyEvent : kStormLightOffKeyEvent, 1);
}

bool FSXConnector::TakeFlightName(const char* path, size_t field_size) {
  const std::string_view text = simconnect::BoundedText(path, field_size);
  // A path without room for its extension, or one whose name would not fit
  // the situation field with its terminator, cannot name a situation.
  if (text.size() < kExtensionChars) return false;
  const std::string_view name = text.substr(0, text.size() - kExtensionChars);
  if (name.size() >= static_cast<size_t>(InterfaceSystemData::kSituationNameChars)) return false;
  flight_name_.assign(name);
  return true;
}

void FSXConnector::HandleFlightSaved(const char* file_name, size_t field_size) {
  if (!TakeFlightName(file_name, field_size)) return;
  simconnect::CopyBoundedText(Interface_->situationFileName, sizeof Interface_->situationFileName, flight_name_);
  Interface_->situationTag = kSituationTag;
  std::atomic_ref<uint8_t>(Interface_->situationResult).store(0);  // not served yet
  // The control byte hands the request to the exchange thread: name and tag first.
  std::atomic_ref<uint8_t>(Interface_->situationControl).store(1, std::memory_order_release);
}

void FSXConnector::HandleSystemState(uint32_t request_id, const char* text, size_t field_size) {
  if (request_id != kRequestFlightLoaded) return;
  if (!TakeFlightName(text, field_size)) return;
  const std::string_view current =
      simconnect::BoundedText(Interface_->situationFileName, sizeof Interface_->situationFileName);
  if (current == flight_name_) return;  // the situation we already have
  sim_stopped_ = 0;
  simconnect::CopyBoundedText(Interface_->situationFileName, sizeof Interface_->situationFileName, flight_name_);
  Interface_->situationTag = kSituationTag;
  std::atomic_ref<uint8_t>(Interface_->situationControl).store(2, std::memory_order_release);
  NavData_->recompute_all = 1;
  AFCSData_->situation_load_pending = 1;
  SetRepositionState(2);
}

void FSXConnector::CopyTaggedData(const SimVarList& list, const simconnect::RecvHeader* message, uint32_t size) {
  const auto* record = reinterpret_cast<const simconnect::RecvSimObjectData*>(message);
  const std::span<const uint8_t> data = simconnect::SimObjectDataBytes(message, size);
  constexpr size_t kTagBytes = 4;
  uint32_t first_tag = 0;
  if (data.size() < kTagBytes) return;
  std::memcpy(&first_tag, data.data(), kTagBytes);
  // Untagged data (every datum id "none" from the host) is not ours to map.
  if (first_tag == 0) return;

  size_t at = 0;
  const size_t items = std::min<size_t>(record->define_count, list.size());
  for (size_t i = 0; i < items; ++i) {
    const SimVarBinding& entry = list[i];
    const size_t value_bytes = static_cast<size_t>(entry.size);
    // Never read past what the record states it carries.
    if (data.size() - at < kTagBytes + value_bytes) break;
    const uint8_t* value = data.data() + at + kTagBytes;
    at += kTagBytes + value_bytes;
    if (!IsDoubleValue(entry.type)) {
      std::memcpy(entry.target, value, value_bytes);
      continue;
    }
    // Every double the connector takes from the host is finite: a value with
    // a NaN or an infinity in it is not taken and the previous one stays.
    double held[kMaxDoublesPerValue];
    const size_t doubles = std::min(value_bytes / sizeof(double), kMaxDoublesPerValue);
    std::memcpy(held, entry.target, doubles * sizeof(double));
    bool is_taken = true;
    for (size_t d = 0; d < doubles; ++d) {
      double received = 0.0;
      std::memcpy(&received, value + d * sizeof(double), sizeof received);
      is_taken = TakeFinite(held[d], received) && is_taken;
    }
    if (is_taken) std::memcpy(entry.target, held, doubles * sizeof(double));
  }
}

void FSXConnector::HandleObjectData(const simconnect::RecvHeader* message, uint32_t size) {
  packet_counter_.store(packet_counter_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  const auto* record = reinterpret_cast<const simconnect::RecvSimObjectData*>(message);
  const SimVarList* list = nullptr;
  if (record->request_id == kRequestListA) list = &list_a_;
  if (record->request_id == kRequestListB) list = &list_b_;
  if (record->request_id == kRequestListC) list = &list_c_;
  if (list) CopyTaggedData(*list, message, size);
  // Strings from the host are terminated in their field whatever it sent.
  StatesData_->aircraftTitle[StatesSystemData::kAircraftTitleChars - 1] = '\0';
  if (list) ApplyReceivedData();

  RunRepositionRules();

  if (RepositionState() == 0) {
    RequestObservations();
    RefreshTraffic();
  }
  const uint32_t request = record->request_id;
  if (request == kRequestListA || request == kRequestListB || request == kRequestListC) UpdateTrainingTargets();
}

uint8_t FSXConnector::RepositionState() const {
  return std::atomic_ref<uint8_t>(fdeData_->commendReposition).load(std::memory_order_acquire);
}

void FSXConnector::SetRepositionState(uint8_t state) {
  std::atomic_ref<uint8_t>(fdeData_->commendReposition).store(state, std::memory_order_release);
}

void FSXConnector::RunRepositionRules() {
  // The state is a handshake byte that the worker threads read while the
  // rules run: it is worked out here and stored once, so no thread sees one
  // of the steps' values in between.
  uint8_t R = RepositionState();
  const FSXReceivedValues& r = received_;
  if (R != 0) fdeData_->position = fdeData_->position_loopback;
  if (R == 2) {
    reposition_hold_ = kRepositionHoldMessages;
    R = 1;
  }
  if (fdeData_->position_loopback.latitude_rad == 0.0) R = 1;  // no host position yet
  if (fdeData_->commendReposition_confirmation != 0) R = 0;
  const bool on_ground_unknown = r.heightAboveGround_ft == 0.0;
  R = (R != 0 || r.simDisabled != 0 || position_changed_ || paused_ || r.slew != 0 || sim_stopped_ ||
       dialog_flag_ || on_ground_unknown)
          ? 1
          : 0;
  if (paused_ || r.slew != 0) R = std::max<uint8_t>(R, 1);
  if (r.simDisabled != 0 || position_changed_ || dialog_flag_ || on_ground_unknown) R = std::max<uint8_t>(R, 2);
  Sound_->hostPaused =
      (sound_off_ != 0 || position_changed_ || paused_ || r.slew != 0 || dialog_flag_ || R == 2) ? 1 : 0;
  fdeData_->hostPaused = paused_;
  position_changed_ = 0;
  if (reposition_hold_ != 0) {
    --reposition_hold_;
    if (reposition_hold_ != 0) R = std::max<uint8_t>(R, 1);
  }
  SetRepositionState(R);
}

void FSXConnector::RunCommonTail() {
  const uint32_t count = update_count_.load(std::memory_order_relaxed);
  const double listener_sum = Sound_->listener_x + Sound_->listener_y + Sound_->listener_z +
                              Sound_->listener_pitch + Sound_->listener_bank;
  // The host sends "View" only on a change: resubscribing makes it send the
  // current view again while we have none.
  if (count > last_view_resubscribe_ + kViewResubscribeUpdates &&
      (listener_sum == 0.0 || (view_type_ != 1 && view_type_ != 2))) {
    simconnect::SimConnect_UnsubscribeFromSystemEvent(handle_, kEventView);
    simconnect::SimConnect_SubscribeToSystemEvent(handle_, kEventView, "View");
    last_view_resubscribe_ = count;
  }
  ScanTraffic();

  const uint8_t visibility_override = Instructor_->HGSVisibilityOverwrite;
  if (static_cast<double>(visibility_override) != applied_visibility_override_) {
    simconnect::SimConnect_WeatherSetModeGlobal(handle_);
    simconnect::SimConnect_WeatherSetObservation(handle_, 5,
                                                 visibility_override ? "GLOB METAR 1/8SM" : "GLOB METAR 99SM");
    applied_visibility_override_ = visibility_override;
  }
}

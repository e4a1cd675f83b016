#pragma once
// What the server records of every client call: its kind, its arguments as
// the server received them (texts and data copied out of the caller's memory)
// and its result.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/simconnect/SimConnect.h"

namespace simconnect {

struct OpenCall {
  std::string name;
  bool has_window = false;
  uint32_t user_event = 0;
  bool has_event_handle = false;
  uint32_t config_index = 0;
};

struct CloseCall {};

struct CallDispatchCall {
  DispatchProc procedure = nullptr;
  void* context = nullptr;
};

struct SubscribeToSystemEventCall {
  uint32_t event_id = 0;
  std::string system_event_name;
};

struct UnsubscribeFromSystemEventCall {
  uint32_t event_id = 0;
};

struct MapClientEventToSimEventCall {
  uint32_t event_id = 0;
  std::string event_name;
};

struct TransmitClientEventCall {
  uint32_t object_id = 0;
  uint32_t event_id = 0;
  uint32_t data = 0;
  uint32_t group_id = 0;
  uint32_t flags = 0;
  std::string event_name;  // the host event the client mapped event_id to; empty when unmapped
};

struct AddToDataDefinitionCall {
  uint32_t define_id = 0;
  std::string datum_name;
  std::string units_name;
  bool has_units = false;  // false for null units
  uint32_t datum_type = 0;
  float epsilon = 0.0f;
  uint32_t datum_id = 0;
};

struct RequestDataOnSimObjectCall {
  uint32_t request_id = 0;
  uint32_t define_id = 0;
  uint32_t object_id = 0;
  uint32_t period = 0;
  uint32_t flags = 0;
  uint32_t origin = 0;
  uint32_t interval = 0;
  uint32_t limit = 0;
};

struct SetDataOnSimObjectCall {
  uint32_t define_id = 0;
  uint32_t object_id = 0;
  uint32_t flags = 0;
  uint32_t array_count = 0;
  uint32_t unit_size = 0;
  std::vector<uint8_t> data;  // every byte written
};

struct RequestDataOnSimObjectTypeCall {
  uint32_t request_id = 0;
  uint32_t define_id = 0;
  uint32_t radius_m = 0;
  uint32_t object_type = 0;
};

struct AICreateNonATCAircraftCall {
  std::string container_title;
  std::string tail_number;
  InitPosition init_position{};
  uint32_t request_id = 0;
};

struct AIRemoveObjectCall {
  uint32_t object_id = 0;
  uint32_t request_id = 0;
};

struct RequestSystemStateCall {
  uint32_t request_id = 0;
  std::string state;
};

struct TextCall {
  uint32_t type = 0;
  float duration_s = 0.0f;
  uint32_t event_id = 0;
  uint32_t size = 0;  // as passed
  std::string text;   // up to the terminator, never beyond size bytes
};

struct WeatherRequestInterpolatedObservationCall {
  uint32_t request_id = 0;
  float latitude_deg = 0.0f;
  float longitude_deg = 0.0f;
  float altitude_ft = 0.0f;
};

struct WeatherRequestObservationAtStationCall {
  uint32_t request_id = 0;
  std::string icao;
};

struct WeatherSetModeGlobalCall {};

struct WeatherSetObservationCall {
  uint32_t seconds = 0;
  std::string metar;
};

// Alternatives in the order of CallKind.
using CallArgs =
    std::variant<OpenCall, CloseCall, CallDispatchCall, SubscribeToSystemEventCall, UnsubscribeFromSystemEventCall,
                 MapClientEventToSimEventCall, TransmitClientEventCall, AddToDataDefinitionCall,
                 RequestDataOnSimObjectCall, SetDataOnSimObjectCall, RequestDataOnSimObjectTypeCall,
                 AICreateNonATCAircraftCall, AIRemoveObjectCall, RequestSystemStateCall, TextCall,
                 WeatherRequestInterpolatedObservationCall, WeatherRequestObservationAtStationCall,
                 WeatherSetModeGlobalCall, WeatherSetObservationCall>;

enum class CallKind : uint8_t {
  Open,
  Close,
  CallDispatch,
  SubscribeToSystemEvent,
  UnsubscribeFromSystemEvent,
  MapClientEventToSimEvent,
  TransmitClientEvent,
  AddToDataDefinition,
  RequestDataOnSimObject,
  SetDataOnSimObject,
  RequestDataOnSimObjectType,
  AICreateNonATCAircraft,
  AIRemoveObject,
  RequestSystemState,
  Text,
  WeatherRequestInterpolatedObservation,
  WeatherRequestObservationAtStation,
  WeatherSetModeGlobal,
  WeatherSetObservation,
};
static_assert(std::variant_size_v<CallArgs> == static_cast<size_t>(CallKind::WeatherSetObservation) + 1);

struct Call {
  CallArgs args;
  HRESULT result = S_OK;
  uint32_t send_id = 0;     // 1, 2, ... per server for accepted calls; 0 for refused ones
  uint32_t connection = 0;  // serial of the connection; 0 when the handle was not open

  CallKind kind() const { return static_cast<CallKind>(args.index()); }
};

namespace detail {
// The entries of the client calls into the attached server.
HRESULT SubmitOpen(HANDLE* handle, OpenCall call);
HRESULT Submit(HANDLE handle, CallArgs call);
}  // namespace detail

}  // namespace simconnect

/*
 * Turns each client library call into a typed record and hands it, with the connection handle, to
 * the server. Opening goes through detail::SubmitOpen, which can fill in the caller's handle, and
 * the other calls go through detail::Submit with that handle. The HRESULT comes straight from
 * there, except for an open without a handle pointer. No state is kept here, so connections,
 * definitions and pending requests are the server's to track. Requested data does not come back
 * through the requesting call: the host's Serve queues it, and it reaches the client through its
 * dispatch procedure.
 */
#include "platform/simconnect/SimConnect.h"

#include <utility>

#include "platform/simconnect/Calls.h"

// Each call copies what it was given out of the caller's memory into a call
// record, so the server never holds on to client pointers.
namespace simconnect {

namespace {

// A null pointer becomes empty text, since building a std::string from null is undefined. The
// record then cannot tell null from "", so a call where that matters must record it separately.
std::string TextOf(const char* text) { return text != nullptr ? std::string(text) : std::string(); }

// Text of at most size bytes, up to the first terminator.
std::string BoundedCallText(const void* data, uint32_t size) {
  if (data == nullptr) return std::string();
  const auto* bytes = static_cast<const char*>(data);
  // The size test comes first, so a block without a terminator is never read past its end. With
  // size 3, "abcdef" gives "abc"; with size 5, the bytes "ab", zero, "cd" give "ab".
  uint32_t n = 0;
  while (n < size && bytes[n] != '\0') ++n;
  return std::string(bytes, n);
}

}  // namespace

HRESULT SimConnect_Open(HANDLE* handle, const char* name, void* window, uint32_t user_event, void* event_handle,
                        uint32_t config_index) {
  // With nowhere to put a handle, the open fails before it reaches the server.
  if (handle == nullptr) return E_FAIL;
  *handle = nullptr;
  // The window and the event handle are recorded only as present or not; their values go no
  // further.
  return detail::SubmitOpen(
      handle, OpenCall{TextOf(name), window != nullptr, user_event, event_handle != nullptr, config_index});
}

// The handle arrives by value, so the caller's own variable still holds it after the close.
HRESULT SimConnect_Close(HANDLE handle) { return detail::Submit(handle, CloseCall{}); }

// The procedure and context are passed on as raw pointers, so the context must outlive its use by
// the procedure. When SetDeliverDuringCallDispatch is on, waiting messages are delivered inside
// this call, so the context must be ready beforehand.
HRESULT SimConnect_CallDispatch(HANDLE handle, DispatchProc procedure, void* context) {
  return detail::Submit(handle, CallDispatchCall{procedure, context});
}

HRESULT SimConnect_SubscribeToSystemEvent(HANDLE handle, uint32_t event_id, const char* system_event_name) {
  return detail::Submit(handle, SubscribeToSystemEventCall{event_id, TextOf(system_event_name)});
}

HRESULT SimConnect_UnsubscribeFromSystemEvent(HANDLE handle, uint32_t event_id) {
  return detail::Submit(handle, UnsubscribeFromSystemEventCall{event_id});
}

HRESULT SimConnect_MapClientEventToSimEvent(HANDLE handle, uint32_t event_id, const char* event_name) {
  return detail::Submit(handle, MapClientEventToSimEventCall{event_id, TextOf(event_name)});
}

HRESULT SimConnect_TransmitClientEvent(HANDLE handle, uint32_t object_id, uint32_t event_id, uint32_t data,
                                       uint32_t group_id, uint32_t flags) {
  return detail::Submit(handle, TransmitClientEventCall{object_id, event_id, data, group_id, flags, {}});
}

HRESULT SimConnect_AddToDataDefinition(HANDLE handle, uint32_t define_id, const char* datum_name,
                                       const char* units_name, uint32_t datum_type, float epsilon,
                                       uint32_t datum_id) {
  // The flag keeps null units distinct from empty ones, which TextOf turns into the same text.
  return detail::Submit(handle, AddToDataDefinitionCall{define_id, TextOf(datum_name), TextOf(units_name),
                                                        units_name != nullptr, datum_type, epsilon, datum_id});
}

HRESULT SimConnect_RequestDataOnSimObject(HANDLE handle, uint32_t request_id, uint32_t define_id,
                                          uint32_t object_id, uint32_t period, uint32_t flags, uint32_t origin,
                                          uint32_t interval, uint32_t limit) {
  return detail::Submit(handle, RequestDataOnSimObjectCall{request_id, define_id, object_id, period, flags, origin,
                                                           interval, limit});
}

HRESULT SimConnect_SetDataOnSimObject(HANDLE handle, uint32_t define_id, uint32_t object_id, uint32_t flags,
                                      uint32_t array_count, uint32_t unit_size, const void* data) {
  SetDataOnSimObjectCall call{define_id, object_id, flags, array_count, unit_size, {}};
  // A count of 0 means one element: count 0 with unit size 8 gives 8 bytes. The product is widened
  // to 64 bits first, because 65536 * 65536 would wrap to 0 in 32 bits and slip under the limit
  // below.
  const uint64_t bytes = static_cast<uint64_t>(array_count == 0 ? 1 : array_count) * unit_size;
  // Anything beyond this is a wrong count, not data. The server refuses a call
  // whose data does not match its sizes, so a missing or oversized block is
  // recorded without bytes.
  constexpr uint64_t kMaxSetDataBytes = 1u << 20;
  if (data != nullptr && bytes > 0 && bytes <= kMaxSetDataBytes) {
    const auto* begin = static_cast<const uint8_t*>(data);
    call.data.assign(begin, begin + bytes);
  }
  return detail::Submit(handle, std::move(call));
}

HRESULT SimConnect_RequestDataOnSimObjectType(HANDLE handle, uint32_t request_id, uint32_t define_id,
                                              uint32_t radius_m, uint32_t object_type) {
  // Radius comes before type here, while the objects_in_radius hook takes the type first. Both are
  // uint32_t, so a swap would still compile.
  return detail::Submit(handle, RequestDataOnSimObjectTypeCall{request_id, define_id, radius_m, object_type});
}

HRESULT SimConnect_AICreateNonATCAircraft(HANDLE handle, const char* container_title, const char* tail_number,
                                          const InitPosition& init_position, uint32_t request_id) {
  return detail::Submit(handle, AICreateNonATCAircraftCall{TextOf(container_title), TextOf(tail_number),
                                                           init_position, request_id});
}

HRESULT SimConnect_AIRemoveObject(HANDLE handle, uint32_t object_id, uint32_t request_id) {
  return detail::Submit(handle, AIRemoveObjectCall{object_id, request_id});
}

HRESULT SimConnect_RequestSystemState(HANDLE handle, uint32_t request_id, const char* state) {
  return detail::Submit(handle, RequestSystemStateCall{request_id, TextOf(state)});
}

HRESULT SimConnect_Text(HANDLE handle, uint32_t type, float duration_s, uint32_t event_id, uint32_t size,
                        const void* text) {
  // The size is recorded as passed, even when the text stops earlier: size 10 with "Hi" and a
  // terminator records 10 and "Hi".
  return detail::Submit(handle, TextCall{type, duration_s, event_id, size, BoundedCallText(text, size)});
}

HRESULT SimConnect_WeatherRequestInterpolatedObservation(HANDLE handle, uint32_t request_id, float latitude_deg,
                                                         float longitude_deg, float altitude_ft) {
  return detail::Submit(handle, WeatherRequestInterpolatedObservationCall{request_id, latitude_deg, longitude_deg,
                                                                          altitude_ft});
}

HRESULT SimConnect_WeatherRequestObservationAtStation(HANDLE handle, uint32_t request_id, const char* icao) {
  return detail::Submit(handle, WeatherRequestObservationAtStationCall{request_id, TextOf(icao)});
}

HRESULT SimConnect_WeatherSetModeGlobal(HANDLE handle) { return detail::Submit(handle, WeatherSetModeGlobalCall{}); }

HRESULT SimConnect_WeatherSetObservation(HANDLE handle, uint32_t seconds, const char* metar) {
  return detail::Submit(handle, WeatherSetObservationCall{seconds, TextOf(metar)});
}

}  // namespace simconnect

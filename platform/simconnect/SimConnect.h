#pragma once
// Client calls of the SimConnect stand-in. They talk to the in-process
// simconnect::Server that the host (or a test) has attached; without one every
// call fails with E_FAIL. Messages reach the dispatch procedure when the host
// pumps the server (or, when the server is set so, while the procedure is
// handed over), one record per call of the procedure.
#include <cstdint>

namespace simconnect {

struct RecvHeader;

using HRESULT = int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr bool Succeeded(HRESULT result) { return result >= 0; }

// A connection. Its value is a serial number, never a pointer to memory, so a
// handle that outlived its connection or its server is refused, not followed.
struct ConnectionTag;
using HANDLE = ConnectionTag*;

// message points at size bytes: the record and whatever follows it.
using DispatchProc = void (*)(const RecvHeader* message, uint32_t size, void* context);

// Object ids. Requests name the user aircraft as 0; the data the host sends
// about it carries the aircraft's own id, 1.
inline constexpr uint32_t kObjectIdUser = 0;
inline constexpr uint32_t kUserAircraftObjectId = 1;

// Object types of requests by type and of object added/removed events.
inline constexpr uint32_t kObjectTypeUser = 0;
inline constexpr uint32_t kObjectTypeAll = 1;
inline constexpr uint32_t kObjectTypeAircraft = 2;
inline constexpr uint32_t kObjectTypeHelicopter = 3;
inline constexpr uint32_t kObjectTypeBoat = 4;
inline constexpr uint32_t kObjectTypeGround = 5;

// Data types of definition items; DataTypeSize (Messages.h) gives their sizes.
inline constexpr uint32_t kDataTypeInt32 = 1;
inline constexpr uint32_t kDataTypeInt64 = 2;
inline constexpr uint32_t kDataTypeFloat32 = 3;
inline constexpr uint32_t kDataTypeFloat64 = 4;
inline constexpr uint32_t kDataTypeString8 = 5;
inline constexpr uint32_t kDataTypeString32 = 6;
inline constexpr uint32_t kDataTypeString64 = 7;
inline constexpr uint32_t kDataTypeString128 = 8;
inline constexpr uint32_t kDataTypeString256 = 9;
inline constexpr uint32_t kDataTypeString260 = 10;
inline constexpr uint32_t kDataTypeLatLonAlt = 15;  // three doubles
inline constexpr uint32_t kDataTypeXyz = 16;        // three doubles

// Periods of data requests.
inline constexpr uint32_t kPeriodNever = 0;  // ends the request
inline constexpr uint32_t kPeriodOnce = 1;
inline constexpr uint32_t kPeriodVisualFrame = 2;
inline constexpr uint32_t kPeriodSimFrame = 3;
inline constexpr uint32_t kPeriodSecond = 4;

// Flags of data requests.
inline constexpr uint32_t kDataRequestFlagChanged = 1;  // send only what changed since the last send
inline constexpr uint32_t kDataRequestFlagTagged = 2;   // each value preceded by its datum id

// Flags of transmitted client events.
inline constexpr uint32_t kEventFlagGroupIdIsPriority = 16;

// Starting position of a created AI aircraft.
struct InitPosition {
  double latitude_deg;
  double longitude_deg;
  double altitude_ft;
  double pitch_deg;
  double bank_deg;
  double heading_deg;
  uint32_t on_ground;  // non-zero: placed on the ground
  uint32_t airspeed_kt;
};

HRESULT SimConnect_Open(HANDLE* handle, const char* name, void* window, uint32_t user_event, void* event_handle,
                        uint32_t config_index);
// Ends the connection: its handle stops working and undelivered messages are
// dropped.
HRESULT SimConnect_Close(HANDLE handle);
// Registers the procedure that receives the connection's messages; a null
// procedure stops delivery. Messages wait in the server until delivered.
HRESULT SimConnect_CallDispatch(HANDLE handle, DispatchProc procedure, void* context);

HRESULT SimConnect_SubscribeToSystemEvent(HANDLE handle, uint32_t event_id, const char* system_event_name);
HRESULT SimConnect_UnsubscribeFromSystemEvent(HANDLE handle, uint32_t event_id);
HRESULT SimConnect_MapClientEventToSimEvent(HANDLE handle, uint32_t event_id, const char* event_name);
HRESULT SimConnect_TransmitClientEvent(HANDLE handle, uint32_t object_id, uint32_t event_id, uint32_t data,
                                       uint32_t group_id, uint32_t flags);

// units_name may be null (a datum without units).
HRESULT SimConnect_AddToDataDefinition(HANDLE handle, uint32_t define_id, const char* datum_name,
                                       const char* units_name, uint32_t datum_type, float epsilon,
                                       uint32_t datum_id);
// A later request with the same request id replaces the earlier one.
HRESULT SimConnect_RequestDataOnSimObject(HANDLE handle, uint32_t request_id, uint32_t define_id,
                                          uint32_t object_id, uint32_t period, uint32_t flags, uint32_t origin,
                                          uint32_t interval, uint32_t limit);
// Reads unit_size bytes per element (array_count 0 means one element).
HRESULT SimConnect_SetDataOnSimObject(HANDLE handle, uint32_t define_id, uint32_t object_id, uint32_t flags,
                                      uint32_t array_count, uint32_t unit_size, const void* data);
HRESULT SimConnect_RequestDataOnSimObjectType(HANDLE handle, uint32_t request_id, uint32_t define_id,
                                              uint32_t radius_m, uint32_t object_type);

HRESULT SimConnect_AICreateNonATCAircraft(HANDLE handle, const char* container_title, const char* tail_number,
                                          const InitPosition& init_position, uint32_t request_id);
HRESULT SimConnect_AIRemoveObject(HANDLE handle, uint32_t object_id, uint32_t request_id);

HRESULT SimConnect_RequestSystemState(HANDLE handle, uint32_t request_id, const char* state);
// Reads at most size bytes of text, up to its terminator.
HRESULT SimConnect_Text(HANDLE handle, uint32_t type, float duration_s, uint32_t event_id, uint32_t size,
                        const void* text);

HRESULT SimConnect_WeatherRequestInterpolatedObservation(HANDLE handle, uint32_t request_id, float latitude_deg,
                                                         float longitude_deg, float altitude_ft);
HRESULT SimConnect_WeatherRequestObservationAtStation(HANDLE handle, uint32_t request_id, const char* icao);
HRESULT SimConnect_WeatherSetModeGlobal(HANDLE handle);
HRESULT SimConnect_WeatherSetObservation(HANDLE handle, uint32_t seconds, const char* metar);

}  // namespace simconnect

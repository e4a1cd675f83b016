#pragma once
// Receive records of the SimConnect stand-in: what the host sends to a
// client's dispatch procedure, one record per call. Every record is
// byte-packed and starts with RecvHeader; its stated size covers the record
// and any data or text that follows its fixed part.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace simconnect {

// Record ids (RecvHeader::id). The gaps are kinds the module never receives.
inline constexpr uint32_t kRecvIdNull = 0;
inline constexpr uint32_t kRecvIdException = 1;
inline constexpr uint32_t kRecvIdOpen = 2;
inline constexpr uint32_t kRecvIdQuit = 3;
inline constexpr uint32_t kRecvIdEvent = 4;
inline constexpr uint32_t kRecvIdEventObjectAddRemove = 5;
inline constexpr uint32_t kRecvIdEventFilename = 6;
inline constexpr uint32_t kRecvIdEventFrame = 7;
inline constexpr uint32_t kRecvIdSimObjectData = 8;
inline constexpr uint32_t kRecvIdSimObjectDataByType = 9;
inline constexpr uint32_t kRecvIdWeatherObservation = 10;
inline constexpr uint32_t kRecvIdAssignedObjectId = 12;
inline constexpr uint32_t kRecvIdSystemState = 15;

// Layout version of these records, written into every header.
inline constexpr uint32_t kRecordVersion = 1;

// Exception codes (RecvException::exception).
inline constexpr uint32_t kExceptionNone = 0;
inline constexpr uint32_t kExceptionError = 1;  // a request the host cannot serve
inline constexpr uint32_t kExceptionUnrecognizedId = 3;  // object id unknown to the host
inline constexpr uint32_t kExceptionWeatherUnableToGetObservation = 15;

// "No id": datum ids of untagged items, group ids of system events.
inline constexpr uint32_t kUnusedId = 0xFFFFFFFF;

// Text capacities, terminator included.
inline constexpr size_t kApplicationNameChars = 256;
inline constexpr size_t kFileNameChars = 260;
inline constexpr size_t kSystemStateTextChars = 260;
// Longest observation text a weather record carries.
inline constexpr size_t kWeatherObservationChars = 4096;

#pragma pack(push, 1)
struct RecvHeader {
  uint32_t size;  // bytes of the whole record, data and text included
  uint32_t version;
  uint32_t id;    // kRecvId...
};

struct RecvException {
  RecvHeader header;
  uint32_t exception;  // kException...
  uint32_t send_id;    // the send id of the call that failed
  uint32_t index;      // parameter index, 0 when not known
};

// The host's greeting, the first record of every connection.
struct RecvOpen {
  RecvHeader header;
  char application_name[kApplicationNameChars];
  uint32_t application_version_major;
  uint32_t application_version_minor;
  uint32_t application_build_major;
  uint32_t application_build_minor;
};

struct RecvQuit {
  RecvHeader header;
};

// A subscribed system event, by the client's own event id.
struct RecvEvent {
  RecvHeader header;
  uint32_t event_id;
  uint32_t data;
  uint32_t group_id;  // kUnusedId for system events
};

// "ObjectAdded" / "ObjectRemoved": the object id is the event's data.
struct RecvEventObjectAddRemove {
  RecvEvent event;
  uint32_t object_type;  // kObjectType...
};

struct RecvEventFilename {
  RecvEvent event;
  char file_name[kFileNameChars];
  uint32_t flags;
};

struct RecvEventFrame {
  RecvEvent event;
  float frame_rate;  // frames per second
  float sim_speed;   // simulation rate, 1 = real time
};

// Object data. define_count items follow the fixed part: values in the
// definition's order, each preceded by its 4-byte datum id when flags holds
// kDataRequestFlagTagged.
struct RecvSimObjectData {
  RecvHeader header;
  uint32_t request_id;
  uint32_t object_id;
  uint32_t define_id;
  uint32_t flags;
  uint32_t entry_number;  // 1-based position among the answers of one request
  uint32_t out_of;        // answers of that request
  uint32_t define_count;  // items that follow
};

// The answer to a request by object type; one record per object found.
struct RecvSimObjectDataByType {
  RecvSimObjectData data;
};

// A terminated observation text follows the fixed part.
struct RecvWeatherObservation {
  RecvHeader header;
  uint32_t request_id;
};

struct RecvAssignedObjectId {
  RecvHeader header;
  uint32_t request_id;
  uint32_t object_id;
};

struct RecvSystemState {
  RecvHeader header;
  uint32_t request_id;
  uint32_t integer;
  float float_value;
  char text[kSystemStateTextChars];
};
#pragma pack(pop)

static_assert(sizeof(RecvHeader) == 12);
static_assert(sizeof(RecvException) == 24 && offsetof(RecvException, exception) == 12 &&
              offsetof(RecvException, send_id) == 16 && offsetof(RecvException, index) == 20);
static_assert(sizeof(RecvOpen) == 284 && offsetof(RecvOpen, application_name) == 12 &&
              offsetof(RecvOpen, application_version_major) == 268 &&
              offsetof(RecvOpen, application_build_minor) == 280);
static_assert(sizeof(RecvQuit) == 12);
static_assert(sizeof(RecvEvent) == 24 && offsetof(RecvEvent, event_id) == 12 && offsetof(RecvEvent, data) == 16 &&
              offsetof(RecvEvent, group_id) == 20);
static_assert(sizeof(RecvEventObjectAddRemove) == 28 && offsetof(RecvEventObjectAddRemove, object_type) == 24);
static_assert(sizeof(RecvEventFilename) == 288 && offsetof(RecvEventFilename, file_name) == 24 &&
              offsetof(RecvEventFilename, flags) == 284);
static_assert(sizeof(RecvEventFrame) == 32 && offsetof(RecvEventFrame, frame_rate) == 24 &&
              offsetof(RecvEventFrame, sim_speed) == 28);
static_assert(sizeof(RecvSimObjectData) == 40 && offsetof(RecvSimObjectData, request_id) == 12 &&
              offsetof(RecvSimObjectData, object_id) == 16 && offsetof(RecvSimObjectData, define_id) == 20 &&
              offsetof(RecvSimObjectData, flags) == 24 && offsetof(RecvSimObjectData, entry_number) == 28 &&
              offsetof(RecvSimObjectData, out_of) == 32 && offsetof(RecvSimObjectData, define_count) == 36);
static_assert(sizeof(RecvSimObjectDataByType) == 40);
static_assert(sizeof(RecvWeatherObservation) == 16 && offsetof(RecvWeatherObservation, request_id) == 12);
static_assert(sizeof(RecvAssignedObjectId) == 20 && offsetof(RecvAssignedObjectId, request_id) == 12 &&
              offsetof(RecvAssignedObjectId, object_id) == 16);
static_assert(sizeof(RecvSystemState) == 284 && offsetof(RecvSystemState, request_id) == 12 &&
              offsetof(RecvSystemState, integer) == 16 && offsetof(RecvSystemState, float_value) == 20 &&
              offsetof(RecvSystemState, text) == 24);

// The record as T when both the bytes delivered and the record's own stated
// size cover T; null otherwise, so a short record is never read past its end.
template <class T>
const T* RecordAs(const RecvHeader* message, uint32_t size) {
  if (message == nullptr || size < sizeof(RecvHeader)) return nullptr;
  if (size < sizeof(T) || message->size < sizeof(T)) return nullptr;
  return reinterpret_cast<const T*>(message);
}

// Copies text into a fixed field: at most field_size - 1 characters, the rest
// of the field zero, so the field is always terminated.
inline void CopyBoundedText(char* field, size_t field_size, std::string_view text) {
  if (field_size == 0) return;
  const size_t n = text.size() < field_size - 1 ? text.size() : field_size - 1;
  if (n > 0) std::memcpy(field, text.data(), n);
  std::memset(field + n, 0, field_size - n);
}

// The text of a fixed field, up to its terminator or the field's end.
inline std::string_view BoundedText(const char* field, size_t field_size) {
  size_t n = 0;
  while (n < field_size && field[n] != '\0') ++n;
  return std::string_view(field, n);
}

}  // namespace simconnect

#pragma once
// Building receive records as byte strings (for the server, the host and
// tests) and reading their variable parts back within the stated size.
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/simconnect/Records.h"

namespace simconnect {

// One record, exactly as many bytes as its header states.
using Message = std::vector<uint8_t>;

// Byte size of a value of a definition item's data type; 0 for a type the
// stand-in does not carry.
uint32_t DataTypeSize(uint32_t datum_type);

Message MakeException(uint32_t exception, uint32_t send_id, uint32_t index);
Message MakeOpen(std::string_view application_name, uint32_t version_major, uint32_t version_minor,
                 uint32_t build_major, uint32_t build_minor);
Message MakeQuit();
Message MakeEvent(uint32_t event_id, uint32_t data, uint32_t group_id = kUnusedId);
Message MakeEventObjectAddRemove(uint32_t event_id, uint32_t object_id, uint32_t object_type);
// A file name longer than the field is cut to it.
Message MakeEventFilename(uint32_t event_id, std::string_view file_name, uint32_t flags = 0);
Message MakeEventFrame(uint32_t event_id, float frame_rate, float sim_speed);
// A text longer than kWeatherObservationChars - 1 is cut to it.
Message MakeWeatherObservation(uint32_t request_id, std::string_view metar);
Message MakeAssignedObjectId(uint32_t request_id, uint32_t object_id);
// A text longer than the field is cut to it.
Message MakeSystemState(uint32_t request_id, uint32_t integer, float float_value, std::string_view text);

// The fixed fields of an object-data record that its builder does not derive.
struct SimObjectDataFields {
  uint32_t record_id = kRecvIdSimObjectData;  // or kRecvIdSimObjectDataByType
  uint32_t request_id = 0;
  uint32_t object_id = 0;
  uint32_t define_id = 0;
  uint32_t flags = 0;  // the request's flags; the tagged builder adds kDataRequestFlagTagged
  uint32_t entry_number = 1;
  uint32_t out_of = 1;
};

// One item of tagged object data: a datum id and the value's bytes.
struct TaggedItem {
  uint32_t datum_id = kUnusedId;
  std::vector<uint8_t> value;
  bool operator==(const TaggedItem&) const = default;
};

template <class T>
TaggedItem TaggedValue(uint32_t datum_id, const T& value) {
  static_assert(std::is_trivially_copyable_v<T>);
  TaggedItem item{datum_id, std::vector<uint8_t>(sizeof(T))};
  std::memcpy(item.value.data(), &value, sizeof(T));
  return item;
}
// A text value in a field of field_chars characters, cut and zero-filled.
TaggedItem TaggedText(uint32_t datum_id, std::string_view text, size_t field_chars);

// Tagged data: every item as its 4-byte datum id followed by its value;
// define_count = number of items.
Message MakeSimObjectData(const SimObjectDataFields& fields, const std::vector<TaggedItem>& items);
// Untagged data: the values packed in definition order.
Message MakeSimObjectDataUntagged(const SimObjectDataFields& fields, uint32_t define_count,
                                  std::span<const uint8_t> data);

// The data bytes after an object-data record's fixed part, within the smaller
// of size and the stated size; empty for any other record.
std::span<const uint8_t> SimObjectDataBytes(const RecvHeader* message, uint32_t size);
// The items of a tagged object-data record, item i being item_sizes[i] bytes.
// Stops at the record's item count, at the end of item_sizes, or before an
// item that would reach past the record, whichever comes first.
std::vector<TaggedItem> DecodeTaggedData(const RecvHeader* message, uint32_t size,
                                         std::span<const uint32_t> item_sizes);
// The observation text, up to its terminator and never past the record.
std::string_view WeatherObservationText(const RecvHeader* message, uint32_t size);

}  // namespace simconnect

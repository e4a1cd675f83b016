/*
 * Builds receive records as byte strings and reads their variable parts back. A builder fills a
 * zeroed fixed record and passes it to Serialize, which stamps the header last, when the total
 * length is known. Object data takes one more step: the tagged and untagged builders settle the
 * flag and the payload layout, then share MakeSimObjectDataRecord. The readers first check through
 * RecordAs that the fixed part is present, then stay within the smaller of the delivered and the
 * stated size. Nothing is kept between calls; the spans and views returned point into the caller's
 * record.
 */
#include "platform/simconnect/Messages.h"

#include <algorithm>

#include "platform/simconnect/SimConnect.h"

namespace simconnect {

namespace {

// The bytes of a filled fixed record followed by extra bytes, its header
// stating the total.
template <class T>
Message Serialize(T record, uint32_t id, std::span<const uint8_t> extra = {}) {
  // Relies on T starting with a RecvHeader, directly or through a leading RecvEvent. The record
  // came in by value, so the stamp goes into a local copy.
  auto* header = reinterpret_cast<RecvHeader*>(&record);
  header->size = static_cast<uint32_t>(sizeof(T) + extra.size());
  header->version = kRecordVersion;
  header->id = id;
  // A weather record with the text KSEA takes 16 fixed bytes plus 5 of text, so both the vector
  // and header->size are 21.
  Message message(sizeof(T) + extra.size());
  std::memcpy(message.data(), &record, sizeof(T));
  // An empty span may hold a null pointer, which memcpy does not accept even for zero bytes.
  if (!extra.empty()) std::memcpy(message.data() + sizeof(T), extra.data(), extra.size());
  return message;
}

void Append(Message& out, const void* bytes, size_t count) {
  const auto* begin = static_cast<const uint8_t*>(bytes);
  out.insert(out.end(), begin, begin + count);
}

// The flags come apart from the fields because the two callers set or clear the tagged bit first.
// define_count is written as given and not checked against the data, so the caller must keep them
// in step.
Message MakeSimObjectDataRecord(const SimObjectDataFields& fields, uint32_t flags, uint32_t define_count,
                                std::span<const uint8_t> data) {
  RecvSimObjectData record{};
  record.request_id = fields.request_id;
  record.object_id = fields.object_id;
  record.define_id = fields.define_id;
  record.flags = flags;
  record.entry_number = fields.entry_number;
  record.out_of = fields.out_of;
  record.define_count = define_count;
  return Serialize(record, fields.record_id, data);
}

// Both ids share one 40-byte layout, so the answer to a request by object type can be read as
// plain object data.
bool IsObjectData(const RecvHeader* message, uint32_t size) {
  const auto* record = RecordAs<RecvSimObjectData>(message, size);
  return record != nullptr &&
         (record->header.id == kRecvIdSimObjectData || record->header.id == kRecvIdSimObjectDataByType);
}

}  // namespace

// The result fixes how many bytes an item takes in a record. A result of 0 makes the server refuse
// to add the item to a definition.
uint32_t DataTypeSize(uint32_t datum_type) {
  switch (datum_type) {
    case kDataTypeInt32:
    case kDataTypeFloat32:
      return 4;
    case kDataTypeInt64:
    case kDataTypeFloat64:
    case kDataTypeString8:
      return 8;
    case kDataTypeString32:
      return 32;
    case kDataTypeString64:
      return 64;
    case kDataTypeString128:
      return 128;
    case kDataTypeString256:
      return 256;
    case kDataTypeString260:
      return 260;
    case kDataTypeLatLonAlt:
    case kDataTypeXyz:
      return 24;
    default:
      return 0;
  }
}

Message MakeException(uint32_t exception, uint32_t send_id, uint32_t index) {
  RecvException record{};
  record.exception = exception;
  record.send_id = send_id;
  record.index = index;
  return Serialize(record, kRecvIdException);
}

Message MakeOpen(std::string_view application_name, uint32_t version_major, uint32_t version_minor,
                 uint32_t build_major, uint32_t build_minor) {
  RecvOpen record{};
  // The field holds 256 characters, so a name of 300 is cut to 255 and a terminator.
  CopyBoundedText(record.application_name, sizeof record.application_name, application_name);
  record.application_version_major = version_major;
  record.application_version_minor = version_minor;
  record.application_build_major = build_major;
  record.application_build_minor = build_minor;
  return Serialize(record, kRecvIdOpen);
}

Message MakeQuit() { return Serialize(RecvQuit{}, kRecvIdQuit); }

Message MakeEvent(uint32_t event_id, uint32_t data, uint32_t group_id) {
  RecvEvent record{};
  record.event_id = event_id;
  record.data = data;
  record.group_id = group_id;
  return Serialize(record, kRecvIdEvent);
}

Message MakeEventObjectAddRemove(uint32_t event_id, uint32_t object_id, uint32_t object_type) {
  RecvEventObjectAddRemove record{};
  record.event.event_id = event_id;
  record.event.data = object_id;
  record.event.group_id = kUnusedId;
  record.object_type = object_type;
  return Serialize(record, kRecvIdEventObjectAddRemove);
}

Message MakeEventFilename(uint32_t event_id, std::string_view file_name, uint32_t flags) {
  // event.data is not set here and stays zero from the initialisation.
  RecvEventFilename record{};
  record.event.event_id = event_id;
  record.event.group_id = kUnusedId;
  CopyBoundedText(record.file_name, sizeof record.file_name, file_name);
  record.flags = flags;
  return Serialize(record, kRecvIdEventFilename);
}

Message MakeEventFrame(uint32_t event_id, float frame_rate, float sim_speed) {
  RecvEventFrame record{};
  record.event.event_id = event_id;
  record.event.group_id = kUnusedId;
  record.frame_rate = frame_rate;
  record.sim_speed = sim_speed;
  return Serialize(record, kRecvIdEventFrame);
}

Message MakeWeatherObservation(uint32_t request_id, std::string_view metar) {
  RecvWeatherObservation record{};
  record.request_id = request_id;
  // One place is kept for the terminator, so at most 4095 characters are copied. The vector starts
  // zeroed and is one byte longer than the text, which terminates it; an empty text still yields
  // one zero byte.
  const size_t n = std::min(metar.size(), kWeatherObservationChars - 1);
  std::vector<uint8_t> text(n + 1, 0);
  if (n > 0) std::memcpy(text.data(), metar.data(), n);
  return Serialize(record, kRecvIdWeatherObservation, text);
}

Message MakeAssignedObjectId(uint32_t request_id, uint32_t object_id) {
  RecvAssignedObjectId record{};
  record.request_id = request_id;
  record.object_id = object_id;
  return Serialize(record, kRecvIdAssignedObjectId);
}

Message MakeSystemState(uint32_t request_id, uint32_t integer, float float_value, std::string_view text) {
  RecvSystemState record{};
  record.request_id = request_id;
  record.integer = integer;
  record.float_value = float_value;
  CopyBoundedText(record.text, sizeof record.text, text);
  return Serialize(record, kRecvIdSystemState);
}

// The value keeps the full field width whatever the text: KSEA in 8 characters is 4 letters and 4
// zeros, while a 9-character text is cut to 7 and a zero. A width of 0 gives an empty value.
TaggedItem TaggedText(uint32_t datum_id, std::string_view text, size_t field_chars) {
  TaggedItem item{datum_id, std::vector<uint8_t>(field_chars, 0)};
  CopyBoundedText(reinterpret_cast<char*>(item.value.data()), field_chars, text);
  return item;
}

// An 8-byte and a 4-byte item give (4 + 8) + (4 + 4) = 20 data bytes, a record of 60. The tagged
// bit is set here so that the flags match this layout whatever the caller passed.
Message MakeSimObjectData(const SimObjectDataFields& fields, const std::vector<TaggedItem>& items) {
  Message data;
  for (const TaggedItem& item : items) {
    Append(data, &item.datum_id, sizeof item.datum_id);
    Append(data, item.value.data(), item.value.size());
  }
  return MakeSimObjectDataRecord(fields, fields.flags | kDataRequestFlagTagged, static_cast<uint32_t>(items.size()),
                                 data);
}

Message MakeSimObjectDataUntagged(const SimObjectDataFields& fields, uint32_t define_count,
                                  std::span<const uint8_t> data) {
  // Clearing the bit keeps a reader from taking the first bytes of the values for a datum id.
  return MakeSimObjectDataRecord(fields, fields.flags & ~kDataRequestFlagTagged, define_count, data);
}

std::span<const uint8_t> SimObjectDataBytes(const RecvHeader* message, uint32_t size) {
  if (!IsObjectData(message, size)) return {};
  // IsObjectData has shown that both sizes cover the fixed part, so the subtraction below cannot
  // wrap.
  const uint32_t end = std::min(size, message->size);
  const auto* bytes = reinterpret_cast<const uint8_t*>(message);
  return std::span<const uint8_t>(bytes + sizeof(RecvSimObjectData), end - sizeof(RecvSimObjectData));
}

// A record does not state its items' sizes, so the caller supplies them in the order in which the
// items were sent. The tagged flag is not looked at here; the record must be a tagged one.
std::vector<TaggedItem> DecodeTaggedData(const RecvHeader* message, uint32_t size,
                                         std::span<const uint32_t> item_sizes) {
  std::vector<TaggedItem> items;
  const std::span<const uint8_t> data = SimObjectDataBytes(message, size);
  if (data.empty()) return items;
  const uint32_t count = reinterpret_cast<const RecvSimObjectData*>(message)->define_count;
  size_t position = 0;
  for (uint32_t i = 0; i < count && i < item_sizes.size(); ++i) {
    const size_t value_size = item_sizes[i];
    // position never passes data.size(), so the difference cannot wrap. With an 8-byte value, 12
    // bytes left are enough and 11 end the decoding, keeping the items already read.
    if (data.size() - position < sizeof(uint32_t) + value_size) break;
    TaggedItem item;
    std::memcpy(&item.datum_id, data.data() + position, sizeof item.datum_id);
    position += sizeof item.datum_id;
    item.value.assign(data.begin() + static_cast<std::ptrdiff_t>(position),
                      data.begin() + static_cast<std::ptrdiff_t>(position + value_size));
    position += value_size;
    items.push_back(std::move(item));
  }
  return items;
}

std::string_view WeatherObservationText(const RecvHeader* message, uint32_t size) {
  const auto* record = RecordAs<RecvWeatherObservation>(message, size);
  if (record == nullptr || record->header.id != kRecvIdWeatherObservation) return {};
  // A text without a terminator ends at this bound instead of running on past the record.
  const uint32_t end = std::min(size, message->size);
  const auto* text = reinterpret_cast<const char*>(message) + sizeof(RecvWeatherObservation);
  return BoundedText(text, end - sizeof(RecvWeatherObservation));
}

}  // namespace simconnect

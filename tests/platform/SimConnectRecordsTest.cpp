/*
 * Tests the functions that build SimConnect records and those that read them back. Messages are
 * made with the Make helpers, sometimes damaged on purpose, and then read through RecordAs,
 * DecodeTaggedData or the text readers. The readers take a header pointer together with the number
 * of bytes delivered, and have to respect both that number and the size stated in the header. The
 * tests cover sizes, round trips, truncated records and texts too long for their fields.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/simconnect/Messages.h"
#include "platform/simconnect/SimConnect.h"

using namespace simconnect;

namespace {

// The pointer refers to the message's own storage, so the message must outlive it and must not be
// resized meanwhile.
const RecvHeader* HeaderOf(const Message& message) { return reinterpret_cast<const RecvHeader*>(message.data()); }
// Gives the bytes really present, which can differ from the size stated in the header. Several
// tests make the two disagree.
uint32_t SizeOf(const Message& message) { return static_cast<uint32_t>(message.size()); }

struct Triple {
  double a, b, c;
};

}  // namespace

// The item mixes of the module's own read lists give their data sizes: a
// double item takes 12 bytes, an integer 8, a triple 28, a 32-character text 36.
TEST(SimConnectRecords, TaggedDataSizesFollowTheItemMix) {
  struct Row {
    int doubles, integers, triples, titles;
    size_t data_bytes;
    const char* note;
  };
  // List A, for example: 39 * 12 + 8 * 8 + 1 * 28 = 560. An item takes four bytes more than its
  // value, for the id in front of it.
  const Row rows[] = {
      {39, 8, 1, 0, 560, "list A"},
      {15, 13, 6, 0, 452, "list B"},
      {0, 0, 0, 1, 36, "list C"},
  };
  for (const Row& row : rows) {
    std::vector<TaggedItem> items;
    for (int i = 0; i < row.doubles; ++i) items.push_back(TaggedValue(kUnusedId, 1.5 * i));
    for (int i = 0; i < row.integers; ++i) items.push_back(TaggedValue(kUnusedId, int32_t{i}));
    for (int i = 0; i < row.triples; ++i) items.push_back(TaggedValue(kUnusedId, Triple{1, 2, 3}));
    for (int i = 0; i < row.titles; ++i) items.push_back(TaggedText(kUnusedId, "TITLE", 32));
    const Message message = MakeSimObjectData(SimObjectDataFields{}, items);
    EXPECT_EQ(SimObjectDataBytes(HeaderOf(message), SizeOf(message)).size(), row.data_bytes) << row.note;
    EXPECT_EQ(+HeaderOf(message)->size, sizeof(RecvSimObjectData) + row.data_bytes) << row.note;
  }
}

TEST(SimConnectRecords, TaggedDataBuiltByTheHelperDecodesBack) {
  const std::vector<TaggedItem> items = {
      TaggedValue(7u, 0.8552113334772214),
      TaggedValue(kUnusedId, int32_t{-3}),
      TaggedValue(9u, Triple{0.1, -0.2, 1200.0}),
      TaggedText(10u, "Regional Turboprop", 32),
  };
  // One value size per item, matched by position. The record carries no sizes, so a wrong entry
  // here would shift the items after it.
  const std::vector<uint32_t> sizes = {8, 4, 24, 32};
  SimObjectDataFields fields;
  fields.request_id = 1234;
  fields.object_id = kUserAircraftObjectId;
  fields.define_id = 0;
  const Message message = MakeSimObjectData(fields, items);

  const auto* record = RecordAs<RecvSimObjectData>(HeaderOf(message), SizeOf(message));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(+record->header.id, kRecvIdSimObjectData);
  EXPECT_EQ(+record->header.version, kRecordVersion);
  EXPECT_EQ(+record->request_id, 1234u);
  EXPECT_EQ(+record->object_id, kUserAircraftObjectId);
  EXPECT_EQ(+record->define_count, 4u);
  EXPECT_NE(record->flags & kDataRequestFlagTagged, 0u);
  EXPECT_EQ(DecodeTaggedData(HeaderOf(message), SizeOf(message), sizes), items);
}

// Whatever the record claims, decoding stops at the bytes it really has, at
// its item count and at the sizes the reader knows.
TEST(SimConnectRecords, DecodingNeverReadsPastTheRecord) {
  const std::vector<TaggedItem> items = {TaggedValue(1u, 1.0), TaggedValue(2u, 2.0), TaggedValue(3u, 3.0)};
  const std::vector<uint32_t> sizes = {8, 8, 8};
  const Message full = MakeSimObjectData(SimObjectDataFields{}, items);

  // Delivered short by 4 bytes: the third item is incomplete.
  EXPECT_EQ(DecodeTaggedData(HeaderOf(full), SizeOf(full) - 4, sizes).size(), 2u);

  // Stated size shorter than the bytes delivered.
  Message short_stated = full;
  const uint32_t stated = SizeOf(full) - 12;
  // The size is the header's first field, so writing at the start of the message replaces it.
  // Taking off 12 bytes removes exactly one item.
  std::memcpy(short_stated.data(), &stated, sizeof stated);
  EXPECT_EQ(DecodeTaggedData(HeaderOf(short_stated), SizeOf(short_stated), sizes).size(), 2u);

  // An item count beyond the data.
  Message overcounted = full;
  const uint32_t count = 50;
  std::memcpy(overcounted.data() + offsetof(RecvSimObjectData, define_count), &count, sizeof count);
  // Supplies as many sizes as the false count claims, so that the end of the data is the one limit
  // left to stop decoding.
  std::vector<uint32_t> many_sizes(50, 8);
  EXPECT_EQ(DecodeTaggedData(HeaderOf(overcounted), SizeOf(overcounted), many_sizes).size(), 3u);

  // Fewer known sizes than items.
  EXPECT_EQ(DecodeTaggedData(HeaderOf(full), SizeOf(full), std::vector<uint32_t>{8}).size(), 1u);

  // Not object data at all, or shorter than the fixed part.
  const Message event = MakeEvent(4096, 0);
  EXPECT_TRUE(DecodeTaggedData(HeaderOf(event), SizeOf(event), sizes).empty());
  EXPECT_TRUE(SimObjectDataBytes(HeaderOf(full), 30).empty());
  EXPECT_EQ(RecordAs<RecvSimObjectData>(HeaderOf(full), 39), nullptr);
  EXPECT_EQ(RecordAs<RecvEventFrame>(HeaderOf(event), SizeOf(event)), nullptr);
}

TEST(SimConnectRecords, TextsLongerThanTheirFieldsAreCut) {
  struct Row {
    size_t length;
    size_t kept;
  };
  // The field holds 260 characters including the terminator, so 259 is the longest text that fits
  // whole and 260 is the first to lose a character.
  const Row rows[] = {{0, 0}, {259, 259}, {260, 259}, {400, 259}};
  for (const Row& row : rows) {
    const std::string text(row.length, 'x');
    const Message file = MakeEventFilename(4103, text);
    const auto* f = RecordAs<RecvEventFilename>(HeaderOf(file), SizeOf(file));
    ASSERT_NE(f, nullptr);
    // The record has a fixed size, whatever the length of the text.
    EXPECT_EQ(SizeOf(file), sizeof(RecvEventFilename)) << row.length;
    EXPECT_EQ(BoundedText(f->file_name, sizeof f->file_name).size(), row.kept) << row.length;
    EXPECT_EQ(f->file_name[sizeof f->file_name - 1], '\0') << row.length;

    const Message state = MakeSystemState(4102, 0, 0.0f, text);
    const auto* s = RecordAs<RecvSystemState>(HeaderOf(state), SizeOf(state));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(BoundedText(s->text, sizeof s->text).size(), row.kept) << row.length;
  }

  const Message open = MakeOpen(std::string(300, 'n'), 1, 0, 0, 0);
  const auto* o = RecordAs<RecvOpen>(HeaderOf(open), SizeOf(open));
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(BoundedText(o->application_name, sizeof o->application_name).size(), kApplicationNameChars - 1);

  const TaggedItem title = TaggedText(kUnusedId, std::string(40, 't'), 32);
  ASSERT_EQ(title.value.size(), 32u);
  // Of the 40 characters, 31 are kept at indices 0 to 30, and the last byte is reserved for the
  // terminator.
  EXPECT_EQ(title.value[31], 0);
  EXPECT_EQ(title.value[30], 't');

  const Message metar = MakeWeatherObservation(4567, std::string(kWeatherObservationChars + 10, 'm'));
  // This record grows with its text, up to a cap that includes the terminator. That is why one
  // character fewer is read back.
  EXPECT_EQ(SizeOf(metar), sizeof(RecvWeatherObservation) + kWeatherObservationChars);
  EXPECT_EQ(WeatherObservationText(HeaderOf(metar), SizeOf(metar)).size(), kWeatherObservationChars - 1);
}

TEST(SimConnectRecords, ObservationTextStopsAtTheRecordEndWithoutATerminator) {
  Message metar = MakeWeatherObservation(4568, "KLAX 121853Z");
  EXPECT_EQ(WeatherObservationText(HeaderOf(metar), SizeOf(metar)), "KLAX 121853Z");
  // The record ends with 12 characters and a terminator, 13 bytes in all. Once the last byte is
  // overwritten, just the record's end can stop the reader, which then returns 13 characters.
  metar.back() = 'Q';  // the terminator overwritten
  EXPECT_EQ(WeatherObservationText(HeaderOf(metar), SizeOf(metar)), "KLAX 121853ZQ");
  // Five bytes fewer leave 13 - 5 = 8 characters, although the header still states the full size.
  EXPECT_EQ(WeatherObservationText(HeaderOf(metar), SizeOf(metar) - 5), "KLAX 121");
}

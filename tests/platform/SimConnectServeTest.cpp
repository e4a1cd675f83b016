/*
 * Drives the SimConnect server through its client functions and checks the messages that come
 * back. The fixture hands the server a set of host hooks, attaches it and opens a client whose
 * dispatch callback copies each delivered message into one global list. A test makes client calls,
 * then runs a host frame, which empties the list, lets the server answer from the hooks and
 * delivers the answers. Hooks reach the server only during the start step, so a test that needs
 * another hook detaches, sets it and starts again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/simconnect/Server.h"
#include "platform/simconnect/SimConnect.h"

using namespace simconnect;

namespace {

// Global because the dispatch callback is a plain function and the fixture passes it no context
// pointer.
std::vector<Message> g_received;

// Copies the whole message, header included, so that a test can still read it after the dispatch
// call has returned.
void Keep(const RecvHeader* message, uint32_t size, void*) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(message);
  g_received.emplace_back(bytes, bytes + size);
}

const RecvHeader* HeaderOf(const Message& m) { return reinterpret_cast<const RecvHeader*>(m.data()); }
uint32_t SizeOf(const Message& m) { return static_cast<uint32_t>(m.size()); }
// Checks neither the record's id nor its length, so the caller must know which record arrived. The
// reference points into m and is valid only as long as m is.
template <class T>
const T& As(const Message& m) {
  return *reinterpret_cast<const T*>(m.data());
}

// A host with a small world: values by datum name, which the tests change.
class SimConnectServe : public ::testing::Test {
 protected:
  void SetUp() override {
    g_received.clear();
    // Writes doubles and 32-byte strings and leaves the bytes of other types alone, so tests with
    // Int32 or Float32 items check ids, counts and sizes, not values. The object id is noted
    // whatever the type.
    hooks.object_data = [this](uint32_t object_id, const DataDefinitionItem& item, std::span<uint8_t> value) {
      data_asked_for.push_back(object_id);
      if (item.datum_type == kDataTypeFloat64) {
        // A name no test has set is inserted with 0.0, so a test sets only the values it looks at.
        // The lookup is case-sensitive: the test must spell the name as in its definition.
        const double v = values[item.datum_name];
        std::memcpy(value.data(), &v, sizeof v);
      } else if (item.datum_type == kDataTypeString32) {
        CopyBoundedText(reinterpret_cast<char*>(value.data()), value.size(), title);
      }
    };
    Start();
  }
  // Runs once from SetUp and again in tests that swap a hook after Detach(); the second run
  // overwrites handle with that of the new connection.
  void Start() {
    server.SetHooks(hooks);
    ASSERT_TRUE(server.Attach());
    ASSERT_EQ(SimConnect_Open(&handle, "kvz2r9", nullptr, 0, nullptr, 0), S_OK);
    ASSERT_EQ(SimConnect_CallDispatch(handle, &Keep, nullptr), S_OK);
    // Delivered here, since the first Frame() would otherwise return it together with the answers.
    ASSERT_EQ(server.Pump(), 1u);  // the greeting
    g_received.clear();
  }
  // One host frame: answers, then delivery.
  std::vector<Message> Frame(bool second_elapsed = false) {
    g_received.clear();
    // Serve() queues the answers and Pump() delivers them, so the reverse order would show each
    // answer one frame late. The flag is how a test tells the server that a second has passed; no
    // real time is involved.
    server.Serve(second_elapsed);
    server.Pump();
    return g_received;
  }
  // Calls with the same define_id append items in call order, and a tagged record is later decoded
  // in that order.
  void Define(uint32_t define_id, const char* name, uint32_t type = kDataTypeFloat64) {
    ASSERT_EQ(SimConnect_AddToDataDefinition(handle, define_id, name, "", type, 0, kUnusedId), S_OK);
  }
  // The three zeros are origin, interval and limit: start at once, skip no period, never stop by
  // count.
  void Request(uint32_t request_id, uint32_t define_id, uint32_t period, uint32_t flags = kDataRequestFlagTagged,
               uint32_t object_id = kObjectIdUser) {
    ASSERT_EQ(SimConnect_RequestDataOnSimObject(handle, request_id, define_id, object_id, period, flags, 0, 0, 0),
              S_OK);
  }
  static std::vector<uint32_t> RequestIds(const std::vector<Message>& messages) {
    std::vector<uint32_t> ids;
    for (const Message& m : messages) {
      const auto* data = RecordAs<RecvSimObjectData>(HeaderOf(m), SizeOf(m));
      // A message that is not object data becomes id 0, so the comparison with the expected list
      // fails instead of reading through null.
      ids.push_back(data != nullptr ? +data->request_id : 0);
    }
    return ids;
  }
  static double DoubleOf(const TaggedItem& item) {
    double v = 0;
    // Copies eight bytes, so the item must hold a Float64; memcpy also spares the bytes from
    // having to be aligned for a double.
    std::memcpy(&v, item.value.data(), sizeof v);
    return v;
  }

  ServerHooks hooks;
  Server server;
  HANDLE handle = nullptr;
  std::map<std::string, double> values;
  std::string title = "KVZ Regional 72";
  // Gains one entry per datum the hook is asked for, and Frame() does not clear it.
  std::vector<uint32_t> data_asked_for;
};

}  // namespace

TEST_F(SimConnectServe, ObjectRequestsAreServedByTheirPeriod) {
  Define(0, "Plane Latitude");
  Define(1, "AMBIENT TEMPERATURE");
  Define(2, "TITLE", kDataTypeString32);
  Request(1234, 0, kPeriodVisualFrame);
  Request(2345, 1, kPeriodSecond);
  Request(3456, 2, kPeriodOnce);
  EXPECT_EQ(server.QueuedMessages(), 0u) << "nothing before the host serves";

  // No second has elapsed, so 2345 stays silent; 3456 is answered here and is gone from the next
  // frame on.
  EXPECT_EQ(RequestIds(Frame()), (std::vector<uint32_t>{1234, 3456}));
  EXPECT_EQ(RequestIds(Frame()), (std::vector<uint32_t>{1234}));
  EXPECT_EQ(RequestIds(Frame(true)), (std::vector<uint32_t>{1234, 2345}));

  Request(1234, 0, kPeriodNever);
  EXPECT_EQ(RequestIds(Frame(true)), (std::vector<uint32_t>{2345})) << "period never ends a request";
  // Were the old one-second request still in force, this frame without an elapsed second would
  // bring nothing.
  Request(2345, 0, kPeriodVisualFrame);
  EXPECT_EQ(RequestIds(Frame()), (std::vector<uint32_t>{2345})) << "the same id replaces the request";
}

TEST_F(SimConnectServe, TaggedDataCarriesTheDatumIdsAndTheHostsValues) {
  Define(0, "Plane Latitude");
  Define(0, "PLANE ALTITUDE");
  Define(0, "TITLE", kDataTypeString32);
  ASSERT_EQ(SimConnect_AddToDataDefinition(handle, 0, "FLAPS HANDLE INDEX", "Number", kDataTypeInt32, 0, 42), S_OK);
  values["Plane Latitude"] = 0.5934;
  values["PLANE ALTITUDE"] = 1250.0;
  // Forty characters do not fit the 32-byte field: 31 of them and the terminator remain, as
  // checked below.
  title = std::string(40, 'T');
  Request(1234, 0, kPeriodVisualFrame);

  const auto messages = Frame();
  ASSERT_EQ(messages.size(), 1u);
  const auto& record = As<RecvSimObjectData>(messages[0]);
  // The request named kObjectIdUser, but both the record and the hook see the aircraft's actual
  // id. The unary plus passes EXPECT_EQ a plain value instead of a reference into the record.
  EXPECT_EQ(+record.object_id, kUserAircraftObjectId) << "the user aircraft's own id";
  EXPECT_EQ(+record.define_id, 0u);
  EXPECT_EQ(+record.define_count, 4u);
  EXPECT_EQ(data_asked_for, (std::vector<uint32_t>(4, kUserAircraftObjectId)));

  // Byte sizes of the four items in the order they were defined: two doubles, the string and the
  // Int32.
  const std::vector<uint32_t> sizes = {8, 8, 32, 4};
  const auto items = DecodeTaggedData(HeaderOf(messages[0]), SizeOf(messages[0]), sizes);
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].datum_id, kUnusedId);
  EXPECT_EQ(DoubleOf(items[0]), 0.5934);
  EXPECT_EQ(DoubleOf(items[1]), 1250.0);
  EXPECT_EQ(BoundedText(reinterpret_cast<const char*>(items[2].value.data()), 32), std::string(31, 'T'));
  EXPECT_EQ(items[3].datum_id, 42u);
}

TEST_F(SimConnectServe, TheChangedFlagSendsOnlyWhatChanged) {
  Define(0, "Plane Latitude");
  Define(0, "Plane Longitude");
  Define(1, "Plane Latitude");
  Request(10, 0, kPeriodVisualFrame, kDataRequestFlagTagged | kDataRequestFlagChanged);
  Request(11, 1, kPeriodVisualFrame, kDataRequestFlagChanged);

  EXPECT_EQ(RequestIds(Frame()), (std::vector<uint32_t>{10, 11})) << "the first send has everything";
  EXPECT_TRUE(Frame().empty());

  // Only definition 0 holds the longitude, so request 11 stays silent, and the record for request
  // 10 carries one item of its two. Both items take 8 bytes, so the size list fits either.
  values["Plane Longitude"] = 0.25;
  const auto messages = Frame();
  ASSERT_EQ(RequestIds(messages), (std::vector<uint32_t>{10}));
  const std::vector<uint32_t> sizes = {8, 8};
  const auto items = DecodeTaggedData(HeaderOf(messages[0]), SizeOf(messages[0]), sizes);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(DoubleOf(items[0]), 0.25);
}

TEST_F(SimConnectServe, OriginIntervalAndLimitShapeTheSends) {
  Define(0, "Plane Latitude");
  // First send after one frame, then every other frame, two sends in all.
  ASSERT_EQ(SimConnect_RequestDataOnSimObject(handle, 7, 0, kObjectIdUser, kPeriodVisualFrame, 0, 1, 1, 2), S_OK);
  // Origin 1 passes over frame 0, frame 1 sends, interval 1 passes over frame 2, frame 3 sends,
  // and the limit of 2 ends the request.
  std::vector<int> sent;
  for (int frame = 0; frame < 8; ++frame) sent.push_back(static_cast<int>(Frame().size()));
  EXPECT_EQ(sent, (std::vector<int>{0, 1, 0, 1, 0, 0, 0, 0}));
}

TEST_F(SimConnectServe, AnUnknownObjectEndsItsRequestWithAnException) {
  Define(3, "Plane Latitude");
  Request(4600, 3, kPeriodOnce, 0, 555);
  // Must be read before another client call is made, as back() is the latest one. The call itself
  // returned S_OK; the refusal comes when the host serves, and names the call by this id.
  const uint32_t send_id = server.Calls().back().send_id;
  const auto messages = Frame();
  ASSERT_EQ(messages.size(), 1u);
  const auto& exception = As<RecvException>(messages[0]);
  EXPECT_EQ(+exception.header.id, kRecvIdException);
  EXPECT_EQ(+exception.exception, kExceptionUnrecognizedId);
  EXPECT_EQ(+exception.send_id, send_id);
  EXPECT_TRUE(Frame().empty());
}

TEST_F(SimConnectServe, SystemStatesAreAnsweredByTheHost) {
  server.Detach();
  hooks.system_state = [](const std::string& state) -> std::optional<SystemStateAnswer> {
    // No answer from the hook becomes an exception that carries the send id of the refused call.
    if (state != "FlightLoaded") return std::nullopt;
    return SystemStateAnswer{0, 0.0f, "C:\\Flights\\My flight.FLT"};
  };
  Start();
  ASSERT_EQ(SimConnect_RequestSystemState(handle, 4102, "FlightLoaded"), S_OK);
  ASSERT_EQ(SimConnect_RequestSystemState(handle, 4103, "NoSuchState"), S_OK);
  const uint32_t unknown_send_id = server.Calls().back().send_id;

  const auto messages = Frame();
  ASSERT_EQ(messages.size(), 2u);
  const auto& state = As<RecvSystemState>(messages[0]);
  EXPECT_EQ(+state.request_id, 4102u);
  EXPECT_EQ(BoundedText(state.text, sizeof state.text), "C:\\Flights\\My flight.FLT");
  EXPECT_EQ(+As<RecvException>(messages[1]).exception, kExceptionError);
  EXPECT_EQ(+As<RecvException>(messages[1]).send_id, unknown_send_id);
  EXPECT_TRUE(Frame().empty()) << "answered once";
}

TEST_F(SimConnectServe, CreatedAIObjectsGetIdsAndExistUntilRemoved) {
  const InitPosition init{52.0, 13.0, 5000.0, 0, 0, 90.0, 0, 0};
  ASSERT_EQ(SimConnect_AICreateNonATCAircraft(handle, "Traffic Jet Paint1", "tcas1", init, 4700), S_OK);
  ASSERT_EQ(SimConnect_AICreateNonATCAircraft(handle, "Traffic Jet Paint2", "tcas2", init, 4701), S_OK);
  auto messages = Frame();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(+As<RecvAssignedObjectId>(messages[0]).request_id, 4700u);
  // Ids are given out in order of creation, counting up from kFirstAIObjectId.
  EXPECT_EQ(+As<RecvAssignedObjectId>(messages[0]).object_id, Server::kFirstAIObjectId);
  EXPECT_EQ(+As<RecvAssignedObjectId>(messages[1]).object_id, Server::kFirstAIObjectId + 1);

  Define(4, "Plane Latitude");
  Request(4600, 4, kPeriodOnce, 0, Server::kFirstAIObjectId);
  messages = Frame();
  ASSERT_EQ(RequestIds(messages), (std::vector<uint32_t>{4600}));
  EXPECT_EQ(+As<RecvSimObjectData>(messages[0]).object_id, Server::kFirstAIObjectId);

  ASSERT_EQ(SimConnect_AIRemoveObject(handle, Server::kFirstAIObjectId, 4700), S_OK);
  // A successful removal sends nothing; only the second attempt, on an id that no longer exists,
  // is answered.
  EXPECT_TRUE(Frame().empty());
  ASSERT_EQ(SimConnect_AIRemoveObject(handle, Server::kFirstAIObjectId, 4700), S_OK);
  messages = Frame();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(+As<RecvException>(messages[0]).exception, kExceptionUnrecognizedId) << "already removed";
}

TEST_F(SimConnectServe, WeatherRequestsAreAnsweredOrRefused) {
  server.Detach();
  std::vector<WeatherRequest> asked;
  hooks.weather_observation = [&asked](const WeatherRequest& request) -> std::optional<std::string> {
    asked.push_back(request);
    // A request by position arrives with an empty station name, one for a station with its code.
    if (request.icao.empty()) return std::string("GLOB 000000Z 00000KT&D980NG 9999 3CU039&CU001FNMN000N");
    if (request.icao == "KLAX") return std::string("KLAX 121853Z 25010KT");
    return std::nullopt;
  };
  Start();
  ASSERT_EQ(SimConnect_WeatherRequestInterpolatedObservation(handle, 4567, 33.9f, -118.4f, 0.0f), S_OK);
  ASSERT_EQ(SimConnect_WeatherRequestObservationAtStation(handle, 4568, "KLAX"), S_OK);
  // Shares request id 4568 with the call before, so only the send id tells which of the two was
  // refused.
  ASSERT_EQ(SimConnect_WeatherRequestObservationAtStation(handle, 4568, "ZZZZ"), S_OK);
  const uint32_t refused_send_id = server.Calls().back().send_id;

  const auto messages = Frame();
  ASSERT_EQ(messages.size(), 3u);
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0].latitude_deg, 33.9f);
  EXPECT_EQ(asked[0].longitude_deg, -118.4f);
  EXPECT_EQ(+As<RecvWeatherObservation>(messages[0]).request_id, 4567u);
  EXPECT_EQ(WeatherObservationText(HeaderOf(messages[0]), SizeOf(messages[0])).substr(0, 4), "GLOB");
  EXPECT_EQ(WeatherObservationText(HeaderOf(messages[1]), SizeOf(messages[1])), "KLAX 121853Z 25010KT");
  EXPECT_EQ(+As<RecvException>(messages[2]).exception, kExceptionWeatherUnableToGetObservation);
  EXPECT_EQ(+As<RecvException>(messages[2]).send_id, refused_send_id);
}

TEST_F(SimConnectServe, ARequestByTypeAnswersOneUntaggedRecordPerObject) {
  server.Detach();
  hooks.objects_in_radius = [](uint32_t type, uint32_t radius_m) {
    // Answers only this exact type and radius, so three records also prove that both arguments
    // reached the hook unchanged.
    return type == kObjectTypeAircraft && radius_m == 100000 ? std::vector<uint32_t>{1, 7, 9}
                                                             : std::vector<uint32_t>{};
  };
  Start();
  for (const char* name : {"Plane Latitude", "Plane Longitude", "PLANE ALTITUDE", "VERTICAL SPEED",
                           "GROUND VELOCITY", "PLANE HEADING DEGREES TRUE"}) {
    Define(3, name, kDataTypeFloat32);
  }
  ASSERT_EQ(SimConnect_AddToDataDefinition(handle, 3, "ATC ID", nullptr, kDataTypeString32, 0, kUnusedId), S_OK);
  ASSERT_EQ(SimConnect_RequestDataOnSimObjectType(handle, 4800, 3, 100000, kObjectTypeAircraft), S_OK);

  const auto messages = Frame();
  ASSERT_EQ(messages.size(), 3u);
  const uint32_t objects[] = {1, 7, 9};
  for (size_t k = 0; k < messages.size(); ++k) {
    const auto& record = As<RecvSimObjectData>(messages[k]);
    EXPECT_EQ(+record.header.id, kRecvIdSimObjectDataByType) << k;
    EXPECT_EQ(+record.request_id, 4800u) << k;
    EXPECT_EQ(+record.object_id, objects[k]) << k;
    // Entries count from 1, so the three records read 1, 2 and 3 out of 3.
    EXPECT_EQ(+record.entry_number, k + 1) << k;
    EXPECT_EQ(+record.out_of, 3u) << k;
    EXPECT_EQ(+record.define_count, 7u) << k;
    EXPECT_EQ(record.flags & kDataRequestFlagTagged, 0u) << k;
    // Untagged data is the bare values without ids: six floats of 4 bytes and a 32-byte string, 56
    // in all.
    EXPECT_EQ(SimObjectDataBytes(HeaderOf(messages[k]), SizeOf(messages[k])).size(), 6 * 4 + 32u) << k;
  }
  EXPECT_TRUE(Frame().empty()) << "answered once";
}

/*
 * Runs the SimConnect client calls against an in-process Server that plays the host. A test
 * attaches a server, opens a connection, makes client calls, and then reads back what the server
 * recorded or still holds in its queue. Messages go the other way: the test queues them, the
 * client registers a procedure through SimConnect_CallDispatch, and Pump hands them to Recorder,
 * which copies them for inspection. A successful open puts a greeting in the queue, so message
 * counts include it unless StartDispatch has taken it out first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/simconnect/Server.h"
#include "platform/simconnect/SimConnect.h"

using namespace simconnect;

namespace {

// Keeps every record delivered to it, with the context it came with.
struct Recorder {
  struct Delivery {
    Message bytes;
    void* context;
  };
  std::vector<Delivery> deliveries;
  Server* queue_on_delivery = nullptr;  // when set, each delivery queues one more message

  // Matches the plain function signature that SimConnect_CallDispatch takes, so the recorder
  // itself has to arrive through the context pointer. Registering it with any other context would
  // make the cast below invalid.
  static void Dispatch(const RecvHeader* message, uint32_t size, void* context) {
    auto* recorder = static_cast<Recorder*>(context);
    const auto* bytes = reinterpret_cast<const uint8_t*>(message);
    // Copies the whole record, because the tests look at it after the callback has returned.
    recorder->deliveries.push_back({Message(bytes, bytes + size), context});
    // This calls back into the server from inside its own delivery, so Pump has to tolerate a
    // queue that grows while it works.
    if (recorder->queue_on_delivery != nullptr) recorder->queue_on_delivery->Queue(MakeQuit());
  }

  std::vector<uint32_t> Ids() const {
    std::vector<uint32_t> ids;
    for (const Delivery& d : deliveries) ids.push_back(reinterpret_cast<const RecvHeader*>(d.bytes.data())->id);
    return ids;
  }
  // Views delivery i as a T. An index out of range throws, but neither the record's id nor its
  // length is compared with T, so tests establish the order or number of deliveries first. The
  // reference dies when deliveries is cleared.
  template <class T>
  const T& At(size_t i) const {
    return *reinterpret_cast<const T*>(deliveries.at(i).bytes.data());
  }
};

// Passes no window and no event handle, which the open test reads back as has_window and
// has_event_handle being false. The name is fixed because that test also compares it with
// ClientName.
HRESULT OpenClient(HANDLE* handle, uint32_t config_index = 0) {
  return SimConnect_Open(handle, "kvz2r9", nullptr, 0, nullptr, config_index);
}

// Gives each test an attached server with one open connection. The Open made here is already in
// the call record, and its greeting is already queued, before the test body starts.
class SimConnectClient : public ::testing::Test {
 protected:
  void SetUp() override {
    // Attaching comes first, since an open without an attached server fails. A failed assertion
    // here makes GoogleTest skip the test body, so tests can rely on a valid handle.
    ASSERT_TRUE(server.Attach());
    ASSERT_EQ(OpenClient(&handle), S_OK);
  }
  // Registers the recorder and takes the host's greeting out of the way.
  void StartDispatch() {
    ASSERT_EQ(SimConnect_CallDispatch(handle, &Recorder::Dispatch, &recorder), S_OK);
    // Exactly one message may be waiting here, so call this before queueing anything else.
    // Clearing the recorder afterwards lets tests count deliveries from zero.
    ASSERT_EQ(server.Pump(), 1u);
    ASSERT_EQ(recorder.Ids(), std::vector<uint32_t>{kRecvIdOpen});
    recorder.deliveries.clear();
  }

  Server server;
  HANDLE handle = nullptr;
  Recorder recorder;
};

}  // namespace

TEST(SimConnectOpen, FailsWithoutAnAttachedServerAndSucceedsWithOne) {
  // Starts from a non-null value so that the null check below proves that a failed open overwrites
  // the handle, and does not merely find it untouched.
  HANDLE handle = reinterpret_cast<HANDLE>(uintptr_t{77});
  EXPECT_EQ(OpenClient(&handle), E_FAIL);
  EXPECT_EQ(handle, nullptr);

  Server server;
  EXPECT_EQ(OpenClient(&handle), E_FAIL) << "constructed but not attached";
  // The open that failed before attachment left no record, which is why exactly one OpenCall is
  // expected further down.
  EXPECT_TRUE(server.Calls().empty());

  ASSERT_TRUE(server.Attach());
  Server other;
  // The refused server must not disturb the attached one: the open that follows still reaches the
  // first server.
  EXPECT_FALSE(other.Attach()) << "one server at a time";
  ASSERT_EQ(OpenClient(&handle, 0), S_OK);
  EXPECT_NE(handle, nullptr);
  EXPECT_TRUE(server.IsConnected());
  EXPECT_EQ(server.ClientName(), "kvz2r9");

  const auto opens = server.CallsOf<OpenCall>();
  ASSERT_EQ(opens.size(), 1u);
  EXPECT_EQ(opens[0].name, "kvz2r9");
  EXPECT_FALSE(opens[0].has_window);
  EXPECT_FALSE(opens[0].has_event_handle);
  EXPECT_EQ(opens[0].config_index, 0u);

  server.Detach();
  EXPECT_EQ(SimConnect_SubscribeToSystemEvent(handle, 4096, "frame"), E_FAIL) << "no server any more";
  // Attaching the same server again makes it reachable but does not revive the old handle. The
  // client would have to open a new connection.
  ASSERT_TRUE(server.Attach());
  EXPECT_EQ(SimConnect_SubscribeToSystemEvent(handle, 4096, "frame"), E_FAIL) << "detaching ended the connection";
}

TEST(SimConnectOpen, AHostCanRefuseConfigurationIndices) {
  Server server;
  ServerHooks hooks;
  // Returning true makes the call fail with E_FAIL. The kind is tested first because std::get
  // throws when the variant holds the arguments of some other call.
  hooks.refuse_call = [](const Call& call) {
    return call.kind() == CallKind::Open && std::get<OpenCall>(call.args).config_index != 2;
  };
  server.SetHooks(hooks);
  ASSERT_TRUE(server.Attach());

  HANDLE handle = nullptr;
  EXPECT_EQ(OpenClient(&handle, 0), E_FAIL);
  EXPECT_EQ(OpenClient(&handle, 1), E_FAIL);
  EXPECT_FALSE(server.IsConnected());
  EXPECT_EQ(OpenClient(&handle, 2), S_OK);

  const auto calls = server.Calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].result, E_FAIL);
  // A refused open is recorded but uses up no send id. The third call in the record is the first
  // to succeed, so it gets send id 1, not 3.
  EXPECT_EQ(calls[0].send_id, 0u);
  EXPECT_EQ(calls[2].result, S_OK);
  EXPECT_EQ(calls[2].send_id, 1u);
  EXPECT_NE(calls[2].connection, 0u);
}

TEST_F(SimConnectClient, CallsAreRecordedWithTheirArguments) {
  const InitPosition init{33.9, -118.4, 3000.0, 0.0, 0.0, 270.0, 0, 0};
  const char text[] = "SCRIPT TEXT";
  EXPECT_EQ(SimConnect_SubscribeToSystemEvent(handle, 4105, "View"), S_OK);
  EXPECT_EQ(SimConnect_UnsubscribeFromSystemEvent(handle, 4105), S_OK);
  EXPECT_EQ(SimConnect_MapClientEventToSimEvent(handle, 3, "ELEVATOR_TRIM_SET"), S_OK);
  // The API carries event data as an unsigned 32-bit value, so -8191 travels as 4294959105.
  // Casting the recorded value back to int32_t further down must give -8191 again.
  EXPECT_EQ(SimConnect_TransmitClientEvent(handle, kObjectIdUser, 3, static_cast<uint32_t>(-8191), 10000000,
                                           kEventFlagGroupIdIsPriority),
            S_OK);
  // Event 9 was never mapped to a name. The call is still accepted, and it is recorded with an
  // empty event name.
  EXPECT_EQ(SimConnect_TransmitClientEvent(handle, kObjectIdUser, 9, 1, 0, 0), S_OK);
  EXPECT_EQ(SimConnect_RequestDataOnSimObject(handle, 1234, 0, kObjectIdUser, kPeriodVisualFrame,
                                              kDataRequestFlagTagged, 0, 0, 0),
            S_OK);
  EXPECT_EQ(SimConnect_RequestDataOnSimObjectType(handle, 4800, 3, 100000, kObjectTypeAircraft), S_OK);
  EXPECT_EQ(SimConnect_AICreateNonATCAircraft(handle, "Traffic Jet Paint2", "tcas2", init, 4701), S_OK);
  EXPECT_EQ(SimConnect_AIRemoveObject(handle, 100, 4701), S_OK);
  EXPECT_EQ(SimConnect_RequestSystemState(handle, 4102, "FlightLoaded"), S_OK);
  // The size counts the terminator: 12 bytes for 11 characters. The recorded text is expected
  // without it.
  EXPECT_EQ(SimConnect_Text(handle, 0x107, 7.0f, 4106, sizeof text, text), S_OK);
  EXPECT_EQ(SimConnect_WeatherRequestInterpolatedObservation(handle, 4567, 52.5f, 13.4f, 0.0f), S_OK);
  EXPECT_EQ(SimConnect_WeatherRequestObservationAtStation(handle, 4568, "EDDT"), S_OK);
  EXPECT_EQ(SimConnect_WeatherSetModeGlobal(handle), S_OK);
  EXPECT_EQ(SimConnect_WeatherSetObservation(handle, 5, "GLOB METAR 1/8SM"), S_OK);
  // A null procedure is a valid argument and is recorded like the other calls.
  EXPECT_EQ(SimConnect_CallDispatch(handle, nullptr, nullptr), S_OK);
  EXPECT_EQ(SimConnect_Close(handle), S_OK);

  const auto calls = server.Calls();
  // Starts with the Open made in SetUp, so the first call of the test body sits at index 1. The
  // indices used after the loop depend on this order.
  const std::vector<CallKind> kinds = {
      CallKind::Open,
      CallKind::SubscribeToSystemEvent,
      CallKind::UnsubscribeFromSystemEvent,
      CallKind::MapClientEventToSimEvent,
      CallKind::TransmitClientEvent,
      CallKind::TransmitClientEvent,
      CallKind::RequestDataOnSimObject,
      CallKind::RequestDataOnSimObjectType,
      CallKind::AICreateNonATCAircraft,
      CallKind::AIRemoveObject,
      CallKind::RequestSystemState,
      CallKind::Text,
      CallKind::WeatherRequestInterpolatedObservation,
      CallKind::WeatherRequestObservationAtStation,
      CallKind::WeatherSetModeGlobal,
      CallKind::WeatherSetObservation,
      CallKind::CallDispatch,
      CallKind::Close,
  };
  ASSERT_EQ(calls.size(), kinds.size());
  for (size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].kind(), kinds[i]) << i;
    EXPECT_EQ(calls[i].result, S_OK) << i;
    // Send ids count from 1 within the connection, so Open has 1 and Close, at index 17, has 18.
    EXPECT_EQ(calls[i].send_id, i + 1) << i;
    // Close must still carry the connection it ends, although the handle is dead once it returns.
    EXPECT_EQ(calls[i].connection, calls[0].connection) << i;
  }

  EXPECT_EQ(std::get<SubscribeToSystemEventCall>(calls[1].args).system_event_name, "View");
  EXPECT_EQ(std::get<UnsubscribeFromSystemEventCall>(calls[2].args).event_id, 4105u);
  const auto& trim = std::get<TransmitClientEventCall>(calls[4].args);
  // The client passes just the number 3 when transmitting. The server finds the name through the
  // mapping made one call earlier, so the mapping has to come first.
  EXPECT_EQ(trim.event_name, "ELEVATOR_TRIM_SET");
  EXPECT_EQ(static_cast<int32_t>(trim.data), -8191);
  EXPECT_EQ(trim.group_id, 10000000u);
  EXPECT_EQ(trim.flags, kEventFlagGroupIdIsPriority);
  EXPECT_EQ(std::get<TransmitClientEventCall>(calls[5].args).event_name, "") << "unmapped";
  const auto& request = std::get<RequestDataOnSimObjectCall>(calls[6].args);
  EXPECT_EQ(request.request_id, 1234u);
  EXPECT_EQ(request.period, kPeriodVisualFrame);
  EXPECT_EQ(request.flags, kDataRequestFlagTagged);
  const auto& by_type = std::get<RequestDataOnSimObjectTypeCall>(calls[7].args);
  EXPECT_EQ(by_type.radius_m, 100000u);
  EXPECT_EQ(by_type.object_type, kObjectTypeAircraft);
  const auto& create = std::get<AICreateNonATCAircraftCall>(calls[8].args);
  EXPECT_EQ(create.container_title, "Traffic Jet Paint2");
  EXPECT_EQ(create.tail_number, "tcas2");
  EXPECT_EQ(create.init_position.heading_deg, 270.0);
  EXPECT_EQ(create.request_id, 4701u);
  EXPECT_EQ(std::get<AIRemoveObjectCall>(calls[9].args).object_id, 100u);
  EXPECT_EQ(std::get<RequestSystemStateCall>(calls[10].args).state, "FlightLoaded");
  const auto& shown = std::get<TextCall>(calls[11].args);
  EXPECT_EQ(shown.type, 0x107u);
  EXPECT_EQ(shown.duration_s, 7.0f);
  EXPECT_EQ(shown.event_id, 4106u);
  EXPECT_EQ(shown.text, "SCRIPT TEXT");
  const auto& interpolated = std::get<WeatherRequestInterpolatedObservationCall>(calls[12].args);
  EXPECT_EQ(interpolated.latitude_deg, 52.5f);
  EXPECT_EQ(interpolated.longitude_deg, 13.4f);
  EXPECT_EQ(std::get<WeatherRequestObservationAtStationCall>(calls[13].args).icao, "EDDT");
  EXPECT_EQ(std::get<WeatherSetObservationCall>(calls[15].args).metar, "GLOB METAR 1/8SM");
  EXPECT_EQ(std::get<WeatherSetObservationCall>(calls[15].args).seconds, 5u);
  EXPECT_EQ(std::get<CallDispatchCall>(calls[16].args).procedure, nullptr);
}

TEST_F(SimConnectClient, DataDefinitionsAreKeptPerIdInTheOrderAdded) {
  EXPECT_EQ(SimConnect_AddToDataDefinition(handle, 0, "Plane Latitude", "Radians", kDataTypeFloat64, 0, kUnusedId),
            S_OK);
  // Placed between two additions to id 0 to show that the lists stay separate and that id 0 keeps
  // its own order.
  EXPECT_EQ(SimConnect_AddToDataDefinition(handle, 3, "ATC ID", nullptr, kDataTypeString32, 0, kUnusedId), S_OK);
  EXPECT_EQ(SimConnect_AddToDataDefinition(handle, 0, "EYEPOINT POSITION", "feet", kDataTypeXyz, 0, kUnusedId),
            S_OK);
  EXPECT_EQ(SimConnect_AddToDataDefinition(handle, 0, "FLAPS HANDLE INDEX", "Number", kDataTypeInt32, 0.5f, 17),
            S_OK);
  // An unsupported data type and an empty datum name are both refused, and neither leaves an entry
  // behind: five additions to id 0 give a list of three.
  EXPECT_EQ(SimConnect_AddToDataDefinition(handle, 0, "NOT CARRIED", "", 11, 0, kUnusedId), E_FAIL);
  EXPECT_EQ(SimConnect_AddToDataDefinition(handle, 0, "", "Feet", kDataTypeFloat64, 0, kUnusedId), E_FAIL);

  const auto list = server.DataDefinition(0);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].datum_name, "Plane Latitude");
  EXPECT_EQ(list[0].units_name, "Radians");
  // The size follows from the data type: 8 bytes for a Float64, 24 for an Xyz, 4 for an Int32 and
  // 32 for a String32.
  EXPECT_EQ(list[0].size, 8u);
  EXPECT_EQ(list[1].datum_name, "EYEPOINT POSITION");
  EXPECT_EQ(list[1].size, 24u);
  EXPECT_EQ(list[2].datum_type, kDataTypeInt32);
  EXPECT_EQ(list[2].size, 4u);
  EXPECT_EQ(list[2].epsilon, 0.5f);
  EXPECT_EQ(list[2].datum_id, 17u);

  const auto other = server.DataDefinition(3);
  ASSERT_EQ(other.size(), 1u);
  // A null units pointer is recorded as having no units, through a flag of its own.
  EXPECT_FALSE(other[0].has_units) << "null units";
  EXPECT_EQ(other[0].size, 32u);
  EXPECT_TRUE(server.DataDefinition(1).empty());
  EXPECT_EQ(server.CallsOf<AddToDataDefinitionCall>().size(), 6u) << "refused ones are recorded too";
}

TEST_F(SimConnectClient, SetDataRecordsTheBytesWrittenAndRefusesWrongSizes) {
  ASSERT_EQ(SimConnect_AddToDataDefinition(handle, 5, "Plane Latitude", "Radians", kDataTypeFloat64, 0, kUnusedId),
            S_OK);
  // Adds the same datum eight times. Duplicates are kept as separate items, so definition 4 spans
  // 8 * 4 = 32 bytes, the size of the target array below.
  for (int i = 0; i < 8; ++i) {
    ASSERT_EQ(SimConnect_AddToDataDefinition(handle, 4, "ITEM", "Feet", kDataTypeFloat32, 0, kUnusedId), S_OK);
  }
  const double latitude = 0.9;
  const float target[8] = {0.1f, 0.2f, 1500.0f, 0.0f, 3.1f, 0.0f, 0.0f, 37.5f};
  EXPECT_EQ(SimConnect_SetDataOnSimObject(handle, 5, kObjectIdUser, 0, 0, sizeof latitude, &latitude), S_OK);
  EXPECT_EQ(SimConnect_SetDataOnSimObject(handle, 4, 101, 0, 0, sizeof target, target), S_OK);
  // Definition 5 holds one Float64, so a write must bring exactly 8 bytes. The next two calls pass
  // the right size and fail for other reasons.
  EXPECT_EQ(SimConnect_SetDataOnSimObject(handle, 5, kObjectIdUser, 0, 0, 4, &latitude), E_FAIL) << "short";
  EXPECT_EQ(SimConnect_SetDataOnSimObject(handle, 6, kObjectIdUser, 0, 0, 8, &latitude), E_FAIL) << "undefined";
  EXPECT_EQ(SimConnect_SetDataOnSimObject(handle, 5, kObjectIdUser, 0, 0, 8, nullptr), E_FAIL) << "no data";

  const auto writes = server.CallsOf<SetDataOnSimObjectCall>();
  // Two accepted and three refused writes: refusal does not keep a call out of the record.
  ASSERT_EQ(writes.size(), 5u);
  EXPECT_EQ(writes[0].define_id, 5u);
  ASSERT_EQ(writes[0].data.size(), 8u);
  double written = 0;
  // The recorded data is a plain byte buffer, so the value is copied out instead of being read
  // through a double pointer.
  std::memcpy(&written, writes[0].data.data(), sizeof written);
  EXPECT_EQ(written, latitude);
  EXPECT_EQ(writes[1].object_id, 101u);
  ASSERT_EQ(writes[1].data.size(), 32u);
  EXPECT_EQ(std::memcmp(writes[1].data.data(), target, 32), 0);
  // With a null pointer there is nothing to copy, so the record holds no bytes although the call
  // stated 8.
  EXPECT_TRUE(writes[4].data.empty());
}

TEST_F(SimConnectClient, TextIsReadOnlyWithinTheSizeGiven) {
  const char text[] = "ENGINE START";
  // Six bytes cover "ENGINE" and no terminator, so the size alone has to end the text.
  ASSERT_EQ(SimConnect_Text(handle, 0x107, 7.0f, 4106, 6, text), S_OK);
  // The stated 33 bytes reach beyond the 13-byte array. Reading must end at the terminator, or it
  // would run into memory that is not part of the text.
  ASSERT_EQ(SimConnect_Text(handle, 0x107, 7.0f, 4106, sizeof text + 20, text), S_OK) << "stops at the terminator";
  ASSERT_EQ(SimConnect_Text(handle, 0x107, 7.0f, 4106, 0, text), S_OK);
  const auto shown = server.CallsOf<TextCall>();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].text, "ENGINE");
  EXPECT_EQ(shown[1].text, "ENGINE START");
  EXPECT_EQ(shown[2].text, "");
}

TEST_F(SimConnectClient, QueuedMessagesReachTheProcedureInOrderOnePerCallWithTheContext) {
  ASSERT_EQ(SimConnect_SubscribeToSystemEvent(handle, 4096, "frame"), S_OK);
  // Queue takes a finished message as it is and needs no subscription, whereas QueueFrameEvent
  // depends on the "frame" subscription made above and takes its event id, 4096, from there.
  ASSERT_TRUE(server.Queue(MakeEvent(4100, 1)));
  ASSERT_EQ(server.QueueFrameEvent(30.0f, 2.5f), 1);
  ASSERT_TRUE(server.Queue(MakeQuit()));
  EXPECT_EQ(server.Pump(), 0u) << "no procedure yet: the messages wait";
  // The greeting from SetUp plus the three messages queued above.
  EXPECT_EQ(server.QueuedMessages(), 4u);

  ASSERT_EQ(SimConnect_CallDispatch(handle, &Recorder::Dispatch, &recorder), S_OK);
  EXPECT_EQ(server.Pump(), 4u);
  EXPECT_EQ(recorder.Ids(), (std::vector<uint32_t>{kRecvIdOpen, kRecvIdEvent, kRecvIdEventFrame, kRecvIdQuit}));
  for (const auto& delivery : recorder.deliveries) {
    EXPECT_EQ(delivery.context, &recorder);
    // The unary plus turns the field into a plain value. EXPECT_EQ binds its arguments by
    // reference, which is not possible for a field of a packed record.
    EXPECT_EQ(+reinterpret_cast<const RecvHeader*>(delivery.bytes.data())->size, delivery.bytes.size());
  }
  EXPECT_EQ(+recorder.At<RecvEvent>(1).event_id, 4100u);
  EXPECT_EQ(+recorder.At<RecvEvent>(1).data, 1u);
  EXPECT_EQ(+recorder.At<RecvEventFrame>(2).event.event_id, 4096u);
  EXPECT_EQ(+recorder.At<RecvEventFrame>(2).frame_rate, 30.0f);
  EXPECT_EQ(+recorder.At<RecvEventFrame>(2).sim_speed, 2.5f);
  EXPECT_EQ(server.QueuedMessages(), 0u);
}

TEST_F(SimConnectClient, APumpDeliversOnlyWhatWasQueuedWhenItStarted) {
  StartDispatch();
  // From here on, a delivery puts one new message in the queue, so a pump that ran until the queue
  // was empty would never return.
  recorder.queue_on_delivery = &server;
  ASSERT_TRUE(server.Queue(MakeQuit()));
  ASSERT_TRUE(server.Queue(MakeQuit()));
  EXPECT_EQ(server.Pump(), 2u);
  EXPECT_EQ(server.QueuedMessages(), 2u) << "queued during delivery: for the next pump";
  // The argument caps the number of deliveries. One of the two waiting messages is delivered,
  // which brings the recorder to 2 + 1 = 3.
  EXPECT_EQ(server.Pump(1), 1u);
  EXPECT_EQ(recorder.deliveries.size(), 3u);
}

TEST_F(SimConnectClient, ANullProcedureStopsDelivery) {
  StartDispatch();
  ASSERT_EQ(SimConnect_CallDispatch(handle, nullptr, nullptr), S_OK);
  EXPECT_FALSE(server.HasDispatchProcedure());
  ASSERT_TRUE(server.Queue(MakeQuit()));
  EXPECT_EQ(server.Pump(), 0u);
  EXPECT_TRUE(recorder.deliveries.empty());
}

TEST_F(SimConnectClient, CloseDetachesTheClient) {
  StartDispatch();
  ASSERT_TRUE(server.Queue(MakeEvent(4100, 1)));
  ASSERT_EQ(SimConnect_Close(handle), S_OK);
  EXPECT_FALSE(server.IsConnected());
  EXPECT_EQ(server.QueuedMessages(), 0u) << "undelivered messages go with the connection";
  // Queueing still succeeds without a client, but the pump then has nobody to deliver to.
  ASSERT_TRUE(server.Queue(MakeQuit()));
  EXPECT_EQ(server.Pump(), 0u);
  EXPECT_TRUE(recorder.deliveries.empty());
  EXPECT_EQ(SimConnect_RequestSystemState(handle, 4102, "FlightLoaded"), E_FAIL);
  EXPECT_EQ(SimConnect_Close(handle), E_FAIL);
  const auto calls = server.Calls();
  // The last entry is the second Close. It fails, yet it is recorded, with connection 0 in place
  // of the ended one.
  EXPECT_EQ(calls.back().connection, 0u) << "a closed handle names no connection";
}

TEST_F(SimConnectClient, ASecondOpenEndsTheFirstConnection) {
  HANDLE second = nullptr;
  ASSERT_EQ(OpenClient(&second, 1), S_OK);
  EXPECT_NE(second, handle);
  EXPECT_EQ(SimConnect_SubscribeToSystemEvent(handle, 4096, "frame"), E_FAIL);
  EXPECT_EQ(SimConnect_SubscribeToSystemEvent(second, 4096, "frame"), S_OK);
  // The first connection's greeting was never delivered. It was dropped along with that
  // connection, otherwise two messages would be waiting.
  EXPECT_EQ(server.QueuedMessages(), 1u) << "only the new connection's greeting";
}

// The host's library hands over what is waiting while the client registers,
// on the client's thread; the option reproduces that for the connector.
TEST_F(SimConnectClient, DeliveryDuringTheHandOverWhenAsked) {
  server.SetDeliverDuringCallDispatch(true);
  ASSERT_TRUE(server.Queue(MakeEvent(4100, 0)));
  // There is no Pump in this test: both the greeting and the event must reach the recorder before
  // this call returns.
  ASSERT_EQ(SimConnect_CallDispatch(handle, &Recorder::Dispatch, &recorder), S_OK);
  EXPECT_EQ(recorder.Ids(), (std::vector<uint32_t>{kRecvIdOpen, kRecvIdEvent}));
  EXPECT_EQ(server.QueuedMessages(), 0u);
}

TEST_F(SimConnectClient, SystemEventsGoToTheSubscriptionsByName) {
  StartDispatch();
  ASSERT_EQ(SimConnect_SubscribeToSystemEvent(handle, 4100, "Pause"), S_OK);
  ASSERT_EQ(SimConnect_SubscribeToSystemEvent(handle, 4103, "FlightSaved"), S_OK);
  ASSERT_EQ(SimConnect_SubscribeToSystemEvent(handle, 4105, "View"), S_OK);
  ASSERT_EQ(SimConnect_SubscribeToSystemEvent(handle, 4107, "ObjectAdded"), S_OK);
  // Unsubscribing goes by event id, not by name. The name "View" must no longer lead to an id
  // afterwards.
  ASSERT_EQ(SimConnect_UnsubscribeFromSystemEvent(handle, 4105), S_OK);
  EXPECT_EQ(server.SubscribedEventId("objectadded"), 4107u);
  EXPECT_FALSE(server.SubscribedEventId("View").has_value());

  // The return value tells how many messages were queued: 1 with a matching subscription, 0
  // without one. The three ones in this block account for the three messages pumped below.
  EXPECT_EQ(server.QueueSystemEvent("PAUSE", 1), 1) << "names compare without case";
  EXPECT_EQ(server.QueueSystemEvent("View", 3), 0) << "unsubscribed";
  EXPECT_EQ(server.QueueFrameEvent(20.0f, 1.0f), 0) << "frame not subscribed";
  EXPECT_EQ(server.QueueFilenameEvent("FlightSaved", "C:\\Flights\\My flight.FLT"), 1);
  EXPECT_EQ(server.QueueObjectAddRemoveEvent("ObjectAdded", 205, kObjectTypeAircraft), 1);
  ASSERT_EQ(server.Pump(), 3u);

  EXPECT_EQ(+recorder.At<RecvEvent>(0).event_id, 4100u);
  EXPECT_EQ(+recorder.At<RecvEvent>(0).group_id, kUnusedId);
  const auto& saved = recorder.At<RecvEventFilename>(1);
  EXPECT_EQ(+saved.event.event_id, 4103u);
  EXPECT_EQ(BoundedText(saved.file_name, sizeof saved.file_name), "C:\\Flights\\My flight.FLT");
  const auto& added = recorder.At<RecvEventObjectAddRemove>(2);
  // The object's id, 205, travels in the data field of the embedded event, while its type has a
  // field of its own.
  EXPECT_EQ(+added.event.data, 205u);
  EXPECT_EQ(+added.object_type, kObjectTypeAircraft);
}

TEST_F(SimConnectClient, MalformedMessagesAreNotQueued) {
  Message longer = MakeQuit();
  longer.push_back(0);  // more bytes than the header states
  Message stub(8, 0);   // shorter than a header
  EXPECT_FALSE(server.Queue(longer));
  EXPECT_FALSE(server.Queue(stub));
  EXPECT_EQ(server.QueuedMessages(), 1u) << "only the greeting";
}

// The observer runs after the call with the server unlocked, so a host can
// answer a call straight away by queueing a message.
TEST(SimConnectObserver, SeesEveryCallAndMayQueueAnswers) {
  Server server;
  std::vector<CallKind> seen;
  ServerHooks hooks;
  hooks.call_observer = [&](const Call& call) {
    seen.push_back(call.kind());
    // Answers TransmitClientEvent alone. Were the server still locked at this point, the Queue
    // call could not get through.
    if (call.kind() == CallKind::TransmitClientEvent) server.Queue(MakeEvent(4097, 0));
  };
  server.SetHooks(hooks);
  server.SetCallRecording(false);
  ASSERT_TRUE(server.Attach());
  HANDLE handle = nullptr;
  ASSERT_EQ(OpenClient(&handle), S_OK);
  // An empty event name is refused, but the observer is told about failed calls too, so this one
  // appears in the list below.
  EXPECT_EQ(SimConnect_MapClientEventToSimEvent(handle, 0, ""), E_FAIL);
  EXPECT_EQ(SimConnect_TransmitClientEvent(handle, kObjectIdUser, 0, 1, 10000000, kEventFlagGroupIdIsPriority),
            S_OK);
  EXPECT_EQ(seen, (std::vector<CallKind>{CallKind::Open, CallKind::MapClientEventToSimEvent,
                                         CallKind::TransmitClientEvent}));
  EXPECT_TRUE(server.Calls().empty()) << "recording off";
  EXPECT_EQ(server.QueuedMessages(), 2u) << "greeting and the observer's answer";
}

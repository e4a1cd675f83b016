#include "host/connector/FSXConnector.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "blocks/FDESystemData.h"
#include "blocks/StatesSystemData.h"
#include "framework/CProp.h"
#include "platform/simconnect/Server.h"
#include "tests/support/BlockCleanup.h"
#include "tests/support/LogCapture.h"

using namespace simconnect;

namespace {

constexpr const char* kInitError = "FSXConnector: Simconnect Init Error index 012";

uint16_t g_test_build = 0;
uint16_t TestBuild() { return g_test_build; }

class FSXConnectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_test_build = 0;
    FSXConnector::SetHostBuildSource(&TestBuild);
  }
  void TearDown() override {
    connector.reset();
    FSXConnector::SetHostBuildSource(nullptr);
    ReleaseAllBlocks(reg);
  }
  void Construct() { connector = std::make_unique<FSXConnector>(&reg); }
  void RunUpdates(int n) {
    for (int i = 0; i < n; ++i) connector->Update();
  }
  size_t CountOf(CallKind kind) const {
    size_t n = 0;
    for (const Call& call : server.Calls()) n += call.kind() == kind;
    return n;
  }

  CProp reg;
  Server server;
  std::unique_ptr<FSXConnector> connector;
};

TEST_F(FSXConnectorTest, ConstructionSetsTheRepositionRequestAndTheRateMultiplier) {
  Construct();
  EXPECT_EQ(+GetFDESystemData(&reg)->commendReposition, 2);
  EXPECT_EQ(+GetStatesSystemData(&reg)->N, 1);
  EXPECT_EQ(connector->RateDivider(), 0);
  EXPECT_TRUE(connector->IsConstructed());
  EXPECT_EQ(+connector->ViewType(), 255);
  EXPECT_EQ(+connector->RepositionHold(), 128);
  EXPECT_EQ(+connector->SimStopped(), 1);
  EXPECT_DOUBLE_EQ(connector->WriteValues().tankLevel[1], 90.0);
}

TEST_F(FSXConnectorTest, ByHostSettingsAreRoundedHalfUpWithDefaultOne) {
  SettingsTable& settings = GetStatesSystemData(&reg)->settings;
  std::string section;
  for (const char* line : {"[FLIGHTCONTROLS]", "ElevatorsByFSX=0.4", "AileronsByFSX=0.5"}) {
    settings.ParseLine(line, section);
  }
  Construct();
  EXPECT_EQ(+connector->ElevatorsByHost(), 0);
  EXPECT_EQ(+connector->AileronsByHost(), 1);
  EXPECT_EQ(+connector->RuddersByHost(), 1);
}

TEST_F(FSXConnectorTest, ConnectsOnUpdate251AndNotBefore) {
  ASSERT_TRUE(server.Attach());
  Construct();
  RunUpdates(250);
  EXPECT_TRUE(server.Calls().empty());
  EXPECT_FALSE(connector->IsConnected());

  connector->Update();
  EXPECT_TRUE(connector->IsConnected());
  EXPECT_EQ(server.ClientName(), "kvz2r9");
  EXPECT_TRUE(server.HasDispatchProcedure());
  const auto opens = server.CallsOf<OpenCall>();
  ASSERT_EQ(opens.size(), 1u);
  EXPECT_EQ(opens[0].config_index, 0u);
  EXPECT_FALSE(opens[0].has_window);
  EXPECT_FALSE(opens[0].has_event_handle);

  // Connected: later updates make no further attempt.
  RunUpdates(10);
  EXPECT_EQ(CountOf(CallKind::Open), 1u);
}

TEST_F(FSXConnectorTest, AHostAcceptingOnlyIndexTwoConnectsOnTheThirdOpenWithoutALogLine) {
  ServerHooks hooks;
  hooks.refuse_call = [](const Call& call) {
    const auto* open = std::get_if<OpenCall>(&call.args);
    return open != nullptr && open->config_index < 2;
  };
  server.SetHooks(hooks);
  ASSERT_TRUE(server.Attach());
  Construct();
  LogCapture log;
  RunUpdates(251);
  EXPECT_TRUE(connector->IsConnected());
  const auto calls = server.Calls();
  ASSERT_GE(calls.size(), 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    ASSERT_EQ(calls[i].kind(), CallKind::Open);
    EXPECT_EQ(std::get<OpenCall>(calls[i].args).config_index, i);
  }
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(FSXConnectorTest, WithoutAHostTheFailedAttemptIsLoggedOnceAndRetriedEveryUpdate) {
  Construct();  // no server attached
  LogCapture log;
  RunUpdates(260);
  EXPECT_FALSE(connector->IsConnected());
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.Contains(kInitError));

  // A host that appears later is found by the next attempt.
  ASSERT_TRUE(server.Attach());
  connector->Update();
  EXPECT_TRUE(connector->IsConnected());
}

TEST_F(FSXConnectorTest, AFailedSubscriptionClosesTheAttemptAndTheNextOneStartsAfresh) {
  bool refuse_view = true;
  ServerHooks hooks;
  hooks.refuse_call = [&refuse_view](const Call& call) {
    const auto* sub = std::get_if<SubscribeToSystemEventCall>(&call.args);
    return refuse_view && sub != nullptr && sub->system_event_name == "View";
  };
  server.SetHooks(hooks);
  ASSERT_TRUE(server.Attach());
  Construct();
  RunUpdates(251);
  EXPECT_FALSE(connector->IsConnected());
  EXPECT_EQ(CountOf(CallKind::Close), 1u);
  EXPECT_EQ(CountOf(CallKind::MapClientEventToSimEvent), 0u);  // the attempt ended at the refusal
  EXPECT_TRUE(connector->ReadListA().empty());
  EXPECT_TRUE(connector->WriteList().empty());

  refuse_view = false;
  server.ClearCalls();
  connector->Update();
  EXPECT_TRUE(connector->IsConnected());
  EXPECT_EQ(CountOf(CallKind::Open), 1u);
  EXPECT_EQ(server.DataDefinition(0).size(), 48u);  // built once on the new connection, not twice
  EXPECT_EQ(connector->ReadListA().size(), 48u);
}

TEST_F(FSXConnectorTest, AFailedDispatchHandOverLeavesTheConnectorUnconnected) {
  ServerHooks hooks;
  hooks.refuse_call = [](const Call& call) { return call.kind() == CallKind::CallDispatch; };
  server.SetHooks(hooks);
  ASSERT_TRUE(server.Attach());
  Construct();
  RunUpdates(252);
  EXPECT_FALSE(connector->IsConnected());
  EXPECT_EQ(CountOf(CallKind::Open), 2u);
  EXPECT_EQ(CountOf(CallKind::Close), 2u);
}

TEST_F(FSXConnectorTest, HostBuildRangeSetsTheStatesFlag) {
  struct Row {
    uint16_t build;
    uint8_t in_range;
  };
  for (const Row row : {Row{9447, 0}, Row{9448, 1}, Row{32000, 1}, Row{32001, 0}, Row{0, 0}}) {
    Server host;
    ASSERT_TRUE(host.Attach());
    g_test_build = row.build;
    CProp local;
    {
      FSXConnector c(&local);
      for (int i = 0; i < 251; ++i) c.Update();
      EXPECT_EQ(c.HostBuild(), row.build);
      EXPECT_EQ(+GetStatesSystemData(&local)->hostBuildInRange, row.in_range) << "build " << row.build;
    }
    ReleaseAllBlocks(local);
  }
}

TEST_F(FSXConnectorTest, WatchdogRequestsARepositionAfter126SilentUpdatesOnlyOutsideTheBuildRange) {
  Construct();
  FDESystemData* fde = GetFDESystemData(&reg);
  fde->commendReposition = 0;
  RunUpdates(125);
  EXPECT_EQ(+fde->commendReposition, 0);
  connector->Update();
  EXPECT_EQ(+fde->commendReposition, 2);

  fde->commendReposition = 0;
  GetStatesSystemData(&reg)->hostBuildInRange = 1;
  RunUpdates(200);
  EXPECT_EQ(+fde->commendReposition, 0);
}

TEST_F(FSXConnectorTest, DestroyingANeverConnectedConnectorMakesNoCall) {
  ASSERT_TRUE(server.Attach());
  Construct();
  RunUpdates(100);
  connector.reset();
  EXPECT_TRUE(server.Calls().empty());
}

TEST_F(FSXConnectorTest, DestructionDetachesTheDispatchBeforeClosing) {
  ASSERT_TRUE(server.Attach());
  Construct();
  RunUpdates(251);
  server.ClearCalls();
  connector.reset();
  const auto calls = server.Calls();
  ASSERT_EQ(calls.size(), 2u);
  ASSERT_EQ(calls[0].kind(), CallKind::CallDispatch);
  EXPECT_EQ(std::get<CallDispatchCall>(calls[0].args).procedure, nullptr);
  EXPECT_EQ(calls[1].kind(), CallKind::Close);
  EXPECT_FALSE(server.IsConnected());
}

TEST_F(FSXConnectorTest, ConnectSubscribesTheSystemEventsAndMapsTheClientEventsInOrder) {
  ASSERT_TRUE(server.Attach());
  Construct();
  RunUpdates(251);
  const auto subs = server.CallsOf<SubscribeToSystemEventCall>();
  const std::vector<std::pair<uint32_t, std::string>> expected_subs = {
      {4096, "frame"},      {4097, "PositionChanged"}, {4098, "SimStart"},    {4099, "SimStop"},
      {4100, "Pause"},      {4101, "Sound"},           {4103, "FlightSaved"}, {4104, "DialogMode"},
      {4105, "View"},       {4107, "ObjectAdded"},     {4108, "ObjectRemoved"}};
  ASSERT_EQ(subs.size(), expected_subs.size());
  for (size_t i = 0; i < subs.size(); ++i) {
    EXPECT_EQ(subs[i].event_id, expected_subs[i].first);
    EXPECT_EQ(subs[i].system_event_name, expected_subs[i].second);
  }
  const auto maps = server.CallsOf<MapClientEventToSimEventCall>();
  const char* expected_maps[] = {"freeze_latitude_longitude_set", "freeze_altitude_set", "freeze_attitude_set",
                                 "ELEVATOR_TRIM_SET", "RUDDER_TRIM_LEFT", "RUDDER_TRIM_RIGHT"};
  ASSERT_EQ(maps.size(), 6u);
  for (uint32_t i = 0; i < 6; ++i) {
    EXPECT_EQ(maps[i].event_id, i);
    EXPECT_EQ(maps[i].event_name, expected_maps[i]);
  }
  // The hand-over is the last call of the connect.
  EXPECT_EQ(server.Calls().back().kind(), CallKind::CallDispatch);
}

// --- Data definitions ---

size_t TaggedBytes(const SimVarList& list) {
  size_t n = 0;
  for (const SimVarBinding& e : list) n += 4 + static_cast<size_t>(e.size);
  return n;
}

const SimVarBinding* Find(const SimVarList& list, const std::string& name) {
  for (const SimVarBinding& e : list) {
    if (e.name == name) return &e;
  }
  return nullptr;
}

TEST_F(FSXConnectorTest, ConnectBuildsTheListsDefinitionsAndRequests) {
  ASSERT_TRUE(server.Attach());
  Construct();
  RunUpdates(251);
  ASSERT_EQ(connector->ReadListA().size(), 48u);
  ASSERT_EQ(connector->ReadListB().size(), 34u);
  ASSERT_EQ(connector->ReadListC().size(), 1u);
  ASSERT_EQ(connector->WriteList().size(), 27u);
  // The tagged message sizes the host will send.
  EXPECT_EQ(TaggedBytes(connector->ReadListA()), 560u);
  EXPECT_EQ(TaggedBytes(connector->ReadListB()), 452u);
  EXPECT_EQ(TaggedBytes(connector->ReadListC()), 36u);

  EXPECT_EQ(server.DataDefinition(0).size(), 48u);
  EXPECT_EQ(server.DataDefinition(1).size(), 34u);
  EXPECT_EQ(server.DataDefinition(2).size(), 1u);
  EXPECT_EQ(server.DataDefinition(3).size(), 7u);
  EXPECT_EQ(server.DataDefinition(4).size(), 8u);
  for (uint32_t def = 5; def <= 31; ++def) {
    const auto items = server.DataDefinition(def);
    ASSERT_EQ(items.size(), 1u) << def;
    EXPECT_EQ(items[0].datum_name, connector->WriteList()[def - 5].name);
    EXPECT_EQ(items[0].datum_type, kDataTypeFloat64);
  }
  EXPECT_TRUE(server.DataDefinition(32).empty());
  const auto def0 = server.DataDefinition(0);
  for (size_t i = 0; i < def0.size(); ++i) {
    EXPECT_EQ(def0[i].datum_name, connector->ReadListA()[i].name);
    EXPECT_EQ(def0[i].datum_id, kUnusedId);
    EXPECT_EQ(def0[i].epsilon, 0.0f);
  }
  EXPECT_FALSE(server.DataDefinition(3)[6].has_units);  // "ATC ID"
  EXPECT_EQ(server.DataDefinition(3)[6].datum_type, kDataTypeString32);

  struct Req {
    uint32_t request, define, period;
  };
  const auto requests = server.CallsOf<RequestDataOnSimObjectCall>();
  ASSERT_EQ(requests.size(), 3u);
  const Req expected[] = {{1234, 0, kPeriodVisualFrame}, {2345, 1, kPeriodSecond}, {3456, 2, kPeriodOnce}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(requests[i].request_id, expected[i].request);
    EXPECT_EQ(requests[i].define_id, expected[i].define);
    EXPECT_EQ(requests[i].period, expected[i].period);
    EXPECT_EQ(requests[i].object_id, kObjectIdUser);
    EXPECT_EQ(requests[i].flags, kDataRequestFlagTagged);
  }
}

TEST_F(FSXConnectorTest, ListEntriesCarryTheirTypesSizesAndUnits) {
  ASSERT_TRUE(server.Attach());
  Construct();
  RunUpdates(251);
  const SimVarList& a = connector->ReadListA();
  const SimVarList& b = connector->ReadListB();
  const SimVarList& w = connector->WriteList();
  EXPECT_EQ(Find(a, "EYEPOINT POSITION")->size, 24);
  EXPECT_EQ(Find(a, "FLAPS HANDLE INDEX")->type, 1);
  EXPECT_EQ(Find(a, "FLAPS HANDLE INDEX")->size, 4);
  EXPECT_EQ(connector->ReadListC()[0].name, "TITLE");
  EXPECT_EQ(connector->ReadListC()[0].size, 32);
  EXPECT_EQ(Find(b, "NAV GS LATLONALT:2")->size, 24);
  EXPECT_TRUE(Find(b, "NAV VOR LATLONALT:1")->units.empty());
  EXPECT_EQ(b[28].name, "PAYLOAD STATION WEIGHT:7");
  EXPECT_EQ(b[33].name, "AUTO COORDINATION");
  EXPECT_EQ(a[2].name, "PLANE ALTITUDE");
  EXPECT_EQ(a[2].units, "Feet");
  EXPECT_EQ(w[2].name, "PLANE ALTITUDE");
  EXPECT_EQ(w[2].units, "Meters");
  EXPECT_EQ(w[24].name, "PAYLOAD STATION WEIGHT:7");
  EXPECT_EQ(w[26].name, "GENERAL ENG THROTTLE LEVER POSITION:2");
  for (const SimVarBinding& e : w) {
    EXPECT_EQ(e.size, 8);
    EXPECT_EQ(e.lastSentSum, 12345);
    EXPECT_NE(e.enable, nullptr);
  }
  // Velocities go out only while the model flies; loads once the first packets are in.
  const FDESystemData* fde = GetFDESystemData(&reg);
  EXPECT_EQ(w[6].enable, &fde->commendReposition);
  EXPECT_EQ(+w[6].invert, 1);
  EXPECT_EQ(+w[0].invert, 0);
  EXPECT_EQ(+w[16].invert, 1);
  EXPECT_EQ(w[6].target, &fde->position.ax_fps2);
}

}  // namespace

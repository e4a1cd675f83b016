#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "blocks/AFCSSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/InstructorSystemData.h"
#include "blocks/InterfaceSystemData.h"
#include "blocks/NavSystemData.h"
#include "blocks/SoundSystemData.h"
#include "blocks/StatesSystemData.h"
#include "blocks/WXRSystemData.h"
#include "framework/CProp.h"
#include "framework/InterfaceSystem.h"
#include "host/connector/FSXConnector.h"
#include "host/gauges/PanelServiceCalls.h"
#include "platform/gauge/PanelServices.h"
#include "platform/simconnect/Server.h"
#include "tests/support/BlockCleanup.h"
#include "tests/support/LogCapture.h"

using namespace simconnect;

namespace {

std::vector<std::pair<uint32_t, int32_t>> g_key_events;
bool RecordKeyEvent(uint32_t event_id, int32_t parameter) {
  g_key_events.emplace_back(event_id, parameter);
  return true;
}

// A connected connector; messages are handed to its dispatch directly, as the
// client library would on the host's thread.
class FSXDispatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.Attach());
    connector = std::make_unique<FSXConnector>(&reg);
    for (int i = 0; i < 251; ++i) connector->Update();
    ASSERT_TRUE(connector->IsConnected());
    fde = GetFDESystemData(&reg);
    interface_ = GetInterfaceSystemData(&reg);
    sound = GetSoundSystemData(&reg);
    // Every view-resubscription and periodic step due at connect runs on the
    // first message; send one so tests start from a quiet tail.
    Deliver(MakeQuit());
    server.ClearCalls();
  }
  void TearDown() override {
    connector.reset();
    SetPanelServiceTableOverride(nullptr);
    ReleaseAllBlocks(reg);
  }
  void Deliver(const Message& m) {
    FSXConnector::Dispatch(reinterpret_cast<const RecvHeader*>(m.data()), static_cast<uint32_t>(m.size()),
                           connector.get());
  }
  void Event(uint32_t id, uint32_t data) { Deliver(MakeEvent(id, data)); }

  // Tagged data for a list: every value zero unless named in values.
  static std::vector<TaggedItem> Items(const SimVarList& list, const std::map<std::string, double>& values) {
    std::vector<TaggedItem> items;
    for (const SimVarBinding& e : list) {
      TaggedItem item{kUnusedId, std::vector<uint8_t>(static_cast<size_t>(e.size))};
      if (auto it = values.find(e.name); it != values.end()) {
        if (e.size == 8) std::memcpy(item.value.data(), &it->second, 8);
        if (e.size == 4) {
          const int32_t v = static_cast<int32_t>(it->second);
          std::memcpy(item.value.data(), &v, 4);
        }
      }
      items.push_back(std::move(item));
    }
    return items;
  }
  Message ListA(const std::map<std::string, double>& values, uint32_t request = 1234) const {
    SimObjectDataFields fields;
    fields.request_id = request;
    fields.object_id = kUserAircraftObjectId;
    return MakeSimObjectData(fields, Items(connector->ReadListA(), values));
  }
  Message InFlight() const { return ListA({{"Plane Latitude", 0.8}, {"PLANE ALT ABOVE GROUND", 1500.0}}); }
  // A host in flight: position known, above the ground, sim running.
  void StartFlying() {
    Event(FSXConnector::kEventSimStart, 0);
    Deliver(InFlight());
  }
  // Runs the reposition to its end: the bridge confirms and the hold runs out.
  void FlyAfterReposition() {
    StartFlying();
    fde->commendReposition_confirmation = 1;
    for (int i = 0; i < 127; ++i) Deliver(InFlight());
    fde->commendReposition_confirmation = 0;
  }
  void Restart() {
    TearDown();
    server.Detach();
    SetUp();
  }

  CProp reg;
  Server server;
  std::unique_ptr<FSXConnector> connector;
  FDESystemData* fde = nullptr;
  InterfaceSystemData* interface_ = nullptr;
  SoundSystemData* sound = nullptr;
};

TEST_F(FSXDispatchTest, ListADataLandsInTheBlocksAndTheConnector) {
  Deliver(ListA({{"Plane Latitude", 0.7},
                 {"PLANE HEADING DEGREES TRUE", 1.5},
                 {"AIRSPEED INDICATED", 140.0},
                 {"ABSOLUTE TIME", 6.3e10},
                 {"VELOCITY BODY Z", 230.0},
                 {"FLAPS HANDLE INDEX", 3},
                 {"GEAR CENTER STEER ANGLE", -0.25}}));
  EXPECT_EQ(connector->PacketCounter(), 1u);
  EXPECT_DOUBLE_EQ(+fde->position_loopback.latitude_rad, 0.7);
  EXPECT_DOUBLE_EQ(+fde->position_loopback.heading_rad, 1.5);
  EXPECT_DOUBLE_EQ(+fde->position_loopback.u_fps, 230.0);
  EXPECT_DOUBLE_EQ(+fde->vision_IAS, 140.0);
  EXPECT_DOUBLE_EQ(+GetStatesSystemData(&reg)->time_GMT.SIM_time_sec, 6.3e10);
  EXPECT_EQ(connector->Received().flapsHandleIndex, 3);
  EXPECT_DOUBLE_EQ(connector->Received().noseSteerAngle, -0.25);  // the last entry
}

TEST_F(FSXDispatchTest, TheEyePointAndAutoCoordinationLandInTheirBlocks) {
  std::vector<TaggedItem> a = Items(connector->ReadListA(), {});
  const double eye[3] = {1.5, -2.25, 4.0};
  for (size_t i = 0; i < a.size(); ++i) {
    if (connector->ReadListA()[i].name == "EYEPOINT POSITION") std::memcpy(a[i].value.data(), eye, sizeof eye);
  }
  SimObjectDataFields fields;
  fields.request_id = FSXConnector::kRequestListA;
  Deliver(MakeSimObjectData(fields, a));
  EXPECT_DOUBLE_EQ(+sound->eyePoint.x, 1.5);
  EXPECT_DOUBLE_EQ(+sound->eyePoint.y, -2.25);
  EXPECT_DOUBLE_EQ(+sound->eyePoint.z, 4.0);

  fields.request_id = FSXConnector::kRequestListB;
  Deliver(MakeSimObjectData(fields, Items(connector->ReadListB(), {{"AUTO COORDINATION", 1}})));
  EXPECT_EQ(+GetFlightControlsSystemData(&reg)->autoCoordination, 1);
}

TEST_F(FSXDispatchTest, ListCCarriesTheAircraftTitle) {
  SimObjectDataFields fields;
  fields.request_id = 3456;
  Deliver(MakeSimObjectData(fields, {TaggedText(kUnusedId, "Regional Turboprop", 32)}));
  EXPECT_STREQ(GetStatesSystemData(&reg)->aircraftTitle, "Regional Turboprop");
}

TEST_F(FSXDispatchTest, ARecordIsNeverReadPastItsStatedSize) {
  // Three items delivered, but the record claims the whole list.
  std::vector<TaggedItem> items = Items(connector->ReadListA(), {{"Plane Latitude", 0.3}, {"PLANE ALTITUDE", 900.0}});
  items.resize(3);
  SimObjectDataFields fields;
  fields.request_id = 1234;
  Message m = MakeSimObjectData(fields, items);
  const uint32_t claimed = 48;
  std::memcpy(m.data() + offsetof(RecvSimObjectData, define_count), &claimed, 4);
  fde->position_loopback.pitch_rad = 0.125;
  Deliver(m);
  EXPECT_DOUBLE_EQ(+fde->position_loopback.latitude_rad, 0.3);
  EXPECT_DOUBLE_EQ(connector->Received().hostAltitude_ft, 900.0);
  EXPECT_DOUBLE_EQ(+fde->position_loopback.pitch_rad, 0.125);  // item 4 never arrived
}

TEST_F(FSXDispatchTest, OtherRequestsCountAsPacketsButCopyNothingAndTrafficDoesNotCount) {
  Deliver(ListA({{"Plane Latitude", 0.5}}, 9999));
  EXPECT_EQ(connector->PacketCounter(), 1u);
  EXPECT_EQ(+fde->position_loopback.latitude_rad, 0.0);
  Deliver(ListA({{"Plane Latitude", 0.5}}, 4600));
  Deliver(ListA({{"Plane Latitude", 0.5}}, 4800));
  EXPECT_EQ(connector->PacketCounter(), 1u);
}

TEST_F(FSXDispatchTest, DataWhoseFirstTagIsZeroIsNotCopied) {
  std::vector<TaggedItem> items = Items(connector->ReadListA(), {{"Plane Latitude", 0.5}});
  items[0].datum_id = 0;
  SimObjectDataFields fields;
  fields.request_id = 1234;
  Deliver(MakeSimObjectData(fields, items));
  EXPECT_EQ(connector->PacketCounter(), 1u);
  EXPECT_EQ(+fde->position_loopback.latitude_rad, 0.0);
}

TEST_F(FSXDispatchTest, NothingIsHandledWithoutAContextOrWithANullRecord) {
  const Message m = MakeEvent(FSXConnector::kEventPause, 1);
  FSXConnector::Dispatch(reinterpret_cast<const RecvHeader*>(m.data()), static_cast<uint32_t>(m.size()), nullptr);
  EXPECT_EQ(+connector->Paused(), 0);
  Message null_record = MakeQuit();
  reinterpret_cast<RecvHeader*>(null_record.data())->id = kRecvIdNull;
  Deliver(null_record);
  EXPECT_TRUE(server.Calls().empty());
}

TEST_F(FSXDispatchTest, HostEventsSetTheStateFlags) {
  Event(FSXConnector::kEventPause, 1);
  Event(FSXConnector::kEventSound, 0);
  Event(FSXConnector::kEventDialogMode, 0);
  Event(FSXConnector::kEventPositionChanged, 0);
  EXPECT_EQ(+connector->Paused(), 1);
  EXPECT_EQ(connector->SoundOff(), 1u);
  EXPECT_EQ(+connector->DialogFlag(), 1);
  EXPECT_EQ(+connector->PositionChanged(), 1);
  Event(FSXConnector::kEventPause, 0);
  Event(FSXConnector::kEventSound, 1);
  Event(FSXConnector::kEventDialogMode, 7);
  EXPECT_EQ(+connector->Paused(), 0);
  EXPECT_EQ(connector->SoundOff(), 0u);
  EXPECT_EQ(+connector->DialogFlag(), 0);

  // SimStart during a pending reposition shortens the hold.
  ASSERT_EQ(+fde->commendReposition, 2);
  Event(FSXConnector::kEventSimStart, 0);
  EXPECT_EQ(+connector->SimStopped(), 0);
  EXPECT_EQ(+connector->RepositionHold(), 4);
  Event(FSXConnector::kEventSimStop, 0);
  EXPECT_EQ(+connector->SimStopped(), 1);
}

TEST_F(FSXDispatchTest, AViewEventTriggersTheStormLightKeyEvent) {
  gauge::PanelServiceTable table{};
  table.slots[gauge::kTriggerKeyEvent] = reinterpret_cast<void*>(&RecordKeyEvent);
  SetPanelServiceTableOverride(&table);
  g_key_events.clear();
  Event(FSXConnector::kEventView, 0x0302);
  EXPECT_EQ(+connector->ViewType(), 2);
  GetElectricalSystemData(&reg)->lights.STORM_light = 1;
  Event(FSXConnector::kEventView, 1);
  const std::vector<std::pair<uint32_t, int32_t>> expected = {{66057, 1}, {66056, 1}};
  EXPECT_EQ(g_key_events, expected);
}

TEST_F(FSXDispatchTest, AHostSaveRequestsASituationSaveUnderTheFlightName) {
  Deliver(MakeEventFilename(FSXConnector::kEventFlightSaved, "C:\\Flights\\My flight.FLT"));
  EXPECT_STREQ(interface_->situationFileName, "C:\\Flights\\My flight");
  EXPECT_EQ(+interface_->situationControl, 1);
  EXPECT_EQ(+interface_->situationTag, 0x84FD);
  EXPECT_EQ(connector->FlightName(), "C:\\Flights\\My flight");
}

TEST_F(FSXDispatchTest, SituationNamesThatCannotFitAreRefused) {
  Deliver(MakeEventFilename(FSXConnector::kEventFlightSaved, "FLT"));
  EXPECT_EQ(+interface_->situationControl, 0);
  // An unterminated file-name field: 260 characters, so 256 left after the cut.
  Message m = MakeEventFilename(FSXConnector::kEventFlightSaved, "x");
  std::memset(m.data() + offsetof(RecvEventFilename, file_name), 'a', kFileNameChars);
  Deliver(m);
  EXPECT_EQ(+interface_->situationControl, 0);
  EXPECT_EQ(interface_->situationFileName[0], '\0');
  // 255 characters still fit the field with its terminator.
  Deliver(MakeEventFilename(FSXConnector::kEventFlightSaved, std::string(255, 'b') + ".FLT"));
  EXPECT_EQ(+interface_->situationControl, 1);
  EXPECT_EQ(std::string(interface_->situationFileName), std::string(255, 'b'));
}

TEST_F(FSXDispatchTest, ALoadedFlightStartsASituationLoadOnlyWhenItIsNew) {
  Deliver(MakeSystemState(FSXConnector::kRequestFlightLoaded, 0, 0.0f, "C:\\Flights\\Approach.FLT"));
  EXPECT_STREQ(interface_->situationFileName, "C:\\Flights\\Approach");
  EXPECT_EQ(+interface_->situationControl, 2);
  EXPECT_EQ(+interface_->situationTag, 0x84FD);
  EXPECT_EQ(+GetAFCSSystemData(&reg)->situation_load_pending, 1);
  EXPECT_EQ(+GetNavSystemData(&reg)->recompute_all, 1);
  EXPECT_EQ(+fde->commendReposition, 2);
  EXPECT_EQ(+connector->SimStopped(), 0);

  interface_->situationControl = 0;
  Event(FSXConnector::kEventSimStop, 0);
  Deliver(MakeSystemState(FSXConnector::kRequestFlightLoaded, 0, 0.0f, "C:\\Flights\\Approach.FLT"));
  EXPECT_EQ(+interface_->situationControl, 0);
  EXPECT_EQ(+connector->SimStopped(), 1);
  // Another request id is not the flight-loaded answer.
  Deliver(MakeSystemState(77, 0, 0.0f, "C:\\Flights\\Other.FLT"));
  EXPECT_EQ(+interface_->situationControl, 0);
}

TEST_F(FSXDispatchTest, ARepositionFollowsTheHostThenHandsBackAfterTheHold) {
  StartFlying();
  // The request is taken up: the model takes the host's position and follows
  // for 128 messages (the next data replaces the shorter hold of SimStart).
  EXPECT_EQ(+fde->commendReposition, 1);
  EXPECT_DOUBLE_EQ(+fde->position.latitude_rad, 0.8);
  EXPECT_EQ(+connector->RepositionHold(), 127);
  fde->commendReposition_confirmation = 1;
  for (int i = 0; i < 126; ++i) Deliver(InFlight());
  EXPECT_EQ(+fde->commendReposition, 1);  // hold still running
  Deliver(InFlight());
  EXPECT_EQ(+fde->commendReposition, 0);
  EXPECT_EQ(+connector->RepositionHold(), 0);
  EXPECT_EQ(+sound->hostPaused, 0);

  // Flying: the model's own position is no longer overwritten.
  fde->position.latitude_rad = 0.81;
  Deliver(InFlight());
  EXPECT_EQ(+fde->commendReposition, 0);
  EXPECT_DOUBLE_EQ(+fde->position.latitude_rad, 0.81);
}

TEST_F(FSXDispatchTest, HostConditionsHoldOrRequestTheReposition) {
  struct Row {
    const char* note;
    std::map<std::string, double> values;
    uint32_t event;  // 0 none
    uint32_t data;
    uint8_t expected_r;
    uint8_t expected_sound_hold;
  };
  const std::vector<Row> rows = {
      {"paused", {}, FSXConnector::kEventPause, 1, 1, 1},
      {"slew", {{"IS SLEW ACTIVE", 1}}, 0, 0, 1, 1},
      {"sim disabled", {{"SIM DISABLED", 1}}, 0, 0, 2, 1},
      {"position changed", {}, FSXConnector::kEventPositionChanged, 0, 2, 1},
      {"dialog", {}, FSXConnector::kEventDialogMode, 0, 2, 1},
      {"height above ground 0", {{"PLANE ALT ABOVE GROUND", 0.0}}, 0, 0, 2, 1},
      {"no host position yet", {{"Plane Latitude", 0.0}}, 0, 0, 1, 0},
      {"sound off", {}, FSXConnector::kEventSound, 0, 0, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.note);
    Restart();
    FlyAfterReposition();
    ASSERT_EQ(+fde->commendReposition, 0);
    if (row.event) Event(row.event, row.data);
    std::map<std::string, double> values = {{"Plane Latitude", 0.8}, {"PLANE ALT ABOVE GROUND", 1500.0}};
    for (const auto& [k, v] : row.values) values[k] = v;
    Deliver(ListA(values));
    EXPECT_EQ(+fde->commendReposition, row.expected_r);
    EXPECT_EQ(+sound->hostPaused, row.expected_sound_hold);
    EXPECT_EQ(+fde->hostPaused, row.event == FSXConnector::kEventPause ? 1 : 0);
    EXPECT_EQ(+connector->PositionChanged(), 0);  // taken by the packet
  }
}

// The worker threads read the reposition state while the host's thread runs
// the rules: a held reposition must never show one of the rules' steps in
// between (here 1, on the way from 2 back to 2).
TEST_F(FSXDispatchTest, AHeldRepositionNeverShowsAStepValueToAnotherThread) {
  FlyAfterReposition();
  const Message on_ground_unknown = ListA({{"Plane Latitude", 0.8}, {"PLANE ALT ABOVE GROUND", 0.0}});
  Deliver(on_ground_unknown);
  ASSERT_EQ(+fde->commendReposition, 2);

  // Two watchers, so that a short-lived value is seen even while one of them
  // is not running (bounded: a few tenths of a second at most).
  std::atomic<bool> is_done{false};
  std::atomic<int> seen_other{0};
  std::atomic<int> watching{0};
  auto watch = [&] {
    std::atomic_ref<uint8_t> state(fde->commendReposition);
    watching.fetch_add(1);
    while (!is_done.load(std::memory_order_relaxed)) {
      if (state.load() != 2) seen_other.fetch_add(1, std::memory_order_relaxed);
    }
  };
  std::thread watchers[2] = {std::thread(watch), std::thread(watch)};
  while (watching.load() < 2) {
  }
  for (int i = 0; i < 100000 && seen_other.load(std::memory_order_relaxed) == 0; ++i) Deliver(on_ground_unknown);
  is_done = true;
  for (std::thread& w : watchers) w.join();
  EXPECT_EQ(seen_other.load(), 0);
  EXPECT_EQ(+fde->commendReposition, 2);
}

TEST_F(FSXDispatchTest, TheVisibilityOverrideIsSentOnlyWhenItChanges) {
  InstructorSystemData* instructor = GetInstructorSystemData(&reg);
  Event(FSXConnector::kEventPause, 0);
  EXPECT_TRUE(server.CallsOf<WeatherSetObservationCall>().empty());
  instructor->HGSVisibilityOverwrite = 1;
  Event(FSXConnector::kEventPause, 0);
  Event(FSXConnector::kEventPause, 0);
  instructor->HGSVisibilityOverwrite = 0;
  Event(FSXConnector::kEventPause, 0);
  const auto sets = server.CallsOf<WeatherSetObservationCall>();
  ASSERT_EQ(sets.size(), 2u);
  EXPECT_EQ(sets[0].metar, "GLOB METAR 1/8SM");
  EXPECT_EQ(sets[0].seconds, 5u);
  EXPECT_EQ(sets[1].metar, "GLOB METAR 99SM");
  EXPECT_EQ(server.CallsOf<WeatherSetModeGlobalCall>().size(), 2u);
}

TEST_F(FSXDispatchTest, TheViewEventIsResubscribedWhileTheListenerIsUnknown) {
  // The set-up's first message resubscribed at update 251; the next is due
  // more than 155 updates later.
  for (int i = 0; i < 155; ++i) connector->Update();
  Event(FSXConnector::kEventPause, 0);
  EXPECT_TRUE(server.CallsOf<UnsubscribeFromSystemEventCall>().empty());
  connector->Update();
  Event(FSXConnector::kEventPause, 0);
  const auto unsubs = server.CallsOf<UnsubscribeFromSystemEventCall>();
  const auto subs = server.CallsOf<SubscribeToSystemEventCall>();
  ASSERT_EQ(unsubs.size(), 1u);
  EXPECT_EQ(unsubs[0].event_id, 4105u);
  ASSERT_EQ(subs.size(), 1u);
  EXPECT_EQ(subs[0].system_event_name, "View");

  // A known cockpit view with a placed listener needs no fresh event.
  Event(FSXConnector::kEventView, 1);
  sound->listener_x = 1.0;
  for (int i = 0; i < 200; ++i) connector->Update();
  server.ClearCalls();
  Event(FSXConnector::kEventPause, 0);
  EXPECT_TRUE(server.CallsOf<UnsubscribeFromSystemEventCall>().empty());
}

TEST_F(FSXDispatchTest, StationWeatherRequestsAndUnservedStations) {
  WXRSystemData* wxr = GetWXRSystemData(&reg);
  FlyAfterReposition();
  ASSERT_EQ(+fde->commendReposition, 0);
  server.ClearCalls();
  std::memcpy(wxr->obs_request_ident, "EDDF", 5);
  Deliver(InFlight());
  const auto at_station = server.CallsOf<WeatherRequestObservationAtStationCall>();
  ASSERT_EQ(at_station.size(), 1u);
  EXPECT_EQ(at_station[0].icao, "EDDF");
  EXPECT_EQ(at_station[0].request_id, 4568u);
  EXPECT_EQ(+wxr->obs_requested, 1);

  // The host cannot serve it: the station is answered as invalid.
  wxr->obs_valid = 1;
  Deliver(MakeException(kExceptionWeatherUnableToGetObservation, 0, 0));
  EXPECT_STREQ(wxr->obs_ident, "EDDF");
  EXPECT_EQ(+wxr->obs_valid, 0);
  EXPECT_EQ(+wxr->obs_received, 1);

  // After about ten seconds the observation at the aircraft is asked for
  // (a trusted host build, so the silent updates start no reposition).
  GetStatesSystemData(&reg)->hostBuildInRange = 1;
  for (int i = 0; i < 1250; ++i) connector->Update();
  Deliver(InFlight());
  const auto interpolated = server.CallsOf<WeatherRequestInterpolatedObservationCall>();
  ASSERT_EQ(interpolated.size(), 1u);
  EXPECT_EQ(interpolated[0].request_id, 4567u);
  EXPECT_NEAR(interpolated[0].latitude_deg, 0.8 * 57.29577951308232, 1e-4);
}

TEST_F(FSXDispatchTest, AStationRequestThatFailsToSendIsAnsweredWithoutDataAndLoggedOnce) {
  WXRSystemData* wxr = GetWXRSystemData(&reg);
  FlyAfterReposition();
  ServerHooks hooks;
  hooks.refuse_call = [](const Call& call) {
    return std::holds_alternative<WeatherRequestObservationAtStationCall>(call.args);
  };
  server.SetHooks(hooks);
  server.ClearCalls();
  LogCapture log;
  std::memcpy(wxr->obs_request_ident, "EDDF", 5);
  wxr->obs_valid = 1;
  Deliver(InFlight());
  ASSERT_EQ(server.CallsOf<WeatherRequestObservationAtStationCall>().size(), 1u);
  EXPECT_EQ(+wxr->obs_requested, 1);
  EXPECT_EQ(+wxr->obs_received, 1) << "no answer will come: the radar must not wait for one";
  EXPECT_STREQ(wxr->obs_ident, "EDDF");
  EXPECT_EQ(+wxr->obs_valid, 0);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("EDDF"), std::string::npos);

  // Until the radar asks for the next station nothing is sent again.
  Deliver(InFlight());
  EXPECT_EQ(server.CallsOf<WeatherRequestObservationAtStationCall>().size(), 1u);
  EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(FSXDispatchTest, AHostSaveThroughTheServerProducesTheSituationFiles) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "fsx_connector_save_test";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string flight = (folder / "Saved flight").string();
  {
    InterfaceSystem exchange(&reg);
    GetStatesSystemData(&reg)->settingsRead = 1;
    ASSERT_GE(server.QueueFilenameEvent("FlightSaved", flight + ".FLT"), 1);
    EXPECT_GE(server.Pump(), 1u);
    EXPECT_EQ(+interface_->situationControl, 1);
    exchange.Update();  // the exchange thread takes the request
    EXPECT_EQ(+interface_->situationControl, 0);
  }
  EXPECT_TRUE(std::filesystem::exists(flight + ".kz1"));
  std::filesystem::remove_all(folder);
}

}  // namespace

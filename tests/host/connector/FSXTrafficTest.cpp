#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "blocks/FDESystemData.h"
#include "blocks/FMCSystemData.h"
#include "blocks/TCASSystemData.h"
#include "framework/CProp.h"
#include "host/connector/FSXConnector.h"
#include "platform/simconnect/Server.h"
#include "tests/support/BlockCleanup.h"

using namespace simconnect;

namespace {

struct Aircraft {
  uint32_t object_id = 500;
  float lat = 0.0111f, lon = 0.02f, alt = 5000.0f, vs_fps = -12.7f, gs_kt = 250.9f, heading = 1.25f;
  std::string atc = "N123AB";
  uint32_t items = 7;
  uint32_t request = FSXConnector::kRequestTrafficTraining;
};

// A connected connector flying (no reposition), own ship at 0.01, 0.02 rad.
class FSXTrafficTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.Attach());
    connector = std::make_unique<FSXConnector>(&reg);
    for (int i = 0; i < 251; ++i) connector->Update();
    ASSERT_TRUE(connector->IsConnected());
    fde = GetFDESystemData(&reg);
    tcas = GetTCASSystemData(&reg);
    Deliver(MakeEvent(FSXConnector::kEventSimStart, 0));
    fde->commendReposition_confirmation = 1;
    for (int i = 0; i < 130; ++i) Deliver(ListA());
    fde->commendReposition_confirmation = 0;
    ASSERT_EQ(+fde->commendReposition, 0);
    fde->position.latitude_rad = 0.01;
    fde->position.longitude_rad = 0.02;
    server.ClearCalls();
  }
  void TearDown() override {
    connector.reset();
    ReleaseAllBlocks(reg);
  }
  void Deliver(const Message& m) {
    FSXConnector::Dispatch(reinterpret_cast<const RecvHeader*>(m.data()), static_cast<uint32_t>(m.size()),
                           connector.get());
  }
  // List A with a host position and height, so no reposition is asked for.
  Message ListA() const {
    std::vector<TaggedItem> items;
    for (const SimVarBinding& e : connector->ReadListA()) {
      TaggedItem item{kUnusedId, std::vector<uint8_t>(static_cast<size_t>(e.size))};
      const double v = e.name == "Plane Latitude" ? 0.01 : e.name == "PLANE ALT ABOVE GROUND" ? 1500.0 : 0.0;
      if (e.size == 8) std::memcpy(item.value.data(), &v, 8);
      items.push_back(std::move(item));
    }
    SimObjectDataFields fields;
    fields.request_id = FSXConnector::kRequestListA;
    fields.object_id = kUserAircraftObjectId;
    return MakeSimObjectData(fields, items);
  }
  void Report(const Aircraft& a) {
    std::vector<uint8_t> bytes(24 + 32);
    const float values[6] = {a.lat, a.lon, a.alt, a.vs_fps, a.gs_kt, a.heading};
    std::memcpy(bytes.data(), values, sizeof values);
    std::memcpy(bytes.data() + 24, a.atc.data(), std::min<size_t>(a.atc.size(), 31));
    SimObjectDataFields fields;
    fields.record_id = a.request == FSXConnector::kRequestTrafficScan ? kRecvIdSimObjectDataByType
                                                                         : kRecvIdSimObjectData;
    fields.request_id = a.request;
    fields.object_id = a.object_id;
    fields.define_id = 3;
    Deliver(MakeSimObjectDataUntagged(fields, a.items, bytes));
  }
  // Aircraft k of a row, farther out for larger k.
  static Aircraft Nth(int k) {
    Aircraft a;
    a.object_id = 1000 + static_cast<uint32_t>(k);
    a.lat = 0.01f + 0.001f * static_cast<float>(k + 1);
    return a;
  }
  std::vector<uint32_t> Listed() const {
    return std::vector<uint32_t>(tcas->tcasVisionPlaneIndex, tcas->tcasVisionPlaneIndex + tcas->tcasVisionPlaneCount);
  }
  std::vector<RequestDataOnSimObjectCall> RefreshRequests() const {
    std::vector<RequestDataOnSimObjectCall> out;
    for (auto& c : server.CallsOf<RequestDataOnSimObjectCall>()) {
      if (c.request_id == FSXConnector::kRequestTrafficTraining) out.push_back(c);
    }
    return out;
  }

  CProp reg;
  Server server;
  std::unique_ptr<FSXConnector> connector;
  FDESystemData* fde = nullptr;
  TCASSystemData* tcas = nullptr;
};

TEST_F(FSXTrafficTest, AnAcceptedAircraftIsListedAndPostedInTheMailbox) {
  Report(Aircraft{});
  ASSERT_EQ(Listed(), std::vector<uint32_t>{500});
  EXPECT_NEAR(+tcas->tcasVisionPlaneIndex_DistSq[0], 0.0011 * 0.0011, 1e-10);
  const TCASTrafficSample s = tcas->tcasSample;
  EXPECT_EQ(+s.id, 500u);
  EXPECT_FLOAT_EQ(+s.lat, 0.0111f);
  EXPECT_FLOAT_EQ(+s.lon, 0.02f);
  EXPECT_FLOAT_EQ(+s.alt, 5000.0f);
  EXPECT_FLOAT_EQ(+s.heading, 1.25f);
  EXPECT_EQ(+s.gs, 250);  // truncated
  EXPECT_EQ(+s.vs, -12);
  EXPECT_EQ(+s.ready, 1);

  // The same aircraft again keeps its entry.
  Aircraft again;
  again.lat = 0.012f;
  Report(again);
  EXPECT_EQ(Listed(), std::vector<uint32_t>{500});
  EXPECT_NEAR(+tcas->tcasVisionPlaneIndex_DistSq[0], 0.002 * 0.002, 1e-9);
}

TEST_F(FSXTrafficTest, ReportsThatAreNotTrafficAreRefused) {
  struct Row {
    const char* note;
    Aircraft a;
    bool listed;
  };
  Aircraft parked, slowest_listed, own_spot, user, short_record, filtered, scan;
  parked.gs_kt = 35.9f;
  slowest_listed.gs_kt = 36.0f;
  own_spot.lat = 0.01f;
  own_spot.lon = 0.02f;
  user.object_id = kUserAircraftObjectId;
  short_record.items = 6;
  filtered.atc = "TRAINER99X";  // filter "TRAINER99" matches the first 9 characters
  scan.request = FSXConnector::kRequestTrafficScan;
  std::strcpy(GetFMCSystemData(&reg)->tcas_callsign_filter[1], "TRAINER99");
  const Row rows[] = {
      {"parked: 35 kt or less", parked, false},
      {"36 kt is moving", slowest_listed, true},
      {"at the own ship's spot", own_spot, false},
      {"the user aircraft", user, false},
      {"fewer than 7 items", short_record, false},
      {"callsign filter", filtered, false},
      {"full-scan answer", scan, true},
  };
  for (const Row& row : rows) {
    tcas->tcasVisionPlaneCount = 0;
    tcas->tcasSample.ready = 0;
    Report(row.a);
    EXPECT_EQ(+tcas->tcasVisionPlaneCount, row.listed ? 1 : 0) << row.note;
    EXPECT_EQ(+tcas->tcasSample.ready, row.listed ? 1 : 0) << row.note;
  }
}

TEST_F(FSXTrafficTest, ATwentyEighthAircraftReplacesTheFarthestOnlyWhenNearer) {
  for (int k = 0; k < 27; ++k) Report(Nth(k));
  ASSERT_EQ(+tcas->tcasVisionPlaneCount, 27);

  Report(Nth(40));  // farther than every listed one: dropped, mailbox untouched
  EXPECT_EQ(+tcas->tcasVisionPlaneCount, 27);
  EXPECT_EQ(+tcas->tcasVisionPlaneIndex[26], 1026u);
  EXPECT_EQ(+tcas->tcasSample.id, 1026u);

  Aircraft near = Nth(3);
  near.object_id = 2000;
  near.lat -= 0.0005f;  // between aircraft 2 and 3
  Report(near);
  EXPECT_EQ(+tcas->tcasVisionPlaneCount, 27);
  EXPECT_EQ(+tcas->tcasVisionPlaneIndex[26], 2000u);  // took the farthest one's place
  EXPECT_EQ(+tcas->tcasSample.id, 2000u);
}

TEST_F(FSXTrafficTest, RemovalShiftsTheListAndIgnoresIndicesOutsideIt) {
  for (int k = 0; k < 3; ++k) Report(Nth(k));
  const float d2 = tcas->tcasVisionPlaneIndex_DistSq[2];
  connector->RemoveTcasTarget(0);
  EXPECT_EQ(Listed(), (std::vector<uint32_t>{1001, 1002}));
  EXPECT_FLOAT_EQ(+tcas->tcasVisionPlaneIndex_DistSq[1], d2);
  connector->RemoveTcasTarget(2);  // outside the list of 2
  connector->RemoveTcasTarget(200);
  EXPECT_EQ(Listed(), (std::vector<uint32_t>{1001, 1002}));
}

TEST_F(FSXTrafficTest, AnObjectRemovedByTheHostLeavesEveryEntryItHeld) {
  for (int k = 0; k < 4; ++k) Report(Nth(k));
  // Two adjacent entries with one id: after the first shift the second one
  // stands at the same index and must be tested again.
  tcas->tcasVisionPlaneIndex[1] = tcas->tcasVisionPlaneIndex[2] = 777;
  Deliver(MakeEventObjectAddRemove(FSXConnector::kEventObjectRemoved, 777, kObjectTypeBoat));
  EXPECT_EQ(+tcas->tcasVisionPlaneCount, 4);  // not an aircraft
  Deliver(MakeEventObjectAddRemove(FSXConnector::kEventObjectRemoved, 777, kObjectTypeAircraft));
  EXPECT_EQ(Listed(), (std::vector<uint32_t>{1000, 1003}));

  Deliver(MakeEventObjectAddRemove(FSXConnector::kEventObjectAdded, 900, kObjectTypeAircraft));
  const auto requests = RefreshRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].object_id, 900u);
  EXPECT_EQ(requests[0].define_id, 3u);
  EXPECT_EQ(requests[0].period, kPeriodOnce);
}

TEST_F(FSXTrafficTest, TheRefreshAsksForOneListedAircraftPerFreeMailboxInTurn) {
  for (int k = 0; k < 3; ++k) Report(Nth(k));
  server.ClearCalls();
  Deliver(ListA());  // the mailbox still holds a sample
  EXPECT_TRUE(RefreshRequests().empty());

  std::vector<uint32_t> asked;
  for (int i = 0; i < 4; ++i) {
    tcas->tcasSample.ready = 0;
    server.ClearCalls();
    Deliver(ListA());
    for (auto& c : RefreshRequests()) asked.push_back(c.object_id);
  }
  EXPECT_EQ(asked, (std::vector<uint32_t>{1001, 1002, 1000, 1001}));
  EXPECT_EQ(connector->TrafficScanObject(), 1001u);

  // The host no longer knows the aircraft asked for: it leaves the list.
  Deliver(MakeException(kExceptionUnrecognizedId, 0, 0));
  EXPECT_EQ(Listed(), (std::vector<uint32_t>{1000, 1002}));
  Deliver(MakeException(kExceptionUnrecognizedId, 0, 0));  // index 1 now holds another aircraft
  EXPECT_EQ(Listed(), (std::vector<uint32_t>{1000, 1002}));

  tcas->tcasVisionPlaneCount = 0;
  Deliver(ListA());
  EXPECT_EQ(connector->TrafficScanObject(), FSXConnector::kNoTrafficObject);
  EXPECT_EQ(+connector->TrafficScanIndex(), 0);
}

// The count is a described variable that a situation file or a peer may set
// to any byte: every path treats a count past the list's limit as a full list
// and touches nothing beyond the arrays (the training targets follow them).
TEST_F(FSXTrafficTest, AStoredCountPastTheLimitIsTakenAsAFullList) {
  for (int k = 0; k < 27; ++k) Report(Nth(k));
  const TCASTrainingTarget training_before = tcas->tcasTrainingAC[0];
  auto training_untouched = [&] {
    return std::memcmp(&training_before, &tcas->tcasTrainingAC[0], sizeof training_before) == 0;
  };

  tcas->tcasVisionPlaneCount = 200;
  Aircraft nearer = Nth(0);
  nearer.object_id = 3000;
  nearer.lat -= 0.0005f;
  Report(nearer);  // a full list: the farthest of the 27 makes room
  EXPECT_EQ(+tcas->tcasVisionPlaneIndex[26], 3000u);
  EXPECT_TRUE(training_untouched());

  // The refresh walks the 27 entries only.
  std::vector<uint32_t> asked;
  for (int i = 0; i < 30; ++i) {
    tcas->tcasSample.ready = 0;
    server.ClearCalls();
    Deliver(ListA());
    for (auto& c : RefreshRequests()) asked.push_back(c.object_id);
  }
  ASSERT_EQ(asked.size(), 30u);
  EXPECT_EQ(asked[25], 3000u);
  EXPECT_EQ(asked[26], 1000u) << "back to the first entry after the 27th";

  // A removal by the host shortens the full list to 26.
  tcas->tcasVisionPlaneCount = 255;
  tcas->tcasVisionPlaneIndex[28] = 1005;  // past the list: not an entry
  Deliver(MakeEventObjectAddRemove(FSXConnector::kEventObjectRemoved, 1005, kObjectTypeAircraft));
  EXPECT_EQ(+tcas->tcasVisionPlaneCount, 26);
  EXPECT_EQ(+tcas->tcasVisionPlaneIndex[4], 1004u);
  EXPECT_EQ(+tcas->tcasVisionPlaneIndex[5], 1006u);

  tcas->tcasVisionPlaneCount = 31;
  connector->RemoveTcasTarget(28);  // outside the 27: refused
  EXPECT_EQ(+tcas->tcasVisionPlaneCount, 31);
  connector->RemoveTcasTarget(26);
  EXPECT_EQ(+tcas->tcasVisionPlaneCount, 26);
  EXPECT_TRUE(training_untouched());
}

TEST_F(FSXTrafficTest, TheFullScanRunsOncePer2500Updates) {
  auto scans = [&] { return server.CallsOf<RequestDataOnSimObjectTypeCall>(); };
  while (connector->UpdateCount() < 2699) connector->Update();
  Deliver(MakeQuit());
  EXPECT_TRUE(scans().empty());
  connector->Update();  // 2700
  Deliver(MakeQuit());
  Deliver(MakeQuit());
  ASSERT_EQ(scans().size(), 1u);
  EXPECT_EQ(scans()[0].request_id, FSXConnector::kRequestTrafficScan);
  EXPECT_EQ(scans()[0].define_id, 3u);
  EXPECT_EQ(scans()[0].radius_m, 100000u);
  EXPECT_EQ(scans()[0].object_type, kObjectTypeAircraft);
}

TEST_F(FSXTrafficTest, TrainingTargetsFlyAsHostAircraftThatAreNeverListed) {
  TCASTrainingTarget& target = tcas->tcasTrainingAC[1];
  target.id = 0xFF000001;
  target.lat = 0.5f;
  target.lon = -1.0f;
  target.alt = 12000;
  target.heading = 3.0f;
  target.vs = -1500;
  target.gs10 = 2509;
  Deliver(ListA());
  const auto creates = server.CallsOf<AICreateNonATCAircraftCall>();
  ASSERT_EQ(creates.size(), 1u);
  EXPECT_EQ(creates[0].container_title, "Airbus A321 Paint4");
  EXPECT_EQ(creates[0].tail_number, "tcas2");
  EXPECT_EQ(creates[0].request_id, 4701u);
  EXPECT_NEAR(creates[0].init_position.latitude_deg, 28.6478897, 1e-5);
  EXPECT_NEAR(creates[0].init_position.longitude_deg, -57.2957795, 1e-5);
  EXPECT_DOUBLE_EQ(creates[0].init_position.altitude_ft, 12000.0);
  EXPECT_NEAR(creates[0].init_position.heading_deg, 171.887338, 1e-4);
  EXPECT_EQ(creates[0].init_position.on_ground, 0u);
  EXPECT_EQ(connector->TrainingObjectId(1), -1);

  Deliver(ListA());  // still pending: nothing to move
  EXPECT_TRUE(server.CallsOf<SetDataOnSimObjectCall>().empty());
  Deliver(MakeAssignedObjectId(4701, 321));
  EXPECT_EQ(connector->TrainingObjectId(1), 321);
  Deliver(ListA());
  const auto sets = server.CallsOf<SetDataOnSimObjectCall>();
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0].define_id, 4u);
  EXPECT_EQ(sets[0].object_id, 321u);
  ASSERT_EQ(sets[0].data.size(), 32u);
  float state[8];
  std::memcpy(state, sets[0].data.data(), 32);
  EXPECT_FLOAT_EQ(state[0], 0.5f);
  EXPECT_FLOAT_EQ(state[2], 12000.0f);
  EXPECT_FLOAT_EQ(state[3], -1500.0f);
  EXPECT_FLOAT_EQ(state[4], 3.0f);
  EXPECT_FLOAT_EQ(state[7], 375.0f);  // 2509 div 10 = 250, x 1.5

  // The host's scan reports the training aircraft: the TCAS scenario shows it already.
  Aircraft mirror;
  mirror.object_id = 321;
  mirror.request = FSXConnector::kRequestTrafficScan;
  Report(mirror);
  EXPECT_EQ(+tcas->tcasVisionPlaneCount, 0);

  target.id = 0;
  Deliver(ListA());
  const auto removes = server.CallsOf<AIRemoveObjectCall>();
  ASSERT_EQ(removes.size(), 1u);
  EXPECT_EQ(removes[0].object_id, 321u);
  EXPECT_EQ(removes[0].request_id, 4701u);
  EXPECT_EQ(connector->TrainingObjectId(1), 0);
}

TEST_F(FSXTrafficTest, ATargetSwitchedOffWhileItsCreationIsPendingRemovesNothing) {
  tcas->tcasTrainingAC[0].id = 0xFF000000;
  Deliver(ListA());
  EXPECT_EQ(server.CallsOf<AICreateNonATCAircraftCall>().at(0).tail_number, "tcas1");
  tcas->tcasTrainingAC[0].id = 0;
  Deliver(ListA());
  EXPECT_TRUE(server.CallsOf<AIRemoveObjectCall>().empty());
  EXPECT_EQ(connector->TrainingObjectId(0), 0);
  Deliver(MakeAssignedObjectId(4700, 55));  // the late answer is not taken
  EXPECT_EQ(connector->TrainingObjectId(0), 0);
}

}  // namespace

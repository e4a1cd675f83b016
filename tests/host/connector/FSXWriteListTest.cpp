#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <set>

#include "blocks/FDESystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "tests/host/connector/FSXHostTestFixture.h"

using namespace fsx_test;

namespace {

TEST(WriteValueSum, AddsEachByteWithThirtyTwoTimesItsSuccessor) {
  struct Row {
    std::vector<uint8_t> bytes;
    uint16_t sum;
  };
  for (const Row& row : {Row{{}, 0}, Row{{0xAB}, 0xAB}, Row{{0x20, 0x00}, 32}, Row{{0x00, 0x01}, 32},
                         Row{{1, 2, 3}, 163}, Row{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 58905}}) {
    EXPECT_EQ(WriteValueSum(row.bytes.data(), row.bytes.size()), row.sum) << row.bytes.size();
  }
}

class FSXWriteListTest : public ConnectorTest {
 protected:
  // The define ids written since the last ClearCalls.
  std::set<uint32_t> Defines() const {
    std::set<uint32_t> ids;
    for (const auto& w : Writes()) ids.insert(w.define_id);
    return ids;
  }
  void SetAileronTrimBytes(const std::array<uint8_t, 8>& bytes) {
    std::memcpy(&connector->WriteValues().aileronTrim_pct, bytes.data(), 8);
  }
};

constexpr uint32_t kAileronTrimDefine = 5 + 14;

TEST_F(FSXWriteListTest, EveryValueIsSentOnceAndThenWhenItsBytesChange) {
  // The bytes sum to 12345, the start value of the kept sum: sent all the same.
  const std::array<uint8_t, 8> first = {3, 255, 119, 0, 0, 0, 0, 0};
  ASSERT_EQ(WriteValueSum(first.data(), 8), 12345);
  SetAileronTrimBytes(first);
  connector->SendWriteList();
  EXPECT_TRUE(Writes().empty()) << "nothing is enabled while the aircraft is being placed";

  connector->WriteValues().positionWriteEnable = 1;
  connector->SendWriteList();
  EXPECT_EQ(Defines(), (std::set<uint32_t>{5, 6, 7, 8, 9, 10, 17, 18, 19, 20}));
  for (const auto& w : Writes()) {
    EXPECT_EQ(w.object_id, 0u);
    EXPECT_EQ(w.flags, 0u);
    EXPECT_EQ(w.array_count, 0u);
    EXPECT_EQ(w.unit_size, 8u);
    if (w.define_id == kAileronTrimDefine) {
      EXPECT_EQ(w.data, std::vector<uint8_t>(first.begin(), first.end()));
    }
  }

  server.ClearCalls();
  connector->SendWriteList();
  EXPECT_TRUE(Writes().empty());

  // +33 on the first byte and -1 on the second keep the sum.
  const std::array<uint8_t, 8> same_sum = {36, 254, 119, 0, 0, 0, 0, 0};
  ASSERT_EQ(WriteValueSum(same_sum.data(), 8), 12345);
  SetAileronTrimBytes(same_sum);
  connector->SendWriteList();
  ASSERT_EQ(Writes().size(), 1u);
  EXPECT_EQ(Writes()[0].define_id, kAileronTrimDefine);
  EXPECT_EQ(connector->WriteList()[14].lastSentSum, 12345);
}

TEST_F(FSXWriteListTest, DisabledValuesWaitAndGoOutWhenEnabledAgain) {
  GetFDESystemData(&reg)->commendReposition = 0;  // velocities go out while the model flies
  connector->WriteValues().positionWriteEnable = 1;
  *connector->HostConnectorEnableByte() = 0;
  connector->SendWriteList();
  EXPECT_TRUE(Writes().empty()) << "silent while the connection flag is clear";

  *connector->HostConnectorEnableByte() = 1;
  connector->SendWriteList();
  EXPECT_EQ(Defines(), (std::set<uint32_t>{5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));

  // A change made while disabled is sent when the value is enabled again.
  server.ClearCalls();
  GetFDESystemData(&reg)->commendReposition = 1;
  connector->WriteValues().positionWriteEnable = 0;
  GetFDESystemData(&reg)->position.u_fps = 120.0;
  connector->WriteValues().latitude_rad = 0.7;
  connector->SendWriteList();
  EXPECT_TRUE(Writes().empty());
  GetFDESystemData(&reg)->commendReposition = 0;
  connector->WriteValues().positionWriteEnable = 1;
  connector->SendWriteList();
  EXPECT_EQ(Defines(), (std::set<uint32_t>{5, 14}));
}

// A host that starts (or loads) in flight with its trims set: the module takes
// them, and the first write after the reposition carries them back unchanged,
// not the write list's start value of 0, which the host would take as a trim
// change.
TEST_F(FSXWriteListTest, TheFirstWriteCarriesTheTrimsTheModuleTookFromTheHost) {
  constexpr uint32_t kRudderTrimDefine = 5 + 15;
  struct Row {
    double rudder_pct, aileron_pct;
  };
  for (const Row row : {Row{-46.7, 12.5}, Row{80.0, -3.0}}) {
    SCOPED_TRACE(row.rudder_pct);
    TearDown();
    SetUp();
    GetFDESystemData(&reg)->commendReposition = 1;
    Packet(FSXConnector::kRequestListA, {{"RUDDER TRIM PCT", D(row.rudder_pct)}, {"AILERON TRIM PCT", D(row.aileron_pct)}});
    Frame();
    EXPECT_TRUE(Writes().empty()) << "nothing goes out while the aircraft is being placed";

    GetFDESystemData(&reg)->commendReposition = 0;
    Frame();
    std::map<uint32_t, double> sent;
    for (const auto& w : Writes()) {
      double v = 0.0;
      if (w.data.size() == sizeof v) std::memcpy(&v, w.data.data(), sizeof v);
      sent[w.define_id] = v;
    }
    ASSERT_TRUE(sent.count(kRudderTrimDefine) && sent.count(kAileronTrimDefine));
    EXPECT_NEAR(sent[kRudderTrimDefine], row.rudder_pct, 1e-4);
    EXPECT_NEAR(sent[kAileronTrimDefine], row.aileron_pct, 1e-9);

    // Its echo is no trim change: the module's trims stand and nothing more goes out.
    server.ClearCalls();
    Packet(FSXConnector::kRequestListA, {{"RUDDER TRIM PCT", D(sent[kRudderTrimDefine])},
                                         {"AILERON TRIM PCT", D(sent[kAileronTrimDefine])}});
    Frame();
    EXPECT_NEAR(+GetFlightControlsSystemData(&reg)->out.rudderTrim_cmd, row.rudder_pct / 100.0, 1e-6);
    EXPECT_EQ(Defines().count(kRudderTrimDefine) + Defines().count(kAileronTrimDefine), 0u);
  }
}

// The trim switches move the module's trims over several frames while the
// host's packets bring each write back some frames late: those older values
// are the module's own, so its trims never step back, and once the host has
// caught up both hold the last value. A trim the host then makes is taken.
TEST_F(FSXWriteListTest, TheHostsLateEchoesOfTheTrimsDoNotTakeThemBack) {
  constexpr uint32_t kRudderTrimDefine = 5 + 15;
  FlightControlsSystemData& fc = *GetFlightControlsSystemData(&reg);
  std::vector<std::map<uint32_t, double>> host_frames = {{{kRudderTrimDefine, 0.0}, {kAileronTrimDefine, 0.0}}};
  const auto host_packet = [&](size_t lag) {
    const auto& host = host_frames[host_frames.size() > lag ? host_frames.size() - 1 - lag : 0];
    Packet(FSXConnector::kRequestListA, {{"RUDDER TRIM PCT", D(host.at(kRudderTrimDefine))},
                                         {"AILERON TRIM PCT", D(host.at(kAileronTrimDefine))}});
  };
  const auto frame = [&] {
    server.ClearCalls();
    GetFDESystemData(&reg)->commendReposition = 0;  // placed: the write list goes out
    Frame();
    auto host = host_frames.back();
    for (const auto& w : Writes()) {
      double v = 0.0;
      if (w.data.size() == sizeof v) std::memcpy(&v, w.data.data(), sizeof v);
      if (host.count(w.define_id)) host[w.define_id] = v;
    }
    host_frames.push_back(host);
  };
  for (const size_t lag : {1u, 2u, 3u}) {
    SCOPED_TRACE(lag);
    fc.out.rudderTrim_cmd = 0.0f;
    fc.aileronTrim_effect = 0.0;
    for (int i = 0; i < 40; ++i) frame();
    float rudder = 0.0f;
    double aileron = 0.0;
    for (int i = 0; i < 60; ++i) {
      if (i < 20) {  // the switches held for 20 frames, then let go
        fc.out.rudderTrim_cmd += 0.004f;
        fc.aileronTrim_effect -= 0.002;
      }
      host_packet(lag);
      ASSERT_GE(+fc.out.rudderTrim_cmd, rudder) << "frame " << i;
      ASSERT_LE(+fc.aileronTrim_effect, aileron) << "frame " << i;
      rudder = fc.out.rudderTrim_cmd;
      aileron = fc.aileronTrim_effect;
      frame();
    }
    EXPECT_NEAR(rudder, 0.08f, 1e-6);
    EXPECT_NEAR(aileron, -0.04, 1e-9);
    EXPECT_NEAR(host_frames.back().at(kRudderTrimDefine), 8.0, 1e-4);
    EXPECT_NEAR(host_frames.back().at(kAileronTrimDefine), -4.0, 1e-9);

    Packet(FSXConnector::kRequestListA, {{"RUDDER TRIM PCT", D(-20.0)}, {"AILERON TRIM PCT", D(5.0)}});
    EXPECT_FLOAT_EQ(+fc.out.rudderTrim_cmd, -0.2f);
    EXPECT_DOUBLE_EQ(+fc.aileronTrim_effect, 0.05);
    host_frames.push_back({{kRudderTrimDefine, -20.0}, {kAileronTrimDefine, 5.0}});
    frame();
  }
}

TEST_F(FSXWriteListTest, ARefusedWriteIsTriedAgainOnTheNextPass) {
  bool refuse = true;
  simconnect::ServerHooks hooks;
  hooks.refuse_call = [&refuse](const simconnect::Call& call) {
    return refuse && call.kind() == simconnect::CallKind::SetDataOnSimObject;
  };
  server.SetHooks(hooks);
  connector->WriteValues().positionWriteEnable = 1;
  connector->WriteValues().latitude_rad = 0.5;
  connector->SendWriteList();
  EXPECT_EQ(Writes().size(), 10u);
  refuse = false;
  server.ClearCalls();
  connector->SendWriteList();
  EXPECT_EQ(Writes().size(), 10u);
  server.ClearCalls();
  connector->SendWriteList();
  EXPECT_TRUE(Writes().empty());
  // The hook reads this test's local: it must not outlive it (the connector
  // still calls the server when the fixture closes it).
  server.SetHooks({});
}

}  // namespace

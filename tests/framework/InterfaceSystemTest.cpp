#include "framework/InterfaceSystem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "blocks/InterfaceSystemData.h"
#include "blocks/StatesSystemData.h"
#include "framework/CProp.h"
#include "framework/IcpChecksum.h"
#include "framework/VariableNameIndex.h"
#include "tests/support/LogCapture.h"

namespace {

#pragma pack(push, 1)
struct Panel {
  uint8_t switch_a;  // a cockpit control
  uint8_t switch_b;
};
struct DemoBlock {
  uint8_t lamp;
  uint16_t counter;
  Panel panel;  // described as a whole and switch by switch
  uint8_t failure;
  uint8_t refusable;
  uint8_t request;
  char file_name[16];
  IcpTableHeader header;
};
#pragma pack(pop)

class RecordingConnector : public IcpConnector {
 public:
  struct Sent {
    uint16_t id, size, checksum;
    std::vector<uint8_t> bytes;
  };
  void Send(const IcpVariableMessage* m) override {
    const auto* p = static_cast<const uint8_t*>(m->address);
    sent.push_back({m->id, m->size, m->checksum, std::vector<uint8_t>(p, p + m->size)});
  }
  size_t CountOf(uint16_t id) const {
    size_t n = 0;
    for (const auto& s : sent) n += s.id == id;
    return n;
  }
  std::vector<Sent> sent;
};

// Ids of the demo block's descriptors.
enum : uint16_t { kLamp = 0x7000, kCounter, kPanel, kSwitchA, kSwitchB, kFailure, kRefusable, kFileName };

class InterfaceSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    states = GetStatesSystemData(&reg);
    states->settingsRead = 1;
    block = static_cast<DemoBlock*>(AllocateZeroedBlock(sizeof(DemoBlock), "Demo System data"));
    IcpTableBuilder b;
    ICP_ADD(b, block->lamp, 0, 0x0010, "Demo_->lamp", "unsigned char");
    ICP_ADD(b, block->counter, 2, 0x0001, "Demo_->counter", "unsigned short");
    ICP_ADD(b, block->panel, 0, 0x0000, "Demo_->panel", "struct Panel");
    ICP_ADD(b, block->panel.switch_a, 0, ICP_LOCAL_WINS, "Demo_->panel.switch_a", "unsigned char");
    ICP_ADD(b, block->panel.switch_b, 0, ICP_LOCAL_WINS | ICP_NO_SITUATION, "Demo_->panel.switch_b",
            "unsigned char");
    ICP_ADD(b, block->failure, 0, ICP_KEEP_SENT_CHECKSUM, "Demo_->failure", "unsigned char");
    ICP_ADD(b, block->refusable, 0, ICP_REFUSABLE, "Demo_->refusable", "unsigned char");
    ICP_ADD_ALT(b, block->file_name, 0, 0x0000, "Demo_->file_name", "char [16]", block->request);
    b.Install(block->header, kLamp);
    RegisterBlock(&reg, "Demo System data", block, "ICP Demo System", &block->header);
  }
  void TearDown() override {
    exchange.reset();
    ReleaseBlock(&reg, "Demo System data", block, "ICP Demo System", &block->header);
    ReleaseStatesSystemData(&reg);
  }
  // Registers the first count connectors, which outlive the exchange.
  void Start(int count = 0) {
    for (int i = 0; i < count; ++i) reg.addObject(("CONNECTOR " + std::to_string(i)).c_str(), &connectors[i]);
    exchange = std::make_unique<InterfaceSystem>(&reg);
    data = GetInterfaceSystemData(&reg);
  }
  void Passes(int n) {
    for (int i = 0; i < n; ++i) exchange->Run(0);
  }
  IcpVariableMessage Message(uint16_t id, const void* bytes, uint16_t size) const {
    return {id, size, IcpChecksum(bytes, size), bytes};
  }

  CProp reg;
  RecordingConnector connectors[9];
  StatesSystemData* states = nullptr;
  DemoBlock* block = nullptr;
  std::unique_ptr<InterfaceSystem> exchange;
  InterfaceSystemData* data = nullptr;
};

}  // namespace

TEST_F(InterfaceSystemTest, WithoutConnectorsCollectsRecordsButSendsAndExcludesNothing) {
  Start();
  Passes(1);
  EXPECT_EQ(+data->recordCount, 3);  // states, demo, interface in registry order
  const IcpTableHeader* second = data->records[1];
  EXPECT_EQ(second, &block->header);
  for (int e = 0; e < block->header.count; ++e) EXPECT_FALSE(block->header.Table()[e].flags & ICP_EXCLUDED);
  uint16_t id = 0;
  ASSERT_NE(FindVariableByName(data, "Demo_->panel.switch_a", &id), nullptr);
  EXPECT_EQ(id, kSwitchA);
  EXPECT_EQ(FindVariableById(data, kFileName)->address, block->file_name);
}

TEST_F(InterfaceSystemTest, ChangedVariableIsSentOnThreeServedPassesAndUnwantedOnesAreExcluded) {
  RecordingConnector& lamps = connectors[0];
  lamps.interestMask = 0x0010;
  Start(1);
  Passes(1);  // collects; current values count as already sent
  EXPECT_TRUE(lamps.sent.empty());
  EXPECT_TRUE(block->header.Find(kCounter)->flags & ICP_EXCLUDED);
  EXPECT_FALSE(block->header.Find(kLamp)->flags & ICP_EXCLUDED);

  block->lamp = 7;
  Passes(5);
  ASSERT_EQ(lamps.CountOf(kLamp), 3u);
  EXPECT_EQ(lamps.sent[0].bytes, std::vector<uint8_t>{7});
  EXPECT_EQ(lamps.sent[0].checksum, IcpChecksum(&block->lamp, 1));
  EXPECT_EQ(lamps.CountOf(kCounter), 0u);
}

TEST_F(InterfaceSystemTest, RateDividerAndPhaseDecideWhenAChangeIsSeen) {
  RecordingConnector& all = connectors[0];
  Start(1);
  Passes(1);
  block->counter = 5;  // rate 2, phase 1: due when (pass + 0) % 2 == 0 ... offset (1*2)/4 = 0
  exchange->Run(0);    // pass counter 1: not due
  EXPECT_EQ(all.CountOf(kCounter), 0u);
  exchange->Run(0);  // pass counter 2: due
  EXPECT_EQ(all.CountOf(kCounter), 1u);
}

TEST_F(InterfaceSystemTest, RollingRefreshSendsEveryVariableOfOneRecordOnce) {
  RecordingConnector& all = connectors[0];
  Start(1);
  exchange->passCount8 = 123;
  Passes(2);  // the second pass makes the counter 125
  EXPECT_EQ(exchange->refreshRecord, 1);
  EXPECT_EQ(all.CountOf(kLamp), 1u);
  EXPECT_EQ(all.CountOf(kFileName), 1u);
  all.sent.clear();
  exchange->passCount8 = 249;
  Passes(1);  // 250 starts a refresh step ...
  EXPECT_EQ(exchange->refreshRecord, 2);
  Passes(5);
  EXPECT_EQ(exchange->refreshRecord, 2);
  Passes(1);  // ... and the next one comes 6 passes later, at 0
  EXPECT_EQ(exchange->passCount8, 0);
  EXPECT_EQ(exchange->refreshRecord, 0);
}

TEST_F(InterfaceSystemTest, ReceivedValuesFollowTheSizeAndEchoRules) {
  RecordingConnector& peer = connectors[0];
  Start(1);
  Passes(1);
  const uint8_t zero = 0;
  const IcpVariableMessage id0{0, 1, 0, &zero};
  data->interface_resend_data_flag = 0;
  exchange->ApplyVariable(&id0, &peer);
  EXPECT_EQ(+data->interface_resend_data_flag, 0);

  const char name[17] = "0123456789abcdef";
  IcpVariableMessage shorter = Message(kFileName, name, 15);
  exchange->ApplyVariable(&shorter, &peer);
  EXPECT_EQ(std::string(block->file_name, 15), "0123456789abcde");
  EXPECT_EQ(+block->file_name[15], 0);
  IcpVariableMessage longer = Message(kLamp, name, 2);
  exchange->ApplyVariable(&longer, &peer);
  EXPECT_EQ(+block->lamp, 0);

  // A value received from a connector is not sent back to anyone.
  const uint8_t nine = 9;
  IcpVariableMessage lamp = Message(kLamp, &nine, 1);
  exchange->ApplyVariable(&lamp, &peer);
  EXPECT_EQ(+block->lamp, 9);
  Passes(4);
  EXPECT_EQ(peer.CountOf(kLamp), 0u);
  // The same value sent back again changes nothing.
  block->lamp = 1;
  exchange->ApplyVariable(&lamp, &peer);
  EXPECT_EQ(+block->lamp, 1);
}

TEST_F(InterfaceSystemTest, ControlWithPendingSendRefusesAReceivedRecordThatCoversIt) {
  RecordingConnector& peer = connectors[0];
  Start(1);
  Passes(1);
  block->panel.switch_a = 1;  // the pilot moved the switch
  Passes(1);                  // its send is now pending
  const Panel remote{0, 1};
  IcpVariableMessage panel = Message(kPanel, &remote, sizeof remote);
  exchange->ApplyVariable(&panel, &peer);
  EXPECT_EQ(+block->panel.switch_a, 1);
  EXPECT_EQ(+block->panel.switch_b, 0);
  // The counter ends where the pending switch begins: it does not cover it.
  const uint16_t count = 0x1234;
  IcpVariableMessage counter = Message(kCounter, &count, 2);
  exchange->ApplyVariable(&counter, &peer);
  EXPECT_EQ(+block->counter, 0x1234);
}

TEST_F(InterfaceSystemTest, KeepSentChecksumPassesAValueOnToEveryConnectorIncludingTheSender) {
  RecordingConnector& a = connectors[0];
  RecordingConnector& b = connectors[1];
  Start(2);
  Passes(1);
  const uint8_t failed = 1;
  IcpVariableMessage failure = Message(kFailure, &failed, 1);
  exchange->ApplyVariable(&failure, &a);
  Passes(1);
  EXPECT_EQ(a.CountOf(kFailure), 1u);
  EXPECT_EQ(b.CountOf(kFailure), 1u);
}

TEST_F(InterfaceSystemTest, RefusableVariablesAreRefusedFromConnectorsThatAskForIt) {
  RecordingConnector& strict = connectors[0];
  RecordingConnector& lax = connectors[1];
  strict.options = IcpConnector::ICP_REFUSE_REFUSABLE;
  Start(2);
  Passes(1);
  const uint8_t one = 1;
  IcpVariableMessage m = Message(kRefusable, &one, 1);
  exchange->ApplyVariable(&m, &strict);
  EXPECT_EQ(+block->refusable, 0);
  exchange->ApplyVariable(&m, &lax);
  EXPECT_EQ(+block->refusable, 1);
}

TEST_F(InterfaceSystemTest, CollectionLimitsAreLoggedAndRetried) {
  LogCapture log;
  Start(9);
  Passes(2);
  EXPECT_EQ(log.lines().size(), 2u);
  EXPECT_EQ(log.lines()[0], "Too many connectors 9, ");
  EXPECT_EQ(+data->connectorCount, 9);
}

TEST_F(InterfaceSystemTest, OversizedDescriptorRecordStopsTheCollection) {
  IcpTableHeader huge{1024, 0x6000, 0};
  reg.addObject("ICP Huge System", &huge);
  LogCapture log;
  Start();
  Passes(1);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0], "InterfaceSystem: too many ICP records (ICP/Length) 2, 400, ");
  EXPECT_EQ(+data->recordsCollected, 0);
  reg.removeObject("ICP Huge System");
}

TEST_F(InterfaceSystemTest, TeardownDetachesConnectorsAndFreesTheInterfaceBlock) {
  RecordingConnector& peer = connectors[0];
  peer.exchangeAttached = 1;
  Start(1);
  Passes(1);
  EXPECT_TRUE(IsExchangeActive());
  exchange.reset();
  EXPECT_FALSE(IsExchangeActive());
  EXPECT_EQ(+peer.exchangeAttached, 0);
  EXPECT_EQ(reg.getObject("Interface System data"), nullptr);
  EXPECT_EQ(reg.getObject("ICP Interface System"), nullptr);
}

// Given the collected records, the name index finds every described variable
// the walk finds, and nothing for a name or exchange that has none; when the
// records are collected again with another block's among them (one of its
// names also the demo block's), it finds what the walk finds then, and after
// that block is gone, none of its names.
TEST_F(InterfaceSystemTest, TheNameIndexFindsWhatTheWalkFindsThroughARecollection) {
  Start();
  Passes(1);
  VariableNameIndex index;
  const auto expect_as_the_walk = [&](const char* note) {
    SCOPED_TRACE(note);
    for (int32_t r = 0; r < data->recordCount; ++r)
      for (int32_t e = 0; e < data->records[r]->count; ++e) {
        const char* name = data->records[r]->Table()[e].name;
        EXPECT_EQ(index.Find(data, name), FindVariableByName(data, name)) << name;
      }
  };
  expect_as_the_walk("collected once");
  EXPECT_EQ(index.Find(data, "Demo_->nothing"), nullptr);
  EXPECT_EQ(index.Find(data, nullptr), nullptr);
  EXPECT_EQ(index.Find(nullptr, "Demo_->lamp"), nullptr);

  struct OtherBlock {
    uint8_t lamp;
    uint8_t other;
    IcpTableHeader header;
  };
  auto* other = static_cast<OtherBlock*>(AllocateZeroedBlock(sizeof(OtherBlock), "Other System data"));
  IcpTableBuilder b;
  ICP_ADD(b, other->lamp, 0, 0x0000, "Demo_->lamp", "unsigned char");
  ICP_ADD(b, other->other, 0, 0x0000, "Other_->other", "unsigned char");
  b.Install(other->header, 0x7100);
  RegisterBlock(&reg, "Other System data", other, "ICP Other System", &other->header);
  data->recordsCollected = 0;
  Passes(1);
  ASSERT_NE(FindVariableByName(data, "Other_->other"), nullptr);
  expect_as_the_walk("collected with the other block");
  EXPECT_EQ(index.Find(data, "Demo_->lamp")->address, &block->lamp) << "the first record's stays";

  ReleaseBlock(&reg, "Other System data", other, "ICP Other System", &other->header);
  data->recordsCollected = 0;
  Passes(1);
  EXPECT_EQ(index.Find(data, "Other_->other"), nullptr);
  expect_as_the_walk("collected again without it");
}

#include "host/peripherals/CSharedCockpitSystem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "blocks/StatesSystemData.h"
#include "framework/CProp.h"
#include "tests/support/BlockCleanup.h"

namespace {

class SharedCockpitSystemTest : public testing::Test {
 protected:
  void SetUp() override { states = GetStatesSystemData(&reg); }
  void TearDown() override { ReleaseAllBlocks(reg); }
  void Setting(const char* line) {
    std::string section;
    states->settings.ParseLine("[UDP_CONNECTOR_0]", section);
    states->settings.ParseLine(line, section);
  }

  CProp reg;
  StatesSystemData* states = nullptr;
};

TEST_F(SharedCockpitSystemTest, BroadcastSettingDecidesTheLinkQualityOfTheStandAloneSeat) {
  struct Row {
    const char* setting;
    uint8_t not_allowed;
    uint8_t quality;
  };
  const Row rows[] = {{"", 1, 5}, {"UDP_BROADCAST_ALLOWED=0.4", 1, 5}, {"UDP_BROADCAST_ALLOWED=0.6", 0, 0},
                      {"UDP_BROADCAST_ALLOWED=1", 0, 0}};
  for (const Row& row : rows) {
    states->settings.Clear();
    Setting(row.setting);
    CSharedCockpitSystem system(&reg);
    SharedCockpitSystemData* d = system.block();
    EXPECT_EQ(system.RateDivider(), 8);
    EXPECT_EQ(+d->broadcastNotAllowed, row.not_allowed) << row.setting;
    EXPECT_EQ(+d->linkQuality, 0) << "before the first pass";
    system.Update();
    EXPECT_EQ(+d->linkQuality, row.quality) << row.setting;
  }
}

TEST_F(SharedCockpitSystemTest, ThePassUndoesWhatThePanelSelected) {
  CSharedCockpitSystem system(&reg);
  SharedCockpitSystemData* d = system.block();
  const auto* power = reinterpret_cast<const uint8_t*>(&d->SCPower);
  for (size_t i = 0; i < sizeof d->SCPower; ++i)
    EXPECT_EQ(+power[i], i + 2 >= sizeof d->SCPower ? 255 : 0) << "SCPower byte " << i;

  // The panel makes the seat master of the flight controls and slave of the
  // engines and toggles the link on; readers see that until the next pass.
  d->FCSStatus = CSharedCockpitSystem::kRoleMaster;
  d->ENGStatus = CSharedCockpitSystem::kRoleSlave;
  d->connected = 1;
  d->otherSideFCSStatusTransmit = CSharedCockpitSystem::kRoleSlave;
  d->otherSideENGStatusTransmit = CSharedCockpitSystem::kRoleMaster;
  system.Update();

  EXPECT_EQ(+d->connected, 0);
  EXPECT_EQ(+d->FCSStatus, 0);
  EXPECT_EQ(+d->ENGStatus, 0);
  EXPECT_EQ(+d->otherSideFCSStatusTransmit, 0);
  EXPECT_EQ(+d->otherSideENGStatusTransmit, CSharedCockpitSystem::kRoleMaster)
      << "only the flight-control request is cleared";
  EXPECT_EQ(+d->linkQuality, 5);
}

TEST(IPv4EndpointTest, ParsesAndFormatsTheSocketAddressLayout) {
  struct Row {
    const char* text;
    uint8_t address[4];
    uint16_t port;
    const char* formatted;
  };
  const Row rows[] = {
      {"10.0.0.7:5000", {10, 0, 0, 7}, 5000, "10.0.0.7:5000"},
      {"1.2.3.4.5.6", {1, 2, 3, 4}, 5, "1.2.3.4:5"},     // stops at the sixth part
      {"192.168.1", {192, 168, 1, 0}, 0, "192.168.1.0:0"},  // missing parts are 0
      {"", {0, 0, 0, 0}, 0, "0.0.0.0:0"},
  };
  for (const Row& row : rows) {
    const IPv4Endpoint e = IPv4Endpoint::Parse(row.text);
    EXPECT_EQ(+e.family, 2) << row.text;
    EXPECT_EQ(std::memcmp(e.address, row.address, 4), 0) << row.text;
    EXPECT_EQ(e.Port(), row.port) << row.text;
    EXPECT_EQ(e.Format(), row.formatted) << row.text;
  }

  const IPv4Endpoint e(10, 0, 0, 7, 5000);
  uint8_t bytes[8];
  std::memcpy(bytes, &e, sizeof bytes);
  const uint8_t expected[8] = {2, 0, 0x13, 0x88, 10, 0, 0, 7};  // family little-endian, port network order
  EXPECT_EQ(std::memcmp(bytes, expected, sizeof bytes), 0);
}

}  // namespace

#include "host/peripherals/OffsetLinkExchange.h"

#include <gtest/gtest.h>

#include <vector>

#include "blocks/AudioSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/NavSystemData.h"
#include "blocks/SoundSystemData.h"
#include "blocks/StatesSystemData.h"
#include "framework/CProp.h"
#include "platform/offsetlink/OffsetLink.h"
#include "platform/offsetlink/OffsetServer.h"
#include "tests/support/BlockCleanup.h"

using namespace offsetlink;

namespace {

class OffsetLinkExchangeTest : public testing::Test {
 protected:
  void SetUp() override {
    Reset();
    GetStatesSystemData(&reg);
    efis = GetEFISSystemData(&reg);
    nav = GetNavSystemData(&reg);
    fde = GetFDESystemData(&reg);
    sound = GetSoundSystemData(&reg);
    audio = GetAudioSystemData(&reg);
    blocks = {efis, nav, fde, sound, audio};
  }
  void TearDown() override {
    Reset();
    ReleaseAllBlocks(reg);
  }
  static void Reset() {
    OffsetLinkExchangeClose();
    OffsetLinkClose();
    StopOffsetServer();
    ResetOffsetLinkCallCounts();
  }

  // Module start with the server present.
  void Open() {
    StartOffsetServer();
    OffsetLinkExchangeOpen();
    ASSERT_TRUE(IsOffsetLinkExchangeOpen());
  }
  void Exchange(uint32_t tick) { OffsetLinkExchangeWith(blocks, &tick); }

  // Requests served with the given message number onwards.
  static std::vector<OffsetRequestRecord> ServedSince(uint32_t message) {
    std::vector<OffsetRequestRecord> out;
    for (const OffsetRequestRecord& r : ServedOffsetRequests())
      if (r.message >= message) out.push_back(r);
    return out;
  }

  CProp reg;
  OffsetLinkBlocks blocks{};
  EFISSystemData* efis = nullptr;
  NavSystemData* nav = nullptr;
  FDESystemData* fde = nullptr;
  SoundSystemData* sound = nullptr;
  AudioSystemData* audio = nullptr;
};

TEST_F(OffsetLinkExchangeTest, WithoutTheServerNothingIsEverSentAndStopDoesNotClose) {
  OffsetLinkExchangeOpen();
  EXPECT_FALSE(IsOffsetLinkExchangeOpen());

  // A server that appears later is not looked for again.
  StartOffsetServer();
  nav->atcTransponders[0].ident = 1;
  Exchange(1000);
  OffsetLinkExchange();
  OffsetLinkExchangeClose();

  const OffsetLinkCalls calls = OffsetLinkCallCounts();
  EXPECT_EQ(calls.open, 1);
  EXPECT_EQ(calls.write + calls.read + calls.process + calls.close, 0);
  EXPECT_EQ(OffsetMessageCount(), 0u);
}

TEST_F(OffsetLinkExchangeTest, EachFrameWritesFuelFlowsAndCameraClassInOrder) {
  Open();
  fde->engine_Params[0].FF_pph = 812.5;
  fde->engine_Params[1].FF_pph = 798.25;
  sound->cameraClass = 2;
  SetOffsetAreaValue<double>(kOffsetZeroDouble, 7.0);

  Exchange(0);

  EXPECT_EQ(OffsetAreaValue<double>(kOffsetEngine1FuelFlow), 812.5);
  EXPECT_EQ(OffsetAreaValue<double>(kOffsetEngine2FuelFlow), 798.25);
  EXPECT_EQ(OffsetAreaValue<double>(kOffsetZeroDouble), 0.0);
  EXPECT_EQ(OffsetAreaValue<double>(kOffsetCameraClass), 2.0);

  // Message 1 was the open; 2 the standby byte alone; 3 the four doubles.
  const std::vector<OffsetRequestRecord> served = ServedSince(2);
  const std::vector<std::pair<uint32_t, uint32_t>> expected = {
      {2, kOffsetTransponderStandby}, {3, kOffsetEngine1FuelFlow}, {3, kOffsetEngine2FuelFlow},
      {3, kOffsetZeroDouble},         {3, kOffsetCameraClass}};
  ASSERT_EQ(served.size(), expected.size());
  for (size_t i = 0; i < served.size(); ++i) {
    EXPECT_EQ(served[i].message, expected[i].first) << i;
    EXPECT_EQ(served[i].offset, expected[i].second) << i;
    EXPECT_TRUE(served[i].is_write) << i;
    EXPECT_EQ(served[i].size, served[i].offset == kOffsetTransponderStandby ? 1u : 8u) << i;
  }
}

TEST_F(OffsetLinkExchangeTest, StandbyIsWrittenFirstTimeAndOnEveryModeChangeOfTheSelectedTransponder) {
  Open();
  efis->ARCDUs[0].selectedTransponder = 1;
  nav->atcTransponders[0].mode = 0;  // not selected: never looked at
  struct Row {
    uint8_t mode;
    bool is_written;
    uint8_t area;  // 0x7B91 after the frame
    const char* note;
  };
  const Row rows[] = {
      {2, true, 0, "on: first frame always writes, even 0 over 0"},
      {2, false, 0, "unchanged mode"},
      {1, true, 1, "standby"},
      {1, false, 1, "still standby"},
      {0, true, 1, "off: the host shows it as standby"},
      {2, true, 0, "on again"},
  };
  SetOffsetAreaValue<uint8_t>(kOffsetTransponderStandby, 0);
  for (const Row& row : rows) {
    nav->atcTransponders[1].mode = row.mode;
    const uint32_t before = OffsetMessageCount();
    Exchange(0);
    EXPECT_EQ(OffsetMessageCount() - before, row.is_written ? 2u : 1u) << row.note;
    EXPECT_EQ(+OffsetAreaValue<uint8_t>(kOffsetTransponderStandby), row.area) << row.note;
  }
}

TEST_F(OffsetLinkExchangeTest, IdentOfEitherUnitsTransponderSetsTheByteAndReleasingWritesNothing) {
  Open();
  efis->ARCDUs[0].selectedTransponder = 0;
  efis->ARCDUs[1].selectedTransponder = 1;

  Exchange(0);
  EXPECT_EQ(+OffsetAreaValue<uint8_t>(kOffsetTransponderIdent), 0);

  nav->atcTransponders[1].ident = 1;  // through unit 2
  Exchange(0);
  EXPECT_EQ(+OffsetAreaValue<uint8_t>(kOffsetTransponderIdent), 1);

  nav->atcTransponders[1].ident = 0;
  Exchange(0);
  EXPECT_EQ(+OffsetAreaValue<uint8_t>(kOffsetTransponderIdent), 1) << "the host side clears it";
  SetOffsetAreaValue<uint8_t>(kOffsetTransponderIdent, 0);
  Exchange(0);
  EXPECT_EQ(+OffsetAreaValue<uint8_t>(kOffsetTransponderIdent), 0);

  // A selection byte that names no transponder reads the first one.
  efis->ARCDUs[0].selectedTransponder = 7;
  nav->atcTransponders[0].ident = 1;
  Exchange(0);
  EXPECT_EQ(+OffsetAreaValue<uint8_t>(kOffsetTransponderIdent), 1);
}

TEST_F(OffsetLinkExchangeTest, RadioFlagsAreReadEvery64TicksAndCopiedOnlyOnChange) {
  Open();
  SetOffsetAreaValue<uint8_t>(kOffsetCom1Receive, 1);
  SetOffsetAreaValue<uint8_t>(kOffsetCom2Transmit, 1);

  Exchange(63);
  EXPECT_EQ(+audio->VHFReceiver[0].rx_flag, 0) << "not yet due";

  Exchange(64);
  EXPECT_EQ(+audio->VHFReceiver[0].rx_flag, 1);
  EXPECT_EQ(+audio->VHFReceiver[0].tx_flag, 0);
  EXPECT_EQ(+audio->VHFReceiver[1].rx_flag, 0);
  EXPECT_EQ(+audio->VHFReceiver[1].tx_flag, 1);

  // The avionics change a flag; the same host value does not put it back.
  audio->VHFReceiver[0].rx_flag = 0;
  const uint32_t before = OffsetMessageCount();
  Exchange(127);
  EXPECT_EQ(OffsetMessageCount() - before, 1u) << "no read before tick 128";
  Exchange(128);
  EXPECT_EQ(OffsetMessageCount() - before, 3u);
  EXPECT_EQ(+audio->VHFReceiver[0].rx_flag, 0);

  // A host change is copied; a failed message reads 0, which is a change too.
  SetOffsetAreaValue<uint8_t>(kOffsetCom1Transmit, 1);
  Exchange(192);
  EXPECT_EQ(+audio->VHFReceiver[0].tx_flag, 1);
  RefuseOffsetMessages(true);
  Exchange(256);
  EXPECT_EQ(+audio->VHFReceiver[0].tx_flag, 0);
  EXPECT_EQ(+audio->VHFReceiver[1].tx_flag, 0);
}

TEST_F(OffsetLinkExchangeTest, WithoutABaseObjectTheRadioFlagsAreNeverRead) {
  Open();
  SetOffsetAreaValue<uint8_t>(kOffsetCom1Receive, 1);
  OffsetLinkExchangeWith(blocks, nullptr);
  EXPECT_EQ(+audio->VHFReceiver[0].rx_flag, 0);
  for (const OffsetRequestRecord& r : ServedOffsetRequests()) EXPECT_TRUE(r.is_write);
}

TEST_F(OffsetLinkExchangeTest, CloseEndsTheLinkAndTheExchange) {
  Open();
  OffsetLinkExchangeClose();
  EXPECT_FALSE(IsOffsetLinkExchangeOpen());
  EXPECT_FALSE(OffsetLinkIsOpen());
  EXPECT_EQ(OffsetLinkCallCounts().close, 1);
  const uint32_t before = OffsetMessageCount();
  Exchange(1000);
  EXPECT_EQ(OffsetMessageCount(), before);
}

}  // namespace

#include "simhost/OffsetLinkHost.h"

#include <gtest/gtest.h>

#include "blocks/AudioSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/NavSystemData.h"
#include "blocks/SoundSystemData.h"
#include "blocks/StatesSystemData.h"
#include "framework/CProp.h"
#include "host/peripherals/OffsetLinkExchange.h"
#include "simhost/HostOptions.h"
#include "tests/support/BlockCleanup.h"

namespace {

const offsetlink::OffsetServerPort* NoPort() { return nullptr; }

TEST(OffsetLinkHostTest, TheOptionSwitchesTheServerOnForTheModulesOpen) {
  char program[] = "kvz27-host", install[] = "--install", folder[] = "/tmp", link[] = "--offset-link";
  char* with[] = {program, install, folder, link};
  char* without[] = {program, install, folder};
  simhost::HostOptions options;
  ASSERT_TRUE(simhost::ParseHostOptions(3, without, options));
  EXPECT_FALSE(options.offset_link);
  ASSERT_TRUE(simhost::ParseHostOptions(4, with, options));
  EXPECT_TRUE(options.offset_link);

  simhost::OffsetLinkHost host;
  EXPECT_FALSE(host.Start(&NoPort));
  EXPECT_FALSE(host.Start(static_cast<void*>(nullptr)));
  ASSERT_TRUE(host.Start(&kvz27_OffsetServerPort));
  EXPECT_TRUE(host.IsRunning());

  // The module's side, as module start and one frame run it.
  CProp reg;
  GetStatesSystemData(&reg);
  FDESystemData* fde = GetFDESystemData(&reg);
  AudioSystemData* audio = GetAudioSystemData(&reg);
  fde->engine_Params[1].FF_pph = 640.0;
  OffsetLinkExchangeOpen();
  ASSERT_TRUE(IsOffsetLinkExchangeOpen());
  ASSERT_TRUE(host.WriteByte(kOffsetCom2Receive, 1));
  const uint32_t tick = 64;
  OffsetLinkExchangeWith(
      {GetEFISSystemData(&reg), GetNavSystemData(&reg), fde, GetSoundSystemData(&reg), audio}, &tick);

  EXPECT_EQ(host.ReadDouble(kOffsetEngine2FuelFlow), 640.0);
  EXPECT_EQ(+host.ReadByte(kOffsetTransponderStandby), 1) << "a zero-filled transponder is in standby";
  EXPECT_EQ(+audio->VHFReceiver[1].rx_flag, 1);
  EXPECT_EQ(host.MessageCount(), 4u) << "open, standby, the doubles, the radio flags";

  OffsetLinkExchangeClose();
  host.Stop();
  EXPECT_FALSE(host.IsRunning());
  EXPECT_FALSE(offsetlink::IsOffsetServerRunning());
  EXPECT_EQ(host.MessageCount(), 0u);
  ReleaseAllBlocks(reg);
}

}  // namespace

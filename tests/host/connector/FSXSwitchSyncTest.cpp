#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "blocks/AFCSSystemData.h"
#include "blocks/AudioSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/NavSystemData.h"
#include "blocks/SharedCockpitSystemData.h"
#include "blocks/SoundSystemData.h"
#include "blocks/StatesSystemData.h"
#include "tests/host/connector/FSXHostTestFixture.h"

using namespace fsx_test;

namespace {

class FSXSwitchSyncTest : public ConnectorTest {
 protected:
  void SetUp() override {
    ConnectorTest::SetUp();
    GetFDESystemData(&reg)->commendReposition = 0;
    connector->SyncHostSwitches();  // the first pass switches the host states on
    host.ClearLog();
  }
  // The key events of one pass, without the periodic kept-on states.
  std::vector<KeyEvent> Sync() {
    host.ClearLog();
    connector->SyncHostSwitches();
    std::vector<KeyEvent> events;
    for (const KeyEvent& e : host.events)
      if (e.id != 0x102C1 && e.id != 0x1048D) events.push_back(e);
    return events;
  }
};

TEST_F(FSXSwitchSyncTest, RadiosGoToTheHostInItsEncodings) {
  NavSystemData* nav = GetNavSystemData(&reg);
  EFISSystemData* efis = GetEFISSystemData(&reg);
  nav->NavSources[NavSystem_NAVSOURCE_NAV1].freq = 11030;
  nav->NavSources[NavSystem_NAVSOURCE_ADF1].freq = 3500;
  GetAudioSystemData(&reg)->VHFReceiver[0].freq = 18000;
  nav->atcTransponders[1].activeCode = 0x7700;
  efis->ARCDUs[0].selectedTransponder = 1;
  EXPECT_EQ(Sync(), (std::vector<KeyEvent>{{0x100AC, 0x1030}, {0x103AF, 0x3500000}, {0x100AB, 0x1800},
                                           {0x100B3, 0x7700}}));
  EXPECT_TRUE(Sync().empty());

  // The same standby frequency on both units: one event per unit that changed.
  efis->ARCDUs[0].stby_freq_nav[0] = 10850;
  efis->ARCDUs[1].stby_freq_nav[0] = 10850;
  EXPECT_EQ(Sync(), (std::vector<KeyEvent>{{0x1038F, 0x850}, {0x1038F, 0x850}}));
  efis->ARCDUs[1].stby_freq_nav[0] = 11190;
  EXPECT_EQ(Sync(), (std::vector<KeyEvent>{{0x1038F, 0x1190}}));
  efis->ARCDUs[0].stby_freq_com[1] = 36975;  // 136.975 MHz
  EXPECT_EQ(Sync(), (std::vector<KeyEvent>{{0x1038B, 0x3697}}));
}

TEST_F(FSXSwitchSyncTest, ClockSetSendsTheDayOfTheYear) {
  struct Row {
    uint16_t year;
    uint8_t month_from_0, day;
    int32_t day_of_year;
  };
  StatesSystemData* states = GetStatesSystemData(&reg);
  for (const Row row : {Row{2012, 10, 5, 310}, Row{2011, 2, 1, 60}, Row{2012, 2, 1, 61}, Row{2011, 11, 40, 365}}) {
    SCOPED_TRACE(row.year);
    states->clockSetRequest.year = row.year;
    states->clockSetRequest.month = row.month_from_0;
    states->clockSetRequest.day_of_the_month = row.day;
    states->clockSetRequest.hours = 14;
    states->clockSetRequest.minutes = 35;
    states->clockSetPending = 1;
    EXPECT_EQ(Sync(), (std::vector<KeyEvent>{{0x1021E, row.year},
                                             {0x1021D, row.day_of_year},
                                             {0x1021B, 14},
                                             {0x1021C, 35},
                                             {0x1007D, 1}}));
    EXPECT_EQ(+states->clockSetPending, 0);
  }
  EXPECT_TRUE(Sync().empty());
}

TEST_F(FSXSwitchSyncTest, AutopilotLinkTakesTheHostsChangesBack) {
  AFCSSystemData* afcs = GetAFCSSystemData(&reg);
  EFISSystemData* efis = GetEFISSystemData(&reg);
  EXPECT_TRUE(Sync().empty()) << "off without the setting";
  afcs->host_sync = 1;
  afcs->FGM[0].current_vertcmd_vspeed = -800;
  EXPECT_EQ(Sync(), (std::vector<KeyEvent>{{0x101F4, -800}}));

  // The pilot engages the host's autopilot: ours is asked to follow, and
  // nothing else is synchronised in that frame.
  host.tokens[103] = 1.0;
  host.tokens[120] = 500.0;
  EXPECT_TRUE(Sync().empty());
  EXPECT_EQ(+afcs->inputs.mode_button, 11);
  EXPECT_EQ(+afcs->FGM[0].current_vertcmd_vspeed, -800);
  Sync();
  EXPECT_EQ(+afcs->FGM[1].current_vertcmd_vspeed, 500) << "the host's vertical speed taken back";

  // The host answering with the negative of ours gets ours again.
  afcs->FGM[0].current_vertcmd_vspeed = 700;
  EXPECT_EQ(Sync(), (std::vector<KeyEvent>{{0x101F4, 700}}));
  host.tokens[120] = -700.0;
  EXPECT_EQ(Sync(), (std::vector<KeyEvent>{{0x101F4, 700}}));
  EXPECT_EQ(+afcs->FGM[0].current_vertcmd_vspeed, 700);

  // A heading knob turned 150 degrees at once: 120 now, 30 on the next frame.
  host.tokens[120] = 700.0;
  efis->bugs.HDG_L_bug = 350;
  host.tokens[855] = 140.0;
  Sync();
  EXPECT_EQ(+efis->HDG_L_bug_delta, 120);
  efis->bugs.HDG_L_bug = 110;  // the EFIS applied the step
  efis->HDG_L_bug_delta = 0;
  Sync();
  EXPECT_EQ(+efis->HDG_L_bug_delta, 30);
  efis->bugs.HDG_L_bug = 140;
  efis->HDG_L_bug_delta = 0;
  Sync();
  EXPECT_EQ(+efis->HDG_L_bug_delta, 0) << "taken: the token is seen";

  // A mode key on the host's panel.
  host.tokens[112] = 1.0;
  EXPECT_EQ(Sync(), (std::vector<KeyEvent>{{0x10116, 1}}));
  EXPECT_EQ(+afcs->inputs.mode_button, 8);
}

TEST_F(FSXSwitchSyncTest, HostTokensThatAreNotFiniteAreNotTaken) {
  AFCSSystemData* afcs = GetAFCSSystemData(&reg);
  FDEEnvironmentalData& env = GetFDESystemData(&reg)->environmentalData;
  SoundSystemData* sound = GetSoundSystemData(&reg);
  afcs->host_sync = 1;
  afcs->FGM[0].current_vertcmd_vspeed = 500;
  host.tokens[343] = 20.0;  // wind speed
  host.tokens[344] = 90.0;  // wind direction
  host.tokens[337] = 2.0;   // view zoom
  host.tokens[120] = 500.0;  // the host shows our vertical speed
  for (int i = 0; i < 3; ++i) Sync();
  const double wind_kt = env.windSpeed_kt, wind_dgr = env.windDirection_dgr;
  const int32_t ias = afcs->FGM[0].ias_to_maintain;

  for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(bad);
    for (int32_t token : {343, 344, 346, 337, 120, 109, 116, 855, 105}) host.tokens[token] = bad;
    afcs->inputs.mode_button = 0;
    EXPECT_TRUE(Sync().empty()) << "no mode key and no value sent back";
    EXPECT_DOUBLE_EQ(+env.windSpeed_kt, wind_kt) << "the smoothed wind does not move";
    EXPECT_DOUBLE_EQ(+env.windDirection_dgr, wind_dgr);
    EXPECT_DOUBLE_EQ(+env.verticalWind_kt, 0.0);
    EXPECT_DOUBLE_EQ(+sound->viewZoom, 2.0);
    EXPECT_EQ(+afcs->FGM[0].current_vertcmd_vspeed, 500);
    EXPECT_EQ(+afcs->FGM[0].ias_to_maintain, ias);
    EXPECT_EQ(+afcs->inputs.mode_button, 0);
  }
  // Finite again: the host's wind is smoothed in as before.
  host.tokens[343] = 20.0;
  Sync();
  EXPECT_TRUE(std::isfinite(+env.windSpeed_kt));
}

TEST_F(FSXSwitchSyncTest, HandlesExitsAndAxesWithTheirHoldOffs) {
  FlightControlsSystemData* fc = GetFlightControlsSystemData(&reg);
  SharedCockpitSystemData* shared = GetSharedCockpitSystemData(&reg);
  fc->sensors.GearHandlePos = 1;
  EXPECT_TRUE(Sync().empty()) << "handles go to the host only for a cockpit partner";
  shared->connected = 1;
  EXPECT_EQ(Sync(), (std::vector<KeyEvent>{{0x10220, 1}}));
  fc->sensors.GearHandlePos = 0;
  int calls = 1;
  while (Sync().empty() && calls < 100) ++calls;
  EXPECT_EQ(calls, 33) << "the second move waits for the hold-off of 32 calls";

  fc->sensors.FlapsInput = 2;
  EXPECT_EQ(Sync(), (std::vector<KeyEvent>{{0x1003F, 1}}));
  EXPECT_EQ(+connector->Applied().flapHoldOff, 5);

  // An exit the host opened is published after the settling time; no exit event.
  shared->connected = 0;
  Packet(FSXConnector::kRequestListB, {{"EXIT OPEN:0", I(100)}});
  GetFDESystemData(&reg)->commendReposition = 0;
  Sync();
  EXPECT_EQ(+shared->doorStatus, 0);
  for (int i = 0; i < 750; ++i) connector->Update();
  EXPECT_TRUE(Sync().empty());
  EXPECT_EQ(+shared->doorStatus, 0x81);
  // The partner's status arrives: exit 2 opened there, exit 0 closed.
  shared->doorStatus = 0x84;
  EXPECT_EQ(Sync(), (std::vector<KeyEvent>{{0x10355, 0}, {0x10002, 1}, {0x10355, 0}, {0x10004, 1}}));
  EXPECT_TRUE(Sync().empty());
}

}  // namespace

// The host's autopilot switches reach the flight guidance modes through the
// switch synchronisation and the mode buttons.
#include <gtest/gtest.h>

#include <memory>

#include "avionics/CAFCSSystem.h"
#include "blocks/AFCSSystemData.h"
#include "blocks/AHRSSystemData.h"
#include "blocks/AirdataSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FDESystemData.h"
#include "tests/host/connector/FSXHostTestFixture.h"
#include "tests/support/AvionicsTestBed.h"

using namespace fsx_test;

namespace {

class FSXAutopilotModesTest : public ConnectorTest {
 protected:
  void SetUp() override {
    ConnectorTest::SetUp();
    GetFDESystemData(&reg)->commendReposition = 0;
    afcs_system = std::make_unique<CAFCSSystem>(&reg);
    ElectricalSystemData* electrics = GetElectricalSystemData(&reg);
    electrics->CBs.Avionics[7][7].powered = electrics->CBs.Avionics[6][7].powered = 1;
    for (auto& unit : GetAHRSSystemData(&reg)->AHRS)
      unit.outputs.att_Valid = unit.outputs.hdg_Valid = unit.outputs.vSpeed_Valid = 1;
    for (auto& adc : GetAirdataSystemData(&reg)->ADC) adc.outputs.altitude = 8000.0;
    EFISSystemData* efis = GetEFISSystemData(&reg);
    efis->PFD1_.NAVSource = 1;
    efis->PFD2_.NAVSource = 3;
    afcs = afcs_system->block();
    afcs->host_sync = 1;
    afcs->inputs.selected_altitude = 20000;  // the EFIS's start value (no EFIS here)
    connector->SyncHostSwitches();
    AfcsPass();
  }
  void TearDown() override {
    afcs_system.reset();
    ConnectorTest::TearDown();
  }
  void AfcsPass() {
    for (int i = 0; i < 4; ++i) afcs_system->Run(SchedulePhase("CAFCSSystem"));
  }
  // The pilot flips a switch on the host's panel: one frame of the switch
  // synchronisation, the host resetting the switch, then two AFCS passes
  // (the press and the panel's release).
  void HostSwitch(int32_t token) {
    host.tokens[token] = 1.0;
    connector->SyncHostSwitches();
    host.tokens[token] = 0.0;
    AfcsPass();
    afcs->inputs.mode_button = 0;
    AfcsPass();
  }

  std::unique_ptr<CAFCSSystem> afcs_system;
  AFCSSystemData* afcs = nullptr;
};

TEST_F(FSXAutopilotModesTest, HostModeSwitchesDriveBothModules) {
  struct Step {
    int32_t token;
    int lat, vert;
  } steps[] = {
      {106, 4, 1},  // heading: heading select, pitch hold beside it
      {119, 4, 3},  // vertical speed
      {119, 4, 1},  // again: back to pitch hold
      {106, 1, 1},  // heading again: wings level
  };
  for (const Step& s : steps) {
    HostSwitch(s.token);
    for (const FGMType& fgm : afcs->FGM) {
      EXPECT_EQ(+fgm.current_lat_mode, s.lat) << s.token;
      EXPECT_EQ(+fgm.current_vert_mode, s.vert) << s.token;
    }
  }
  // The host's altitude switch arms altitude select in both modules, which
  // then capture the selected altitude.
  host.tokens[108] = 1.0;
  connector->SyncHostSwitches();
  EXPECT_EQ(+afcs->FGM[0].ALTSEL_armed, 1);
  EXPECT_EQ(+afcs->FGM[1].ALTSEL_armed, 1);
  for (auto& unit : GetAHRSSystemData(&reg)->AHRS) unit.outputs.vSpeed = 1000.0;  // 300 ft band
  afcs->inputs.selected_altitude = 8250;
  AfcsPass();
  for (const FGMType& fgm : afcs->FGM) {
    EXPECT_EQ(+fgm.current_vert_mode, 2);
    EXPECT_EQ(+fgm.alt_to_maintain, 8250);
  }
}

}  // namespace

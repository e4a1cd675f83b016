// The host's own autopilot: what each key event the module sends does to the
// host's token variables, as the module reads them back.
#include <gtest/gtest.h>

#include "platform/gauge/PanelServices.h"
#include "simhost/HostAutopilot.h"
#include "simhost/HostPanelServices.h"
#include "tests/simhost/ModuleTokenReads.h"

namespace {

using namespace simhost;

TEST(HostAutopilot, TheMasterEventsSwitchTheMasterAndTheModeEventsToggleTheirSwitch) {
  struct Case {
    uint32_t event;
    int32_t token;
    double before, after;
  };
  const Case cases[] = {
      {0x10100, 103, 0, 1}, {0x10100, 103, 1, 1}, {0x100FF, 103, 1, 0}, {0x100FF, 103, 0, 0},
      {0x1011B, 105, 0, 1}, {0x1011B, 105, 1, 0}, {0x10117, 106, 1, 0}, {0x10117, 106, 0, 1},
      {0x10118, 108, 1, 0}, {0x10116, 112, 1, 0}, {0x1011A, 113, 1, 0}, {0x10235, 119, 1, 0},
      {0x10216, 114, 1, 0}, {0x10216, 114, 0.5, 0},
  };
  for (const Case& c : cases) {
    HostPanelServices panel;
    panel.SetToken(c.token, c.before);
    EXPECT_TRUE(ApplyAutopilotKeyEvent(panel, c.event, 1)) << std::hex << c.event;
    EXPECT_EQ(ModuleReads(panel, c.token), c.after) << std::hex << c.event << " from " << c.before;
  }
}

TEST(HostAutopilot, TheValueEventsSetTheValueAndOtherEventsChangeNothing) {
  HostPanelServices panel;
  EXPECT_TRUE(ApplyAutopilotKeyEvent(panel, 0x101F4, -1200));  // vertical speed
  EXPECT_TRUE(ApplyAutopilotKeyEvent(panel, 0x1024C, 7000));   // altitude
  EXPECT_TRUE(ApplyAutopilotKeyEvent(panel, 0x101F5, 180));    // airspeed
  EXPECT_EQ(ModuleReads(panel, 120), -1200);
  EXPECT_EQ(ModuleReads(panel, 109), 7000);
  EXPECT_EQ(ModuleReads(panel, 116), 180);
  // The clock's hours event is the world's, not the autopilot's.
  panel.SetToken(103, 1);
  EXPECT_FALSE(ApplyAutopilotKeyEvent(panel, 0x1021B, 12));
  EXPECT_EQ(ModuleReads(panel, 103), 1);
  EXPECT_EQ(ModuleReads(panel, 999), 0);  // a token nobody set
}

TEST(HostAutopilot, ScenarioSwitchNamesGiveTheHostsTokens) {
  ASSERT_NE(FindAutopilotSwitch("master"), nullptr);
  EXPECT_EQ(FindAutopilotSwitch("master")->token, 103);
  EXPECT_EQ(FindAutopilotSwitch("alt")->token, 108);
  EXPECT_EQ(FindAutopilotSwitch("yd")->token, 114);
  EXPECT_EQ(FindAutopilotSwitch("HDG"), nullptr);
  EXPECT_EQ(AutopilotSwitchNames(), "master, nav, hdg, alt, appr, bc, yd, vs");
}

}  // namespace

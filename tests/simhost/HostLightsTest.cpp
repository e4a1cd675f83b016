// The host's own lights: each light event the module sends toggles its light,
// and its token, as the module reads it, follows.
#include <gtest/gtest.h>

#include "platform/gauge/PanelServices.h"
#include "simhost/HostLights.h"
#include "simhost/HostPanelServices.h"
#include "tests/simhost/ModuleTokenReads.h"

namespace {

using namespace simhost;

TEST(HostLights, EachLightEventTogglesItsOwnTokenAndOtherEventsChangeNothing) {
  struct Light {
    uint32_t event;
    int32_t token;
  };
  const Light lights[] = {{0x1034A, 621}, {0x10018, 11},  {0x102BF, 368}, {0x10349, 622},
                          {0x10348, 620}, {0x100D7, 14},  {0x1034B, 619}, {0x100D6, 10}};
  HostPanelServices panel;
  for (const Light& l : lights) {
    EXPECT_TRUE(ApplyLightKeyEvent(panel, l.event)) << std::hex << l.event;
    EXPECT_EQ(ModuleReads(panel, l.token), 1) << std::hex << l.event;
    for (const Light& other : lights) {
      if (other.token == l.token) continue;
      EXPECT_EQ(ModuleReads(panel, other.token), 0) << std::hex << other.event;
    }
    EXPECT_TRUE(ApplyLightKeyEvent(panel, l.event));
    EXPECT_EQ(ModuleReads(panel, l.token), 0) << std::hex << l.event;
  }
  // The autopilot's heading event is not a light's.
  EXPECT_FALSE(ApplyLightKeyEvent(panel, 0x10117));
  EXPECT_EQ(ModuleReads(panel, 106), 0);
}

}  // namespace

// The host's pointer on the third cockpit sheet, through the module's own
// gauge list and mouse table down to the block fields.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "blocks/EFISSystemData.h"
#include "blocks/FMCSystemData.h"
#include "blocks/WXRSystemData.h"
#include "module/GaugeList.h"
#include "module/ModuleBlocks.h"
#include "simhost/GaugeMouse.h"

namespace {

// Swaps the module's global block pointers for blocks owned by the fixture, so a pointer action
// runs through the linked gauges and its effect can be read straight from a field.
class Sheet3MouseDispatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = ModuleBlocks();
    ModuleBlocks() = {};
    ModuleBlocks().EFISdata_ = efis.get();
    ModuleBlocks().FMC_ = fmc.get();
    ModuleBlocks().WXR_ = wxr.get();
    // The linked list ends with a null entry. The vector borrows these headers and does not own
    // them.
    for (gauge::GaugeHeader** g = LinkedGaugeHeaders(); *g; ++g) gauges.push_back(*g);
  }
  // This runs before the fixture's members are destroyed, so the globals do not point at freed
  // blocks.
  void TearDown() override { ModuleBlocks() = saved_; }

  // Passes back the mouse's own result, which is 1 wherever a test here checks it. A text that
  // fails to parse is reported but does not stop the test.
  int Apply(const char* text) {
    simhost::MouseAction action;
    std::string error;
    EXPECT_TRUE(simhost::ParseMouseAction(text, action, &error)) << error;
    return mouse.Apply(gauges, action);
  }

  std::unique_ptr<EFISSystemData> efis = std::make_unique<EFISSystemData>();
  std::unique_ptr<FMCSystemData> fmc = std::make_unique<FMCSystemData>();
  std::unique_ptr<WXRSystemData> wxr = std::make_unique<WXRSystemData>();
  std::vector<gauge::GaugeHeader*> gauges;
  simhost::GaugeMouse mouse;

 private:
  ModuleBlockPointers saved_{};
};

TEST_F(Sheet3MouseDispatchTest, TheWheelOnTheCaptainsPfdKnobTurnsItsBrightness) {
  // One step is 0x1000: wheel up gives 0xA000, wheel down returns to 0x9000, and the left press
  // ends at 0x8000.
  efis->EFCP_controls1.PFD_brightness = 0x9000;
  EXPECT_EQ(Apply("VC_sheet3_gauges:935,202:wheelup@0"), 1);
  EXPECT_EQ(+efis->EFCP_controls1.PFD_brightness, 0xA000);
  EXPECT_EQ(Apply("VC_sheet3_gauges:930,197:wheeldown@0"), 1) << "the knob's top left pixel";
  EXPECT_EQ(Apply("VC_sheet3_gauges:940,207:press@0"), 1) << "a left press turns it down";
  EXPECT_EQ(+efis->EFCP_controls1.PFD_brightness, 0x8000);
  EXPECT_EQ(+efis->EFCP_controls1.MFD_brightness, 0) << "the MFD knob beside it is untouched";
  EXPECT_EQ(Apply("VC_sheet3_gauges:942,202:wheelup@0"), 1);
  EXPECT_EQ(+efis->EFCP_controls1.MFD_brightness, 4096) << "the MFD knob starts two pixels right of it";
}

TEST_F(Sheet3MouseDispatchTest, AKeyIsHeldFromThePressToTheReleaseOrUntilThePointerLeaves) {
  EXPECT_EQ(Apply("VC_sheet3_gauges:590,15:press@0"), 1);
  EXPECT_EQ(+efis->EFCP_controls1.button_TCAS_pressed, 255);
  EXPECT_EQ(Apply("VC_sheet3_gauges:590,15:release@0"), 1);
  EXPECT_EQ(+efis->EFCP_controls1.button_TCAS_pressed, 0);
  Apply("VC_sheet3_gauges:590,15:press@0");
  // The result is 1 although nothing at this spot was pressed, because the held key still has to
  // be told, or its byte would stay at 255.
  EXPECT_EQ(Apply("VC_sheet3_gauges:700,300:release@0"), 1) << "released off the key: it hears the pointer leave";
  EXPECT_EQ(+efis->EFCP_controls1.button_TCAS_pressed, 0);
}

TEST_F(Sheet3MouseDispatchTest, CduKeysOfBothUnitsReachTheirKeyBytes) {
  // Two references to separate units, so a key that reached the wrong CDU would show in the other
  // byte.
  uint8_t& cdu1 = fmc->FMC[0].eventState.key_press_input;
  uint8_t& cdu2 = fmc->FMC[1].eventState.key_press_input;
  EXPECT_EQ(Apply("VC_sheet3_gauges:540,215:press@0"), 1);
  EXPECT_EQ(+cdu1, 5) << "CDU 1's L5, held";
  EXPECT_EQ(Apply("VC_sheet3_gauges:540,215:release@0"), 1);
  EXPECT_EQ(+cdu1, 0);
  // Without an action word the code is still in the byte afterwards, whereas the release above
  // cleared it. The next key simply replaces it.
  Apply("VC_sheet3_gauges:35,200@0");
  EXPECT_EQ(+cdu1, 31) << "CDU 1's FPL";
  Apply("VC_sheet3_gauges:80,253@0");
  EXPECT_EQ(+cdu1, 110) << "CDU 1's K";
  Apply("VC_sheet3_gauges:612,215@0");
  EXPECT_EQ(+cdu2, 5) << "CDU 2's L5";
  Apply("VC_sheet3_gauges:303,200@0");
  EXPECT_EQ(+cdu2, 31) << "CDU 2's FPL";
}

// The stabiliser spot lies inside the tilt knob and comes first in the
// table: the smaller area takes the presses over it, and the wheel it hands
// on to the tilt.
TEST_F(Sheet3MouseDispatchTest, TheRadarStabiliserSpotTakesPressesInsideTheTiltKnobAndItsWheelTilts) {
  // The tilt moves by 0x800: the wheel over the spot raises it to 0x8800 and the press on the rim
  // brings it back. Presses on the spot only flip the stabiliser byte, 0 to 1 and later back to 0.
  wxr->controls.tilt_cntrl = 0x8000;
  EXPECT_EQ(Apply("VC_sheet3_gauges:918,228:press@0"), 1);
  EXPECT_EQ(+wxr->controls.stab_off_cntr, 1);
  EXPECT_EQ(uint16_t{wxr->controls.tilt_cntrl}, 0x8000);
  EXPECT_EQ(Apply("VC_sheet3_gauges:918,228:wheelup@0"), 1);
  EXPECT_EQ(uint16_t{wxr->controls.tilt_cntrl}, 0x8800);
  EXPECT_EQ(+wxr->controls.stab_off_cntr, 1);
  EXPECT_EQ(Apply("VC_sheet3_gauges:911,223:press@0"), 1) << "the knob's rim, off the spot";
  EXPECT_EQ(uint16_t{wxr->controls.tilt_cntrl}, 0x8000);
  EXPECT_EQ(+wxr->controls.stab_off_cntr, 1);
  EXPECT_EQ(Apply("VC_sheet3_gauges:921,231:press@0"), 1) << "the spot's bottom right pixel";
  EXPECT_EQ(+wxr->controls.stab_off_cntr, 0);
}

}  // namespace

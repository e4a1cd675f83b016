/*
 * Sends mouse events straight to the handlers of the display control panels, the instrument
 * lighting knobs and the popup buttons, and checks what they leave behind. Knobs and held keys
 * write into the EFIS and electrical blocks reached through ModuleBlocks(); knobs also rewrite
 * TooltipBuffer, while held keys ask for a click in the sound block. A popup button sets its side,
 * if it has one, and PendingPanelWindow, and ShowPendingPanelWindow() later hands that window to
 * the panel service. The pointers, the tooltip text, the sides and the pending window are global,
 * so the fixture resets them before each test.
 */
#include "panels/vc/Sheet3DisplayPanels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "blocks/EFISSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/SoundSystemData.h"
#include "host/gauges/MainGauge.h"
#include "host/gauges/PanelServiceCalls.h"
#include "host/gauges/PanelWindows.h"
#include "framework/ModuleContext.h"
#include "panels/vc/ClickHandlers.h"
#include "host/gauges/layer/PopupSides.h"
#include "platform/gauge/PanelServices.h"

namespace {

constexpr uint32_t kLeft = gauge::MOUSE_LEFTSINGLE, kRight = gauge::MOUSE_RIGHTSINGLE,
                   kUp = gauge::MOUSE_WHEEL_UP, kDown = gauge::MOUSE_WHEEL_DOWN, kMove = gauge::MOUSE_MOVE,
                   kRelease = gauge::MOUSE_LEFTRELEASE, kLeave = gauge::MOUSE_LEAVE;

// Global because the service table holds a plain function pointer, so Show() has no object to
// record into.
std::vector<uint32_t> g_shown;
bool Show(uint32_t ident) {
  g_shown.push_back(ident);
  return true;
}

class Sheet3DisplayPanelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = ModuleBlocks();
    ModuleBlocks() = {};
    ModuleBlocks().EFISdata_ = efis.get();
    ModuleBlocks().electricsData_ = electrics.get();
    ModuleBlocks().Sound_ = sound.get();
    // Gives the live text a known start, so a test can tell that a handler left it alone.
    ResetTooltipBuffer();
    ResetPanelWindowValues();
    PfdPopupSide = MfdPopupSide = CduPopupSide = ArcduPopupSide = 0;
  }
  void TearDown() override {
    ModuleBlocks() = saved_;
    ResetPanelWindowValues();
    PfdPopupSide = MfdPopupSide = CduPopupSide = ArcduPopupSide = 0;
  }

  static void Call(const MouseAreaEntry& e, uint32_t flags) {
    gauge::PixelPoint p{1, 1};
    EXPECT_FALSE(e.handler(&p, flags));
  }
  uint16_t SoundId() const { return +sound->request_switch_sound; }

  std::unique_ptr<EFISSystemData> efis = std::make_unique<EFISSystemData>();
  std::unique_ptr<ElectricalSystemData> electrics = std::make_unique<ElectricalSystemData>();
  std::unique_ptr<SoundSystemData> sound = std::make_unique<SoundSystemData>();

 private:
  ModuleBlockPointers saved_{};
};

// Areas 0 to 3 of a control panel are its held keys and 4 to 6 its brightness knobs, PFD first.
const MouseAreaEntry& CaptainPfdKnob() { return EfisControlPanelAreas(0)[4]; }

TEST_F(Sheet3DisplayPanelsTest, BrightnessKnobStepsStopAtBothEndsAndShowThePercentage) {
  struct Case {
    uint16_t before;
    uint32_t flags;
    uint16_t after;
    const char* tooltip;
  };
  // A step is 4096, stopped at 0 and 65535 rather than wrapped: 61439 + 4096 is exactly 65535,
  // while 65535 + 4096 would wrap to 4095 in 16 bits. The percentage is value * 100 / 65535 cut
  // off, not rounded: 65534 gives 99, and 61439 (93.75) gives 93. A move changes no value but
  // still writes the text. Both percent signs are really in the buffer, as EXPECT_STREQ formats
  // nothing.
  const Case cases[] = {
      {2000, kLeft, 0, "PFD1 BRIGHTNESS: 0%%"},
      {0, kDown, 0, "PFD1 BRIGHTNESS: 0%%"},
      {65535, kRight, 65535, "PFD1 BRIGHTNESS: 100%%"},
      {61439, kUp, 65535, "PFD1 BRIGHTNESS: 100%%"},
      {61438, kUp, 65534, "PFD1 BRIGHTNESS: 99%%"},
      {65535, kDown, 61439, "PFD1 BRIGHTNESS: 93%%"},
      {4096, kLeft, 0, "PFD1 BRIGHTNESS: 0%%"},
      {0x9000, kMove, 0x9000, "PFD1 BRIGHTNESS: 56%%"},
  };
  for (const Case& c : cases) {
    efis->EFCP_controls1.PFD_brightness = c.before;
    Call(CaptainPfdKnob(), c.flags);
    // The unary plus reads the field into a temporary. EXPECT_EQ takes its arguments by reference,
    // and a reference cannot bind to a packed field.
    EXPECT_EQ(+efis->EFCP_controls1.PFD_brightness, c.after) << c.before << " flags " << std::hex << c.flags;
    EXPECT_STREQ(TooltipBuffer, c.tooltip) << c.before;
  }
  EXPECT_EQ(SoundId(), 0) << "knobs do not click";
}

TEST_F(Sheet3DisplayPanelsTest, EachBrightnessKnobTurnsItsOwnField) {
  // Reads field k by value; the order here, in knobs and in prefixes must stay the same.
  auto field = [&](int k) -> uint16_t {
    switch (k) {
      case 0: return +efis->EFCP_controls1.PFD_brightness;
      case 1: return +efis->EFCP_controls1.MFD_brightness;
      case 2: return +efis->EFCP_controls1.WXTERR_Brightness;
      case 3: return +efis->EFCP_controls2.PFD_brightness;
      case 4: return +efis->EFCP_controls2.MFD_brightness;
      case 5: return +efis->EFCP_controls2.WXTERR_Brightness;
      default: return +efis->ESCP_controls.ED_Brightness;
    }
  };
  const MouseAreaEntry* knobs[] = {&EfisControlPanelAreas(0)[4], &EfisControlPanelAreas(0)[5],
                                   &EfisControlPanelAreas(0)[6], &EfisControlPanelAreas(1)[4],
                                   &EfisControlPanelAreas(1)[5], &EfisControlPanelAreas(1)[6],
                                   &SystemDisplayPanelAreas()[0]};
  const char* prefixes[] = {"PFD1 BRIGHTNESS: ", "MFD1 BRIGHTNESS: ", "WX/TERRAIN OVERLAY1 BRIGHTNESS: ",
                            "PFD2 BRIGHTNESS: ", "MFD2 BRIGHTNESS: ", "WX/TERRAIN OVERLAY2 BRIGHTNESS: ",
                            "ENGINE DISPLAY BRIGHTNESS: "};
  // The knobs are turned one after another without a reset, so after knob k fields 0 to k hold
  // 4096 and the later ones still 0. One step from 0 gives 4096 * 100 / 65535 = 6.25, shown as 6.
  for (int k = 0; k < 7; ++k) {
    Call(*knobs[k], kUp);
    EXPECT_EQ(std::string(TooltipBuffer), std::string(prefixes[k]) + "6%%") << k;
    for (int other = 0; other < 7; ++other)
      EXPECT_EQ(field(other), other <= k ? 4096 : 0) << "knob " << k << " field " << other;
    EXPECT_EQ(knobs[k]->event_mask, 0xA0406000u);
    // Compares addresses, not texts: the area points at the live buffer itself, so the tooltip
    // follows what the handler writes.
    EXPECT_EQ(knobs[k]->tooltip, TooltipBuffer);
  }
}

TEST_F(Sheet3DisplayPanelsTest, LightingKnobsStepBy2048ToTheirEnds) {
  struct Case {
    int knob;
    uint16_t before;
    uint32_t flags;
    uint16_t after;
    const char* tooltip;
  };
  // The step is 2048 here: 63487 + 2048 lands on 65535, while 64000 + 2048 = 66048 would wrap to
  // 512 and has to stop at 65535. Going down, 1000 is less than a step and ends at 0, and 32768
  // becomes 30720, which is 46.9 percent and shows as 46.
  const Case cases[] = {
      {0, 63487, kRight, 65535, "CAPTAIN SIDE INSTRUMENT LIGHTING: 100%%"},
      {0, 63486, kRight, 65534, "CAPTAIN SIDE INSTRUMENT LIGHTING: 99%%"},
      {0, 1000, kLeft, 0, "CAPTAIN SIDE INSTRUMENT LIGHTING: 0%%"},
      {0, 64000, kUp, 65535, "CAPTAIN SIDE INSTRUMENT LIGHTING: 100%%"},
      {1, 32768, kDown, 30720, "FO SIDE INSTRUMENT LIGHTING: 46%%"},
      {1, 32768, kMove, 32768, "FO SIDE INSTRUMENT LIGHTING: 50%%"},
  };
  for (const Case& c : cases) {
    // Both sides start equal, so a knob that turned the wrong one, or both, is caught by the check
    // of the other field.
    electrics->control.instlight_cptside = electrics->control.instlight_foside = c.before;
    Call(InstrumentLightingAreas()[c.knob], c.flags);
    const uint16_t mine = c.knob == 0 ? +electrics->control.instlight_cptside : +electrics->control.instlight_foside;
    const uint16_t other = c.knob == 0 ? +electrics->control.instlight_foside : +electrics->control.instlight_cptside;
    EXPECT_EQ(mine, c.after) << c.before;
    EXPECT_EQ(other, c.before);
    EXPECT_STREQ(TooltipBuffer, c.tooltip);
  }
  EXPECT_EQ(InstrumentLightingAreas()[0].event_mask, 0xA0606000u);
}

TEST_F(Sheet3DisplayPanelsTest, HeldKeyStaysPressedUntilReleaseOrLeaveAndClicksButNotOnMoves) {
  const MouseAreaEntry& tcas = EfisControlPanelAreas(0)[0];
  Call(tcas, kLeft);
  EXPECT_EQ(+efis->EFCP_controls1.button_TCAS_pressed, 255);
  EXPECT_EQ(SoundId(), kMicroSingleClickSound);
  EXPECT_DOUBLE_EQ(+sound->request_switch_pos.y, -2.2);
  EXPECT_DOUBLE_EQ(+sound->request_switch_pos.z, -2.7);

  sound->request_switch_sound = 0;
  Call(tcas, kMove);  // the pointer moves while the button is held
  EXPECT_EQ(+efis->EFCP_controls1.button_TCAS_pressed, 255);
  EXPECT_EQ(SoundId(), 0);

  Call(tcas, kLeave);
  EXPECT_EQ(+efis->EFCP_controls1.button_TCAS_pressed, 0);
  EXPECT_EQ(SoundId(), kMicroSingleClickSound);

  Call(tcas, kLeft);
  Call(tcas, kRelease);
  EXPECT_EQ(+efis->EFCP_controls1.button_TCAS_pressed, 0);

  // The press follows the event, not the button's state: once something else has cleared the byte,
  // a move with the button still down must not set it to 255 again.
  Call(tcas, kLeft);
  efis->EFCP_controls1.button_TCAS_pressed = 0;  // the EFIS system took the press
  Call(tcas, kMove);
  EXPECT_EQ(+efis->EFCP_controls1.button_TCAS_pressed, 0) << "a move does not press it again";
}

TEST_F(Sheet3DisplayPanelsTest, EachKeyHoldsItsOwnByte) {
  struct Key {
    const MouseAreaEntry& area;
    size_t offset;
    const char* tooltip;
  };
  const Key keys[] = {
      {EfisControlPanelAreas(0)[0], offsetof(EFISSystemData, EFCP_controls1.button_TCAS_pressed), "LEFT SIDE TCAS ON/OFF"},
      {EfisControlPanelAreas(0)[1], offsetof(EFISSystemData, EFCP_controls1.button_WXTERR_pressed), "LEFT SIDE WX/TERRAIN SWITCH"},
      {EfisControlPanelAreas(0)[2], offsetof(EFISSystemData, EFCP_controls1.button_DATA_pressed), "LEFT SIDE MFD DATA SWITCH"},
      {EfisControlPanelAreas(0)[3], offsetof(EFISSystemData, EFCP_controls1.button_FORMAT_pressed), "LEFT SIDE MFD FORMAT SWITCH"},
      {EfisControlPanelAreas(1)[0], offsetof(EFISSystemData, EFCP_controls2.button_TCAS_pressed), "RIGHT SIDE TCAS ON/OFF"},
      {EfisControlPanelAreas(1)[1], offsetof(EFISSystemData, EFCP_controls2.button_WXTERR_pressed), "RIGHT SIDE WX/TERRAIN SWITCH"},
      {EfisControlPanelAreas(1)[2], offsetof(EFISSystemData, EFCP_controls2.button_DATA_pressed), "RIGHT SIDE MFD DATA SWITCH"},
      {EfisControlPanelAreas(1)[3], offsetof(EFISSystemData, EFCP_controls2.button_FORMAT_pressed), "RIGHT SIDE MFD FORMAT SWITCH"},
      {SystemDisplayPanelAreas()[1], offsetof(EFISSystemData, ESCP_controls.ELECSYS_button_pressed), "CALL ELECTRICAL SYSTEM PAGE ON MFD"},
      {SystemDisplayPanelAreas()[2], offsetof(EFISSystemData, ESCP_controls.ENGSYS_button_pressed), "CALL COMPOSITE ENGINE PAGE ON MFD"},
      {SystemDisplayPanelAreas()[3], offsetof(EFISSystemData, ESCP_controls.FUELSYS_button_pressed), "CALL FUEL SYSTEM PAGE ON MFD"},
      {SystemDisplayPanelAreas()[4], offsetof(EFISSystemData, ESCP_controls.DOORSSYS_button_pressed), "CALL DOOR SYSTEM PAGE ON MFD"},
      {SystemDisplayPanelAreas()[5], offsetof(EFISSystemData, ESCP_controls.ALLSYS_button_pressed), "CYCLE ALL SYSTEM PAGES ON MFD"},
  };
  // Views the whole block as bytes, so a press is checked against the fields it must leave alone
  // as well as its own.
  const auto* bytes = reinterpret_cast<const uint8_t*>(efis.get());
  for (const Key& k : keys) {
    std::vector<uint8_t> before(bytes, bytes + sizeof(EFISSystemData));
    Call(k.area, kLeft);
    std::vector<uint8_t> after(bytes, bytes + sizeof(EFISSystemData));
    // The snapshot from before the press, changed at this key's offset alone, is what the block
    // must now look like. EXPECT_TRUE on the comparison keeps a mismatch from printing both
    // blocks.
    before[k.offset] = 255;
    EXPECT_TRUE(before == after) << k.tooltip << ": only its own byte is pressed";
    EXPECT_STREQ(k.area.tooltip, k.tooltip);
    EXPECT_EQ(k.area.event_mask, 0x20420800u);
    Call(k.area, kRelease);
    EXPECT_EQ(bytes[k.offset], 0) << k.tooltip;
  }
}

TEST_F(Sheet3DisplayPanelsTest, KeysActWithoutTheSoundBlock) {
  ModuleBlocks().Sound_ = nullptr;
  Call(SystemDisplayPanelAreas()[5], kLeft);
  EXPECT_EQ(+efis->ESCP_controls.ALLSYS_button_pressed, 255);
  EXPECT_EQ(SoundId(), 0);
}

TEST_F(Sheet3DisplayPanelsTest, TwoPopupButtonsBeforeTheMainGaugePassLeaveTheSecondSideAndOneWindow) {
  gauge::PanelServiceTable table{};
  table.slots[gauge::kShowPanelWindow] = reinterpret_cast<void*>(&Show);
  // The override refers to this local table, so it has to be taken away again before the test
  // returns.
  SetPanelServiceTableOverride(&table);
  g_shown.clear();
  const auto popups = PopupButtonAreas();
  // Both presses come before the window is shown. They share one side and one pending window, so
  // the second press changes the side to 1 and leaves a single request for the same window.
  Call(popups[0], kLeft);  // PFD1 POPUP
  Call(popups[4], kLeft);  // PFD2 POPUP
  EXPECT_EQ(PfdPopupSide, 1);
  EXPECT_EQ(PendingPanelWindow, kPfdPopupWindow);
  ShowPendingPanelWindow();
  // The first call used up the request, so this one must show nothing: g_shown holds 183 once.
  ShowPendingPanelWindow();
  SetPanelServiceTableOverride(nullptr);
  EXPECT_EQ(g_shown, std::vector<uint32_t>{183});
  EXPECT_EQ(PendingPanelWindow, 0);
}

TEST_F(Sheet3DisplayPanelsTest, PopupButtonsChooseTheirSideAndWindowOnAPressOnly) {
  struct Case {
    const char* tooltip;
    uint8_t* side;
    uint8_t value;
    int32_t window;
  };
  const Case cases[] = {
      {"PFD1 POPUP", &PfdPopupSide, 0, 183},   {"MFD1 POPUP", &MfdPopupSide, 0, 184},
      {"ENGINE DISPLAY POPUP", nullptr, 0, 185}, {"MFD2 POPUP", &MfdPopupSide, 1, 184},
      {"PFD2 POPUP", &PfdPopupSide, 1, 183},   {"FMS1 POPUP", &CduPopupSide, 0, 186},
      {"FMS2 POPUP", &CduPopupSide, 1, 186},   {"STBY POPUP", nullptr, 0, 188},
      {"ARCDU1 POPUP", &ArcduPopupSide, 0, 187}, {"ARCDU2 POPUP", &ArcduPopupSide, 1, 187},
  };
  const auto popups = PopupButtonAreas();
  // Cases are matched to buttons by position. A different count ends the test here, before the
  // loop could index past the cases.
  ASSERT_EQ(popups.size(), std::size(cases));
  for (size_t i = 0; i < popups.size(); ++i) {
    const Case& c = cases[i];
    EXPECT_STREQ(popups[i].tooltip, c.tooltip);
    EXPECT_EQ(popups[i].event_mask, 0x20400000u);
    // Starts from the opposite side, so the press has to write even a 0: for PFD1 POPUP the side
    // begins at 1, the move must leave it there and the press must turn it to 0.
    if (c.side) *c.side = c.value ? 0 : 1;
    Call(popups[i], kMove);
    EXPECT_EQ(PendingPanelWindow, 0) << c.tooltip << ": a move does nothing";
    if (c.side) {
      EXPECT_NE(*c.side, c.value);
    }
    Call(popups[i], kLeft);
    EXPECT_EQ(PendingPanelWindow, c.window) << c.tooltip;
    if (c.side) {
      EXPECT_EQ(*c.side, c.value) << c.tooltip;
    }
    // The next round's move check expects no window to be waiting.
    PendingPanelWindow = 0;
  }
  EXPECT_EQ(SoundId(), 0);
  EXPECT_STREQ(TooltipBuffer, "KVZ27") << "popup buttons leave the live text";

  gauge::PixelPoint p{0, 0};
  PanelWindow40Button(&p, kRight);
  EXPECT_EQ(PendingPanelWindow, 40);
}

TEST_F(Sheet3DisplayPanelsTest, KnobsWithoutTheirBlockChangeNothing) {
  // With the pointers cleared the handlers find no block to read or write. They must still return
  // false, and the knobs must leave the tooltip text as it was reset.
  ModuleBlocks() = {};
  Call(CaptainPfdKnob(), kUp);
  Call(InstrumentLightingAreas()[0], kUp);
  Call(EfisControlPanelAreas(0)[0], kLeft);
  EXPECT_STREQ(TooltipBuffer, "KVZ27");
  EXPECT_TRUE(EfisControlPanelAreas(2).empty());
}

}  // namespace

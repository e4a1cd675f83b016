// The pedestal pushbuttons of the third cockpit sheet: the AHRS slew, DG mode
// and align keys, the rating keys with the counts the visibility pass runs
// down, the reduced take-off keys and the five latching pushbuttons; and
// their rows in the sheet's table.
#include "panels/vc/Sheet3Pedestal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "blocks/AHRSSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FuelSystemData.h"
#include "blocks/PCUSystemData.h"
#include "blocks/SoundSystemData.h"
#include "display/ChangeDetector.h"
#include "framework/ModuleContext.h"
#include "host/cockpit/CockpitVariables.h"
#include "panels/vc/ClickHandlers.h"
#include "panels/vc/Sheet3MouseAreas.h"
#include "panels/vc/Sheet3Visibility.h"
#include "tests/panels/vc/ClickSoundProbe.h"

namespace {

constexpr uint32_t kLeft = gauge::MOUSE_LEFTSINGLE, kRight = gauge::MOUSE_RIGHTSINGLE,
                   kUp = gauge::MOUSE_WHEEL_UP, kDown = gauge::MOUSE_WHEEL_DOWN, kMove = gauge::MOUSE_MOVE,
                   kRelease = gauge::MOUSE_LEFTRELEASE, kRightRelease = gauge::MOUSE_RIGHTRELEASE,
                   kLeave = gauge::MOUSE_LEAVE;
// Positions within one unit's group of four keys. Ahrs() adds 4 * unit, so the align key of unit 1
// is entry 4 + 3 = 7 of AhrsControlAreas().
constexpr int kSlewLeft = 0, kSlewRight = 1, kDgMode = 2, kAlign = 3;
// Positions in PedestalPushbuttonAreas(). Entry 3, the reduced Np key, has no name here and is
// reached as kTakeoffRating + 1.
constexpr int kAuxPump1 = 0, kAuxPump2 = 1, kTakeoffRating = 2, kClimbRating = 4, kCruiseRating = 5,
              kReducedTakeoff = 6, kCancelReducedTakeoff = 7, kAltFeather1 = 8, kAltFeather2 = 9,
              kAutofeather = 10;
constexpr int kSoundRow = 10;

// Runs the real handlers against blocks owned by the fixture. ModuleBlocks() holds plain pointers
// to them, so the saved pointers must be back in place before the members are destroyed; TearDown
// runs early enough for that.
class Sheet3PedestalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = ModuleBlocks();
    // Starts from null pointers, so a block the fixture does not supply is absent instead of being
    // left over from elsewhere.
    ModuleBlocks() = {};
    ModuleBlocks().AHRS_ = ahrs.get();
    ModuleBlocks().FADEC_ = fadec.get();
    ModuleBlocks().Fuel_ = fuel.get();
    ModuleBlocks().PCU_ = pcu.get();
    ModuleBlocks().Sound_ = sound.get();
    // The latch and the held counts are globals shared by the handlers and the visibility pass. A
    // count left by an earlier test would change what a release does here.
    Sheet3PushButtonLatch = 0;
    for (uint8_t& held : RatingButtonHeld) held = 0;
    // Puts a known text in the buffer. Tests compare against it later to show that a handler left
    // the tooltip alone.
    ResetTooltipBuffer();
  }
  void TearDown() override {
    Sheet3PushButtonLatch = 0;
    for (uint8_t& held : RatingButtonHeld) held = 0;
    // These globals outlive the fixture too, so they are reset for whichever test runs next.
    Sheet3ChangeDetector.Clear();
    CautionGridLastLevel = 128;
    ModuleBlocks() = saved_;
  }

  // The click the handler asked for: its id, 0 for none; posted at row 10.
  uint16_t Ahrs(int unit, int key, uint32_t flags) {
    gauge::PixelPoint p{1, 1};
    // Handlers report false whether or not they acted, so the effect has to be read from the
    // blocks, the tooltip and the posted sound.
    EXPECT_FALSE(AhrsControlAreas()[4 * unit + key].handler(&p, flags));
    return TakeSound();
  }
  uint16_t Button(int button, uint32_t flags) {
    gauge::PixelPoint p{1, 1};
    EXPECT_FALSE(PedestalPushbuttonAreas()[button].handler(&p, flags));
    return TakeSound();
  }
  // Taking the click also uses it up: the slew cases expect 4 for a press and then 0 for the move
  // right after it. The row is compared only when a click was posted, since it means nothing
  // otherwise.
  uint16_t TakeSound() {
    const auto [id, row] = panel_test::TakeClickSound(*sound);
    if (id) {
      EXPECT_EQ(row, kSoundRow);
    }
    return id;
  }
  // Returns the button's own state byte by reference, so tests can both seed and read it. Anything
  // but the four listed buttons falls through to autofeather, so pass only latching buttons.
  uint8_t& Latched(int button) {
    switch (button) {
      case kAuxPump1: return fuel->systems[0].AuxFuelPumpButton;
      case kAuxPump2: return fuel->systems[1].AuxFuelPumpButton;
      case kAltFeather1: return pcu->PCUs[0].controls_.featherPumpButtonPressed;
      case kAltFeather2: return pcu->PCUs[1].controls_.featherPumpButtonPressed;
      default: return pcu->AutofeatherSelectButtonPressed;
    }
  }
  // One byte shared by the rating keys and the reduced take-off keys, so a later request replaces
  // an earlier one. The cases below expect 1, 7, 5 and 6 from the four rating keys, 4 from the
  // reduced take-off key and 3 from its cancel key.
  uint8_t& Request() { return fadec->controls.global_engine_rating_mode_override_requested; }

  std::unique_ptr<AHRSSystemData> ahrs = std::make_unique<AHRSSystemData>();
  std::unique_ptr<FADECSystemData> fadec = std::make_unique<FADECSystemData>();
  std::unique_ptr<FuelSystemData> fuel = std::make_unique<FuelSystemData>();
  std::unique_ptr<PCUSystemData> pcu = std::make_unique<PCUSystemData>();
  std::unique_ptr<SoundSystemData> sound = std::make_unique<SoundSystemData>();

 private:
  ModuleBlockPointers saved_{};
};

// A press writes 255 and a release or a leave writes 0, with click 4 for both. A move changes
// nothing in either state: 255 stays 255 and 0 stays 0, so sliding the pointer over a held key
// does not end the slew.
TEST_F(Sheet3PedestalTest, SlewKeysAreHeldFromThePressToTheReleaseOrTheLeaveAndClickOnEach) {
  struct Case {
    int unit, key;
    uint32_t flags;
    uint8_t before, after;
    uint16_t sound;
  };
  const Case cases[] = {
      {0, kSlewLeft, kLeft, 0, 255, 4},     {0, kSlewLeft, kMove, 255, 255, 0},
      {0, kSlewLeft, kRelease, 255, 0, 4},  {0, kSlewRight, kLeft, 0, 255, 4},
      {0, kSlewRight, kLeave, 255, 0, 4},   // let go off the key: the gyro stops slewing
      {1, kSlewLeft, kLeft, 0, 255, 4},     {1, kSlewLeft, kLeave, 255, 0, 4},
      {1, kSlewRight, kLeft, 0, 255, 4},    {1, kSlewRight, kRelease, 255, 0, 4},
      {1, kSlewRight, kMove, 0, 0, 0},
  };
  for (const Case& c : cases) {
    AHRSControlsType& k = ahrs->AHRS[c.unit].controls;
    uint8_t& key = c.key == kSlewLeft ? k.DGSlewLeft_Switch_pressed : k.DGSlewRight_Switch_pressed;
    // Seeding the byte makes each case independent of the one before it.
    key = c.before;
    EXPECT_EQ(Ahrs(c.unit, c.key, c.flags), c.sound) << c.unit << " " << c.key << " " << std::hex << c.flags;
    // The unary plus turns the uint8_t into an int, so a failure prints a number and not a
    // character.
    EXPECT_EQ(+key, c.after) << c.unit << " " << c.key << " " << std::hex << c.flags;
  }
  // Unit 0's right key was last set to 0 by its leave case. The later presses on unit 1 must not
  // have reached it.
  EXPECT_EQ(+ahrs->AHRS[0].controls.DGSlewRight_Switch_pressed, 0) << "each key its own byte";
}

// The handler only raises a request byte and builds its tooltip from DG_mode as it stands at that
// moment. A click with the mode at 0 therefore raises 255 while the text still says OFF. A move
// refreshes the text without a request, and the align key leaves the tooltip alone.
TEST_F(Sheet3PedestalTest, DgModeAndAlignKeysRequestOnAClickAndTheDgTooltipShowsTheModeBeforeTheAhrsActs) {
  struct Case {
    int unit, key;
    uint32_t flags;
    uint8_t dg_mode, after;
    const char* tooltip;  // null: left as it was
    uint16_t sound;
  };
  const Case cases[] = {
      {0, kDgMode, kLeft, 0, 255, "DIRECTIONAL GYRO MODE: OFF", 3},
      {0, kDgMode, kUp, 1, 255, "DIRECTIONAL GYRO MODE: ON", 3},
      {0, kDgMode, kRight, 0, 0, "DIRECTIONAL GYRO MODE: OFF", 3},  // sounds, asks for nothing
      {0, kDgMode, kMove, 1, 0, "DIRECTIONAL GYRO MODE: ON", 0},
      {1, kDgMode, kDown, 1, 255, "DIRECTIONAL GYRO MODE: ON", 3},
      {0, kAlign, kLeft, 0, 255, nullptr, 4},
      {1, kAlign, kDown, 0, 255, nullptr, 4},
      {1, kAlign, kRight, 0, 0, nullptr, 4},
      {1, kAlign, kMove, 0, 0, nullptr, 0},
  };
  for (const Case& c : cases) {
    AHRSUnitType& unit = ahrs->AHRS[c.unit];
    // Clears the request bytes raised by earlier cases. Without this the right-click case, which
    // expects 0, would still find the 255 set by the left click on the same unit.
    unit = {};
    unit.DG_mode = c.dg_mode;
    ahrs->AHRS[1 - c.unit].DG_mode = c.dg_mode ? 0 : 1;  // the other unit's mode must not show
    // A marker text: the align key cases must find it unchanged, while the DG cases must overwrite
    // it.
    SetTooltip("before");
    EXPECT_EQ(Ahrs(c.unit, c.key, c.flags), c.sound) << c.unit << " " << c.key << " " << std::hex << c.flags;
    EXPECT_EQ(c.key == kDgMode ? +unit.controls.DGSwitchPressed : +unit.controls.AlignSwitchPressed, c.after)
        << c.unit << " " << c.key << " " << std::hex << c.flags;
    EXPECT_STREQ(TooltipBuffer, c.tooltip ? c.tooltip : "before") << c.unit << " " << c.key;
    EXPECT_EQ(+unit.DG_mode, c.dg_mode) << "the AHRS toggles the mode";
  }
}

// A press writes the mode code and sets the key's held count to 10. A release zeroes the count but
// keeps the request, as in the climb case: request 5 stays 5 while the count goes from 10 to 0. A
// move touches neither.
TEST_F(Sheet3PedestalTest, RatingKeysRequestTheirModeAndShowPressedUntilTheReleaseOrTenVisibilityPasses) {
  struct Case {
    int button;
    uint32_t flags;
    uint8_t request_before, request_after, held_before, held_after;
  };
  const Case cases[] = {
      {kClimbRating, kLeft, 0, 5, 0, 10},         {kClimbRating, kRelease, 5, 5, 10, 0},
      {kTakeoffRating, kRight, 6, 1, 0, 10},      {kTakeoffRating, kRightRelease, 1, 1, 3, 0},
      {kTakeoffRating + 1, kUp, 0, 7, 0, 10},     // the reduced Np landing mode, by the wheel
      {kCruiseRating, kDown, 5, 6, 4, 10},        {kCruiseRating, kMove, 6, 6, 4, 4},
      {kCruiseRating, kLeft | kRelease, 0, 6, 0, 10},  // a press carried with a release wins
  };
  const int held_index[] = {0, 1, 2, 3};
  for (const Case& c : cases) {
    // Held counts are numbered from the take-off rating key. The climb key, for example, is button
    // 4 and uses count 4 - 2 = 2, the index read directly further down.
    const int key = held_index[c.button - kTakeoffRating];
    Request() = c.request_before;
    RatingButtonHeld[key] = c.held_before;
    EXPECT_EQ(Button(c.button, c.flags), 0) << "rating keys never click";
    EXPECT_EQ(+Request(), c.request_after) << c.button << " " << std::hex << c.flags;
    EXPECT_EQ(+RatingButtonHeld[key], c.held_after) << c.button << " " << std::hex << c.flags;
    EXPECT_STREQ(TooltipBuffer, "KVZ27") << "their tooltips are fixed texts";
  }
  // Held: the 3-D key shows pressed for ten passes of the sheet's visibility
  // pass, which counts down these same bytes.
  for (uint8_t& held : RatingButtonHeld) held = 0;
  Button(kClimbRating, kLeft);
  // The check comes before the pass, so the count must still be nonzero ahead of the tenth pass,
  // where it has run from 10 down to 1. That pass brings it to 0 without any release event.
  for (int pass = 1; pass <= 10; ++pass) {
    EXPECT_NE(+RatingButtonHeld[2], 0) << "before pass " << pass;
    UpdateVCSheet3Elements(nullptr);
  }
  EXPECT_EQ(+RatingButtonHeld[2], 0);
  EXPECT_EQ(+Request(), 5) << "the FADEC takes and clears the request";
  EXPECT_EQ(PedestalPushbuttonAreas()[kClimbRating].tooltip, std::string("REQUEST MAX CLIMB ENGINE RATING"));
}

// Both keys overwrite whatever request is pending: a right press on the reduced take-off key turns
// 5 into 4, and the cancel key turns 4 into 3. A release on the reduced take-off key clicks but
// leaves the byte as it was.
TEST_F(Sheet3PedestalTest, ReducedTakeoffKeysRequestOnAClickOrARightPressAndClick) {
  struct Case {
    int button;
    uint32_t flags;
    uint8_t before, after;
    uint16_t sound;
  };
  const Case cases[] = {
      {kReducedTakeoff, kLeft, 0, 4, 4},         {kReducedTakeoff, kRight, 5, 4, 4},
      {kReducedTakeoff, kUp, 0, 4, 4},           {kReducedTakeoff, kRelease, 0, 0, 4},  // sounds, asks nothing
      {kReducedTakeoff, kMove, 0, 0, 0},         {kCancelReducedTakeoff, kLeft, 4, 3, 4},
      {kCancelReducedTakeoff, kRight, 0, 3, 4},  {kCancelReducedTakeoff, kDown, 0, 3, 4},
      {kCancelReducedTakeoff, kMove, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Request() = c.before;
    EXPECT_EQ(Button(c.button, c.flags), c.sound) << c.button << " " << std::hex << c.flags;
    EXPECT_EQ(+Request(), c.after) << c.button << " " << std::hex << c.flags;
  }
  EXPECT_EQ(PedestalPushbuttonAreas()[kReducedTakeoff].event_mask, 0xA04A6000u);
  EXPECT_EQ(PedestalPushbuttonAreas()[kCancelReducedTakeoff].event_mask, 0xA0406000u);
}

// One latch serves all five buttons. Pressing a button that is off turns it on and loads the latch
// with 255. A release finding the latch nonzero keeps the button on and clears the latch; a
// release finding it at 0 turns the button off. Pressing a button that is already on does not
// reload the latch, so the release of that second click switches it off.
TEST_F(Sheet3PedestalTest, LatchingPushbuttonsLatchOnAQuickClickAndLetGoAfterALongFirstPress) {
  struct Step {
    uint32_t flags;
    uint8_t after;
    const char* state;  // the tooltip's ending
  };
  // Quick clicks: on at the press, off at the release of the next click; the
  // wheel toggles at once; moves only rebuild the tooltip.
  const Step quick[] = {
      {kLeft, 1, "ON"},          {kRelease, 1, "ON"},  {kMove, 1, "ON"},       {kRight, 1, "ON"},
      {kRightRelease, 0, "OFF"}, {kUp, 1, "ON"},       {kDown, 0, "OFF"},      {kMove, 0, "OFF"},
  };
  // Indexed by button number; the empty strings fill the places of buttons 2 to 7, which do not
  // latch.
  const char* const names[] = {"AUX FUEL PUMP 1",     "AUX FUEL PUMP 2",     "", "", "", "", "", "",
                               "ALTERNATE FEATHER 1", "ALTERNATE FEATHER 2", "AUTOFEATHER SELECT"};
  for (int button : {kAuxPump1, kAuxPump2, kAltFeather1, kAltFeather2, kAutofeather}) {
    Latched(button) = 0;
    // The steps build on each other and are not reseeded. The sequence ends with the button off
    // and the latch at 0, which is the state the next button needs at its start.
    for (const Step& s : quick) {
      EXPECT_EQ(Button(button, s.flags), 0) << "latching pushbuttons never click";
      EXPECT_EQ(+Latched(button), s.after) << button << " " << std::hex << s.flags;
      EXPECT_EQ(std::string(TooltipBuffer), std::string(names[button]) + " PUSHBUTTON: " + s.state) << button;
    }
    // Compares addresses: the area must point at the live buffer itself, not at a copy of its
    // text.
    EXPECT_EQ(PedestalPushbuttonAreas()[button].tooltip, TooltipBuffer);
  }
  EXPECT_EQ(+Latched(kAuxPump1), 0) << "each button its own byte";

  // A first press held while the sheet's pass counts the latch down from 255
  // lets go at the release; released one pass earlier it stays on.
  Button(kAuxPump1, kLeft);
  EXPECT_EQ(+Sheet3PushButtonLatch, 255);
  // Each pass takes one off the latch, so 255 - 254 leaves 1, the last value at which a release
  // still keeps the button on.
  for (int pass = 0; pass < 254; ++pass) UpdateVCSheet3Elements(nullptr);
  Button(kAuxPump1, kRelease);
  EXPECT_EQ(+Latched(kAuxPump1), 1) << "released with the latch at 1";
  Button(kAuxPump1, kRelease);
  EXPECT_EQ(+Latched(kAuxPump1), 0) << "a second release (latch now 0) lets it go";
  Button(kAutofeather, kLeft);
  // One pass more than before brings the latch to 0, so this time the first release already turns
  // the button off.
  for (int pass = 0; pass < 255; ++pass) UpdateVCSheet3Elements(nullptr);
  EXPECT_EQ(+Latched(kAutofeather), 1) << "the pass switches no button off";
  Button(kAutofeather, kRelease);
  EXPECT_EQ(+Latched(kAutofeather), 0);
  EXPECT_STREQ(TooltipBuffer, "AUTOFEATHER SELECT PUSHBUTTON: OFF");
  // A wheel toggle ends a hold in progress.
  Button(kAltFeather2, kLeft);
  // The wheel is turned on a different button from the one being held. It still zeroes the shared
  // latch, so the release on the held button counts as a late one.
  Button(kAltFeather1, kUp);
  EXPECT_EQ(+Sheet3PushButtonLatch, 0);
  Button(kAltFeather2, kRelease);
  EXPECT_EQ(+Latched(kAltFeather2), 0);
}

// A missing block suppresses the write but not the rest of the handler: the click is still posted
// and the state tooltips read OFF. The sound block stays installed because the clicks are read
// from it.
TEST_F(Sheet3PedestalTest, WithoutTheirBlocksTheKeysWriteNothingAndTheClickingOnesStillClick) {
  ModuleBlocks().AHRS_ = nullptr;
  ModuleBlocks().FADEC_ = nullptr;
  ModuleBlocks().Fuel_ = nullptr;
  EXPECT_EQ(Ahrs(0, kSlewLeft, kLeft), 4);
  EXPECT_EQ(Ahrs(1, kDgMode, kLeft), 3);
  EXPECT_STREQ(TooltipBuffer, "DIRECTIONAL GYRO MODE: OFF");
  EXPECT_EQ(Button(kReducedTakeoff, kLeft), 4);
  Button(kClimbRating, kLeft);
  // The held count is a global outside the FADEC block, so it is set even though the request had
  // nowhere to go.
  EXPECT_EQ(+RatingButtonHeld[2], 10) << "the 3-D key still shows pressed";
  Button(kAuxPump2, kLeft);
  EXPECT_STREQ(TooltipBuffer, "AUX FUEL PUMP 2 PUSHBUTTON: OFF");
  // A press that could not switch a button on must not load the latch, or it would alter the next
  // release on another button.
  EXPECT_EQ(+Sheet3PushButtonLatch, 0);
}

// Each control's four rows from its first row: parent with the rectangle,
// tooltip, end, click area with the handler and the mask.
void ExpectControlAt(size_t first, const MouseAreaEntry& e, const char* what) {
  const gauge::MouseRect* t = Sheet3MouseAreaTable;
  EXPECT_EQ(t[first].type, gauge::MouseRectType::Parent) << what << " row " << first;
  EXPECT_EQ(t[first].x, e.area.x) << what << " row " << first;
  EXPECT_EQ(t[first].y, e.area.y) << what << " row " << first;
  EXPECT_EQ(t[first].width, e.area.width) << what << " row " << first;
  EXPECT_EQ(t[first].height, e.area.height) << what << " row " << first;
  // Tooltip and handler are compared as pointers, so the table has to carry the entry's own text,
  // or the live buffer, and not merely an equal string.
  EXPECT_EQ(t[first + 1].tooltip, e.tooltip) << what << " row " << first;
  EXPECT_EQ(t[first + 3].callback, e.handler) << what << " row " << first;
  EXPECT_EQ(t[first + 3].event_flags, e.event_mask) << what << " row " << first;
}

// The 19 controls take four rows apiece, so control n starts at row 1 + 4 * n. Control 12 starts
// at 49, and the last one, 18, starts at 73 and ends just before row 77.
TEST_F(Sheet3PedestalTest, TheKeysOpenTheSheetsTableFromRow1AtTheirRectangles) {
  struct Row {
    size_t first;
    int control;  // in AhrsControlAreas, then PedestalPushbuttonAreas from 8
    MouseAreaRect rect;
    uint32_t mask;
    const char* tooltip;  // null: TooltipBuffer
  };
  const Row rows[] = {
      {1, 0, {686, 136, 36, 26}, 0x20420800, "SLEW GYRO <--"},
      {5, 1, {723, 136, 36, 26}, 0x20420800, "SLEW GYRO -->"},
      {9, 2, {760, 136, 36, 26}, 0xA0406000, nullptr},
      {13, 3, {806, 157, 36, 26}, 0xA0406000, "INITIATE AHRS ALIGN"},
      {17, 4, {686, 186, 36, 26}, 0x20420800, "SLEW GYRO <--"},
      {21, 5, {723, 186, 36, 26}, 0x20420800, "SLEW GYRO -->"},
      {25, 6, {760, 186, 36, 26}, 0xA0406000, nullptr},
      {29, 7, {851, 157, 36, 26}, 0xA0406000, "INITIATE AHRS ALIGN"},
      {33, 8, {660, 230, 28, 29}, 0xA04A6000, nullptr},
      {37, 9, {692, 230, 28, 29}, 0xA04A6000, nullptr},
      {41, 10, {535, 230, 29, 28}, 0xA04A6000, "REQUEST MAX T.O.POWER ENGINE RATING"},
      {45, 11, {567, 230, 29, 28}, 0xA04A6000, "REQUEST REDUCED Np (850 RPM) LANDING MODE"},
      {49, 12, {597, 230, 29, 28}, 0xA04A6000, "REQUEST MAX CLIMB ENGINE RATING"},
      {53, 13, {628, 230, 29, 28}, 0xA04A6000, "REQUEST MAX CRUISE ENGINE RATING"},
      {57, 14, {894, 197, 11, 11}, 0xA04A6000, "REQUEST REDUCED TAKEOFF POWER ENGINE MODE"},
      {61, 15, {881, 197, 11, 11}, 0xA0406000, "CANCEL REDUCED TAKEOFF POWER ENGINE MODE"},
      {65, 16, {725, 231, 28, 28}, 0xA04A6000, nullptr},
      {69, 17, {788, 231, 28, 28}, 0xA04A6000, nullptr},
      {73, 18, {756, 231, 28, 28}, 0xA04A6000, nullptr},
  };
  for (const Row& r : rows) {
    // The control numbers run on across two arrays. Control 12 is past the eight AHRS entries, so
    // it becomes pushbutton 12 - 8 = 4, the climb rating key.
    const MouseAreaEntry& e = r.control < kSheet3AhrsControlCount
                                  ? AhrsControlAreas()[r.control]
                                  : PedestalPushbuttonAreas()[r.control - kSheet3AhrsControlCount];
    EXPECT_EQ(e.area.x, r.rect.x) << r.first;
    EXPECT_EQ(e.area.y, r.rect.y) << r.first;
    EXPECT_EQ(e.area.width, r.rect.width) << r.first;
    EXPECT_EQ(e.area.height, r.rect.height) << r.first;
    EXPECT_EQ(e.event_mask, r.mask) << r.first;
    // Fixed tooltips are compared by text. Live ones are compared by address, because their text
    // depends on the last handler that ran.
    if (r.tooltip)
      EXPECT_STREQ(e.tooltip, r.tooltip) << r.first;
    else
      EXPECT_EQ(e.tooltip, TooltipBuffer) << r.first;
    // The entry has now been checked against literal values; this checks that the sheet's table
    // was filled from the same entry.
    ExpectControlAt(r.first, e, "pedestal");
  }
  // The captain's EFIS control panel follows from row 77.
  EXPECT_STREQ(Sheet3MouseAreaTable[78].tooltip, "LEFT SIDE TCAS ON/OFF");
}

}  // namespace

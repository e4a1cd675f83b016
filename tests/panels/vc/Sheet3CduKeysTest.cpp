// The CDU keyboards of the third cockpit sheet: each key's code and click
// on both units, and the three forms the keys take.
#include "panels/vc/Sheet3CduKeys.h"

#include <gtest/gtest.h>

#include <memory>

#include "blocks/CduKeys.h"
#include "blocks/FMCSystemData.h"
#include "blocks/SoundSystemData.h"
#include "framework/ModuleContext.h"
#include "panels/vc/ClickHandlers.h"

namespace {

constexpr uint32_t kLeft = gauge::MOUSE_LEFTSINGLE, kRelease = gauge::MOUSE_LEFTRELEASE,
                   kLeave = gauge::MOUSE_LEAVE, kMove = gauge::MOUSE_MOVE, kUp = gauge::MOUSE_WHEEL_UP;

// Finds a key's place in CduKeyNames, which the tests also use as its index into
// CduKeyAreas(unit), so both lists must keep one order. An unknown name records a non-fatal
// failure and gives 0, a valid index, so a misspelt row goes on with the first key instead of
// reading out of range.
int KeyIndex(const char* name) {
  for (int i = 0; i < kCduKeyCount; ++i)
    if (std::string(CduKeyNames[i].name) == name) return i;
  ADD_FAILURE() << name;
  return 0;
}

class Sheet3CduKeysTest : public ::testing::Test {
 protected:
  // The handlers reach their blocks through the module's global pointers. Saving the whole set and
  // clearing it first leaves just this fixture's two blocks in reach.
  void SetUp() override {
    saved_ = ModuleBlocks();
    ModuleBlocks() = {};
    ModuleBlocks().FMC_ = fmc.get();
    ModuleBlocks().Sound_ = sound.get();
  }
  // Runs before the fixture's members are destroyed, so the global pointers are put back while the
  // blocks still exist.
  void TearDown() override { ModuleBlocks() = saved_; }

  // Sends one event straight to the key's handler, which has to return false. The sound request is
  // cleared first, so Sounded() tells of this event alone.
  void Click(int unit, const char* key, uint32_t flags) {
    sound->request_switch_sound = 0;
    gauge::PixelPoint p{1, 1};
    EXPECT_FALSE(CduKeyAreas(unit)[KeyIndex(key)].handler(&p, flags));
  }
  uint8_t KeyByte(int unit) const { return fmc->FMC[unit].eventState.key_press_input; }
  bool Sounded() const { return sound->request_switch_sound == kMicroSingleClickSound; }

  std::unique_ptr<FMCSystemData> fmc = std::make_unique<FMCSystemData>();
  std::unique_ptr<SoundSystemData> sound = std::make_unique<SoundSystemData>();

 private:
  ModuleBlockPointers saved_{};
};

TEST_F(Sheet3CduKeysTest, EachEventGivesItsKeyByteAndClick) {
  struct Case {
    int unit;
    const char* key;
    uint32_t flags;
    uint8_t before, after;
    bool sounds;
  };
  const Case cases[] = {
      // CDU 1's line-select keys are held: the code while pressed, 0 after.
      {0, "R5", kLeft, 0, 10, true},
      {0, "R5", kRelease, 10, 0, true},
      {0, "L1", kLeave, 1, 0, true},
      {0, "L1", kLeave | kMove, 1, 0, false},
      // CDU 2's are pressed: the release leaves the code for the key processor.
      {1, "R5", kLeft, 0, 10, true},
      {1, "R5", kRelease, 10, 10, true},
      {1, "L3", kLeave, 3, 3, true},
      // ONOFF: CDU 1 silent on the press, CDU 2 sounding on both.
      {0, "ONOFF", kLeft, 0, 242, false},
      {0, "ONOFF", kRelease, 242, 242, true},
      {0, "ONOFF", kMove, 242, 242, false},
      {1, "ONOFF", kLeft, 0, 242, true},
      {1, "ONOFF", kRelease, 242, 242, true},
      // A move over a page key changes nothing and is silent.
      {0, "DATA", kMove, 0, 0, false},
      {1, "NEXT", kMove, 7, 7, false},
      // Codes; an unprocessed code is overwritten by the next key.
      {0, "DATA", kLeft, 0, 20, true},
      {1, "NAV", kLeft, 20, 21, true},
      {0, "A", kLeft, 0, 100, true},
      {1, "Z", kLeft, 100, 125, true},
      {0, "0", kLeft, 0, 200, true},
      {1, "9", kLeft, 0, 209, true},
      {0, "ENTER", kLeft, 0, 244, true},
      {1, "BACK", kUp, 0, 240, true},
      {0, "MSG", kLeft, 0, 241, true},
      {0, "PLUSMINUS", kRelease, 5, 5, true},
  };
  for (const Case& c : cases) {
    fmc->FMC[c.unit].eventState.key_press_input = c.before;
    // 77 is not a before or after value in the table, so a handler that wrote to the wrong unit
    // would show up here.
    fmc->FMC[1 - c.unit].eventState.key_press_input = 77;
    Click(c.unit, c.key, c.flags);
    EXPECT_EQ(KeyByte(c.unit), c.after) << c.unit << " " << c.key << " " << std::hex << c.flags;
    EXPECT_EQ(KeyByte(1 - c.unit), 77) << "the other unit's byte stays";
    EXPECT_EQ(Sounded(), c.sounds) << c.unit << " " << c.key << " " << std::hex << c.flags;
  }
  // Click() clears the sound number but not the position, so this reads what the sounding rows
  // left.
  const sound3DPosType where = sound->request_switch_pos;  // packed: read by value
  EXPECT_EQ(where.y, -2.2);
  EXPECT_EQ(where.z, -2.7);
}

TEST_F(Sheet3CduKeysTest, EveryKeyOfBothUnitsWritesItsOwnCode) {
  for (int unit = 0; unit < 2; ++unit) {
    // Fatal on a mismatch, because the loop below indexes the list up to kCduKeyCount.
    ASSERT_EQ(CduKeyAreas(unit).size(), static_cast<size_t>(kCduKeyCount));
    for (int i = 0; i < kCduKeyCount; ++i) {
      // Starting from 0 makes the check depend on this key's write and not on the code left by the
      // key before it.
      fmc->FMC[unit].eventState.key_press_input = 0;
      gauge::PixelPoint p{1, 1};
      CduKeyAreas(unit)[i].handler(&p, kLeft);
      EXPECT_EQ(KeyByte(unit), CduKeyNames[i].code) << unit << " " << CduKeyNames[i].name;
    }
  }
  EXPECT_TRUE(CduKeyAreas(2).empty());
}

TEST_F(Sheet3CduKeysTest, TheAreasLieAtTheirPlacesWithTheirTooltipsAndMasks) {
  struct Row {
    int unit;
    const char* key;
    MouseAreaRect rect;
    const char* tooltip;
    uint32_t mask;
  };
  // The units have their own rectangles and texts: DATA moves by 270 from CDU 1 to CDU 2 but MSG
  // by 268, and the tooltips of MSG and ONOFF differ in wording. In these rows bit 0x00400000 of
  // the mask is set exactly where there is a tooltip: 0x20420800 with one, 0x20020800 without.
  const Row rows[] = {
      {0, "L1", {535, 123, 34, 18}, "LINE SELECT KEY 1L", 0x20420800},
      {1, "R5", {641, 210, 35, 18}, "LINE SELECT KEY 5R", 0x20420800},
      {0, "DATA", {0, 170, 28, 22}, "CALL DATA PAGE", 0x20420800},
      {1, "DATA", {270, 170, 28, 22}, "CALL DATA PAGE", 0x20420800},
      {0, "FUEL", {2, 195, 28, 22}, "CALL FUEL PAGE", 0x20420800},
      {1, "NEXT", {414, 195, 28, 22}, "CALL NEXT PAGE", 0x20420800},
      {0, "H", {0, 248, 22, 23}, nullptr, 0x20020800},
      {1, "G", {418, 223, 22, 23}, nullptr, 0x20020800},
      {0, "O", {25, 273, 22, 23}, nullptr, 0x20020800},
      {1, "Z", {418, 298, 22, 23}, nullptr, 0x20020800},
      {0, "1", {182, 170, 26, 22}, nullptr, 0x20020800},
      {1, "9", {507, 218, 26, 22}, nullptr, 0x20020800},
      {0, "BACK", {181, 243, 27, 22}, nullptr, 0x20020800},
      {1, "0", {478, 243, 26, 22}, nullptr, 0x20020800},
      {0, "MSG", {239, 243, 27, 22}, "CALL MESSAGE PAGE", 0x20420800},
      {1, "MSG", {507, 243, 27, 22}, "CALL MESSAGES PAGE", 0x20420800},
      {0, "ONOFF", {181, 269, 27, 22}, "FMC ON\\OFF", 0x20420800},
      {1, "ONOFF", {449, 269, 27, 22}, "FMS ON\\OFF", 0x20420800},
      {1, "PLUSMINUS", {478, 269, 27, 22}, nullptr, 0x20020800},
      {1, "ENTER", {449, 298, 50, 22}, nullptr, 0x20020800},
  };
  for (const Row& r : rows) {
    const MouseAreaEntry& e = CduKeyAreas(r.unit)[KeyIndex(r.key)];
    EXPECT_EQ(e.area.x, r.rect.x) << r.unit << " " << r.key;
    EXPECT_EQ(e.area.y, r.rect.y) << r.unit << " " << r.key;
    EXPECT_EQ(e.area.width, r.rect.width) << r.unit << " " << r.key;
    EXPECT_EQ(e.area.height, r.rect.height) << r.unit << " " << r.key;
    // A key without a text must have a null tooltip; an empty string would fail.
    if (r.tooltip)
      EXPECT_STREQ(e.tooltip, r.tooltip) << r.unit << " " << r.key;
    else
      EXPECT_EQ(e.tooltip, nullptr) << r.unit << " " << r.key;
    EXPECT_EQ(e.event_mask, r.mask) << r.unit << " " << r.key;
  }
}

TEST_F(Sheet3CduKeysTest, WithoutTheSoundBlockKeysStillWriteTheirCodes) {
  // Writing the code must not depend on the click: with no sound block ENTER still gives 244.
  ModuleBlocks().Sound_ = nullptr;
  gauge::PixelPoint p{1, 1};
  CduKeyAreas(1)[KeyIndex("ENTER")].handler(&p, kLeft);
  EXPECT_EQ(KeyByte(1), 244);
  // Both blocks are gone now, so the handler has to return before it touches either. There is no
  // value to check; the test passes by not crashing.
  ModuleBlocks().FMC_ = nullptr;
  CduKeyAreas(0)[KeyIndex("L1")].handler(&p, kLeft);  // nothing to write into
}

}  // namespace

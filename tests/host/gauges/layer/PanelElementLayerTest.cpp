/*
 * Checks the element layer from creating records to writing their pixels into the host's images.
 * The fixture sets up a test gauge, a clock turned by hand and a table of records that the layer
 * reaches through addresses the fixture gives it. Most tests create elements, change one input
 * such as colour, level, shift or visibility, and run an update followed by a commit. What they
 * check is whether that pass refreshed anything, and which pixels and flags changed. Clock,
 * ambient colour and current table are global state, so they are set before and put back after
 * each test.
 */
#include "host/gauges/layer/PanelElementLayer.h"

#include <gtest/gtest.h>

#include <vector>

#include "display/ChangeDetector.h"
#include "host/gauges/layer/PanelFolder.h"
#include "host/gauges/layer/PanelLighting.h"
#include "tests/host/gauges/layer/PanelTestGauge.h"
#include "tests/support/BmpFixture.h"
#include "tests/support/LogCapture.h"

namespace {

// Ticks are unsigned 32-bit and wrap to 0. Tests move this value by hand, so no result depends on
// real time.
uint32_t g_now = 0;
uint32_t TestClock() { return g_now; }

// Elements: 0 a hidden light-map source, 1 the body (8 x 6), 2 a key on the
// body at (2, 3) (4 x 2), 3 a second body-sized element.
constexpr std::array<panel_test::ElementPlace, 4> kElements = {{
    {8, 6, 0, 0}, {8, 6, 0, 0}, {4, 2, 2, 3}, {8, 6, 0, 0}}};

class PanelElementLayerTest : public testing::Test {
 protected:
  void SetUp() override {
    SetPanelClock(TestClock);
    g_now = 100;
    AmbientLightColour = 0x7FFF;
    AmbientLightRefresh = 0;
    // The levels computed by an earlier test would otherwise still be in force.
    ResetPanelAmbientLevels();
    // The capacity is given in bytes, here enough for four records, one per element of the gauge.
    table_ = AllocatePanelElementTable(4 * kPanelElementRecordBytes);
    // The layer gets the addresses of both members, so records it adds show up in count_ and
    // freeing the table sets the pointer to null.
    SetCurrentElementTable(&table_, &count_);
  }
  void TearDown() override {
    // A test may have switched to another table or forgotten the current one. This table has to be
    // made current again, as freeing acts only on the current one.
    SetCurrentElementTable(&table_, &count_);
    FreePanelElements();
    // The layer must not keep addresses into the fixture, which is destroyed after this.
    ForgetCurrentElementTable();
    SetPanelClock(nullptr);
    AmbientLightColour = 0x7FFF;
  }
  // The usual table: the light map (record 0), the body lit by it (1) and
  // the key cut from the body with the backlight level over it (2).
  void BuildLitBody() {
    PanelElementSource map;
    map.resource_id = 5;
    ASSERT_EQ(CreateSourceElement(&gauge_.header, 0, map), 0);
    // At -1 no light map is chosen. Records hold the address of this member, so a test switches
    // the map for the body and the key together by changing it.
    light_map_ = -1;
    PanelElementSource body;
    body.light_map = &light_map_;
    ASSERT_EQ(CreatePanelElementFromSource(&gauge_.header, 1, body), 1);
    PanelElementSource key;
    // Cut source and level map are record indices, so the body has to be created before the key.
    // They match the element numbers here only because the elements are created in order from 0.
    key.cut_source = 1;
    key.cut_x = 2;
    key.cut_y = 3;
    key.light_map = &light_map_;
    key.level = &level_;
    key.level_map = 1;
    ASSERT_EQ(CreatePanelElementFromSource(&gauge_.header, 2, key), 2);
  }
  // An update 4 ticks on; true when the commit after it refreshed anything.
  bool Update() {
    // Four ticks is the shortest gap an update accepts. With a smaller step the call would do
    // nothing.
    g_now += 4;
    UpdatePanelElements(&gauge_.header, &last_tick_);
    return CommitPanelElements(&gauge_.header) != 0;
  }
  PanelElementRecord& Record(int i) { return *PanelElementAt(i); }

  panel_test::TestGauge<4> gauge_{kElements};
  PanelElementTable* table_ = nullptr;
  uint16_t count_ = 0;
  uint32_t last_tick_ = 0;
  int32_t light_map_ = -1;
  uint8_t level_ = 255;
};

TEST_F(PanelElementLayerTest, TheFirstUpdateRendersVisibleRecordsButNoPlainSource) {
  BuildLitBody();
  EXPECT_NE(gauge_.Element(0).image_flags & gauge::IMAGE_HIDDEN, 0u) << "a source's element is hidden";
  // The flag is set by hand so that the commit can be seen to clear it, which signals that the
  // pixels have changed.
  gauge_.Element(1).image_flags |= gauge::IMAGE_PIXELS_CURRENT;
  EXPECT_TRUE(Update());
  EXPECT_EQ(Record(0).bmpData_16.data, nullptr) << "a plain source is never rendered";
  ASSERT_NE(Record(1).bmpData_16.data, nullptr);
  EXPECT_EQ(gauge_.Element(1).image_flags & gauge::IMAGE_PIXELS_CURRENT, 0u) << "committed";
  EXPECT_EQ(gauge_.Pixel(1, 0, 0) & 0x8000, 0x8000) << "the body's lit picture reached the host";
  // Resampling leaves the last column black for lack of a right neighbour, and black becomes
  // transparent in the 16-bit image.
  EXPECT_EQ(gauge_.Pixel(1, 7, 0), 0) << "its last column is black: transparent";
  EXPECT_FALSE(Update()) << "nothing changed since";
}

TEST_F(PanelElementLayerTest, CreatingTheSameElementTwiceReturnsTheFirstRecord) {
  BuildLitBody();
  PanelElementSource again;
  // A different resource number shows that the second request is dropped and does not replace the
  // first record.
  again.resource_id = 9;
  EXPECT_EQ(CreatePanelElementFromSource(&gauge_.header, 1, again), 1);
  EXPECT_EQ(count_, 3);
}

TEST_F(PanelElementLayerTest, CreationRefusesWhatItCannotMake) {
  LogCapture log;
  PanelElementSource plain;
  EXPECT_EQ(CreatePanelElementFromSource(nullptr, 0, plain), -1) << "no gauge";
  // The gauge has elements 0 to 3, so 4 is the first number past the end.
  EXPECT_EQ(CreatePanelElementFromSource(&gauge_.header, 4, plain), -1) << "past the element list";
  EXPECT_TRUE(log.Contains("CreatePanelElement: No element with an image, element number 4"));
  gauge_.Element(3).type = 2;
  EXPECT_EQ(CreatePanelElementFromSource(&gauge_.header, 3, plain), -1) << "a type without an image";
  gauge_.Element(3).type = gauge::ELEMENT_TYPE_ICON;
  for (int n = 0; n < 4; ++n) EXPECT_EQ(CreatePanelElementFromSource(&gauge_.header, n, plain), n);
  // This table has room for one record, so the second creation fails. The fixture's own table
  // stays allocated meanwhile, and TearDown makes it current again.
  PanelElementTable* small = AllocatePanelElementTable(kPanelElementRecordBytes);
  uint16_t small_count = 0;
  SetCurrentElementTable(&small, &small_count);
  EXPECT_EQ(CreatePanelElementFromSource(&gauge_.header, 0, plain), 0);
  EXPECT_EQ(CreatePanelElementFromSource(&gauge_.header, 1, plain), -1) << "the table is full";
  EXPECT_TRUE(log.Contains("CreatePanelElement: Too many elements for the table, capacity 1"));
  EXPECT_EQ(small_count, 1);
  FreePanelElements();
  EXPECT_EQ(small, nullptr);
  ForgetCurrentElementTable();
  EXPECT_EQ(CreatePanelElementFromSource(&gauge_.header, 0, plain), -1) << "no current table";
  EXPECT_EQ(CreateSourceElement(&gauge_.header, 0, plain), -1);
  SetElementShiftBounds(0, 1, 2, 3, 4);  // nothing to do
  FreePanelElements();
  EXPECT_NE(table_, nullptr) << "nothing freed without a current table";
}

TEST_F(PanelElementLayerTest, AHiddenElementIgnoresColourAndIsClearedOnceAndRestoredWhenShown) {
  BuildLitBody();
  Update();
  const std::vector<uint16_t> lit = gauge_.Pixels(1);
  gauge_.Element(1).image_flags |= gauge::IMAGE_HIDDEN;
  EXPECT_TRUE(Update()) << "hiding copies once";
  EXPECT_EQ(gauge_.Pixels(1), std::vector<uint16_t>(lit.size(), 0));
  // This fill overwrites the cleared image, so a further copy to the host would be noticed.
  gauge_.FillPixels(1, 0x4444);
  AmbientLightColour = 0x4210;
  Update();
  EXPECT_EQ(Record(1).lastColour, 0x7FFF) << "a hidden element ignores the colour";
  EXPECT_EQ(gauge_.Pixel(1, 0, 0), 0x4444) << "and is not copied again";
  // The colour goes back to its old value before the element is shown, so the image that returns
  // can equal the saved one.
  AmbientLightColour = 0x7FFF;
  gauge_.Element(1).image_flags &= ~gauge::IMAGE_HIDDEN;
  EXPECT_TRUE(Update()) << "shown again";
  EXPECT_EQ(gauge_.Pixels(1), lit) << "the last image comes back";
}

TEST_F(PanelElementLayerTest, SmallShiftsAndEqualRotationsLeaveTheRecordAlone) {
  float angle = 0.0f;
  PanelElementSource turning;
  turning.rotation = &angle;
  turning.rotation_centre_x = 4;
  turning.rotation_centre_y = 3;
  // Element 1 becomes record 0, as it is the first one created. The calls below therefore use
  // index 0.
  ASSERT_EQ(CreatePanelElementFromSource(&gauge_.header, 1, turning), 0);
  SetElementShiftBounds(0, 0, 0, 8, 6);
  EXPECT_TRUE(Update());
  EXPECT_EQ(Record(0).lastRotation, 0.0f);
  EXPECT_FALSE(Update()) << "the same angle";
  // A shift counts only when it differs from the last rendered one by more than 0.25. That value
  // is exact in binary, so the limit itself is tested here, in both directions.
  Record(0).shiftX = 0.25f;
  Record(0).shiftY = -0.25f;
  EXPECT_FALSE(Update()) << "a quarter pixel";
  Record(0).shiftX = 0.3f;
  EXPECT_TRUE(Update());
  EXPECT_FLOAT_EQ(Record(0).lastShiftX, 0.3f);
  angle = 0.1f;
  EXPECT_TRUE(Update());
}

TEST_F(PanelElementLayerTest, UpdatesComeAtMostEveryFourTicksAlsoAcrossTheWrap) {
  BuildLitBody();
  // The gap to the clock below is 12 ticks, enough for an update.
  last_tick_ = 0xFFFFFFF0u;
  g_now = 0xFFFFFFFCu;
  // The layer is called directly because the fixture's Update would move the clock by itself.
  UpdatePanelElements(&gauge_.header, &last_tick_);
  EXPECT_EQ(last_tick_, 0xFFFFFFFCu);
  AmbientLightColour = 0x0000;
  g_now = 0xFFFFFFFFu;  // three ticks on: nothing, the ambient levels included
  UpdatePanelElements(&gauge_.header, &last_tick_);
  // The refused update leaves the levels and the last tick alone, so the waiting time goes on
  // counting from the last accepted one.
  EXPECT_EQ(PanelAmbientLevels().red, 255);
  EXPECT_EQ(last_tick_, 0xFFFFFFFCu);
  // In unsigned arithmetic 0 - 0xFFFFFFFC is 4, so the update is due. Comparing the two ticks by
  // size would hold it back.
  g_now = 0;  // four ticks on, past the wrap
  UpdatePanelElements(&gauge_.header, &last_tick_);
  EXPECT_EQ(last_tick_, 0u);
  EXPECT_EQ(PanelAmbientLevels().red, 0);
}

TEST_F(PanelElementLayerTest, AmbientLevelsAreTenTimesEachChannelUpTo255) {
  BuildLitBody();
  const struct {
    // Red is in bits 10 to 14, green in 5 to 9 and blue in 0 to 4. Full 31 gives 310, capped to
    // 255, and 26 gives 260, capped as well, while 25 gives 250. The top bit belongs to no
    // channel, so 0x8000 counts as black.
    uint16_t colour;
    uint8_t red, green, blue;
  } rows[] = {
      {0x7FFF, 255, 255, 255},
      {static_cast<uint16_t>(25 << 10 | 26 << 5 | 1), 250, 255, 10},
      {0x8000, 0, 0, 0},
      {0x0000, 0, 0, 0},
  };
  for (const auto& r : rows) {
    AmbientLightColour = r.colour;
    Update();
    const AmbientLevels a = PanelAmbientLevels();
    EXPECT_EQ(a.red, r.red) << std::hex << r.colour;
    EXPECT_EQ(a.green, r.green) << std::hex << r.colour;
    EXPECT_EQ(a.blue, r.blue) << std::hex << r.colour;
  }
}

TEST_F(PanelElementLayerTest, TheRefreshFlagForcesAReRender) {
  BuildLitBody();
  Update();
  AmbientLightRefresh = 1;
  EXPECT_TRUE(Update());
  EXPECT_FALSE(Update()) << "the same key twice";
  // Going back to 0 renders again too: what counts is that the flag differs from the last one
  // seen, not that it is set.
  AmbientLightRefresh = 0;
  EXPECT_TRUE(Update());
}

TEST_F(PanelElementLayerTest, ShiftBoundsAreSetOnlyOnRecords) {
  BuildLitBody();
  // Three records exist, so index 3 is one past the last and the call is ignored.
  SetElementShiftBounds(3, 1, 2, 3, 4);  // index == count
  SetElementShiftBounds(2, 1, 2, 3, 4);
  EXPECT_EQ(Record(2).shiftSourceX, 1);
  EXPECT_EQ(Record(2).shiftSourceY, 2);
  EXPECT_EQ(Record(2).shiftWidth, 3);
  EXPECT_EQ(Record(2).shiftHeight, 4);
  EXPECT_EQ(Record(1).shiftWidth, 0);
}

TEST_F(PanelElementLayerTest, ALightMapChangeRendersItsUsersAndMarksTheCutSourceForCommit) {
  BuildLitBody();
  Update();
  // 0x0421 has 1 in each channel, hence levels of 10, dark enough for the map to make a visible
  // difference.
  AmbientLightColour = 0x0421;  // night: levels 10
  Update();
  const uint16_t dark = gauge_.Pixel(1, 1, 1);
  // Index 0 is the hidden source. The records see the change through the shared address, without
  // any call to the layer.
  light_map_ = 0;
  gauge_.Element(1).image_flags |= gauge::IMAGE_PIXELS_CURRENT;
  EXPECT_TRUE(Update());
  // Masking off the top bit leaves the colour alone, as both pixels are opaque.
  EXPECT_GT(gauge_.Pixel(1, 1, 1) & 0x7FFF, dark & 0x7FFF) << "the light map brightens the body";
  EXPECT_EQ(Record(2).lastLightMap, 0);

  // The key alone changes: its cut source, the body, is committed with it.
  gauge_.Element(1).image_flags |= gauge::IMAGE_PIXELS_CURRENT;
  level_ = 128;
  EXPECT_TRUE(Update());
  EXPECT_EQ(gauge_.Element(1).image_flags & gauge::IMAGE_PIXELS_CURRENT, 0u);
  // The body is not marked as a source, so level 0 hides the key and does not show the level map
  // in its place.
  level_ = 0;
  Update();
  EXPECT_EQ(gauge_.Pixel(2, 1, 1), 0) << "level 0 over the body: the key is transparent";
}

TEST_F(PanelElementLayerTest, AChangedLevelMapTakesItsOffsetsFromTheHostPositions) {
  BuildLitBody();
  PanelElementSource other;
  ASSERT_EQ(CreatePanelElementFromSource(&gauge_.header, 3, other), 3);
  gauge_.Element(3).x = -1;
  gauge_.Element(3).y = 1;
  Update();
  EXPECT_EQ(Record(2).levelMapFor, 1);
  EXPECT_EQ(Record(2).levelMapX, 2);
  // The offset is the key's host position minus the map's. For the body it is (2, 3) - (0, 0), and
  // for element 3 it is (2, 3) - (-1, 1) = (3, 2).
  Record(2).levelMap = 3;
  EXPECT_TRUE(Update());
  EXPECT_EQ(Record(2).levelMapFor, 3);
  EXPECT_EQ(Record(2).levelMapX, 3);
  EXPECT_EQ(Record(2).levelMapY, 2);
}

TEST_F(PanelElementLayerTest, APanelFileIsReadRelativeToThePanelFolder) {
  LogCapture log;
  ASSERT_TRUE(bmp_fixture::WriteFile("panel-test.bmp", bmp_fixture::MakeBmp(6, 5, bmp_fixture::Picture())));
  SetPanelFolder(".");
  SetCurrentElementTable(&table_, &count_);
  PanelElementSource none;
  EXPECT_EQ(CreateSourceElementFromFile(&gauge_.header, 0, "panel-test.bmp", none), 0);
  // The record keeps the size of the file, 6 x 5, while its mirror buffer has the size of the
  // element's image, 8 x 6.
  EXPECT_EQ(Record(0).bitmapWidth, 6);
  EXPECT_EQ(Record(0).bitmapHeight, 5);
  EXPECT_EQ(Record(0).isSource, 1);
  EXPECT_EQ(Record(0).mirrorBuffer.width, 8) << "resampled to the element's image";
  EXPECT_EQ(CreatePanelElement(&gauge_.header, 1, "no-such-panel.bmp", none), 1);
  EXPECT_EQ(Record(1).bitmapWidth, 8) << "the placeholder at the image's size";
  EXPECT_TRUE(log.Contains("placeholder used: ./no-such-panel.bmp"));
}

TEST_F(PanelElementLayerTest, ElementImagesAreFoundByTheElementsType) {
  gauge::ElementHeader* first = &gauge_.Element(0);
  const struct {
    int32_t type;
    bool has_image;
  } rows[] = {{gauge::ELEMENT_TYPE_STATIC_IMAGE, true}, {gauge::ELEMENT_TYPE_NEEDLE, true},
              {gauge::ELEMENT_TYPE_ICON, true}, {2, false}, {3, false}};
  // Only the type of element 2 is changed while the search starts from element 0, so the type that
  // decides is that of the element asked for.
  for (const auto& r : rows) {
    gauge_.Element(2).type = r.type;
    EXPECT_EQ(GetElementImage(first, 2), r.has_image ? &gauge_.Element(2).image : nullptr) << r.type;
    EXPECT_EQ(GetElementAuxImage(first, 2), r.has_image ? &gauge_.Element(2).aux_image : nullptr) << r.type;
  }
  EXPECT_EQ(GetElementImage(first, 4), nullptr) << "past the list";
  EXPECT_EQ(GetElementImage(first, -1), nullptr);
  // The result is the set bits within the mask, not a yes or no: of 0x30 only 0x10 is set on this
  // element.
  EXPECT_EQ(TestElementFlags(first, 1, 0x30), 0x10u);
  EXPECT_EQ(TestElementFlags(first, 4, 0xFFFFFFFFu), 0u);
}

}  // namespace

/*
 * Checks how panel images are darkened by light levels. A registration ties one element of a gauge
 * to a light byte and keeps a copy of its day picture; a pass over that gauge then writes the
 * tinted or cleared picture into the element's image and reports whether the host has something to
 * take. The records of different gauges share one table and hold the address of the light byte, so
 * the fixture empties the table around each of its tests and changes a level just by writing its
 * own member.
 */
#include "panels/vc/NightSurfaces3D.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "host/gauges/layer/ElementBitmaps.h"
#include "host/gauges/layer/PanelLighting.h"
#include "tests/host/gauges/layer/PanelTestGauge.h"
#include "tests/support/LogCapture.h"

namespace {

constexpr std::array<panel_test::ElementPlace, 3> kElements = {{{2, 1, 0, 0}, {2, 1, 5, 0}, {1, 1, 0, 5}}};
// Bit 15 marks the pixel opaque; the three five-bit channels hold 31, 16 and 1. Level 255 turns
// them into 30, 15 and 0, level 128 into 15, 8 and 0, so neither tint can be mistaken for the day
// picture.
constexpr uint16_t kDay = 0x8000 | 31 << 10 | 16 << 5 | 1;

class NightSurfaces3DTest : public testing::Test {
 protected:
  void SetUp() override {
    NightSurfaces3DReset();
    ResetNightSurfacesBrightnessSeen();
    PanelBrightnessLevel = 255;
    AmbientLightColour = 0x7FFF;
    // The pictures are filled before a test registers them, because the day copy is taken from the
    // image at registration.
    for (auto* g : {&sheet_a_, &sheet_b_})
      for (size_t n = 0; n < 3; ++n) g->FillPixels(n, kDay);
  }
  // Shutdown runs while the gauges and light bytes that the records refer to still exist.
  void TearDown() override {
    NightSurfaces3DShutdown();
    PanelBrightnessLevel = 255;
  }
  // One pre-update of a sheet: true when it marked anything for the host.
  bool Pass(panel_test::TestGauge<3>& g) {
    updateRoutine(&g.header);
    return NightSurfaces3DRefresh(&g.header);
  }

  // Both sheets have the same layout, so equal element numbers occur on both and only the gauge
  // tells their records apart.
  panel_test::TestGauge<3> sheet_a_{kElements}, sheet_b_{kElements};
  uint8_t overhead_ = 255, glareshield_ = 255;
};

// The fraction is dropped: 31 * 255 / 256 gives 30 and 1 * 255 / 256 gives 0. Bit 15 is not
// scaled; when it is clear the whole result is 0, whatever the channels hold.
TEST(NightTintPixelTest, ScalesEachChannelByTheLevelOver256) {
  const struct {
    uint16_t day;
    uint32_t level;
    uint16_t tinted;
    const char* note;
  } rows[] = {
      {0x8000 | 31 << 10 | 1 << 5 | 1, 255, 0x8000 | 30 << 10, "31 -> 30 and 1 -> 0: never the day picture"},
      {0xFFFF, 0, 0x8000, "level 0: opaque black"},
      {0x7FFF, 0, 0, "bit 15 clear: transparent"},
      {0, 255, 0, "transparent stays"},
      {0x8000 | 20 << 10 | 10 << 5 | 4, 128, 0x8000 | 10 << 10 | 5 << 5 | 2, "half"},
  };
  for (const auto& r : rows) EXPECT_EQ(NightTintPixel(r.day, r.level), r.tinted) << r.note;
}

TEST_F(NightSurfaces3DTest, ALevelChangeReTintsTheImageAndTheHostTakesItOnce) {
  ASSERT_EQ(NightSurfaces3DAdd(&sheet_a_.header, 0, &overhead_), 0);
  // Set by hand so that the check after the pass can show that writing new pixels clears it.
  sheet_a_.Element(0).image_flags |= gauge::IMAGE_PIXELS_CURRENT;
  EXPECT_TRUE(Pass(sheet_a_)) << "the first run refreshes everything";
  EXPECT_EQ(sheet_a_.Pixel(0, 0, 0), NightTintPixel(kDay, 255));
  EXPECT_EQ(sheet_a_.Element(0).image_flags & gauge::IMAGE_PIXELS_CURRENT, 0u);
  EXPECT_FALSE(Pass(sheet_a_));
  overhead_ = 128;
  EXPECT_TRUE(Pass(sheet_a_));
  // The middle channel tells the two sources apart: 16 at level 128 gives 8, while the last tint's
  // 15 would give 7.
  EXPECT_EQ(sheet_a_.Pixel(0, 1, 0), NightTintPixel(kDay, 128)) << "tinted from the day copy, not the last tint";
  AmbientLightColour = 0x4210;
  EXPECT_TRUE(Pass(sheet_a_)) << "the ambient colour triggers a re-tint";
  EXPECT_EQ(sheet_a_.Pixel(0, 1, 0), NightTintPixel(kDay, 128)) << "which depends on the level alone";
}

TEST_F(NightSurfaces3DTest, ABrightnessChangeRefreshesEverySheetOnceEvenOnOtherLightBytes) {
  NightSurfaces3DAdd(&sheet_a_.header, 0, &overhead_);
  NightSurfaces3DAdd(&sheet_b_.header, 1, &glareshield_);
  Pass(sheet_a_);
  Pass(sheet_b_);
  // Foreign pixels make the copy visible: the light byte has not moved, so the tint is the same as
  // before and only overwriting 0x1111 proves a refresh.
  sheet_b_.FillPixels(1, 0x1111);
  PanelBrightnessLevel = 180;
  EXPECT_TRUE(Pass(sheet_a_));
  EXPECT_TRUE(Pass(sheet_b_)) << "the other sheet's record was marked by the first sheet's run";
  EXPECT_EQ(sheet_b_.Pixel(1, 0, 0), NightTintPixel(kDay, 255)) << "its current tint copied again";
  EXPECT_FALSE(Pass(sheet_b_));
}

TEST_F(NightSurfaces3DTest, RegistrationsAreKeyedByGaugeAndImage) {
  EXPECT_EQ(NightSurfaces3DAdd(&sheet_a_.header, 1, &overhead_), 0);
  EXPECT_EQ(NightSurfaces3DAdd(&sheet_a_.header, 1, &glareshield_), 0) << "the same element";
  EXPECT_EQ(NightSurfaceAt(0)->lightByte, &overhead_) << "keeps its first light byte";
  EXPECT_EQ(NightSurfaces3DAdd(&sheet_b_.header, 1, &glareshield_), 1) << "another gauge's element 1";
  LogCapture log;
  EXPECT_EQ(NightSurfaces3DAdd(nullptr, 0, &overhead_), -1);
  // The sheet has elements 0 to 2, so 3 is the first number past the list.
  EXPECT_EQ(NightSurfaces3DAdd(&sheet_a_.header, 3, &overhead_), -1) << "past the element list";
  EXPECT_EQ(NightSurfaces3DAdd(&sheet_a_.header, 0, nullptr), -1) << "no light byte";
  EXPECT_EQ(log.lines().size(), 3u);
  EXPECT_TRUE(log.Contains("NightSurfaces3D: No element with an image, element number 3"));
  EXPECT_EQ(NightSurfaces3DCount(), 2);
}

TEST_F(NightSurfaces3DTest, CopiesThatCannotBeMadeRefuseTheRegistration) {
  LogCapture log;
  SetPanelPixelLimit(2);  // element 0's image holds 4 bytes
  EXPECT_EQ(NightSurfaces3DAdd(&sheet_a_.header, 0, &overhead_), -1);
  // Put back before the checks, since the limit is not part of the fixture and would outlast this
  // test.
  SetPanelPixelLimit(0);
  EXPECT_TRUE(log.Contains("NightSurfaces3D: Not enough memory to copy the image of element 0"));
  EXPECT_EQ(NightSurfaces3DCount(), 0);
  EXPECT_FALSE(Pass(sheet_a_));
}

TEST_F(NightSurfaces3DTest, The1024thRegistrationFitsAndThe1025thIsRefused) {
  // Gauges sharing one element list: each registration is a record of its own.
  std::vector<gauge::GaugeHeader> gauges(kNightSurfaceCapacity + 1, sheet_a_.header);
  // The returned value is the record's index, so it must count up from 0 without a gap.
  for (int i = 0; i < kNightSurfaceCapacity; ++i) ASSERT_EQ(NightSurfaces3DAdd(&gauges[i], 2, &overhead_), i);
  LogCapture log;
  EXPECT_EQ(NightSurfaces3DAdd(&gauges.back(), 2, &overhead_), -1);
  EXPECT_TRUE(log.Contains("NightSurfaces3D: Initialisation error - too many bitmaps"));
  EXPECT_EQ(NightSurfaces3DCount(), kNightSurfaceCapacity);
}

TEST_F(NightSurfaces3DTest, HidingClearsTheImageOnceAndShowingCopiesTheCurrentTint) {
  NightSurfaces3DAdd(&sheet_a_.header, 0, &overhead_);
  overhead_ = 200;
  Pass(sheet_a_);
  sheet_a_.Element(0).image_flags |= gauge::IMAGE_HIDDEN;
  EXPECT_TRUE(Pass(sheet_a_));
  EXPECT_EQ(sheet_a_.Pixel(0, 0, 0), 0);
  // Written after the clearing pass: a second clear would wipe 0x2222, and showing the element
  // again must replace it with the tint kept at level 200.
  sheet_a_.FillPixels(0, 0x2222);
  EXPECT_FALSE(Pass(sheet_a_)) << "cleared once";
  EXPECT_EQ(sheet_a_.Pixel(0, 0, 0), 0x2222);
  sheet_a_.Element(0).image_flags &= ~gauge::IMAGE_HIDDEN;
  EXPECT_TRUE(Pass(sheet_a_));
  EXPECT_EQ(sheet_a_.Pixel(0, 1, 0), NightTintPixel(kDay, 200));
}

TEST_F(NightSurfaces3DTest, RemovingAGaugeKeepsTheOthersInOrder) {
  NightSurfaces3DAdd(&sheet_a_.header, 0, &overhead_);
  NightSurfaces3DAdd(&sheet_b_.header, 0, &overhead_);
  NightSurfaces3DAdd(&sheet_a_.header, 1, &overhead_);
  NightSurfaces3DAdd(&sheet_b_.header, 2, &glareshield_);
  gauge::GaugeHeader stranger{};
  NightSurfaces3DRemoveGauge(&stranger);
  EXPECT_EQ(NightSurfaces3DCount(), 4);
  // The records stand as a0, b0, a1, b2; taking out both of sheet A's must leave b0 at index 0 and
  // b2 at index 1.
  NightSurfaces3DRemoveGauge(&sheet_a_.header);
  ASSERT_EQ(NightSurfaces3DCount(), 2);
  EXPECT_EQ(NightSurfaceAt(0)->element, &sheet_b_.Element(0));
  EXPECT_EQ(NightSurfaceAt(1)->element, &sheet_b_.Element(2));
  EXPECT_FALSE(Pass(sheet_a_));
  NightSurfaces3DReset();
  NightSurfaces3DRemoveGauge(&sheet_b_.header);  // an empty table
  EXPECT_EQ(NightSurfaces3DCount(), 0);
}

}  // namespace

#pragma once
// A display surface over an element image with the blocks the engine and
// multi-function displays read, the drawing object and the font table, all
// put where the module's renderers find them; a fixed clock.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "blocks/AirSystemData.h"
#include "blocks/AirdataSystemData.h"
#include "blocks/CabinSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FuelSystemData.h"
#include "blocks/PCUSystemData.h"
#include "blocks/StallSystemData.h"
#include "display/DisplayBlockPointers.h"
#include "display/DisplayEntries.h"
#include "display/FontsSubsystem.h"
#include "display/GraphicalSubsystem.h"
#include "framework/AtomicBytes.h"
#include "host/gauges/SurfaceHandOver.h"
#include "platform/gauge/Gauge.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GdiObjects.h"
#include "platform/graphics/GdiPlusFonts.h"
#include "resources/ModuleResources.h"
#include "tests/display/DisplayPictureTest.h"
#include "tests/support/Picture.h"

class EngineDisplayFixture : public DisplayPictureTest {
 protected:
  // Half the logical window: large enough to read every readout.
  static constexpr int32_t kWidth = 501;
  static constexpr int32_t kHeight = 668;

  // Both FADECs powered: their readings are fresh.
  EngineDisplayFixture() : DisplayPictureTest(kWidth, kHeight) {
    BuildFadecNames();
    fadec_->FADEC_engines[0].FADEC_electrical_power_available = 1;
    fadec_->FADEC_engines[1].FADEC_electrical_power_available = 1;
  }
  void SetUp() override {
    AttachDrawing();
    DisplayBlockPointers& b = DisplayBlocks();
    b.EFISdata_ = efis_.get();
    b.FADEC_ = fadec_.get();
    b.PCU_ = pcu_.get();
    b.Fuel_ = fuel_.get();
    b.Stall_ = stall_.get();
    b.Air_ = air_.get();
    b.airData_ = air_data_.get();
    b.Cabin_ = cabin_.get();
    SetDisplayTickSource(Clock);
    Now() = 1000;
    StoreDisplayDrawBusy(0);
    ASSERT_TRUE(CreateDisplaySurface(&surface_, &element_, 1002, 1336));
  }
  void TearDown() override {
    FreeDisplayClipRegions();  // the PFD format on an MFD builds its regions
    FreeDisplaySurface(&surface_);
    DisplayBlocks() = {};
    SetDisplayTickSource(nullptr);
    FontFaceSelector = 0;
    BasePenWidth = 2;
    EXPECT_EQ(gdi::LiveObjectCount(), objects_before_);
  }

  static uint32_t& Now() {
    static uint32_t now = 0;
    return now;
  }
  static uint32_t Clock() { return Now(); }

  template <class Record>
  static void PowerUp(Record& r, uint8_t page, uint8_t brightness = 255) {
    r.powered = 1;
    r.brightness = brightness;
    r.blank = 0;
    r.formatFlags = 0x01;
    r.system_page = page;
  }
  void PowerAll(uint8_t ed_page, uint8_t mfd1_page, uint8_t mfd2_page) {
    PowerUp(efis_->ED_, ed_page);
    PowerUp(efis_->MFD1_, mfd1_page);
    PowerUp(efis_->MFD2_, mfd2_page);
  }

  // Pixels of the surface that are not black.
  int Ink() const {
    int count = 0;
    for (int32_t y = 0; y < surface_.pixel_height; ++y)
      for (int32_t x = 0; x < surface_.pixel_width; ++x)
        count += surface_.pixels[static_cast<size_t>(y) * surface_.row_stride_bytes / 2 + x] != 0;
    return count;
  }

  // The popup's way: draw when shown and not ready, then the host copies
  // the picture into the element image.
  RgbPicture DrawThrough(DisplayRenderer renderer, uint8_t variant = kDisplayVariantPopupWindow) {
    AtomicStore(surface_.shown, 1);
    AtomicStore(surface_.ready, 0);
    EXPECT_TRUE(RenderDisplaySurface(&surface_, renderer, variant));
    EXPECT_TRUE(CopyDisplaySurface(&surface_, &element_));
    return ElementPicture();
  }

  DisplayRedrawTableType& Table() { return efis_->DisplayRedrawTable; }
  FADEC_engines_type& Engine(int n) { return fadec_->FADEC_engines[n]; }

  std::unique_ptr<EFISSystemData> efis_ = std::make_unique<EFISSystemData>();
  std::unique_ptr<FADECSystemData> fadec_ = std::make_unique<FADECSystemData>();
  std::unique_ptr<PCUSystemData> pcu_ = std::make_unique<PCUSystemData>();
  std::unique_ptr<FuelSystemData> fuel_ = std::make_unique<FuelSystemData>();
  std::unique_ptr<StallSystemData> stall_ = std::make_unique<StallSystemData>();
  std::unique_ptr<AirSystemData> air_ = std::make_unique<AirSystemData>();
  std::unique_ptr<AirdataSystemData> air_data_ = std::make_unique<AirdataSystemData>();
  std::unique_ptr<CabinSystemData> cabin_ = std::make_unique<CabinSystemData>();

 private:
  // The names the FADEC block is created with.
  void BuildFadecNames() {
    static const char* const kNames[] = {"----", "MTOP", "MCP", "NTOP", "RDC TOP", "MCL", "MCR", "XXX", ""};
    for (int i = 0; i < FADECSystemData::kRatingNames; ++i)
      std::snprintf(fadec_->rating_names[i], FADECSystemData::kRatingNameChars, "%s", kNames[i]);
  }
};

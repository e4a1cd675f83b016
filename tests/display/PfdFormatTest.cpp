#include "display/PfdFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "blocks/AFCSSystemData.h"
#include "blocks/AHRSSystemData.h"
#include "blocks/AirdataSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FMCSystemData.h"
#include "blocks/NavSystemData.h"
#include "blocks/StallSystemData.h"
#include "display/DisplayBlockPointers.h"
#include "display/DisplayEntries.h"
#include "display/FontsSubsystem.h"
#include "display/GraphicalSubsystem.h"
#include "host/gauges/DisplaySurface.h"
#include "platform/gauge/Gauge.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GdiObjects.h"
#include "platform/graphics/GdiPlusFonts.h"
#include "platform/graphics/GdiPlusGraphics.h"
#include "platform/graphics/Region.h"
#include "resources/ModuleResources.h"
#include "tests/support/GoldenPicture.h"

namespace {

uint32_t g_now = 0;
uint32_t TestClock() { return g_now; }

constexpr double kDegToRad = 0.017453292519943295;

// The blocks the PFD reads, the drawing object and the font table, fetched
// as the module fetches them, and a popup-sized element image with a
// surface mapping the 1002 x 1336 window onto it. Every test starts from
// fresh PFD state: the snapshot, the clip slots and the message are
// module-wide.
class PfdFormatTest : public ::testing::Test {
 protected:
  static constexpr int32_t kWidth = 501;
  static constexpr int32_t kHeight = 668;

  PfdFormatTest()
      : efis_(std::make_unique<EFISSystemData>()),
        air_(std::make_unique<AirdataSystemData>()),
        ahrs_(std::make_unique<AHRSSystemData>()),
        nav_(std::make_unique<NavSystemData>()),
        afcs_(std::make_unique<AFCSSystemData>()),
        fmc_(std::make_unique<FMCSystemData>()),
        fde_(std::make_unique<FDESystemData>()),
        stall_(std::make_unique<StallSystemData>()) {
    fonts_.stringFormat = new gdiplus::StringFormat(0, 0);
    fonts_.instance = resources::ModuleInstance();
    LoadEmbeddedFonts(fonts_);
  }
  void SetUp() override {
    objects_before_ = gdi::LiveObjectCount();
    DisplayBlockPointers& blocks = DisplayBlocks();
    blocks.EFISdata_ = efis_.get();
    blocks.airData_ = air_.get();
    blocks.AHRS_ = ahrs_.get();
    blocks.Nav_ = nav_.get();
    blocks.AFCS_ = afcs_.get();
    blocks.FMC_ = fmc_.get();
    blocks.fdeData_ = fde_.get();
    blocks.Stall_ = stall_.get();
    blocks.graphics = &drawing_;
    blocks.fonts = &fonts_;
    PfdSnapshotData() = {};
    PfdMessage[0] = 0;
    g_now = 1000;
    SetDisplayTickSource(TestClock);
    StoreDisplayDrawBusy(0);
    MakeSurface(kWidth, kHeight);
    LevelCruise();
  }
  void TearDown() override {
    FreeDisplaySurface(&surface_);
    FreeDisplayClipRegions();
    DisplayBlocks() = {};
    SetDisplayTickSource(nullptr);
    BasePenWidth = 2;
    EXPECT_EQ(gdi::LiveObjectCount(), objects_before_);
  }

  void MakeSurface(int32_t width, int32_t height) {
    if (surface_.memory_dc.value != 0) FreeDisplaySurface(&surface_);
    const int32_t stride = static_cast<int32_t>(gdi::DibStride(width, 16));
    element_pixels_.assign(static_cast<size_t>(stride / 2) * height, 0);
    element_.image = {width, height, stride, element_pixels_.data()};
    ASSERT_TRUE(CreateDisplaySurface(&surface_, &element_, 1002, 1336));
  }

  // FL 180 at 210 kt, wings level, both AHRS and ADC valid.
  void LevelCruise() {
    efis_->PFD1_.powered = 1;
    efis_->PFD1_.brightness = 222;  // x 1.15 on the popup: 255
    efis_->PFD1_.formatFlags = 1;
    efis_->PFD1_.NAVSource = 1;
    for (airdataDataADCType& adc : air_->ADC) {
      adc.outputs.IAS = 210;
      adc.outputs.altitude = 18000;
      adc.outputs.barometric_correction = 1013.25;
      adc.outputs.VMO = 250;
    }
    for (AHRSUnitType& unit : ahrs_->AHRS) {
      unit.outputs.att_Valid = 1;
      unit.outputs.hdg_Valid = 1;
      unit.outputs.vSpeed_Valid = 1;
      unit.outputs.Pitch_rad = 0;
      unit.outputs.Bank_rad = 0;
      unit.outputs.MHDG_rad = 90 * kDegToRad;
    }
    nav_->RadioAltimeters[0].altitude = 3000;
    afcs_->inputs.selected_altitude = 18000;
    afcs_->outputs.AP_engaged = 1;
    afcs_->outputs.HSISEL_side_indicator = 1;
    FGMType& fgm = afcs_->FGM[0];
    fgm.valid = 1;
    fgm.current_lat_mode = 4;  // HDG SEL
    fgm.current_vert_mode = 2;  // ALT
    nav_->NavSources[NavSystem_NAVSOURCE_DME1].dme_valid = 1;
    nav_->NavSources[NavSystem_NAVSOURCE_DME1].dme_distance = 12.34;
    fde_->flightInstrumentData.IAS_kt = 210;
    for (StallComputerType& spm : stall_->SPM) {
      spm.valid = 1;
      spm.shaker_speed_out = 110;
    }
    Settle();
  }

  // Lets the rate-limited readouts reach the block values.
  void Settle() {
    PfdSnapshotData().IAS_kts = static_cast<float>(air_->ADC[0].outputs.IAS);
    PfdSnapshotData().Altitude_ft = static_cast<float>(air_->ADC[0].outputs.altitude);
  }

  void SetAttitude(double pitch_dgr, double bank_dgr) {
    for (AHRSUnitType& unit : ahrs_->AHRS) {
      unit.outputs.Pitch_rad = pitch_dgr * kDegToRad;
      unit.outputs.Bank_rad = bank_dgr * kDegToRad;
    }
  }

  // One picture through the popup's way: the entry draws into the surface,
  // the host copies it into the element image.
  RgbPicture DrawThroughThePopup() {
    ++g_now;
    SetSurfaceByte(surface_.shown, 1);
    EXPECT_TRUE(RenderDisplaySurface(&surface_, RenderPfd1, kDisplayVariantPopupWindow));
    EXPECT_TRUE(CopyDisplaySurface(&surface_, &element_));
    return PictureFromRgb555(element_.image.width, element_.image.height, element_.image.stride_bytes,
                             element_pixels_.data());
  }
  void DrawDirect(uint8_t side = 0, uint8_t variant = 2) {
    DrawPfdFormat(surface_.memory_dc, surface_.graphics, side, variant);
  }

  // The colour of a logical point of the last picture (RGB555 widened).
  uint32_t ColourAt(const RgbPicture& picture, int32_t logical_x, int32_t logical_y) const {
    const uint8_t* p = picture.At(logical_x * picture.width / 1002, logical_y * picture.height / 1336);
    return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
  }
  static bool IsSky(uint32_t rgb) { return (rgb & 0xFF) > 0xC0 && (rgb >> 16) < 0x40; }
  static bool IsGround(uint32_t rgb) { return (rgb >> 16) > 0xA0 && (rgb & 0xFF) < 0x40; }

  std::unique_ptr<EFISSystemData> efis_;
  std::unique_ptr<AirdataSystemData> air_;
  std::unique_ptr<AHRSSystemData> ahrs_;
  std::unique_ptr<NavSystemData> nav_;
  std::unique_ptr<AFCSSystemData> afcs_;
  std::unique_ptr<FMCSystemData> fmc_;
  std::unique_ptr<FDESystemData> fde_;
  std::unique_ptr<StallSystemData> stall_;
  GraphicalSubsystem drawing_;
  FontsSubsystem fonts_;
  std::vector<uint16_t> element_pixels_;
  gauge::ElementHeader element_{};
  DisplaySurface surface_{};
  size_t objects_before_ = 0;
};

TEST_F(PfdFormatTest, LevelCruiseIsItsGoldenPicture) {
  const RgbPicture picture = DrawThroughThePopup();
  EXPECT_TRUE(MatchesGolden("pfd_level_cruise", picture));
  EXPECT_TRUE(IsSky(ColourAt(picture, 520, 430)));
  EXPECT_TRUE(IsGround(ColourAt(picture, 520, 490)));
  EXPECT_EQ(uint32_t{efis_->DisplayRedrawTable.PFD1_interval[2]}, kPfdFormatInterval);
}

}  // namespace

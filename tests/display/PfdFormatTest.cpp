/*
 * Checks the primary flight display's drawing code by filling fake system blocks, making one or
 * more pictures and looking at what comes out. The fixture sets up a level cruise, and a test then
 * changes a few block values before it takes one of three routes: a snapshot alone for the filters
 * and timers, a direct picture with a call recorder for the texts, or a picture through the popup
 * surface for the pixels. Time is a counter that moves only when a test moves it. The display code
 * keeps its filters, clip regions and alert timers between pictures, so the order of pictures and
 * ticks within a test matters, and a test that changes air data settles the readouts first unless
 * the rate limit is its subject.
 */
#include "display/PfdFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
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
#include "framework/AtomicBytes.h"
#include "host/gauges/SurfaceHandOver.h"
#include "platform/gauge/Gauge.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/CallRecorder.h"
#include "platform/graphics/GdiObjects.h"
#include "platform/graphics/GdiPlusFonts.h"
#include "platform/graphics/GdiPlusGraphics.h"
#include "platform/graphics/Region.h"
#include "platform/graphics/TextRecords.h"
#include "resources/ModuleResources.h"
#include "tests/display/TextOverlap.h"
#include "tests/support/GoldenPicture.h"

namespace {

// The first of two neighbouring font indices; the generic face adds 0 or 1, so the place test
// expects index 16 or 17.
constexpr int kPfdFont28Cell = 16;  // the 28 pair

// The tests count a tick as 0.008 s, so 125 ticks make a second. The 32-bit unsigned type lets
// tests set it just below its wrap.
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
  // Exactly half the 1002 x 1336 logical window, so a logical coordinate is twice its pixel
  // coordinate in the default picture.
  static constexpr int32_t kWidth = 501;
  static constexpr int32_t kHeight = 668;

  // The fonts are loaded here and not in SetUp, which puts them before the count of live GDI
  // objects. They are therefore part of the baseline that TearDown compares against.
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
    // Freed before the count is taken: regions still held from an earlier test would otherwise
    // enter the baseline and make the comparison in TearDown fail once they are gone.
    FreeDisplayClipRegions();
    objects_before_ = gdi::LiveObjectCount();
    // The module gets raw pointers to objects the fixture owns. TearDown clears them before the
    // members are destroyed, so no pointer to a finished test's blocks stays behind.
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
    PfdFilters(0) = {};
    PfdFilters(1) = {};
    PfdMessage[0] = 0;
    // Set before LevelCruise, because Settle copies the current tick into the speed filters. A
    // later change would count as elapsed time and allow the readout to move.
    g_now = 1000;
    SetDisplayTickSource(TestClock);
    StoreDisplayDrawBusy(0);
    MakeSurface(kWidth, kHeight);
    LevelCruise();
  }
  void TearDown() override {
    // The surface and the clip regions have to go before the object count below, since both hold
    // GDI objects that are not in the baseline.
    FreeDisplaySurface(&surface_);
    FreeDisplayClipRegions();
    DisplayBlocks() = {};
    SetDisplayTickSource(nullptr);
    // Module-wide like the blocks, so it is put back for the next test.
    BasePenWidth = 2;
    // Makes each test a leak check too: a GDI object created and not freed while it ran shows up
    // as a difference here.
    EXPECT_EQ(gdi::LiveObjectCount(), objects_before_);
  }

  // Can be called again within a test to resize the picture. The old surface is freed first; on
  // the first call the handle is still 0 and there is nothing to free. The clip regions are left
  // alone, which is what the resize test relies on.
  void MakeSurface(int32_t width, int32_t height) {
    if (surface_.memory_dc.value != 0) FreeDisplaySurface(&surface_);
    // Rows are padded to four bytes: 501 pixels of 16 bits take 1002 bytes, so the stride is 1004
    // and a row occupies 502 elements of the vector, one more than its pixels.
    const int32_t stride = static_cast<int32_t>(gdi::DibStride(width, 16));
    // May move the vector's storage, so the image header has to be filled in after it and not
    // before.
    element_pixels_.assign(static_cast<size_t>(stride / 2) * height, 0);
    element_.image = {width, height, stride, element_pixels_.data()};
    // A failed ASSERT leaves only this helper; the calling test goes on and fails at its next use
    // of the surface.
    ASSERT_TRUE(CreateDisplaySurface(&surface_, &element_, 1002, 1336));
  }

  // FL 180 at 210 kt, wings level, both AHRS and ADC valid.
  void LevelCruise() {
    efis_->PFD1_.powered = 1;
    efis_->PFD1_.brightness = 222;  // x 1.15 on the popup: 255
    efis_->PFD1_.formatFlags = 1;
    efis_->PFD1_.NAVSource = 1;
    // Both computers get the same values, so the picture is the same whichever source a side
    // selects, until a test makes them differ.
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
    for (RadioAltimeterType& radio : nav_->RadioAltimeters) {
      radio.altitude = 3000;
      radio.valid = 1;
    }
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
      // Gives the low-speed cue its place on the speed tape: 100 kt below the cruise speed, and
      // the limit for the red digits.
      spm.shaker_speed_out = 110;
    }
    // Has to come last, as it copies the speeds and altitudes set above.
    Settle();
  }

  // Lets the rate-limited readouts reach the block values.
  void Settle() {
    // Writes the filters' state directly, so the next snapshot finds no difference to work off.
    // Each side takes the computer of its own number; a side switched to the other one would not
    // be settled. The altitude has no tick because its readout steps per picture, while the speed
    // steps per tick elapsed.
    for (int side : {0, 1}) {
      PfdFilters(side).IAS_kts = static_cast<float>(air_->ADC[side].outputs.IAS);
      PfdFilters(side).IasTick = g_now;
      PfdFilters(side).Altitude_ft = static_cast<float>(air_->ADC[side].outputs.altitude);
    }
  }

  // The signs are those of the blocks: positive pitch is nose down and positive bank is left wing
  // down. The angles go to all units, so the selected source does not matter.
  void SetAttitude(double pitch_dgr, double bank_dgr) {
    for (AHRSUnitType& unit : ahrs_->AHRS) {
      unit.outputs.Pitch_rad = pitch_dgr * kDegToRad;
      unit.outputs.Bank_rad = bank_dgr * kDegToRad;
    }
  }

  // One picture through the popup's way: the entry draws into the surface,
  // the host copies it into the element image.
  RgbPicture DrawThroughThePopup() {
    // Each popup picture takes a tick of its own. Tests that count ticks exactly draw directly or
    // take the snapshot alone instead.
    ++g_now;
    AtomicStore(surface_.shown, 1);
    EXPECT_TRUE(RenderDisplaySurface(&surface_, RenderPfd1, kDisplayVariantPopupWindow));
    EXPECT_TRUE(CopyDisplaySurface(&surface_, &element_));
    // The pixels are read back from the element image, so the check covers the copy as well as the
    // drawing.
    return PictureFromRgb555(element_.image.width, element_.image.height, element_.image.stride_bytes,
                             element_pixels_.data());
  }
  // Neither advances the clock nor copies the picture out. The default variant 2 is the popup,
  // whose clip regions for side 0 lie in slot 0 + 2 x 2 = 4.
  void DrawDirect(uint8_t side = 0, uint8_t variant = 2) {
    DrawPfdFormat(surface_.memory_dc, surface_.graphics, side, variant);
  }

  // A climbing right turn through 4,500 ft towards 5,000 ft below the
  // decision height's alert band, with the reversionary-source flags, an
  // altitude mismatch message, FMS alerts and the outer marker.
  void SetBankedClimbWithFlags() {
    SetAttitude(-8, -20);  // nose up 8, right wing down 20
    for (airdataDataADCType& adc : air_->ADC) {
      adc.outputs.IAS = 160;
      adc.outputs.altitude = 4500;
      adc.outputs.ALTdisagree = 1;
    }
    for (AHRSUnitType& unit : ahrs_->AHRS) unit.outputs.accel_Long = 1.5;  // trend +6 kt
    // Without this the new speed and altitude would still depend on the filters' step rules when
    // the picture is drawn.
    Settle();
    nav_->RadioAltimeters[0].altitude = 1187;
    nav_->RadioAltimeters[0].valid = 1;
    nav_->MarkerBeaconSource.OM_receiving = 1;
    efis_->bugs.dh_L = 200;
    efis_->bugs.ref_bug_L_1_kts = 150;
    efis_->QNH_HPA_UNITS = 1;
    efis_->ESCP_controls.EFIS_adc_source_selector = 2;
    efis_->ESCP_controls.EFIS_atthdg_source_selector = 1;
    afcs_->inputs.selected_altitude = 5000;
    FGMType& fgm = afcs_->FGM[0];
    fgm.current_vert_mode = 3;  // VS +1500
    fgm.current_vertcmd_vspeed = 1500;
    fgm.ALTSEL_armed = 1;
    fgm.FD_lat_cmd = -0.3;
    fgm.FD_vert_cmd = 0.2;
    fmc_->FMC[0].interfce.annunciators = 0x01;  // waypoint alert
    fmc_->FMC[0].nav.positionUncertain = 1;
  }

  // The colour of a logical point of the last picture (RGB555 widened).
  uint32_t ColourAt(const RgbPicture& picture, int32_t logical_x, int32_t logical_y) const {
    // Multiplies before dividing, so the position is cut to a whole pixel only once: logical (520,
    // 430) becomes pixel (260, 215) in the 501 x 668 picture. It works for a resized picture as
    // well.
    const uint8_t* p = picture.At(logical_x * picture.width / 1002, logical_y * picture.height / 1336);
    return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
  }
  // Pixels of the picture in a logical rectangle that pass a test.
  template <class Test>
  int CountIn(const RgbPicture& picture, int32_t left, int32_t top, int32_t right, int32_t bottom, Test test) const {
    int count = 0;
    // The right and bottom edges are exclusive. The sphere's rectangle 163, 206 to 671, 714 covers
    // columns 81 to 334 and rows 103 to 356, 254 x 254 pixels. Thresholds in the tests are counts
    // of these pixels, about a quarter of the logical area, and would have to change with the
    // picture size.
    for (int32_t y = top * picture.height / 1336; y < bottom * picture.height / 1336; ++y)
      for (int32_t x = left * picture.width / 1002; x < right * picture.width / 1002; ++x) {
        const uint8_t* p = picture.At(x, y);
        count += test((uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2]);
      }
    return count;
  }
  // The texts one direct picture draws, in order.
  std::vector<std::string> TextsOfOnePicture(uint8_t side = 0) {
    gdi::CallRecorder recorder;
    surface_.graphics->AttachRecorder(&recorder);
    DrawDirect(side);
    // The recorder is a local object, so it must be detached before the function returns or the
    // graphics object would keep a dangling pointer.
    surface_.graphics->AttachRecorder(nullptr);
    std::vector<std::string> texts;
    for (const gdi::CallRecord& record : recorder.records)
      if (record.has_text) texts.push_back(record.text.text);
    return texts;
  }
  static bool Has(const std::vector<std::string>& texts, const std::string& text) {
    // Compares whole strings, leading spaces included. Finding "IAS" therefore proves a text of
    // its own and is not satisfied by "IAS  MISMATCH".
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
  // The colour tests use wide bands because RGB555 keeps only five bits a channel and blended edge
  // pixels lie between two colours. A pixel on an edge may pass none of them.
  static bool IsSky(uint32_t rgb) { return (rgb & 0xFF) > 0xC0 && (rgb >> 16) < 0x40; }
  static bool IsRed(uint32_t rgb) { return (rgb >> 16) > 0xC0 && ((rgb >> 8) & 0xFF) < 0x60 && (rgb & 0xFF) < 0x70; }
  static bool IsWhite(uint32_t rgb) { return (rgb >> 16) > 0xC0 && ((rgb >> 8) & 0xFF) > 0xC0 && (rgb & 0xFF) > 0xC0; }
  // Differs from white by green alone: below 0xC0 here, above it there, so no pixel counts as
  // both.
  static bool IsMagenta(uint32_t rgb) { return (rgb >> 16) > 0xC0 && ((rgb >> 8) & 0xFF) < 0xC0 && (rgb & 0xFF) > 0xC0; }
  static bool IsGround(uint32_t rgb) {
    return (rgb >> 16) > 0xA0 && ((rgb >> 8) & 0xFF) > 0x70 && (rgb & 0xFF) < 0x30;
  }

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
  // Owns the pixels that the element header's image points at, one 16-bit value each.
  std::vector<uint16_t> element_pixels_;
  gauge::ElementHeader element_{};
  // Zeroed at the start, which is how MakeSurface recognises that no surface exists yet.
  DisplaySurface surface_{};
  size_t objects_before_ = 0;
};

TEST_F(PfdFormatTest, LevelCruiseIsItsGoldenPicture) {
  const RgbPicture picture = DrawThroughThePopup();
  EXPECT_TRUE(MatchesGolden("pfd_level_cruise", picture));
  // The sphere's rectangle has its middle at y = 460, so with the wings level and no pitch a point
  // 30 above it is sky and one 30 below is ground. These two checks hold even if the golden
  // picture is replaced by a wrong one.
  EXPECT_TRUE(IsSky(ColourAt(picture, 520, 430)));
  EXPECT_TRUE(IsGround(ColourAt(picture, 520, 490)));
  // Drawing the popup must also leave its redraw interval in the table, at the index of its
  // variant.
  EXPECT_EQ(uint32_t{efis_->DisplayRedrawTable.PFD1_interval[2]}, kPfdFormatInterval);
}

TEST_F(PfdFormatTest, BankedClimbWithFlagsIsItsGoldenPicture) {
  SetBankedClimbWithFlags();
  const RgbPicture picture = DrawThroughThePopup();
  EXPECT_TRUE(MatchesGolden("pfd_banked_climb", picture));
  // Right wing down: the horizon rises to the right of the centre.
  EXPECT_TRUE(IsGround(ColourAt(picture, 300, 640)));
  EXPECT_TRUE(IsSky(ColourAt(picture, 600, 300)));
}

TEST_F(PfdFormatTest, NoTwoTextsOverlapInLevelCruiseTheBankedClimbOrOnAnIls) {
  std::vector<std::string> overlaps = OverlappingTexts("PFD level cruise", TextsOf([&] { DrawThroughThePopup(); }));
  // The states build on one another: the ILS case below is drawn with the bank, flags and messages
  // set here still in place.
  SetBankedClimbWithFlags();
  for (const std::string& pair : OverlappingTexts("PFD banked climb", TextsOf([&] { DrawThroughThePopup(); })))
    overlaps.push_back(pair);
  // On an ILS with its glide-slope scale, air data from ADC 1, the NAV and
  // DME 1 distances held at 99.96 NM.
  NavSourceType& nav1 = nav_->NavSources[NavSystem_NAVSOURCE_NAV1];
  // An odd first decimal makes this a localiser frequency, which is what brings up the glide-slope
  // scale.
  nav1.freq_value = 110.3;
  efis_->ESCP_controls.EFIS_adc_source_selector = 1;
  for (NavSourceType* source : {&nav1, &nav_->NavSources[NavSystem_NAVSOURCE_DME1]}) {
    source->dme_valid = 1;
    source->dme_hold = 1;
    source->dme_distance = 99.96;
  }
  for (const std::string& pair : OverlappingTexts("PFD ILS, ADC1, DME held", TextsOf([&] { DrawThroughThePopup(); })))
    overlaps.push_back(pair);
  // The pairs of all three pictures are gathered first, so one failure lists every overlap found
  // and not just those of the first picture.
  EXPECT_TRUE(overlaps.empty()) << OneToALine(overlaps);
}

TEST_F(PfdFormatTest, TheSnapshotIsTakenOncePerPictureSoTheReadoutsStepOnce) {
  // Drawn on every tick, a 30 kt and 30 ft step moves the readouts 1 kt and
  // 5 ft per picture, whichever elements read them; a step of 50 or more is
  // taken at once.
  air_->ADC[0].outputs.IAS = 240;
  air_->ADC[0].outputs.altitude = 18030;
  // The speed may move 1 kt per tick, so one tick takes it from 210 to 211. The altitude moves 5
  // ft per picture, from 18000 to 18005.
  ++g_now;
  DrawDirect();
  EXPECT_FLOAT_EQ(PfdSnapshotData().IAS_kts, 211);
  EXPECT_FLOAT_EQ(PfdSnapshotData().Altitude_ft, 18005);
  ++g_now;
  DrawDirect();
  EXPECT_FLOAT_EQ(PfdSnapshotData().IAS_kts, 212);
  // The readouts stand at 212 kt and 18010 ft, so the differences are 50 kt and 55 ft. The clock
  // is not advanced, which shows that the jump does not wait for elapsed ticks.
  air_->ADC[0].outputs.IAS = 262;
  air_->ADC[0].outputs.altitude = 17955;
  DrawDirect();
  EXPECT_FLOAT_EQ(PfdSnapshotData().IAS_kts, 262) << "50 kt: at once";
  EXPECT_FLOAT_EQ(PfdSnapshotData().Altitude_ft, 17955) << "50 ft: at once";
  air_->ADC[0].outputs.IAS = std::nan("");
  DrawDirect();
  EXPECT_FLOAT_EQ(PfdSnapshotData().IAS_kts, 262) << "a value that is not finite is not taken";
}

TEST_F(PfdFormatTest, TheSpeedReadoutMovesByTheTicksSinceItsLastPictureSoItKeepsUpWhenDrawnSeldom) {
  // Braking from 120 kt at 0.3 g (about 5.7 kt/s) with the PFD drawn at
  // 2 pictures a second, 62 ticks apart: the readout stays on the air data.
  air_->ADC[0].outputs.IAS = 120;
  Settle();
  for (int picture = 1; picture <= 16; ++picture) {
    g_now += 62;
    // One interval is 62 x 0.008 = 0.496 s, a loss of about 2.8 kt, far less than the 62 kt the
    // elapsed ticks allow. A limit of 1 kt per picture would fall behind from the first step.
    air_->ADC[0].outputs.IAS = 120 - 5.7 * 62 * 0.008 * picture;
    TakePfdSnapshot(efis_->PFD1_, 0);
    EXPECT_NEAR(PfdSnapshotData().IAS_kts, air_->ADC[0].outputs.IAS, 1e-3) << picture;
  }
  // A 30-kt step seen 10 ticks after the last picture moves it 10 kt; a
  // second picture in the same tick does not move it again.
  air_->ADC[0].outputs.IAS = 100;
  Settle();
  air_->ADC[0].outputs.IAS = 70;
  g_now += 10;
  TakePfdSnapshot(efis_->PFD1_, 0);
  EXPECT_FLOAT_EQ(PfdSnapshotData().IAS_kts, 90);
  // The tick stored by the snapshot before equals the current one, so the allowance is 0 kt.
  TakePfdSnapshot(efis_->PFD1_, 0);
  EXPECT_FLOAT_EQ(PfdSnapshotData().IAS_kts, 90);
  // Across the tick counter's wrap.
  g_now = 0xFFFFFFFCu;
  air_->ADC[0].outputs.IAS = 100;
  // Stores 0xFFFFFFFC as the filter's last tick, so it has to follow the change of the clock.
  Settle();
  air_->ADC[0].outputs.IAS = 70;
  // The counter wraps to 4, and 4 minus 0xFFFFFFFC is 8 in unsigned arithmetic: the readout may
  // move 8 kt, from 100 to 92.
  g_now += 8;
  TakePfdSnapshot(efis_->PFD1_, 0);
  EXPECT_FLOAT_EQ(PfdSnapshotData().IAS_kts, 92);
}

TEST_F(PfdFormatTest, EachSideFiltersItsOwnAirData) {
  // The captain's PFD on ADC 1 at 150 kt, the first officer's on ADC 2 at
  // 170 kt, both settled: drawn in turn, neither pulls the other's readout.
  air_->ADC[0].outputs.IAS = 150;
  air_->ADC[1].outputs.IAS = 170;
  // The 20 ft and 20 kt between the sides are below the 50 that would be taken at once. With one
  // shared filter the readouts would lag behind on each change of side, and the checks would fail.
  air_->ADC[1].outputs.altitude = 18020;
  efis_->PFD2_ = efis_->PFD1_;
  // Counts from 0, so this selects ADC[1], the one set to 170 kt. It follows the copy of the other
  // side's settings, which would overwrite it.
  efis_->PFD2_.adcSource = 1;
  Settle();
  for (int picture = 0; picture < 3; ++picture) {
    TakePfdSnapshot(efis_->PFD1_, 0);
    EXPECT_FLOAT_EQ(PfdSnapshotData().IAS_kts, 150) << picture;
    EXPECT_FLOAT_EQ(PfdSnapshotData().Altitude_ft, 18000) << picture;
    TakePfdSnapshot(efis_->PFD2_, 1);
    EXPECT_FLOAT_EQ(PfdSnapshotData().IAS_kts, 170) << picture;
    EXPECT_FLOAT_EQ(PfdSnapshotData().Altitude_ft, 18020) << picture;
  }
}

TEST_F(PfdFormatTest, TheOneSecondBlinkGoesOnAcrossTheTickCounterWrap) {
  g_now = 0xFFFFFF00u;
  TakePfdSnapshot(efis_->PFD1_, 0);
  const uint8_t phase = PfdSnapshotData().BlinkPhase;
  // 0x7D minus 0xFFFFFF00 is 0x17D in unsigned arithmetic, or 381 ticks: about three seconds, so
  // the phase must have turned although the counter now reads less.
  g_now = 0x7Du;  // 381 ticks later
  TakePfdSnapshot(efis_->PFD1_, 0);
  EXPECT_NE(PfdSnapshotData().BlinkPhase, phase);
}

TEST_F(PfdFormatTest, ClipRegionsAreBuiltOncePerSlotRebuiltOnResizeAndAfterBeingFreed) {
  DrawDirect(0, 2);  // slot 4
  DrawDirect(1, 0);  // slot 1
  // A reference into the module's own slot, so the checks further down see each rebuild without
  // fetching it again.
  PfdClipSlot& popup = PfdClipRegions(4);
  ASSERT_EQ(popup.marker, kPfdClipBuilt);
  EXPECT_EQ(popup.built, (gdi::SIZE{kWidth, kHeight}));
  // Copies the handle, to tell a region that was kept from one rebuilt with the same shape.
  const gdi::HRGN sphere = popup.regions[ClipSphere];
  DrawDirect(0, 2);
  EXPECT_EQ(popup.regions[ClipSphere].value, sphere.value) << "the same size: kept";

  // The regions' shapes, in the popup's pixels (half the logical units).
  EXPECT_TRUE(gdi::PtInRegion(popup.regions[ClipSphere], 208, 230));
  // Logical (170, 460), inside the rectangle around the sphere, so only the notch keeps it out.
  EXPECT_FALSE(gdi::PtInRegion(popup.regions[ClipSphere], 85, 230)) << "the left notch";
  EXPECT_TRUE(gdi::PtInRegion(popup.regions[ClipLadder], 208, 350));
  EXPECT_FALSE(gdi::PtInRegion(popup.regions[ClipLadderLowAltitude], 208, 350)) << "the radio-altitude box";
  EXPECT_TRUE(gdi::PtInRegion(popup.regions[ClipAltitudeDrum], 450, 230));
  EXPECT_FALSE(gdi::PtInRegion(popup.regions[ClipAltitudeDrum], 395, 205)) << "above the narrow part";
  EXPECT_TRUE(gdi::PtInRegion(popup.regions[ClipSpeedTape], 40, 300));

  // Replaces the surface but not the regions; the slot notices the new size when it is next drawn.
  MakeSurface(245, 309);  // the popup window made smaller
  DrawDirect(0, 2);
  EXPECT_EQ(popup.built, (gdi::SIZE{245, 309}));
  // In the small picture this pixel is about logical (851, 994), well outside the sphere. Regions
  // kept from the larger size would still contain it.
  EXPECT_FALSE(gdi::PtInRegion(popup.regions[ClipSphere], 208, 230)) << "rebuilt for the small picture";
  EXPECT_EQ(PfdClipRegions(1).built, (gdi::SIZE{kWidth, kHeight})) << "other slots keep theirs";

  FreeDisplayClipRegions();
  for (int slot = 0; slot < kPfdClipSlotCount; ++slot) {
    EXPECT_EQ(PfdClipRegions(slot).marker, 0);
    for (gdi::HRGN region : PfdClipRegions(slot).regions) EXPECT_EQ(region.value, 0u);
  }
  // The slot is already empty, and freeing it again must leave it so.
  FreePfdClipRegions(4);  // nothing left to free
  DrawDirect(0, 2);
  EXPECT_EQ(popup.marker, kPfdClipBuilt) << "the next picture rebuilds its slot";
  // About logical (409, 497) at this size, near the middle of the sphere.
  EXPECT_TRUE(gdi::PtInRegion(popup.regions[ClipSphere], 100, 115));
}

TEST_F(PfdFormatTest, AtTheLadderEndsTheSphereIsAllGroundOrSkyWithTheChevrons) {
  const RgbPicture level = DrawThroughThePopup();
  // No red in level flight, so the red counted in the same rectangle later comes from the
  // chevrons.
  EXPECT_EQ(CountIn(level, 163, 206, 671, 714, IsRed), 0);
  // The inner part of the sphere, clear of its rim and the aircraft symbol.
  const auto sky_and_ground = [&](const RgbPicture& p) {
    // Two bands above and below the middle; the rows from 440 to 500 with the aircraft symbol are
    // left out. Together they hold 165 x 140 = 23100 pixels.
    return std::pair{CountIn(p, 250, 300, 580, 440, IsSky) + CountIn(p, 250, 500, 580, 640, IsSky),
                     CountIn(p, 250, 300, 580, 440, IsGround) + CountIn(p, 250, 500, 580, 640, IsGround)};
  };
  SetAttitude(90, 0);  // straight down
  const RgbPicture down = DrawThroughThePopup();
  EXPECT_EQ(sky_and_ground(down).first, 0) << "no sky below the aircraft in a vertical dive";
  // Guards the check before it, which an empty picture would pass too.
  EXPECT_GT(sky_and_ground(down).second, 1000);
  EXPECT_GT(CountIn(down, 163, 206, 671, 714, IsRed), 50) << "the chevrons point back up to the horizon";
  SetAttitude(-90, 0);  // straight up
  const RgbPicture up = DrawThroughThePopup();
  EXPECT_EQ(sky_and_ground(up).second, 0);
  EXPECT_GT(CountIn(up, 163, 206, 671, 714, IsRed), 50);
  // Positive pitch again, so the nose is down and no sky may show, whatever the bank.
  SetAttitude(85, 60);  // steep and banked beyond the pointers' limit
  const RgbPicture banked = DrawThroughThePopup();
  EXPECT_EQ(sky_and_ground(banked).first, 0);
}

TEST_F(PfdFormatTest, AnInvalidAttitudeShowsTheFailurePictureWithTheMinimumsAndAlignment) {
  for (AHRSUnitType& unit : ahrs_->AHRS) {
    unit.outputs.att_Valid = 0;
    unit.outputs.alignIndicator = 1;
  }
  efis_->bugs.dh_L = 200;
  const RgbPicture picture = DrawThroughThePopup();
  EXPECT_EQ(CountIn(picture, 163, 206, 671, 714, IsSky), 0);
  EXPECT_EQ(CountIn(picture, 163, 206, 671, 714, IsGround), 0);
  EXPECT_EQ(CountIn(picture, 163, 206, 671, 714, IsMagenta), 0) << "no flight-director bars";
  EXPECT_GT(CountIn(picture, 350, 300, 500, 430, IsRed), 100) << "ATT FAIL";
  const std::vector<std::string> texts = TextsOfOnePicture();
  EXPECT_TRUE(Has(texts, "ATT") && Has(texts, "FAIL"));
  EXPECT_TRUE(Has(texts, "DH") && Has(texts, "200"));
  // One tick more than the 125 of a second, so each step carries the blink past one turn.
  g_now += 126;
  // The phase at the start is not assumed; only the change from one picture to the next is
  // checked.
  bool was_shown = Has(TextsOfOnePicture(), "ALIGNING");
  for (int second = 0; second < 3; ++second) {
    g_now += 126;  // the blink turns once a second
    const bool is_shown = Has(TextsOfOnePicture(), "ALIGNING");
    EXPECT_NE(is_shown, was_shown) << "on for one second, off for the next";
    was_shown = is_shown;
  }
}

TEST_F(PfdFormatTest, TheLadderStaysOutOfTheRadioAltitudeBoxUpTo2500Feet) {
  SetAttitude(-7, 0);  // the 20-degree-down label falls into the box
  const auto label_ink = [&] {
    const RgbPicture picture = DrawThroughThePopup();
    return CountIn(picture, 480, 680, 520, 716, IsWhite);
  };
  // 2500.099 ft, just above the limit: the label is drawn inside the box's area and the readout is
  // gone.
  nav_->RadioAltimeters[0].altitude = 2500.1 - 0.001;
  EXPECT_GT(label_ink(), 10);
  EXPECT_FALSE(Has(TextsOfOnePicture(), "2500"));
  // 2499.999 ft must read 2500 and not a step lower, although the heights below are cut down and
  // not rounded to the nearest step: 198 reads 195. A hair under a step counts as having reached
  // it.
  nav_->RadioAltimeters[0].altitude = 2500 - 0.001;
  EXPECT_EQ(label_ink(), 0);
  EXPECT_TRUE(Has(TextsOfOnePicture(), "2500"));
  const struct {
    double radio_ft;
    const char* shown;
  } kReadouts[] = {{187, "185"}, {1234, "1230"}, {200, "200"}, {203, "200"}, {198, "195"}, {0, "0"}};
  for (const auto& row : kReadouts) {
    nav_->RadioAltimeters[0].altitude = row.radio_ft;
    EXPECT_TRUE(Has(TextsOfOnePicture(), row.shown)) << row.radio_ft;
  }
}

// A radio altimeter without power reads 0 ft: the PFD must not take that for
// the ground under the aircraft, nor for the aircraft being on it.
TEST_F(PfdFormatTest, AFailedRadioAltimeterShowsItsFlagAndNoHeightOrGroundBand) {
  for (airdataDataADCType& adc : air_->ADC) adc.outputs.IAS = 125;  // the low-speed band in view
  Settle();
  const struct {
    const char* note;
    double radio_ft;
    uint8_t valid;
    const char* readout;  // nullptr: no readout
    // What each row must show: the RA flag, the ground band on the altitude tape and the red
    // low-speed band on the speed tape.
    bool flag, band, low_speed_band;
  } kRows[] = {
      {"valid near the ground", 400, 1, "400", false, true, true},
      {"valid on the ground", 0, 1, "0", false, true, false},
      {"unpowered, its height still running down", 400, 0, nullptr, true, false, true},
      {"unpowered, its height run down to 0", 0, 0, nullptr, true, false, true},
      {"unpowered high above the ground", 3000, 0, nullptr, true, false, true},
      {"valid high above the ground", 3000, 1, nullptr, false, false, true},
  };
  // The same heights appear with and without validity, so the rows separate the two. Only a valid
  // 0 ft takes the low-speed band away; an invalid 0 ft must not pass for being on the ground.
  for (const auto& row : kRows) {
    nav_->RadioAltimeters[0].altitude = row.radio_ft;
    nav_->RadioAltimeters[0].valid = row.valid;
    const std::vector<std::string> texts = TextsOfOnePicture();
    const RgbPicture picture = DrawThroughThePopup();
    EXPECT_EQ(Has(texts, "RA"), row.flag) << row.note;
    if (row.readout) {
      EXPECT_TRUE(Has(texts, row.readout)) << row.note;
    } else {
      EXPECT_FALSE(Has(texts, "400")) << row.note;
    }
    // The area is 53 x 129 = 6837 pixels, so 1000 asks for a real band and not for a few pixels of
    // another symbol in a similar colour.
    EXPECT_EQ(CountIn(picture, 768, 462, 874, 720, IsGround) > 1000, row.band) << row.note;
    EXPECT_EQ(CountIn(picture, 135, 300, 140, 727, IsRed) > 0, row.low_speed_band) << row.note;
  }
}

TEST_F(PfdFormatTest, TheDecisionHeightAlertFlashesThenStaysAndClearsAbove100FeetOver) {
  efis_->bugs.dh_L = 200;
  nav_->RadioAltimeters[0].valid = 1;
  const struct {
    double radio_ft;
    uint32_t tick;
    uint8_t alert;
    const char* note;
  } kSteps[] = {
      {250, 1000, 0, "above DH + 10"},
      {209, 1001, 0, "below: flashing, off for the first 32 ticks"},
      {205, 1033, 1, "on for the next 32"},
      {205, 1065, 0, "off again"},
      {205, 1376, 1, "steady after 375 ticks"},
      {250, 1377, 1, "held between DH + 10 and DH + 100"},
      {301, 1378, 0, "cleared above DH + 100"},
      {205, 1379, 0, "again below: the timer started anew"},
  };
  // The rows form one sequence, since the alert and its start tick carry over. The timer starts at
  // 1001, so 1033 is 32 ticks in, 1065 is 64 and 1376 is 375. After the clearing at 301 ft, above
  // 200 + 100, the last row starts again with the off phase. Reordering rows changes the results.
  for (const auto& step : kSteps) {
    nav_->RadioAltimeters[0].altitude = step.radio_ft;
    g_now = step.tick;
    TakePfdSnapshot(efis_->PFD1_, 0);
    EXPECT_EQ(PfdSnapshotData().DhAlert != 0, step.alert != 0) << step.note;
  }
  efis_->bugs.dh_L = 4;
  g_now = 5000;
  // The radio height is still 205 ft, above 4 + 100, so this picture ends the alert left over from
  // the table.
  TakePfdSnapshot(efis_->PFD1_, 0);
  nav_->RadioAltimeters[0].altitude = 0;
  g_now = 6000;
  TakePfdSnapshot(efis_->PFD1_, 0);
  EXPECT_EQ(PfdSnapshotData().DhAlert, 0) << "a setting below 5 never alerts";
}

TEST_F(PfdFormatTest, TheSnapshotTakesTheSidesSettingsAndNamesTheSources) {
  efis_->bugs.dh_L = 200;
  efis_->bugs.dh_R = 250;
  efis_->bugs.HDG_R_bug = 123;
  efis_->bugs.V1BugShown = 1;
  efis_->bugs.debug_IAS_V1_bug = 105;
  // Side 1 must take the right-hand settings, 250 ft and 123 degrees, where the left-hand decision
  // height is 200.
  TakePfdSnapshot(efis_->PFD2_, 1);
  EXPECT_EQ(PfdSnapshotData().DH_ft, 250);
  EXPECT_FLOAT_EQ(PfdSnapshotData().HeadingBug_dgr, 123);
  EXPECT_EQ(PfdSnapshotData().V1_kts, 105) << "both sides show the same V speeds";

  const struct {
    uint8_t source;
    double frequency_mhz;
    const char* text;
  } kSources[] = {{1, 110.10, "ILS1"}, {1, 110.20, "VOR1"}, {3, 109.35, "ILS2"}, {7, 0, "FMS1"}, {42, 0, ""}};
  for (const auto& row : kSources) {
    efis_->PFD1_.NAVSource = row.source;
    // Source 42 lies beyond the array, so the test must not write its frequency. The snapshot has
    // to cope with such a number too and give an empty text.
    if (row.source < NavSystemData::kSourceCount) nav_->NavSources[row.source].freq_value = row.frequency_mhz;
    TakePfdSnapshot(efis_->PFD1_, 0);
    // For sources 1 and 3 the frequency decides the name: the first decimal is odd for an ILS, as
    // in 110.10 and 109.35, and even for a VOR, as in 110.20.
    EXPECT_STREQ(PfdSnapshotData().NavSourceText, row.text) << int{row.source} << " " << row.frequency_mhz;
  }

  ahrs_->AHRS[0].headingStep = -126;
  TakePfdSnapshot(efis_->PFD1_, 0);
  EXPECT_FLOAT_EQ(PfdSnapshotData().SlaveError, -1);
  // Starts the filter just inside its limit, so that the strong lateral acceleration below pushes
  // it out. It must then return to 0 and not stay at the limit.
  PfdFilters(0).SlipFilter = 19.9;
  ahrs_->AHRS[0].outputs.accel_Lat = -40;
  TakePfdSnapshot(efis_->PFD1_, 0);
  EXPECT_EQ(PfdSnapshotData().SlipFilter, 0) << "leaving -20..20 resets it";
}

TEST_F(PfdFormatTest, TheAnnunciatorShowsCouplingOnItsSideAndFlashesTheFlightDirectorFailure) {
  afcs_->outputs.HSISEL_side_indicator = 2;
  EXPECT_TRUE(Has(TextsOfOnePicture(0), "HSI\xC3\xA8"));
  efis_->PFD2_ = efis_->PFD1_;
  EXPECT_FALSE(Has(TextsOfOnePicture(1), "\xC3\xA9HSI")) << "the other side shows nothing";

  afcs_->FGM[0].failed = 1;
  int shown = 0;
  // The clock stands still in this loop, so the flash has to be counted in pictures. The 32
  // pictures make one full period, which gives 16 whatever phase the count starts in.
  for (int picture = 0; picture < 32; ++picture) shown += Has(TextsOfOnePicture(), "L FD FAIL");
  EXPECT_EQ(shown, 16) << "16 pictures on, 16 off";
  // Set on the second computer although side 0 is drawn: a disagreement reported by either one
  // raises the message.
  air_->ADC[1].outputs.IASdisagree = 1;
  EXPECT_TRUE(Has(TextsOfOnePicture(), "IAS  MISMATCH"));
  EXPECT_TRUE(Has(TextsOfOnePicture(), "IAS")) << "the speed readout's flag";
  EXPECT_TRUE(Has(TextsOfOnePicture(), "AP FAIL"));
}

TEST_F(PfdFormatTest, TheTapesShowTheirValuesLimitsAndFailureLegends) {
  const struct {
    const char* note;
    double ias_kts, altitude_ft;
    uint8_t adc_fail, hpa, metric;
    int32_t ref1_kts;
    std::vector<std::string> shown, hidden;
  } kRows[] = {
      {"standing still: the tape stops at 30 kt, no marks below 0", 0, 0, 0, 0, 0, 150,
       {"0", "20", "40", "3", "150", "29.92", "IN"}, {"-20", "170"}},
      {"a reference speed of 79 is not set", 125.5, 10000, 0, 1, 0, 79,
       {"120", "  100", "  105", "   95", "1013", "HPA", "5", "6"}, {"79", "IN"}},
      {"below sea level", 150, -500, 0, 0, 0, 0, {"N", "E", "G", "    5", "    0"}, {}},
      {"air data failed: legends, no values", 150, 5000, 1, 0, 1, 150,
       {"I", "A", "S", "L", "T", "F", "---", "-----", "M"}, {"150", "5000", "140", "  50"}},
      {"metric readouts", 150, 3281, 0, 0, 1, 0, {"M", "1000", "5486"}, {}},
  };
  for (const auto& row : kRows) {
    for (airdataDataADCType& adc : air_->ADC) {
      adc.outputs.IAS = row.ias_kts;
      adc.outputs.altitude = row.altitude_ft;
      adc.outputs.invalid = row.adc_fail;
    }
    // The rows differ by large steps in speed and altitude; settling makes each independent of the
    // row before it.
    Settle();
    efis_->QNH_HPA_UNITS = row.hpa;
    // In metric units 3281 ft reads 1000 m, and the selected 18000 ft reads 5486 m, cut from
    // 5486.4.
    efis_->PFD_Units_SW = row.metric;
    efis_->bugs.ref_bug_L_1_kts = row.ref1_kts;
    const std::vector<std::string> texts = TextsOfOnePicture();
    // The spaces in the expected texts matter. Altitude tape labels are hundreds of feet padded to
    // five characters, so 10,000 ft is "  100" and 500 ft is "    5".
    for (const std::string& text : row.shown) EXPECT_TRUE(Has(texts, text)) << row.note << ": " << text;
    for (const std::string& text : row.hidden) EXPECT_FALSE(Has(texts, text)) << row.note << ": " << text;
  }
}

// The shaker speed is 110 kt: the readout's digits turn red only more than
// 2 kt below it.
TEST_F(PfdFormatTest, TheSpeedReadoutTurnsRedMoreThanTwoKnotsBelowTheLowSpeedCue) {
  const struct {
    double ias_kts;
    bool is_red;
  } kRows[] = {{108.5, false}, {107.5, true}};
  for (const auto& row : kRows) {
    for (airdataDataADCType& adc : air_->ADC) adc.outputs.IAS = row.ias_kts;
    Settle();
    const RgbPicture picture = DrawThroughThePopup();
    // The limit is 110 - 2 = 108 kt, and the rows lie half a knot on either side of it. Red and
    // white are both checked, so digits of mixed colour fail in either row.
    EXPECT_EQ(CountIn(picture, 12, 432, 100, 488, IsRed) > 0, row.is_red) << row.ias_kts << " kt";
    EXPECT_EQ(CountIn(picture, 12, 432, 100, 488, IsWhite) > 0, !row.is_red) << row.ias_kts << " kt";
  }
}

TEST_F(PfdFormatTest, ThePlaceChoosesTheFaceOfEachFontPairAndThePenWidths) {
  const struct {
    uint8_t variant;
    uint8_t generic_face;
    float pen, wide_pen;
  } kPlaces[] = {{0, 0, 7.5f, 10.5f}, {1, 1, 5, 7}, {2, 1, 5, 7}};
  for (const auto& place : kPlaces) {
    // DrawDirect calls the format without going through the display's entry, so the place's pen
    // width is set by hand first.
    SetDisplayPenWidth(place.variant);
    DrawDirect(0, place.variant);
    EXPECT_EQ(UseGenericFace, place.generic_face) << int{place.variant};
    EXPECT_EQ(PfdFont(kPfdFont28Cell), fonts_.Font(kPfdFont28Cell + place.generic_face));
    EXPECT_FLOAT_EQ(PfdPenWidth, place.pen);
    // The wide pen is 1.4 times the element pen: 10.5 for 7.5 and 7 for 5.
    EXPECT_FLOAT_EQ(PfdWidePenWidth, place.wide_pen);
    EXPECT_FLOAT_EQ(drawing_.pen->GetWidth(), place.pen) << "the elements leave the pen at the element width";
    // Side 0 in places 0, 1 and 2 uses slots 0, 2 and 4; the odd slots belong to side 1.
    EXPECT_EQ(PfdClipRegions(2 * place.variant).marker, kPfdClipBuilt) << "slot side + 2 x place";
  }
}

TEST_F(PfdFormatTest, LosingDualCouplingFlashesItsAlertForFiveSecondsThenHoldsItOnTheApproach) {
  FGMType& fgm = afcs_->FGM[0];
  fgm.current_lat_mode = 5;  // NAV, approach sub-mode
  fgm.lat_submode = 1;
  const struct {
    uint8_t hsi;
    int32_t dh_ft;
    uint32_t tick;
    const char* shown;  // null: nothing in the field
    const char* note;
  } kSteps[] = {
      {3, 200, 1000, "DUAL FD", "both sides coupled"},
      {1, 200, 1024, nullptr, "coupling lost with DH 200: CAT2 FAIL, off while bit 4 of the tick is clear"},
      {1, 200, 1040, "CAT2 FAIL", "and on while it is set"},
      {1, 200, 1632, nullptr, "still flashing before 625 ticks"},
      {1, 200, 1650, "CAT2 FAIL", "steady after 5 s"},
      {1, 200, 1664, "CAT2 FAIL", "steady whatever the tick"},
      {3, 201, 1700, "CAT2 FAIL", "coupled again: the held alert outranks DUAL FD"},
      {1, 201, 1712, "DUAL OFF", "lost again with DH 201: DUAL OFF"},
  };
  // The loss is seen at tick 1024, so 1632 is 608 ticks later and still flashing, and 1650 is 626
  // and steady. Bit 4 is clear in 1664, yet the text stays. The decision height is judged when
  // coupling is lost: changing it to 201 leaves CAT2 FAIL up, and the next loss brings DUAL OFF,
  // visible at 1712 because bit 4 is set there.
  for (const auto& step : kSteps) {
    afcs_->outputs.HSISEL_side_indicator = step.hsi;
    efis_->bugs.dh_L = step.dh_ft;
    g_now = step.tick;
    const std::vector<std::string> texts = TextsOfOnePicture();
    // All three texts are checked in each step, so the expected one must stand alone. The null
    // test comes first because a string cannot be built from a null pointer.
    for (const char* field : {"DUAL FD", "CAT2 FAIL", "DUAL OFF"})
      EXPECT_EQ(Has(texts, field), step.shown != nullptr && std::string(step.shown) == field) << step.note;
  }
  fgm.lat_submode = 0;  // off the approach
  // 788 ticks after the loss at 1712. Bit 4 of 2500 is clear, so flashing alone would not show the
  // text here; it shows because the 625 ticks are over.
  g_now = 2500;         // DUAL OFF turns steady in this picture
  EXPECT_TRUE(Has(TextsOfOnePicture(), "DUAL OFF"));
  g_now = 2501;
  EXPECT_FALSE(Has(TextsOfOnePicture(), "DUAL OFF")) << "a steady alert needs the approach mode";
}

}  // namespace

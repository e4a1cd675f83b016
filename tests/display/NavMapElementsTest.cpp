#include "display/NavMapElements.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "blocks/AFCSSystemData.h"
#include "blocks/AHRSSystemData.h"
#include "blocks/ASNSystemData.h"
#include "blocks/EGPWSSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FMCSystemData.h"
#include "blocks/NavSystemData.h"
#include "blocks/PSEUSystemData.h"
#include "blocks/TCASSystemData.h"
#include "blocks/WXRSystemData.h"
#include "display/NavFormat.h"
#include "display/PfdFormat.h"
#include "platform/graphics/CallRecorder.h"
#include "platform/graphics/StretchBlit.h"
#include "tests/display/EngineDisplayFixture.h"

namespace {

// MFD1 on the navigation page in the arc format, heading north, range 40,
// the FMS as source (no course pointer) and no bearing pointers, so the map
// layers are alone on the map.
class NavMapTest : public EngineDisplayFixture {
 protected:
  void SetUp() override {
    EngineDisplayFixture::SetUp();
    DisplayBlockPointers& b = DisplayBlocks();
    b.AHRS_ = ahrs_.get();
    b.Nav_ = nav_.get();
    b.AFCS_ = afcs_.get();
    b.FMC_ = fmc_.get();
    b.fdeData_ = fde_.get();
    b.WXR_ = wxr_.get();
    b.TCAS_ = tcas_.get();
    b.PSEU_ = pseu_.get();
    b.EGPWS_ = egpws_.get();
    b.ASN_ = asn_.get();
    NdSnap = {};
    PfdSnapshotData().HdgValid = 1;
    for (int slot = 0; slot < kNdClipSlotCount; ++slot) FreeNdClipRegions(slot);
    PowerAll(0, 6, 0);
    EFIS_MFD_DataType& m = efis_->MFD1_;
    m.NAVSource = 7;
    m.range = 40;
    m.wxrDisplay = 0;
    m.wxrBrightness = 255;
    m.tcasDisplay = 1;
    efis_->MFD2_.range = 40;
    for (AHRSUnitType& unit : ahrs_->AHRS) unit.outputs.hdg_Valid = 1;
    tcas_->TCAS_mode = 2;
    pseu_->outputs.WOW = 1;
  }
  void TearDown() override {
    surface_.graphics->AttachRecorder(nullptr);
    gdi::AttachRecorder(surface_.memory_dc, nullptr);
    for (int slot = 0; slot < kNdClipSlotCount; ++slot) FreeNdClipRegions(slot);
    ResetNdTargetBlink();
    EngineDisplayFixture::TearDown();
  }

  RgbPicture Draw() {
    Table() = {};
    return DrawThrough(RenderMfd1);
  }
  // The calls of one picture, GDI+ and GDI alike.
  gdi::CallRecorder Record() {
    gdi::CallRecorder recorder;
    surface_.graphics->AttachRecorder(&recorder);
    gdi::AttachRecorder(surface_.memory_dc, &recorder);
    Draw();
    surface_.graphics->AttachRecorder(nullptr);
    gdi::AttachRecorder(surface_.memory_dc, nullptr);
    return recorder;
  }
  static std::vector<std::string> Texts(const gdi::CallRecorder& recorder) {
    std::vector<std::string> texts;
    for (const gdi::CallRecord& r : recorder.records)
      if (r.has_text) texts.push_back(r.text.text);
    return texts;
  }
  // The calls of an operation whose first point or corner is (x, y).
  static std::vector<const gdi::CallRecord*> At(const gdi::CallRecorder& recorder, const std::string& operation,
                                                double x, double y, double tolerance = 0.01) {
    std::vector<const gdi::CallRecord*> found;
    const bool is_points = operation == "DrawLines" || operation == "FillPolygon";
    for (const gdi::CallRecord* r : recorder.Of(operation)) {
      const size_t at = is_points ? 1 : 0;
      if (r->arguments.size() > at + 1 && std::fabs(r->arguments[at] - x) <= tolerance &&
          std::fabs(r->arguments[at + 1] - y) <= tolerance)
        found.push_back(r);
    }
    return found;
  }
  uint32_t Scaled(uint32_t colour) const { return drawing_.ScaleColour(colour); }
  std::vector<const gdi::CallRecord*> Coloured(const std::vector<const gdi::CallRecord*>& calls,
                                               uint32_t colour) const {
    std::vector<const gdi::CallRecord*> found;
    for (const gdi::CallRecord* r : calls)
      if (r->pen.colour == Scaled(colour)) found.push_back(r);
    return found;
  }
  // A logical point of the window in the half-size picture.
  static std::array<uint8_t, 3> PixelAt(const RgbPicture& picture, int x, int y) {
    const uint8_t* p = picture.At(x / 2, y / 2);
    return {p[0], p[1], p[2]};
  }

  std::unique_ptr<AHRSSystemData> ahrs_ = std::make_unique<AHRSSystemData>();
  std::unique_ptr<NavSystemData> nav_ = std::make_unique<NavSystemData>();
  std::unique_ptr<AFCSSystemData> afcs_ = std::make_unique<AFCSSystemData>();
  std::unique_ptr<FMCSystemData> fmc_ = std::make_unique<FMCSystemData>();
  std::unique_ptr<FDESystemData> fde_ = std::make_unique<FDESystemData>();
  std::unique_ptr<WXRSystemData> wxr_ = std::make_unique<WXRSystemData>();
  std::unique_ptr<TCASSystemData> tcas_ = std::make_unique<TCASSystemData>();
  std::unique_ptr<PSEUSystemData> pseu_ = std::make_unique<PSEUSystemData>();
  std::unique_ptr<EGPWSSystemData> egpws_ = std::make_unique<EGPWSSystemData>();
  std::unique_ptr<ASNSystemData> asn_ = std::make_unique<ASNSystemData>();
};

TEST(WxPixelColourTest, CellBitsGiveColourAndDensity) {
  const struct {
    uint8_t cell;
    int a, b;
    uint32_t expected;
    const char* note;
  } kRows[] = {
      {0x30, 1, 0, 0x00DCDC, "cyan wins over green; no pattern: bright"},
      {0x20, 7, 3, 0x00DC00, "green, bright everywhere"},
      {0x40, 3, 3, 0xDCDC00, "yellow"},
      {0x80, 3, 3, 0xDC0000, "red"},
      {0x08, 3, 3, 0xDC00DC, "magenta, the last colour bit"},
      {0x07, 3, 3, 0, "pattern bits without colour: black"},
      {0x21, 6, 12, 0x00DC00, "pattern A bright at b mod 12 = 0, a mod 6 = 0"},
      {0x21, 3, 6, 0x00DC00, "pattern A bright at the offset points"},
      {0x21, 1, 0, 0x00A500, "pattern A base elsewhere"},
      {0x22, 4, 8, 0x00DC00, "pattern B bright at b mod 8 = 0, a mod 4 = 0"},
      {0x22, 2, 4, 0x00DC00, "pattern B at the offset points"},
      {0x22, 1, 1, 0x00A500, "pattern B base elsewhere"},
      {0x24, 2, 2, 0x00DC00, "pattern C bright at even a + b"},
      {0x24, 2, 3, 0x00A500, "pattern C base at odd a + b"},
      {0x23, 1, 0, 0x00A500, "bit 0 is tested first"},
  };
  for (const auto& row : kRows) EXPECT_EQ(WxPixelColour(row.cell, row.a, row.b), row.expected) << row.note;
}

TEST(WxPictureTest, ACellFillsItsTwoByTwoPixels) {
  auto cells = std::make_unique<MFDOverlayType>();
  std::vector<uint32_t> picture(kWxPicturePixels, 0);
  cells->MFD_overlay_sections[10][20] = 0x24;  // green, pattern C
  cells->MFD_overlay_sections[11][21] = 0x10;  // cyan, solid
  cells->MFD_overlay_sections_rdy = 1;
  ExpandWxPicture(*cells, picture.data());
  EXPECT_EQ(cells->MFD_overlay_sections_rdy, 0);
  auto px = [&](int column, int row) { return picture[static_cast<size_t>(row) * kWxPictureWidth + column]; };
  // Two base and two bright pixels in pattern C.
  EXPECT_EQ(px(40, 20), 0x00A500u);
  EXPECT_EQ(px(41, 20), 0x00DC00u);
  EXPECT_EQ(px(40, 21), 0x00DC00u);
  EXPECT_EQ(px(41, 21), 0x00A500u);
  for (int column : {42, 43})
    for (int row : {22, 23}) EXPECT_EQ(px(column, row), 0x00DCDCu);
  EXPECT_EQ(px(44, 22), 0u);
}

// A radar picture of one cell colour everywhere, revealed behind the
// antenna sector by sector.
class WxRevealTest : public NavMapTest {
 protected:
  void SetUp() override {
    NavMapTest::SetUp();
    Draw();  // builds the regions and the sector lists
    std::memset(efis_->MFD1Overlay.MFD_overlay_sections, 0x40, sizeof efis_->MFD1Overlay.MFD_overlay_sections);
    picture_.assign(kWxPicturePixels, 0);
  }
  // Whether the picture holds the cell straight ahead (row 40, columns 51
  // and 52) and the one 30 degrees right (row 40, about 23 columns right).
  bool Ahead() const { return picture_[80 * kWxPictureWidth + 104] != 0; }
  bool Right30() const { return picture_[80 * kWxPictureWidth + 2 * 75] != 0; }
  void Sweep(uint8_t direction, double position_dgr, uint8_t side = 0, uint8_t mask = 3) {
    wxr_->ant_motor_dir = direction;
    wxr_->ant_pos_dgr = position_dgr;
    RevealWxSectors(efis_->MFD1Overlay, picture_.data(), side, mask);
  }
  std::vector<uint32_t> picture_;
};

TEST_F(WxRevealTest, SectorsAreRevealedBehindTheAntenna) {
  Sweep(2, -45);  // start at the left edge
  EXPECT_EQ(WxSectorIndex(0), 1);
  for (double a = -40; a <= -5; a += 5) Sweep(2, a);
  EXPECT_FALSE(Ahead());
  EXPECT_FALSE(Right30());
  Sweep(2, 1);
  EXPECT_TRUE(Ahead());
  EXPECT_FALSE(Right30());
  for (double a = 5; a <= 45; a += 5) Sweep(2, a);
  EXPECT_TRUE(Right30());
  EXPECT_EQ(WxSectorIndex(0), 31) << "the last sector stays the current one";
}

TEST_F(WxRevealTest, TheSweepMaskChoosesTheDirectionAndAFarAntennaResynchronises) {
  Sweep(2, -45);
  for (double a = -40; a <= 5; a += 5) Sweep(2, a, 0, 2);
  EXPECT_TRUE(Ahead()) << "mask 2 reveals toward +45";
  picture_.assign(kWxPicturePixels, 0);
  for (double a = 0; a >= -5; a -= 5) Sweep(1, a, 0, 2);
  EXPECT_FALSE(Ahead()) << "mask 2 does not reveal toward -45";

  // 40 degrees away from the last sector: it starts again from sector 31.
  Sweep(2, -45);
  ASSERT_EQ(WxSectorIndex(0), 1);
  Sweep(2, 35);
  EXPECT_EQ(WxSectorIndex(0), 31);
  EXPECT_FALSE(Ahead());
  EXPECT_FALSE(Right30());
}

TEST_F(NavMapTest, AWeatherCellShowsInItsColourAtItsRangeAndBearing) {
  efis_->MFD1_.wxrDisplay = 2;
  wxr_->wxr_mode = 3;
  efis_->MFD2_.range = 80;  // side 0 reveals while the antenna turns toward -45
  Draw();
  // A red cell 40 rows out (about 21 NM at 40 NM range) on the nose.
  MFDOverlayType& cells = efis_->MFD1Overlay;
  cells.MFD_overlay_sections[40][51] = 0x80;
  cells.MFD_overlay_sections[40][52] = 0x80;
  cells.MFD_overlay_sections_rdy = 1;
  wxr_->ant_motor_dir = 2;
  wxr_->ant_pos_dgr = 10;
  Draw();
  // Cell row 40 lies at memory rows 80 and 81, rows 68 and 69 from the top
  // of the picture: y = 116 + 68.5 x 621 / 150; columns 102..105 at
  // x = 59 + 103.5 x 878 / 208.
  EXPECT_EQ(PixelAt(Draw(), 496, 401)[0], 0) << "not revealed while the antenna turns toward +45";
  wxr_->ant_motor_dir = 1;
  for (double a = 10; a >= -5; a -= 5) {
    wxr_->ant_pos_dgr = a;
    Draw();
  }
  const RgbPicture picture = Draw();
  const std::array<uint8_t, 3> red = PixelAt(picture, 496, 401);
  EXPECT_GE(red[0], 0xD0);
  EXPECT_EQ(red[1], 0);
  EXPECT_EQ(red[2], 0);
  EXPECT_EQ(PixelAt(picture, 496, 360)[0], 0) << "the cells nearer and farther are empty";
  // The sweep picture is stretched onto the map, ORed, inside the sector clip.
  const gdi::CallRecorder recorder = Record();
  const std::vector<const gdi::CallRecord*> stretch = recorder.Of("StretchDIBits");
  ASSERT_EQ(stretch.size(), 1u);
  EXPECT_EQ(stretch[0]->arguments, (std::vector<double>{59, 116, 878, 621, 0, 0, 208, 150, double(gdi::SRCPAINT)}));
  EXPECT_TRUE(stretch[0]->is_clipped);
  // The antenna's sweep line and the dashed outline.
  bool has_sweep_line = false;
  for (const gdi::CallRecord* r : recorder.Of("DrawLine"))
    has_sweep_line |= r->pen.colour == 0x40000000 && r->arguments == std::vector<double>{497, 745, 497, 111};
  EXPECT_TRUE(has_sweep_line);
  const std::vector<const gdi::CallRecord*> outline = At(recorder, "DrawLines", 55, 297);
  ASSERT_EQ(outline.size(), 1u);
  EXPECT_EQ(outline[0]->pen.dash_style, gdiplus::DashStyleCustom);
  EXPECT_EQ(outline[0]->arguments[0], 3);

  // Terrain inhibit on the side takes the radar picture away too.
  egpws_->GPWS_terrain_inhibit_status_L = 1;
  EXPECT_EQ(PixelAt(Draw(), 496, 401)[0], 0);
  EXPECT_TRUE(Record().Of("StretchDIBits").empty());
}

TEST_F(NavMapTest, TheTerrainPictureIsRebuiltWholeWithItsPeaks) {
  efis_->MFD1_.wxrDisplay = 1;
  MFDOverlayType& cells = efis_->MFD1Overlay;
  cells.MFD_overlay_sections[40][51] = 0x20;
  cells.MFD_overlay_sections[40][52] = 0x20;
  cells.MFD_overlay_sections_rdy = 1;
  EGPWS_MFD_OverlayType& peaks = egpws_->EGPWS_MFD_Overlays[0];
  peaks.peaksMode = 1;
  peaks.terrainMinIndication = 12;
  peaks.terrainMaxIndication = 85;
  const RgbPicture picture = Draw();
  EXPECT_EQ(cells.MFD_overlay_sections_rdy, 0) << "the cells were taken";
  const std::array<uint8_t, 3> green = PixelAt(picture, 496, 401);
  EXPECT_EQ(green[0], 0);
  EXPECT_GE(green[1], 0xD0);

  // Half brightness on the overlay knob halves the picture.
  efis_->MFD1_.wxrBrightness = 128;
  const uint32_t half = WxOutputPicture(0)[80 * kWxPictureWidth + 104];
  EXPECT_EQ(half, 0x00DA00u) << "full brightness: 255 x 255 >> 8 = 254, 220 x 254 >> 8 = 218";
  const gdi::CallRecorder recorder = Record();
  EXPECT_EQ(WxOutputPicture(0)[80 * kWxPictureWidth + 104], uint32_t{(127u * 220u) >> 8} << 8);
  const std::vector<std::string> texts = Texts(recorder);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "012"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "085"), texts.end());
  EXPECT_EQ(At(recorder, "DrawLines", 55, 297).size(), 1u) << "the terrain outline";

  // A force-clear empties the picture.
  cells.MFD_overlay_forceclear = 1;
  Draw();
  EXPECT_EQ(cells.MFD_overlay_forceclear, 0);
  EXPECT_EQ(WxSourcePicture(0)[80 * kWxPictureWidth + 104], 0u);
}

TEST_F(NavMapTest, TheTargetAlertBlinksOnlyTheBrightMagenta) {
  efis_->MFD1_.wxrDisplay = 2;
  wxr_->wxr_mode = 3;
  wxr_->WXA_requested = 1;
  ResetNdTargetBlink();
  Draw();
  MFDOverlayType& cells = efis_->MFD1Overlay;
  cells.MFD_overlay_sections[40][52] = 0x08;  // bright magenta
  cells.MFD_overlay_sections[40][51] = 0x0C;  // pattern C: two base magenta pixels
  cells.MFD_overlay_sections_rdy = 1;
  wxr_->ant_motor_dir = 2;
  for (double a = -45; a <= 5; a += 5) {
    wxr_->ant_pos_dgr = a;
    Draw();
  }
  const uint32_t* source = WxSourcePicture(0);
  const size_t bright = 80 * kWxPictureWidth + 104, base = 80 * kWxPictureWidth + 102;
  ASSERT_EQ(source[bright], 0xDC00DCu);
  ASSERT_EQ(source[base], 0xA500A5u);
  // The blink toggles every 17 ticks; the picture follows the last state.
  bool seen_off = false, seen_on = false;
  for (int frame = 0; frame < 6; ++frame) {
    Now() += 17;
    Draw();
    const bool blink_on = WxOutputPicture(0)[bright] == 0;
    (blink_on ? seen_on : seen_off) = true;
    EXPECT_NE(WxOutputPicture(0)[base], 0u) << "base magenta stays";
  }
  EXPECT_TRUE(seen_on);
  EXPECT_TRUE(seen_off);
}

// Both MFDs show the radar and are drawn one after the other; each follows
// every blink toggle, whichever is drawn first.
TEST_F(NavMapTest, BothDisplaysFollowTheTargetAlertBlink) {
  PowerAll(0, 6, 6);
  for (EFIS_MFD_DataType* m : {&efis_->MFD1_, &efis_->MFD2_}) {
    m->wxrDisplay = 2;
    m->wxrBrightness = 255;
    m->range = 40;
  }
  efis_->MFD2_.NAVSource = 8;
  wxr_->wxr_mode = 3;
  wxr_->WXA_requested = 1;
  ResetNdTargetBlink();
  auto draw_both = [&] {
    Draw();
    Table() = {};
    DrawThrough(RenderMfd2);
  };
  draw_both();
  for (MFDOverlayType* cells : {&efis_->MFD1Overlay, &efis_->MFD2Overlay}) {
    cells->MFD_overlay_sections[40][52] = 0x08;
    cells->MFD_overlay_sections_rdy = 1;
  }
  // A sweep from the left edge, wherever an earlier sweep left the sectors.
  wxr_->ant_motor_dir = 2;
  for (double a = -45; a <= 5; a += 5) {
    wxr_->ant_pos_dgr = a;
    draw_both();
  }
  const size_t bright = 80 * kWxPictureWidth + 104;
  ASSERT_EQ(WxSourcePicture(0)[bright], 0xDC00DCu);
  ASSERT_EQ(WxSourcePicture(1)[bright], 0xDC00DCu);
  // No new cells: only the blink refreshes the pictures now.
  efis_->MFD1Overlay.MFD_overlay_sections_rdy = 0;
  efis_->MFD2Overlay.MFD_overlay_sections_rdy = 0;
  bool seen[2][2] = {};
  for (int frame = 0; frame < 6; ++frame) {
    Now() += 17;
    draw_both();
    for (uint8_t side : {0, 1}) seen[side][WxOutputPicture(side)[bright] == 0] = true;
  }
  EXPECT_TRUE(seen[0][0] && seen[0][1]) << "MFD1 blinks";
  EXPECT_TRUE(seen[1][0] && seen[1][1]) << "MFD2 blinks";
}

class TrafficTest : public NavMapTest {
 protected:
  void Add(uint16_t bearing_units, uint16_t hundredths_nm, int8_t altitude, uint8_t status) {
    tcas_->tcasACForND[tcas_->tcasACForNDCount++] = {bearing_units, hundredths_nm, altitude, status};
  }
  // The open diamonds of other traffic (the heading readout box is white).
  int CyanPolylines(const gdi::CallRecorder& recorder) const {
    int count = 0;
    for (const gdi::CallRecord* r : recorder.Of("DrawLines")) count += r->pen.colour == Scaled(0x8BFDED);
    return count;
  }
};

TEST_F(TrafficTest, EachThreatLevelHasItsSymbolColourAndPlace) {
  // Straight ahead at 10 NM: k = 634 / 40, y = 745 - 158.5.
  Add(0, 1000, 5, 0);
  Add(16384, 2000, -3, 1 | 4);  // 90 degrees right, climbing
  Add(32768, 500, 12, 2 | 8);   // behind, descending
  Add(49152, 1500, -7, 3);      // 90 degrees left
  const gdi::CallRecorder recorder = Record();
  const std::vector<const gdi::CallRecord*> other = At(recorder, "DrawLines", 487, 586, 1);
  ASSERT_EQ(other.size(), 1u) << "open diamond";
  EXPECT_EQ(other[0]->pen.colour, Scaled(0x8BFDED));
  EXPECT_TRUE(other[0]->is_clipped);

  // 90 degrees: x = 497 + 15.85 x 20 = 814, y on the centre line (its
  // cosine leaves it a hair above 745).
  const std::vector<const gdi::CallRecord*> proximate = At(recorder, "FillPolygon", 800, 744, 1);
  ASSERT_EQ(proximate.size(), 1u) << "filled diamond";
  EXPECT_EQ(proximate[0]->brush_colour, Scaled(0x8BFDED));
  const std::vector<const gdi::CallRecord*> advisory = At(recorder, "FillEllipse", 475, 808, 1);
  ASSERT_EQ(advisory.size(), 1u) << "filled circle behind at 5 NM";
  EXPECT_EQ(advisory[0]->brush_colour, Scaled(0xFEEE62));
  const std::vector<const gdi::CallRecord*> resolution = At(recorder, "FillRectangle", 237, 728, 1);
  ASSERT_EQ(resolution.size(), 1u) << "filled square 15 NM left";
  EXPECT_EQ(resolution[0]->brush_colour, Scaled(0xFD334E));

  // The climbing arrow's head at the top of its shaft, the descending one's
  // at the bottom (the advisory lies at (497, 824)).
  EXPECT_EQ(At(recorder, "DrawLine", 837, 732, 1).size(), 2u) << "the climb arrow's head";
  EXPECT_EQ(At(recorder, "DrawLine", 521, 824 + 13, 1).size(), 3u) << "shaft and head from the bottom";

  // -7: minus, 0 and 7; +12: plus, 1 and 2.
  std::vector<std::string> texts = Texts(recorder);
  const std::vector<std::string> expected_left = {"-", "0", "7"};
  EXPECT_NE(std::search(texts.begin(), texts.end(), expected_left.begin(), expected_left.end()), texts.end());
  const std::vector<std::string> expected_behind = {"+", "1", "2"};
  EXPECT_NE(std::search(texts.begin(), texts.end(), expected_behind.begin(), expected_behind.end()), texts.end());
}

TEST_F(TrafficTest, RangeAdvisoriesAndTheTrafficSwitch) {
  Add(0, 4499, 123, 0);  // 44.99 NM at range 40: drawn
  Add(0, 4500, 0, 0);    // 45.00 NM: not
  gdi::CallRecorder recorder = Record();
  EXPECT_EQ(CyanPolylines(recorder), 1);
  const std::vector<std::string> plus_23 = {"+", "2", "3"};
  std::vector<std::string> texts = Texts(recorder);
  EXPECT_NE(std::search(texts.begin(), texts.end(), plus_23.begin(), plus_23.end()), texts.end())
      << "123 shows its last two digits";

  // With the traffic display off only advisories show.
  efis_->MFD1_.tcasDisplay = 0;
  Add(0, 1000, 0, 3);
  recorder = Record();
  EXPECT_FALSE(NdSnap.TrafficShown);
  EXPECT_EQ(CyanPolylines(recorder), 0);
  EXPECT_EQ(At(recorder, "FillRectangle", 475, 570).size(), 1u);

  // Beyond 40 NM nothing, advisory or not.
  efis_->MFD1_.range = 80;
  EXPECT_TRUE(At(Record(), "FillRectangle", 475, 570).empty());
}

class StationsTest : public NavMapTest {
 protected:
  void SetUp() override {
    NavMapTest::SetUp();
    efis_->MFD1_.dataMode = 3;
  }
  static void Put(_10Nearest_stations_data_type& s, const char* ident, float bearing_rad, float distance_nm) {
    std::memset(&s, 0, sizeof s);
    std::memcpy(s.ident, ident, std::min(std::strlen(ident), sizeof s.ident));
    s.bearing = bearing_rad;
    s.distance = distance_nm;
    s.valid = 1;
  }
  void Chunk(int index, const char* ident, float end_distance_nm) {
    EFISSystemFMCPathChunk& chunk = efis_->FMCPathData[0].EFISPathChunks[index];
    std::snprintf(chunk.ident, sizeof chunk.ident, "%s", ident);
    chunk.endDistNm = end_distance_nm;
    chunk.flags = 0x20;
    chunk.altitudeLabel = 0xFFFF;
    efis_->FMCPathData[0].EFISPathChunksCount = static_cast<uint16_t>(std::max(index + 1, 0 + efis_->FMCPathData[0].EFISPathChunksCount));
  }
};

TEST_F(StationsTest, NavaidsAndAirportsStandAtTheirBearingAndDistance) {
  Put(nav_->_10Nearest_Navaids[0], "KVZ", 0, 20);                             // ahead, 20 NM
  Put(nav_->_10Nearest_Airports[0], "EKVA", static_cast<float>(1.5707963267948966), 10);  // right, 10 NM
  Put(nav_->_10Nearest_Navaids[1], "FAR", 0, 41);                             // beyond the range
  const gdi::CallRecorder recorder = Record();
  const std::vector<std::string> texts = Texts(recorder);
  for (const char* text : {"NAV", "APT", "KVZ", "EKVA"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
  EXPECT_EQ(std::find(texts.begin(), texts.end(), "FAR"), texts.end());
  // The navaid's square about (497, 745 - 317).
  const std::vector<const gdi::CallRecord*> square = At(recorder, "DrawLine", 478, 409);
  ASSERT_FALSE(square.empty());
  EXPECT_EQ(square[0]->pen.colour, Scaled(0x0FAAFF));
  // The airport's circle about (497 + 158.5, 745).
  EXPECT_EQ(At(recorder, "DrawEllipse", 497 + 158.5 - 14, 745 - 14).size(), 1u);
}

TEST_F(StationsTest, StationsOnTheRouteAreLeftToTheRoute) {
  Put(nav_->_10Nearest_Navaids[0], "KVZ", 0, 20);
  Put(nav_->_10Nearest_Airports[0], "EKVA", 0, 10);
  Put(nav_->_10Nearest_Airports[1], "EKVB", 0, 30);
  Chunk(0, "KVZX", 20.4f);  // three characters decide for navaids
  Chunk(1, "EKVA", 10.5f);
  Chunk(2, "EKV", 30.0f);  // four for airports: EKVB stays
  const std::vector<std::string> texts = Texts(Record());
  EXPECT_EQ(std::find(texts.begin(), texts.end(), "KVZ"), texts.end());
  EXPECT_EQ(std::find(texts.begin(), texts.end(), "EKVA"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "EKVB"), texts.end());
}

TEST_F(StationsTest, APlanMapCentredElsewhereMeasuresFromItsCentre) {
  efis_->MFD1_.planMode = 1;
  efis_->MFD1_.range = 20;
  // The station 10 NM north of the map centre, 15 NM from the aircraft by
  // the Nav system's record; the centre 10 NM south of it.
  const double lat = 0.5, lon = 0.2;
  Put(nav_->_10Nearest_Navaids[0], "KVZ", 1.0f, 15);
  nav_->_10Nearest_Navaids[0].lat = static_cast<float>(lat);
  nav_->_10Nearest_Navaids[0].lon = static_cast<float>(lon);
  efis_->FMCPathDataCenter_latrad[0] = lat - 10.0 / 60 / 57.29577951308232;
  efis_->FMCPathDataCenter_lonrad[0] = lon;
  const gdi::CallRecorder recorder = Record();
  // North up: 10 NM at k = 376 / 20 above (497, 489).
  const std::vector<const gdi::CallRecord*> square = At(recorder, "DrawLine", 478, 489 - 188 - 19);
  ASSERT_EQ(square.size(), 1u);
  EXPECT_TRUE(square[0]->is_clipped);
  // The range test still takes the record's distance from the aircraft.
  nav_->_10Nearest_Navaids[0].distance = 21;
  const std::vector<std::string> texts = Texts(Record());
  EXPECT_EQ(std::find(texts.begin(), texts.end(), "KVZ"), texts.end());
}

}  // namespace

namespace {

TEST(RouteGeometryTest, TheCircleThroughThreePointsAndItsArc) {
  const CircleCentre c = CircleThroughThreePoints(0, 0, 1, 1, 2, 0);
  ASSERT_TRUE(c.exists);
  EXPECT_FLOAT_EQ(c.x, 1);
  EXPECT_FLOAT_EQ(c.y, 0);
  EXPECT_FALSE(CircleThroughThreePoints(0, 0, 1, 1, 2, 2).exists) << "points on one line";
  EXPECT_FLOAT_EQ(NormaliseBearing(-10), 350);
  EXPECT_FLOAT_EQ(NormaliseBearing(10), 10);
}

// The FMS route of side 0 on a 10 NM arc map, heading north.
class RouteTest : public NavMapTest {
 protected:
  void SetUp() override {
    NavMapTest::SetUp();
    efis_->MFD1_.range = 10;
    nav_->NavSources[7].needle_avail = 1;
    fmc_->FMC[0].nav.cross_track = -0.04;
  }
  EFISSystemFMCPathChunk& Chunk(int index, const char* ident, uint8_t flags, float d1, float b1, float d3, float b3,
                                uint16_t altitude = 0xFFFF) {
    EFISFMCPathDataType& path = efis_->FMCPathData[0];
    EFISSystemFMCPathChunk& c = path.EFISPathChunks[index];
    c = {};
    std::snprintf(c.ident, sizeof c.ident, "%s", ident);
    c.flags = flags;
    c.startDistNm = d1;
    c.startBearingDeg = b1;
    c.endDistNm = d3;
    c.endBearingDeg = b3;
    c.altitudeLabel = altitude;
    path.EFISPathChunksCount = std::max<uint16_t>(path.EFISPathChunksCount, static_cast<uint16_t>(index + 1));
    return c;
  }
  static const gdi::CallRecord* TextOf(const gdi::CallRecorder& recorder, const std::string& text) {
    for (const gdi::CallRecord& r : recorder.records)
      if (r.has_text && r.text.text == text) return &r;
    return nullptr;
  }
};

TEST_F(RouteTest, LegsStarsAndLabelsStandWhereTheirPointsProject) {
  // From the aircraft 5 NM straight ahead: (497, 745) to (497, 428).
  Chunk(0, "KVZ01", 0x02, 0, 0, 5, 0, 1000);
  Chunk(1, "KVZ02", 0x00, 5, 0, 5, 90, 60350);  // white leg to 5 NM right
  const gdi::CallRecorder recorder = Record();
  const std::vector<const gdi::CallRecord*> active = Coloured(At(recorder, "DrawLine", 497, 745), 0xFCA6EA);
  ASSERT_EQ(active.size(), 1u);
  EXPECT_EQ(active[0]->pen.colour, Scaled(0xFCA6EA));
  EXPECT_NEAR(active[0]->arguments[3], 428, 0.01);
  EXPECT_TRUE(active[0]->is_clipped);
  // Stars: magenta at the end of chunk 0, white at its start, white at the
  // end of chunk 1 (all twelve-line stars about the point + 0.5).
  int magenta_star = 0, white_start = 0;
  for (const gdi::CallRecord* r : recorder.Of("DrawLine")) {
    const bool at_end = std::fabs(r->arguments[0] - 497.5) < 18 && std::fabs(r->arguments[1] - 428.5) < 18;
    const bool at_start = std::fabs(r->arguments[0] - 497.5) < 18 && std::fabs(r->arguments[1] - 745.5) < 18;
    magenta_star += at_end && r->pen.colour == Scaled(0xFCA6EA);
    white_start += at_start && r->pen.colour == Scaled(0xFFFFFF) && r->pen.width < 8;
  }
  EXPECT_EQ(magenta_star, 12);
  EXPECT_GE(white_start, 12);
  // The label 25 right and 15 below the end, the altitude 32 lower.
  const gdi::CallRecord* label = TextOf(recorder, "KVZ01");
  ASSERT_NE(label, nullptr);
  EXPECT_DOUBLE_EQ(label->text.x, 522);
  EXPECT_DOUBLE_EQ(label->text.y, 443);
  const gdi::CallRecord* altitude = TextOf(recorder, "0");
  ASSERT_NE(altitude, nullptr) << "1000 is 0 ft";
  EXPECT_DOUBLE_EQ(altitude->text.y, 475);
  EXPECT_NE(TextOf(recorder, "FL350"), nullptr);
  EXPECT_NE(TextOf(recorder, "KVZ02"), nullptr);
}

TEST_F(RouteTest, NearPointsPutTheLabelUpperLeftAndTheBitsChangeTheShape) {
  Chunk(0, "NEAR", 0x00, 5, 0, 5.02f, 0.1f);  // start and end within 3 pixels
  Chunk(1, "FORCED", 0x80, 2, 0, 4, 0);       // bit 7 forces the upper left
  Chunk(2, "DASH", 0x04 | 0x20, 1, 0, 3, 0);   // dashed, no symbol, no label
  Chunk(3, "TD", 0x40, 4, 90, 4, 90);         // top of descent at its start
  Chunk(4, "NOALT", 0x00, 6, 0, 7, 0, 0xFFFF);
  const gdi::CallRecorder recorder = Record();
  const gdi::CallRecord* near = TextOf(recorder, "NEAR");
  ASSERT_NE(near, nullptr);
  EXPECT_DOUBLE_EQ(near->text.y, 426 - 15) << "the end at y 426.7, truncated";
  EXPECT_LT(near->text.x, 472) << "right-aligned: it ends at x - 25";
  const gdi::CallRecord* forced = TextOf(recorder, "FORCED");
  ASSERT_NE(forced, nullptr);
  EXPECT_LT(forced->text.x, 472);
  EXPECT_EQ(TextOf(recorder, "DASH"), nullptr);
  EXPECT_NE(TextOf(recorder, "TOD"), nullptr);
  int dashed = 0;
  for (const gdi::CallRecord* r : recorder.Of("DrawLine")) dashed += r->pen.dash_style == gdiplus::DashStyleCustom;
  EXPECT_EQ(dashed, 1) << "only the dashed leg; the legs after it are solid";
  // No altitude label for 65535: the only numbers are the fields' own.
  EXPECT_EQ(TextOf(recorder, "64535"), nullptr);
}

TEST_F(RouteTest, TheCrossTrackReadoutAndTheNavSourcesThatHideTheRoute) {
  Chunk(0, "KVZ01", 0x02, 0, 0, 5, 0);
  std::vector<std::string> texts = Texts(Record());
  const std::vector<std::string> right_00 = {"0", ".", "0", "R", "NM"};
  EXPECT_NE(std::search(texts.begin(), texts.end(), right_00.begin(), right_00.end()), texts.end())
      << "-0.04 NM reads 0.0 R";
  nav_->NavSources[7].needle_avail = 0;
  texts = Texts(Record());
  const std::vector<std::string> dashes = {"--", ".", "-", "NM"};
  EXPECT_NE(std::search(texts.begin(), texts.end(), dashes.begin(), dashes.end()), texts.end());

  efis_->MFD1_.NAVSource = 1;  // NAV1
  texts = Texts(Record());
  EXPECT_EQ(std::find(texts.begin(), texts.end(), "KVZ01"), texts.end());
  EXPECT_EQ(std::search(texts.begin(), texts.end(), dashes.begin(), dashes.end()), texts.end());
}

TEST_F(RouteTest, AnArcChunkIsDrawnThroughItsThreePoints) {
  // A quarter circle about the aircraft: from 5 NM ahead through 45 degrees
  // to 5 NM right, radius 317.
  EFISSystemFMCPathChunk& arc = Chunk(0, "ARC", 0x01 | 0x20, 5, 0, 5, 90);
  arc.midDistNm = 5;
  arc.midBearingDeg = 45;
  const gdi::CallRecorder recorder = Record();
  bool found = false;
  for (const gdi::CallRecord* r : recorder.Of("DrawArc")) {
    if (std::fabs(r->arguments[2] - 634) > 0.5 || r->arguments[4] == 184) continue;  // not the half-range arc
    found = true;
    EXPECT_NEAR(r->arguments[0], 497 - 317, 0.5);
    EXPECT_NEAR(r->arguments[1], 745 - 317, 0.5);
    EXPECT_NEAR(std::fmod(r->arguments[4], 360.0), 270, 0.01) << "starts straight up";
    EXPECT_NEAR(r->arguments[5], 90, 0.01) << "clockwise through the second point";
  }
  EXPECT_TRUE(found);
  // Three points on one line draw the leg straight.
  arc.midDistNm = 2.5f;
  arc.midBearingDeg = 0;
  arc.endBearingDeg = 0;
  arc.startDistNm = 0;
  EXPECT_EQ(Coloured(At(Record(), "DrawLine", 497, 745), 0xFFFFFF).size(), 1u);
}

}  // namespace

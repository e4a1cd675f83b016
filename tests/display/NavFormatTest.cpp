/*
 * Tests the navigation picture of MFD1, and the same page on the engine display, by filling data
 * blocks, drawing, and checking what came out. A check reads one of three things: the pixels
 * against a stored picture, the calls caught by a recorder, or the global NdSnap that the drawing
 * leaves behind. The fixture sets up one healthy flight state, and a test changes a few fields of
 * it before drawing. The helpers that look for texts or lines draw a new picture on every call, so
 * the number and order of calls matter wherever blinking or frame counting is involved.
 */
#include "display/NavFormat.h"
#include "display/PfdFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
#include "platform/graphics/CallRecorder.h"
#include "platform/graphics/DeviceContext.h"
#include "platform/graphics/Region.h"
#include "tests/display/EngineDisplayFixture.h"
#include "tests/display/TextOverlap.h"
#include "tests/support/GoldenPicture.h"

namespace {

// The AHRS, wind drift and bearing fields are filled in radians, while the snapshot is checked in
// degrees.
constexpr double kRadPerDeg = 0.017453292519943295;

// MFD1 on the navigation page with every block the format reads, set to a
// climb out on heading 355 with the heading bug on 5, NAV1 tuned and both
// bearing pointers up.
class NavFormatTest : public EngineDisplayFixture {
 protected:
  // The base fixture is set up first, then the shared block table is pointed at this test's own
  // blocks. The snapshot and the clip slots live outside the fixture, so they are cleared here;
  // otherwise a rule such as "keep the previous value" could pick up values from an earlier test.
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
    PfdSnapshotData().HdgValid = 0;
    for (int slot = 0; slot < kNdClipSlotCount; ++slot) FreeNdClipRegions(slot);

    PowerAll(0, 6, 0);
    EFIS_MFD_DataType& m = efis_->MFD1_;
    m.NAVSource = 1;
    m.brg1Source = 1;
    m.brg2Source = 2;
    m.range = 40;
    m.wxrDisplay = 2;
    m.tcasDisplay = 1;
    // Both units get the same heading, so the chosen source makes no difference until a test sets
    // one unit apart.
    for (AHRSUnitType& unit : ahrs_->AHRS) {
      unit.outputs.MHDG_rad = 355 * kRadPerDeg;
      unit.outputs.THDG_rad = 358 * kRadPerDeg;
      unit.outputs.hdg_Valid = 1;
    }
    efis_->bugs.HDG_L_bug = 5;
    // NAVSource and the bearing sources are indexes into this table, so entry 1 is what NAVSource
    // 1 shows.
    NavSourceType& nav1 = nav_->NavSources[1];
    nav1.freq_value = 113.90;
    nav1.needle_avail = 1;
    nav1.needle = 0.3;
    nav1.to_from = 1;
    // The fraction is deliberate: the snapshot test expects a course of 10, so 10.7 must be cut
    // off and not rounded to 11.
    nav1.selected_course = 10.7;
    nav1.pointer_valid = 1;
    nav1.pointer = 20;
    nav1.dme_valid = 1;
    nav1.dme_distance = 23.4;
    nav1.dme_time = 190;
    nav_->NavSources[2].pointer_valid = 1;
    nav_->NavSources[2].pointer = -35;
    nav_->NavSources[5].dme_valid = 1;
    // Rounds up to 100.0 at one decimal, which tests the border between the split and the
    // whole-number form.
    nav_->NavSources[5].dme_distance = 99.96;
    fde_->flightInstrumentData.WDA_rad = 4 * kRadPerDeg;
    fde_->environmentalData.windDirection_dgr = 270;
    fde_->environmentalData.windSpeed_kt = 25;
    fde_->GS = 221.6;
    air_data_->ADC[0].outputs.TAS = 230.2;
    fmc_->FMC[0].sensorData.GPS_.powered = 1;
    fmc_->FMC[0].sensorData.GPS_.available = 1;
    wxr_->wxr_mode = 3;
    wxr_->ant_tilt_dgr = -2.5;
    wxr_->ant_stab_on = 1;
    tcas_->TCAS_mode = 2;
  }
  // The recorders are locals of the helpers, so the surface must not keep a pointer to one. The
  // regions are freed before the base fixture is taken down, the reverse of the order in SetUp.
  void TearDown() override {
    surface_.graphics->AttachRecorder(nullptr);
    for (int slot = 0; slot < kNdClipSlotCount; ++slot) FreeNdClipRegions(slot);
    EngineDisplayFixture::TearDown();
  }

  // Works on top of SetUp's state and changes only what the plan format needs, so earlier changes
  // such as light wind stay in force. Both AHRS units turn to 120 degrees true, whichever one is
  // selected.
  void SetPlanAtRange80() {
    efis_->MFD1_.planMode = 1;
    efis_->MFD1_.range = 80;
    efis_->MFD1_.NAVSource = 7;
    std::snprintf(nav_->NavSources[7].ident, sizeof nav_->NavSources[7].ident, "KOMB");
    nav_->NavSources[7].dme_valid = 1;
    nav_->NavSources[7].dme_distance = 143.2;
    for (AHRSUnitType& unit : ahrs_->AHRS) unit.outputs.THDG_rad = 120 * kRadPerDeg;
  }
  // Clears the shared table first, so whatever a test reads from it afterwards was written by this
  // picture.
  RgbPicture Draw() {
    Table() = {};
    return DrawThrough(RenderMfd1);
  }
  // The texts one picture draws, in order.
  std::vector<std::string> TextsOfOnePicture() {
    // The recorder is attached for this one picture only and detached before it goes out of scope.
    // Texts are copied out as strings, so the result outlives the records.
    gdi::CallRecorder recorder;
    surface_.graphics->AttachRecorder(&recorder);
    Draw();
    surface_.graphics->AttachRecorder(nullptr);
    std::vector<std::string> texts;
    for (const gdi::CallRecord& r : recorder.records)
      if (r.has_text) texts.push_back(r.text.text);
    return texts;
  }
  // Matches a whole drawn string, padding included: " 25" and "25" are different texts. Each call
  // draws another picture, so two calls in a row can give different answers while something
  // blinks.
  bool Shows(const std::string& text) {
    const std::vector<std::string> texts = TextsOfOnePicture();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
  // Integer lines: in the arc format only the TCAS range marks.
  size_t IntegerLinesOfOnePicture() {
    // A mark is recognised by its coordinates: it starts at x 497 and a whole y above 700, and
    // ends 5 further down. The argument count is tested first because the other conditions index
    // into the arguments.
    gdi::CallRecorder recorder;
    surface_.graphics->AttachRecorder(&recorder);
    Draw();
    surface_.graphics->AttachRecorder(nullptr);
    size_t count = 0;
    for (const gdi::CallRecord* r : recorder.Of("DrawLine"))
      count += r->arguments.size() == 4 && std::floor(r->arguments[1]) == r->arguments[1] &&
               r->arguments[0] == 497 && r->arguments[1] < 700 && r->arguments[3] - r->arguments[1] == 5;
    return count;
  }

  // The fixture owns the blocks and the display code gets plain pointers to them, so they have to
  // live as long as anything is drawn. make_unique value-initialises them, and SetUp then fills in
  // only the fields that matter.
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

// The interval check relies on Draw() having cleared the table: the 2 must come from this one
// picture. The braces make a copy, so the macro's reference parameter does not bind to the table's
// own field.
TEST_F(NavFormatTest, TheArcFormatAtAHeadingIsItsGoldenPicture) {
  EXPECT_TRUE(MatchesGolden("nd_arc_heading_355", Draw()));
  EXPECT_EQ(uint32_t{Table().MFD1_interval[2]}, 2u);
}

TEST_F(NavFormatTest, ThePlanFormatIsItsGoldenPicture) {
  SetPlanAtRange80();
  EXPECT_TRUE(MatchesGolden("nd_plan_range_80", Draw()));
}

TEST_F(NavFormatTest, NoTwoTextsOverlapInTheArcOrThePlanFormat) {
  std::vector<std::string> overlaps = OverlappingTexts("ND arc", TextsOf([&] { Draw(); }));
  // In light wind the wind field's "LGT/VAR" stands beside the half range.
  fde_->environmentalData.windSpeed_kt = 3.9;
  for (const std::string& pair : OverlappingTexts("ND arc, light wind", TextsOf([&] { Draw(); })))
    overlaps.push_back(pair);
  // A tilt of two whole digits beside its sign.
  wxr_->ant_tilt_dgr = 12.5;
  for (const std::string& pair : OverlappingTexts("ND arc, tilt up 12.5", TextsOf([&] { Draw(); })))
    overlaps.push_back(pair);
  SetPlanAtRange80();
  for (const std::string& pair : OverlappingTexts("ND plan", TextsOf([&] { Draw(); }))) overlaps.push_back(pair);
  EXPECT_TRUE(overlaps.empty()) << OneToALine(overlaps);
}

// Side 1's AHRS is given values unlike unit 0's, which shows that ahrsSource picks the unit. The
// navaid's relative bearing is its bearing less that unit's true heading, here 1.0 - 0.1745 =
// 0.8255 radians.
TEST_F(NavFormatTest, TheSnapshotIsTakenOncePerPictureFromTheBlocks) {
  nav_->_10Nearest_Navaids[3].bearing = 1.0f;
  efis_->MFD1_.dataMode = 1;
  PfdSnapshotData().HdgValid = 1;
  efis_->MFD1_.ahrsSource = 1;
  ahrs_->AHRS[1].outputs.MHDG_rad = 0;  // north reads 360
  ahrs_->AHRS[1].outputs.THDG_rad = 10 * kRadPerDeg;
  Draw();
  EXPECT_EQ(NdSnap.MfdRecord, &efis_->MFD1_);
  EXPECT_EQ(NdSnap.NdFormat, kNdFormatArc);
  EXPECT_FLOAT_EQ(NdSnap.MagHeading_dgr, 360);
  EXPECT_FLOAT_EQ(NdSnap.TrueHeading_dgr, 10);
  EXPECT_FLOAT_EQ(NdSnap.WindArrow_dgr, 80);  // 270 - 10 + 180, once wrapped
  EXPECT_EQ(NdSnap.NavCourse, 10);
  EXPECT_FLOAT_EQ(NdSnap.Needle, 0.3f);
  EXPECT_EQ(NdSnap.Brg1Kind, 1);
  EXPECT_EQ(NdSnap.Brg2Kind, 2);
  EXPECT_FLOAT_EQ(NdSnap.Brg2Bearing_dgr, -35);
  EXPECT_TRUE(NdSnap.TrafficShown);
  EXPECT_EQ(NdSnap.TcasStatus, 1);
  EXPECT_EQ(NdSnap.WxTerrStatus, 3);
  EXPECT_FLOAT_EQ(NavFormatRange, 40);
  // The relative bearing is against the AHRS the side shows.
  EXPECT_FLOAT_EQ(+nav_->_10Nearest_Navaids[3].rel_bearing, static_cast<float>(1.0 - 10 * kRadPerDeg));

  // Changing a block after the picture changes nothing until the next one.
  ahrs_->AHRS[1].outputs.MHDG_rad = 90 * kRadPerDeg;
  // The block already says 90, so still reading 360 shows that the snapshot holds a copy; the next
  // Draw() takes the new value.
  EXPECT_FLOAT_EQ(NdSnap.MagHeading_dgr, 360);
  Draw();
  EXPECT_FLOAT_EQ(NdSnap.MagHeading_dgr, 90);

  // The autopilot's back-course source turns the needle round.
  afcs_->outputs.BC_source = 1;
  Draw();
  EXPECT_FLOAT_EQ(NdSnap.Needle, -0.3f);
}

// After a good first picture the source numbers go out of range and the old sources' data changes
// too. Falling back to the first entries would therefore show 0.9, 90 and 100, while keeping the
// previous values shows 0.3, 355 and 230.2. Bearing pointer 1 differs: a bad source clears its
// kind and validity.
TEST_F(NavFormatTest, SourcesOutsideTheirTablesKeepThePreviousValues) {
  Draw();
  efis_->MFD1_.NAVSource = 12;
  efis_->MFD1_.ahrsSource = 5;
  efis_->MFD1_.adcSource = 9;
  efis_->MFD1_.brg1Source = 200;
  nav_->NavSources[1].needle = 0.9;
  ahrs_->AHRS[0].outputs.MHDG_rad = 90 * kRadPerDeg;
  air_data_->ADC[0].outputs.TAS = 100;
  Draw();
  EXPECT_EQ(NdSnap.NavSourceKind, 1) << "NAV1 stays";
  EXPECT_FLOAT_EQ(NdSnap.Needle, 0.3f);
  EXPECT_FLOAT_EQ(NdSnap.MagHeading_dgr, 355);
  EXPECT_FLOAT_EQ(NdSnap.TAS_kts, 230.2f);
  EXPECT_EQ(NdSnap.Brg1Kind, 0);
  EXPECT_FALSE(NdSnap.Brg1Valid);

  // A heading that is no number keeps the last one.
  efis_->MFD1_.ahrsSource = 0;
  // The source is valid again here, so only the value itself can be the reason for keeping 355.
  ahrs_->AHRS[0].outputs.MHDG_rad = std::nan("");
  Draw();
  EXPECT_FLOAT_EQ(NdSnap.MagHeading_dgr, 355);
}

TEST_F(NavFormatTest, OverlayAndTcasStatusFollowTheirRules) {
  // Each row sets all five inputs, so nothing carries over from the row before. With the radar on,
  // the rows show the precedence: a fail gives 6, submode 1 gives 5 even with an alert pending,
  // and an alert alone gives 4. Display 1 selects terrain, and display 0 reads "DSPL OFF" only
  // while the radar mode is not 0.
  const struct {
    uint8_t display, mode, submode, alert, fail;
    int status;
    const char* text;
  } kRows[] = {
      {2, 0, 0, 0, 0, 0, "WX OFF"},  {2, 1, 0, 0, 0, 1, "WX STBY"}, {2, 2, 0, 0, 0, 2, "WX TEST"},
      {2, 3, 0, 0, 0, 3, "WX ON"},   {2, 3, 0, 1, 0, 4, "WX ALRT"}, {2, 3, 1, 1, 0, 5, "WX GMAP"},
      {2, 3, 0, 0, 1, 6, "WX FAIL"}, {1, 3, 0, 0, 0, 7, "TERR ON"}, {0, 3, 0, 0, 0, 9, "DSPL OFF"},
      {0, 0, 0, 0, 0, 10, nullptr},
  };
  for (const auto& row : kRows) {
    efis_->MFD1_.wxrDisplay = row.display;
    wxr_->wxr_mode = row.mode;
    wxr_->WXR_submode = row.submode;
    wxr_->WXA_requested = row.alert;
    wxr_->ant_fail = row.fail;
    const std::vector<std::string> texts = TextsOfOnePicture();
    EXPECT_EQ(NdSnap.WxTerrStatus, row.status) << row.status;
    // The last row expects no particular text, and a null pointer must not reach the string
    // comparison.
    if (row.text) {
      EXPECT_NE(std::find(texts.begin(), texts.end(), row.text), texts.end()) << row.text;
    }
  }
  egpws_->GPWS_terrain_inhibit_status_L = 1;
  efis_->MFD1_.wxrDisplay = 1;
  EXPECT_TRUE(Shows("TERR INHIBIT"));

  // A failed TCAS shows FAIL and no traffic whatever its mode.
  tcas_->spare = 1;
  EXPECT_TRUE(Shows("FAIL"));
  // The TCAS mode is still 2, which gave status 1 in the snapshot test, so the failure overrides
  // the mode.
  EXPECT_EQ(NdSnap.TcasStatus, 0);
  EXPECT_FALSE(NdSnap.TrafficShown);
}

// Runs through ranges 10, 80, 240 and 0. Each helper call draws anew, so the NdSnap checks that
// follow one describe that picture.
TEST_F(NavFormatTest, TheRangeAtItsEndsAndTheTcasMarks) {
  efis_->MFD1_.range = 10;
  EXPECT_EQ(IntegerLinesOfOnePicture(), 12u) << "twelve marks of the 2.5 NM ring";
  EXPECT_TRUE(NdSnap.TrafficShown);
  tcas_->TCAS_altitude_window = 1;
  EXPECT_TRUE(Shows("ABV"));

  efis_->MFD1_.range = 80;
  EXPECT_EQ(IntegerLinesOfOnePicture(), 0u);
  EXPECT_FALSE(NdSnap.TrafficShown);
  EXPECT_FALSE(Shows("ABV"));
  EXPECT_TRUE(Shows("AUTO")) << "the TCAS runs with its traffic off the map";

  efis_->MFD1_.range = 240;
  const std::vector<std::string> texts = TextsOfOnePicture();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "240"), texts.end());
  // The half range is drawn beside the full one: 240 / 2 = 120.
  EXPECT_NE(std::find(texts.begin(), texts.end(), "120"), texts.end());

  // A range of 0 from a corrupt block: no ring to mark, nothing undefined.
  efis_->MFD1_.range = 0;
  EXPECT_EQ(IntegerLinesOfOnePicture(), 0u);
  // The range text is three characters wide and padded with blanks, so zero is "  0" and not "0".
  EXPECT_TRUE(Shows("  0"));
}

TEST_F(NavFormatTest, DataFieldsOfTheEdgeCases) {
  // 99.96 NM reads 100.0 in the split form, not as a whole number.
  std::vector<std::string> texts = TextsOfOnePicture();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "100"), texts.end());
  // The leading blank tells the forms apart: " 100" would be the distance as a padded whole
  // number, while "100" is the whole part of 100.0 drawn as a text of its own.
  EXPECT_EQ(std::find(texts.begin(), texts.end(), " 100"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "03"), texts.end()) << "190 s: 03:10";

  // The wind speed is below the light-wind limit, so words replace the number.
  fde_->environmentalData.windSpeed_kt = 3.9;
  EXPECT_TRUE(Shows("LGT/VAR"));
  pseu_->outputs.WOW = 1;
  EXPECT_FALSE(Shows("LGT/VAR")) << "no wind field on the ground";

  // 110.30 is a localizer frequency and 113.90 is not, so the label changes with the frequency
  // alone.
  nav_->NavSources[1].freq_value = 110.30;
  EXPECT_TRUE(Shows("ILS1"));
  efis_->MFD1_.brg2Source = 9;
  EXPECT_TRUE(Shows("AUX1")) << "pointer 2 on AUX reads like pointer 1";
  fmc_->FMC[0].sensorData.GPS_.available = 0;
  texts = TextsOfOnePicture();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "---"), 2) << "ground speed and DME2";
  efis_->ESCP_controls.EFIS_atthdg_source_selector = 2;
  EXPECT_TRUE(Shows("HDG2"));
}

// Counts the lines drawn with a pen 8 wide; the aircraft symbol has three. It vanishes for two
// separate reasons, a flagged heading or a map centre moved away from the aircraft, and each is
// tested with the other one absent.
TEST_F(NavFormatTest, AnInvalidHeadingHidesThePlanAircraftSymbol) {
  efis_->MFD1_.planMode = 1;
  auto wide_lines = [&] {
    gdi::CallRecorder recorder;
    surface_.graphics->AttachRecorder(&recorder);
    Draw();
    surface_.graphics->AttachRecorder(nullptr);
    int count = 0;
    for (const gdi::CallRecord* r : recorder.Of("DrawLine")) count += r->pen.width == 8.0f;
    return count;
  };
  EXPECT_EQ(wide_lines(), 3);
  ahrs_->AHRS[0].outputs.hdg_Valid = 0;
  EXPECT_EQ(wide_lines(), 0);
  EXPECT_TRUE(NdSnap.HeadingFailed);
  // The heading is made valid again first, so the missing symbol below can only come from the
  // moved centre.
  ahrs_->AHRS[0].outputs.hdg_Valid = 1;
  efis_->FMCPathDataCenter_latrad[0] = 0.5;  // the map is centred elsewhere
  EXPECT_EQ(wide_lines(), 0);
}

// The wind arrow points relative to the card: with the heading flagged it is
// left out while the wind's speed stays.
TEST_F(NavFormatTest, AFailedHeadingTakesTheWindArrowWithTheCard) {
  // Looks for one exact line, from (43, 752) up to (43, 716). The recorded coordinates do not
  // carry the arrow's angle: it stands at 270 - 358 + 180 = 92 degrees here, yet the shaft is
  // recorded as vertical.
  auto arrow_shaft_drawn = [&] {
    gdi::CallRecorder recorder;
    surface_.graphics->AttachRecorder(&recorder);
    Draw();
    surface_.graphics->AttachRecorder(nullptr);
    for (const gdi::CallRecord* r : recorder.Of("DrawLine"))
      if (r->arguments.size() == 4 && r->arguments[0] == 43 && r->arguments[1] == 752 && r->arguments[2] == 43 &&
          r->arguments[3] == 716)
        return true;
    return false;
  };
  EXPECT_TRUE(arrow_shaft_drawn());
  ahrs_->AHRS[0].outputs.hdg_Valid = 0;
  EXPECT_FALSE(arrow_shaft_drawn()) << "no arrow from a failed heading";
  EXPECT_TRUE(Shows(" 25")) << "the wind's speed stays";
}

// The side's own AHRS and ADC fail; the crew may have reverted to the other
// side's units. The card shows the heading of the unit the side shows or is
// flagged, and the TAS is that unit's or dashed.
TEST_F(NavFormatTest, FailedSensorsAreFlaggedAndAReversionIsFollowed) {
  // Side 1 gets a heading and an airspeed unlike side 0's, 150 and 263 against 355 and 230, so the
  // text drawn tells which unit it came from.
  ahrs_->AHRS[1].outputs.MHDG_rad = 150 * kRadPerDeg;
  air_data_->ADC[1].outputs.TAS = 263.4;
  const struct {
    const char* note;
    uint8_t heading_valid, ahrs_source, adc_invalid, adc_source;
    const char* heading;  // the readout, or nullptr for the flag
    const char* tas;  // the readout, or nullptr for dashes
  } kRows[] = {
      {"both healthy", 1, 0, 0, 0, "355", "230"},
      {"own heading failed", 0, 0, 0, 0, nullptr, "230"},
      {"own heading failed, the other AHRS selected", 0, 1, 0, 1, "150", "263"},
      {"own air data failed", 1, 0, 1, 0, "355", nullptr},
      {"own air data failed, the other ADC selected", 1, 0, 1, 1, "355", "263"},
  };
  for (const auto& row : kRows) {
    ahrs_->AHRS[0].outputs.hdg_Valid = row.heading_valid;
    efis_->MFD1_.ahrsSource = row.ahrs_source;
    air_data_->ADC[0].outputs.invalid = row.adc_invalid;
    efis_->MFD1_.adcSource = row.adc_source;
    const std::vector<std::string> texts = TextsOfOnePicture();
    const auto has = [&](const char* text) { return std::find(texts.begin(), texts.end(), text) != texts.end(); };
    // The flag must appear exactly when no heading readout is expected, so a flag beside a good
    // heading fails too.
    EXPECT_EQ(has("HDG FAIL"), row.heading == nullptr) << row.note;
    if (row.heading) {
      EXPECT_TRUE(has(row.heading)) << row.note;
    } else {
      // "33" is the card's label for 330 degrees, near enough to 355 to be on the arc; with the
      // flag up neither it nor the readout may remain.
      EXPECT_FALSE(has("33") || has("355")) << row.note << ": no card under the flag";
    }
    // Other fields can draw "---" as well, so the dashes alone prove little; the old 230 must also
    // be gone.
    EXPECT_TRUE(row.tas ? has(row.tas) : has("---") && !has("230")) << row.note;
  }
}

// Regions are built while drawing, when the slot is not marked as built. Freeing a slot clears its
// marker and its handles, and the next picture must build it again and look the same.
TEST_F(NavFormatTest, ClipRegionsAreBuiltPerPlaceAndRebuiltAfterTheyAreFreed) {
  const RgbPicture first = Draw();
  // A reference to the slot itself, so the checks after freeing and redrawing see its current
  // contents.
  NdClipSlot& slot = NdClipSlotOf(4);  // side 0 in the popup
  ASSERT_EQ(slot.marker, kNdClipRegionsBuilt);
  EXPECT_EQ(NdClipSlotOf(0).marker, 0);
  // The map arc is the polygon within the compass circle, in pixels of the
  // half-size surface.
  const auto px = [](int32_t x, int32_t y) { return gdi::POINT{x * kWidth / 1002, y * kHeight / 1336}; };
  // One point within both shapes and one outside each, which shows that the region is the
  // intersection and not just the circle or the polygon.
  const gdi::POINT inside = px(497, 500), outside_circle = px(70, 120), outside_polygon = px(497, 1000);
  EXPECT_TRUE(gdi::PtInRegion(slot.regions.ClipMapArc, inside.x, inside.y));
  EXPECT_FALSE(gdi::PtInRegion(slot.regions.ClipMapArc, outside_circle.x, outside_circle.y));
  EXPECT_FALSE(gdi::PtInRegion(slot.regions.ClipMapArc, outside_polygon.x, outside_polygon.y));

  FreeNdClipRegions(4);
  EXPECT_EQ(slot.marker, 0);
  EXPECT_EQ(slot.regions.ClipMapArc.value, 0u);
  EXPECT_TRUE(MatchesGolden("nd_arc_heading_355", Draw(), {0, 0.0})) << "rebuilt alike";
  EXPECT_EQ(slot.marker, kNdClipRegionsBuilt);
  (void)first;
}

// The dashed heading line shows for a limited number of pictures after the bug moves. Changing the
// surface's size must rebuild the clip regions and start that count again, although the bug has
// not moved.
TEST_F(NavFormatTest, AResizedSurfaceRebuildsItsSlotAndRestartsTheHeadingLines) {
  efis_->bugs.HDG_L_bug = 100;  // far from the heading: the line never grows
  Draw();
  efis_->bugs.HDG_L_bug = 5;
  // Draws one picture, which also advances the frame count, and returns how many 20-unit dashes
  // going up from x 497 it has in the line's colour.
  auto heading_dashes = [&] {
    gdi::CallRecorder recorder;
    surface_.graphics->AttachRecorder(&recorder);
    Draw();
    surface_.graphics->AttachRecorder(nullptr);
    int count = 0;
    for (const gdi::CallRecord* r : recorder.Of("DrawLine")) count += r->pen.colour == drawing_.ScaleColour(0x8BFDED) && r->arguments[0] == 497 && r->arguments[1] - r->arguments[3] == 20;
    return count;
  };
  // Fifty pictures show all 16 dashes and the 51st shows none, so an extra draw anywhere before
  // this loop's end would shift the count.
  for (int frame = 0; frame < 50; ++frame) ASSERT_EQ(heading_dashes(), 16) << frame;
  EXPECT_EQ(heading_dashes(), 0) << "50 frames after the bug stopped";

  // Copies the handle, because the slot's own handle is replaced by the rebuild.
  const gdi::HRGN before = NdClipSlotOf(4).regions.ClipMapArc;
  gdi::SIZE previous{};
  // One pixel narrower is enough: the slot remembers the extent it was built for, and any mismatch
  // makes it stale.
  gdi::SetViewportExtEx(surface_.memory_dc, kWidth - 1, kHeight, &previous);
  EXPECT_EQ(heading_dashes(), 16) << "the counter starts again with the new regions";
  EXPECT_NE(NdClipSlotOf(4).regions.ClipMapArc.value, before.value);
  EXPECT_EQ(NdClipSlotOf(4).built_extent.cx, kWidth - 1);
  gdi::SetViewportExtEx(surface_.memory_dc, previous.cx, previous.cy, nullptr);
}

// The weather alert's target text blinks on the frame clock, 17 ticks on and
// 17 off; the picture that toggles it still shows the old state.
TEST_F(NavFormatTest, TheTargetAlertBlinksOnTheFrameClock) {
  wxr_->TGT_ind = 1;
  Draw();  // no alert: the blink is off
  wxr_->WXA_requested = 1;
  Now() = 100000;
  EXPECT_FALSE(Shows("TGT")) << "turned on after this picture";
  EXPECT_EQ(NdSnap.WxTerrStatus, 4);
  EXPECT_TRUE(Shows("TGT"));
  Now() += 16;
  EXPECT_TRUE(Shows("TGT"));
  Now() += 1;
  EXPECT_TRUE(Shows("TGT")) << "turned off after this picture";
  EXPECT_FALSE(Shows("TGT"));
  wxr_->TGT_ind = 0;
  Now() += 17;
  EXPECT_FALSE(Shows("TGT")) << "no target indication";
}

// Draws through RenderEd directly, as Draw() always goes through RenderMfd1. The page must use MFD
// 1's settings but keep its clip regions in a slot of its own.
TEST_F(NavFormatTest, TheEngineDisplaysNavigationPageIsTheCaptainsInItsPlace) {
  PowerAll(6, 0, 0);
  // Gives the other side a different range, so the 40 checked below can only come from MFD 1's
  // record.
  efis_->MFD2_.range = 160;
  Table() = {};
  EXPECT_TRUE(DrawThrough(RenderEd, 0).width > 0);
  EXPECT_EQ(NdSnap.MfdRecord, &efis_->MFD1_);
  EXPECT_FLOAT_EQ(NdSnap.Range_nm, 40);
  EXPECT_EQ(NdClipSlotOf(kNdEngineDisplaySlot).marker, kNdClipRegionsBuilt) << "its own slot on the cockpit texture";
  EXPECT_EQ(NdClipSlotOf(0).marker, 0) << "MFD 1's slot is left alone";
  EXPECT_EQ(NdClipSlotOf(1).marker, 0);

  // MFD 1 and the engine display on the cockpit texture at different sizes:
  // neither picture rebuilds the other's regions.
  PowerAll(6, 6, 0);
  Table() = {};
  DrawThrough(RenderMfd1, 0);
  const gdi::HRGN mfd_arc = NdClipSlotOf(0).regions.ClipMapArc;
  gdi::SIZE previous{};
  // Only the engine display is drawn at the narrower size. With a shared slot, the change of size
  // there and back would rebuild the regions twice.
  gdi::SetViewportExtEx(surface_.memory_dc, kWidth - 1, kHeight, &previous);
  Table() = {};
  DrawThrough(RenderEd, 0);
  gdi::SetViewportExtEx(surface_.memory_dc, previous.cx, previous.cy, nullptr);
  Table() = {};
  // Drawn again at its first size: an unchanged handle shows that the engine display's picture
  // left this slot alone.
  DrawThrough(RenderMfd1, 0);
  EXPECT_EQ(NdClipSlotOf(0).regions.ClipMapArc.value, mfd_arc.value) << "MFD 1's regions kept";
  EXPECT_EQ(NdClipSlotOf(kNdEngineDisplaySlot).built_extent.cx, kWidth - 1);
}

}  // namespace

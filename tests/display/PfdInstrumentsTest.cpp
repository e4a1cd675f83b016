// The PFD's heading indicator with its navigation readouts, the deviation
// scales and the vertical speed indicator, drawn through the whole format:
// checked on the calls they make (shape, colour, place, transform) and on a
// few pixels of the picture.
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
#include "blocks/TCASSystemData.h"
#include "display/DisplayEntries.h"
#include "display/PfdFormat.h"
#include "display/PfdLook.h"
#include "display/PfdVerticalSpeed.h"
#include "framework/AtomicBytes.h"
#include "platform/graphics/CallRecorder.h"
#include "platform/graphics/GdiPlusGraphics.h"
#include "tests/display/DisplayPictureTest.h"

namespace {

// The fake display clock. SetUp starts it at 1000 and Draw moves it before each render, so
// whatever flashes with the tick comes out the same on each run.
uint32_t g_now = 0;
uint32_t TestClock() { return g_now; }

constexpr double kDegToRad = 0.017453292519943295;

// One call of a picture as the tests look at it.
struct Drawn {
  std::string operation;
  // For polygons and polylines this is the point count followed by x and y of each point; for
  // texts x and y come first; rectangles and ellipses have x, y, width and height.
  std::vector<double> arguments;
  double angle_dgr;  // of the world transform, clockwise on the screen
  double dx, dy;     // its translation
  uint32_t colour;   // pen or brush, scaled
  std::string text;
  gdi::RECT ink{};   // the device pixels it drew
};

// Fixture that owns one instance of each data block the PFD reads, points the display's global
// block pointers at them and renders PFD 1 into a surface. A test changes the blocks, calls Draw
// and then looks at the returned calls, at PfdSnapshotData or at the pixels left in picture_.
class PfdInstrumentsTest : public DisplayPictureTest {
 protected:
  // Half of the 1002 by 1336 units the surface is created with, so one picture pixel covers two
  // logical units each way; ColourAt does that conversion.
  static constexpr int32_t kWidth = 501;
  static constexpr int32_t kHeight = 668;

  PfdInstrumentsTest()
      : DisplayPictureTest(kWidth, kHeight),
        efis_(std::make_unique<EFISSystemData>()),
        air_(std::make_unique<AirdataSystemData>()),
        ahrs_(std::make_unique<AHRSSystemData>()),
        nav_(std::make_unique<NavSystemData>()),
        afcs_(std::make_unique<AFCSSystemData>()),
        fmc_(std::make_unique<FMCSystemData>()),
        fde_(std::make_unique<FDESystemData>()),
        stall_(std::make_unique<StallSystemData>()),
        tcas_(std::make_unique<TCASSystemData>()) {}

  // Global display state is put into a known condition before the surface is created: the blocks,
  // the snapshot, the message, the clock and the busy flag all outlive a single test, and
  // leftovers would change the next picture.
  void SetUp() override {
    FreeDisplayClipRegions();
    AttachDrawing();
    DisplayBlockPointers& blocks = DisplayBlocks();
    blocks.EFISdata_ = efis_.get();
    blocks.airData_ = air_.get();
    blocks.AHRS_ = ahrs_.get();
    blocks.Nav_ = nav_.get();
    blocks.AFCS_ = afcs_.get();
    blocks.FMC_ = fmc_.get();
    blocks.fdeData_ = fde_.get();
    blocks.Stall_ = stall_.get();
    blocks.TCAS_ = tcas_.get();
    PfdSnapshotData() = {};
    PfdMessage[0] = 0;
    g_now = 1000;
    SetDisplayTickSource(TestClock);
    StoreDisplayDrawBusy(0);
    ASSERT_TRUE(CreateDisplaySurface(&surface_, &element_, 1002, 1336));

    efis_->PFD1_.powered = 1;
    efis_->PFD1_.brightness = 222;  // x 1.15 on the popup: 255
    // The two PFDs start on different navigation sources. With the same source on both sides the
    // readouts turn yellow, which would upset the cyan expected by most colour checks here.
    efis_->PFD1_.formatFlags = 1;
    efis_->PFD1_.NAVSource = NavSystem_NAVSOURCE_NAV1;
    efis_->PFD2_.NAVSource = NavSystem_NAVSOURCE_NAV2;
    for (airdataDataADCType& adc : air_->ADC) {
      adc.outputs.IAS = 150;
      adc.outputs.altitude = 3000;
    }
    // Each AHRS unit gets the same valid flags, as SetHeading and SetVerticalSpeed also give each
    // unit the same value, so the picture does not depend on which unit feeds PFD 1.
    for (AHRSUnitType& unit : ahrs_->AHRS) {
      unit.outputs.att_Valid = 1;
      unit.outputs.hdg_Valid = 1;
      unit.outputs.vSpeed_Valid = 1;
    }
    SetHeading(90);
    // High enough to keep the localizer's excess deviation warning off, which is already absent at
    // about 1200 ft; a test that wants the warning lowers this itself.
    nav_->RadioAltimeters[0].altitude = 3000;
    tcas_->TCAS_mode = 2;
  }
  // The surface and the clip regions have to go before the count at the end, since graphics
  // objects they still held would be counted as leaked. The block pointers are cleared here
  // because the blocks themselves die with the fixture right afterwards.
  void TearDown() override {
    FreeDisplaySurface(&surface_);
    FreeDisplayClipRegions();
    DisplayBlocks() = {};
    SetDisplayTickSource(nullptr);
    // The pen width is a global too, so it goes back to 2 for the tests that follow.
    BasePenWidth = 2;
    EXPECT_EQ(gdi::LiveObjectCount(), objects_before_);
  }

  // Takes degrees and stores radians, as the AHRS output holds them.
  void SetHeading(double dgr) {
    for (AHRSUnitType& unit : ahrs_->AHRS) unit.outputs.MHDG_rad = dgr * kDegToRad;
  }
  // The source PFD 1 is set to in SetUp. It is a reference into the block, so a change shows in
  // the next Draw.
  NavSourceType& Nav1() { return nav_->NavSources[NavSystem_NAVSOURCE_NAV1]; }
  void SetVerticalSpeed(double fpm) {
    for (AHRSUnitType& unit : ahrs_->AHRS) unit.outputs.vSpeed = fpm;
  }

  // One picture of PFD 1 through the popup: the calls it made and the
  // picture the host shows. The clock moves on by a tick unless told.
  std::vector<Drawn> Draw(uint32_t tick = 0) {
    // Zero stands for "no tick given", so tick 0 itself cannot be asked for. A given tick also
    // becomes the base for later pictures: after Draw(2128) a plain Draw() runs at 2129.
    g_now = tick != 0 ? tick : g_now + 1;
    gdi::CallRecorder recorder;
    AtomicStore(surface_.shown, 1);
    surface_.graphics->AttachRecorder(&recorder);
    EXPECT_TRUE(RenderDisplaySurface(&surface_, RenderPfd1, kDisplayVariantPopupWindow));
    // The recorder is a local of this method, so the surface must let go of it before it goes out
    // of scope.
    surface_.graphics->AttachRecorder(nullptr);
    EXPECT_TRUE(CopyDisplaySurface(&surface_, &element_));
    picture_ = ElementPicture();
    std::vector<Drawn> calls;
    for (const gdi::CallRecord& r : recorder.records) {
      // The initialisers follow the order of Drawn's fields. The angle comes from the first row of
      // the matrix: a turn by 30 has cos 30 and sin 30 there, and atan2 gives 30 back. It lies
      // between -180 and 180. The brush colour is taken where the call had a brush, else the
      // pen's.
      Drawn d{r.operation, r.arguments, std::atan2(r.world[1], r.world[0]) / kDegToRad, r.world[4], r.world[5],
              r.has_brush ? r.brush_colour : r.pen.colour, r.has_text ? r.text.text : "", r.bounds};
      calls.push_back(std::move(d));
    }
    return calls;
  }
  // Recorded colours have already been through the brightness scaling, so an expected palette
  // colour has to pass through the same scaling before the two are compared.
  uint32_t Scaled(uint32_t rgb) const { return drawing_.ScaleColour(rgb); }

  // The polygons or polylines of a picture whose first point is given.
  static std::vector<Drawn> Shapes(const std::vector<Drawn>& calls, const std::string& operation, double x,
                                   double y, int count) {
    std::vector<Drawn> found;
    // The size test comes first because the next three operands index the arguments. Exact
    // comparison works because these outlines have whole-number corners that are recorded
    // untransformed.
    for (const Drawn& d : calls)
      if (d.operation == operation && d.arguments.size() >= 3 && d.arguments[0] == count && d.arguments[1] == x &&
          d.arguments[2] == y)
        found.push_back(d);
    return found;
  }
  // Endpoints are compared in drawing order, so a line drawn from the other end does not match.
  // The tolerance is there for needle ends that are computed from fractions such as 77/3.
  static std::vector<Drawn> Lines(const std::vector<Drawn>& calls, double x1, double y1, double x2, double y2) {
    std::vector<Drawn> found;
    for (const Drawn& d : calls)
      if (d.operation == "DrawLine" && d.arguments.size() == 4 && std::fabs(d.arguments[0] - x1) < 0.01 &&
          std::fabs(d.arguments[1] - y1) < 0.01 && std::fabs(d.arguments[2] - x2) < 0.01 &&
          std::fabs(d.arguments[3] - y2) < 0.01)
        found.push_back(d);
    return found;
  }
  // The whole string has to match, padding included: " 100" is not found by "100".
  static std::vector<Drawn> Texts(const std::vector<Drawn>& calls, const std::string& text) {
    std::vector<Drawn> found;
    for (const Drawn& d : calls)
      if (d.operation == "DrawString" && d.text == text) found.push_back(d);
    return found;
  }
  // The texts of a picture drawn at one height.
  static std::vector<Drawn> TextsAt(const std::vector<Drawn>& calls, const std::string& text, double y) {
    std::vector<Drawn> found;
    // The height tells apart equal strings in different places, such as the "12" of a DME distance
    // and the "12" of the heading card.
    for (const Drawn& d : Texts(calls, text))
      if (d.arguments[1] == y) found.push_back(d);
    return found;
  }
  // Brings an angle into -180 to 180, so that 240 and -120 compare as the same turn.
  static double Turn(double angle_dgr) { return std::remainder(angle_dgr, 360.0); }

  // Reads the picture of the latest Draw. Logical coordinates are scaled with integer division:
  // (415, 795) becomes pixel (207, 397) in the 501 by 668 picture. The three bytes are packed with
  // the first one on top, the layout Near compares channel by channel.
  uint32_t ColourAt(int32_t logical_x, int32_t logical_y) const {
    const uint8_t* p = picture_.At(logical_x * picture_.width / 1002, logical_y * picture_.height / 1336);
    return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
  }
  // How close a pixel of the picture is to a palette colour (RGB555 keeps
  // five bits a channel).
  static bool Near(uint32_t rgb, uint32_t palette) {
    // A five-bit channel moves in steps of 8, so a difference of up to 24 allows three steps.
    for (int shift : {0, 8, 16})
      if (std::abs(static_cast<int>((rgb >> shift) & 0xFF) - static_cast<int>((palette >> shift) & 0xFF)) > 24)
        return false;
    return true;
  }

  std::unique_ptr<EFISSystemData> efis_;
  std::unique_ptr<AirdataSystemData> air_;
  std::unique_ptr<AHRSSystemData> ahrs_;
  std::unique_ptr<NavSystemData> nav_;
  std::unique_ptr<AFCSSystemData> afcs_;
  std::unique_ptr<FMCSystemData> fmc_;
  std::unique_ptr<FDESystemData> fde_;
  std::unique_ptr<StallSystemData> stall_;
  std::unique_ptr<TCASSystemData> tcas_;
  // Overwritten by each Draw, so pixel checks must come before the next picture is drawn.
  RgbPicture picture_;
};

// --- heading indicator ---------------------------------------------------

TEST_F(PfdInstrumentsTest, TheCardAndTheHeadingReferencedSymbolsTurnAgainstTheHeading) {
  // With heading 90 a symbol for direction d stands at d - 90: the bug for 120 at 30, the course
  // 60 at -30. The drift pointer is the exception and shows its own angle.
  efis_->bugs.HDG_L_bug = 120;
  Nav1().selected_course = 60;
  Nav1().needle_avail = 1;
  Nav1().needle = 0.5;
  Nav1().to_from = 1;
  fmc_->FMC[0].sensorData.GPS_.powered = 1;
  fmc_->FMC[0].sensorData.GPS_.available = 1;
  fde_->flightInstrumentData.WDA_rad = -7 * kDegToRad;
  const std::vector<Drawn> calls = Draw();

  // Heading 090: the card's labels turned 90 degrees to the left.
  EXPECT_NEAR(Turn(Texts(calls, "12").at(0).angle_dgr), 30, 0.01);
  // The label for 330 lands at 330 - 90 = 240, which Turn brings to -120.
  EXPECT_NEAR(Turn(Texts(calls, "33").at(0).angle_dgr), -120, 0.01);
  const std::vector<Drawn> bug = Shapes(calls, "FillPolygon", 415, 808, 8);
  ASSERT_EQ(bug.size(), 1u);
  EXPECT_NEAR(bug[0].angle_dgr, 30, 0.01);
  EXPECT_EQ(bug[0].colour, Scaled(kPfdCyan));
  const std::vector<Drawn> drift = Shapes(calls, "FillPolygon", 406, 809, 4);
  ASSERT_EQ(drift.size(), 1u) << "a started GPS shows the drift pointer";
  EXPECT_NEAR(drift[0].angle_dgr, -7, 0.01) << "the drift angle itself, not heading-compensated";
  EXPECT_EQ(drift[0].colour, Scaled(kPfdMagenta));

  const std::vector<Drawn> head = Shapes(calls, "DrawLines", 415, 834, 8);
  ASSERT_EQ(head.size(), 1u);
  EXPECT_NEAR(head[0].angle_dgr, -30, 0.01);
  EXPECT_EQ(head[0].colour, Scaled(kPfdCyan));
  ASSERT_EQ(Shapes(calls, "DrawLines", 415, 980, 4).size(), 1u) << "the TO arrow";
  EXPECT_TRUE(Shapes(calls, "DrawLines", 415, 1010, 4).empty());
  // The bar moves 60 units across the course line: turned by -30 about the
  // centre after the shift, its translation is the turned shift.
  const std::vector<Drawn> bar = Shapes(calls, "DrawLines", 405, 973, 7);
  ASSERT_EQ(bar.size(), 1u);
  EXPECT_NEAR(bar[0].angle_dgr, -30, 0.01);
  // Turning by t about (415, 1056) after a shift of 60 along x gives the translation (60c - 415c +
  // 1056s + 415, 60s - 415s - 1056c + 1056). For -30 degrees that is about (-420.4, 319.0). The 60
  // is the needle's 0.5 at 120 units for a full needle.
  const double c = std::cos(-30 * kDegToRad), s = std::sin(-30 * kDegToRad);
  EXPECT_NEAR(bar[0].dx, 60 * c - 415 * c + 1056 * s + 415, 0.05);
  EXPECT_NEAR(bar[0].dy, 60 * s - 415 * s - 1056 * c + 1056, 0.05);

  // The picture: the white lubber triangle above the card and the card's
  // 10-degree tick under it.
  EXPECT_TRUE(Near(ColourAt(415, 795), kPfdWhite));
  EXPECT_TRUE(Near(ColourAt(415, 830), kPfdWhite));

  SetHeading(0);  // arrives as 360: the same card as 000
  const std::vector<Drawn> north = Draw();
  EXPECT_FLOAT_EQ(PfdSnapshotData().MagHeading_dgr, 360);
  EXPECT_NEAR(Turn(Texts(north, "12").at(0).angle_dgr), 120, 0.01);
  fmc_->FMC[0].sensorData.GPS_.available = 0;
  EXPECT_TRUE(Shapes(Draw(), "FillPolygon", 406, 809, 4).empty()) << "no drift without a started IRS or GPS";
}

// Each row sets availability, TO/FROM and heading validity anew, so the rows do not depend on
// their order. Without a deviation the cross replaces both the bar and the arrow, even where the
// TO flag is set.
TEST_F(PfdInstrumentsTest, TheDeviationShowsItsArrowItsBarOrTheRedCross) {
  Nav1().selected_course = 90;  // along the heading: nothing turned
  const struct {
    uint8_t needle_avail, to_from, heading_valid;
    size_t to_arrows, from_arrows, bars, red_lines;
    const char* note;
  } kRows[] = {
      {1, 0, 1, 0, 0, 1, 0, "neither TO nor FROM: the bar alone"},
      {1, 2, 1, 0, 1, 1, 0, "FROM"},
      {0, 1, 1, 0, 0, 0, 2, "no deviation: the flat red cross"},
      {1, 1, 0, 1, 0, 1, 0, "heading failed: the arrow filled, the bar unturned"},
      {0, 1, 0, 0, 0, 0, 2, "heading failed without deviation"},
  };
  // At 120 units for a full needle this puts the bar 30 units to the left, the shift the rows with
  // a bar check.
  Nav1().needle = -0.25;
  for (const auto& row : kRows) {
    Nav1().needle_avail = row.needle_avail;
    Nav1().to_from = row.to_from;
    for (AHRSUnitType& unit : ahrs_->AHRS) unit.outputs.hdg_Valid = row.heading_valid;
    const std::vector<Drawn> calls = Draw();
    // The arrow keeps its corners in both cases; only the call differs, an outline with a heading
    // and a filled polygon without one.
    const char* arrow_operation = row.heading_valid ? "DrawLines" : "FillPolygon";
    EXPECT_EQ(Shapes(calls, arrow_operation, 415, 980, 4).size(), row.to_arrows) << row.note;
    EXPECT_EQ(Shapes(calls, arrow_operation, 415, 1010, 4).size(), row.from_arrows) << row.note;
    const std::vector<Drawn> bars = Shapes(calls, "DrawLines", 405, 973, 7);
    ASSERT_EQ(bars.size(), row.bars) << row.note;
    if (!bars.empty()) {
      EXPECT_NEAR(bars[0].angle_dgr, 0, 0.01) << row.note;
      EXPECT_NEAR(bars[0].dx, -30, 0.01) << row.note;
    }
    // The cross is two separate diagonals, so a complete one counts 2.
    const size_t red = Lines(calls, 285, 1041, 545, 1071).size() + Lines(calls, 285, 1071, 545, 1041).size();
    EXPECT_EQ(red, row.red_lines) << row.note;
    EXPECT_EQ(Texts(calls, "HDG").size(), row.heading_valid ? 1u : 2u) << "the readout's label, then the failure: " << row.note;
    EXPECT_EQ(Texts(calls, "FAIL").size(), row.heading_valid ? 0u : 1u) << row.note;
    EXPECT_EQ(Texts(calls, "33").empty(), row.heading_valid == 0) << "the card: " << row.note;
  }
}

TEST_F(PfdInstrumentsTest, TheBearingPointersAndTheSlavingIndicator) {
  efis_->PFD1_.brg1Source = NavSystem_NAVSOURCE_ADF1;
  efis_->PFD1_.brg2Source = NavSystem_NAVSOURCE_NAV2;
  nav_->NavSources[NavSystem_NAVSOURCE_ADF1].pointer_valid = 1;
  nav_->NavSources[NavSystem_NAVSOURCE_ADF1].pointer_filtered = 40;
  // Only the angle is set here; pointer_valid stays 0, so the pointer must be missing although its
  // legend is drawn.
  nav_->NavSources[NavSystem_NAVSOURCE_NAV2].pointer_filtered = -100;
  ahrs_->AHRS[0].headingStep = 126;
  std::vector<Drawn> calls = Draw();
  const std::vector<Drawn> brg1 = Lines(calls, 415, 920, 415, 839);
  ASSERT_EQ(brg1.size(), 1u);
  // The filtered bearing is used as it stands: 40 is drawn at 40 although the heading is 90, so it
  // is already relative to the nose.
  EXPECT_NEAR(brg1[0].angle_dgr, 40, 0.01);
  EXPECT_TRUE(Shapes(calls, "DrawLines", 415, 839, 10).empty()) << "bearing 2 is not valid";
  EXPECT_EQ(Texts(calls, "ADF1").size(), 1u);
  EXPECT_EQ(Texts(calls, "VOR2").size(), 1u) << "the legend follows the source, not its validity";
  ASSERT_EQ(Lines(calls, 638, 1276, 638, 1305).size(), 1u) << "slaving error +1";

  nav_->NavSources[NavSystem_NAVSOURCE_NAV2].pointer_valid = 1;
  efis_->PFD1_.brg1Source = 5;  // DME1 has no bearing name: no legend
  // The sign picks the side. The mark for 126 is at x 638 and the one for -126 at x 558, each 40
  // units from the middle at 598.
  ahrs_->AHRS[0].headingStep = -126;
  calls = Draw();
  const std::vector<Drawn> brg2 = Shapes(calls, "DrawLines", 415, 839, 10);
  ASSERT_EQ(brg2.size(), 1u);
  EXPECT_NEAR(brg2[0].angle_dgr, -100, 0.01);
  EXPECT_EQ(brg2[0].colour, Scaled(kPfdGreen));
  EXPECT_TRUE(Shapes(calls, "DrawLines", 869, 1232, 10).size() == 1) << "bearing 2's legend symbol";
  EXPECT_TRUE(Texts(calls, "ADF1").empty());
  EXPECT_EQ(Lines(calls, 558, 1276, 558, 1305).size(), 1u) << "slaving error -1";

  ahrs_->AHRS[0].DG_mode = 1;
  calls = Draw();
  EXPECT_TRUE(Lines(calls, 570, 1291, 586, 1291).empty()) << "no slaving indicator in DG mode";
  ahrs_->AHRS[0].DG_mode = 0;
  for (AHRSUnitType& unit : ahrs_->AHRS) unit.outputs.hdg_Valid = 0;
  EXPECT_TRUE(Lines(Draw(), 570, 1291, 586, 1291).empty()) << "nor without a heading";
}

// --- navigation readouts -------------------------------------------------

TEST_F(PfdInstrumentsTest, TheSelectedHeadingAndCourseReadWholeDegreesFrom001To360) {
  const struct {
    int32_t bug;
    double course;
    const char* bug_text;
    const char* course_text;
  } kRows[] = {{0, 360, "360", "360"}, {361, 0.5, "001", "360"}, {-5, 359.9, "355", "359"}, {-400, 12.7, "-40", "012"}};
  for (const auto& row : kRows) {
    efis_->bugs.HDG_L_bug = row.bug;
    Nav1().selected_course = row.course;
    const std::vector<Drawn> calls = Draw();
    const std::vector<Drawn> bug = Texts(calls, row.bug_text);
    ASSERT_FALSE(bug.empty()) << row.bug;
    EXPECT_EQ(bug[0].colour, Scaled(kPfdCyan));
    EXPECT_FALSE(Texts(calls, row.course_text).empty()) << row.course;
  }
  // The expected text is 1,000,000 - 360, which fits a value held at a million and then reduced by
  // the single turn.
  efis_->bugs.HDG_L_bug = INT32_MAX;
  EXPECT_FALSE(Texts(Draw(), "999640").empty()) << "a value far out is held, not converted past an int";
}

// The distance's whole part, point and tenths digit are placed apart: only
// with the strings' padding does the tenths digit clear the point.
TEST_F(PfdInstrumentsTest, TheDmeDistanceReadsWithItsPoint) {
  Nav1().dme_valid = 1;
  Nav1().dme_distance = 12.34;
  const std::vector<Drawn> calls = Draw();
  const std::vector<Drawn> whole = TextsAt(calls, "12", 980), point = TextsAt(calls, ".", 980),
                           tenths = TextsAt(calls, "3", 982);
  ASSERT_EQ(whole.size(), 1u);
  ASSERT_EQ(point.size(), 1u);
  ASSERT_EQ(tenths.size(), 1u);
  // The inks are device pixels, and one pixel of overlap is tolerated between neighbouring parts.
  EXPECT_LE(whole[0].ink.right, point[0].ink.left + 1) << "12 then the point";
  EXPECT_LE(point[0].ink.right, tenths[0].ink.left + 1) << "the point then 3, not 123";
  // An empty ink rectangle could satisfy the comparisons above, so the digit must also have some
  // width.
  EXPECT_LT(tenths[0].ink.left, tenths[0].ink.right);
}

TEST_F(PfdInstrumentsTest, TheNavSourceReadoutsTakeTheirColourFromTheSource) {
  Nav1().freq_value = 110.3;
  Nav1().dme_valid = 1;
  Nav1().dme_distance = 99.96;
  Nav1().dme_hold = 1;
  // The label reads ILS1 with only the frequency set, no type flag, and the frequency is written
  // with two decimals.
  std::vector<Drawn> calls = Draw();
  ASSERT_FALSE(TextsAt(calls, "ILS1", 888).empty());
  ASSERT_FALSE(TextsAt(calls, "110.30", 937).empty());
  EXPECT_EQ(TextsAt(calls, "ILS1", 888)[0].colour, Scaled(kPfdCyan));
  // 99.96 NM rounds up to 100, which reads in whole miles beside the hold mark.
  EXPECT_EQ(TextsAt(calls, " 100", 980).size(), 1u);
  EXPECT_TRUE(TextsAt(calls, ".", 980).empty());
  EXPECT_EQ(TextsAt(calls, "H", 984).at(0).colour, Scaled(kPfdAmber)) << "DME hold";
  EXPECT_TRUE(TextsAt(calls, "---", 980).empty());

  // Distances below 100 are split into whole part, point and tenth; from 100 on there is one
  // padded whole number with its fraction cut off, so 150.7 reads 150. The choice is made on the
  // value rounded to tenths: 99.94 stays 99.9 while 99.96 would be 100.0 and so changes form. Rows
  // without a tenths digit leave tenth_y at 0, which is then not read.
  const struct {
    double distance;
    uint8_t valid;
    std::vector<std::string> shown;
    double tenth_y;
  } kDistances[] = {{12.34, 1, {"12", ".", "3"}, 982}, {0.04, 1, {"0", ".", "0"}, 982}, {150.7, 1, {" 150"}, 0},
                    {99.94, 1, {"99", ".", "9"}, 982}, {99.96, 1, {" 100"}, 0}, {99.99, 1, {" 100"}, 0},
                    {5, 0, {"---"}, 0}};
  for (const auto& row : kDistances) {
    Nav1().dme_distance = row.distance;
    Nav1().dme_valid = row.valid;
    calls = Draw();
    for (size_t i = 0; i < row.shown.size(); ++i) {
      // The third string is the tenths digit, which stands two units lower than the whole part and
      // the point.
      const double y = i == 2 ? row.tenth_y : 980;
      EXPECT_EQ(TextsAt(calls, row.shown[i], y).size(), 1u) << row.distance << " " << row.shown[i];
    }
  }

  // The DME readouts below the instrument read the same way.
  NavSourceType& dme1 = nav_->NavSources[NavSystem_NAVSOURCE_DME1];
  dme1.dme_valid = 1;
  dme1.dme_hold = 1;
  dme1.dme_distance = 99.97;
  calls = Draw();
  EXPECT_EQ(TextsAt(calls, " 100", 1284).size(), 1u) << "DME1";
  EXPECT_TRUE(TextsAt(calls, ".", 1284).empty()) << "DME1";
  EXPECT_EQ(TextsAt(calls, "H", 1286).size(), 1u) << "DME1 hold";

  efis_->PFD2_.NAVSource = NavSystem_NAVSOURCE_NAV1;  // both PFDs on NAV 1
  calls = Draw();
  EXPECT_EQ(Texts(calls, "ILS1").at(0).colour, Scaled(kPfdYellow));
  EXPECT_EQ(Texts(calls, "110.30").at(0).colour, Scaled(kPfdYellow));

  // An FMS source: its waypoint in place of the frequency, and the RNAV
  // phase; yellow still wins while both sides show it.
  efis_->PFD1_.NAVSource = 7;
  // The other side needs a different source here, otherwise yellow would hide the magenta that
  // marks the FMS.
  efis_->PFD2_.NAVSource = 8;
  NavSourceType& fms = nav_->NavSources[7];
  std::memcpy(fms.ident, "ABCDEF", 6);  // no terminator: cut at the field's end
  fms.navsource_type = 0x80;
  fmc_->FMC[0].interfce.annunciators = 0x10;
  calls = Draw();
  ASSERT_FALSE(Texts(calls, "ABCDEF").empty());
  EXPECT_EQ(Texts(calls, "ABCDEF")[0].colour, Scaled(kPfdMagenta));
  EXPECT_EQ(Texts(calls, "FMS1").at(0).colour, Scaled(kPfdMagenta));
  EXPECT_EQ(Texts(calls, "APPR").at(0).colour, Scaled(kPfdGreen));
  EXPECT_TRUE(Texts(calls, "TERM").empty());
  EXPECT_EQ(Shapes(calls, "DrawLines", 415, 834, 8).at(0).colour, Scaled(kPfdMagenta)) << "the FMS course pointer";
}

// --- deviation scales ----------------------------------------------------

TEST_F(PfdInstrumentsTest, TheGlideslopePointerMovesThenPinsAndHalvesOffTheScale) {
  Nav1().freq_value = 110.3;
  Nav1().gs_avail = 1;
  // The count is the number of recorded points: 5 for the whole diamond, 4 for a half.
  const struct {
    double needle;
    float stored;
    double dy;
    double first_x, first_y;
    int count;
  } kRows[] = {{0.5, 0.5f, 70, -17, 0, 5},   {1.2, 1.2f, 160, -17, 0, 5},   {1.3, 1.25f, 160, -17, 0, 4},
               {-1.3, -1.25f, -160, -17, 0, 4}, {-0.25, -0.25f, -35, -17, 0, 5}};
  for (const auto& row : kRows) {
    Nav1().gs_needle = row.needle;
    const std::vector<Drawn> calls = Draw();
    EXPECT_FLOAT_EQ(PfdSnapshotData().GsNeedle, row.stored) << row.needle;
    const std::vector<Drawn> pointer = Shapes(calls, "FillPolygon", row.first_x, row.first_y, row.count);
    ASSERT_EQ(pointer.size(), 1u) << row.needle;
    EXPECT_NEAR(pointer[0].dy, 475 + row.dy, 0.01) << row.needle;
    EXPECT_EQ(pointer[0].colour, Scaled(kPfdCyan));
    if (row.count == 4) {  // the half towards the glideslope
      // Both halves start at the corner (-17, 0), so only the second point tells them apart. Index
      // 3 is its x, after the count and the first point: 17 for the half shown below the centre, 0
      // for the one above.
      EXPECT_EQ(pointer[0].arguments[3], row.needle > 0 ? 17 : 0) << row.needle;
    }
  }
  Nav1().gs_needle = 0.5;
  const std::vector<Drawn> calls = Draw();
  EXPECT_EQ(Texts(calls, "G").at(0).colour, Scaled(kPfdCyan));
  // The needle of 0.5 puts the diamond's centre at 475 + 70 = 545, on the scale's middle line at x
  // 691.
  EXPECT_TRUE(Near(ColourAt(691, 545), kPfdCyan)) << "the diamond in the picture";
  EXPECT_TRUE(Lines(calls, 672, 332, 710, 618).empty());

  Nav1().gs_avail = 0;  // an ILS without its glideslope: the scale under a red cross
  const std::vector<Drawn> crossed = Draw();
  EXPECT_FALSE(Texts(crossed, "G").empty());
  EXPECT_EQ(Lines(crossed, 672, 332, 710, 618).size(), 1u);
  EXPECT_EQ(Lines(crossed, 710, 332, 672, 618).size(), 1u);
  EXPECT_TRUE(Shapes(crossed, "FillPolygon", -17, 0, 5).empty());
}

TEST_F(PfdInstrumentsTest, AnFmsSourceShowsTheVerticalPathScale) {
  efis_->PFD1_.NAVSource = 7;
  NavSourceType& fms = nav_->NavSources[7];
  fms.navsource_type = 0x80;
  fms.gs_avail = 1;
  // The same 140 units to a full needle apply as on the glideslope, so the bar stands 70 above the
  // centre.
  fms.gs_needle = -0.5;
  const std::vector<Drawn> calls = Draw();
  EXPECT_TRUE(Texts(calls, "G").empty());
  EXPECT_EQ(Texts(calls, "V").at(0).colour, Scaled(kPfdMagenta));
  const std::vector<Drawn> bar = Shapes(calls, "FillPolygon", -23, -7, 5);
  ASSERT_EQ(bar.size(), 1u);
  EXPECT_NEAR(bar[0].dy, 475 - 70, 0.01);
  EXPECT_EQ(Lines(calls, 682, 335, 700, 335).size(), 1u) << "lines in place of the dots";
  for (const Drawn& d : calls)
    EXPECT_FALSE(d.operation == "DrawEllipse" && d.arguments[0] == 682) << "no dots";
}

// The warning needs a needle beyond 0.5, a radio altitude between the two heights tried as limits,
// and the flash in its on phase. The scale then turns yellow and the message appears together with
// it.
TEST_F(PfdInstrumentsTest, ALocalizerFarOffCloseToTheGroundFlashesYellowWithItsMessage) {
  Nav1().navsource_type = 0x10 | 0x20;
  Nav1().freq_value = 110.3;
  Nav1().needle_avail = 1;
  // Bit 4 of the tick is set when tick / 16 is odd: 2000 / 16 = 125 is on, 2016 / 16 = 126 is off.
  // The last three rows also fall in an on phase (129, 131, 133), so what keeps them from turning
  // yellow is the needle or the height and not the clock.
  const struct {
    double needle, radio_ft;
    uint32_t tick;
    bool is_yellow;
    const char* note;
  } kRows[] = {
      {0.6, 100, 2000, true, "0.6 at 100 ft in the flash's on phase (bit 4 of the tick set)"},
      {0.6, 100, 2016, false, "and white and cyan in its off phase"},
      {-0.6, 100, 2032, true, "either side"},
      {0.3, 100, 2064, false, "within 0.5"},
      {0.6, 1200, 2096, false, "at 1200 ft"},
      {0.6, 45, 2128, false, "at 45 ft"},
  };
  for (const auto& row : kRows) {
    Nav1().needle = row.needle;
    // The altitude lies just under the row's number, so the rows named 1200 and 45 ft are tested
    // at 1199.999 and 44.999.
    nav_->RadioAltimeters[0].altitude = row.radio_ft - 0.001;
    const std::vector<Drawn> calls = Draw(row.tick);
    const uint32_t fill = row.is_yellow ? kPfdYellow : kPfdCyan;
    bool has_dot = false;
    for (const Drawn& d : calls)
      if (d.operation == "DrawEllipse" && d.arguments == std::vector<double>{325, 740, 16, 16}) {
        has_dot = true;
        EXPECT_EQ(d.colour, Scaled(row.is_yellow ? kPfdYellow : kPfdWhite)) << row.note;
      }
    // Without this the colour check would pass unnoticed if no dot had been drawn.
    EXPECT_TRUE(has_dot) << row.note;
    // Beyond a sixth of the needle: the half diamond, pinned at 117.
    const bool is_right = row.needle > 0;
    const std::vector<Drawn> half = Shapes(calls, "FillPolygon", is_right ? 0 : -26, is_right ? -18 : 0, 4);
    ASSERT_EQ(half.size(), 1u) << row.note;
    EXPECT_EQ(half[0].colour, Scaled(fill)) << row.note;
    // The pointer moves 702 units for a full needle but stops at 117, a sixth of that: 0.6 would
    // be 421 and 0.3 would be 211, so both end at 417 + 117 = 534.
    EXPECT_NEAR(half[0].dx, 417 + std::clamp(row.needle * 702, -117.0, 117.0), 0.01) << row.note;
    EXPECT_EQ(Texts(calls, "LOC EXCESS DEV").size(), row.is_yellow ? 1u : 0u) << row.note;
  }

  Nav1().needle = 0.1;
  nav_->RadioAltimeters[0].altitude = 100;
  Nav1().needle_avail = 0;
  std::vector<Drawn> calls = Draw();
  EXPECT_EQ(Lines(calls, 325, 733, 509, 763).size(), 1u) << "no deviation: the red cross";
  Nav1().needle_avail = 1;
  // 0.1 * 702 = 70, so the diamond's centre is near x 487, inside the limit; the pixel checked
  // below at x 490 lies within it.
  Nav1().needle = 0.1;
  calls = Draw();
  EXPECT_EQ(Shapes(calls, "FillPolygon", -26, 0, 5).size(), 1u) << "within a sixth: the whole diamond";
  EXPECT_TRUE(Near(ColourAt(490, 749), kPfdCyan));

  Nav1().navsource_type = 0x01;  // a VOR: no lateral scale at all
  // On a localizer this same setting draws the red cross, so its absence below shows that the
  // whole scale is gone and not merely its pointer.
  Nav1().needle_avail = 0;
  calls = Draw();
  EXPECT_TRUE(Lines(calls, 325, 733, 509, 763).empty());
  for (const Drawn& d : calls) EXPECT_FALSE(d.operation == "DrawEllipse" && d.arguments[1] == 740);
}

// --- vertical speed indicator --------------------------------------------

TEST(VerticalSpeedScale, TheCurveIsLinearBetweenItsPointsAndFlatBeyond) {
  // The points fit 250 fpm a unit up to 1000, then 500 fpm a unit up to 2000 (6 units), then 1000
  // fpm a unit up to 5000 (9 units). So 2500 gives 6 + 0.5. Negative values and NaN give 0: the
  // function takes a magnitude, and the sign has to be handled by its caller.
  const struct {
    double fpm;
    float units;
  } kRows[] = {{0, 0}, {250, 1}, {1000, 4}, {1250, 4.5f}, {2500, 6.5f}, {4200, 8.2f}, {4950, 8.95f}, {5000, 9},
               {12000, 9}, {-1, 0}, {std::nan(""), 0}};
  for (const auto& row : kRows) EXPECT_NEAR(VerticalSpeedScaleUnits(row.fpm), row.units, 1e-5) << row.fpm;
}

TEST_F(PfdInstrumentsTest, ThePointerAndReadoutFollowTheVerticalSpeed) {
  // Height of one scale unit in logical units, about 25.67; the indicator's zero line is at y 464.
  constexpr double kUnit = 77.0 / 3;
  // The pointer stops at 8.95 units, which is 4950 fpm, while the readout goes on to 9.9. The
  // readout cuts to tenths of a thousand, so 250 reads 0.2, and disappears at 50, which would read
  // 0.0. It has no minus sign; a descent is told by its lower place, 697 instead of 183.
  const struct {
    double fpm;
    double units;  // of the pointer, signed
    const char* readout;
    double readout_y;
  } kRows[] = {
      {250, 1, "0.2", 183},      {6000, 8.95, "6.0", 183}, {50, 0.2, nullptr, 0}, {100, 0.4, "0.1", 183},
      {-100, -0.4, "0.1", 697},  {12000, 8.95, "9.9", 183}, {0, 0, nullptr, 0},  {-3000, -7, "3.0", 697},
  };
  for (const auto& row : kRows) {
    SetVerticalSpeed(row.fpm);
    const std::vector<Drawn> calls = Draw();
    const double p = row.units * kUnit;
    // At its right end the needle has only 168/215 of its height, so it slants towards the zero
    // line. For 250 fpm it runs from y 438.3 to about 443.9.
    const std::vector<Drawn> needle = Lines(calls, 950, 464 - p, 1001, 464 - p * 168 / 215);
    ASSERT_EQ(needle.size(), p == 0 ? 2u : 1u) << row.fpm << " (at 0 the needle lies on the zero line)";
    EXPECT_EQ(needle[0].colour, Scaled(kPfdWhite));
    // The factor is the needle's height where it crosses x 980: 1 - (47/215) * (30/51) = 0.8714.
    // The vertical line runs from there to one unit short of the zero line, on the side the needle
    // is on.
    EXPECT_EQ(Lines(calls, 980, 464 - p * 0.8714090287277702, 980, row.fpm > 0 ? 463 : 465).size(), 1u) << row.fpm;
    int readouts = 0;
    for (const char* text : {"0.1", "0.2", "3.0", "6.0", "9.9"}) {
      for (const Drawn& d : Texts(calls, text)) {
        if (d.arguments[0] < 930 || d.arguments[0] > 940) continue;  // other elements' texts
        ++readouts;
        // A row without a readout holds a null pointer, which never equals a text, so a stray
        // readout fails here as well as in the count.
        EXPECT_STREQ(text, row.readout) << row.fpm;
        EXPECT_EQ(d.arguments[1], row.readout_y) << row.fpm;
      }
    }
    EXPECT_EQ(readouts, row.readout ? 1 : 0) << row.fpm;
  }
  EXPECT_TRUE(Near(ColourAt(985, 300), kPfdGrey)) << "the scale's background";
}

TEST_F(PfdInstrumentsTest, AResolutionAdvisoryPaintsItsBandAndTurnsThePointerRed) {
  for (int k = 0; k < 20; ++k) tcas_->tcasVSColors[k] = k < 10 ? 2 : 1;  // descend: red, climb: green
  SetVerticalSpeed(-1200);  // row 7, red
  std::vector<Drawn> calls = Draw();
  int bands = 0;
  // Each matching call adds one, as the condition converts to 0 or 1.
  for (const Drawn& d : calls) bands += d.operation == "FillRectangle" && d.arguments[0] == 951;
  EXPECT_EQ(bands, 0) << "no band without a resolution advisory";
  tcas_->TCAS_advisory_state = 2;
  calls = Draw();
  std::vector<Drawn> band;
  for (const Drawn& d : calls)
    if (d.operation == "FillRectangle" && std::fabs(d.arguments[0] - 951) < 0.01) band.push_back(d);
  ASSERT_EQ(band.size(), 20u);
  // The colour bytes run from the bottom of the scale up, 500 fpm each, while the segments are
  // drawn from the top down. The top segment covers 9 to 8.5 units and is therefore half a unit
  // high.
  EXPECT_NEAR(band[0].arguments[1], 464 - 9 * 77.0 / 3, 0.01) << "segment 0: +5000 down to +4500";
  EXPECT_NEAR(band[0].arguments[3], 0.5 * 77.0 / 3, 0.01);
  EXPECT_EQ(band[0].colour, Scaled(kPfdGreen)) << "segment 0 is colour byte 19";
  EXPECT_EQ(band[19].colour, Scaled(kPfdRed));
  EXPECT_TRUE(Near(ColourAt(957, 560), kPfdRed)) << "the red band in the picture";
  EXPECT_TRUE(Near(ColourAt(957, 380), kPfdGreen));
  // 1200 fpm is 4 units for the first 1000 and 200 / 500 = 0.4 more, negative for a descent. Its
  // colour row is (-1200 + 5000) / 500 = 7.6, cut to 7.
  const double p = -(4 + 0.4) * 77.0 / 3;
  ASSERT_EQ(Lines(calls, 950, 464 - p, 1001, 464 - p * 168 / 215).size(), 1u);
  EXPECT_EQ(Lines(calls, 950, 464 - p, 1001, 464 - p * 168 / 215)[0].colour, Scaled(kPfdRed));
  EXPECT_EQ(Texts(calls, "1.2").at(0).colour, Scaled(kPfdRed));

  // Only the top byte changes to red, its neighbours stay green, so a red needle proves that 7000
  // fpm picks row 19: (4950 + 5000) / 500 = 19.9. A hold at 5000 would come to 20, past the last
  // byte.
  tcas_->tcasVSColors[19] = 2;
  SetVerticalSpeed(7000);  // held to +4950: the top row
  calls = Draw();
  const double top = 8.95 * 77.0 / 3;
  EXPECT_EQ(Lines(calls, 950, 464 - top, 1001, 464 - top * 168 / 215).at(0).colour, Scaled(kPfdRed));
  EXPECT_EQ(Texts(calls, "7.0").at(0).colour, Scaled(kPfdRed));
}

// A highlighted mode's box stops above the armed modes' line, so that the
// armed "ALT SEL" below it is drawn whole.
TEST_F(PfdInstrumentsTest, AHighlightedModesBoxLeavesTheArmedLineBelowWhole) {
  FGMType& fgm = afcs_->FGM[0];
  fgm.valid = 1;
  fgm.current_vert_mode = 2;  // ALT
  fgm.vert_mode_highlight = 1;
  fgm.ALTSEL_armed = 1;
  const std::vector<Drawn> calls = Draw();
  std::vector<Drawn> boxes;
  // The box is recognised by its top at y 4, the height at which the mode's text is drawn too.
  for (const Drawn& d : calls)
    if (d.operation == "FillRectangle" && d.arguments.size() == 4 && d.arguments[1] == 4) boxes.push_back(d);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].colour, Scaled(kPfdGreen));
  const std::vector<Drawn> mode = TextsAt(calls, "ALT", 4), armed = TextsAt(calls, "ALT SEL", 50);
  ASSERT_EQ(mode.size(), 1u);
  ASSERT_EQ(armed.size(), 1u);
  EXPECT_LE(boxes[0].ink.bottom, armed[0].ink.top) << "the box reaches into ALT SEL";
  EXPECT_LE(mode[0].ink.bottom, boxes[0].ink.bottom) << "the mode's text stands in its box";
  EXPECT_LE(boxes[0].ink.left, mode[0].ink.left);
  EXPECT_GE(boxes[0].ink.right, mode[0].ink.right);
}

TEST_F(PfdInstrumentsTest, TheSelectedVerticalSpeedBugStaysOnTheScale) {
  FGMType& fgm = afcs_->FGM[0];
  fgm.current_vert_mode = 3;
  // The bug sits at 464 minus the scale units times 77/3: 4000 fpm is 8 units, so 258.667, and
  // -1000 is 4 units down, 566.667. Beyond the scale's range it is hidden, not pinned. INT32_MIN
  // is tried because its magnitude does not fit an int32_t.
  const struct {
    int32_t target;
    bool is_shown;
    double y;
  } kRows[] = {{4000, true, 258.667}, {4200, false, 0}, {-1000, true, 566.667}, {-4200, false, 0},
               {INT32_MIN, false, 0}, {0, true, 464}};
  for (const auto& row : kRows) {
    fgm.current_vertcmd_vspeed = row.target;
    // The outline keeps its corners, and the vertical speed appears only in the translation, so dy
    // is the bug's place.
    const std::vector<Drawn> bug = Shapes(Draw(), "FillPolygon", 947, -24, 7);
    ASSERT_EQ(bug.size(), row.is_shown ? 1u : 0u) << row.target;
    if (row.is_shown) {
      EXPECT_NEAR(bug[0].dy, row.y, 0.01) << row.target;
      EXPECT_EQ(bug[0].colour, Scaled(kPfdCyan));
    }
  }
  fgm.current_vert_mode = 2;  // not VS
  fgm.current_vertcmd_vspeed = 1000;
  EXPECT_TRUE(Shapes(Draw(), "FillPolygon", 947, -24, 7).empty());
}

TEST_F(PfdInstrumentsTest, AnInvalidVerticalSpeedSpellsVsiFailAndTheTcasLegendStays) {
  for (AHRSUnitType& unit : ahrs_->AHRS) unit.outputs.vSpeed_Valid = 0;
  // An advisory with a red colour byte would paint the band if the vertical speed were valid, so
  // its absence below comes from the invalid flag alone.
  tcas_->TCAS_advisory_state = 2;
  tcas_->tcasVSColors[10] = 2;
  std::vector<Drawn> calls = Draw();
  const char* kLetters[] = {"I", "V", "S", "I", "F", "A", "I", "L"};
  std::vector<double> ys;
  // Single red characters right of x 940 are the failure letters; the limit keeps out other red
  // texts elsewhere on the display.
  for (const Drawn& d : calls)
    if (d.operation == "DrawString" && d.colour == Scaled(kPfdRed) && d.arguments[0] > 940 && d.text.size() == 1)
      ys.push_back(d.arguments[1]);
  ASSERT_EQ(ys.size(), 8u);
  for (const char* letter : kLetters) EXPECT_FALSE(Texts(calls, letter).empty()) << letter;
  // The heights are gathered in drawing order. Letters are 40 apart, and the 80 between 384 and
  // 464 separates the two words.
  EXPECT_EQ(ys, (std::vector<double>{264, 304, 344, 384, 464, 504, 544, 584}));
  for (const Drawn& d : calls) {
    EXPECT_FALSE(d.operation == "FillRectangle" && d.arguments[0] == 951) << "no band";
    EXPECT_FALSE(d.operation == "FillPolygon" && d.arguments[1] == 949) << "no background";
  }
  EXPECT_FALSE(Texts(calls, "TA/RA").empty());
}

TEST_F(PfdInstrumentsTest, TheTcasLegendShowsTheTestOrTheMode) {
  // A running test takes the place of the mode, as the first two rows show. An unknown mode such
  // as 7 draws no legend, so its colour and x are not used.
  const struct {
    uint8_t test, mode;
    std::vector<std::string> shown;
    uint32_t colour;
    double x;
  } kRows[] = {
      {3, 2, {"TEST"}, kPfdYellow, 902}, {2, 0, {"TEST", "OK"}, kPfdWhite, 902}, {0, 1, {"  TA"}, kPfdYellow, 902},
      {0, 2, {"TA/RA"}, kPfdWhite, 880}, {0, 0, {"TCAS", "STBY"}, kPfdWhite, 902}, {0, 7, {}, 0, 0},
  };
  for (const auto& row : kRows) {
    tcas_->TCAS_test_active = row.test;
    tcas_->TCAS_mode = row.mode;
    const std::vector<Drawn> calls = Draw();
    int legend = 0;
    for (const Drawn& d : calls) {
      // Keeps just the texts in the legend's area, so the count below also catches an extra line.
      if (d.operation != "DrawString" || d.arguments[1] < 740 || d.arguments[1] > 790 || d.arguments[0] < 870) continue;
      ++legend;
      EXPECT_EQ(d.colour, Scaled(row.colour)) << d.text;
    }
    EXPECT_EQ(legend, static_cast<int>(row.shown.size())) << int{row.test} << " " << int{row.mode};
    for (const std::string& text : row.shown) {
      ASSERT_FALSE(Texts(calls, text).empty()) << text;
      // OK and STBY are the second lines of their legends, and only the first line's x is given in
      // the table.
      if (text != "OK" && text != "STBY") {
        EXPECT_EQ(Texts(calls, text)[0].arguments[0], row.x) << text;
      }
    }
  }
  // The pattern comes up although no resolution advisory is set. It has 19 rectangles, against 20
  // for an advisory's band. The pixel at y 452 is 12 units above zero, under half a scale unit,
  // and the one at y 300 is over 6 units up.
  tcas_->TCAS_test_active = 1;  // the test pattern: red, green just above zero, red
  const std::vector<Drawn> calls = Draw();
  int rects = 0;
  for (const Drawn& d : calls) rects += d.operation == "FillRectangle" && std::fabs(d.arguments[0] - 951) < 0.01;
  EXPECT_EQ(rects, 19);
  EXPECT_TRUE(Near(ColourAt(957, 452), kPfdGreen));
  EXPECT_TRUE(Near(ColourAt(957, 300), kPfdRed));
}

}  // namespace

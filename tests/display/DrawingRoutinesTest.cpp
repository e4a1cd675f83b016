/*
 * Runs the drawing routines on a small in-memory surface and checks what they draw through the
 * calls a recorder logs, rather than through pixels. The fixture joins the recorder to the
 * graphics object, and a test draws, then reads the log back as line ends, operation names or
 * single records. The log grows until it is cleared, so a test that draws repeatedly clears it
 * between draws or expects the sum. Two table tests cover plain functions that need no surface,
 * and the last test adds a golden picture to its recorded calls.
 */
#include "display/DrawingRoutines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "display/FontsSubsystem.h"
#include "display/GraphicalSubsystem.h"
#include "display/PfdMarkerPoints.h"
#include "platform/graphics/CallRecorder.h"
#include "platform/graphics/GdiPlusFonts.h"
#include "platform/graphics/GdiPlusGraphics.h"
#include "platform/graphics/TextRecords.h"
#include "resources/ModuleResources.h"
#include "tests/support/GoldenPicture.h"
#include "tests/support/TextTestSurface.h"

namespace {

// Keeps the ends in the order they were drawn, so a line drawn the other way round fails the
// comparison.
struct Line {
  double x1, y1, x2, y2;
};

class DrawingRoutinesTest : public ::testing::Test {
 protected:
  DrawingRoutinesTest() : surface_(200, 240), graphics_(surface_.dc()) {
    // The colours handed to the routines have no alpha byte; the mask supplies it, which is why
    // the expected fills below begin with 0xFF.
    drawing_.alphaMask = 0xFF000000;
    graphics_.AttachRecorder(&recorder_);
  }
  // NavFormatRange is a global that the triple-line test changes; 40 is put back here even when an
  // assertion ends a test early.
  ~DrawingRoutinesTest() override { NavFormatRange = 40; }

  std::vector<Line> Lines() const {
    std::vector<Line> lines;
    for (const gdi::CallRecord* r : recorder_.Of("DrawLine"))
      lines.push_back({r->arguments[0], r->arguments[1], r->arguments[2], r->arguments[3]});
    return lines;
  }
  // Names every recorded call in order, context handling included, for tests where the sequence
  // matters.
  std::vector<std::string> Operations() const {
    std::vector<std::string> ops;
    for (const gdi::CallRecord& r : recorder_.records) ops.push_back(r.operation);
    return ops;
  }

  GraphicalSubsystem drawing_;
  // Must stay declared before graphics_, which is constructed from this surface's context.
  TextTestSurface surface_;
  gdiplus::Graphics graphics_;
  gdi::CallRecorder recorder_;
};

// A wrong count returns from this helper only, which keeps the loop from reading past the shorter
// list; the calling test carries on.
void ExpectLines(const std::vector<Line>& actual, const std::vector<Line>& expected, double tolerance = 1e-4) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(actual[i].x1, expected[i].x1, tolerance) << "line " << i;
    EXPECT_NEAR(actual[i].y1, expected[i].y1, tolerance) << "line " << i;
    EXPECT_NEAR(actual[i].x2, expected[i].x2, tolerance) << "line " << i;
    EXPECT_NEAR(actual[i].y2, expected[i].y2, tolerance) << "line " << i;
  }
}

TEST_F(DrawingRoutinesTest, TheTripleLineTakesItsLongShapeAboveTwentyMilesAndTurnsWithTheAngle) {
  NavFormatRange = 40;
  DrawRotatedTripleLine(drawing_, &graphics_, 100, 200, 0, 0xFFFFFF);
  ExpectLines(Lines(), {{96, 93, 96, 146}, {104, 146, 104, 93}, {100, 146, 100, 200}});

  recorder_.records.clear();
  NavFormatRange = 20;
  DrawRotatedTripleLine(drawing_, &graphics_, 100, 200, 0, 0xFFFFFF);
  // A range of exactly 20 already takes the other shape: the side lines stand 8 from the centre
  // instead of 4. The right one ends at 76 and the left at 77, an intended part of the
  // expectation.
  ExpectLines(Lines(), {{92, 77, 92, 138}, {108, 138, 108, 76}, {100, 138, 100, 200}});

  // A quarter turn clockwise lays the shape to the right of the point.
  recorder_.records.clear();
  DrawRotatedTripleLine(drawing_, &graphics_, 100, 200, 90, 0xFFFFFF);
  // Each offset (dx, dy) from the point becomes (-dy, dx): the corner (92, 77) lies at (-8, -123)
  // from (100, 200), turns to (123, -8) and lands on (223, 192).
  ExpectLines(Lines(), {{223, 192, 162, 192}, {162, 208, 224, 208}, {162, 200, 100, 200}});
}

TEST_F(DrawingRoutinesTest, TheBarIndicatorFillsFromTheBottomByItsValue) {
  const struct {
    uint8_t value, highlighted;
    double top;
    // The bar is 27 high but its top moves only from 25 to 0, so a value of 0 still fills the
    // lowest 2 units.
    uint32_t colour;
  } kRows[] = {{128, 0, 12, 0xFFF8F8F8}, {255, 1, 0, 0xFF00F800}, {0, 0, 25, 0xFFF8F8F8}};
  for (const auto& row : kRows) {
    recorder_.records.clear();
    DrawBarIndicator(drawing_, &graphics_, 30, 40, row.value, row.highlighted);
    const auto fills = recorder_.Of("FillRectangle");
    ASSERT_EQ(fills.size(), 1u);
    // The rectangle is in the indicator's own coordinates; its place on the surface is in the
    // world matrix, checked next.
    EXPECT_EQ(fills[0]->arguments, (std::vector<double>{0, row.top, 7, 27 - row.top})) << int{row.value};
    EXPECT_EQ(fills[0]->brush_colour, row.colour);
    EXPECT_EQ(fills[0]->world[4], 30);
    EXPECT_EQ(fills[0]->world[5], 45) << "drawn 5 below the given point";
    ExpectLines(Lines(), {{0, 0, 7, 0}, {7, 0, 7, 27}, {7, 27, 0, 27}, {0, 27, 0, 0}});
    EXPECT_TRUE(drawing_.matrix->IsIdentity()) << "the translation is undone";
  }
}

TEST_F(DrawingRoutinesTest, TheStarClosesOnItsFirstCornerWithCornersTruncatedTowardZero) {
  DrawStarSymbol(drawing_, &graphics_, 20.7f, -0.5f, 0xFF00FF);
  const std::vector<Line> lines = Lines();
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[0].x1, 3);   // 20.7 - 17 = 3.7
  EXPECT_EQ(lines[0].y1, 0);   // -0.5 truncates to 0, not -1
  EXPECT_EQ(lines[2].x2, 20);  // the top point (20.7, -17.5)
  // -17.5 truncates to -17, where rounding down would give -18.
  EXPECT_EQ(lines[2].y2, -17);
  EXPECT_EQ(lines[11].x2, lines[0].x1);
  EXPECT_EQ(lines[11].y2, lines[0].y1);
}

TEST_F(DrawingRoutinesTest, CduMarksFlushTheirLinesOntoTheContext) {
  DrawLeftArrowMark(drawing_, &graphics_, 50, 60, 0x00FF00);
  ExpectLines(Lines(), {{53, 67, 46, 67}, {46, 67, 49, 65}, {46, 67, 49, 69}});
  DrawBoxedMMark(drawing_, surface_.dc(), &graphics_, 80, 60, 0x00FF00);
  // The log was not cleared after the arrow, so it holds both marks: three lines, then four, each
  // group followed by taking and releasing the context. That pair has to come after the lines it
  // flushes.
  EXPECT_EQ(Operations(), (std::vector<std::string>{"DrawLine", "DrawLine", "DrawLine", "GetHDC", "ReleaseHDC",
                                                    "DrawLine", "DrawLine", "DrawLine", "DrawLine", "GetHDC",
                                                    "ReleaseHDC"}));
}

TEST_F(DrawingRoutinesTest, TheTodSymbolIsACircleWithItsLabelUpAndToTheRight) {
  FontsSubsystem fonts;
  fonts.stringFormat = new gdiplus::StringFormat(0, 0);
  fonts.instance = resources::ModuleInstance();
  LoadEmbeddedFonts(fonts);
  DrawTodSymbol(drawing_, fonts, &graphics_, 60, 120);
  std::vector<gdi::fonts::TextRecord> texts;
  for (const gdi::CallRecord& r : recorder_.records)
    if (r.has_text) texts.push_back(r.text);
  const auto ellipses = recorder_.Of("DrawEllipse");
  ASSERT_EQ(ellipses.size(), 1u);
  // A box from (44, 104), 32 wide and high, is a circle of radius 16 centred on the given point
  // (60, 120).
  EXPECT_EQ(ellipses[0]->arguments, (std::vector<double>{44, 104, 32, 32}));
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "TOD");
  EXPECT_EQ(texts[0].x, 89);
  EXPECT_EQ(texts[0].y, 71);
  EXPECT_NEAR(texts[0].em_size, fonts.Font(18 + FontFaceSelector)->GetSize(), 1e-6);
}

// The range stops short of 112, so 111.999 still counts. Within it only whole even tenths drop
// out: 108.20 is refused but 108.25 accepted. NaN and infinity are refused as well.
TEST(IsIlsFrequency, LocalizerChannelsLieFrom108To112ApartFromTheEvenTenths) {
  const struct {
    double mhz;
    bool is_ils;
  } kRows[] = {
      {107.99, false}, {108.00, false}, {108.05, true},  {108.10, true},  {108.15, true},  {108.20, false},
      {108.25, true},  {108.30, true},  {108.40, false}, {108.45, true},  {108.60, false}, {108.65, true},
      {108.80, false}, {108.85, true},  {109.55, true},  {110.90, true},  {111.95, true},  {111.999, true},
      {112.00, false}, {117.95, false}, {std::numeric_limits<double>::quiet_NaN(), false},
      {std::numeric_limits<double>::infinity(), false},
  };
  for (const auto& row : kRows) EXPECT_EQ(IsIlsFrequency(row.mhz), row.is_ils) << row.mhz;
}

// The flag is bit 15 and the channels follow in five bits each, highest first: 0x83E0 has bit 15
// and bits 5 to 9 set, giving flag 1 and a second channel of 31.
TEST(UnpackColour555, SplitsTheFlagAndTheThreeChannels) {
  const struct {
    uint16_t word;
    uint8_t flag, first, second, third;
  } kRows[] = {{0xFFFF, 1, 31, 31, 31}, {0x7C00, 0, 31, 0, 0}, {0x83E0, 1, 0, 31, 0}, {0x001F, 0, 0, 0, 31}};
  for (const auto& row : kRows) {
    // No row expects a 9, so an output the function leaves unwritten fails.
    uint8_t flag = 9, first = 9, second = 9, third = 9;
    UnpackColour555(&row.word, &flag, &first, &second, &third);
    EXPECT_EQ(flag, row.flag) << std::hex << row.word;
    EXPECT_EQ(first, row.first) << std::hex << row.word;
    EXPECT_EQ(second, row.second) << std::hex << row.word;
    EXPECT_EQ(third, row.third) << std::hex << row.word;
  }
}

// The roll scale, pointer and slip marks as the attitude indicator draws
// them, cropped around the scale at one unit per pixel: outlines closed by
// their repeated first point, the 45-degree triangles and the slip indicator
// filled.
TEST(PfdMarkerPoints, TheMarksDrawAsClosedOutlinesAndFilledShapes) {
  using namespace PfdMarkerPoints;
  TextTestSurface surface(400, 140);
  gdiplus::Graphics graphics(surface.dc());
  graphics.SetSmoothingMode(gdiplus::SmoothingModeAntiAlias);
  GraphicalSubsystem drawing;
  drawing.alphaMask = 0xFF000000;
  drawing.pen->SetWidth(1.5f);
  gdi::CallRecorder recorder;
  graphics.AttachRecorder(&recorder);
  // The crop: the scale's top centre lands in the middle of the picture.
  constexpr float kLeft = kCentreX - 200;
  constexpr float kTop = 150;
  constexpr uint32_t kWhite = 0xFFFFFF;
  // Turns a mark about the attitude centre, moved sideways by the shift, then applies the crop's
  // offset and draws it filled or as an outline.
  auto mark = [&](float angle, float shift, const auto& points, bool is_filled) {
    drawing.SetRotation(&graphics, angle, kCentreX + shift, kAttitudeCentreY, 0);
    drawing.Translate(&graphics, -kLeft, -kTop);
    if (is_filled)
      drawing.FillPolygon(&graphics, points.data(), static_cast<int32_t>(points.size()), kWhite);
    else
      drawing.DrawPolyline(&graphics, points.data(), static_cast<int32_t>(points.size()), kWhite);
  };
  mark(-45, 0, RollTriangle45, true);
  mark(-30, -1, RollTickLong, false);
  mark(-20, 0, RollTickShort, false);
  mark(-10, 0, RollTickShort, false);
  mark(0, 0, RollZeroIndex, false);
  mark(10, -2, RollTickShort, false);
  mark(20, -4, RollTickShort, false);
  mark(30, -5, RollTickLong, false);
  mark(45, -5, RollTriangle45, true);
  mark(12, 0, RollPointer, false);  // the aircraft banked 12 degrees
  // Drops the pointer's 12-degree turn, which would otherwise tilt the slip indicator too.
  drawing.SetRotation(&graphics, 0, 0, 0, 0);
  drawing.Translate(&graphics, -kLeft + 6, -kTop);  // slipping a little
  drawing.FillPolygon(&graphics, SlipIndicator.data(), 4, kWhite);
  drawing.Translate(&graphics, 0, 0);

  for (const gdi::CallRecord* r : recorder.Of("DrawLines")) {
    const std::vector<double>& a = r->arguments;
    // The first argument is the point count and the coordinates follow in pairs, so the fourth
    // point is at 7 and 8. Outlines with another count are passed over.
    if (a[0] == 4) {
      EXPECT_TRUE(a[1] == a[7] && a[2] == a[8]) << "a 4-point outline ends where it began";
    }
  }
  // The two 45-degree triangles and the slip indicator.
  EXPECT_EQ(recorder.Of("FillPolygon").size(), 3u);
  EXPECT_TRUE(MatchesGolden("pfd_marker_shapes",
                            PictureFromRgb555(surface.width(), surface.height(), surface.stride(), surface.bytes())));
}

}  // namespace

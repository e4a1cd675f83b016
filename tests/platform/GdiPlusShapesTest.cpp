/*
 * Draws shapes through the GDI+ style classes onto small in-memory surfaces and checks what comes
 * out. In a drawing test a surface supplies the device context, a Graphics draws through it, and
 * the result is judged by single pixels, by counts of lit pixels, by a stored golden picture or by
 * the list of recorded calls. A recorder sees only calls made after it is attached. Other tests
 * cover matrix arithmetic, status codes and the startup count, where a rejected call must report
 * its error and leave earlier state as it was.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <vector>

#include "tests/platform/GdiPlusTestSupport.h"

namespace {

using namespace gdiplus;

// Adds nothing of its own: whatever is checked around each test comes from the base class, and
// this name only groups the tests into one suite.
class GdiPlusShapes : public NoLeakedObjects {};

TEST_F(GdiPlusShapes, PenJoinsAndCapsAsGoldenPicture) {
  DrawingSurface surface(96, 64);
  Graphics graphics(surface.dc());
  graphics.SetSmoothingMode(SmoothingModeAntiAlias);
  gdi::CallRecorder recorder;
  graphics.AttachRecorder(&recorder);
  Pen pen(kOpaqueWhite, 7);

  // Joins: miter, bevel, round on the same sharp corner.
  const LineJoin joins[] = {LineJoinMiter, LineJoinBevel, LineJoinRound};
  // The three corners sit 30 pixels apart, at x 8..28, 38..58 and 68..88, so even the 7 pixel pen
  // keeps their joins apart.
  for (int i = 0; i < 3; ++i) {
    pen.SetLineJoin(joins[i]);
    const Point corner[] = {{8 + 30 * i, 28}, {18 + 30 * i, 8}, {28 + 30 * i, 28}};
    EXPECT_EQ(graphics.DrawLines(&pen, corner, 3), Ok);
  }
  // Caps: flat, square, round at both ends; the guide lines mark where the
  // lines end.
  const LineCap caps[] = {LineCapFlat, LineCapSquare, LineCapRound};
  // The bars run along y 40, 49 and 58. At a width of 7 that leaves about 2 pixels between
  // neighbours, so a probe in one row can't pick up the next bar.
  for (int i = 0; i < 3; ++i) {
    pen.SetColor(kOpaqueGreen);
    pen.SetStartCap(caps[i]);
    pen.SetEndCap(caps[i]);
    EXPECT_EQ(graphics.DrawLine(&pen, 20, 40 + 9 * i, 76, 40 + 9 * i), Ok);
  }
  // Drawn after the bars, so the guides lie on top of them. They stay at x 20 and 76, clear of the
  // columns 15 and 18 probed below.
  Pen guide(kOpaqueAmber, 1);
  graphics.DrawLine(&guide, 20, 36, 20, 62);
  graphics.DrawLine(&guide, 76, 36, 76, 62);
  EXPECT_TRUE(MatchesGolden("pen_joins_caps", surface.Picture()));
  ExpectDrawnCalls(recorder, {"DrawLines", "DrawLines", "DrawLines", "DrawLine", "DrawLine", "DrawLine", "DrawLine",
                              "DrawLine"});
  // Records 0 to 2 are the joins, 3 to 5 the caps and 6 to 7 the guides. One pen is changed
  // between the calls, so these checks also show that a record holds the pen as it was when drawn,
  // not as it ended up.
  EXPECT_EQ(recorder.records[1].pen.line_join, LineJoinBevel);
  EXPECT_EQ(recorder.records[4].pen.start_cap, LineCapSquare);
  EXPECT_EQ(recorder.records[5].pen.end_cap, LineCapRound);

  // The flat cap stops at the end point, the square one half a width past it.
  EXPECT_EQ(surface.Pixel(18, 40), 0);
  // Half of width 7 is 3.5, so the square cap begins at 20 - 3.5 = 16.5: column 18 is covered and
  // column 15 is not.
  EXPECT_NE(surface.Pixel(18, 49), 0);
  EXPECT_EQ(surface.Pixel(15, 49), 0);
}

TEST_F(GdiPlusShapes, EllipsesOutlinedAndFilledAsGoldenPicture) {
  DrawingSurface surface(64, 40);
  Graphics graphics(surface.dc());
  graphics.SetSmoothingMode(SmoothingModeAntiAlias);
  gdi::CallRecorder recorder;
  graphics.AttachRecorder(&recorder);
  Pen pen(kOpaqueWhite, 2);
  SolidBrush brush(kOpaqueAmber);
  EXPECT_EQ(graphics.FillEllipse(&brush, 4, 4, 24, 32), Ok);
  EXPECT_EQ(graphics.DrawEllipse(&pen, 34.5f, 8.5f, 26.0f, 20.0f), Ok);
  EXPECT_TRUE(MatchesGolden("ellipses", surface.Picture()));
  ExpectDrawnCalls(recorder, {"FillEllipse", "DrawEllipse"});
  EXPECT_EQ(recorder.records[0].bounds.left, 4) << "x 4..28: pixel 4 half-covered";
  // The right bound is exclusive. Pixel 28 spans 27.5 to 28.5 and is half covered like pixel 4, so
  // the bound is 29.
  EXPECT_EQ(recorder.records[0].bounds.right, 29);
  EXPECT_NE(surface.Pixel(16, 20), 0) << "inside the filled one";
  // The outlined ellipse is centred on (47.5, 18.5), far from its 2 pixel rim, so a lit pixel here
  // would mean the outline had been filled.
  EXPECT_EQ(surface.Pixel(47, 18), 0) << "inside the outlined one";
}

TEST_F(GdiPlusShapes, APictureOnePixelOffFailsItsGoldenAndLeavesBothPictures) {
  // Rewriting the goldens would store the shifted picture.
  if (std::getenv(kUpdateGoldensVariable) != nullptr) GTEST_SKIP() << "goldens are being rewritten";
  DrawingSurface surface(64, 40);
  Graphics graphics(surface.dc());
  graphics.SetSmoothingMode(SmoothingModeAntiAlias);
  Pen pen(kOpaqueWhite, 2);
  SolidBrush brush(kOpaqueAmber);
  graphics.FillEllipse(&brush, 5, 4, 24, 32);  // one pixel right of the golden's
  graphics.DrawEllipse(&pen, 35.5f, 8.5f, 26.0f, 20.0f);
  // Compares against the golden of the ellipse test above, so the sizes, colours and smoothing
  // mode here must follow any change made there. The result is kept in a variable because a
  // mismatch is the expected outcome.
  const ::testing::AssertionResult result = MatchesGolden("ellipses", surface.Picture());
  EXPECT_FALSE(result) << "the tolerance must not hide a one-pixel shift";
  // remove returns true only if the file existed, so these two lines both prove that the pictures
  // were written and clear them from the working directory.
  EXPECT_TRUE(std::filesystem::remove("ellipses.actual.png"));
  EXPECT_TRUE(std::filesystem::remove("ellipses.diff.png"));
}

TEST_F(GdiPlusShapes, EvenOddPolygonLeavesTheInnerRingAHole) {
  DrawingSurface surface(40, 40);
  Graphics graphics(surface.dc());
  graphics.SetSmoothingMode(SmoothingModeAntiAlias);
  gdi::CallRecorder recorder;
  graphics.AttachRecorder(&recorder);
  SolidBrush brush(kOpaqueGreen);
  // One figure: the outer square, then the inner one in the same direction.
  const Point ring[] = {{4, 4}, {36, 4}, {36, 36}, {4, 36}, {4, 4}, {14, 14}, {26, 14}, {26, 26}, {14, 26}, {14, 14}};
  // The link from (4, 4) to (14, 14) is walked once each way and encloses no area. A ray from the
  // centre crosses both squares, and two crossings are even, so the default fill mode leaves the
  // centre empty.
  EXPECT_EQ(graphics.FillPolygon(&brush, ring, 10), Ok);
  EXPECT_TRUE(MatchesGolden("polygon_even_odd", surface.Picture()));
  ExpectDrawnCalls(recorder, {"FillPolygon"});
  // One count plus two coordinates for each of ten points: 1 + 2 x 10 = 21.
  EXPECT_EQ(recorder.records[0].arguments.size(), 21u) << "the count and ten points";
  EXPECT_EQ(surface.Pixel(20, 20), 0) << "the hole";
  EXPECT_NE(surface.Pixel(8, 20), 0);

  DrawingSurface winding(40, 40);
  Graphics winding_graphics(winding.dc());
  // Both squares turn the same way, so the winding number at the centre is 2, which is not zero,
  // and the centre is filled. Reversing the inner square would bring it to 0 and open the hole
  // again.
  EXPECT_EQ(winding_graphics.FillPolygon(&brush, ring, 10, FillModeWinding), Ok);
  EXPECT_NE(winding.Pixel(20, 20), 0) << "no hole with the winding rule";
}

TEST_F(GdiPlusShapes, DashedLinesLeaveGapsOfThePenWidth) {
  // Dash 3 widths, gap 1: with width 2, 6 pixels on and 2 off.
  DrawingSurface surface(40, 10);
  Graphics graphics(surface.dc());
  Pen pen(kOpaqueWhite, 2);
  pen.SetDashStyle(DashStyleDash);
  EXPECT_EQ(graphics.DrawLine(&pen, 0, 5, 40, 5), Ok);
  // The pattern starts with a dash at x = 0 and repeats every 8 pixels: 0..5 lit, 6..7 dark, 8..13
  // lit and so on.
  for (int32_t x = 0; x < 40; ++x) EXPECT_EQ(surface.IsLit(x, 5), x % 8 < 6) << x;

  DrawingSurface dotted(40, 10);
  Graphics dotted_graphics(dotted.dc());
  pen.SetDashStyle(DashStyleDot);
  EXPECT_EQ(dotted_graphics.DrawLine(&pen, 0, 5, 40, 5), Ok);
  // A dot and its gap are one pen width each, so 2 pixels on and 2 off light half of the 40.
  EXPECT_EQ(dotted.LitInRow(5), 20);
  // A value outside the enumeration is refused and the style set before it stays in force.
  EXPECT_EQ(pen.SetDashStyle(static_cast<DashStyle>(9)), InvalidParameter);
  EXPECT_EQ(pen.GetDashStyle(), DashStyleDot);
}

TEST_F(GdiPlusShapes, ACustomDashPatternAlternatesItsLengths) {
  // 2 on, 1 off, 1 on, 1 off in widths of 2 pixels: a period of 10.
  DrawingSurface surface(40, 10);
  Graphics graphics(surface.dc());
  Pen pen(kOpaqueWhite, 2);
  const float lengths[] = {2, 1, 1, 1};
  EXPECT_EQ(pen.SetDashPattern(lengths, 4), Ok);
  // Setting a pattern switches the style to custom by itself; no separate SetDashStyle call is
  // needed.
  EXPECT_EQ(pen.GetDashStyle(), DashStyleCustom);
  EXPECT_EQ(graphics.DrawLine(&pen, 0, 5, 40, 5), Ok);
  // In each period of 10 the pixels 0..3 and 6..7 are lit, while 4..5 and 8..9 are gaps.
  for (int32_t x = 0; x < 40; ++x) EXPECT_EQ(surface.IsLit(x, 5), x % 10 < 4 || (x % 10 >= 6 && x % 10 < 8)) << x;

  const float bad[] = {2, -1};
  EXPECT_EQ(pen.SetDashPattern(bad, 2), InvalidParameter);
  EXPECT_EQ(pen.SetDashPattern(lengths, 0), InvalidParameter);
  // Neither the negative length nor the empty pattern replaced the four lengths stored before.
  EXPECT_EQ(pen.GetDashPatternCount(), 4);
  Pen fresh(kOpaqueWhite, 1);
  EXPECT_EQ(fresh.SetDashStyle(DashStyleCustom), InvalidParameter) << "no pattern to dash with";
}

TEST_F(GdiPlusShapes, MatrixOperationsAppendOrPrepend) {
  Matrix matrix;
  EXPECT_TRUE(matrix.IsIdentity());
  matrix.Translate(10, 0, MatrixOrderAppend);
  // Appending applies the new step last. The origin goes to (10, 0) by the shift and then to (0,
  // 10) by the turn, which is the offset expected in e[4] and e[5].
  matrix.Rotate(90, MatrixOrderAppend);  // (x, y) -> (-y, x) after the shift
  float e[6];
  matrix.GetElements(e);
  EXPECT_NEAR(e[0], 0, 1e-6);
  EXPECT_NEAR(e[1], 1, 1e-6);
  EXPECT_NEAR(e[2], -1, 1e-6);
  EXPECT_NEAR(e[3], 0, 1e-6);
  EXPECT_NEAR(e[4], 0, 1e-5);
  EXPECT_NEAR(e[5], 10, 1e-5);
  Matrix prepended;
  // Without an order argument the step is prepended, so the last one added acts first. The origin
  // is unmoved by the turn and then shifted, giving the offset (10, 0).
  prepended.Translate(10, 0);
  prepended.Rotate(90);  // rotation first, then the shift
  prepended.GetElements(e);
  EXPECT_NEAR(e[4], 10, 1e-5);
  EXPECT_NEAR(e[5], 0, 1e-5);
  // Not a number must be refused before any element is touched, since one such product would
  // spread through the matrix.
  EXPECT_EQ(matrix.Rotate(std::numeric_limits<float>::quiet_NaN()), InvalidParameter);
  EXPECT_EQ(matrix.GetLastStatus(), InvalidParameter);
  matrix.GetElements(e);
  EXPECT_NEAR(e[5], 10, 1e-5) << "unchanged";
  matrix.Reset();
  EXPECT_TRUE(matrix.IsIdentity());
}

TEST_F(GdiPlusShapes, AlphaZeroLeavesTheSurfaceUnchanged) {
  DrawingSurface surface(32, 32);
  Graphics graphics(surface.dc());
  SolidBrush grey(0xFF808080);
  graphics.FillRectangle(&grey, 0, 0, 32, 32);
  // A copy, because bytes() points at the live pixels and would otherwise be compared with itself.
  const std::vector<uint8_t> before(surface.bytes(), surface.bytes() + surface.size_bytes());

  // The top byte is the alpha. The colour bytes differ from the grey background, so blending in
  // even part of them could show up as a changed byte. The calls still return Ok: fully
  // transparent drawing is valid, not an error.
  Pen pen(0x00F8F8F8, 3);
  SolidBrush brush(0x00F80000);
  const Point triangle[] = {{2, 2}, {30, 2}, {16, 30}};
  EXPECT_EQ(graphics.DrawLine(&pen, 0, 0, 31, 31), Ok);
  EXPECT_EQ(graphics.FillRectangle(&brush, 4, 4, 10, 10), Ok);
  EXPECT_EQ(graphics.FillEllipse(&brush, 4, 4, 20, 20), Ok);
  EXPECT_EQ(graphics.FillPolygon(&brush, triangle, 3), Ok);
  EXPECT_EQ(std::memcmp(before.data(), surface.bytes(), before.size()), 0);
}

TEST_F(GdiPlusShapes, SixteenBitPixelsKeepBitFifteenClear) {
  DrawingSurface surface(16, 16);
  Graphics graphics(surface.dc());
  graphics.SetSmoothingMode(SmoothingModeAntiAlias);
  SolidBrush brush(kOpaqueWhite);
  // The fractional bounds give partly covered rim pixels, so the check also reaches blended values
  // and not just plain black and white.
  graphics.FillEllipse(&brush, 1.3f, 1.3f, 13.0f, 13.0f);
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x) EXPECT_EQ(surface.Pixel(x, y) & 0x8000, 0) << x << ", " << y;
  EXPECT_EQ(surface.Pixel(8, 8), 0x7FFF);
}

TEST_F(GdiPlusShapes, TransformsApplyInTheOrderTheyWereAppended) {
  // A bar right of the centre (20, 20), turned a quarter clockwise about the
  // centre and then moved up 5: it stands below the centre.
  const auto draw = [](const Matrix& matrix, DrawingSurface& surface) {
    Graphics graphics(surface.dc());
    SolidBrush brush(kOpaqueWhite);
    graphics.SetTransform(&matrix);
    graphics.FillRectangle(&brush, 24, 18, 8, 4);
  };
  // A turn acts about the origin, so the centre is first moved there and afterwards moved back.
  // The bar at x 24..32, y 18..22 becomes x 18..22, y 24..32, and the last step lifts it to y
  // 19..27.
  Matrix rotate_then_move;
  rotate_then_move.Translate(-20, -20, MatrixOrderAppend);
  rotate_then_move.Rotate(90, MatrixOrderAppend);
  rotate_then_move.Translate(20, 20, MatrixOrderAppend);
  rotate_then_move.Translate(0, -5, MatrixOrderAppend);
  DrawingSurface first(40, 40);
  draw(rotate_then_move, first);
  EXPECT_TRUE(first.IsLit(20, 22));
  EXPECT_EQ(first.LitInColumn(20), 8) << "y 19..26";
  EXPECT_EQ(first.LitInRow(22), 4) << "x 18..21";
  EXPECT_FALSE(first.IsLit(25, 28));

  // The same four steps with the lift first. The bar starts at y 13..17, above the centre, and the
  // turn carries that offset to the right: it ends at x 23..27, y 24..32.
  Matrix move_then_rotate;
  move_then_rotate.Translate(0, -5, MatrixOrderAppend);
  move_then_rotate.Translate(-20, -20, MatrixOrderAppend);
  move_then_rotate.Rotate(90, MatrixOrderAppend);
  move_then_rotate.Translate(20, 20, MatrixOrderAppend);
  DrawingSurface second(40, 40);
  draw(move_then_rotate, second);
  EXPECT_TRUE(second.IsLit(25, 28));
  EXPECT_FALSE(second.IsLit(20, 22));

  // ResetTransform brings back the untransformed bar.
  DrawingSurface third(40, 40);
  {
    Graphics graphics(third.dc());
    SolidBrush brush(kOpaqueWhite);
    graphics.SetTransform(&rotate_then_move);
    graphics.ResetTransform();
    graphics.FillRectangle(&brush, 24, 18, 8, 4);
  }
  // Back at x 24..31, y 18..21: 8 pixels in a row and 8 x 4 = 32 in all.
  EXPECT_EQ(third.LitInRow(19), 8);
  EXPECT_EQ(third.LitCount(), 32);
}

TEST_F(GdiPlusShapes, AnAnisotropicMappingWidensThePenUnequally) {
  // 100 x 100 logical units onto 200 x 50 pixels: x doubles, y halves.
  DrawingSurface surface(200, 50);
  surface.MapLogical(100, 100);
  Graphics graphics(surface.dc());
  Pen pen(kOpaqueWhite, 8);
  EXPECT_EQ(graphics.DrawLine(&pen, 10, 50, 90, 50), Ok);
  EXPECT_EQ(graphics.DrawLine(&pen, 50, 10, 50, 30), Ok);
  // Each probe avoids the other line. Column 150 is logical x 75, away from the vertical line at
  // 50, and row 10 is logical y 20, above the horizontal one.
  EXPECT_EQ(surface.LitInColumn(150), 4) << "8 units high across the horizontal line";
  EXPECT_EQ(surface.LitInRow(10), 16) << "8 units wide across the vertical line";
  EXPECT_EQ(surface.LitInRow(25), 160) << "x 20..179";
}

TEST_F(GdiPlusShapes, ZeroWidthPenDrawsOnePixelWhateverTheMapping) {
  DrawingSurface surface(40, 40);
  surface.MapLogical(10, 10);
  Graphics graphics(surface.dc());
  Pen pen(kOpaqueWhite, 0);
  EXPECT_EQ(graphics.DrawLine(&pen, 1, 5, 9, 5), Ok);
  // One logical unit is 4 pixels here, so a width of 1 would light 4 rows. Zero bypasses the
  // scaling and stays at one pixel.
  EXPECT_EQ(surface.LitInColumn(20), 1);
}

TEST_F(GdiPlusShapes, AliasedEdgesAreAllOrNothingAntiAliasedOnesBlend) {
  const auto levels = [](SmoothingMode mode, int* partial, int* full) {
    DrawingSurface surface(32, 32);
    Graphics graphics(surface.dc());
    graphics.SetSmoothingMode(mode);
    SolidBrush brush(kOpaqueWhite);
    // Off-grid bounds make the rim cut through pixels, which is what separates the two modes.
    graphics.FillEllipse(&brush, 3.3f, 2.7f, 25.0f, 26.0f);
    *partial = 0;
    *full = 0;
    for (int32_t y = 0; y < 32; ++y) {
      for (int32_t x = 0; x < 32; ++x) {
        *full += surface.Pixel(x, y) == 0x7FFF;
        *partial += surface.Pixel(x, y) != 0 && surface.Pixel(x, y) != 0x7FFF;
      }
    }
  };
  int aliased_partial, aliased_full, smooth_partial, smooth_full;
  levels(SmoothingModeHighSpeed, &aliased_partial, &aliased_full);
  levels(SmoothingModeAntiAlias, &smooth_partial, &smooth_full);
  EXPECT_EQ(aliased_partial, 0);
  EXPECT_GT(smooth_partial, 40) << "the rim blends";
  // Both cover about pi x 12.5 x 13 = 510 pixels.
  EXPECT_NEAR(aliased_full, 510, 25);
  // Rim pixels count as half covered on average, which makes the blended area comparable with the
  // aliased count.
  EXPECT_NEAR(smooth_full + smooth_partial / 2.0, 510, 25);
}

TEST_F(GdiPlusShapes, AliasedRectanglesFillUpToButNotIncludingTheFarEdge) {
  DrawingSurface surface(20, 20);
  Graphics graphics(surface.dc());
  SolidBrush brush(kOpaqueWhite);
  EXPECT_EQ(graphics.FillRectangle(&brush, 2, 3, 10, 5), Ok);
  // The fill covers x 2..11 and y 3..7, so 10 x 5 = 50 pixels. Leaving out the far edge lets
  // neighbouring rectangles meet without overlapping.
  EXPECT_EQ(surface.LitCount(), 50);
  EXPECT_TRUE(surface.IsLit(2, 3));
  EXPECT_TRUE(surface.IsLit(11, 7));
  EXPECT_FALSE(surface.IsLit(12, 7));
}

TEST_F(GdiPlusShapes, NonFiniteInputIsNotDrawnAndHugeCoordinatesAreClamped) {
  constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  constexpr float kHuge = 3e38f;
  DrawingSurface surface(40, 40);
  Graphics graphics(surface.dc());
  Pen pen(kOpaqueWhite, 2);
  SolidBrush brush(kOpaqueWhite);
  // Only the middle point is bad, yet the whole call must be refused, without drawing the parts
  // that are valid.
  const PointF bad_points[] = {{1, 1}, {kNan, 5}, {30, 30}};

  EXPECT_EQ(graphics.DrawLine(&pen, 0.0f, kNan, 10.0f, 10.0f), InvalidParameter);
  EXPECT_EQ(graphics.DrawLines(&pen, bad_points, 3), InvalidParameter);
  EXPECT_EQ(graphics.FillPolygon(&brush, bad_points, 3), InvalidParameter);
  EXPECT_EQ(graphics.FillEllipse(&brush, 1.0f, 1.0f, kInf, 5.0f), InvalidParameter);
  EXPECT_EQ(graphics.FillRectangle(&brush, 1.0f, 1.0f, 5.0f, kNan), InvalidParameter);
  EXPECT_EQ(pen.SetWidth(kNan), InvalidParameter);
  EXPECT_EQ(pen.GetWidth(), 2.0f) << "the width stays";
  // This status comes from the last refused FillRectangle; the pen's own failure in between is not
  // needed for it.
  EXPECT_EQ(graphics.GetLastStatus(), InvalidParameter);
  EXPECT_EQ(graphics.GetLastStatus(), Ok) << "reading clears it";
  // Too few points, or a negative count.
  const Point two[] = {{1, 1}, {30, 30}};
  EXPECT_EQ(graphics.DrawLines(&pen, two, 1), InvalidParameter);
  EXPECT_EQ(graphics.DrawLines(&pen, two, -5), InvalidParameter);
  EXPECT_EQ(graphics.FillPolygon(&brush, two, 2), InvalidParameter);
  EXPECT_EQ(surface.LitCount(), 0);

  // Far outside: clamped, still drawn where it crosses the picture.
  EXPECT_EQ(graphics.DrawLine(&pen, -kHuge, 10.0f, kHuge, 10.0f), Ok);
  // The ends are 6e38 apart, more than a float can hold, so the coordinates have to be limited
  // before a length is computed from them. The refused calls above don't block this one.
  EXPECT_EQ(surface.LitInRow(10), 40);
  // The long side lies far beyond the surface, so the whole picture falls inside the triangle.
  const PointF huge_triangle[] = {{0, 0}, {kHuge, 0}, {0, kHuge}};
  EXPECT_EQ(graphics.FillPolygon(&brush, huge_triangle, 3), Ok);
  EXPECT_EQ(surface.LitCount(), 40 * 40);
  // A huge width and a huge ellipse cost a bounded amount of work.
  DrawingSurface second(40, 40);
  Graphics second_graphics(second.dc());
  Pen wide(kOpaqueWhite, kHuge);
  wide.SetLineJoin(LineJoinRound);
  wide.SetStartCap(LineCapRound);
  const Point bend[] = {{5, 5}, {20, 30}, {35, 5}};
  EXPECT_EQ(second_graphics.DrawLines(&wide, bend, 3), Ok);
  EXPECT_EQ(second_graphics.DrawEllipse(&pen, -kHuge / 2, -kHuge / 2, kHuge, kHuge), Ok);
  // Centred on the origin with a radius of 1e9, so all 40 x 40 pixels lie inside.
  EXPECT_EQ(second_graphics.FillEllipse(&brush, -1e9f, -1e9f, 2e9f, 2e9f), Ok);
  EXPECT_EQ(second.LitCount(), 40 * 40);
}

TEST_F(GdiPlusShapes, AGraphicsOverAnInvalidContextDrawsNothing) {
  Graphics graphics(gdi::HDC{0x0A000001});
  // A constructor can't return a status, so the failure is read here. Drawing still fails
  // afterwards, so the bad context is remembered apart from the status that was read.
  EXPECT_EQ(graphics.GetLastStatus(), InvalidParameter);
  Pen pen(kOpaqueWhite, 1);
  EXPECT_EQ(graphics.DrawLine(&pen, 0, 0, 5, 5), InvalidParameter);
  EXPECT_EQ(graphics.DrawLine(nullptr, 0, 0, 5, 5), InvalidParameter);
}

TEST_F(GdiPlusShapes, DrawingWaitsWhileTheContextIsHandedOut) {
  DrawingSurface surface(10, 10);
  Graphics graphics(surface.dc());
  Pen pen(kOpaqueWhite, 1);
  const gdi::HDC dc = graphics.GetHDC();
  EXPECT_EQ(dc, surface.dc());
  EXPECT_FALSE(graphics.GetHDC()) << "already out";
  // Between GetHDC and ReleaseHDC the context belongs to the caller, and drawing reports busy
  // instead of waiting. The handle has to be given back before the next draw.
  EXPECT_EQ(graphics.DrawLine(&pen, 0, 5, 9, 5), ObjectBusy);
  graphics.ReleaseHDC(dc);
  EXPECT_EQ(graphics.DrawLine(&pen, 0, 5, 9, 5), Ok);
  // From x 0 to 9 the line lights 0..8: the end point itself is not covered.
  EXPECT_EQ(surface.LitInRow(5), 9);
}

TEST_F(GdiPlusShapes, StartupGivesTokensAndShutdownEndsThem) {
  // Counts are compared with this starting value, so the test holds even if GDI+ is already
  // started elsewhere in the process.
  const int before = GdiplusStartupCount();
  GdiplusStartupInput input;
  uintptr_t token = 0;
  ASSERT_EQ(GdiplusStartup(&token, &input, nullptr), Ok);
  EXPECT_NE(token, 0u);
  EXPECT_EQ(GdiplusStartupCount(), before + 1);
  GdiplusShutdown(token + 1000);
  EXPECT_EQ(GdiplusStartupCount(), before + 1) << "an unknown token does nothing";
  GdiplusShutdown(token);
  EXPECT_EQ(GdiplusStartupCount(), before);
  // An unsupported version is refused, so this last call opens nothing that would need a shutdown.
  input.GdiplusVersion = 2;
  EXPECT_EQ(GdiplusStartup(&token, &input, nullptr), InvalidParameter);
}

}  // namespace

/*
 * Checks what arcs, cardinal curves and clip regions put on a small 16 bit picture. Drawings go
 * through a Graphics on the surface's context and are judged by golden pictures, by single pixels,
 * by the calls a recorder saw, or by comparing two surfaces drawn in different ways. The clip
 * tests build regions, combine them, hand them to SetClip and compare the result with an unclipped
 * drawing pixel by pixel. The last tests look at the regions alone: their combination, their
 * bounds, and the row spans that must agree with the point test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/graphics/Fill.h"
#include "platform/graphics/GdiPlusFonts.h"
#include "platform/graphics/Region.h"
#include "platform/graphics/RegionShapes.h"
#include "platform/graphics/Rgb555.h"
#include "tests/platform/GdiPlusTestSupport.h"

namespace {

using namespace gdiplus;

class GdiPlusCurves : public NoLeakedObjects {};
class GdiRegions : public NoLeakedObjects {};

// The arguments are the ellipse's box, the start angle and the sweep, in degrees. As y grows
// downwards, a positive sweep turns clockwise on the picture, so 0 to 90 runs from the right to
// the bottom.
TEST_F(GdiPlusCurves, ArcsRunClockwiseFromPlusXAsGoldenPicture) {
  DrawingSurface surface(80, 40);
  Graphics graphics(surface.dc());
  graphics.SetSmoothingMode(SmoothingModeAntiAlias);
  gdi::CallRecorder recorder;
  graphics.AttachRecorder(&recorder);
  Pen pen(kOpaqueWhite, 2);
  pen.SetStartCap(LineCapRound);
  pen.SetEndCap(LineCapFlat);
  // A quarter circle from +x down to +y, and the top half of an ellipse.
  EXPECT_EQ(graphics.DrawArc(&pen, 5, 5, 30, 30, 0.0f, 90.0f), Ok);
  pen.SetColor(kOpaqueGreen);
  EXPECT_EQ(graphics.DrawArc(&pen, 42.0f, 8.0f, 34.0f, 24.0f, 180.0f, 180.0f), Ok);
  EXPECT_TRUE(MatchesGolden("arcs", surface.Picture()));
  ExpectDrawnCalls(recorder, {"DrawArc", "DrawArc"});
  EXPECT_EQ(recorder.records[1].arguments, (std::vector<double>{42, 8, 34, 24, 180, 180}));
  EXPECT_LE(recorder.records[1].bounds.bottom, 22) << "only the top half (centre y 20, half a pen below it)";

  // The first circle has radius 15 about (20, 20), so 45 degrees lies at 20 + 10.6 = 30.6 both
  // ways, and -45 degrees at (30.6, 9.4).
  EXPECT_TRUE(surface.IsLit(30, 30)) << "45 degrees: below right of the centre (20, 20)";
  EXPECT_FALSE(surface.IsLit(30, 9)) << "-45 degrees is not swept";
  EXPECT_TRUE(surface.IsLit(59, 8)) << "the top of the ellipse";
  EXPECT_FALSE(surface.IsLit(59, 31)) << "its bottom is not swept";
}

TEST_F(GdiPlusCurves, ArcAnglesOfAnEllipseAreAnglesOfTheRayFromItsCentre) {
  // rx 30, ry 10 about (30, 10). The point (45, 18.7) lies at 30 degrees
  // seen from the centre (at 60 degrees of the ellipse's parameter).
  DrawingSurface surface(64, 24);
  Graphics graphics(surface.dc());
  Pen pen(kOpaqueWhite, 2);
  // Read as the ellipse's parameter, 45 degrees would end at (51.2, 17.1), before the pixel at
  // (45, 19) is reached. Read as a ray from the centre, it ends near (39.5, 19.5), past that pixel
  // and short of (35, 20).
  EXPECT_EQ(graphics.DrawArc(&pen, 0, 0, 60, 20, 0.0f, 45.0f), Ok);
  EXPECT_TRUE(surface.IsLit(45, 19));
  EXPECT_FALSE(surface.IsLit(35, 20)) << "63 degrees seen from the centre";

  // Sweeps beyond a turn draw the whole ellipse once; a negative sweep runs
  // counter-clockwise.
  DrawingSurface full(64, 24);
  Graphics full_graphics(full.dc());
  EXPECT_EQ(full_graphics.DrawArc(&pen, 0, 0, 60, 20, 10.0f, 1000.0f), Ok);
  EXPECT_TRUE(full.IsLit(30, 0));
  EXPECT_TRUE(full.IsLit(30, 19));
  DrawingSurface back(64, 24);
  Graphics back_graphics(back.dc());
  EXPECT_EQ(back_graphics.DrawArc(&pen, 0, 0, 60, 20, 0.0f, -90.0f), Ok);
  EXPECT_TRUE(back.IsLit(30, 0)) << "up through -90";
  EXPECT_FALSE(back.IsLit(30, 19));

  // A finite sweep of 1000 degrees is cut to a full turn, but an infinite sweep or a start that is
  // not a number is refused.
  EXPECT_EQ(graphics.DrawArc(&pen, 0, 0, 60, 20, 0.0f, std::numeric_limits<float>::infinity()), InvalidParameter);
  EXPECT_EQ(graphics.DrawArc(&pen, 0, 0, 60, 20, std::numeric_limits<float>::quiet_NaN(), 10.0f), InvalidParameter);
}

TEST_F(GdiPlusCurves, CardinalCurvePassesThroughItsPointsAsGoldenPicture) {
  DrawingSurface surface(80, 40);
  Graphics graphics(surface.dc());
  graphics.SetSmoothingMode(SmoothingModeAntiAlias);
  gdi::CallRecorder recorder;
  graphics.AttachRecorder(&recorder);
  Pen pen(kOpaqueWhite, 2);
  const PointF points[] = {{5, 30}, {20, 8}, {40, 30}, {60, 8}, {75, 30}};
  EXPECT_EQ(graphics.DrawCurve(&pen, points, 5), Ok);
  Pen marker(kOpaqueAmber, 1);
  // The five markers are strokes two units long centred on the curve's points, which accounts for
  // the five DrawLine records.
  for (const PointF& p : points) graphics.DrawLine(&marker, p.X - 1, p.Y, p.X + 1, p.Y);
  EXPECT_TRUE(MatchesGolden("cardinal_curve", surface.Picture()));
  ExpectDrawnCalls(recorder, {"DrawCurve", "DrawLine", "DrawLine", "DrawLine", "DrawLine", "DrawLine"});
  // Recorded are the point count, the coordinates in pairs and, last, the tension, 0.5, which the
  // call left to its default.
  EXPECT_EQ(recorder.records[0].arguments,
            (std::vector<double>{5, 5, 30, 20, 8, 40, 30, 60, 8, 75, 30, 0.5}));

  // Drawn again without the markers, as these cover the points and would light the pixels even if
  // the curve missed them.
  DrawingSurface plain(80, 40);
  Graphics plain_graphics(plain.dc());
  EXPECT_EQ(plain_graphics.DrawCurve(&pen, points, 5), Ok);
  for (int i = 1; i < 4; ++i)  // the ends have flat caps: the stroke stops on them
    EXPECT_TRUE(plain.IsLit(static_cast<int>(points[i].X), static_cast<int>(points[i].Y))) << points[i].X;
  // The neighbours of (20, 8) are level with each other, as are those of (40, 30), so the tangents
  // there are horizontal and the curve passes halfway at y 19. Either row next to that height is
  // accepted.
  EXPECT_TRUE(plain.IsLit(30, 19) || plain.IsLit(30, 20)) << "between the points the curve runs on";
  EXPECT_EQ(plain_graphics.DrawCurve(&pen, points, 1), InvalidParameter);
}

// With no third point to bend towards, the curve is straight. Flat caps let it cover x 2 up to but
// not including 17, hence 15 pixels; the equal total shows that no other row is touched.
TEST_F(GdiPlusCurves, TwoPointCurveIsTheStraightLine) {
  DrawingSurface surface(20, 20);
  Graphics graphics(surface.dc());
  Pen pen(kOpaqueWhite, 1);
  const Point points[] = {{2, 10}, {17, 10}};
  EXPECT_EQ(graphics.DrawCurve(&pen, points, 2), Ok);
  EXPECT_EQ(surface.LitInRow(10), 15);
  EXPECT_EQ(surface.LitCount(), 15);
}

// The rectangle covers x 4 to 29 and y 4 to 19, and the ellipse's box x 24 to 59 and y 10 to 35.
// The clip's bounds are the box around both, so 4, 60 and 36 are expected in the records, although
// parts of that box, such as (30, 4), belong to neither shape.
TEST_F(GdiPlusCurves, ClipOfARectangleOredWithAnEllipseAsGoldenPicture) {
  DrawingSurface surface(64, 40);
  Graphics graphics(surface.dc());
  graphics.SetSmoothingMode(SmoothingModeAntiAlias);
  const gdi::HRGN clip = gdi::CreateRectRgn(4, 4, 30, 20);
  const gdi::HRGN ellipse = gdi::CreateEllipticRgn(24, 10, 60, 36);
  // The first region is both a source and the destination, so the union replaces the rectangle.
  EXPECT_EQ(gdi::CombineRgn(clip, clip, ellipse, gdi::RGN_OR), gdi::COMPLEXREGION);
  EXPECT_EQ(graphics.SetClip(clip), Ok);
  EXPECT_TRUE(gdi::DeleteObject(clip)) << "the clip keeps its own copy";
  EXPECT_TRUE(gdi::DeleteObject(ellipse));

  gdi::CallRecorder recorder;
  graphics.AttachRecorder(&recorder);
  SolidBrush brush(kOpaqueGreen);
  EXPECT_EQ(graphics.FillRectangle(&brush, 0, 0, 64, 40), Ok);
  Pen pen(kOpaqueWhite, 3);
  EXPECT_EQ(graphics.DrawLine(&pen, 0, 0, 64, 40), Ok);
  EXPECT_TRUE(MatchesGolden("clip_rect_or_ellipse", surface.Picture()));
  ExpectDrawnCalls(recorder, {"FillRectangle", "DrawLine"});
  for (const gdi::CallRecord& record : recorder.records) {
    EXPECT_TRUE(record.is_clipped);
    EXPECT_EQ(record.clip_bounds.left, 4);
    EXPECT_EQ(record.clip_bounds.right, 60);
    EXPECT_EQ(record.clip_bounds.bottom, 36);
    EXPECT_GE(record.bounds.left, 4) << record.operation << " stays inside the clip";
    EXPECT_LE(record.bounds.bottom, 36) << record.operation;
  }
  graphics.AttachRecorder(nullptr);
  EXPECT_TRUE(surface.IsLit(4, 4));
  EXPECT_FALSE(surface.IsLit(3, 4));
  EXPECT_FALSE(surface.IsLit(30, 4)) << "right of the rectangle, above the ellipse";
  EXPECT_TRUE(surface.IsLit(42, 23)) << "the ellipse's centre";
  EXPECT_FALSE(surface.IsLit(25, 35)) << "the ellipse's box corner";

  EXPECT_EQ(graphics.ResetClip(), Ok);
  EXPECT_EQ(graphics.FillRectangle(&brush, 0, 0, 64, 40), Ok);
  // After the reset the same fill reaches all 2560 pixels, so nothing of the clip lingers.
  EXPECT_EQ(surface.LitCount(), 64 * 40);
}

// Draws with the pens and brush below on a cleared surface, clipped or not.
class ClipScene {
 public:
  static constexpr int32_t kWidth = 72, kHeight = 56;
  // Not black, so a pixel that was wrongly blanked differs from one that was never drawn on. The
  // tests convert it to RGB555 before comparing, as the surface holds 16 bit pixels.
  static constexpr gdi::COLORREF kBackground = 0x00304050;

  // The pens have different caps and joins, because these reach beyond a line's end points and a
  // clip test has to allow for them. The matrix turns about the origin, not about the picture's
  // centre, so turned shapes also move.
  ClipScene() {
    thick.SetStartCap(LineCapSquare);
    thick.SetEndCap(LineCapSquare);
    mitred.SetLineJoin(LineJoinMiter);
    round.SetStartCap(LineCapRound);
    round.SetEndCap(LineCapTriangle);
    turn.Rotate(17);
  }
  // Clears the surface, then runs the draw function on a Graphics made for this call, so no clip,
  // transform or other state of an earlier scene can carry over. A null region means no clip.
  template <class Draw>
  void DrawOn(DrawingSurface& surface, gdi::HRGN clip, Draw&& draw) {
    gdi::ClearBitmap(surface.dc(), kBackground);
    Graphics graphics(surface.dc());
    graphics.SetSmoothingMode(SmoothingModeAntiAlias);
    if (clip) graphics.SetClip(clip);
    draw(graphics);
  }

  // Has to stay above the font, which is constructed from its address; members are initialised in
  // the order of their declaration.
  const FontFamily family{u"DejaVu Sans"};
  const Font font{&family, 13};
  // Translucent, so a pixel blended twice or with the wrong coverage comes out in another colour,
  // where an opaque brush could hide it.
  SolidBrush brush{0xC0F8E000};
  Pen thick{kOpaqueWhite, 6};
  Pen mitred{kOpaqueGreen, 5};
  Pen round{0xFFF80000, 4};
  Matrix turn;
};

// Given shapes within a clip's bounds, some wholly outside the clip (the
// drawing skips them and their glyphs), some across its edge, some well
// inside it (rasterised without clipping), when drawn clipped, then the
// picture has inside the clip the pixels drawn without it and nothing
// outside it.
TEST_F(GdiPlusCurves, ShapesWithinAClipsBoundsDrawInsideItTheirPixelsWithoutIt) {
  ClipScene scene;
  // The same function draws both pictures of a pair, so the clip is the one thing in which they
  // differ.
  const auto draw = [&](Graphics& g) {
    g.DrawLine(&scene.thick, 12.0f, 8.0f, 14.5f, 12.0f);  // in the ellipse's box corner
    g.DrawLine(&scene.thick, 20.0f, 30.0f, 48.5f, 31.0f);
    const PointF points[] = {{20, 50}, {36, 41}, {52, 50}};
    g.DrawLines(&scene.mitred, points, 3);
    g.SetTransform(&scene.turn);
    // The turn by 17 degrees takes the corner (48, -8) to about (48.2, 6.4), which is why a
    // negative y still lands on the picture.
    g.FillRectangle(&scene.brush, 48.0f, -8.0f, 8.0f, 9.0f);
    g.DrawLine(&scene.round, 30.0f, 15.0f, 40.0f, 22.0f);
    g.DrawEllipse(&scene.thick, 12.0f, 26.0f, 16.0f, 12.0f);
    g.DrawString(u"AB", -1, &scene.font, PointF{22.0f, 14.2f}, nullptr, &scene.brush);
    g.ResetTransform();
    g.DrawString(u"W8g", -1, &scene.font, PointF{38.3f, 34.6f}, nullptr, &scene.brush);
    g.DrawString(u"1", -1, &scene.font, PointF{8.0f, 33.0f}, nullptr, &scene.brush);
    g.DrawString(u"4", -1, &scene.font, PointF{48.0f, 3.0f}, nullptr, &scene.brush);
  };
  const gdi::HRGN ellipse = gdi::CreateEllipticRgn(6, 4, 66, 54);
  const gdi::HRGN ellipse_or_bar = gdi::CreateRectRgn(30, 4, 40, 54);
  gdi::CombineRgn(ellipse_or_bar, ellipse_or_bar, ellipse, gdi::RGN_OR);
  // Covers the whole picture, so drawing through it must give exactly the unclipped result.
  const gdi::HRGN box = gdi::CreateRectRgn(0, 0, ClipScene::kWidth, ClipScene::kHeight);
  for (gdi::HRGN clip : {ellipse, ellipse_or_bar, box}) {
    DrawingSurface unclipped(ClipScene::kWidth, ClipScene::kHeight), clipped(ClipScene::kWidth, ClipScene::kHeight);
    scene.DrawOn(unclipped, {}, draw);
    scene.DrawOn(clipped, clip, draw);
    const uint16_t background = gdi::ToRgb555(ClipScene::kBackground);
    int differing = 0, outside = 0;
    for (int32_t y = 0; y < ClipScene::kHeight; ++y) {
      for (int32_t x = 0; x < ClipScene::kWidth; ++x) {
        const bool is_inside = gdi::PtInRegion(clip, x, y);
        // Inside the clip the expected pixel is the unclipped one, outside it the background. The
        // clip decides by whole pixels: none at its edge may be blended halfway.
        differing += clipped.Pixel(x, y) != (is_inside ? unclipped.Pixel(x, y) : background);
        // Counts what the unclipped scene paints beyond the clip. Without such pixels the
        // comparison would pass even if clipping did nothing.
        outside += !is_inside && unclipped.Pixel(x, y) != background;
      }
    }
    const char* name = clip == ellipse ? "ellipse" : clip == box ? "box" : "ellipse or bar";
    EXPECT_EQ(differing, 0) << name;
    // The box leaves no pixel outside, so its count is zero by design.
    if (clip != box) {
      EXPECT_GT(outside, 50) << name << ": the scene draws outside the clip";
    }
  }
  for (gdi::HRGN region : {ellipse, ellipse_or_bar, box}) gdi::DeleteObject(region);
}

// Given fills large enough to be rasterised into cells and readouts drawn
// again in place (composed from their glyphs' cells), within the bounds of
// a clip of an ellipse or a bar, when drawn clipped, then the picture has
// inside the clip the pixels drawn without it and nothing outside it: the
// cells and spans are cut to the clip's spans pixel for pixel.
TEST_F(GdiPlusCurves, LargeFillsAndComposedReadoutsDrawInsideAClipTheirPixelsWithoutIt) {
  // These hide nothing in ClipScene, whose own size is 72 x 56; DrawOn takes its extent from the
  // surface it is given.
  constexpr int32_t kWidth = 200, kHeight = 160;
  ClipScene scene;
  const auto draw = [&](Graphics& g) {
    SolidBrush green(kOpaqueGreen), see_through(0x80F8F8F8);
    // Spans x 14.2 to 184.2 and y 12.3 to 147.3, so its corners stick out of the ellipse below and
    // supply pixels that the clip has to remove.
    g.FillRectangle(&see_through, 14.2f, 12.3f, 170.0f, 135.0f);
    g.FillEllipse(&green, 12.3f, 9.7f, 175.0f, 141.0f);
    g.SetTransform(&scene.turn);
    g.FillRectangle(&scene.brush, 60.3f, 10.6f, 100.0f, 70.0f);
    g.ResetTransform();
    // The readouts share one place and many characters: 047.3 and 047.8 differ in the last digit
    // alone. The translucent brush piles them up, so an error in an earlier one still shows in the
    // final pixels.
    for (const char16_t* text : {u"047.3", u"047.8", u"048.1", u"049.9"})
      g.DrawString(text, -1, &scene.font, PointF{60.35f, 70.6f}, nullptr, &scene.brush);
  };
  const gdi::HRGN ellipse = gdi::CreateEllipticRgn(10, 8, 190, 152);
  const gdi::HRGN ellipse_or_bar = gdi::CreateRectRgn(90, 8, 111, 152);
  gdi::CombineRgn(ellipse_or_bar, ellipse_or_bar, ellipse, gdi::RGN_OR);
  for (gdi::HRGN clip : {ellipse, ellipse_or_bar}) {
    DrawingSurface unclipped(kWidth, kHeight), clipped(kWidth, kHeight);
    // As DrawOn makes a new Graphics for each picture, the clipped readouts cannot borrow glyphs
    // drawn by the unclipped ones.
    scene.DrawOn(unclipped, {}, draw);
    scene.DrawOn(clipped, clip, draw);
    const uint16_t background = gdi::ToRgb555(ClipScene::kBackground);
    int differing = 0, outside = 0;
    for (int32_t y = 0; y < kHeight; ++y) {
      for (int32_t x = 0; x < kWidth; ++x) {
        const bool is_inside = gdi::PtInRegion(clip, x, y);
        differing += clipped.Pixel(x, y) != (is_inside ? unclipped.Pixel(x, y) : background);
        outside += !is_inside && unclipped.Pixel(x, y) != background;
      }
    }
    const char* name = clip == ellipse ? "ellipse" : "ellipse or bar";
    EXPECT_EQ(differing, 0) << name;
    EXPECT_GT(outside, 500) << name << ": the scene draws outside the clip";
  }
  for (gdi::HRGN region : {ellipse, ellipse_or_bar}) gdi::DeleteObject(region);
}

// Given a rectangular clip, shapes beyond its edges whose caps, mitres or
// glyphs reach into it draw there, and those that do not reach it leave
// the picture as it was.
TEST_F(GdiPlusCurves, ShapesBeyondAClipDrawOnlyWhereTheyReachIntoIt) {
  ClipScene scene;
  // Holds x 16 to 55 and y 12 to 43; right and bottom are exclusive.
  const gdi::HRGN clip = gdi::CreateRectRgn(16, 12, 56, 44);
  const auto reaching = [&](Graphics& g) {
    g.DrawLine(&scene.thick, 20.0f, 9.0f, 50.0f, 9.0f);  // a square cap's half width reaches y 12
    // The pen is 6 wide, so its left edge is at 58 - 3 = 55, the last column of the clip.
    g.DrawLine(&scene.thick, 58.0f, 20.0f, 58.0f, 36.0f);
    // The join sits at y 44.5, below the clip, but half the pen's width of 5 stretched by the
    // angle puts the mitre's tip near y 41.2, inside it.
    const PointF mitre[] = {{20, 58}, {36, 44.5f}, {52, 58}};
    g.DrawLines(&scene.mitred, mitre, 3);
    g.DrawString(u"g", -1, &scene.font, PointF{30.0f, -4.5f}, nullptr, &scene.brush);  // its tail
  };
  const auto beyond = [&](Graphics& g) {
    // The stroke ends at 4 + 3 = 7, above the clip's first row, 12. The next one starts at 62 - 2
    // = 60, right of its last column.
    g.DrawLine(&scene.thick, 20.0f, 4.0f, 50.0f, 4.0f);
    g.DrawLine(&scene.round, 62.0f, 10.0f, 62.0f, 50.0f);
    g.SetTransform(&scene.turn);
    // Turned, this rectangle starts at about x 72.8, beyond the picture's 72 columns.
    g.FillRectangle(&scene.brush, 70.0f, -30.0f, 10.0f, 10.0f);
    // The reaching shapes are drawn next on the same Graphics and set no transform of their own,
    // so the turn has to be undone here.
    g.ResetTransform();
    g.DrawString(u"ab", -1, &scene.font, PointF{20.0f, -16.0f}, nullptr, &scene.brush);
    g.DrawString(u"1234", -1, &scene.font, PointF{-20.0f, 20.0f}, nullptr, &scene.brush);
  };
  DrawingSurface only_reaching(ClipScene::kWidth, ClipScene::kHeight), all(ClipScene::kWidth, ClipScene::kHeight);
  scene.DrawOn(only_reaching, clip, reaching);
  // The skipped shapes come both before and after, so neither state they leave behind nor pixels
  // they draw over the others can go unnoticed.
  scene.DrawOn(all, clip, [&](Graphics& g) {
    beyond(g);
    reaching(g);
    beyond(g);
  });
  EXPECT_EQ(std::memcmp(all.bytes(), only_reaching.bytes(), all.size_bytes()), 0);
  const uint16_t background = gdi::ToRgb555(ClipScene::kBackground);
  // Equal pictures could both be empty; these pixels show that the reaching shapes did get into
  // the clip.
  const struct {
    int32_t x, y;
    const char* note;
  } kReached[] = {{30, 12, "the cap's edge"}, {55, 28, "the right cap's edge"}, {36, 43, "the mitre's tip"}};
  for (const auto& r : kReached) EXPECT_NE(all.Pixel(r.x, r.y), background) << r.note;
  gdi::DeleteObject(clip);
}

// Given a graphics object that drew through one clip, when another clip
// is set over it (without a reset) and a shape is drawn, then it is clipped
// to the new clip alone, as on a graphics object that only had that one.
TEST_F(GdiPlusCurves, AClipSetOverAnotherClipsToTheNewOne) {
  const gdi::HRGN first = gdi::CreateEllipticRgn(4, 4, 40, 36);
  const gdi::HRGN second = gdi::CreateEllipticRgn(20, 10, 60, 44);
  SolidBrush brush(kOpaqueWhite);
  DrawingSurface both(64, 48), only_second(64, 48);
  {
    Graphics graphics(both.dc());
    graphics.SetClip(first);
    graphics.FillRectangle(&brush, 0.0f, 0.0f, 64.0f, 48.0f);
    // Wipes the pixels of the first fill through the context while the Graphics keeps its clip, so
    // the comparison sees the second fill alone.
    gdi::ClearBitmap(both.dc(), 0);
    graphics.SetClip(second);
    graphics.FillRectangle(&brush, 0.0f, 0.0f, 64.0f, 48.0f);
  }
  {
    Graphics graphics(only_second.dc());
    graphics.SetClip(second);
    graphics.FillRectangle(&brush, 0.0f, 0.0f, 64.0f, 48.0f);
  }
  // The second ellipse holds about pi x 20 x 17 = 1068 pixels. Its overlap with the first fits in
  // a 20 x 26 box, 520 at most, so a clip that intersected the two could not match this picture.
  EXPECT_GT(only_second.LitCount(), 900);
  EXPECT_EQ(std::memcmp(both.bytes(), only_second.bytes(), both.size_bytes()), 0);
  gdi::DeleteObject(first);
  gdi::DeleteObject(second);
}

TEST_F(GdiPlusCurves, ClipsAreInDevicePixelsWhateverTheMapping) {
  DrawingSurface surface(40, 40);
  surface.MapLogical(20, 20);  // two pixels per unit
  Graphics graphics(surface.dc());
  const gdi::HRGN clip = gdi::CreateRectRgn(0, 0, 10, 10);
  graphics.SetClip(clip);
  gdi::DeleteObject(clip);
  SolidBrush brush(kOpaqueWhite);
  graphics.FillRectangle(&brush, 0, 0, 20, 20);
  // Ten by ten device pixels. Read in logical units, the clip would have let through 20 x 20 =
  // 400.
  EXPECT_EQ(surface.LitCount(), 100);
  EXPECT_EQ(graphics.SetClip(gdi::HRGN{}), InvalidParameter);
  EXPECT_TRUE(graphics.IsClipped()) << "a failing call changes nothing";
}

TEST_F(GdiRegions, RectanglesAndEllipsesCombineByOr) {
  // The corners come in the wrong order and are sorted, so the region covers x 2 to 9 and y 4 to
  // 9.
  const gdi::HRGN rect = gdi::CreateRectRgn(10, 10, 2, 4);  // turned the right way round
  const gdi::HRGN ellipse = gdi::CreateEllipticRgn(0, 0, 10, 6);
  // An empty region to receive the result: CombineRgn writes into an existing region and does not
  // create one.
  const gdi::HRGN both = gdi::CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(gdi::GetObjectType(rect), gdi::OBJ_REGION);
  gdi::RECT box;
  EXPECT_EQ(gdi::GetRgnBox(rect, &box), gdi::SIMPLEREGION);
  EXPECT_EQ(box.left, 2);
  EXPECT_EQ(box.bottom, 10);
  EXPECT_EQ(gdi::GetRgnBox(both, &box), gdi::NULLREGION);
  EXPECT_TRUE(gdi::PtInRegion(rect, 2, 4));
  EXPECT_FALSE(gdi::PtInRegion(rect, 10, 9)) << "right and bottom are outside";
  EXPECT_TRUE(gdi::PtInRegion(ellipse, 5, 3));
  EXPECT_FALSE(gdi::PtInRegion(ellipse, 0, 0));

  EXPECT_EQ(gdi::CombineRgn(both, rect, ellipse, gdi::RGN_OR), gdi::COMPLEXREGION);
  EXPECT_TRUE(gdi::PtInRegion(both, 9, 9));
  EXPECT_TRUE(gdi::PtInRegion(both, 1, 3));
  // Inside the joined bounds but in neither part, so the union is more than its box.
  EXPECT_FALSE(gdi::PtInRegion(both, 0, 9));
  EXPECT_EQ(gdi::GetRgnBox(both, &box), gdi::COMPLEXREGION);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.right, 10);
  EXPECT_EQ(box.bottom, 10);
  EXPECT_EQ(gdi::CombineRgn(both, rect, ellipse, gdi::RGN_AND), gdi::ERROR) << "AND is not offered";
  EXPECT_TRUE(gdi::PtInRegion(both, 1, 3)) << "unchanged";

  EXPECT_TRUE(gdi::DeleteObject(rect));
  EXPECT_FALSE(gdi::DeleteObject(rect)) << "stale";
  // One deleted source is enough to make the combination fail.
  EXPECT_EQ(gdi::CombineRgn(both, rect, ellipse, gdi::RGN_OR), gdi::ERROR);
  EXPECT_FALSE(gdi::PtInRegion(rect, 5, 5));
  EXPECT_EQ(gdi::GetRgnBox(rect, &box), gdi::ERROR);
  EXPECT_TRUE(gdi::DeleteObject(ellipse));
  EXPECT_TRUE(gdi::DeleteObject(both));
}

TEST_F(GdiRegions, AnEllipseLessANotchAndAWindingPolygonHoldTheirPixelsAndClip) {
  // The notch takes x 0 to 7 and y 15 to 24 out of the left side, so (8, 20) is the first pixel in
  // that row right of the cut.
  const gdi::HRGN sphere = gdi::CreateEllipticRgn(0, 0, 40, 40);
  const gdi::HRGN notch = gdi::CreateRectRgn(0, 15, 8, 25);
  EXPECT_EQ(gdi::CombineRgn(sphere, sphere, notch, gdi::RGN_DIFF), gdi::COMPLEXREGION);
  EXPECT_FALSE(gdi::PtInRegion(sphere, 3, 20)) << "cut out";
  EXPECT_TRUE(gdi::PtInRegion(sphere, 8, 20)) << "right of the notch";
  EXPECT_TRUE(gdi::PtInRegion(sphere, 20, 20));
  // A cut region cannot itself be taken away: the difference of a
  // difference is not held.
  const gdi::HRGN other = gdi::CreateRectRgn(0, 0, 10, 10);
  EXPECT_EQ(gdi::CombineRgn(other, other, sphere, gdi::RGN_DIFF), gdi::ERROR);
  // An OR keeps each part's own cut-outs.
  const gdi::HRGN joined = gdi::CreateRectRgn(0, 0, 0, 0);
  // The notch is now a part in its own right, so it fills the hole that the other part still has
  // at (3, 20).
  EXPECT_EQ(gdi::CombineRgn(joined, sphere, notch, gdi::RGN_OR), gdi::COMPLEXREGION);
  EXPECT_TRUE(gdi::PtInRegion(joined, 3, 20));

  // A polygon folded over itself: winding keeps the doubly covered middle.
  const gdi::POINT star[] = {{0, 0}, {30, 0}, {30, 10}, {10, 10}, {10, -10}, {20, -10}, {20, 20}, {0, 20}};
  const gdi::HRGN winding = gdi::CreatePolygonRgn(star, 8, gdi::WINDING);
  const gdi::HRGN alternate = gdi::CreatePolygonRgn(star, 8, gdi::ALTERNATE);
  EXPECT_TRUE(gdi::PtInRegion(winding, 15, 5));
  EXPECT_FALSE(gdi::PtInRegion(alternate, 15, 5));
  EXPECT_TRUE(gdi::PtInRegion(alternate, 5, 15));
  EXPECT_FALSE(gdi::PtInRegion(winding, 25, 15));
  gdi::RECT box;
  EXPECT_EQ(gdi::GetRgnBox(winding, &box), gdi::COMPLEXREGION);
  EXPECT_EQ(box.top, -10);
  EXPECT_EQ(box.right, 30);
  // Two points enclose nothing. The result is an empty region rather than a null handle, so it has
  // to be deleted like the others.
  const gdi::HRGN too_few = gdi::CreatePolygonRgn(star, 2, gdi::WINDING);
  EXPECT_EQ(gdi::GetRgnBox(too_few, &box), gdi::NULLREGION);

  // As a clip: nothing lands in the notch.
  DrawingSurface surface(40, 40);
  Graphics graphics(surface.dc());
  ASSERT_EQ(graphics.SetClip(sphere), Ok);
  SolidBrush white(kOpaqueWhite);
  graphics.FillRectangle(&white, 0, 0, 40, 40);
  EXPECT_FALSE(surface.IsLit(3, 20));
  EXPECT_TRUE(surface.IsLit(20, 20));
  // Clear of the notch in the same row, so the cut does not spread along it.
  EXPECT_TRUE(surface.IsLit(10, 20));

  for (gdi::HRGN r : {sphere, notch, other, joined, winding, alternate, too_few}) EXPECT_TRUE(gdi::DeleteObject(r));
}

// The clip mask is filled row by row from spans; they must pick exactly the
// pixels the pixel test picks, for every kind of shape and cut-out.
TEST(RegionRowSpans, PickThePixelsThePixelTestPicks) {
  using gdi::detail::RegionShape;
  // Builds a shape from its box, either the full rectangle or the ellipse that fits in it.
  auto rect = [](int32_t l, int32_t t, int32_t r, int32_t b, bool is_ellipse) {
    RegionShape shape;
    shape.is_ellipse = is_ellipse;
    shape.box = {l, t, r, b};
    return shape;
  };
  // The box is fixed and wider than the points used below, which lie within x 0 to 50 and y -7 to
  // 57, so it cuts nothing off the polygon.
  auto polygon = [](std::vector<gdi::POINT> points, bool is_winding) {
    RegionShape shape;
    shape.polygon = points;
    shape.is_winding = is_winding;
    shape.box = {-10, -10, 70, 70};
    return shape;
  };
  const std::vector<gdi::POINT> folded = {{0, 0}, {50, 3}, {47, 20}, {9, 18}, {12, -7}, {31, -5}, {33, 57}, {2, 41}};
  // The odd cases are an ellipse starting left of column 0, one a single pixel wide, and a folded
  // polygon under both fill rules.
  std::vector<RegionShape> shapes = {rect(3, 4, 57, 51, true), rect(-5, 7, 13, 60, true), rect(10, 10, 11, 40, true),
                                     polygon(folded, true), polygon(folded, false)};
  RegionShape cut = rect(1, 1, 61, 59, true);
  // One cut-out of each kind: a rectangle that sticks out on the left, an ellipse across the top
  // edge, and a polygon with holes of its own. Together they can split a row into several spans.
  cut.cut_outs = {rect(-2, 20, 9, 35, false), rect(40, 0, 52, 13, true), polygon(folded, false)};
  shapes.push_back(cut);
  std::vector<gdi::detail::PixelSpan> spans;
  for (size_t i = 0; i < shapes.size(); ++i) {
    // Starts above the picture and ends below the shapes, so rows that hold no pixel are checked
    // as well.
    for (int32_t y = -2; y < 62; ++y) {
      // The vector is reused, so it is emptied to judge each row by its own spans.
      spans.clear();
      gdi::detail::ShapeRowSpans(shapes[i], y, 60, spans);
      // Spans hold first up to but not including last. They must already be cut to columns 0 to
      // 59, as the loop below indexes this row without a range check.
      std::vector<bool> from_spans(60, false);
      for (const auto& span : spans)
        for (int32_t x = span.first; x < span.last; ++x) from_spans[x] = true;
      for (int32_t x = 0; x < 60; ++x)
        ASSERT_EQ(from_spans[x], gdi::detail::ShapeHolds(shapes[i], x, y)) << "shape " << i << " at " << x << ", " << y;
    }
  }
}

}  // namespace

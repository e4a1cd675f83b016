#include "display/VectorCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/graphics/FontFace.h"
#include "platform/graphics/FontFaces.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint16_t kBit15 = 0x8000;

// A 16-bit picture with padded rows, as a DIB section has them.
class Picture {
 public:
  Picture(int32_t width, int32_t height, int32_t stride_pixels = 0)
      : width_(width), height_(height), stride_(stride_pixels > 0 ? stride_pixels : width),
        pixels_(static_cast<size_t>(stride_) * height, 0) {}

  uint16_t* data() { return pixels_.data(); }
  int32_t stride_bytes() const { return stride_ * 2; }
  uint16_t At(int32_t x, int32_t y) const { return pixels_[static_cast<size_t>(y) * stride_ + x]; }
  void Set(int32_t x, int32_t y, uint16_t value) { pixels_[static_cast<size_t>(y) * stride_ + x] = value; }
  bool IsLit(int32_t x, int32_t y) const { return (At(x, y) & 0x7FFF) != 0; }

  int LitCount(int32_t x0 = 0, int32_t y0 = 0, int32_t x1 = -1, int32_t y1 = -1) const {
    if (x1 < 0) x1 = width_;
    if (y1 < 0) y1 = height_;
    int lit = 0;
    for (int32_t y = y0; y < y1; ++y)
      for (int32_t x = x0; x < x1; ++x) lit += IsLit(x, y);
    return lit;
  }
  // Centre of the lit pixels; NaN when none.
  double CentreX() const { return Centre(true); }
  double CentreY() const { return Centre(false); }
  int32_t RightmostLit() const {
    int32_t right = -1;
    for (int32_t y = 0; y < height_; ++y)
      for (int32_t x = 0; x < width_; ++x)
        if (IsLit(x, y)) right = std::max(right, x);
    return right;
  }
  int32_t LeftmostLit() const {
    for (int32_t x = 0; x < width_; ++x)
      for (int32_t y = 0; y < height_; ++y)
        if (IsLit(x, y)) return x;
    return -1;
  }
  // Every pixel is 0 or carries bit 15.
  bool OnlyWrittenPixelsCarryBit15(int* written) const {
    *written = 0;
    for (int32_t y = 0; y < height_; ++y)
      for (int32_t x = 0; x < width_; ++x) {
        const uint16_t p = At(x, y);
        if (p == 0) continue;
        if ((p & kBit15) == 0) return false;
        ++*written;
      }
    return true;
  }

 private:
  double Centre(bool along_x) const {
    double sum = 0;
    int n = 0;
    for (int32_t y = 0; y < height_; ++y)
      for (int32_t x = 0; x < width_; ++x)
        if (IsLit(x, y)) {
          sum += along_x ? x : y;
          ++n;
        }
    return n > 0 ? sum / n : std::numeric_limits<double>::quiet_NaN();
  }

  int32_t width_;
  int32_t height_;
  int32_t stride_;
  std::vector<uint16_t> pixels_;
};

// A small filled square centred on a world point.
void FillSquare(VectorCanvas& canvas, double cx, double cy, double half, uint32_t colour) {
  const double points[] = {cx - half, cy - half, cx + half, cy - half, cx + half, cy + half, cx - half, cy + half};
  canvas.AddPolygon(points, sizeof points, colour, 1);
}

TEST(VectorCanvas, TheWorldWindowCentresMinusItsOffset) {
  struct Case {
    int32_t width, height;
    double world_w, world_h;
    bool set_window;
    double ox, oy;
    double point_x, point_y;      // world point drawn
    double expect_x, expect_y;    // pixel centre expected
  };
  const Case cases[] = {
      // World size 0: the pixel size, one unit per pixel.
      {132, 113, 0, 0, false, 0, 0, 20, 30, 20, 30},
      // (0, 0, 1, 1) centres the world origin.
      {1022, 613, 0, 0, true, 0, 0, 0, 0, 511, 306.5},
      // (10, 0, 1, 1): the world point (-10, 0) at the centre, the origin 10 pixels right of it.
      {1022, 613, 0, 0, true, 10, 0, 0, 0, 521, 306.5},
      {1022, 613, 0, 0, true, 10, 0, -10, 0, 511, 306.5},
      // (-W/2, -H/2, 1, 1) gives the world 0..W, 0..H, here stretched twice in x.
      {264, 113, 132, 113, true, -66, -56.5, 33, 20, 66, 20},
  };
  for (const Case& c : cases) {
    Picture picture(c.width, c.height);
    VectorCanvas canvas(picture.data(), c.width, c.height, c.world_w, c.world_h);
    if (c.set_window) canvas.SetWorldWindow(c.ox, c.oy, 1, 1);
    FillSquare(canvas, c.point_x, c.point_y, 2, kWhite);
    EXPECT_NEAR(picture.CentreX(), c.expect_x - 0.5, 0.6) << c.width << " offset " << c.ox;
    EXPECT_NEAR(picture.CentreY(), c.expect_y - 0.5, 0.6) << c.width << " offset " << c.ox;
  }
}

TEST(VectorCanvas, AScaleOfZeroOrNotANumberIsTheSmallestScale) {
  for (double scale : {0.0, -3.0, std::nan("")}) {
    Picture picture(100, 100);
    VectorCanvas canvas(picture.data(), 100, 100);
    canvas.SetWorldWindow(0, 0, scale, scale);
    // 0.00001: the world is 10^7 units wide, so a 40-unit square is far below a pixel.
    FillSquare(canvas, 0, 0, 20, kWhite);
    EXPECT_LE(picture.LitCount(), 1) << scale;
  }
}

TEST(VectorCanvas, ABatchedLineAtTheContinuationMarkContinuesThePolyline) {
  Picture picture(40, 40);
  VectorCanvas canvas(picture.data(), 40, 40);
  CanvasObserver observer;
  canvas.AttachObserver(&observer);
  canvas.BeginPath();
  canvas.AddLine(2, 5, 30, 5, 0);
  canvas.AddLine(30, 35, VectorCanvas::kContinueLine, 0, 0);
  EXPECT_EQ(picture.LitCount(), 0) << "batched calls only add";
  canvas.RenderPath(kWhite, 0);
  EXPECT_FALSE(canvas.IsBatching());
  EXPECT_GT(picture.LitCount(29, 10, 31, 30), 30) << "the vertical leg from (30, 5) to (30, 35)";
  EXPECT_GT(picture.LitCount(5, 4, 25, 6), 30);
  ASSERT_EQ(observer.records.size(), 1u);
  EXPECT_EQ(observer.records[0].kind, CanvasRecord::Kind::kStroke);

  // Un-batched, each line is drawn at once, on an emptied path.
  canvas.Clear();
  canvas.AddLine(2, 20, 30, 20, kWhite);
  canvas.AddLine(30, 35, VectorCanvas::kContinueLine, 0, kWhite);
  EXPECT_EQ(picture.LitCount(29, 22, 31, 34), 0) << "nothing to continue from";
}

TEST(VectorCanvas, ColourZeroStrokesNothingButFillsBlack) {
  Picture picture(40, 40);
  VectorCanvas canvas(picture.data(), 40, 40);
  canvas.lineWidth = 3;
  canvas.AddLine(0, 10, 40, 10, 0);
  canvas.AddEllipse(20, 20, 8, 8, 0);
  int written = 0;
  picture.OnlyWrittenPixelsCarryBit15(&written);
  EXPECT_EQ(written, 0);

  FillSquare(canvas, 20, 20, 10, kWhite);
  FillSquare(canvas, 20, 20, 4, 0);
  EXPECT_EQ(picture.At(20, 20), kBit15) << "opaque black";
  EXPECT_TRUE(picture.IsLit(12, 12));
}

TEST(VectorCanvas, BothClipRulesAgainstAClipRectangle) {
  const double clip[] = {20, 0, 40, 0, 40, 40, 20, 40};
  for (int32_t rule : {VectorCanvas::kClipIntersect, VectorCanvas::kClipSubtract}) {
    Picture picture(60, 40);
    VectorCanvas canvas(picture.data(), 60, 40);
    CanvasObserver observer;
    canvas.AttachObserver(&observer);
    canvas.clipRule = rule;
    canvas.SetClipPolygon(clip, sizeof clip);
    canvas.lineWidth = 4;
    canvas.AddLine(0, 10, 60, 10, kWhite);
    const int inside = picture.LitCount(21, 0, 39, 40);
    const int outside = picture.LitCount(0, 0, 19, 40) + picture.LitCount(41, 0, 60, 40);
    if (rule == VectorCanvas::kClipIntersect) {
      EXPECT_GT(inside, 40);
      EXPECT_EQ(outside, 0);
    } else {
      EXPECT_EQ(inside, 0);
      EXPECT_GT(outside, 80);
    }
    ASSERT_EQ(observer.records.size(), 1u);
    EXPECT_TRUE(observer.records[0].is_clipped);
    EXPECT_EQ(observer.records[0].clip_rule, rule);

    // The clip shape is mapped by the world window only, not by the transform.
    canvas.Clear();
    canvas.Translate(100, 0);
    canvas.Translate(-100, 0);
    canvas.Rotate(0);
    canvas.SetTransform(1, 0, 0, 1, 0, 20);
    canvas.AddLine(0, 10, 60, 10, kWhite);
    const int moved_inside = picture.LitCount(21, 0, 39, 40);
    EXPECT_EQ(moved_inside == 0, rule == VectorCanvas::kClipSubtract);
    EXPECT_GT(picture.LitCount(0, 26, 60, 34), 0) << "drawn 20 lower";
  }
}

// A clip shape reaching above the drawing, wholly above it or wholly
// below it: each row of the drawing combines with the clip's own row, so
// rows the clip does not reach are drawn as without a clip (subtract) or
// not at all (intersect), and rows inside it are taken away (subtract) or
// drawn (intersect, its covers scaled by the clip's full cover).
TEST(VectorCanvas, AClipShapeAboveOrBelowADrawingCombinesRowByRow) {
  struct Case {
    const char* name;
    double top, bottom;  // the clip rectangle's rows, over the whole width
  } const cases[] = {{"reaching into the drawing's top", 2, 24}, {"wholly above", 2, 12}, {"wholly below", 44, 58}};
  auto draw = [](VectorCanvas& canvas) {
    canvas.lineWidth = 3;
    canvas.AddLine(10, 18, 50, 40, kWhite);  // rows 16 to 42
  };
  Picture unclipped(60, 60);
  VectorCanvas plain(unclipped.data(), 60, 60);
  draw(plain);
  for (const Case& c : cases) {
    for (int32_t rule : {VectorCanvas::kClipIntersect, VectorCanvas::kClipSubtract}) {
      SCOPED_TRACE(std::string(c.name) + (rule == VectorCanvas::kClipIntersect ? ", intersect" : ", subtract"));
      Picture picture(60, 60);
      VectorCanvas canvas(picture.data(), 60, 60);
      const double clip[] = {0, c.top, 60, c.top, 60, c.bottom, 0, c.bottom};
      canvas.clipRule = rule;
      canvas.SetClipPolygon(clip, sizeof clip);
      draw(canvas);
      const bool is_intersect = rule == VectorCanvas::kClipIntersect;
      int differing = 0;
      for (int32_t y = 0; y < 60; ++y) {
        const bool is_in_clip = y >= c.top && y < c.bottom;
        if (is_in_clip && is_intersect) continue;
        const bool is_drawn = !is_in_clip && !is_intersect;
        for (int32_t x = 0; x < 60; ++x) differing += picture.At(x, y) != (is_drawn ? unclipped.At(x, y) : 0);
      }
      EXPECT_EQ(differing, 0);
      const int32_t top = static_cast<int32_t>(c.top), bottom = static_cast<int32_t>(c.bottom);
      if (is_intersect) {
        EXPECT_EQ(picture.LitCount(0, top, 60, bottom) > 0, unclipped.LitCount(0, top, 60, bottom) > 0);
      }
    }
  }
  EXPECT_GT(unclipped.LitCount(0, 16, 60, 24), 0);
}

TEST(VectorCanvas, AClipPathSetBeforeClearStaysInForceUntilEmptied) {
  Picture picture(60, 40);
  VectorCanvas canvas(picture.data(), 60, 40);
  canvas.SetClipEllipse(30, 20, 10, 10);
  canvas.Clear();
  FillSquare(canvas, 30, 20, 30, kWhite);  // covers all; rule 5 keeps only outside the ellipse
  EXPECT_FALSE(picture.IsLit(30, 20));
  EXPECT_TRUE(picture.IsLit(5, 5));
  canvas.ClearClipPath();
  FillSquare(canvas, 30, 20, 30, kWhite);
  EXPECT_TRUE(picture.IsLit(30, 20));
}

TEST(VectorCanvas, TheClipBoxKeepsEveryPixelOutsideItUntouched) {
  Picture picture(64, 64);
  VectorCanvas canvas(picture.data(), 64, 64, 32, 32);  // two pixels per unit
  EXPECT_TRUE(canvas.SetClipBox(5, 5, 10, 10));
  FillSquare(canvas, 16, 16, 16, kWhite);
  EXPECT_EQ(picture.LitCount(), 10 * 10);
  EXPECT_EQ(picture.LitCount(10, 10, 20, 20), 100);
  EXPECT_FALSE(canvas.SetClipBox(40, 40, 50, 50)) << "off the picture";
  canvas.ResetClipBox();
  canvas.Clear();
  FillSquare(canvas, 16, 16, 16, kWhite);
  EXPECT_EQ(picture.LitCount(), 64 * 64);

  // The rasteriser's own clip, through the world window as well.
  canvas.Clear();
  canvas.ClipRasterizer(0, 0, 8, 32);
  FillSquare(canvas, 16, 16, 16, kWhite);
  EXPECT_EQ(picture.LitCount(), 16 * 64);
  EXPECT_EQ(picture.LitCount(16, 0, 64, 64), 0);
  canvas.ClipRasterizer(0, 0, 0, 0);
  FillSquare(canvas, 16, 16, 16, kWhite);
  EXPECT_EQ(picture.LitCount(), 64 * 64);
}

TEST(VectorCanvas, DashesAlternateWithGapsOfTheSameLength) {
  Picture picture(100, 10);
  VectorCanvas canvas(picture.data(), 100, 10);
  CanvasObserver observer;
  canvas.AttachObserver(&observer);
  canvas.lineWidth = 2;
  canvas.BeginPath();
  canvas.AddLine(0, 5, 100, 5, 0);
  canvas.RenderPath(kWhite, 10);
  int runs = 0;
  bool was_lit = false;
  for (int32_t x = 0; x < 100; ++x) {
    const bool lit = picture.IsLit(x, 5);
    runs += lit && !was_lit;
    was_lit = lit;
  }
  EXPECT_EQ(runs, 5);
  EXPECT_NEAR(picture.LitCount(0, 4, 100, 6), 100, 8) << "half of two rows";
  EXPECT_EQ(observer.records.back().dash, 10);

  // A dash too fine for the path's length is not drawn (it would cost without end).
  canvas.Clear();
  canvas.BeginPath();
  canvas.AddLine(0, 5, 1e9, 5, 0);
  canvas.RenderPath(kWhite, 1e-6);
  EXPECT_EQ(picture.LitCount(), 0);
}

TEST(VectorCanvas, TransformsApplyInTheOrderTheyWereGiven) {
  Picture picture(80, 80);
  VectorCanvas canvas(picture.data(), 80, 80);
  canvas.lineWidth = 2;
  canvas.Rotate(90);        // (20, 0) turns to (0, 20)
  canvas.Translate(50, 10);  // then moves to (50, 30)
  canvas.AddLine(0, 0, 20, 0, kWhite);
  EXPECT_NEAR(picture.CentreX(), 49.5, 0.6);
  EXPECT_NEAR(picture.CentreY(), 19.5, 1.0);
  EXPECT_GT(picture.LitCount(48, 12, 52, 28), 25);
  // Clear puts the identity back.
  canvas.Clear();
  canvas.AddLine(0, 40, 20, 40, kWhite);
  EXPECT_GT(picture.LitCount(0, 39, 20, 41), 15);
}

TEST(VectorCanvas, ShortPointListsAreIgnoredAndARemainderIsDropped) {
  Picture picture(40, 40);
  VectorCanvas canvas(picture.data(), 40, 40);
  canvas.lineWidth = 2;
  const double points[] = {5, 20, 35, 20, 35, 35};
  canvas.AddPolygon(points, 15, kWhite, 0);
  canvas.AddPolygon(points, 15, kWhite, 1);
  canvas.SetClipPolygon(points, 8);
  canvas.AddPolygon(nullptr, 48, kWhite, 1);
  EXPECT_EQ(picture.LitCount(), 0);
  // 40 bytes: two points and half of a third; the outline runs there and back.
  canvas.AddPolygon(points, 40, kWhite, 0);
  EXPECT_GT(picture.LitCount(5, 19, 35, 21), 40);
  EXPECT_EQ(picture.LitCount(0, 25, 40, 40), 0) << "the third point was not used";
}

TEST(VectorCanvas, EveryWrittenPixelCarriesBit15AndClearZeroesEveryRow) {
  // Five pixels a row, six in the stride: the padding is no pixel of the picture.
  Picture picture(5, 4, 6);
  for (int32_t y = 0; y < 4; ++y) {
    for (int32_t x = 0; x < 5; ++x) picture.Set(x, y, 0x1234);
    picture.Set(5, y, 0xABCD);
  }
  VectorCanvas canvas(picture.data(), 5, 4, 0, 0, picture.stride_bytes());
  canvas.Clear();
  for (int32_t y = 0; y < 4; ++y) {
    for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(picture.At(x, y), 0) << x << "," << y;
    EXPECT_EQ(picture.At(5, y), 0xABCD) << "padding untouched";
  }

  Picture big(60, 60);
  VectorCanvas drawing(big.data(), 60, 60);
  drawing.lineWidth = 3;
  drawing.AddLine(3, 3, 50, 40, 0x102030);
  drawing.AddEllipse(30, 30, 12, 7, kGreen);
  FillSquare(drawing, 45, 12, 6, 0x070707);  // a colour whose RGB555 value is 0
  drawing.AddFont("DejaVu Sans");
  drawing.DrawText(5, 55, "Ag", kWhite, 0);
  int written = 0;
  EXPECT_TRUE(big.OnlyWrittenPixelsCarryBit15(&written));
  EXPECT_GT(written, 200);
  EXPECT_EQ(big.At(45, 12), kBit15);
}

TEST(VectorCanvas, NonFiniteInputsDrawNothingAndHugeOnesAreHeld) {
  const double nan = std::nan("");
  const double inf = std::numeric_limits<double>::infinity();
  Picture picture(50, 50);
  VectorCanvas canvas(picture.data(), 50, 50);
  canvas.AddFont("DejaVu Sans");
  canvas.AddLine(nan, 0, 10, 10, kWhite);
  canvas.AddEllipse(20, 20, inf, 5, kWhite);
  const double bad[] = {0, 0, 40, nan, 40, 40};
  canvas.AddPolygon(bad, sizeof bad, kWhite, 1);
  canvas.SetClipEllipse(nan, 0, 1, 1);
  canvas.Translate(nan, 0);
  canvas.Rotate(inf);
  EXPECT_EQ(canvas.DrawText(nan, 20, "A", kWhite, 0), 0);
  canvas.textHeight = nan;
  EXPECT_EQ(canvas.DrawText(5, 20, "A", kWhite, 0), 0);
  canvas.textHeight = 1e300;  // held to the largest em
  EXPECT_EQ(canvas.DrawText(5, 20, "A", kWhite, 0), 1);
  canvas.Clear();
  canvas.lineWidth = nan;
  canvas.AddLine(0, 25, 50, 25, kWhite);
  canvas.lineWidth = 2;
  canvas.AddLine(0, 25, 50, 25, kWhite);
  EXPECT_EQ(picture.LitCount(0, 0, 50, 23), 0);
  EXPECT_GT(picture.LitCount(), 0) << "the finite calls still draw with the transform unchanged";

  canvas.Clear();
  canvas.AddLine(-1e300, 10, 1e300, 10, kWhite);
  canvas.AddEllipse(25, 25, 1e300, 1e300, kWhite);
  canvas.textHeight = 20;
  canvas.SetTransform(1e12, 0, 0, 1e12, 0, 0);
  EXPECT_EQ(canvas.DrawText(0, 0, "A", kWhite, 0), 0) << "an em of 10^13 pixels";
  EXPECT_GT(picture.LitCount(0, 9, 50, 11), 40);

  // A picture wider than the rasteriser's range is taken as empty: nothing written.
  Picture small(4, 4);
  small.Set(3, 3, 0x1234);
  VectorCanvas too_wide(small.data(), 1 << 20, 4);
  too_wide.Clear();
  too_wide.AddLine(0, 2, 4, 2, kWhite);
  EXPECT_EQ(small.At(3, 3), 0x1234);
  EXPECT_EQ(small.LitCount(), 1);
}

TEST(VectorCanvas, AtMost32FontsAndNamesShorterThan256Characters) {
  Picture picture(10, 10);
  VectorCanvas canvas(picture.data(), 10, 10);
  EXPECT_EQ(canvas.AddFont(std::string(256, 'x').c_str()), -1);
  EXPECT_EQ(canvas.fontIndex, -1);
  EXPECT_EQ(canvas.AddFont(std::string(255, 'x').c_str()), 0);
  EXPECT_EQ(canvas.fontIndex, 0) << "the first font becomes current";
  for (int i = 1; i < 32; ++i) EXPECT_EQ(canvas.AddFont("DejaVu Sans"), i);
  canvas.fontIndex = 7;
  EXPECT_EQ(canvas.AddFont("DejaVu Sans"), -1);
  EXPECT_EQ(canvas.fontIndex, 7);
}

TEST(VectorCanvas, TextKeepsDrawingThroughManyHeightsAndAngles) {
  // A rotating head-up ladder gives the font a new state almost every frame;
  // past the glyph cache's table of states the canvas starts a fresh cache.
  Picture picture(80, 80);
  VectorCanvas canvas(picture.data(), 80, 80);
  canvas.AddFont("DejaVu Sans");
  for (int i = 0; i < 100; ++i) {
    canvas.Clear();
    canvas.textHeight = 10 + i % 37;
    canvas.SetTransform(1, 0, 0, 1, 0, 0);
    canvas.Rotate(i * 0.37);
    EXPECT_EQ(canvas.DrawText(40, 40, "A", kWhite, 0), 1) << i;
    EXPECT_GT(picture.LitCount(), 0) << i;
  }
}

TEST(VectorCanvas, TextIsAlignedByItsAdvancesAndCountsItsGlyphs) {
  Picture picture(200, 60);
  VectorCanvas canvas(picture.data(), 200, 60);
  CanvasObserver observer;
  canvas.AttachObserver(&observer);
  EXPECT_EQ(canvas.DrawText(100, 40, "ABC", kWhite, 0), 0) << "no font yet";
  canvas.AddFont("no such face");  // resolves to the fallback face
  canvas.textHeight = 24;

  struct Case {
    int32_t alignment;
    double start_of_advance;  // where x lies along the advance
  };
  for (const Case& c : {Case{0, 0.0}, Case{1, 0.5}, Case{2, 1.0}, Case{7, 0.0}}) {
    canvas.Clear();
    observer.records.clear();
    EXPECT_EQ(canvas.DrawText(100, 40, "ABC", kWhite, c.alignment), 3);
    ASSERT_EQ(observer.records.size(), 1u);
    const CanvasRecord& r = observer.records[0];
    EXPECT_EQ(r.kind, CanvasRecord::Kind::kText);
    EXPECT_EQ(r.text, "ABC");
    EXPECT_EQ(r.face, "DejaVu Sans");
    EXPECT_EQ(r.height, 24);
    EXPECT_EQ(r.glyphs, 3);
    EXPECT_GT(r.advance, 40);
    EXPECT_NEAR(r.start_x + c.start_of_advance * r.advance, 100, 1e-9) << c.alignment;
    EXPECT_NEAR(picture.LeftmostLit(), r.start_x, 3) << c.alignment;
    EXPECT_NEAR(picture.RightmostLit(), r.start_x + r.advance, 3) << c.alignment;
    // The baseline is at y: capitals end there.
    EXPECT_EQ(picture.LitCount(0, 41, 200, 60), 0);
    EXPECT_GT(picture.LitCount(0, 30, 200, 40), 0);
  }

  // The measured advance is the drawn one, in world units: one a pixel,
  // then two a pixel.
  EXPECT_EQ(canvas.TextAdvance("ABC"), observer.records[0].advance);
  canvas.SetWorldWindow(0, 0, 0.5, 0.5);
  observer.records.clear();
  canvas.DrawText(0, 0, "ABC", kWhite, 0);
  EXPECT_NEAR(canvas.TextAdvance("ABC"), 2 * observer.records.at(0).advance, 1e-9);
  canvas.SetWorldWindow(0, 0, 1, 1);
  EXPECT_EQ(canvas.TextAdvance(""), 0);

  // Characters the face has no glyph for are skipped; colour 0 draws none
  // but the glyphs still count.
  canvas.Clear();
  EXPECT_EQ(canvas.DrawText(10, 40, "A\x81" "B", kWhite, 0), 2);
  EXPECT_EQ(canvas.DrawText(10, 40, "", kWhite, 0), 0);
  canvas.Clear();
  EXPECT_EQ(canvas.DrawText(10, 40, "AB", 0, 0), 2);
  EXPECT_EQ(picture.LitCount(), 0);
}

// A text height h asks for a font of em h whose average character width is
// (h / 2.2) truncated: every advance is the face's own times that width over
// the face's average, whatever the height.
TEST(VectorCanvas, TextIsNarrowedToAnAverageCharacterWidthOfTheHeightOver2Point2) {
  Picture picture(400, 80);
  VectorCanvas canvas(picture.data(), 400, 80);
  CanvasObserver observer;
  canvas.AttachObserver(&observer);
  canvas.AddFont("DejaVu Sans");
  const gdi::fonts::FontFace& face = *gdi::fonts::FaceRegistry::Process().Find("DejaVu Sans")->regular;
  const double h_advance = face.Glyph(U'H', false)->advance;
  const struct {
    double text_height;
    double width;  // (text height / 2.2) truncated
  } kRows[] = {{20, 9}, {22, 10}, {21.9, 9}, {44, 20}, {16.884, 7}};
  for (const auto& row : kRows) {
    canvas.Clear();
    observer.records.clear();
    canvas.textHeight = row.text_height;
    ASSERT_EQ(canvas.DrawText(10, 60, "HHHH", kWhite, 0), 4);
    const CanvasRecord& r = observer.records.at(0);
    // Hinting rounds each advance to a whole pixel before the narrowing.
    EXPECT_NEAR(r.advance, 4 * h_advance * row.width / face.average_width(), 4 * 0.5) << row.text_height;
    // The ink box holds the glyphs' outlines, whose edges may cover a pixel
    // too little to light it.
    EXPECT_NEAR(r.ink_left, picture.LeftmostLit(), 1) << row.text_height;
    EXPECT_NEAR(r.ink_right, picture.RightmostLit() + 1, 1) << row.text_height;
  }
}

TEST(VectorCanvas, TextFollowsTheTransformAndTheClip) {
  Picture picture(200, 100);
  VectorCanvas canvas(picture.data(), 200, 100, 100, 50);  // two pixels per unit
  CanvasObserver observer;
  canvas.AttachObserver(&observer);
  canvas.AddFont("DejaVu Sans");
  canvas.textHeight = 10;
  canvas.Translate(20, 0);
  canvas.DrawText(10, 30, "H", kWhite, 0);
  EXPECT_NEAR(observer.records[0].start_x, 60, 1e-9) << "(10 + 20) x 2";
  EXPECT_NEAR(observer.records[0].start_y, 60, 1e-9);
  EXPECT_GE(picture.LeftmostLit(), 60);
  EXPECT_LT(picture.RightmostLit(), 60 + 20);

  const double left_half[] = {0, 0, 50, 0, 50, 50, 0, 50};
  canvas.Clear();
  canvas.clipRule = VectorCanvas::kClipIntersect;
  canvas.SetClipPolygon(left_half, sizeof left_half);
  canvas.DrawText(40, 30, "HHHHH", kWhite, 0);
  EXPECT_GT(picture.LitCount(), 0);
  EXPECT_EQ(picture.LitCount(101, 0, 200, 100), 0);
  EXPECT_TRUE(observer.records.back().is_clipped);

  // Under the clip shape and a clip box cutting the glyphs, the ink ends at
  // the box's last row.
  canvas.Clear();
  ASSERT_TRUE(canvas.SetClipBox(0, 0, 100, 27));  // rows 0 to 53
  canvas.DrawText(10, 30, "HH", kWhite, 0);
  EXPECT_GT(picture.LitCount(0, 53, 200, 54), 0);
  EXPECT_EQ(picture.LitCount(0, 54, 200, 100), 0);
  EXPECT_EQ(observer.records.back().ink_bottom, 54);
}

}  // namespace

namespace {

// One thing each variant changes against the first, so that texts kept
// from an earlier picture under a key that missed it would show.
enum class TextVariant { kBase, kTaller, kUnhinted, kMovedByAFraction, kTurned, kRasterClip, kCentred, kOtherText, kCount };

void DrawTexts(VectorCanvas& canvas, TextVariant variant) {
  canvas.Clear();
  canvas.SetWorldWindow(0, 0, 1, 1);
  canvas.textHeight = variant == TextVariant::kTaller ? 22 : 20;
  canvas.hinting = variant == TextVariant::kUnhinted ? 0 : 1;
  if (variant == TextVariant::kRasterClip) canvas.ClipRasterizer(-60, -30, 20, 10);
  else canvas.ClipRasterizer(0, 0, 0, 0);
  if (variant == TextVariant::kTurned) canvas.Rotate(10);
  const double shift = variant == TextVariant::kMovedByAFraction ? 0.3 : 0;
  canvas.DrawText(-50 + shift, 0, variant == TextVariant::kOtherText ? "1250" : "1240", kGreen,
                  variant == TextVariant::kCentred ? 1 : 0);
  canvas.textHeight = 28;
  canvas.DrawText(-40, 30, "FPA", kWhite, 2);
  canvas.ResetTransform();
}

}  // namespace

// Given a canvas that drew every variant before, when it draws each again
// (the unchanged texts from what it kept), then its pixels and text records
// are those of a new canvas drawing the variant once.
TEST(VectorCanvas, TextsDrawnAgainMatchAFreshCanvas) {
  Picture kept_picture(160, 90);
  VectorCanvas kept(kept_picture.data(), 160, 90);
  kept.AddFont("DejaVu Sans");
  for (int round = 0; round < 2; ++round) {
    for (int v = 0; v < static_cast<int>(TextVariant::kCount); ++v) {
      CanvasObserver kept_records;
      kept.AttachObserver(&kept_records);
      DrawTexts(kept, static_cast<TextVariant>(v));
      kept.AttachObserver(nullptr);
      Picture fresh_picture(160, 90);
      VectorCanvas fresh(fresh_picture.data(), 160, 90);
      fresh.AddFont("DejaVu Sans");
      CanvasObserver fresh_records;
      fresh.AttachObserver(&fresh_records);
      DrawTexts(fresh, static_cast<TextVariant>(v));
      EXPECT_GT(fresh_picture.LitCount(), 0);
      bool same = true;
      for (int32_t y = 0; y < 90; ++y)
        for (int32_t x = 0; x < 160; ++x) same = same && kept_picture.At(x, y) == fresh_picture.At(x, y);
      EXPECT_TRUE(same) << "round " << round << ", variant " << v;
      ASSERT_EQ(kept_records.records.size(), fresh_records.records.size());
      for (size_t i = 0; i < fresh_records.records.size(); ++i) {
        const CanvasRecord& a = kept_records.records[i];
        const CanvasRecord& b = fresh_records.records[i];
        EXPECT_EQ(a.glyphs, b.glyphs);
        EXPECT_EQ(a.start_x, b.start_x);
        EXPECT_EQ(a.advance, b.advance);
      }
    }
  }
}

// The canvas keeps the clip shape's raster while the shape stands: a shape
// changed, emptied or mapped by a new world window clips the next drawing
// anew, as on a canvas that never saw the old one.
TEST(VectorCanvas, ADrawingIsClippedByTheClipShapeInForceNow) {
  const double left[] = {0, 0, 30, 0, 30, 40, 0, 40};
  const double right[] = {30, 0, 60, 0, 60, 40, 30, 40};
  struct Step {
    const char* note;
    void (*change)(VectorCanvas&, const double*, const double*);
  };
  const Step steps[] = {
      {"shape replaced", [](VectorCanvas& c, const double*, const double* r) {
         c.ClearClipPath();
         c.SetClipPolygon(r, 8 * sizeof(double));
       }},
      {"shape grown", [](VectorCanvas& c, const double*, const double*) {
         const double strip[] = {30, 0, 45, 0, 45, 40, 30, 40};
         c.SetClipPolygon(strip, sizeof strip);
       }},
      {"shape emptied", [](VectorCanvas& c, const double*, const double*) { c.ClearClipPath(); }},
      {"world window moved", [](VectorCanvas& c, const double*, const double*) { c.SetWorldWindow(-20, -20, 1, 1); }},
      {"ellipse added", [](VectorCanvas& c, const double*, const double*) { c.SetClipEllipse(45, 20, 10, 10); }},
  };
  for (const Step& step : steps) {
    Picture kept_picture(60, 40), fresh_picture(60, 40);
    VectorCanvas kept(kept_picture.data(), 60, 40), fresh(fresh_picture.data(), 60, 40);
    kept.SetClipPolygon(left, sizeof left);
    FillSquare(kept, 30, 20, 30, kWhite);  // rasterises the first shape
    kept.Clear();
    fresh.SetClipPolygon(left, sizeof left);
    step.change(kept, left, right);
    step.change(fresh, left, right);
    FillSquare(kept, 30, 20, 30, kWhite);
    FillSquare(fresh, 30, 20, 30, kWhite);
    EXPECT_GT(fresh_picture.LitCount(), 0) << step.note;
    bool same = true;
    for (int32_t y = 0; y < 40; ++y)
      for (int32_t x = 0; x < 60; ++x) same = same && kept_picture.At(x, y) == fresh_picture.At(x, y);
    EXPECT_TRUE(same) << step.note;
  }
}

// Glyphs are blended from what they gave at the same fraction of a pixel
// elsewhere: a number that changes and moves by whole pixels draws the
// pixels of a glyph rasterised in place; a text past the picture's edge is
// cut there as a fresh one is. The narrowed face's advances put every pen
// after a text's first glyph off any round fraction. Each text is drawn
// twice, the second time from what the canvas kept; the reference canvas
// draws it with a clip shape in force that cuts none of it (a pixel in the
// corner, subtracted), so every glyph is rasterised where it stands.
TEST(VectorCanvas, ChangingNumbersDrawAsGlyphsRasterisedInPlace) {
  struct Case {
    double x, y;
    const char* text;
  };
  const Case cases[] = {
      {10.25, 30.5, "1234"}, {57.25, 61.5, "4321"}, {3.25, 33.5, "1000"}, {-6.25, 30.5, "4214"}, {140.25, 95.5, "31"},
      {10.25, 60.75, "1234"},  // the first glyphs again, at another fraction of a pixel down
      {11.3, 40.7, "2341"},    {60.3, 70.7, "3412"},  // anchored off the round places, rasterised in place
  };
  const double corner[] = {0, 0, 1, 0, 1, 1, 0, 1};
  Picture kept_picture(160, 100);
  VectorCanvas kept(kept_picture.data(), 160, 100);
  kept.AddFont("DejaVu Sans");
  kept.textHeight = 24;
  for (const Case& c : cases) {
    Picture fresh_picture(160, 100);
    VectorCanvas fresh(fresh_picture.data(), 160, 100);
    fresh.AddFont("DejaVu Sans");
    fresh.textHeight = 24;
    fresh.SetClipPolygon(corner, sizeof corner);
    fresh.DrawText(c.x, c.y, c.text, kGreen, 0);
    EXPECT_GT(fresh_picture.LitCount(), 0) << c.text;
    for (int round = 0; round < 2; ++round) {
      kept.Clear();
      EXPECT_EQ(kept.DrawText(c.x, c.y, c.text, kGreen, 0), static_cast<int32_t>(std::strlen(c.text)));
      bool same = true;
      for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 160; ++x) same = same && kept_picture.At(x, y) == fresh_picture.At(x, y);
      EXPECT_TRUE(same) << c.text << " at " << c.x << ", round " << round;
    }
  }
}

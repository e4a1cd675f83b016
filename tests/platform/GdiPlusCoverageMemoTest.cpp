#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "platform/graphics/Fill.h"
#include "platform/graphics/GdiPlusFonts.h"
#include "platform/graphics/GdiPlusObjects.h"
#include "tests/platform/GdiPlusTestSupport.h"

namespace {

using namespace gdiplus;

class GdiPlusCoverageMemo : public NoLeakedObjects {};

// One thing each variant changes against variant 0, so that a memo keyed
// without it would blend a stale coverage.
enum Variant {
  kBase,
  kOtherClip,
  kOtherPenWidth,
  kDashed,
  kOtherTransform,
  kOtherColours,
  kOtherText,
  kAliased,
  kOtherMapping,
  kMovedByAFraction,
  kVariantCount
};

// A picture of fills, strokes and texts, partly clipped to a rectangle ored
// with an ellipse, partly turned, partly translucent.
void DrawScene(DrawingSurface& surface, Graphics& graphics, Variant variant) {
  surface.MapLogical(variant == kOtherMapping ? 150 : 160, 100);
  gdi::ClearBitmap(surface.dc(), 0x00402010);
  graphics.SetSmoothingMode(variant == kAliased ? SmoothingModeNone : SmoothingModeAntiAlias);
  const gdi::HRGN clip = gdi::CreateRectRgn(8, 6, variant == kOtherClip ? 70 : 90, 60);
  const gdi::HRGN ellipse = gdi::CreateEllipticRgn(60, 20, 150, 90);
  gdi::CombineRgn(clip, clip, ellipse, gdi::RGN_OR);
  gdi::DeleteObject(ellipse);
  graphics.SetClip(clip);
  gdi::DeleteObject(clip);

  const ARGB fill = variant == kOtherColours ? 0xFF2080F8 : 0xFF00F800;
  const ARGB translucent = variant == kOtherColours ? 0x60F80000 : 0x80F8F8F8;
  const float shift = variant == kMovedByAFraction ? 0.37f : 0.0f;
  SolidBrush brush(fill);
  graphics.FillRectangle(&brush, 0.0f, 0.0f, 120.0f, 40.0f);
  Pen pen(0xFFF8F8F8, variant == kOtherPenWidth ? 4.0f : 3.0f);
  pen.SetStartCap(LineCapRound);
  if (variant == kDashed) pen.SetDashStyle(DashStyleDash);
  graphics.DrawLine(&pen, 2.0f + shift, 3.0f, 150.0f, 90.0f);
  graphics.DrawEllipse(&pen, 40.0f + shift, 20.0f, 70.0f, 50.0f);
  // Short ticks of square caps, turned: rows where a cap and the body both
  // leave covers of every size, merged by the larger.
  Pen tick(0xFFF8F8F8, 2.7f);
  tick.SetStartCap(LineCapSquare);
  tick.SetEndCap(LineCapSquare);
  for (int k = 0; k < 12; ++k) {
    const float a = 0.27f * static_cast<float>(k), x = 100.0f + 11.3f * static_cast<float>(k % 4);
    const float y = 8.0f + 10.7f * static_cast<float>(k / 4) + shift;
    graphics.DrawLine(&tick, x, y, x + 6.0f * std::cos(a), y + 6.0f * std::sin(a));
  }

  Matrix turn;
  turn.Translate(-80, -50, MatrixOrderAppend);
  turn.Rotate(variant == kOtherTransform ? 20.0f : 15.0f, MatrixOrderAppend);
  turn.Translate(80, 50, MatrixOrderAppend);
  graphics.SetTransform(&turn);
  const PointF triangle[] = {{60, 30}, {100, 40}, {70 + shift, 70}};
  SolidBrush see_through(translucent);
  graphics.FillPolygon(&see_through, triangle, 3, FillModeAlternate);
  graphics.ResetTransform();

  const FontFamily family(u"DejaVu Sans");
  const Font font(&family, 14);
  graphics.DrawString(variant == kOtherText ? u"AB 124" : u"AB 123", -1, &font, PointF{10 + shift, 62}, nullptr,
                      &brush);
  graphics.ResetClip();
  graphics.DrawString(u"88", -1, &font, PointF{120, 5}, nullptr, &see_through);
  graphics.FillRectangle(&see_through, 5.5f, 80.25f, 60.0f, 12.5f);
}

bool SamePixels(const DrawingSurface& a, const DrawingSurface& b) {
  return a.size_bytes() == b.size_bytes() && std::memcmp(a.bytes(), b.bytes(), a.size_bytes()) == 0;
}

// Given a graphics object that has drawn every variant before, when it draws
// each again (from its memo where nothing changed, from the third drawing
// on, as a drawing is memoised when it misses again), then the pixels are
// those a new graphics object draws.
TEST_F(GdiPlusCoverageMemo, PicturesDrawnAgainMatchAFreshDrawing) {
  DrawingSurface kept_surface(160, 100);
  Graphics kept(kept_surface.dc());
  for (int round = 0; round < 3; ++round) {
    for (int v = 0; v < kVariantCount; ++v) {
      const auto variant = static_cast<Variant>(v);
      DrawScene(kept_surface, kept, variant);
      DrawingSurface fresh_surface(160, 100);
      Graphics fresh(fresh_surface.dc());
      DrawScene(fresh_surface, fresh, variant);
      EXPECT_TRUE(SamePixels(kept_surface, fresh_surface)) << "round " << round << ", variant " << v;
      EXPECT_GT(fresh_surface.LitCount(), 0);
    }
  }
}

// Draws text lines on one graphics object kept for all, or, with none
// kept, each line on a graphics object of its own, which has drawn nothing
// before and so rasterises the line whole.
class LineDrawer {
 public:
  LineDrawer(DrawingSurface& surface, Graphics* kept) : surface_(surface), kept_(kept) {}

  void Draw(const std::u16string& text, const Font& font, PointF place, const SolidBrush& brush,
            gdi::HRGN clip = {}, const Matrix* transform = nullptr) {
    std::unique_ptr<Graphics> own;
    if (kept_ == nullptr) own = std::make_unique<Graphics>(surface_.dc());
    Graphics& graphics = kept_ != nullptr ? *kept_ : *own;
    graphics.SetSmoothingMode(SmoothingModeAntiAlias);
    if (clip) graphics.SetClip(clip);
    else graphics.ResetClip();
    if (transform != nullptr) graphics.SetTransform(transform);
    else graphics.ResetTransform();
    ASSERT_EQ(graphics.DrawString(text.c_str(), -1, &font, place, nullptr, &brush), Ok);
  }

 private:
  DrawingSurface& surface_;
  Graphics* kept_;
};

std::u16string Wide(const char* text) { return std::u16string(text, text + std::strlen(text)); }

// One frame of readouts whose values move on with the frame: small and
// large, plain, bold (drawn emboldened), turned, translucent, at fractions
// of a pixel, partly off the picture, and partly clipped by a region that
// changes every few frames; and lines whose glyphs share pixels, lie on
// each other or one on the other at one place.
void DrawReadouts(DrawingSurface& surface, Graphics* kept, int frame) {
  surface.MapLogical(320, 200);
  gdi::ClearBitmap(surface.dc(), 0x00000000);
  LineDrawer lines(surface, kept);
  const FontFamily family(u"DejaVu Sans");
  const Font small(&family, 13);
  const Font large(&family, 41);
  const Font bold(&family, 17, FontStyleBold);
  SolidBrush green(kOpaqueGreen);
  SolidBrush see_through(0x90F8D040);
  const gdi::HRGN clip = gdi::CreateRectRgn(frame / 4 % 2 == 0 ? 20 : 31, 10, 120, 90);
  const gdi::HRGN ellipse = gdi::CreateEllipticRgn(90, 40, 150, 95);
  gdi::CombineRgn(clip, clip, ellipse, gdi::RGN_OR);
  gdi::DeleteObject(ellipse);
  for (int i = 0; i < 24; ++i) {
    const int tenths = (i * 373 + frame * (1 + i % 5)) % 10000;
    char text[16];
    std::snprintf(text, sizeof text, "%03d.%d", tenths / 10, tenths % 10);
    const Font& font = i % 6 == 5 ? large : i % 3 == 1 ? bold : small;
    const PointF place{-12.0f + 58.3f * static_cast<float>(i % 6), -6.0f + 51.7f * static_cast<float>(i / 6)};
    lines.Draw(Wide(text), font, place, i % 4 == 3 ? see_through : green, i >= 12 ? clip : gdi::HRGN{});
  }
  const std::u16string tight[] = {u"WAVAW", u"ffiyj/", u"e\u0301\u0301x\u0336y\u0336", u"-+-|"};
  for (int i = 0; i < 8; ++i) {
    const PointF place{35.0f + 120.0f * static_cast<float>(i % 2), 30.0f + 45.5f * static_cast<float>(i / 2)};
    lines.Draw(tight[(i + frame / 3) % 4], i % 3 == 0 ? large : small, place, green, i < 4 ? clip : gdi::HRGN{});
  }
  Matrix turn;
  turn.Translate(-160, -100, MatrixOrderAppend);
  turn.Rotate(12.5f, MatrixOrderAppend);
  turn.Translate(160, 100, MatrixOrderAppend);
  char text[16];
  std::snprintf(text, sizeof text, "%d", 1000 + frame % 7);
  lines.Draw(Wide(text), large, PointF{150.25f, 80.5f}, green, {}, &turn);
  gdi::DeleteObject(clip);
}

// Given a graphics object that drew the frames before, when it draws
// readouts whose characters change in place (from the glyphs it drew
// there before, where they repeat), then every frame has the pixels of its
// lines each rasterised whole.
TEST_F(GdiPlusCoverageMemo, ReadoutsChangingInPlaceMatchLinesRasterisedWhole) {
  DrawingSurface kept_surface(160, 100);
  Graphics kept(kept_surface.dc());
  for (int frame = 0; frame < 40; ++frame) {
    DrawReadouts(kept_surface, &kept, frame);
    DrawingSurface whole_surface(160, 100);
    DrawReadouts(whole_surface, nullptr, frame);
    EXPECT_TRUE(SamePixels(kept_surface, whole_surface)) << "frame " << frame;
    EXPECT_GT(whole_surface.LitCount(), 1000);
  }
}

// The recorder sees a text line drawn from the memo as it saw it drawn first.
TEST_F(GdiPlusCoverageMemo, TextDrawnFromTheMemoIsRecordedAsDrawnFirst) {
  DrawingSurface surface(80, 30);
  Graphics graphics(surface.dc());
  const FontFamily family(u"DejaVu Sans Mono");
  const Font font(&family, 16);
  SolidBrush brush(kOpaqueGreen);
  gdi::CallRecorder recorder;
  graphics.AttachRecorder(&recorder);
  // Memoised at the second drawing, drawn from the memo at the third.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(graphics.DrawString(u"12A", -1, &font, PointF{2, 2}, nullptr, &brush), Ok);
  graphics.AttachRecorder(nullptr);
  ASSERT_EQ(recorder.records.size(), 3u);
  const gdi::CallRecord& first = recorder.records[0];
  const gdi::CallRecord& again = recorder.records[2];
  EXPECT_EQ(again.text.used_families, first.text.used_families);
  EXPECT_FALSE(first.text.used_families.empty());
  EXPECT_EQ(again.text.text, "12A");
  EXPECT_EQ(again.bounds.left, first.bounds.left);
  EXPECT_EQ(again.bounds.right, first.bounds.right);
  EXPECT_EQ(again.bounds.bottom, first.bounds.bottom);
}

}  // namespace

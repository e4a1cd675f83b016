/*
 * Draws small symbols line by line through the drawing object, and holds a frequency test, a
 * colour unpacker and a pen set-up that draw nothing. Shapes are offsets added to a given point,
 * except that the bar moves the origin instead; the triple line also turns its offsets about the
 * point. The marks that share a context with GDI text end with a flush. No state is kept here, but
 * rotation, origin and pen settings persist in the objects passed in.
 */
#include "display/DrawingRoutines.h"

#include <cmath>

#include "display/FontsSubsystem.h"
#include "display/GraphicalSubsystem.h"
#include "platform/graphics/GdiPlusGraphics.h"
#include "platform/graphics/GdiPlusObjects.h"
#include "platform/graphics/Text.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kGreen = 0x00FF00;
// The navigation format's size-26 font pair.
constexpr int kTodFontPair = 18;

struct Segment {
  int32_t x1, y1, x2, y2;
};
// Offsets from the point before rotation. The short shape's right line ends
// one unit further out than its left one; it always has.
constexpr Segment kTripleLineLong[3] = {{-4, -107, -4, -54}, {4, -54, 4, -107}, {0, -54, 0, 0}};
constexpr Segment kTripleLineShort[3] = {{-8, -123, -8, -62}, {8, -62, 8, -124}, {0, -62, 0, 0}};
constexpr float kTripleLineLongAbove_nm = 20.0f;

// GDI+ may hold drawing back in a batch. GetHDC flushes it to the context, and the matching
// ReleaseHDC must follow before the graphics can draw again. A null graphics is skipped.
void FlushToContext(gdiplus::Graphics* graphics) {
  if (graphics) graphics->ReleaseHDC(graphics->GetHDC());
}

}  // namespace

void DrawStarSymbol(GraphicalSubsystem& drawing, gdiplus::Graphics* graphics, float x, float y, uint32_t colour) {
  // The last corner repeats the first, so twelve lines between neighbours close the outline.
  const float offsets[13][2] = {{-17, 0}, {-9, -3}, {-3, -9}, {0, -17}, {3, -9},  {9, -3},  {17, 0},
                                {9, 3},   {3, 9},   {0, 17},  {-3, 9},  {-9, 3},  {-17, 0}};
  for (int i = 0; i < 12; ++i) {
    // Truncated toward zero as the corners always were; float to float keeps
    // any coordinate defined.
    const float x1 = std::trunc(x + offsets[i][0]);
    // The sum is truncated, not the offset: with y = 100.7 the offsets -17 and 17 give 83 and 117.
    const float y1 = std::trunc(y + offsets[i][1]);
    const float x2 = std::trunc(x + offsets[i + 1][0]);
    const float y2 = std::trunc(y + offsets[i + 1][1]);
    drawing.DrawLineF(graphics, x1, y1, x2, y2, colour);
  }
}

void DrawRotatedTripleLine(GraphicalSubsystem& drawing, gdiplus::Graphics* graphics, float x, float y, float angle,
                           uint32_t colour) {
  // Sets the pivot and angle that the RotateX and RotateY calls below use, so it must come before
  // them.
  drawing.SetPointRotation(angle, x, y, 0);
  const Segment* shape = NavFormatRange > kTripleLineLongAbove_nm ? kTripleLineLong : kTripleLineShort;
  for (int i = 0; i < 3; ++i) {
    const float ax = x + static_cast<float>(shape[i].x1);
    const float ay = y + static_cast<float>(shape[i].y1);
    const float bx = x + static_cast<float>(shape[i].x2);
    const float by = y + static_cast<float>(shape[i].y2);
    // Each turned coordinate depends on both x and y, so both calls get the whole unrotated pair.
    drawing.DrawLineF(graphics, drawing.RotateX(ax, ay), drawing.RotateY(ax, ay), drawing.RotateX(bx, by),
                      drawing.RotateY(bx, by), colour);
  }
}

void DrawTodSymbol(GraphicalSubsystem& drawing, const FontsSubsystem& fonts, gdiplus::Graphics* graphics, float x,
                   float y) {
  drawing.DrawEllipseF(graphics, x - 16, y - 16, 32, 32, kWhite);
  drawing.DrawText(graphics, fonts.Font(kTodFontPair + FontFaceSelector), u"TOD", 3, x + 29, y - 49, kWhite, 0, 0);
}

void DrawBarIndicator(GraphicalSubsystem& drawing, gdiplus::Graphics* graphics, int32_t x, int32_t y, uint8_t value,
                      uint8_t highlighted) {
  drawing.Translate(graphics, static_cast<float>(x), static_cast<float>(y + 5));
  const uint32_t colour = highlighted != 0 ? kGreen : kWhite;
  drawing.DrawLine(graphics, 0, 0, 7, 0, colour);
  drawing.DrawLine(graphics, 7, 0, 7, 27, colour);
  drawing.DrawLine(graphics, 7, 27, 0, 27, colour);
  drawing.DrawLine(graphics, 0, 27, 0, 0, colour);
  // Height of the empty part above the fill: 255 gives 0 and fills all 27 units, 128 gives 127 *
  // 26 >> 8 = 12 and fills 15, and 0 gives 25, which leaves 2 filled.
  const int32_t top = ((255 - value) * 26) >> 8;
  drawing.FillRect(graphics, 0, top, 7, 27 - top, colour);
  // Takes the origin back, or whatever is drawn next would be shifted to the bar.
  drawing.Translate(graphics, 0, 0);
}

void DrawLeftArrowMark(GraphicalSubsystem& drawing, gdiplus::Graphics* graphics, int32_t x, int32_t y,
                       uint32_t colour) {
  drawing.DrawLine(graphics, x + 3, y + 7, x - 4, y + 7, colour);
  drawing.DrawLine(graphics, x - 4, y + 7, x - 1, y + 5, colour);
  drawing.DrawLine(graphics, x - 4, y + 7, x - 1, y + 9, colour);
  FlushToContext(graphics);
}

void DrawRightArrowMark(GraphicalSubsystem& drawing, gdiplus::Graphics* graphics, int32_t x, int32_t y,
                        uint32_t colour) {
  drawing.DrawLine(graphics, x - 3, y + 7, x + 5, y + 7, colour);
  drawing.DrawLine(graphics, x + 5, y + 7, x + 2, y + 5, colour);
  drawing.DrawLine(graphics, x + 5, y + 7, x + 2, y + 9, colour);
  FlushToContext(graphics);
}

void DrawBoxedMMark(GraphicalSubsystem& drawing, gdi::HDC dc, gdiplus::Graphics* graphics, int32_t x, int32_t y,
                    uint32_t colour) {
  // The letter bypasses the GDI+ graphics, so only the box lines depend on the flush at the end.
  gdi::TextOutA(dc, x - 2, y, "M", 1);
  drawing.DrawLine(graphics, x - 4, y, x + 7, y, colour);
  drawing.DrawLine(graphics, x + 7, y, x + 7, y + 13, colour);
  drawing.DrawLine(graphics, x + 7, y + 13, x - 4, y + 13, colour);
  drawing.DrawLine(graphics, x - 4, y + 13, x - 4, y, colour);
  FlushToContext(graphics);
}

bool IsIlsFrequency(double f) {
  // Written as a negated range so that NaN, which fails both comparisons, is refused too.
  if (!(f >= 108.0 && f < 112.0)) return false;
  // The fraction in whole hundredths, 0..100: a fraction of .995 and above
  // rounds to 100, which is none of the five VOR fractions.
  const double hundredths = std::floor((f - std::floor(f)) * 100 + 0.5);
  // 110.20 gives 20 and is refused, 110.30 gives 30 and passes. The exact comparison works only
  // because the hundredths were rounded to whole numbers first.
  for (double vor : {0.0, 20.0, 40.0, 60.0, 80.0})
    if (hundredths == vor) return false;
  return true;
}

void UnpackColour555(const uint16_t* word, uint8_t* flag, uint8_t* first, uint8_t* second, uint8_t* third) {
  // 0x7C1F gives flag 0, first 31, second 0 and third 31. The channels stay in 0..31 and are not
  // widened to bytes.
  const uint16_t w = *word;
  *flag = static_cast<uint8_t>(w >> 15);
  *first = static_cast<uint8_t>((w >> 10) & 0x1F);
  *second = static_cast<uint8_t>((w >> 5) & 0x1F);
  *third = static_cast<uint8_t>(w & 0x1F);
}

void UseRoundedPen(gdiplus::Pen& pen) {
  // These settings stay on the pen until someone changes them; the width is left as it was.
  pen.SetLineJoin(gdiplus::LineJoinBevel);
  pen.SetStartCap(gdiplus::LineCapRound);
  pen.SetEndCap(gdiplus::LineCapRound);
  pen.SetDashCap(gdiplus::DashCapFlat);
  pen.SetAlignment(gdiplus::PenAlignmentCenter);
}

/*
 * Draws the fixed picture chosen by the flag byte and returns the same interval on each path. A
 * background fill comes first, white winning over grey, then either the green cross or the notice
 * goes on top, the cross winning. The drawing object is shared state: once a non-zero flag byte
 * has been handled, its brightness stays at 255.
 */
#include "display/DisplayTestPattern.h"

#include "display/FontsSubsystem.h"
#include "display/GraphicalSubsystem.h"
#include "platform/graphics/GdiPlusObjects.h"

namespace {

constexpr int32_t kWindowWidth = 1002;
constexpr int32_t kWindowHeight = 1336;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kDarkGrey = 0x303030;
constexpr uint32_t kGreen = 0x00FF00;
constexpr float kCrossVerticalWidth = 42.0f;
constexpr float kCrossHorizontalWidth = 29.4f;
// The size-40 font pair.
constexpr int kAvailFontPair = 24;

}  // namespace

uint32_t DrawDisplayTestPattern(GraphicalSubsystem& drawing, const FontsSubsystem* fonts, gdi::HDC,
                                gdiplus::Graphics* graphics, uint8_t flags) {
  if (flags == 0) return kTestPatternInterval;
  drawing.brightness = 255;
  if (flags & kTestPatternWhite)
    drawing.FillRect(graphics, 0, 0, kWindowWidth, kWindowHeight, kWhite);
  else if (flags & kTestPatternGrey)
    drawing.FillRect(graphics, 0, 0, kWindowWidth, kWindowHeight, kDarkGrey);

  if (flags & kTestPatternCross) {
    gdiplus::Pen& pen = *drawing.pen;
    pen.SetStartCap(gdiplus::LineCapFlat);
    pen.SetEndCap(gdiplus::LineCapFlat);
    pen.SetDashCap(gdiplus::DashCapFlat);
    // The pen outlives this call, so its width is put back after the cross, whose two strokes need
    // different widths. Later drawing would otherwise inherit 29.4.
    const float width = pen.GetWidth();
    pen.SetWidth(kCrossVerticalWidth);
    drawing.DrawLine(graphics, 512, 420, 512, 916, kGreen);
    pen.SetWidth(kCrossHorizontalWidth);
    drawing.DrawLine(graphics, 319, 412, 701, 411, kGreen);
    pen.SetWidth(width);
  } else if ((flags & kTestPatternAvail) && fonts) {
    drawing.DrawText(graphics, fonts->Font(kAvailFontPair + FontFaceSelector), u"AVAIL", 5, 512, 629, kWhite, 2, 0);
  }
  return kTestPatternInterval;
}

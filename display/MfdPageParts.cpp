#include "display/MfdPageParts.h"

#include <algorithm>
#include <cstring>

#include "display/DrawingRoutines.h"
#include "display/FontsSubsystem.h"
#include "display/GraphicalSubsystem.h"
#include "display/NavFormat.h"
#include "platform/graphics/GdiPlusGraphics.h"
#include "platform/graphics/GdiPlusObjects.h"

namespace {
constexpr gdiplus::TextRenderingHint kAntiAlias = 4;
// The system pages draw their outlines no thinner than this, whatever the
// place's page pen width.
constexpr float kMinSystemPagePenWidth = 6;
}  // namespace

void MfdDrawing::Text(float x, float y, uint8_t alignment, uint8_t cell, const char* text, uint32_t colour) const {
  d.DrawTextN(g, fonts.Font(cell + FontFaceSelector), text, static_cast<int32_t>(std::strlen(text)), x, y, colour,
              alignment, 0);
}

void MfdDrawing::Wide(float x, float y, uint8_t alignment, uint8_t cell, const char16_t* text, uint32_t colour) const {
  d.DrawText(g, fonts.Font(cell + FontFaceSelector), text, -1, x, y, colour, alignment, 0);
}

void SetUpMfdSystemPage(GraphicalSubsystem& drawing, gdiplus::Graphics* graphics, uint8_t variant) {
  FontFaceSelector = variant == 0 ? 0 : 1;
  MfdPenWidth = variant == 0 ? 7.5f : 5.0f;
  MfdWidePenWidth = variant == 0 ? 12.0f : 8.0f;
  // Text contrast and the string format's near alignment are what the
  // drawing stand-in always uses; only the rendering hint is kept.
  if (graphics) graphics->SetTextRenderingHint(kAntiAlias);
  gdiplus::Pen& pen = *drawing.pen;
  pen.SetWidth(std::max({MfdPenWidth, BasePenWidth, kMinSystemPagePenWidth}));
  UseRoundedPen(pen);
  // The page above a strip leaves its transforms cleared, but a strip must
  // not depend on that.
  drawing.Translate(graphics, 0, 0);
}

void DrawPointer(const MfdDrawing& m, const gdiplus::Point* points, int32_t count, float angle, float pivot_x,
                 float pivot_y) {
  m.d.SetRotation(m.g, angle, 0, 0, 0);
  m.d.Translate(m.g, pivot_x, pivot_y);
  m.d.FillPolygon(m.g, points, count, mfd_colours::kWhite);
  m.d.Translate(m.g, 0, 0);
}

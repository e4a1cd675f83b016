/*
 * Gathers the blocks an engine page reads into one set of references, and puts the shared pen,
 * font choice and transform into a known state; the inputs come first, as they hold the drawing
 * object.
 */
#include "display/EnginePageSetup.h"

#include <algorithm>

#include "display/DisplayBlockPointers.h"
#include "display/DrawingRoutines.h"
#include "display/GraphicalSubsystem.h"
#include "platform/graphics/GdiPlusGraphics.h"
#include "platform/graphics/GdiPlusObjects.h"

namespace {
constexpr gdiplus::TextRenderingHint kAntiAliasGridFit = 4;
}

std::optional<EnginePageInputs> EnginePageInputsFor(gdiplus::Graphics* graphics) {
  const DisplayBlockPointers& b = DisplayBlocks();
  GraphicalSubsystem* drawing = LoadDisplayPointer(b.graphics);
  // Every pointer dereferenced below is tested here; graphics is passed on untested and may be
  // null.
  if (!drawing || !b.fonts || !b.FADEC_ || !b.PCU_ || !b.Fuel_ || !b.Stall_ || !b.EFISdata_ || !b.airData_ || !b.Air_)
    return std::nullopt;
  return EnginePageInputs{*drawing, *b.fonts,  graphics,     *b.FADEC_,   *b.PCU_,
                          *b.Fuel_, *b.Stall_, *b.EFISdata_, *b.airData_, *b.Air_};
}

void SetUpEnginePage(GraphicalSubsystem& drawing, gdiplus::Graphics* graphics, uint8_t variant, float pen_width) {
  // DrawCellText adds this to a spot's cell: cell 24 stays 24 for variant 0 and becomes 25
  // otherwise.
  FontFaceSelector = variant == 0 ? 0 : 1;
  gdiplus::Pen& pen = *drawing.pen;
  pen.SetWidth(std::max(pen_width, BasePenWidth));
  if (graphics) graphics->SetTextRenderingHint(kAntiAliasGridFit);
  UseRoundedPen(pen);
  drawing.Translate(graphics, 0, 0);
  drawing.SetRotation(graphics, 0, 0, 0, 0);
}

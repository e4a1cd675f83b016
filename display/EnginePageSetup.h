#pragma once
// What every engine page does before it draws, and the inputs it draws from.
#include <cstdint>
#include <optional>

#include "display/EngineReadouts.h"

// The drawing object, the font table and the blocks the engine pages read;
// nothing when one of them is missing.
std::optional<EnginePageInputs> EnginePageInputsFor(gdiplus::Graphics* graphics);

// The font-pair member of the place, the page's pen width (never below
// BasePenWidth), smoothed grid-fitted text, bevel joins with round caps and
// no transform.
void SetUpEnginePage(GraphicalSubsystem& drawing, gdiplus::Graphics* graphics, uint8_t variant, float pen_width);

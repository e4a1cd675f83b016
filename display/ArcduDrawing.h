#pragma once
// Colours, font cells and the small text and box helpers the ARCDU screen's
// routines share.
#include <cstdint>
#include <cstring>

#include "display/ArcduDisplay.h"
#include "display/FontsSubsystem.h"
#include "display/GraphicalSubsystem.h"
#include "platform/graphics/GdiPlusObjects.h"

namespace arcdu {

inline constexpr uint32_t kWhite = 0xFFFFFF;
inline constexpr uint32_t kGreen = 0x00FF00;
inline constexpr uint32_t kCyan = 0x8BFDED;
inline constexpr uint32_t kRed = 0xFD334E;
inline constexpr uint32_t kBlack = 0x000000;

// The ARCDU face at its small, medium and large size.
inline constexpr int kSmall = 26;
inline constexpr int kMedium = 27;
inline constexpr int kLarge = 28;

inline constexpr uint8_t kLeft = 0;
inline constexpr uint8_t kRight = 1;
inline constexpr uint8_t kCentre = 2;

inline void Text(const ArcduCanvas& c, int cell, const char* text, float x, float y, uint32_t colour,
                 uint8_t alignment = kLeft) {
  if (!c.fonts) return;
  c.drawing.DrawTextN(c.graphics, c.fonts->Font(cell), text, static_cast<int32_t>(std::strlen(text)), x, y, colour,
                      alignment, 0);
}

inline void Box(const ArcduCanvas& c, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
  c.drawing.FillRect(c.graphics, x, y, w, h, colour);
}

// An option label: black on a green box while active, else white.
inline void Option(const ArcduCanvas& c, const char* text, float x, float y, int32_t bx, int32_t by, int32_t bw,
                   int32_t bh, bool active, int cell = kMedium, uint8_t alignment = kLeft) {
  if (active) Box(c, bx, by, bw, bh, kGreen);
  Text(c, cell, text, x, y, active ? kBlack : kWhite, alignment);
}

// A column of single letters centred on x at the given heights.
inline void LetterColumn(const ArcduCanvas& c, const char* letters, const float* ys, int count, float x,
                         uint32_t colour, int cell = kSmall) {
  for (int k = 0; k < count && letters[k] != '\0'; ++k) {
    const char one[2] = {letters[k], '\0'};
    Text(c, cell, one, x, ys[k], colour, kCentre);
  }
}

// The pages' four white grid lines.
inline void GridLines(const ArcduCanvas& c) {
  c.drawing.DrawLine(c.graphics, 2, 50, 198, 50, kWhite);
  c.drawing.DrawLine(c.graphics, 2, 100, 198, 100, kWhite);
  c.drawing.DrawLine(c.graphics, 2, 150, 198, 150, kWhite);
  c.drawing.DrawLine(c.graphics, 100, 0, 100, 200, kWhite);
}

// Pen width and transforms as every page starts and ends.
inline void ResetPenAndTransforms(const ArcduCanvas& c) {
  c.drawing.pen->SetWidth(BasePenWidth);
  c.drawing.SetRotation(c.graphics, 0, 0, 0, 0);
  c.drawing.Translate(c.graphics, 0, 0);
}

}  // namespace arcdu

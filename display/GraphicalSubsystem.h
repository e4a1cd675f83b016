#pragma once
#include <array>
#include <cstdint>

#include "platform/graphics/GdiTypes.h"

namespace gdiplus {
class Font;
class StringFormat;
struct TextGraphics;
}  // namespace gdiplus

struct DrawingObjectMaker;

inline constexpr const char* kGraphicalSubsystemKey = "Graphical Subsystem";

// The drawing object the displays share. For now it holds the drawing
// settings the states system reads from the GRAPHICS section; the drawing
// tools join it with the graphics stand-in.
class GraphicalSubsystem {
 public:
  // Creates the string format and the eleven GDI fonts (CreateGdiFonts).
  GraphicalSubsystem();
  ~GraphicalSubsystem();
  GraphicalSubsystem(const GraphicalSubsystem&) = delete;
  GraphicalSubsystem& operator=(const GraphicalSubsystem&) = delete;

  // Sets SmoothingQuality and the smoothing mode that follows from it.
  void SetSmoothingQuality(uint8_t quality);

  // 0xRRGGBB scaled by brightness / 256 per channel, held to five significant
  // bits (mask 0xF8F8F8), with alphaMask ORed in; ScaleColourRgb without it.
  uint32_t ScaleColour(uint32_t colour) const;
  uint32_t ScaleColourRgb(uint32_t colour) const;

  // Text at (x, y) aligned 0 left, 1 right (ends at x), 2 centred on x; a
  // background colour other than 0 draws a box of the measured size behind it.
  void DrawText(const gdiplus::TextGraphics& graphics, const gdiplus::Font* font, const char16_t* text,
                int32_t length, float x, float y, uint32_t colour, uint8_t alignment, uint32_t background);
  // DrawText of n 7-bit characters (at most 255).
  void DrawTextN(const gdiplus::TextGraphics& graphics, const gdiplus::Font* font, const char* text, int32_t n,
                 float x, float y, uint32_t colour, uint8_t alignment, uint32_t background);

  static constexpr int kGdiFontCount = 11;
  std::array<gdi::HFONT, kGdiFontCount> fonts{};
  gdiplus::StringFormat* stringFormat = nullptr;
  int32_t brightness = 255;  // 0..255, of the screen being drawn
  uint32_t alphaMask = 0;    // 0xFF000000 once a display entry has run

  static constexpr int32_t kSmoothingHighSpeed = 1;
  static constexpr int32_t kSmoothingAntiAlias = 4;

  uint8_t SmoothingQuality = 0;  // non-zero: anti-aliased drawing
  uint8_t VECTOR_RATE = 0;       // redraw intervals in ticks are shifted left by this many bits
  uint8_t LoadEqualization = 0;  // non-zero: the render thread loops instead of suspending
  int32_t smoothing_mode = kSmoothingHighSpeed;
};

// Makes and frees the registered drawing object for the states system.
extern const DrawingObjectMaker kGraphicalSubsystemMaker;

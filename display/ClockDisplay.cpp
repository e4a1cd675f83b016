/*
 * Paints a clock's two small windows, and only when its picture would change. DrawClock copies the
 * clock's outputs, reduces them and the lighting colour to a checksum, and compares that with the
 * one stored for the clock and colour mode. On a difference it clears both windows and draws digit
 * pairs, colon and dot through a ClockWindow. RenderClock wraps this in the busy flag and tells
 * its caller whether anything was painted.
 */
#include "display/ClockDisplay.h"

#include <cstdio>
#include <cstring>

#include "blocks/ClocksSystemData.h"
#include "display/DisplayBlockPointers.h"
#include "display/DisplayEntries.h"
#include "display/DisplayGraphics.h"
#include "display/GraphicalSubsystem.h"
#include "platform/graphics/GdiPlusFonts.h"
#include "platform/graphics/GdiPlusGraphics.h"

uint16_t ClockPictureChecksum[kClockCount][kClockChecksumSlots] = {};

namespace {

constexpr int32_t kWindowWidth = 49;
constexpr int32_t kWindowHeight = 13;
constexpr uint32_t kOpaque = 0xFF000000;
constexpr uint32_t kDigitColour = 0xC8C8C8;
constexpr uint8_t kBlankPair = 255;
constexpr float kClockFontSize = 16;

// Text positions in the window: the colon between the pairs, the pairs
// against it, the dot (LT at the right, UTC at the left) a little lower.
constexpr float kColonX = 24, kLeftPairX = 23, kRightPairX = 26, kTextY = -3;
constexpr float kDotRightX = 37, kDotLeftX = 11, kDotY = -1;

// Bits pushed out at the top come back at the bottom: 0x81 by 1 gives 0x03.
uint8_t RotateLeft8(uint8_t value, int places) {
  if (places == 0) return value;
  return static_cast<uint8_t>((value << places) | (value >> (8 - places)));
}

// The variable exchange's rotating checksum over the eight outputs, last
// byte first, plus a weighted sum of the lighting colour.
uint16_t ChecksumOf(const ClocksOutputsType& o, LightingColour lighting) {
  // Each digit byte is rotated by its own count so that a value moving to another position changes
  // the sum: a 1 adds 128 as d1_left but 2 as d1_right.
  uint16_t sum = 0;
  sum = static_cast<uint16_t>(sum + o.sc_lower);
  sum = static_cast<uint16_t>(sum + o.sc_upper);
  sum = static_cast<uint16_t>(sum + RotateLeft8(o.arrow_output_sec, 5));
  sum = static_cast<uint16_t>(sum + RotateLeft8(o.dot_pos, 2));
  sum = static_cast<uint16_t>(sum + RotateLeft8(o.d2_right, 4));
  sum = static_cast<uint16_t>(sum + RotateLeft8(o.d2_left, 6));
  sum = static_cast<uint16_t>(sum + RotateLeft8(o.d1_right, 1));
  sum = static_cast<uint16_t>(sum + RotateLeft8(o.d1_left, 7));
  // White light of 255 in each part adds 255 * (25 + 12 + 2) = 9945; the total is cut to 16 bits.
  return static_cast<uint16_t>(sum + lighting.red * 25 + lighting.green * 12 + lighting.blue * 2);
}

struct ClockWindow {
  GraphicalSubsystem& drawing;
  DisplayGraphics* graphics;
  const gdiplus::Font* font;
  uint32_t colour;

  void Text(const char* text, float x, float y, uint8_t alignment) const {
    drawing.DrawTextN(graphics, font, text, static_cast<int32_t>(std::strlen(text)), x, y, colour, alignment, 0);
  }
  // The value 255 leaves a pair dark, so a single digit pair or the colon can show alone. Values
  // below 10 get a leading zero, 7 becoming "07".
  void Pairs(uint8_t colon, uint8_t left, uint8_t right) const {
    char text[8];
    if (colon != 0) Text(":", kColonX, kTextY, 2);
    if (left != kBlankPair) {
      std::snprintf(text, sizeof text, "%02d", left);
      Text(text, kLeftPairX, kTextY, 1);
    }
    if (right != kBlankPair) {
      std::snprintf(text, sizeof text, "%02d", right);
      Text(text, kRightPairX, kTextY, 0);
    }
  }
};

void DrawClockUpperWindow(const ClockWindow& w, const ClocksOutputsType& o) {
  w.Pairs(o.sc_upper, o.d1_left, o.d1_right);
  // 0 shows no dot, 1 puts it at the right, and any other value at the left.
  if (o.dot_pos != 0) w.Text(".", o.dot_pos == 1 ? kDotRightX : kDotLeftX, kDotY, 2);
}

void DrawClockLowerWindow(const ClockWindow& w, const ClocksOutputsType& o) {
  w.Pairs(o.sc_lower, o.d2_left, o.d2_right);
}

}  // namespace

// Dividing by 256 instead of 255 makes full light slightly darker: 200 * 255 >> 8 = 199, and half
// light, 128, gives 100.
uint32_t MultiplyColour(uint32_t colour, LightingColour lighting) {
  const uint32_t red = ((colour >> 16 & 0xFF) * lighting.red) >> 8;
  const uint32_t green = ((colour >> 8 & 0xFF) * lighting.green) >> 8;
  const uint32_t blue = ((colour & 0xFF) * lighting.blue) >> 8;
  return red << 16 | green << 8 | blue;
}

uint32_t DrawClock(gdi::HDC upper_dc, gdi::HDC lower_dc, DisplayGraphics* upper, DisplayGraphics* lower, uint8_t clock,
                   LightingColour lighting, uint8_t plain_colour, bool* drawn) {
  if (drawn) *drawn = false;
  GraphicalSubsystem* drawing = LoadDisplayPointer(DisplayBlocks().graphics);
  const ClocksSystemData* clocks = DisplayBlocks().Clocks_;
  // Both numbers index the checksum table below, so they are checked first; plain_colour serves as
  // a flag and as an index.
  if (!drawing || !clocks || clock >= kClockCount || plain_colour >= kClockChecksumSlots) return kClockRedrawInterval;

  // One copy of the outputs, so that the checksum and the picture agree
  // even while the clock system writes them.
  ClocksOutputsType outputs;
  std::memcpy(&outputs, &clocks->clock[clock].outputs_, sizeof outputs);
  const uint16_t checksum = ChecksumOf(outputs, lighting);
  uint16_t& slot = ClockPictureChecksum[clock][plain_colour];
  if (checksum == slot) return kClockRedrawInterval;
  // Taken before drawing: a picture that failed is not retried until the
  // outputs or the colour change.
  slot = checksum;
  if (drawn) *drawn = true;

  // One checksum covers both windows, so a change in either clears and redraws the pair.
  drawing->ClearRect(upper_dc, 0, 0, kWindowWidth, kWindowHeight);
  drawing->ClearRect(lower_dc, 0, 0, kWindowWidth, kWindowHeight);
  // Full brightness, because the lighting is already multiplied into the digit colour and must not
  // dim it twice.
  drawing->brightness = 255;
  drawing->alphaMask = kOpaque;

  const gdiplus::FontFamily quartz(u"Quartz");
  // Without the Quartz font the digits use GDI+'s generic sans serif family, a shared object that
  // must not be deleted here.
  const gdiplus::FontFamily* family =
      quartz.GetLastStatus() == gdiplus::Ok ? &quartz : gdiplus::FontFamily::GenericSansSerif();
  // UnitWorld measures the size in the window's logical units, so the digits scale along with it.
  const gdiplus::Font font(family, kClockFontSize, gdiplus::FontStyleBold, gdiplus::UnitWorld);
  const uint32_t colour = plain_colour != 0 ? kDigitColour : MultiplyColour(kDigitColour, lighting);
  // The window record only borrows the font and drawing object, which live until this function
  // returns.
  DrawClockUpperWindow({*drawing, upper, &font, colour}, outputs);
  DrawClockLowerWindow({*drawing, lower, &font, colour}, outputs);
  return kClockRedrawInterval;
}

bool RenderClock(gdi::HDC upper_dc, gdi::HDC lower_dc, DisplayGraphics* upper, DisplayGraphics* lower, uint8_t clock,
                 LightingColour lighting, uint8_t plain_colour) {
  // The flag is raised even when the checksum turns out unchanged, and DrawClock returns normally
  // on its early exits, so the reset below is reached.
  StoreDisplayDrawBusy(1);
  bool drawn = false;
  DrawClock(upper_dc, lower_dc, upper, lower, clock, lighting, plain_colour, &drawn);
  StoreDisplayDrawBusy(0);
  // The redraw interval is dropped; the caller learns only whether the pixels were repainted.
  return drawn;
}

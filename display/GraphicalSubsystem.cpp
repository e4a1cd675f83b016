#include "display/GraphicalSubsystem.h"

#include "framework/CProp.h"
#include "framework/DrawingObjectMaker.h"
#include "framework/SettingsTable.h"
#include "platform/graphics/GdiObjects.h"
#include "platform/graphics/GdiPlusFonts.h"
#include "platform/graphics/Text.h"

namespace {

struct GdiFontSlot {
  const char* face;
  int32_t height;
  int32_t width;  // 0: the face's own
  int32_t weight;
  uint32_t pitch_and_family;
};

// "KVZEFISfont" is registered by the font table after these are made; a GDI
// font finds its face when it draws.
constexpr std::array<GdiFontSlot, GraphicalSubsystem::kGdiFontCount> kGdiFontSlots{{
    {"KVZEFISfont", 15, 7, gdi::FW_NORMAL, gdi::FF_MODERN},
    {"KVZEFISfont", 13, 7, gdi::FW_NORMAL, gdi::FF_MODERN},
    {"KVZEFISfont", 11, 5, gdi::FW_NORMAL, gdi::FF_MODERN},
    {"KVZEFISfont", 10, 5, gdi::FW_NORMAL, gdi::FF_MODERN},
    {"KVZEFISfont", 8, 0, gdi::FW_NORMAL, gdi::FF_MODERN},
    {"KVZEFISfont", 12, 5, gdi::FW_NORMAL, gdi::FF_MODERN},
    {"KVZEFISfont", 11, 5, gdi::FW_NORMAL, gdi::FF_MODERN},
    {"KVZEFISfont", 9, 4, gdi::FW_BOLD, gdi::FF_MODERN},
    {"Arial", 16, 0, gdi::FW_NORMAL, gdi::FF_MODERN},
    {"Arial", 13, 0, gdi::FW_NORMAL, gdi::FF_MODERN},
    {"Quartz", 17, 0, gdi::FW_NORMAL, gdi::FF_DONTCARE},
}};

// The layout box DrawText measures in.
constexpr gdiplus::TextBox kMeasureBox{0, 0, 1000, 100};
// DrawTextN widens into a buffer of this many characters, the last one zero.
constexpr int32_t kTextNBuffer = 256;

}  // namespace

GraphicalSubsystem::GraphicalSubsystem() : stringFormat(new gdiplus::StringFormat(0, 0)) {
  for (size_t i = 0; i < fonts.size(); ++i) {
    const GdiFontSlot& slot = kGdiFontSlots[i];
    fonts[i] = gdi::CreateFontA(slot.height, slot.width, 0, 0, slot.weight, 0, 0, 0, gdi::DEFAULT_CHARSET,
                                gdi::OUT_DEFAULT_PRECIS, gdi::CLIP_DEFAULT_PRECIS, gdi::CLEARTYPE_NATURAL_QUALITY,
                                slot.pitch_and_family, slot.face);
  }
}

GraphicalSubsystem::~GraphicalSubsystem() {
  for (gdi::HFONT& font : fonts) {
    if (font) gdi::DeleteObject(font);
    font = {};
  }
  delete stringFormat;
}

uint32_t GraphicalSubsystem::ScaleColourRgb(uint32_t colour) const {
  const uint32_t b = static_cast<uint32_t>(brightness);
  const uint32_t r = (((colour >> 16) & 0xFF) * b) >> 8;
  const uint32_t g = (((colour >> 8) & 0xFF) * b) >> 8;
  const uint32_t bl = ((colour & 0xFF) * b) >> 8;
  return ((r << 16) | (g << 8) | bl) & 0xF8F8F8;
}

uint32_t GraphicalSubsystem::ScaleColour(uint32_t colour) const { return ScaleColourRgb(colour) | alphaMask; }

void GraphicalSubsystem::DrawText(const gdiplus::TextGraphics& graphics, const gdiplus::Font* font,
                                  const char16_t* text, int32_t length, float x, float y, uint32_t colour,
                                  uint8_t alignment, uint32_t background) {
  if (font == nullptr) return;
  if (alignment != 0 || background != 0) {
    gdiplus::TextBox box{};
    gdiplus::MeasureString(text, length, *font, kMeasureBox, stringFormat, &box);
    if (alignment == 1) x -= box.width;
    else if (alignment == 2) x -= box.width / 2;
    // The box is at the truncated point with the truncated size; a background
    // of 0 means no box, so a black box is asked for as 0x000001.
    if (background != 0)
      gdiplus::FillTextBox(graphics, static_cast<float>(static_cast<int32_t>(x)),
                           static_cast<float>(static_cast<int32_t>(y)),
                           static_cast<float>(static_cast<int32_t>(box.width)),
                           static_cast<float>(static_cast<int32_t>(box.height)), ScaleColour(background));
  }
  gdiplus::DrawString(graphics, text, length, *font, x, y, stringFormat, ScaleColour(colour));
}

void GraphicalSubsystem::DrawTextN(const gdiplus::TextGraphics& graphics, const gdiplus::Font* font,
                                   const char* text, int32_t n, float x, float y, uint32_t colour, uint8_t alignment,
                                   uint32_t background) {
  // Longer requests are cut to the buffer rather than written past it.
  if (n < 0 || text == nullptr) n = 0;
  if (n > kTextNBuffer - 1) n = kTextNBuffer - 1;
  std::array<char16_t, kTextNBuffer> wide{};
  for (int32_t i = 0; i < n; ++i) wide[static_cast<size_t>(i)] = static_cast<unsigned char>(text[i]);
  DrawText(graphics, font, wide.data(), n, x, y, colour, alignment, background);
}

void GraphicalSubsystem::SetSmoothingQuality(uint8_t quality) {
  SmoothingQuality = quality;
  smoothing_mode = quality != 0 ? kSmoothingAntiAlias : kSmoothingHighSpeed;
}

namespace {

void CreateDrawingObject(CProp* registry, const SettingsTable& s) {
  // A second call reuses the object instead of losing the first one.
  auto* graphics = registry->get<GraphicalSubsystem>(kGraphicalSubsystemKey);
  if (!graphics) graphics = new GraphicalSubsystem;
  graphics->SetSmoothingQuality(static_cast<uint8_t>(s.GetRounded("GRAPHICS", "SmoothingQuality")));
  graphics->VECTOR_RATE = static_cast<uint8_t>(s.GetRounded("GRAPHICS", "VECTOR_RATE"));
  graphics->LoadEqualization = static_cast<uint8_t>(s.GetRounded("GRAPHICS", "LoadEqualization"));
  registry->addObject(kGraphicalSubsystemKey, graphics);
}

void DestroyDrawingObject(CProp* registry) {
  if (auto* graphics = registry->get<GraphicalSubsystem>(kGraphicalSubsystemKey)) {
    // The name goes with the object, so nothing can find a freed pointer.
    registry->removeObject(kGraphicalSubsystemKey);
    delete graphics;
  }
}

}  // namespace

const DrawingObjectMaker kGraphicalSubsystemMaker = {CreateDrawingObject, DestroyDrawingObject};

/*
 * Draws the standby VHF head's screen in two stages: the render entry checks whether the cell of
 * this instance and variant is due, then the draw routine repaints only if a snapshot of what is
 * shown differs from the last one. The change mark is part of that snapshot and counts down with
 * each picture that shows it, so it forces the following repaints by itself until it is gone.
 * Snapshots, last frequencies and marks live in one module-wide state.
 */
#include "display/RadioFreqDisplay.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "blocks/AudioSystemData.h"
#include "blocks/EFISSystemData.h"
#include "display/DisplayBlockPointers.h"
#include "display/DisplayEntries.h"
#include "display/DisplayGraphics.h"
#include "display/DrawingRoutines.h"
#include "display/GraphicalSubsystem.h"
#include "platform/graphics/DeviceContext.h"
#include "platform/graphics/GdiPlusFonts.h"
#include "platform/graphics/GdiPlusGraphics.h"
#include "platform/graphics/GdiPlusObjects.h"

namespace {

constexpr int32_t kWindowWidth = 77;
constexpr int32_t kWindowHeight = 37;
constexpr uint32_t kOpaque = 0xFF000000;
// A darker green on the virtual-cockpit texture, which is seen lit.
constexpr uint32_t kColour[kRadioFreqVariantCount] = {0x308030, 0x48C048};
constexpr float kFrequencyFontSize = 17;
constexpr float kLegendFontSize = 12;
// The frequencies end three units beyond the window's right edge, where the
// head's glass hides the digits' right bearing.
constexpr float kFrequencyRight = 80;
constexpr char16_t kChangeMark = u'\u2206';  // turned 90 degrees, it points right

struct Blocks {
  GraphicalSubsystem* drawing;
  EFISSystemData* efis;
  const AudioSystemData* audio;
};

// The audio block is not covered by the due test; the draw routine checks it and leaves the
// picture alone when it is null.
Blocks Context() {
  const DisplayBlockPointers& b = DisplayBlocks();
  return {LoadDisplayPointer(b.graphics), b.EFISdata_, b.Audio_};
}

bool InRange(uint8_t instance, uint8_t variant) {
  return instance < kRadioFreqInstanceCount && variant < kRadioFreqVariantCount;
}

DisplayRedrawRow RadioFreqRow(EFISSystemData& efis) {
  auto* table = reinterpret_cast<unsigned char*>(&efis.DisplayRedrawTable);
  return {table + offsetof(DisplayRedrawTableType, RFD_interval), table + offsetof(DisplayRedrawTableType, RFD_lastDraw)};
}

// Cells are grouped by variant: variant 1, instance 0 is cell 2. Both arguments must have passed
// InRange.
uint8_t CellIndex(uint8_t instance, uint8_t variant) {
  return static_cast<uint8_t>(variant * kRadioFreqInstanceCount + instance);
}

// What the screen shows, read once so that the change test and the picture
// agree.
RadioFreqShown Read(const Blocks& c) {
  const AudioSystemData& a = *c.audio;
  // Positional, in the field order of RadioFreqShown. The three closing zeros are the mark and the
  // viewport size, filled in by the draw routine before it compares.
  return {a.VHFReceiver[0].freq,
          c.efis->ARCDUs[0].stby_freq_com[0],
          a.VHFReceiver[0].tx_flag,
          a.SBYVHF_Mode,
          a.SBYVHF_edit_active,
          a.controls.SBYVHF_Control,
          a.controls.SBYVHF_cntrl_xchg,
          0,
          0,
          0};
}

// A code counts kilohertz above 100 MHz: 18500 becomes 118.500.
float Megahertz(uint16_t code) { return static_cast<float>(code) / 1000.0f + 100.0f; }

gdiplus::FontFamily QuartzFamily() { return gdiplus::FontFamily(u"Quartz"); }

void DrawRadioFreqText(GraphicalSubsystem& d, DisplayGraphics* g, uint8_t variant, const RadioFreqShown& shown,
                       const gdiplus::Font& large, const gdiplus::Font& small) {
  const uint32_t colour = kColour[variant];
  char text[32];
  std::snprintf(text, sizeof text, "%6.3f", Megahertz(shown.active));
  d.DrawTextN(g, &large, text, static_cast<int32_t>(std::strlen(text)), kFrequencyRight, 0, colour, 1, 0);
  if (shown.direct_tune == 0) {
    std::snprintf(text, sizeof text, "%6.3f", Megahertz(shown.standby));
    d.DrawTextN(g, &large, text, static_cast<int32_t>(std::strlen(text)), kFrequencyRight, 18, colour, 1, 0);
  }
  if (shown.transmitting != 0) d.DrawTextN(g, &small, "TX", 2, 15, 3, colour, 1, 0);
  // A reference into the kept state, shared by both instances of the variant. After mark 10 is
  // drawn, 9 is stored, so the next snapshot differs; after mark 1, one more picture is painted
  // without the triangle.
  uint8_t& mark = RadioFreqState().changeMark[variant];
  if (mark != 0) {
    // Turned about (11, 27) for the triangle alone; the rotation must be undone before anything
    // else is drawn.
    d.SetRotation(g, 90, 11, 27, 0);
    d.DrawText(g, &small, &kChangeMark, 1, 15, 25, colour, 1, 0);
    d.SetRotation(g, 0, 0, 0, 0);
    --mark;
  }
}

}  // namespace

RadioFreqDisplayState& RadioFreqState() {
  static RadioFreqDisplayState state{};
  return state;
}

bool IsRadioFreqRedrawDue(uint8_t instance, uint8_t variant) {
  const Blocks c = Context();
  if (!c.drawing || !c.efis || !InRange(instance, variant)) return false;
  const DisplayRedrawRow row = RadioFreqRow(*c.efis);
  const uint8_t index = CellIndex(instance, variant);
  return IsRedrawDue(*c.drawing, DisplayRedrawRow::Cell(row.interval, index), DisplayRedrawRow::Cell(row.lastDraw, index),
                     DisplayTickCount());
}

bool RenderRadioFreqDisplay(gdi::HDC dc, DisplayGraphics* graphics, uint8_t instance, uint8_t variant) {
  // Passing this test also proves that the drawing object and the EFIS block exist, so both are
  // used below without a check.
  if (!IsRadioFreqRedrawDue(instance, variant)) return false;
  const Blocks c = Context();
  StoreDisplayDrawBusy(1);
  // The drawing object is shared, and another display may have left its own brightness in it.
  c.drawing->brightness = 255;
  c.drawing->alphaMask = kOpaque;
  const uint32_t interval = DrawRadioFreqDisplay(dc, graphics, instance, variant);
  const DisplayRedrawRow row = RadioFreqRow(*c.efis);
  const uint8_t index = CellIndex(instance, variant);
  DisplayRedrawRow::SetCell(row.interval, index, interval);
  // Recorded even when the picture proved unchanged, so the next comparison also waits for the
  // interval.
  DisplayRedrawRow::SetCell(row.lastDraw, index, DisplayTickCount());
  StoreDisplayDrawBusy(0);
  return true;
}

uint32_t DrawRadioFreqDisplay(gdi::HDC dc, DisplayGraphics* graphics, uint8_t instance, uint8_t variant) {
  const Blocks c = Context();
  if (!c.drawing || !c.efis || !c.audio || !InRange(instance, variant)) return kRadioFreqRedrawInterval;
  RadioFreqDisplayState& state = RadioFreqState();
  uint8_t& mark = state.changeMark[variant];
  if (mark > kRadioFreqChangeMarkRedraws) mark = kRadioFreqChangeMarkRedraws;

  RadioFreqShown shown = Read(c);
  // The state starts zeroed, so the first non-zero frequency counts as a change and shows the
  // mark.
  if (shown.active != state.lastActive[instance][variant]) {
    mark = kRadioFreqChangeMarkRedraws;
    state.lastActive[instance][variant] = shown.active;
  }
  // lastActive is already up to date, so a frequency tuned directly raises no mark once direct
  // tuning ends.
  if (shown.direct_tune != 0) mark = 0;

  gdi::SIZE viewport{};
  // The viewport size joins the comparison, so a resized window is repainted although no value
  // changed.
  gdi::GetViewportExtEx(dc, &viewport);
  shown.mark = mark;
  shown.viewport_cx = viewport.cx;
  shown.viewport_cy = viewport.cy;
  if (shown == state.lastShown[instance][variant]) return kRadioFreqRedrawInterval;
  // Stored before the exit for a switched-off head, so the dark screen is cleared once and not at
  // each due call.
  state.lastShown[instance][variant] = shown;

  GraphicalSubsystem& d = *c.drawing;
  gdiplus::Pen& pen = *d.pen;
  pen.SetWidth(1.5f);
  if (graphics) graphics->SetTextRenderingHint(4);
  UseRoundedPen(pen);
  d.Translate(graphics, 0, 0);
  d.ClearRect(dc, 0, 0, kWindowWidth, kWindowHeight);
  if (shown.mode == 0) return kRadioFreqRedrawInterval;

  const gdiplus::FontFamily quartz = QuartzFamily();
  // Used when the Quartz font is not installed. The generic family belongs to GDI+ and is not
  // freed here.
  const gdiplus::FontFamily* family =
      quartz.GetLastStatus() == gdiplus::Ok ? &quartz : gdiplus::FontFamily::GenericSansSerif();
  const gdiplus::Font large(family, kFrequencyFontSize, gdiplus::FontStyleBold, gdiplus::UnitWorld);
  const gdiplus::Font small(family, kLegendFontSize, gdiplus::FontStyleBold, gdiplus::UnitWorld);
  DrawRadioFreqText(d, graphics, variant, shown, large, small);
  return kRadioFreqRedrawInterval;
}

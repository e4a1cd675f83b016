/*
 * Decides when each large display is redrawn in each place it is shown, and runs the redraw. A
 * public entry picks the screen's record, its row of the redraw table and its page function, and
 * passes them to RenderDisplayFrame, which tests the schedule, clears the picture, calls the page
 * and stores the interval the page asks for. The table in the EFIS block carries the schedule from
 * one call to the next, while the shared busy byte holds back other draws until the frame ends.
 * The multi-function displays add a layout step that looks at their neighbour and at the engine
 * display before choosing a page and a lower strip.
 */
#include "display/DisplayEntries.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>

#include "blocks/EFISSystemData.h"
#include "display/CduClipRegions.h"
#include "display/DisplayBlockPointers.h"
#include "display/DisplaySurface.h"
#include "display/DisplayTestPattern.h"
#include "display/EnginePages.h"
#include "display/GraphicalSubsystem.h"
#include "display/MfdSystemPages.h"
#include "display/NavFormat.h"
#include "display/PfdFormat.h"
#include "framework/ModuleContext.h"
#include "platform/graphics/GdiPlusObjects.h"

uint8_t DisplayDrawBusy = 0;

uint8_t LoadDisplayDrawBusy() { return std::atomic_ref<uint8_t>(DisplayDrawBusy).load(); }
void StoreDisplayDrawBusy(uint8_t value) { std::atomic_ref<uint8_t>(DisplayDrawBusy).store(value); }

namespace {

std::atomic<uint32_t (*)()> g_tick_source{nullptr};

// The area cleared when a screen is drawn straight into a context; with a surface, its own byte
// count decides instead.
constexpr int32_t kWindowWidth = 1002;
constexpr int32_t kWindowHeight = 1336;
constexpr uint32_t kOpaque = 0xFF000000;
// Panels and popups are seen smaller and darker than the texture, so their
// screens are drawn brighter.
constexpr double kPanelBrightnessBoost = 1.15;
constexpr uint8_t kNormalPicture = 0x01;

}  // namespace

uint32_t DisplayTickCount() {
  // The pointer is loaded once and that copy is called, so a change to null between test and call
  // cannot lead to a null call.
  if (uint32_t (*source)() = g_tick_source.load()) return source();
  return ModuleTickCount();
}

void SetDisplayTickSource(uint32_t (*source)()) { g_tick_source.store(source); }

uint32_t ShiftedRedrawInterval(uint32_t interval, uint8_t shift) {
  // Tested before the shift limit, since a zero interval must stay zero for any shift instead of
  // becoming the maximum.
  if (interval == 0) return 0;
  // A nonzero interval shifted by 32 or more exceeds 32 bits anyway, and from 64 on the shift
  // below would be undefined.
  if (shift >= 32) return UINT32_MAX;
  // An interval of 4 with shift 3 gives 32; 0x80000000 with shift 1 gives 0x100000000 and is held
  // at UINT32_MAX.
  return static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint64_t>(interval) << shift, UINT32_MAX));
}

bool IsRedrawDue(const GraphicalSubsystem& drawing, uint32_t interval, uint32_t last_draw, uint32_t now) {
  // The unsigned subtraction stays right when the tick counter wraps: a last draw at 0xFFFFFFFE
  // and now at 3 give 5 elapsed ticks. An interval of 0 is due at each call unless the busy byte
  // is set. The byte is only read here; BeginScreenPicture raises it.
  return now - last_draw >= ShiftedRedrawInterval(interval, drawing.VECTOR_RATE) && LoadDisplayDrawBusy() == 0;
}

namespace {

void SetPenWidthFor(GraphicalSubsystem* drawing, uint8_t variant) {
  // The base width is set even without a drawing object; only the pen itself needs one.
  BasePenWidth = variant == 0 ? 2.0f : 1.0f;
  if (drawing) drawing->pen->SetWidth(BasePenWidth);
}

}  // namespace

void SetDisplayPenWidth(uint8_t variant) { SetPenWidthFor(LoadDisplayPointer(DisplayBlocks().graphics), variant); }

void BeginScreenPicture(GraphicalSubsystem& drawing, gdi::HDC dc, DisplaySurface* surface, uint8_t variant,
                        int32_t width, int32_t height) {
  // Raised before the pen or the picture is touched. It is not lowered in this function, so
  // whoever calls it must store 0 when the picture is finished.
  StoreDisplayDrawBusy(1);
  SetPenWidthFor(&drawing, variant);
  if (surface) {
    // The size must be positive because a negative count would turn into a huge size_t. A surface
    // without pixels is skipped, and the context is not cleared in its place.
    if (surface->pixels && surface->image_bytes > 0)
      std::memset(surface->pixels, 0, static_cast<size_t>(surface->image_bytes));
  } else {
    drawing.ClearRect(dc, 0, 0, width, height);
  }
}

uint32_t DisplayRedrawRow::Cell(const unsigned char* cells, uint8_t index) {
  uint32_t value;
  // Cells are four bytes apart, so index 2 reads bytes 8 to 11. The index is not checked here;
  // callers compare the variant with kDisplayVariantCount first.
  std::memcpy(&value, cells + sizeof value * index, sizeof value);
  return value;
}

void DisplayRedrawRow::SetCell(unsigned char* cells, uint8_t index, uint32_t value) {
  std::memcpy(cells + sizeof value * index, &value, sizeof value);
}

bool RenderDisplayFrame(GraphicalSubsystem& drawing, const FontsSubsystem* fonts, const DisplayRecordHead& record,
                        DisplayRedrawRow row, gdi::HDC dc, DisplayGraphics* graphics, DisplaySurface* surface,
                        uint8_t variant, DisplayPageRenderer page, LastDrawRule last_draw_rule) {
  // Must come before the cell reads, since a row has one cell per variant and a larger index would
  // read beyond it.
  if (variant >= kDisplayVariantCount) return false;
  // Taken once, so the due test and the recorded last draw use the same tick. The next interval
  // therefore runs from the start of this draw, not from its end.
  const uint32_t now = DisplayTickCount();
  if (!IsRedrawDue(drawing, DisplayRedrawRow::Cell(row.interval, variant), DisplayRedrawRow::Cell(row.lastDraw, variant),
                   now))
    return false;
  BeginScreenPicture(drawing, dc, surface, variant, kWindowWidth, kWindowHeight);

  if (record.powered != 0) {
    int32_t brightness = record.brightness;
    // A record brightness of 101 becomes 116 (116.15 truncated), and 230 becomes 264, which the
    // clamp below brings to 255.
    if (variant != 0) brightness = static_cast<int32_t>(record.brightness * kPanelBrightnessBoost);
    // Brightness and alpha mask belong to the shared drawing object, so they are set again for
    // each powered screen before its page draws.
    drawing.brightness = std::clamp(brightness, 0, 255);
    drawing.alphaMask = kOpaque;
    if (record.blank == 0) {
      const std::optional<uint32_t> interval =
          (record.formatFlags & kNormalPicture) == 0
              ? DrawDisplayTestPattern(drawing, fonts, dc, graphics, record.formatFlags)
              : page(dc, graphics, variant);
      // The test pattern's interval is stored in the same way as a page's. An empty result keeps
      // the old one, so the screen is tried again at its former pace.
      if (interval) DisplayRedrawRow::SetCell(row.interval, variant, *interval);
    }
  }
  if (record.powered != 0 || last_draw_rule == LastDrawRule::kAlways)
    DisplayRedrawRow::SetCell(row.lastDraw, variant, now);
  // Lowered only here once the picture has begun, so a return added anywhere between would leave
  // the byte at 1 and block the other screens.
  StoreDisplayDrawBusy(0);
  return true;
}

namespace {

// A template because the PFD, engine and multi-function records are separate types that share
// these four field names.
template <class Record>
DisplayRecordHead HeadOf(const Record& r) {
  return {r.powered, r.brightness, r.blank, r.formatFlags};
}

// The row whose interval and last-draw cells start at the two offsets.
DisplayRedrawRow RowAt(EFISSystemData& efis, size_t interval_offset, size_t last_draw_offset) {
  // The offsets count bytes from the start of the table, hence the byte pointer. Each offset names
  // the cell of variant 0, and the cells of variants 1 and 2 must follow it directly.
  auto* table = reinterpret_cast<unsigned char*>(&efis.DisplayRedrawTable);
  return {table + interval_offset, table + last_draw_offset};
}

DisplayRedrawRow Pfd1Row(EFISSystemData& efis) {
  return RowAt(efis, offsetof(DisplayRedrawTableType, PFD1_interval), offsetof(DisplayRedrawTableType, PFD1_lastDraw));
}
DisplayRedrawRow Pfd2Row(EFISSystemData& efis) {
  return RowAt(efis, offsetof(DisplayRedrawTableType, PFD2_interval), offsetof(DisplayRedrawTableType, PFD2_lastDraw));
}
DisplayRedrawRow EdRow(EFISSystemData& efis) {
  return RowAt(efis, offsetof(DisplayRedrawTableType, ED_interval), offsetof(DisplayRedrawTableType, ED_lastDraw));
}
DisplayRedrawRow Mfd1Row(EFISSystemData& efis) {
  return RowAt(efis, offsetof(DisplayRedrawTableType, MFD1_interval), offsetof(DisplayRedrawTableType, MFD1_lastDraw));
}
DisplayRedrawRow Mfd2Row(EFISSystemData& efis) {
  return RowAt(efis, offsetof(DisplayRedrawTableType, MFD2_interval), offsetof(DisplayRedrawTableType, MFD2_lastDraw));
}

bool IsRowDue(DisplayRedrawRow (*row_of)(EFISSystemData&), uint8_t variant) {
  const GraphicalSubsystem* drawing = LoadDisplayPointer(DisplayBlocks().graphics);
  EFISSystemData* efis = DisplayBlocks().EFISdata_;
  // The variant is checked before the row is read, as Cell does no range test. The answer is only
  // a snapshot, and the render entry repeats the test before it draws.
  if (!drawing || !efis || variant >= kDisplayVariantCount) return false;
  const DisplayRedrawRow row = row_of(*efis);
  return IsRedrawDue(*drawing, DisplayRedrawRow::Cell(row.interval, variant), DisplayRedrawRow::Cell(row.lastDraw, variant),
                     DisplayTickCount());
}

// DisplayPageRenderer has no side parameter, so each side gets its own small function; the same
// holds for the multi-function pages below.
std::optional<uint32_t> DrawPfd1Page(gdi::HDC dc, DisplayGraphics* graphics, uint8_t variant) {
  return DrawPfdFormat(dc, graphics, 0, variant);
}
std::optional<uint32_t> DrawPfd2Page(gdi::HDC dc, DisplayGraphics* graphics, uint8_t variant) {
  return DrawPfdFormat(dc, graphics, 1, variant);
}

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr int32_t kSeparatorLeft = 13;
constexpr int32_t kSeparatorRight = 987;
constexpr int32_t kSeparatorY = 969;

// One of the seven pages; the PFD format only on a multi-function display.
std::optional<uint32_t> DrawSystemPage(uint8_t page, bool is_mfd, uint8_t side, gdi::HDC dc,
                                       DisplayGraphics* graphics, uint8_t variant) {
  switch (page) {
    case kElecPage: return DrawElecPage(dc, graphics, variant);
    case kEnginePage: return DrawEnginePage(dc, graphics, variant);
    case kFuelPage: return DrawFuelPage(dc, graphics, variant);
    case kDoorsPage: return DrawDoorsPage(dc, graphics, variant);
    case kEdPrimaryPage: return DrawEdPrimaryPage(graphics, variant);
    case kPfdPage:
      // An empty result leaves the screen black, because the frame has already cleared it, and
      // keeps its stored interval.
      if (!is_mfd) return std::nullopt;
      return DrawPfdFormat(dc, graphics, side, variant);
    case kNavPage: return DrawNavFormat(dc, graphics, side, variant, !is_mfd);
    default: return std::nullopt;
  }
}

std::optional<uint32_t> DrawEdPage(gdi::HDC dc, DisplayGraphics* graphics, uint8_t variant) {
  // Used without a null test because RenderScreen has already returned when the EFIS block or the
  // drawing object is absent.
  const EFISSystemData* efis = DisplayBlocks().EFISdata_;
  return DrawSystemPage(efis->ED_.system_page, false, 0, dc, graphics, variant);
}

// A page taking the whole height leaves no room for the neighbour's strip.
bool IsFullHeight(uint8_t page) { return page == kPfdPage || page == kEdPrimaryPage; }

LowerStrip StripBelow(uint8_t own_page, uint8_t other_page, uint8_t other_blank) {
  // The display's own page is tested first: a PFD page gives no strip even if the neighbour is
  // blank. A fuel page beside a PFD page gives the combined strip, and beside an unblanked doors
  // page its own strip.
  if (IsFullHeight(own_page)) return LowerStrip::kNone;
  return IsFullHeight(other_page) || other_blank != 0 ? LowerStrip::kCombined : LowerStrip::kOwn;
}

// The page, the separator line and the strip of side 0 / 1.
std::optional<uint32_t> DrawMfdPage(uint8_t side, gdi::HDC dc, DisplayGraphics* graphics, uint8_t variant) {
  const EFISSystemData& efis = *DisplayBlocks().EFISdata_;
  GraphicalSubsystem& drawing = *LoadDisplayPointer(DisplayBlocks().graphics);
  // Worked out anew at each draw, so a page change or failure on the neighbour shows here only
  // when this display is next due.
  const MfdLayout layout = side == 0 ? ChooseMfd1Layout(efis) : ChooseMfd2Layout(efis);
  // Drawn before the separator and the strip, so that these land on top of the page.
  const std::optional<uint32_t> interval = DrawSystemPage(layout.page, true, side, dc, graphics, variant);
  if (layout.strip != LowerStrip::kNone) {
    drawing.DrawLine(graphics, kSeparatorLeft, kSeparatorY, kSeparatorRight, kSeparatorY, kWhite);
    if (layout.strip == LowerStrip::kCombined)
      DrawCombinedLowerStrip(dc, graphics, variant);
    else if (side == 0)
      DrawMfd1LowerStrip(dc, graphics, variant);
    else
      DrawMfd2LowerStrip(dc, graphics, variant);
  }
  // Only MFD1 gives its clip back; what MFD2's strip leaves stays.
  if (side == 0) drawing.ResetClip(graphics);
  // The page's interval alone sets the pace; the strip is redrawn along with it and has no say.
  return interval;
}

std::optional<uint32_t> DrawMfd1Page(gdi::HDC dc, DisplayGraphics* graphics, uint8_t variant) {
  return DrawMfdPage(0, dc, graphics, variant);
}
std::optional<uint32_t> DrawMfd2Page(gdi::HDC dc, DisplayGraphics* graphics, uint8_t variant) {
  return DrawMfdPage(1, dc, graphics, variant);
}

// The entry of a screen whose record and row are picked from the block.
template <class Record>
bool RenderScreen(const Record& (*record_of)(const EFISSystemData&), DisplayRedrawRow (*row_of)(EFISSystemData&),
                  DisplayPageRenderer page, LastDrawRule rule, gdi::HDC dc, DisplayGraphics* graphics,
                  DisplaySurface* surface, uint8_t variant) {
  GraphicalSubsystem* drawing = LoadDisplayPointer(DisplayBlocks().graphics);
  EFISSystemData* efis = DisplayBlocks().EFISdata_;
  if (!drawing || !efis) return false;
  // The record head is copied at this call, so power, brightness, blanking and flags stay the same
  // for the whole frame even if the block changes meanwhile.
  return RenderDisplayFrame(*drawing, DisplayBlocks().fonts, HeadOf(record_of(*efis)), row_of(*efis), dc, graphics,
                            surface, variant, page, rule);
}

const EFIS_ED_DataType& EdRecord(const EFISSystemData& efis) { return efis.ED_; }
const EFIS_MFD_DataType& Mfd1Record(const EFISSystemData& efis) { return efis.MFD1_; }
const EFIS_MFD_DataType& Mfd2Record(const EFISSystemData& efis) { return efis.MFD2_; }

bool RenderPfd(bool is_side_2, gdi::HDC dc, DisplayGraphics* graphics, DisplaySurface* surface, uint8_t variant) {
  GraphicalSubsystem* drawing = LoadDisplayPointer(DisplayBlocks().graphics);
  EFISSystemData* efis = DisplayBlocks().EFISdata_;
  if (!drawing || !efis) return false;
  const EFIS_PFD_DataType& record = is_side_2 ? efis->PFD2_ : efis->PFD1_;
  // No last-draw rule is passed, so the default applies and an unpowered PFD still records its
  // draw and waits out its interval.
  return RenderDisplayFrame(*drawing, DisplayBlocks().fonts, HeadOf(record), is_side_2 ? Pfd2Row(*efis) : Pfd1Row(*efis),
                            dc, graphics, surface, variant, is_side_2 ? DrawPfd2Page : DrawPfd1Page);
}

}  // namespace

bool IsPfd1RedrawDue(uint8_t variant) { return IsRowDue(Pfd1Row, variant); }
bool IsPfd2RedrawDue(uint8_t variant) { return IsRowDue(Pfd2Row, variant); }
bool IsEdRedrawDue(uint8_t variant) { return IsRowDue(EdRow, variant); }
bool IsMfd1RedrawDue(uint8_t variant) { return IsRowDue(Mfd1Row, variant); }
bool IsMfd2RedrawDue(uint8_t variant) { return IsRowDue(Mfd2Row, variant); }

bool RenderPfd1(gdi::HDC dc, DisplayGraphics* graphics, DisplaySurface* surface, uint8_t variant) {
  return RenderPfd(false, dc, graphics, surface, variant);
}
bool RenderPfd2(gdi::HDC dc, DisplayGraphics* graphics, DisplaySurface* surface, uint8_t variant) {
  return RenderPfd(true, dc, graphics, surface, variant);
}

MfdLayout ChooseMfd1Layout(const EFISSystemData& efis) {
  const uint8_t selected = efis.MFD1_.system_page;
  const uint8_t other = efis.MFD2_.system_page;
  const uint8_t other_blank = efis.MFD2_.blank;
  // A blank engine display is not enough by itself: if the neighbour shows the fuel page and is
  // not blank, the selected page stays.
  const bool reverts = efis.ED_.blank != 0 && (other == kPfdPage || other_blank != 0);
  const uint8_t page = reverts ? uint8_t{kEnginePage} : selected;
  // The strip follows the page after reversion. With the PFD selected here, the engine display
  // blank and the PFD on MFD2, the page becomes ENGINE and the strip kCombined.
  return {page, StripBelow(page, other, other_blank)};
}

MfdLayout ChooseMfd2Layout(const EFISSystemData& efis) {
  const uint8_t selected = efis.MFD2_.system_page;
  const uint8_t other = efis.MFD1_.system_page;
  const uint8_t other_blank = efis.MFD1_.blank;
  const bool reverts = efis.ED_.blank != 0 && (other == kPfdPage || other_blank != 0);
  // The strip follows the selected page, unlike MFD1. In the mirrored case, with the PFD selected
  // here, the page becomes ENGINE but the strip is kNone, so no separator is drawn either.
  return {reverts ? uint8_t{kEnginePage} : selected, StripBelow(selected, other, other_blank)};
}

bool RenderEd(gdi::HDC dc, DisplayGraphics* graphics, DisplaySurface* surface, uint8_t variant) {
  // With kAlways an unpowered engine display is cleared once per interval, not on each pass like
  // the multi-function displays.
  return RenderScreen(EdRecord, EdRow, DrawEdPage, LastDrawRule::kAlways, dc, graphics, surface, variant);
}
bool RenderMfd1(gdi::HDC dc, DisplayGraphics* graphics, DisplaySurface* surface, uint8_t variant) {
  return RenderScreen(Mfd1Record, Mfd1Row, DrawMfd1Page, LastDrawRule::kOnlyWhenPowered, dc, graphics, surface,
                      variant);
}
bool RenderMfd2(gdi::HDC dc, DisplayGraphics* graphics, DisplaySurface* surface, uint8_t variant) {
  return RenderScreen(Mfd2Record, Mfd2Row, DrawMfd2Page, LastDrawRule::kOnlyWhenPowered, dc, graphics, surface,
                      variant);
}

void FreeDisplayClipRegions() {
  // The PFD slot count bounds both calls, so changing it also changes which CDU slots are freed.
  for (int slot = 0; slot < kPfdClipSlotCount; ++slot) {
    FreeCduClipRegions(slot);
    FreePfdClipRegions(slot);
  }
}

/*
 * Draws a control-display unit's page when its redraw cell is due. RenderCdu asks IsCduRedrawDue,
 * takes the page from the writer, clears the picture, sets the brightness, has DrawCduScreen
 * paint, and records interval and time before giving the page back. The painting routines fetch
 * the shared blocks themselves through Context() and read the page in place, so they must run
 * while the page is held. They also write to it: the grid puts in and blanks the MSG letters, and
 * blinking cells ask the writer for a new page.
 */
#include "display/CduRenderer.h"

#include <atomic>
#include <cstddef>
#include <cstring>

#include "blocks/CduScreenHandOver.h"
#include "blocks/EFISSystemData.h"
#include "blocks/FMCSystemData.h"
#include "display/CduClipRegions.h"
#include "display/DisplayBlockPointers.h"
#include "display/DisplayEntries.h"
#include "display/DisplaySurface.h"
#include "display/DrawingRoutines.h"
#include "display/FontsSubsystem.h"
#include "display/GraphicalSubsystem.h"
#include "platform/graphics/DeviceContext.h"
#include "platform/graphics/GdiPlusGraphics.h"
#include "platform/graphics/GdiPlusObjects.h"
#include "platform/graphics/Text.h"

uint8_t CduForceRedraw[2][kCduVariantCount][kCduInstanceCount] = {};

namespace {

constexpr int32_t kWindowWidth = 251;
constexpr int32_t kWindowHeight = 160;
constexpr uint32_t kScreenInterval = 32;
constexpr uint32_t kOpaque = 0xFF000000;
constexpr int kSmallFontCell = 7;
constexpr int kLargeFontCell = 8;

constexpr uint8_t kColourBits = 0x07;
constexpr uint8_t kSizeBits = 0x30;
// The same two bits mean font size in a grid cell's attribute, and line or shape in a vector
// entry's.
constexpr uint8_t kLineBit = 0x10;
constexpr uint8_t kShapeBit = 0x20;
constexpr int kMaxVectors = FMCInterfaceType::kMaxLines;
// Field number 0 means no field, so the usable records run from 1 to this one.
constexpr int kMaxField = FMCCoursorsType::kFields - 1;

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kDefaultText = 0x00FD00;
constexpr uint32_t kBackdrop = 0x303030;
// The shape routines take a colour word; 1 scales to black at any brightness.
constexpr uint32_t kMarkBlack = 0x000001;
constexpr uint8_t kBackdropFrom = 3, kBackdropTo = 4;  // steps after power-up
constexpr uint8_t kCountdownOff = 232;

// By colour code 0..7. Code 0 and 7 share the dim teal; green text is a
// shade under the green box. Vectors draw code 6 in cyan, and code 0 and 7
// keep the colour of the entry before (kKeep).
constexpr uint32_t kBoxColour[8] = {0x49857D, 0x00FF00, 0xFFD745, 0xFEEE62, 0x9BA8A2, 0xFFFFFF, 0xFCA6EA, 0x49857D};
constexpr uint32_t kTextColour[8] = {0x49857D, 0x00FD00, 0xFFD745, 0xFEEE62, 0x9BA8A2, 0xFFFFFF, 0xFCA6EA, 0x49857D};
// The top byte is set, so this marker cannot equal a 24-bit colour of the table.
constexpr uint32_t kKeep = 0xFFFFFFFF;
constexpr uint32_t kVectorColour[8] = {kKeep, 0x00FF00, 0xFFD745, 0xFEEE62, 0x9BA8A2, 0xFFFFFF, 0x8BFDED, kKeep};

// MSG annunciation: row 0, columns 21..23, yellow large, on while bit 4 of
// the tick count is set.
constexpr int kMsgColumn = 21;
constexpr uint8_t kMsgAttribute = 0x23;
// Tested against the tick count this gives 16 ticks on and 16 off: ticks 16 to 31 show the
// letters, 32 to 47 do not.
constexpr uint32_t kMsgFlashBit = 16;

struct CduContext {
  GraphicalSubsystem* drawing;
  const FontsSubsystem* fonts;
  EFISSystemData* efis;
  FMCSystemData* fmc;
};

CduContext Context() {
  const DisplayBlockPointers& blocks = DisplayBlocks();
  return {LoadDisplayPointer(blocks.graphics), blocks.fonts, blocks.EFISdata_, blocks.FMC_};
}

// The fonts are not required, because SelectFontCell accepts a null pointer and text then uses the
// font the context already has.
bool IsComplete(const CduContext& c) { return c.drawing && c.efis && c.fmc; }

// GDI keeps red in the low byte, so 0xFFD745 becomes 0x0045D7FF.
gdi::COLORREF ToColorRef(uint32_t rgb) {
  return gdi::RGB(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb));
}

void SetTextColour(gdi::HDC dc, const GraphicalSubsystem& drawing, uint32_t rgb) {
  gdi::SetTextColor(dc, ToColorRef(drawing.ScaleColourRgb(rgb)));
}

// A cell without a font leaves the current selection alone, so the text after it is still drawn.
void SelectFontCell(gdi::HDC dc, const FontsSubsystem* fonts, int cell) {
  if (!fonts) return;
  if (const gdi::HFONT font = fonts->GdiFont(cell)) gdi::SelectObject(dc, font);
}

// GDI+ drawing reaches the pixels before GDI text is drawn over it.
void Flush(DisplayGraphics* graphics) {
  if (graphics) graphics->ReleaseHDC(graphics->GetHDC());
}

bool IsBlank(char ch) { return ch == ' ' || ch == '\0'; }

// The writer rewrites the page when asked; it reads the byte on its pass.
void RequestRedraw(FMCInterfaceType& screen) { std::atomic_ref<uint8_t>(screen.redraw).store(1); }

// A blinking cell is blank while the blink trigger is set, and keeps the
// writer rewriting the page as long as it is on the screen.
char ApplyBlink(FMCUnitType& unit, uint8_t attribute, char ch) {
  if ((attribute & cdu_screen::kBlink) == 0) return ch;
  RequestRedraw(unit.interfce);
  return unit.eventState.FMS_screen_blink_trigger != 0 ? ' ' : ch;
}

// Numbers a unit's cells 0 to 7 with the instance counting fastest: variant 2, instance 1 gives 2
// * 2 + 1 = 5.
uint32_t CellIndex(uint8_t instance, uint8_t variant) { return static_cast<uint32_t>(variant) * kCduInstanceCount + instance; }

// Finds the unit's two runs of cells by byte offset into the redraw table. Unit 0 takes the CDU1
// members and any other number the CDU2 ones, so callers must pass only 0 or 1.
DisplayRedrawRow CduRow(EFISSystemData& efis, uint8_t unit) {
  auto* table = reinterpret_cast<unsigned char*>(&efis.DisplayRedrawTable);
  if (unit == 0)
    return {table + offsetof(DisplayRedrawTableType, CDU1_interval), table + offsetof(DisplayRedrawTableType, CDU1_lastDraw)};
  return {table + offsetof(DisplayRedrawTableType, CDU2_interval), table + offsetof(DisplayRedrawTableType, CDU2_lastDraw)};
}

// This test has side effects: it may mark all cells of the unit, and it clears the mark of the
// cell asked about. Ask once per intended draw, since a second call may find the mark already used
// up.
bool IsCduRedrawDue(uint8_t unit, uint8_t instance, uint8_t variant) {
  const CduContext c = Context();
  if (!IsComplete(c) || instance >= kCduInstanceCount || variant >= kCduVariantCount) return false;
  const FMCInterfaceType& screen = c.fmc->FMC[unit].interfce;
  // Marks all eight cells before this cell's own byte is looked at, so the call that sees the
  // finished frame is itself due and the other places follow on their next call. The const_cast
  // only serves atomic_ref, which needs a non-const object; the byte is just loaded.
  if (std::atomic_ref<uint8_t>(const_cast<uint8_t&>(screen.frame_ready)).load() != 0)
    std::memset(CduForceRedraw[unit], 1, sizeof CduForceRedraw[unit]);
  uint8_t& force = CduForceRedraw[unit][variant][instance];
  if (force != 0) {
    force = 0;
    return true;
  }
  // Reached only without a force mark, and so only while frame_ready is 0; from here the stored
  // interval and last draw time decide.
  const DisplayRedrawRow row = CduRow(*c.efis, unit);
  const uint8_t index = static_cast<uint8_t>(CellIndex(instance, variant));
  return IsRedrawDue(*c.drawing, DisplayRedrawRow::Cell(row.interval, index), DisplayRedrawRow::Cell(row.lastDraw, index),
                     DisplayTickCount());
}

bool RenderCdu(uint8_t unit, gdi::HDC dc, DisplayGraphics* graphics, DisplaySurface* surface, uint8_t instance,
               uint8_t variant) {
  // A true result also means that the drawing object and both blocks were present and the indices
  // in range, which the lines below rely on.
  if (!IsCduRedrawDue(unit, instance, variant)) return false;
  const CduContext c = Context();
  FMCInterfaceType& screen = c.fmc->FMC[unit].interfce;
  // A force mark the due test consumed is lost here; the next call marks
  // again while frame_ready stays set.
  if (!TryBeginCduDraw(screen)) return false;
  BeginScreenPicture(*c.drawing, dc, surface, variant, kWindowWidth, kWindowHeight);
  // The brightness byte is 0..255 by its type; no boost in any place.
  c.drawing->brightness = unit == 0 ? c.efis->CDU1_.brightness : c.efis->CDU2_.brightness;
  c.drawing->alphaMask = kOpaque;

  const uint32_t interval = DrawCduScreen(dc, graphics, unit, variant);
  const DisplayRedrawRow row = CduRow(*c.efis, unit);
  const uint8_t index = static_cast<uint8_t>(CellIndex(instance, variant));
  DisplayRedrawRow::SetCell(row.interval, index, interval);
  // Taken after the painting, so the interval counts from the end of this picture.
  DisplayRedrawRow::SetCell(row.lastDraw, index, DisplayTickCount());

  StoreDisplayDrawBusy(0);
  // Releases the page only after the last read and write of its cells. The early returns above
  // leave before it was taken, so they have nothing to release.
  EndCduDraw(screen);
  return true;
}

}  // namespace

bool IsCdu1RedrawDue(uint8_t instance, uint8_t variant) { return IsCduRedrawDue(0, instance, variant); }
bool IsCdu2RedrawDue(uint8_t instance, uint8_t variant) { return IsCduRedrawDue(1, instance, variant); }

bool RenderCdu1(gdi::HDC dc, DisplayGraphics* graphics, DisplaySurface* surface, uint8_t instance, uint8_t variant) {
  return RenderCdu(0, dc, graphics, surface, instance, variant);
}
bool RenderCdu2(gdi::HDC dc, DisplayGraphics* graphics, DisplaySurface* surface, uint8_t instance, uint8_t variant) {
  return RenderCdu(1, dc, graphics, surface, instance, variant);
}

// Paints from back to front: backdrop, vectors, characters, then the cursor box. The box has to
// come last because it covers cells the grid has drawn and then writes their characters again in
// black.
uint32_t DrawCduScreen(gdi::HDC dc, DisplayGraphics* graphics, uint8_t unit, uint8_t variant) {
  const CduContext c = Context();
  if (!IsComplete(c) || unit > 1) return kScreenInterval;
  GraphicalSubsystem& drawing = *c.drawing;
  // Variant 3 has redraw cells but no clip slot.
  PrepareCduClipSlot(unit + 2 * variant, dc);

  drawing.pen->SetWidth(BasePenWidth);
  // With an opaque background each letter would paint a black rectangle over the vectors and
  // reverse boxes beneath it.
  gdi::SetBkMode(dc, gdi::TRANSPARENT);
  gdi::SetBkColor(dc, ToColorRef(kBlack));
  SetTextColour(dc, drawing, kDefaultText);

  // A dark grey backdrop for two countdown steps shortly after power-up.
  const int steps = kCountdownOff - c.fmc->FMC[unit].eventState.selftest_countdown;
  // Steps 3 and 4 stand for a selftest_countdown of 229 and 228.
  if (steps >= kBackdropFrom && steps <= kBackdropTo) drawing.FillRect(graphics, 0, 0, kWindowWidth, kWindowHeight, kBackdrop);

  DrawCduVectors(dc, graphics, unit);
  Flush(graphics);
  DrawCduCharGrid(dc, graphics, unit);
  DrawCduCursorField(dc, graphics, unit);

  // The drawing object is shared with other screens, so pen width, rotation and offset go back to
  // their base values.
  drawing.pen->SetWidth(BasePenWidth);
  drawing.SetRotation(graphics, 0, 0, 0, 0);
  drawing.Translate(graphics, 0, 0);
  return kScreenInterval;
}

void DrawCduVectors(gdi::HDC dc, DisplayGraphics* graphics, uint8_t unit) {
  const CduContext c = Context();
  if (!IsComplete(c) || unit > 1) return;
  const FMCInterfaceType& screen = c.fmc->FMC[unit].interfce;
  // The writer keeps at most 32 entries; a larger count draws the 32 there are.
  const int count = screen.line_count < kMaxVectors ? screen.line_count : kMaxVectors;
  // Carried from entry to entry: colour codes 1, 0, 2 draw green, green, amber. An entry with code
  // 0 or 7 before any coloured one draws in this black.
  uint32_t colour = kBlack;
  for (int i = 0; i < count; ++i) {
    const FMCCduLineItem& v = screen.lines[i];
    if (const uint32_t own = kVectorColour[v.attribute & kColourBits]; own != kKeep) colour = own;
    // End points are in cells of 10 by 14 units, moved to a point inside the cell: column 3, row 2
    // becomes (39, 35).
    if (v.attribute & kLineBit)
      c.drawing->DrawLine(graphics, 10 * v.x1 + 9, 14 * v.y1 + 7, 10 * v.x2 + 9, 14 * v.y2 + 7, colour);
    // For a shape, x1 is the picture type and not a column, and the carried colour has no effect
    // on it. An entry with both bits set draws its line first, from the same x1.
    if (v.attribute & kShapeBit) DrawCduSpecialShape(dc, graphics, v.x1);
  }
}

// The picture has fixed coordinates in the 251 x 160 window; the type only adds the parts that
// differ between the two turn directions.
void DrawCduSpecialShape(gdi::HDC, DisplayGraphics* graphics, uint8_t type) {
  GraphicalSubsystem* drawing = LoadDisplayPointer(DisplayBlocks().graphics);
  if (!drawing) return;
  GraphicalSubsystem& d = *drawing;
  // The racetrack.
  d.DrawArc(graphics, 67, 46, 56, 55, 90, 180, kWhite);
  // The straight sides touch the arcs at top and bottom, y = 46 and 46 + 55 = 101, and start at
  // the left arc's centre, x = 67 + 56 / 2 = 95.
  d.DrawLine(graphics, 95, 46, 154, 46, kWhite);
  d.DrawLine(graphics, 95, 101, 154, 101, kWhite);
  d.DrawArc(graphics, 124, 46, 56, 55, 270, 180, kWhite);
  d.DrawLine(graphics, 92, 101, 92, 91, kWhite);
  d.DrawLine(graphics, 157, 101, 157, 91, kWhite);
  if (type == 2) {  // right turns: inbound from the right, the fix on the left
    d.DrawLine(graphics, 152, 101, 180, 101, kWhite);
    d.DrawArc(graphics, 74, 56, 38, 37, 90, 90, kWhite);
    // Two short strokes from one point make an arrow head; this one has its tip at (75, 75) and
    // points up, the one at (134, 52) points right.
    d.DrawLine(graphics, 75, 75, 73, 78, kWhite);
    d.DrawLine(graphics, 75, 75, 77, 78, kWhite);
    d.DrawLine(graphics, 103, 52, 134, 52, kWhite);
    d.DrawLine(graphics, 134, 52, 131, 50, kWhite);
    d.DrawLine(graphics, 134, 52, 131, 54, kWhite);
    // The dot is centred on the foot of the left tick: 88 + 4 = 92 and 97 + 4 = 101.
    d.FillEllipse(graphics, 88, 97, 8, 8, kWhite);
  } else if (type == 1) {  // left turns
    d.DrawLine(graphics, 67, 101, 95, 101, kWhite);
    d.DrawArc(graphics, 136, 57, 36, 37, 0, 90, kWhite);
    d.DrawLine(graphics, 173, 75, 171, 78, kWhite);
    d.DrawLine(graphics, 173, 75, 176, 78, kWhite);
    d.DrawLine(graphics, 103, 52, 134, 52, kWhite);
    // The upper arrow has the same shaft as for right turns, but its head sits at the left end, x
    // = 103.
    d.DrawLine(graphics, 103, 52, 105, 50, kWhite);
    d.DrawLine(graphics, 103, 52, 105, 54, kWhite);
    d.FillEllipse(graphics, 154, 97, 6, 8, kWhite);
  }
  Flush(graphics);
}

void DrawCduCharGrid(gdi::HDC dc, DisplayGraphics* graphics, uint8_t unit) {
  const CduContext c = Context();
  if (!IsComplete(c) || unit > 1) return;
  GraphicalSubsystem& drawing = *c.drawing;
  FMCUnitType& u = c.fmc->FMC[unit];
  FMCInterfaceType& screen = u.interfce;

  gdi::SetTextAlign(dc, gdi::TA_LEFT | gdi::TA_TOP);
  SelectFontCell(dc, c.fonts, kLargeFontCell);
  SetTextColour(dc, drawing, kDefaultText);
  uint8_t size_bits = 0;

  // The letters go into the page's own cells, so the loop below draws them with the usual colour
  // and font handling. They replace whatever the writer had in those three columns, and the text
  // there is blanked after the loop whether or not it was shown.
  if (u.eventState.POWER_avail != 0 && screen.message_pending != 0 && (DisplayTickCount() & kMsgFlashBit) != 0) {
    for (int i = 0; i < 3; ++i) {
      screen.screen_attr[0][kMsgColumn + i] = kMsgAttribute;
      screen.screen_text[0][kMsgColumn + i] = "MSG"[i];
    }
  }

  for (int r = 0; r < cdu_screen::kDrawnRows; ++r) {
    for (int col = 0; col < FMCInterfaceType::kColumns; ++col) {
      const uint8_t attribute = screen.screen_attr[r][col];
      const uint8_t code = attribute & kColourBits;
      // The whole byte is compared with the size bits, so cells with a colour
      // select their font again; 0x10 and 0x30 keep the font selected last.
      if (attribute != size_bits) {
        size_bits = attribute & kSizeBits;
        if (size_bits == cdu_screen::kSmall) SelectFontCell(dc, c.fonts, kSmallFontCell);
        else if (size_bits == cdu_screen::kLarge) SelectFontCell(dc, c.fonts, kLargeFontCell);
      }
      SetTextColour(dc, drawing, kTextColour[code]);
      gdi::SetBkColor(dc, ToColorRef(kBlack));
      // Only the character blinks: a reversed cell keeps its box in the blank phase, because the
      // box depends on the attribute alone.
      const char ch = ApplyBlink(u, attribute, screen.screen_text[r][col]);
      if (attribute & cdu_screen::kReverse) {
        // The box is 13 wide on a pitch of 10, so neighbouring boxes overlap and leave no gap:
        // column 0 covers 2 to 15 and column 1 starts at 12.
        drawing.FillRect(graphics, 10 * col + 2, 14 * r + 1, 13, 16, kBoxColour[code]);
        Flush(graphics);
        // Black holds for this cell only, since each cell sets its text colour afresh.
        SetTextColour(dc, drawing, kBlack);
      }
      if (!IsBlank(ch)) {
        const int32_t x = 10 * col + (ch == 'i' || ch == 'I' ? 8 : 6);
        // Characters without size bits sit 2 units lower: row 2 gives y = 31, against 29 for a
        // cell with size bits.
        const int32_t y = 14 * r + (size_bits != 0 ? 1 : 3);
        gdi::TextOutA(dc, x, y, &ch, 1);
      }
    }
  }
  // The MSG cells keep their attributes; the writer's next page fills them.
  for (int i = 0; i < 3; ++i) screen.screen_text[0][kMsgColumn + i] = ' ';
}

void DrawCduCursorField(gdi::HDC dc, DisplayGraphics* graphics, uint8_t unit) {
  const CduContext c = Context();
  if (!IsComplete(c) || unit > 1) return;
  GraphicalSubsystem& drawing = *c.drawing;
  FMCUnitType& u = c.fmc->FMC[unit];
  // Read once, so the number that is range-checked is also the one used as index.
  const uint8_t active = u.coursors.active_field;
  // Field numbers beyond the 20 records show no box.
  if (active == 0 || active > kMaxField) return;
  const FMCLineSelectField& field = u.coursors.fields[active];
  const int c0 = field.column, r = field.row, length = field.length;

  // The width matches a run of the grid's 13-unit reverse boxes. Column 2, row 3, length 4 gives a
  // box from x = 22, y = 42 that is 43 wide and ends at 65, as the box of column 5 does.
  drawing.FillRect(graphics, 10 * c0 + 2, 14 * r, 10 * length + 3, 18, kWhite);
  Flush(graphics);
  SetTextColour(dc, drawing, kBlack);
  // Characters in the field are drawn large, whatever size bits their cells carry.
  SelectFontCell(dc, c.fonts, kLargeFontCell);

  const bool is_editing = u.coursors.editing != 0;
  for (int col = c0; col < c0 + length; ++col) {
    // Stays a blank for positions past the edit text or beyond the page's last row or column, so a
    // long field keeps its full box without reading past the arrays.
    char ch = ' ';
    if (is_editing) {
      if (col - c0 < FMCCoursorsType::kEditChars) ch = u.coursors.edit_text[col - c0];
    } else if (r < FMCInterfaceType::kRows && col < FMCInterfaceType::kColumns) {
      // Outside editing the field shows the page's own characters, and a blinking cell goes on
      // blinking under the cursor.
      ch = ApplyBlink(u, u.interfce.screen_attr[r][col], u.interfce.screen_text[r][col]);
    }
    // The letters q, w and m stand for marks here, which GDI+ draws from x = 10 * col + 9;
    // ordinary characters start 3 units further left.
    const int32_t x = 10 * col + 9, y = 14 * r + 1;
    if (ch == 'q')
      DrawLeftArrowMark(drawing, graphics, x, y, kMarkBlack);
    else if (ch == 'w')
      DrawRightArrowMark(drawing, graphics, x, y, kMarkBlack);
    else if (ch == 'm')
      DrawBoxedMMark(drawing, dc, graphics, x, y, kMarkBlack);
    else if (!IsBlank(ch))
      gdi::TextOutA(dc, 10 * col + 6, y, &ch, 1);
  }
}

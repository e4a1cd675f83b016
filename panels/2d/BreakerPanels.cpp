/*
 * Paints four circuit-breaker grids and turns mouse presses on them into changes of the breakers'
 * closed bytes. A press travels from AreaHandler through BreakerClick and BreakerCellAt to Toggle,
 * which changes only the electrical data, and a redraw request is left for the next update. Update
 * picks the light map, lets BreakerPanelRedraw compose the main picture from the pushed and pulled
 * sources, then updates and commits the host elements. Drawing and clicking share the grid's entry
 * in g_panels, including its pointer scale. A panel's layer table must be made current before its
 * records are looked up by number.
 */
#include "panels/2d/BreakerPanels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "blocks/ElectricalSystemData.h"
#include "framework/AtomicBytes.h"
#include "framework/ErrorLog.h"
#include "framework/ModuleContext.h"
#include "host/gauges/layer/MouseAreaTable.h"
#include "panels/2d/PanelControls.h"
#include "panels/2d/PanelFrame.h"
#include "platform/win32/Cursor.h"

namespace {

constexpr int kPanels = 4;
constexpr uint32_t kBreakerMouseFlags =
    gauge::MOUSE_RIGHTSINGLE | gauge::MOUSE_LEFTSINGLE | gauge::MOUSE_MOVE | gauge::MOUSE_LEAVE;
constexpr PanelClick kBreakerClick{kMicroSingleClickSound, ClickSoundPlace::kCentreConsoleAft};
// Records of the layer, in creation order.
constexpr int32_t kDomeRecord = 0, kLightRecord = 1, kMainRecord = 2, kPulledRecord = 3, kPushedRecord = 4;
// Also the capacity of a panel's layer table, so it must grow with any record added in Build.
constexpr int32_t kRecords = 5;
// Frames from a re-render of the main picture to the repaint it forces.
constexpr uint8_t kRepaintCountdown = 4;
// Update arms the countdown at 4; the next BreakerPanelRedraw lowers it to 3 and forces the
// repaint there. The three calls after that only run it down to 0, and until then Update cannot
// arm it again, so a repaint does not keep triggering itself.
constexpr uint8_t kRepaintAt = 3;

// The taller top-row breakers of the DC panels: a box of design units that
// counts as row 10, and the columns whose repainted cell starts half a row
// pitch lower.
struct TallBox {
  // All four bounds are inclusive.
  int32_t x0, x1, y0, y1;
};

struct BreakerDesign {
  const char* word;  // the file names' panel word
  int32_t resource;
  double design_width, design_height;
  double column_origin, column_pitch, row_origin, row_pitch;
  int32_t rows, columns;  // used, from 1
  // Pointer to member, so that Update can read a different light byte per grid without a switch.
  uint8_t electricTypeLights::*breaker_light;
  std::array<TallBox, 2> tall_boxes;  // empty boxes have x1 < x0
  // The 0 padding never matches, because columns count from 1.
  std::array<int32_t, 5> tall_columns;  // 0: none
};

// No x is both at least 1 and at most 0, so the box test in BreakerCellAt fails for it without a
// special case.
constexpr TallBox kNoBox{1, 0, 1, 0};
// In grid order (avionics, left DC, right DC, AC).
constexpr BreakerDesign kDesigns[kPanels] = {
    {"Avionics", 30640, 550, 639, 45, 30, 48, 50, 11, 15, &electricTypeLights::CB_CPT_light, {kNoBox, kNoBox}, {}},
    {"LeftDC", 30648, 703, 562, 62, 36, 36, 50, 10, 17, &electricTypeLights::CB_CPT_light,
     {TallBox{58, 204, 70, 129}, kNoBox}, {1, 2, 3, 4, 0}},
    {"RightDC", 30652, 706, 561, 34, 36, 36, 50, 10, 17, &electricTypeLights::CB_FO_light,
     {TallBox{430, 466, 67, 110}, TallBox{502, 651, 67, 110}}, {12, 14, 15, 16, 17}},
    {"AC", 30644, 372, 459, 28, 52.5, 51, 53, 7, 6, &electricTypeLights::CB_FO_light, {kNoBox, kNoBox}, {}},
};

// The host elements: 0 the main picture, 1 to 4 the sources, all of the
// panel's design size at its corner. The pulled picture's stand-in has a
// resource of its own so that a pulled breaker shows on a panel without art.
template <int kGrid>
constexpr std::array<PanelHostElement, 5> HostElementsOf() {
  const BreakerDesign& d = kDesigns[kGrid];
  const auto w = static_cast<int32_t>(d.design_width), h = static_cast<int32_t>(d.design_height);
  // Elements 1 and 2 carry the pulled and pushed pictures, 3 and 4 the dome and light ones; Build
  // passes the same numbers.
  return {{{gauge::ELEMENT_TYPE_STATIC_IMAGE, d.resource, 0, 0, w, h},
           {gauge::ELEMENT_TYPE_ICON, d.resource + 1, 0, 0, w, h},
           {gauge::ELEMENT_TYPE_ICON, d.resource, 0, 0, w, h},
           {gauge::ELEMENT_TYPE_ICON, d.resource, 0, 0, w, h},
           {gauge::ELEMENT_TYPE_ICON, d.resource, 0, 0, w, h}}};
}
constexpr std::array<PanelHostElement, 5> kHostElements[kPanels] = {HostElementsOf<0>(), HostElementsOf<1>(),
                                                                      HostElementsOf<2>(), HostElementsOf<3>()};

struct BreakerPanel {
  PanelFrameState frame{.capacity = kRecords};
  PanelHostElements elements;
  // Pixels per design unit. Clicks divide by it and CopyCell multiplies by it, so both agree on
  // where a cell lies.
  double scale_x = 1.0, scale_y = 1.0;
  int32_t last_signature = 0;
  uint8_t countdown = 0;
  // Limits the size error to one log entry per build, since the check may fail on many updates.
  bool is_size_logged = false;
  uint32_t repaints = 0;
  explicit BreakerPanel(int grid) : elements(kHostElements[grid]) {}
};
// Indexed by BreakerGrid, like kDesigns and kHostElements; the three must keep the same order.
BreakerPanel g_panels[kPanels] = {BreakerPanel(0), BreakerPanel(1), BreakerPanel(2), BreakerPanel(3)};

ElectricalSystemData* Electrics() { return ModuleBlocks().electricsData_; }

// Row and column index the arrays directly and count from 1. The phase matters only for the AC
// grid, where anything but 0 or 1 selects phase c; the other grids ignore it.
electricsCBType* GridCell(ElectricalSystemData& e, BreakerGrid grid, int row, int column, int phase = 0) {
  electricsCBsType& cbs = e.CBs;
  switch (grid) {
    case kBreakerGridAvionics: return &cbs.Avionics[row][column];
    case kBreakerGridLeftDc: return &cbs.LeftDC[row][column];
    case kBreakerGridRightDc: return &cbs.RightDC[row][column];
    case kBreakerGridAc: return phase == 0 ? &cbs.ACVAR_a[row][column] : phase == 1 ? &cbs.ACVAR_b[row][column]
                                                                                       : &cbs.ACVAR_c[row][column];
  }
  return nullptr;
}
int Phases(BreakerGrid grid) { return grid == kBreakerGridAc ? 3 : 1; }

// A breaker fitted in any phase of the cell.
bool IsFitted(ElectricalSystemData& e, BreakerGrid grid, BreakerCell c) {
  // A rating of 0 marks an empty place, so one rated phase is enough to make the cell clickable.
  for (int p = 0; p < Phases(grid); ++p)
    if (GridCell(e, grid, c.row, c.column, p)->rating != 0) return true;
  return false;
}
// Drawn pulled when open in any phase where it is fitted.
bool IsPulled(ElectricalSystemData& e, BreakerGrid grid, BreakerCell c) {
  for (int p = 0; p < Phases(grid); ++p) {
    electricsCBType& cell = *GridCell(e, grid, c.row, c.column, p);
    // The rating is tested first because an unfitted phase may hold a closed byte of 0 and would
    // otherwise show the whole breaker as pulled.
    if (cell.rating != 0 && AtomicLoad(cell.closed) == 0) return true;
  }
  return false;
}

void Toggle(ElectricalSystemData& e, BreakerGrid grid, BreakerCell c) {
  electricsCBType& a = *GridCell(e, grid, c.row, c.column, 0);
  if (a.rating != 0) AtomicStore(a.closed, AtomicLoad(a.closed) ? 0 : 1);
  // The AC phases of a breaker move together: b and c take phase a's value.
  for (int p = 1; p < Phases(grid); ++p) {
    electricsCBType& other = *GridCell(e, grid, c.row, c.column, p);
    // Copying instead of inverting brings phases that were out of step back together: with a
    // closed and b open, one click opens a, and b and c then take 0.
    if (other.rating != 0) AtomicStore(other.closed, AtomicLoad(a.closed));
  }
}

// The value is only compared with the last one seen; a difference means that the grid must be
// painted again.
int32_t Signature(const ElectricalSystemData& e, BreakerGrid grid) {
  const electricsCBsType& cbs = e.CBs;
  switch (grid) {
    case kBreakerGridAvionics: return cbs.signature_Avionics;
    case kBreakerGridLeftDc: return cbs.signature_LeftDC;
    case kBreakerGridRightDc: return cbs.signature_RightDC;
    case kBreakerGridAc: return cbs.signature_AC;
  }
  return 0;
}

std::string FileName(BreakerGrid grid, const char* suffix) {
  return std::string("panel/CBPanels/CB_") + kDesigns[grid].word + suffix;
}

bool IsTallColumn(const BreakerDesign& d, int32_t column) {
  return std::find(d.tall_columns.begin(), d.tall_columns.end(), column) != d.tall_columns.end();
}

// Copies the cell's rectangle of the pulled picture into the main picture,
// clipped to the pictures.
void CopyCell(const BreakerDesign& d, const BreakerPanel& panel, BreakerCell c, const PanelImageDesc& pulled,
              PanelImageDesc& main, int32_t stride) {
  // Rows count from the bottom but the picture is addressed from the top, so q is the number of
  // rows above the cell. On the left DC panel row 8 gives q = 2 and a design top of 2 * 50 + 36 =
  // 136; a tall column in row 10 starts at 36 + 25 = 61 instead of 36.
  const int32_t q = d.rows - c.row;
  const double top_design = d.rows == c.row && IsTallColumn(d, c.column) ? d.row_origin + d.row_pitch / 2
                                                                          : q * d.row_pitch + d.row_origin;
  const auto left = static_cast<int32_t>(((c.column - 1) * d.column_pitch + d.column_origin) * panel.scale_x);
  const auto top = static_cast<int32_t>(top_design * panel.scale_y);
  // The pitch is cut to whole design units before scaling, so the AC pitch of 52.5 copies 52
  // units, or 156 bytes at scale 1 with three bytes per pixel.
  auto width_bytes = static_cast<int32_t>(std::trunc(d.column_pitch) * panel.scale_x * 3);
  auto height = static_cast<int32_t>(std::trunc(d.row_pitch) * panel.scale_y);
  const int32_t row_bytes = pulled.width * 3;
  // A cell starting outside the picture is dropped here; a negative start would become a huge
  // offset once cast to size_t below, and the clipping after this line relies on a start inside
  // the picture.
  if (left < 0 || top < 0 || left * 3 >= row_bytes || top >= pulled.height) return;
  // Clipped against the pixel bytes of a row, not the stride, so that the copy stays within the
  // row's pixels.
  width_bytes = std::min(width_bytes, row_bytes - left * 3);
  height = std::min(height, pulled.height - top);
  for (int32_t y = 0; y < height; ++y) {
    // One offset serves both pictures, which holds only because BreakerPanelRedraw has checked
    // that their dimensions and sizes are equal.
    const size_t at = static_cast<size_t>(top + y) * stride + static_cast<size_t>(left) * 3;
    std::memcpy(main.data.get() + at, pulled.data.get() + at, static_cast<size_t>(width_bytes));
  }
}

// The order of the five create calls fixes the record numbers: dome 0, light 1, main 2, pulled 3,
// pushed 4. Reordering them without changing the constants would make the redraw read the wrong
// pictures.
void Build(BreakerGrid grid, gauge::GaugeHeader* gauge) {
  BreakerPanel& panel = g_panels[grid];
  PanelBeginBuild(panel.frame);
  const PanelElementSource plain;
  CreateSourceElementFromFile(gauge, 3, FileName(grid, "_dome.bmp").c_str(), plain);
  CreateSourceElementFromFile(gauge, 4, FileName(grid, "_light.bmp").c_str(), plain);
  PanelElementSource main;
  // The main picture gets the address of the index, not its value, so Update can switch the
  // lighting later by writing the field.
  main.light_map = &panel.frame.LightMapIndex;
  CreatePanelElement(gauge, 0, FileName(grid, "_pushed.bmp").c_str(), main);
  CreateSourceElementFromFile(gauge, 1, FileName(grid, "_pulled.bmp").c_str(), plain);
  CreateSourceElementFromFile(gauge, 2, FileName(grid, "_pushed.bmp").c_str(), plain);
  panel.frame.LightMapIndex = kDomeRecord;
  panel.frame.dome_record = kDomeRecord;
  panel.is_size_logged = false;
}

// The pointer scale: host element 0's pixels per design unit (1 when the
// element has no pixels, so that nothing divides by 0).
void SetPointerScale(BreakerGrid grid, gauge::GaugeHeader* gauge) {
  BreakerPanel& panel = g_panels[grid];
  const gauge::ElementHeader* base = PanelFirstElement(gauge);
  const bool has_pixels = base && base->image.width > 0 && base->image.height > 0;
  // A left DC image 1406 pixels wide against a design width of 703 gives a scale of 2.
  panel.scale_x = has_pixels ? base->image.width / kDesigns[grid].design_width : 1.0;
  panel.scale_y = has_pixels ? base->image.height / kDesigns[grid].design_height : 1.0;
}

void Update(BreakerGrid grid, gauge::GaugeHeader* gauge) {
  BreakerPanel& panel = g_panels[grid];
  if (const ElectricalSystemData* e = Electrics()) {
    const bool breaker_light = e->lights.*kDesigns[grid].breaker_light != 0;
    // The breaker light takes precedence over the dome light, and -1 selects no light map when
    // both are off. Without the electrical block the previous choice stays.
    panel.frame.LightMapIndex = breaker_light ? kLightRecord : e->lights.DOME_light ? kDomeRecord : -1;
  }
  // Runs before the element update so that a repaint made now is part of this frame's update and
  // commit.
  BreakerPanelRedraw(grid);
  // Needed even after the redraw, which returns before making the table current when there is
  // nothing to paint.
  PanelMakeCurrent(panel.frame);
  UpdatePanelElements(gauge, &panel.frame.update_state);
  const PanelElementRecord* main = PanelElementAt(kMainRecord);
  // The pending mark is looked at between update and commit. A main picture rendered again may
  // have lost its painted cells, so the countdown makes the next call paint them anew.
  if (main && main->commitPending && panel.countdown == 0) panel.countdown = kRepaintCountdown;
  CommitPanelElements(gauge);
}

// The gauge design takes plain function pointers without a grid argument, so these wrappers fix
// the grid at compile time.
template <int kGrid>
void BuildOf(gauge::GaugeHeader* g) { Build(static_cast<BreakerGrid>(kGrid), g); }
template <int kGrid>
void UpdateOf(gauge::GaugeHeader* g) { Update(static_cast<BreakerGrid>(kGrid), g); }
template <int kGrid>
void ScaleOf(gauge::GaugeHeader* g) { SetPointerScale(static_cast<BreakerGrid>(kGrid), g); }
template <int kGrid>
constexpr PanelGaugeDesign GaugeDesignOf() {
  return {&g_panels[kGrid].frame, BuildOf<kGrid>, UpdateOf<kGrid>, nullptr, &g_panels[kGrid].elements, ScaleOf<kGrid>};
}
const PanelGaugeDesign kGaugeDesigns[kPanels] = {GaugeDesignOf<0>(), GaugeDesignOf<1>(), GaugeDesignOf<2>(),
                                                 GaugeDesignOf<3>()};

template <int kGrid>
void CallbackOf(gauge::GaugeHeader* gauge, int32_t service_id, uintptr_t) {
  PanelGaugeCallback(kGaugeDesigns[kGrid], gauge, service_id);
}

// Each click area's handler: the pointer relative to the area, moved by the
// area's corner scaled to the panel's pixels.
template <int kGrid, int32_t kX, int32_t kY>
bool AreaHandler(gauge::PixelPoint* point, uint32_t flags) {
  // With the left DC corner at (54, 37) and scale 2, a pointer at (20, 20) in the area becomes
  // panel pixel (128, 94). BreakerClick divides that back to (64, 47), which is column 1 of row
  // 10.
  const BreakerPanel& panel = g_panels[kGrid];
  const auto x = static_cast<int32_t>(point->x + kX * panel.scale_x);
  const auto y = static_cast<int32_t>(point->y + kY * panel.scale_y);
  BreakerClick(static_cast<BreakerGrid>(kGrid), x, y, flags);
  return false;
}

// The corner goes into both the table row and the handler's template arguments, so the two cannot
// drift apart.
template <int kGrid, int32_t kX, int32_t kY, int32_t kW, int32_t kH>
constexpr PanelClickArea Area() {
  return {kX, kY, kW, kH, kBreakerMouseFlags, AreaHandler<kGrid, kX, kY>};
}

constexpr PanelClickArea kAvionicsAreas[] = {
    Area<kBreakerGridAvionics, 34, 58, 170, 91>(), Area<kBreakerGridAvionics, 34, 150, 272, 245>(),
    Area<kBreakerGridAvionics, 305, 289, 51, 56>(), Area<kBreakerGridAvionics, 32, 399, 411, 198>(),
    Area<kBreakerGridAvionics, 455, 552, 49, 50>()};
constexpr PanelClickArea kLeftDcAreas[] = {Area<kBreakerGridLeftDc, 54, 37, 620, 491>()};
constexpr PanelClickArea kRightDcAreas[] = {Area<kBreakerGridRightDc, 29, 40, 629, 497>()};
constexpr PanelClickArea kAcAreas[] = {Area<kBreakerGridAc, 28, 68, 310, 347>()};

template <size_t N>
std::array<gauge::MouseRect, PanelMouseRows(N)> MouseTable(const PanelClickArea (&areas)[N]) {
  std::array<gauge::MouseRect, PanelMouseRows(N)> rows{};
  // The table asks for the normal cursor, since an area also covers empty places; BreakerClick
  // sets the hand over fitted breakers itself.
  BuildPanelMouseTable(rows, areas, kCursorNormal);
  return rows;
}
auto g_avionics_mouse = MouseTable(kAvionicsAreas);
auto g_left_dc_mouse = MouseTable(kLeftDcAreas);
auto g_right_dc_mouse = MouseTable(kRightDcAreas);
auto g_ac_mouse = MouseTable(kAcAreas);

}  // namespace

// Globals of one source file are initialised in order of definition, so the headers must stay
// below g_panels, whose elements.list() they call, and below the mouse tables they point into.
gauge::GaugeHeader CBAvionicsPanel_gauge{.gauge_name = "CBAvionicsPanel_gauge",
                                         .elements_list = g_panels[kBreakerGridAvionics].elements.list(),
                                         .gauge_callback = CallbackOf<kBreakerGridAvionics>,
                                         .mouse_rect = g_avionics_mouse.data(),
                                         .default_width = 601};
gauge::GaugeHeader CBLeftDCPanel_gauge{.gauge_name = "CBLeftDCPanel_gauge",
                                       .elements_list = g_panels[kBreakerGridLeftDc].elements.list(),
                                       .gauge_callback = CallbackOf<kBreakerGridLeftDc>,
                                       .mouse_rect = g_left_dc_mouse.data(),
                                       .default_width = 703};
gauge::GaugeHeader CBRightDCPanel_gauge{.gauge_name = "CBRightDCPanel_gauge",
                                        .elements_list = g_panels[kBreakerGridRightDc].elements.list(),
                                        .gauge_callback = CallbackOf<kBreakerGridRightDc>,
                                        .mouse_rect = g_right_dc_mouse.data(),
                                        .default_width = 706};
gauge::GaugeHeader CBACPanel_gauge{.gauge_name = "CBACPanel_gauge",
                                   .elements_list = g_panels[kBreakerGridAc].elements.list(),
                                   .gauge_callback = CallbackOf<kBreakerGridAc>,
                                   .mouse_rect = g_ac_mouse.data(),
                                   .default_width = 372};

// On the left DC panel (100, 100) gives dx = 38, so column 2, and dy = 64, so q = 1 and row 9. The
// point also lies in the tall box 58..204 by 70..129, which changes the row to 10.
BreakerCell BreakerCellAt(BreakerGrid grid, int32_t x, int32_t y) {
  const BreakerDesign& d = kDesigns[grid];
  BreakerCell c;
  const double dx = x - d.column_origin;
  // Tested before the division because the cast truncates towards zero: a point 10 units left of
  // the grid would otherwise count as column 1. A point exactly on the origin is outside too.
  if (dx > 0) {
    const auto k = static_cast<int32_t>(dx / d.column_pitch);
    if (k >= 0 && k <= d.columns - 1) c.column = k + 1;
  }
  const double dy = y - d.row_origin;
  if (dy > 0) {
    const auto q = static_cast<int32_t>(dy / d.row_pitch);
    if (q >= 0 && q <= d.rows - 1) c.row = d.rows - q;
  }
  for (const TallBox& b : d.tall_boxes)
    if (x >= b.x0 && x <= b.x1 && y >= b.y0 && y <= b.y1) c.row = d.rows;
  // A tall box sets only the row, so a point in it but left of the first column still yields no
  // cell. Half a hit is returned as an empty cell.
  if (!c.IsCell()) return {};
  return c;
}

void BreakerClick(BreakerGrid grid, int32_t panel_x, int32_t panel_y, uint32_t flags) {
  const BreakerPanel& panel = g_panels[grid];
  ElectricalSystemData* e = Electrics();
  if (!e) return;
  const BreakerCell c = BreakerCellAt(grid, static_cast<int32_t>(panel_x / panel.scale_x),
                                      static_cast<int32_t>(panel_y / panel.scale_y));
  if (!c.IsCell() || !IsFitted(*e, grid, c)) return;
  // Moves over a fitted breaker skip this block and only set the cursor.
  if (flags & kPanelAnyPress) {
    Toggle(*e, grid, c);
    PostPanelClick(kBreakerClick);
    // The repaint is left to the next update, which then happens even if the grid's signature has
    // not changed yet.
    RequestBreakerRedraw(grid);
  }
  win32::SetCursor(win32::LoadCursorA(nullptr, win32::IDC_HAND));
}

bool BreakerPanelRedraw(BreakerGrid grid) {
  BreakerPanel& panel = g_panels[grid];
  const BreakerDesign& d = kDesigns[grid];
  ElectricalSystemData* e = Electrics();
  bool force = false;
  // Counts down on every call, whether or not a repaint follows; only the step from 4 to 3 forces
  // one.
  if (panel.countdown != 0) force = --panel.countdown == kRepaintAt;
  // Without the electrical block the old signature stands in, so its absence does not look like a
  // change.
  const int32_t signature = e ? Signature(*e, grid) : panel.last_signature;
  uint8_t& request = PanelBreakerRedraw(grid);
  if (signature != panel.last_signature || AtomicLoad(request)) force = true;
  // With no block the request byte stays set, and the repaint happens once the data is there.
  if (!force || !e) return false;
  // Signature and request are used up before the pictures are checked, so a repaint refused below
  // is not tried again until a new reason arises.
  panel.last_signature = signature;
  AtomicStore(request, 0);

  PanelMakeCurrent(panel.frame);
  PanelElementRecord* main = PanelElementAt(kMainRecord);
  const PanelElementRecord* pulled = PanelElementAt(kPulledRecord);
  const PanelElementRecord* pushed = PanelElementAt(kPushedRecord);
  if (!main || !pulled || !pushed) return false;
  const PanelImageDesc &m = main->mirrorBuffer, &u = pulled->mirrorBuffer, &p = pushed->mirrorBuffer;
  // The copies below use one byte count, stride and offset for all three buffers, so any
  // difference in size would run past an end or shift the cells.
  const bool same_size = m.data && u.data && p.data && m.width == u.width && m.height == u.height &&
                         m.width == p.width && m.height == p.height && m.size == u.size && m.size == p.size;
  if (!same_size) {
    if (!panel.is_size_logged) {
      const std::string files = FileName(grid, "_pushed.bmp") + ", " + FileName(grid, "_pulled.bmp");
      LogBaseError(("BreakerPanelRedraw: the breaker pictures differ in size, no repaint: " + files).c_str());
      panel.is_size_logged = true;
    }
    return false;
  }
  const int32_t stride = PanelRowBytes24(u.width);
  // Starting from the all-pushed picture removes cells painted earlier, so a breaker pushed back
  // in needs no copy of its own.
  std::memcpy(main->mirrorBuffer.data.get(), p.data.get(), static_cast<size_t>(m.size));
  for (int32_t row = 1; row <= d.rows; ++row)
    for (int32_t column = 1; column <= d.columns; ++column) {
      const BreakerCell c{row, column};
      if (IsPulled(*e, grid, c)) CopyCell(d, panel, c, u, main->mirrorBuffer, stride);
    }
  // Comes after the last cell, because the copies above change only the mirror buffer.
  RelightPanelRecord(*main);
  ++panel.repaints;
  return true;
}

BreakerPanelView BreakerPanelStateOf(BreakerGrid grid) {
  const BreakerPanel& p = g_panels[grid];
  return {p.scale_x, p.scale_y, p.last_signature, p.countdown, p.frame.LightMapIndex, p.repaints};
}

// Leaves this panel's table current, so later lookups by number refer to it until another panel is
// made current.
const PanelElementRecord* BreakerPanelRecord(BreakerGrid grid, int32_t n) {
  PanelMakeCurrent(g_panels[grid].frame);
  return PanelElementAt(n);
}

// Leaves the layer table, the light map choice and the size-log mark as they are.
void ResetBreakerPanels() {
  for (BreakerPanel& p : g_panels) {
    p.scale_x = p.scale_y = 1.0;
    p.last_signature = 0;
    p.countdown = 0;
    p.repaints = 0;
    p.frame.update_state = 0;
  }
  // A request left pending would force a repaint on the next call despite the reset signature.
  for (int grid = 0; grid < kPanels; ++grid) PanelBreakerRedraw(grid) = 0;
}

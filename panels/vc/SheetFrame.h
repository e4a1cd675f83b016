#pragma once
// What every virtual-cockpit sheet gauge is built from: its table of
// installed instances, the display surfaces of its embedded screens with the
// render and copy halves of their hand-over, the night re-tint registration
// of its images, and the lamps its visibility pass shows and hides through
// its change detector.
//
// A sheet's gauge callback runs on the host's thread and calls these in the
// order of its service steps; the render half runs on the display render
// thread, in the sheet's render slot. Surface hand-over per screen: the
// render pass draws only while shown is 1 and ready is 0 and then sets
// ready; the pre-draw copies only while ready is 1 and shown is 0, clears
// ready and sets shown (display/DisplaySurface.h).
#include <cstdint>
#include <span>

#include "display/DisplaySurface.h"
#include "host/gauges/DisplayRenderThread.h"
#include "panels/vc/GaugeInstanceTable.h"

class ChangeDetector;
namespace gauge {
struct ElementHeader;
struct GaugeHeader;
struct ImageBuffer;
}  // namespace gauge

// One element as a sheet's gauge definition gives it. The bitmap resources
// are stood in for by placeholders of the size given here.
struct SheetElementDef {
  int32_t type;
  int32_t resource;
  int32_t x, y;
  uint32_t flags;
  int32_t width, height;
};
using SheetElementDefinition = SheetElementDef (*)(int element);
// The flags a sheet's definition gives its elements, by the kind of element.
constexpr uint32_t kSheetBackgroundFlags = 0x40000010;
constexpr uint32_t kSheetPanelImageFlags = 0x20000011;
constexpr uint32_t kSheetLampFlags = 0x20000012;
constexpr uint32_t kSheetScreenFlags = 0x20000010;
// Gives the count elements the type, id, place and flags of their
// definitions, chained in order: what the gauge's element list holds from
// load on, without pictures.
void LinkSheetElements(gauge::ElementHeader* elements, int count, SheetElementDefinition definition);
// The same, and each element its placeholder picture, as the host loads an
// element's bitmap when it installs the gauge.
void LoadSheetElements(gauge::ElementHeader* elements, int count, SheetElementDefinition definition);
// Whether the elements were given their pictures: the first, the sheet's
// background, has an image from its first load on.
bool HasSheetPictures(const gauge::ElementHeader* elements);

// The installed instances of a sheet; the sheet's element work goes to the
// element list of the first.
struct SheetInstances {
  GaugeInstanceTable table;
  uint16_t count = 0;
};
// Post-install: the gauge goes to the end of the table, an earlier entry of
// it taken out first (a tenth instance is refused with its log line).
void InstallSheetInstance(SheetInstances& instances, gauge::GaugeHeader* gauge);
void RemoveSheetInstance(SheetInstances& instances, gauge::GaugeHeader* gauge);
// The first element of the gauge's element list; null when it has none.
gauge::ElementHeader* GaugeFirstElement(const gauge::GaugeHeader* gauge);
// The first element of instance 0; null while no instance is installed.
gauge::ElementHeader* SheetFirstElement(const SheetInstances& instances);

// A sheet's answers to the host's services, in one callback body for every
// sheet: a null step is not taken. Pre-update looks at what is visible, runs
// the night surfaces' update and refreshes them; pre-kill stops the
// rendering, takes the night surfaces off and removes the instance.
struct SheetServiceSteps {
  SheetInstances* instances;
  void (*post_install)(gauge::GaugeHeader* gauge) = nullptr;
  void (*visibility)() = nullptr;
  void (*copy_surfaces)(gauge::ElementHeader* first) = nullptr;
  void (*stop_render)() = nullptr;
  void (*connect_to_window)(gauge::ElementHeader* first) = nullptr;
};
void RunSheetService(const SheetServiceSteps& steps, gauge::GaugeHeader* gauge, int32_t service_id);

// One embedded screen: the element its pictures go to and the logical size
// its renderer draws in.
struct SheetSurfaceLayout {
  int32_t element;
  int32_t logical_width, logical_height;
};

// Host thread, post-install: zeroes the records, makes surface i from the
// image of element layouts[i].element (an element without an image gets no
// surface: it stays invalid and every step skips it), then puts render into
// the render slot.
void CreateSheetSurfaces(std::span<DisplaySurface> surfaces, std::span<const SheetSurfaceLayout> layouts,
                         gauge::ElementHeader* first, int render_slot, RenderCallback render);
// Host thread, post-install and pre-kill: empties the render slot, waits
// until no render pass runs, then frees the valid surfaces.
void StopSheetRender(int render_slot, std::span<DisplaySurface> surfaces);

// Render thread. A surface the host has taken the last picture of (valid,
// shown, not ready).
bool IsSheetSurfaceFree(const DisplaySurface& surface);
// Draws a free surface; when the renderer drew, the picture is ready. True
// when it drew.
bool DrawSheetSurface(DisplaySurface& surface, DisplayRenderer renderer, uint8_t variant);
void MarkSheetSurfaceReady(DisplaySurface& surface);
// The end of every render pass, drawn or not: each ready picture waits for
// the host (shown cleared) and its context is prepared for the next one.
void EndSheetRenderPass(std::span<DisplaySurface> surfaces);

// Host thread, pre-draw, per surface in order: a ready picture not yet shown
// goes into its element's image with every pixel opaque, and the element is
// marked for the host to take; then a valid surface is shown; then the
// render thread is woken.
void CopySheetSurfaces(std::span<DisplaySurface> surfaces, std::span<const SheetSurfaceLayout> layouts,
                       gauge::ElementHeader* first);
// The picture into the image row by row over both real strides (odd widths
// carry a pad pixel per row), bit 15 set on every pixel copied; as many rows
// and pixels as both have. False when either has no pixels.
bool CopySurfaceOpaque(const DisplaySurface& surface, gauge::ImageBuffer& image);

// Either flag of the host's main panel window (refreshed by the main gauge)
// is set. Render thread.
bool IsMainPanelWindowVisible();

// Elements first..last (inclusive) re-tinted by one light byte.
struct SheetNightGroup {
  int32_t first_element, last_element;
  const uint8_t* light;
};
// Registers the groups' elements with NightSurfaces3D, group by group.
void RegisterSheetNightSurfaces(gauge::GaugeHeader* gauge, std::span<const SheetNightGroup> groups);

// One lamp of a visibility pass: its element and the block byte that lights
// it (null while the block is not there: taken as 0).
struct SheetLampRow {
  int32_t element;
  const uint8_t* (*light)();
};
// The byte a row follows: a member of one of the module's blocks, null while
// the block is not there. SHEET_LAMP(element, block, member) makes the row
// (the caller includes framework/ModuleContext.h).
template <class Block, class Field>
const uint8_t* SheetBlockByte(Block* block, Field field) {
  return block ? field(*block) : nullptr;
}
#define SHEET_LAMP(element, block, member)                                                            \
  SheetLampRow {                                                                                      \
    element, [] { return SheetBlockByte(ModuleBlocks().block, [](auto& b) { return &b.member; }); } \
  }
// Asks the detector at its next position; on a change the element is shown
// while value is not 0 and hidden otherwise.
void ShowSheetLamp(ChangeDetector& detector, gauge::ElementHeader* first, int32_t element, uint8_t value);
// The rows in order, one detector position each. The caller starts the
// detector's pass.
void UpdateSheetLamps(ChangeDetector& detector, gauge::ElementHeader* first, std::span<const SheetLampRow> rows);

#pragma once
// What the sixteen two-dimensional panel gauges share: their state on the
// bitmap element layer, the change detector of their indications, the
// gauge callback with its build, update and teardown steps, showing and
// hiding host elements, the light-map choice of the main panels, the host
// elements the stand-in host would load from the panel art, the mouse-area
// tables and the embedded screens drawn on the display render thread.
//
// Everything here runs on the host's thread, except PanelRender, which runs
// on the display render thread; the surfaces' valid, ready and shown bytes
// are the only hand-over between the two.
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

#include "display/DisplaySurface.h"
#include "host/gauges/layer/PanelElementLayer.h"
#include "platform/gauge/Gauge.h"

// Mouse events of the panels beyond those of the stand-in header.
inline constexpr uint32_t kPanelRightDrag = 0x02000000;
inline constexpr uint32_t kPanelLeftDrag = 0x00800000;
// A left or right press: several handlers act on either.
inline constexpr uint32_t kPanelAnyPress = gauge::MOUSE_RIGHTSINGLE | gauge::MOUSE_LEFTSINGLE;

// A cached lighting key no update ever has: copied into a record, it makes
// the next UpdatePanelElements relight it. The layer's key is the ambient
// colour plus its refresh word, at least 0; 0 and 0xFFFF are both real keys
// (full daylight computes as 0xFFFF), so neither can serve.
inline constexpr int32_t kPanelRelightKey = -1;
void RelightPanelRecord(PanelElementRecord& record);

// The panels' change detector: a slot per call position of a pass, keyed
// value + 0x1234, and a seen mark per slot, so that after a clear every slot
// reports a change on its first call whatever the value (0xEDCC keys as 0,
// the cleared slot's own value). Calls beyond the last slot share it.
class PanelChangeDetector {
 public:
  PanelChangeDetector(uint16_t* slots, uint8_t* seen, uint16_t slot_count)
      : slots_(slots), seen_(seen), count_(slot_count) {}
  PanelChangeDetector(const PanelChangeDetector&) = delete;
  PanelChangeDetector& operator=(const PanelChangeDetector&) = delete;

  void StartPass() { position_ = 0; }
  // Every slot 0 and unseen (post-install).
  void Clear();
  bool Changed(uint16_t value);
  bool operator()(uint16_t value) { return Changed(value); }
  uint16_t position() const { return position_; }
  uint16_t slot(uint16_t i) const { return i < count_ ? slots_[i] : 0; }

 private:
  uint16_t* slots_;
  uint8_t* seen_;
  uint16_t count_;
  uint16_t position_ = 0;
};

template <uint16_t N>
class PanelChangeDetectorSlots : public PanelChangeDetector {
 public:
  static_assert(N > 0);
  PanelChangeDetectorSlots() : PanelChangeDetector(slots_, seen_, N) {}

 private:
  uint16_t slots_[N] = {};
  uint8_t seen_[N] = {};
};

// One panel's state on the element layer. Each panel exists once, so its
// state is module-wide.
struct PanelFrameState {
  int32_t capacity = 0;  // records the table is allocated for
  PanelElementTable* table = nullptr;
  uint16_t count = 0;
  // The record index of the active light map, -1 none; every record built
  // with a light map points at it, so changing it relights the whole panel.
  int32_t LightMapIndex = -1;
  int32_t dome_record = -1;  // the first light-map record, kept at build
  uint32_t update_state = 0;  // UpdatePanelElements' tick of its last run
  gauge::GaugeHeader* gauge = nullptr;  // the gauge pointer last passed to the callback
  PanelChangeDetector* detector = nullptr;  // null: the panel has none
};

// Makes the panel's table current.
void PanelMakeCurrent(PanelFrameState& panel);
// Allocates the table on the first build (capacity records, zero-filled,
// count 0) and makes it current.
void PanelBeginBuild(PanelFrameState& panel);
// Makes the table current and frees it with every record's pictures.
void PanelFreeElements(PanelFrameState& panel);
// The end of every update: the table current, UpdatePanelElements with the
// panel's update word, CommitPanelElements.
void PanelCommitElements(PanelFrameState& panel, gauge::GaugeHeader* gauge);

gauge::ElementHeader* PanelFirstElement(const gauge::GaugeHeader* gauge);
// Shows (clears 0x400000) or hides (sets it) host element n.
void PanelShowElement(gauge::GaugeHeader* gauge, int32_t n, bool shown);
// A multi-position indication: hides every element of the list, then shows
// the one at index (none for an index outside the list).
void PanelShowOneOf(gauge::GaugeHeader* gauge, std::span<const int32_t> elements, int32_t index);

// Night below the ambient colour's low five-bit channel 15.
inline bool IsPanelNight(uint16_t ambient_colour) { return (ambient_colour & 0x1F) < 15; }
// The main panels' light map: the dome, storm or both masks (records dome,
// dome + 1, dome + 2) by night, their "_DAY" masks (dome + 3 to + 5) by day,
// -1 with both lights off.
int32_t MainPanelLightMap(int32_t dome_record, uint16_t ambient_colour, bool dome_on, bool storm_on);
// The dome light's map alone: record when the dome light is on, else -1.
inline int32_t DomeLightMap(int32_t record, bool dome_on) { return dome_on ? record : -1; }

// The host elements of a panel as the panel art has them; the stand-in host
// loads a placeholder picture of each element's size (from its resource id).
struct PanelHostElement {
  int32_t type = 0;      // gauge::ELEMENT_TYPE_STATIC_IMAGE or ELEMENT_TYPE_ICON
  int32_t resource = 0;  // module bitmap resource
  int32_t x = 0, y = 0;  // place in the panel, pixels
  int32_t width = 0, height = 0;
};

// A panel's element list: element n is row n of its table.
class PanelHostElements {
 public:
  explicit PanelHostElements(std::span<const PanelHostElement> table) : table_(table) {}
  PanelHostElements(const PanelHostElements&) = delete;
  // What a gauge header's element-list field points at.
  gauge::ElementHeader** list() { return &first_; }
  // Loads every element's picture and its first flags, as the host does when
  // it loads the gauge: shown only once its first picture is committed. The
  // host keeps an element's place in the gauge's window: the gauge's place
  // (its header's x and y) plus the element's place in the panel.
  void Load(const gauge::GaugeHeader& gauge);
  // Opens the placeholder of element `over` above the elements `under` (a
  // bezel over its screen, a clock face over its digit windows): the box
  // that holds them all, grown by `margin` on each side, is left
  // see-through.
  void OpenPlaceholderOver(int32_t over, std::initializer_list<int32_t> under, int32_t margin = 0) const;
  size_t size() const { return table_.size(); }

 private:
  std::span<const PanelHostElement> table_;
  std::vector<gauge::ElementHeader> elements_;
  gauge::ElementHeader* first_ = nullptr;
};

// One click area of a panel's mouse-area table.
struct PanelClickArea {
  int32_t x = 0, y = 0, width = 0, height = 0;
  uint32_t event_mask = 0;
  gauge::MouseCallback handler = nullptr;
};
// Rows of a table of n click areas: the outer parent, the areas, the end of
// the parent, the end of the table.
constexpr size_t PanelMouseRows(size_t areas) { return areas + 3; }
// Fills rows (PanelMouseRows(areas.size()) of them) with every area at the
// given cursor.
void BuildPanelMouseTable(std::span<gauge::MouseRect> rows, std::span<const PanelClickArea> areas, int32_t cursor);
// The table of a fixed list of areas.
template <size_t N>
std::array<gauge::MouseRect, PanelMouseRows(N)> MakePanelMouseTable(const PanelClickArea (&areas)[N], int32_t cursor) {
  std::array<gauge::MouseRect, PanelMouseRows(N)> rows{};
  BuildPanelMouseTable(rows, areas, cursor);
  return rows;
}

// An embedded screen of a panel.
using PanelClockRenderer = bool (*)(DisplaySurface& upper, DisplaySurface& lower);
struct PanelScreen {
  int32_t element = 0;  // host element the screen shows in
  int32_t logical_width = 0, logical_height = 0;
  DisplayRenderer renderer = nullptr;  // single screens; tests put their own in
  int32_t target_record = -1;  // -1: the element's own 16-bit image; else that layer record's working picture
  int32_t clock_pair = -1;     // the other window of a clock pair; the first of the two draws both
  int32_t drawn_over = -1;     // a host element over the screen, redrawn after each picture
  DisplaySurface surface{};
};
struct PanelScreens {
  std::span<PanelScreen> screens;
  int render_slot = -1;
  void (*render)() = nullptr;  // the panel's PanelRender, put into its render slot
  PanelClockRenderer clock = nullptr;  // draws a clock pair
  uint8_t created = 0;  // read by the render thread
  gauge::ElementHeader* first = nullptr;  // the elements the screens belong to
};

// Creates every screen's surface on its host element, then takes the render slot.
void PanelCreateSurfaces(PanelScreens& screens, gauge::ElementHeader* first);
// Empties the render slot, waits for a running pass, then frees the surfaces.
void PanelFreeSurfaces(PanelScreens& screens);
// Pre-draw: finished pictures into their elements or records, then every
// valid surface shown and the render thread resumed.
void PanelCopySurfaces(PanelScreens& screens, PanelFrameState& panel, gauge::ElementHeader* first);
// Render thread: draws the screens that wait for a picture.
void PanelRender(PanelScreens& screens);

// What a panel gives the shared gauge callback.
struct PanelGaugeDesign {
  PanelFrameState* state = nullptr;
  void (*build)(gauge::GaugeHeader* gauge) = nullptr;   // PanelBuildElements
  void (*update)(gauge::GaugeHeader* gauge) = nullptr;  // PanelUpdate
  PanelScreens* screens = nullptr;            // panels with screens
  PanelHostElements* host_elements = nullptr;  // loaded at post-install before the build
  void (*before_build)(gauge::GaugeHeader* gauge) = nullptr;
  void (*after_build)(gauge::GaugeHeader* gauge) = nullptr;
  void (*connect)(gauge::GaugeHeader* gauge) = nullptr;  // service 14
};

// The gauge callback: 3 post-install (free, build, surfaces, detector
// cleared), 6 pre-update, 10 pre-draw (surfaces copied), 12 pre-kill
// (surfaces and records freed), 14 connect to window where the panel acts on it.
void PanelGaugeCallback(const PanelGaugeDesign& panel, gauge::GaugeHeader* gauge, int32_t service_id);

#pragma once
// Stand-in for the simulator's gauge interface: the records a gauge module
// exports and the host fills in, as the module uses them. Written for this
// project; the host side is kvz27-host.
#include <cstdint>

namespace gauge {

// Gauge callback service ids the module answers.
inline constexpr int32_t PANEL_SERVICE_POST_INSTALL = 3;
inline constexpr int32_t PANEL_SERVICE_PRE_UPDATE = 6;
inline constexpr int32_t PANEL_SERVICE_PRE_DRAW = 10;
inline constexpr int32_t PANEL_SERVICE_PRE_KILL = 12;
inline constexpr int32_t PANEL_SERVICE_CONNECT_TO_WINDOW = 14;

// Image flag that hides an element.
inline constexpr uint32_t IMAGE_HIDDEN = 0x400000;
// Keeps an element hidden until its first picture arrives.
inline constexpr uint32_t IMAGE_HIDDEN_UNTIL_PICTURE = 0x40000000;
// Set while the host's copy of an element's image is current; the module
// clears it after writing new pixels, so that the host takes them up.
inline constexpr uint32_t IMAGE_PIXELS_CURRENT = 0x80000000;

// Element types whose image the module reads or rewrites.
inline constexpr int32_t ELEMENT_TYPE_STATIC_IMAGE = 0;
inline constexpr int32_t ELEMENT_TYPE_NEEDLE = 1;
inline constexpr int32_t ELEMENT_TYPE_ICON = 4;

// A picture the host shows: 16-bit RGB555 pixels, rows top-down, each row
// stride_bytes long (a multiple of 4); stride_bytes x height is its byte size.
struct ImageBuffer {
  int32_t width;
  int32_t height;
  int32_t stride_bytes;
  uint16_t* pixels;
};

// One element of a gauge's element list (static image, screen picture ...).
struct ElementHeader {
  int32_t type;
  int32_t id;
  int32_t x, y;  // position in the gauge, pixels
  uint32_t image_flags;
  ImageBuffer image;
  ElementHeader* next;
  // The element's second picture (a needle's or icon's alternative image);
  // the module never draws into it.
  ImageBuffer aux_image;
};

struct PixelPoint {
  int32_t x, y;
};

struct GaugeHeader;
using GaugeCallback = void (*)(GaugeHeader* gauge, int32_t service_id, uintptr_t extra);
using MouseCallback = bool (*)(PixelPoint* relative_point, uint32_t mouse_flags);

// Mouse flags of a click.
inline constexpr uint32_t MOUSE_RIGHTSINGLE = 0x80000000;
inline constexpr uint32_t MOUSE_MIDDLESINGLE = 0x40000000;
inline constexpr uint32_t MOUSE_LEFTSINGLE = 0x20000000;
inline constexpr uint32_t MOUSE_LEFTRELEASE = 0x00020000;
inline constexpr uint32_t MOUSE_RIGHTRELEASE = 0x00080000;
inline constexpr uint32_t MOUSE_WHEEL_UP = 0x00004000;
inline constexpr uint32_t MOUSE_WHEEL_DOWN = 0x00002000;
inline constexpr uint32_t MOUSE_LEAVE = 0x00000800;        // the pointer left the area it pressed
inline constexpr uint32_t MOUSE_DOWN_REPEAT = 0x00200000;  // button held: repeated down events
inline constexpr uint32_t MOUSE_MOVE = 0x00400000;

// A table nests areas between Parent and EndParent rows; a Child's position is
// relative to its parent's. A Tooltip row carries the text of its parent.
enum class MouseRectType : int32_t { End = 0, Parent = 1, Child = 2, EndParent = 3, Tooltip = 4 };

// One row of a gauge's mouse-area table; the table ends with an End row.
// The fields follow the host's row layout; the row's pointer field is split
// into the tooltip text (tooltip rows) and the handler (click areas).
struct MouseRect {
  MouseRectType type;
  int32_t x, y, width, height;  // relative to the enclosing parent (the gauge for the outermost)
  int32_t cursor;
  uint32_t help_id;  // 0 but on the main gauge's outer parent
  uint32_t event_flags;
  uint32_t event_id;  // 0 in every row
  const char* tooltip;
  MouseCallback callback;
  uint32_t data;  // 0 in every row
};

// What a module exports per gauge; the host fills the instance fields.
struct GaugeHeader {
  const char* gauge_name = nullptr;
  ElementHeader** elements_list = nullptr;
  GaugeCallback gauge_callback = nullptr;
  MouseRect* mouse_rect = nullptr;
  uintptr_t user_data = 0;
  // Filled by the host on install.
  int32_t x = 0, y = 0, width = 0, height = 0;
  const char* parameters = nullptr;
  void* host_instance = nullptr;
  // Given by the module: the width the gauge is drawn at when its panel
  // configuration gives none, panel pixels (0: none).
  int32_t default_width = 0;
  // Set by the host on install: the gauge's horizontal and vertical scale in
  // its window (1 at the size it was drawn for).
  float scale_x = 1.0f, scale_y = 1.0f;
};

}  // namespace gauge

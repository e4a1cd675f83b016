#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GdiTypes.h"
#include "platform/graphics/Mapping.h"

// Internal to the drawing stand-in: the objects behind the handles and the
// process-wide table that hands the handles out.
//
// Surfaces are made and freed on the host's thread while the render thread
// draws into others, so every look-up and every change of the bookkeeping
// (selection, deletion) happens under the table's lock. Drawing itself takes
// what it needs under the lock and writes the pixels after releasing it: an
// owner never frees a surface while its drawing can run.
namespace gdi {
struct CallRecorder;
struct CallRecord;
}

namespace gdi::detail {

// Objects that live outside the table (the GDI+ objects) count themselves
// here, so LiveObjectCount covers them too.
void CountLiveObject(int delta);
size_t CountedLiveObjects();

struct GdiObject {
  explicit GdiObject(uint32_t object_type) : type(object_type) {}
  virtual ~GdiObject() = default;
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;

  uint32_t type;
  // Stock objects live as long as the process; deleting one does nothing.
  bool is_stock = false;
  // Device contexts this object is selected into. A bitmap other than the
  // stock one can be in one context at a time; brushes in any number.
  uint32_t selection_count = 0;
};

struct BitmapObject final : GdiObject {
  static constexpr uint32_t kType = OBJ_BITMAP;
  BitmapObject() : GdiObject(kType) {}
  int32_t width = 0;
  int32_t height = 0;           // always positive; the header keeps the sign
  int32_t stride = 0;           // bytes from one row to the next in memory
  uint16_t bits_per_pixel = 0;  // 16 or 24 for DIB sections; 1 for the stock bitmap
  bool is_top_down = false;
  BITMAPINFOHEADER header{};    // as given, with the real image size
  // Zero-filled by calloc, which leaves a large image's pages untouched
  // until they are drawn; null for the stock bitmap: nothing can be drawn
  // into it.
  struct FreePixels {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  std::unique_ptr<uint8_t[], FreePixels> pixels;
  size_t image_bytes = 0;
};

struct BrushObject final : GdiObject {
  static constexpr uint32_t kType = OBJ_BRUSH;
  BrushObject() : GdiObject(kType) {}
  bool is_hollow = false;  // NULL_BRUSH paints nothing
  COLORREF colour = 0;
};

// A GDI region in device pixels: the union of its shapes. Pixel (x, y) is
// in a rectangle when left <= x < right and top <= y < bottom, in an ellipse
// when its centre (x + 0.5, y + 0.5) lies in the ellipse inscribed in the
// shape's box, and in a polygon when that centre is inside it by the
// polygon's fill rule; box is then the polygon's bounds. A pixel in one of
// the cut-outs is not in the shape.
struct RegionShape {
  bool is_ellipse = false;
  RECT box;
  std::vector<POINT> polygon;  // empty for a rectangle or an ellipse
  bool is_winding = false;     // polygon fill rule: winding, else alternate
  std::vector<RegionShape> cut_outs;  // rectangles, ellipses or polygons without cut-outs
};

struct RegionObject final : GdiObject {
  static constexpr uint32_t kType = OBJ_REGION;
  RegionObject() : GdiObject(kType) {}
  std::vector<RegionShape> shapes;  // empty shapes are not kept
};

// A logical font: what CreateFont asked for. The face is looked up by name
// when text is drawn, so a font made before its face was registered works.
struct FontObject final : GdiObject {
  static constexpr uint32_t kType = OBJ_FONT;
  FontObject() : GdiObject(kType) {}
  int32_t height = 0;  // > 0 cell height, < 0 em height, 0 the default (logical units)
  int32_t width = 0;   // average character width; 0 the face's own
  int32_t weight = 400;
  uint8_t is_italic = 0;
  uint8_t is_underlined = 0;
  uint8_t is_struck_out = 0;
  uint8_t char_set = 0;
  uint8_t out_precision = 0;
  uint8_t clip_precision = 0;
  uint8_t quality = 0;
  uint8_t pitch_and_family = 0;
  std::string face_name;
};

struct DeviceContextObject final : GdiObject {
  static constexpr uint32_t kType = OBJ_MEMDC;
  DeviceContextObject() : GdiObject(kType) {}
  uint32_t bitmap = 0;  // every memory context starts on the stock 1 x 1 bitmap
  uint32_t brush = 0;   // and on the stock white brush
  uint32_t font = 0;    // and on the stock system font
  COLORREF text_colour = RGB(0, 0, 0);
  COLORREF background_colour = RGB(255, 255, 255);
  uint32_t text_align = 0;  // TA_LEFT | TA_TOP
  int background_mode = OPAQUE;
  int stretch_mode = BLACKONWHITE;
  Mapping mapping;
  CallRecorder* recorder = nullptr;
  // The clip SelectClipRgn gave, in device pixels; only the image transfers
  // of StretchBlit.h honour it.
  bool has_clip = false;
  std::vector<RegionShape> clip_shapes;
};

// What a drawing call needs from its context, copied out under the lock.
struct DrawTarget {
  uint8_t* pixels = nullptr;  // first byte in memory
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;
  uint16_t bits_per_pixel = 0;
  bool is_top_down = false;
  Mapping mapping;
  CallRecorder* recorder = nullptr;
};

class ObjectTable {
 public:
  static ObjectTable& Instance();

  // Every member below expects the caller to hold Lock().
  std::unique_lock<std::mutex> Lock() { return std::unique_lock(mutex_); }

  // The new object's handle value; 0 when the table is full.
  uint32_t Add(std::unique_ptr<GdiObject> object);
  GdiObject* Find(uint32_t handle);
  template <class T>
  T* Find(uint32_t handle) {
    GdiObject* object = Find(handle);
    return object != nullptr && object->type == T::kType ? static_cast<T*>(object) : nullptr;
  }
  // Frees the object; its handle and any copy of it become invalid.
  void Remove(uint32_t handle);
  size_t LiveCount() const { return live_count_; }
  // The selected bitmap and mapping of a context; false for an invalid one.
  bool DrawTargetOf(uint32_t dc, DrawTarget* out);

  uint32_t stock_bitmap() const { return stock_bitmap_; }
  uint32_t stock_brush(int index) const;
  uint32_t stock_font() const { return stock_font_; }

  static constexpr uint32_t kCapacity = 0xFFFF;

 private:
  ObjectTable();
  uint32_t AddStock(std::unique_ptr<GdiObject> object);

  struct Slot {
    std::unique_ptr<GdiObject> object;
    // Bumped on every removal so that a stale handle to a reused slot fails.
    uint8_t generation = 0;
  };

  std::mutex mutex_;
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_slots_;
  size_t live_count_ = 0;  // objects that are not stock
  uint32_t stock_bitmap_ = 0;
  std::vector<uint32_t> stock_brushes_;
  uint32_t stock_font_ = 0;
};

// Appends a record of a GDI call on the target to its recorder (which must be
// attached), with the context's mapping.
CallRecord& AppendGdiRecord(const DrawTarget& target, const char* operation, std::vector<double> arguments);

}  // namespace gdi::detail

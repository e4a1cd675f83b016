#include "platform/graphics/ObjectTable.h"

#include <array>
#include <atomic>
#include <utility>

#include "platform/graphics/Brush.h"

namespace gdi::detail {
namespace {

// Handle value: object type in bits 31-24, slot generation in 23-16, slot
// index + 1 in 15-0.
uint32_t MakeHandle(uint32_t type, uint8_t generation, uint32_t index) {
  return (type << 24) | (static_cast<uint32_t>(generation) << 16) | (index + 1);
}

std::atomic<int64_t> counted_live_objects{0};

}  // namespace

void CountLiveObject(int delta) { counted_live_objects += delta; }
size_t CountedLiveObjects() { return static_cast<size_t>(counted_live_objects.load()); }

ObjectTable& ObjectTable::Instance() {
  static ObjectTable table;
  return table;
}

ObjectTable::ObjectTable() {
  // The bitmap of a fresh memory context on the platform: one monochrome
  // pixel, with no memory behind it here, so drawing into it does nothing.
  auto bitmap = std::make_unique<BitmapObject>();
  bitmap->width = 1;
  bitmap->height = 1;
  bitmap->stride = 2;
  bitmap->bits_per_pixel = 1;
  stock_bitmap_ = AddStock(std::move(bitmap));

  constexpr std::array<COLORREF, 5> kStockColours{RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128),
                                                  RGB(64, 64, 64), RGB(0, 0, 0)};
  for (COLORREF colour : kStockColours) {
    auto brush = std::make_unique<BrushObject>();
    brush->colour = colour;
    stock_brushes_.push_back(AddStock(std::move(brush)));
  }
  auto hollow = std::make_unique<BrushObject>();
  hollow->is_hollow = true;
  stock_brushes_.push_back(AddStock(std::move(hollow)));

  // The font a fresh context draws with: the platform's system font, which
  // resolves to the fallback face here.
  auto font = std::make_unique<FontObject>();
  font->height = 16;
  font->weight = 700;
  font->face_name = "System";
  stock_font_ = AddStock(std::move(font));
}

uint32_t ObjectTable::AddStock(std::unique_ptr<GdiObject> object) {
  object->is_stock = true;
  const uint32_t handle = Add(std::move(object));
  --live_count_;
  return handle;
}

uint32_t ObjectTable::stock_brush(int index) const {
  if (index < WHITE_BRUSH || index > NULL_BRUSH) return 0;
  return stock_brushes_[static_cast<size_t>(index)];
}

uint32_t ObjectTable::Add(std::unique_ptr<GdiObject> object) {
  uint32_t index;
  if (!free_slots_.empty()) {
    index = free_slots_.back();
    free_slots_.pop_back();
  } else if (slots_.size() < kCapacity) {
    index = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
  } else {
    return 0;
  }
  Slot& slot = slots_[index];
  const uint32_t handle = MakeHandle(object->type, slot.generation, index);
  slot.object = std::move(object);
  ++live_count_;
  return handle;
}

GdiObject* ObjectTable::Find(uint32_t handle) {
  const uint32_t index_plus_one = handle & 0xFFFF;
  if (index_plus_one == 0 || index_plus_one > slots_.size()) return nullptr;
  Slot& slot = slots_[index_plus_one - 1];
  if (!slot.object || ((handle >> 16) & 0xFF) != slot.generation || slot.object->type != (handle >> 24)) {
    return nullptr;
  }
  return slot.object.get();
}

void ObjectTable::Remove(uint32_t handle) {
  if (Find(handle) == nullptr) return;
  const uint32_t index = (handle & 0xFFFF) - 1;
  Slot& slot = slots_[index];
  slot.object.reset();
  ++slot.generation;
  free_slots_.push_back(index);
  --live_count_;
}

bool ObjectTable::DrawTargetOf(uint32_t dc, DrawTarget* out) {
  const DeviceContextObject* context = Find<DeviceContextObject>(dc);
  if (context == nullptr) return false;
  const BitmapObject* bitmap = Find<BitmapObject>(context->bitmap);
  *out = DrawTarget{};
  out->mapping = context->mapping;
  out->recorder = context->recorder;
  if (bitmap != nullptr) {
    out->pixels = bitmap->pixels.get();
    out->width = bitmap->width;
    out->height = bitmap->height;
    out->stride = bitmap->stride;
    out->bits_per_pixel = bitmap->bits_per_pixel;
    out->is_top_down = bitmap->is_top_down;
  }
  return true;
}

}  // namespace gdi::detail

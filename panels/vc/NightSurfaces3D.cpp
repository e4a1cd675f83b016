#include "panels/vc/NightSurfaces3D.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <vector>

#include "framework/ErrorLog.h"
#include "host/gauges/layer/ElementBitmaps.h"
#include "host/gauges/layer/PanelElementLayer.h"
#include "host/gauges/layer/PanelLighting.h"
#include "platform/gauge/Gauge.h"

namespace {

// No brightness the cockpit sets, so that the first run refreshes everything.
constexpr uint8_t kUnseenBrightness = 25;
constexpr uint8_t kForceCopy = 55;

struct Table {
  std::vector<NightSurfaceRecord> records;
  uint8_t last_brightness = kUnseenBrightness;
};
Table& Surfaces() {
  static Table table;
  return table;
}

uint8_t HiddenState(const gauge::ElementHeader& e) { return (e.image_flags & gauge::IMAGE_HIDDEN) ? 1 : 0; }

int32_t HostBytes(const gauge::ImageBuffer& image) {
  return image.height > 0 && image.stride_bytes > 0 ? image.stride_bytes * image.height : 0;
}

std::unique_ptr<uint16_t[]> Pixels(size_t count) {
  if (!IsWithinPanelPixelLimit(count * 2)) return nullptr;
  return std::unique_ptr<uint16_t[]>(new (std::nothrow) uint16_t[count]);
}

// The tint of every 15-bit colour at a level, for the few levels in use at
// once (one per light byte): a table look-up per pixel is several times
// faster than the arithmetic when 1024 images of 64 x 64 pixels are
// re-tinted at once after a change of the panel brightness.
class TintTables {
 public:
  const uint16_t* For(uint8_t level) {
    for (Table& t : tables_)
      if (t.is_made && t.level == level) return t.colours.data();
    Table& t = tables_[next_];
    next_ = (next_ + 1) % kTables;
    for (uint32_t p = 0; p < kColours; ++p) t.colours[p] = NightTintPixel(static_cast<uint16_t>(p), level);
    t.level = level;
    t.is_made = true;
    return t.colours.data();
  }

 private:
  static constexpr size_t kTables = 8;
  static constexpr uint32_t kColours = 0x8000;
  struct Table {
    bool is_made = false;
    uint8_t level = 0;
    std::array<uint16_t, kColours> colours;
  };
  std::array<Table, kTables> tables_;
  size_t next_ = 0;
};

// A second output (the host's image of a visible element, when it has the
// same size) is written in the same pass, saving a copy over a large table.
void TintPixels(const uint16_t* __restrict day, uint16_t* __restrict tinted, uint16_t* __restrict shown, size_t count,
                uint8_t level) {
  static TintTables tables;
  const uint16_t* colours = tables.For(level);
  // The opaque bit is kept as it is: a pixel whose channels come to 0 stays
  // opaque black or transparent.
  for (size_t k = 0; k < count; ++k) {
    const uint16_t p = static_cast<uint16_t>(colours[day[k] & 0x7FFF] | (day[k] & 0x8000));
    tinted[k] = p;
    if (shown) shown[k] = p;
  }
}

}  // namespace

uint16_t NightTintPixel(uint16_t p, uint32_t level) {
  // A pixel whose channels all come to 0 keeps only its opaque bit: opaque
  // black, or transparent as it was.
  const uint32_t r = ((p >> 10) & 31) * level / 256, g = ((p >> 5) & 31) * level / 256, b = (p & 31) * level / 256;
  return static_cast<uint16_t>(b | g << 5 | r << 10 | (p & 0x8000));
}

void NightSurfaces3DReset() { Surfaces().records.clear(); }

void NightSurfaces3DShutdown() { NightSurfaces3DReset(); }

int32_t NightSurfaces3DAdd(gauge::GaugeHeader* gauge, int32_t n, const uint8_t* light_byte) {
  std::vector<NightSurfaceRecord>& records = Surfaces().records;
  if (records.size() >= static_cast<size_t>(kNightSurfaceCapacity)) {
    LogBaseError("NightSurfaces3D: Initialisation error - too many bitmaps");
    return -1;
  }
  gauge::ElementHeader* first = gauge && gauge->elements_list ? gauge->elements_list[0] : nullptr;
  gauge::ElementHeader* element = PanelGaugeElement(first, n);
  gauge::ImageBuffer* image = GetElementImage(first, n);
  if (!element || !image || !light_byte || !image->pixels) {
    LogBaseError("NightSurfaces3D: No element with an image, element number", n);
    return -1;
  }
  for (size_t i = 0; i < records.size(); ++i)
    if (records[i].gauge == gauge && records[i].hostImage == image) return static_cast<int32_t>(i);

  NightSurfaceRecord r;
  r.gauge = gauge;
  r.element = element;
  r.hostImage = image;
  r.lightByte = light_byte;
  r.byte_size = HostBytes(*image);
  const size_t pixel_count = static_cast<size_t>(r.byte_size) / 2;
  r.day_pixels = Pixels(pixel_count);
  r.tintBuffer = Pixels(pixel_count);
  r.savedImage.reset(new (std::nothrow) gauge::ImageBuffer(*image));
  if (!r.day_pixels || !r.tintBuffer || !r.savedImage) {
    LogBaseError("NightSurfaces3D: Not enough memory to copy the image of element", n);
    return -1;
  }
  std::memcpy(r.day_pixels.get(), image->pixels, pixel_count * 2);
  r.savedImage->pixels = r.day_pixels.get();
  records.push_back(std::move(r));
  return static_cast<int32_t>(records.size() - 1);
}

void NightSurfaces3DRemoveGauge(gauge::GaugeHeader* gauge) {
  std::vector<NightSurfaceRecord>& records = Surfaces().records;
  records.erase(std::remove_if(records.begin(), records.end(),
                               [gauge](const NightSurfaceRecord& r) { return r.gauge == gauge; }),
                records.end());
}

void updateRoutine(gauge::GaugeHeader* gauge) {
  Table& table = Surfaces();
  if (PanelBrightnessLevel != table.last_brightness) {
    for (NightSurfaceRecord& r : table.records) {
      r.refreshCountdown = 1;
      r.lastHidden = kForceCopy;
    }
    table.last_brightness = PanelBrightnessLevel;
  }
  for (size_t i = 0; i < table.records.size(); ++i) {
    NightSurfaceRecord& r = table.records[i];
    if (r.gauge != gauge) continue;
    const uint8_t level = *r.lightByte;
    bool changed = level != r.lastLevel;
    r.lastLevel = level;
    if (!changed) changed = AmbientLightColour != r.lastColour;
    r.lastColour = AmbientLightColour;
    const size_t pixel_count = static_cast<size_t>(r.byte_size) / 2;
    if (changed) {
      if (!r.tintBuffer || !r.day_pixels) {
        LogBaseError("NightSurfaces3D: one of the images not found in updateRoutine, index: ", static_cast<int32_t>(i));
        return;
      }
    }
    gauge::ImageBuffer& host = *r.hostImage;
    const uint8_t hidden = HiddenState(*r.element);
    const bool is_copied = hidden != r.lastHidden || changed;
    // A visible element's image of the copies' size takes the tint as it is made.
    const bool is_tinted_in_place =
        changed && !hidden && host.pixels && static_cast<size_t>(HostBytes(host)) == pixel_count * 2;
    if (changed)
      TintPixels(r.day_pixels.get(), r.tintBuffer.get(), is_tinted_in_place ? host.pixels : nullptr, pixel_count,
                 level);
    if (is_copied) {
      changed = true;
      r.lastHidden = hidden;
      const size_t bytes = std::min<size_t>(static_cast<size_t>(HostBytes(host)), pixel_count * 2);
      if (host.pixels && hidden) std::memset(host.pixels, 0, bytes);
      else if (host.pixels && !is_tinted_in_place) std::memcpy(host.pixels, r.tintBuffer.get(), bytes);
    }
    if (changed) r.refreshCountdown = 1;
  }
}

bool NightSurfaces3DRefresh(gauge::GaugeHeader* gauge) {
  bool marked = false;
  for (NightSurfaceRecord& r : Surfaces().records) {
    if (r.gauge != gauge || r.refreshCountdown == 0) continue;
    r.element->image_flags &= ~(gauge::IMAGE_HIDDEN_UNTIL_PICTURE | gauge::IMAGE_PIXELS_CURRENT);
    --r.refreshCountdown;
    marked = true;
  }
  return marked;
}

int32_t NightSurfaces3DCount() { return static_cast<int32_t>(Surfaces().records.size()); }

const NightSurfaceRecord* NightSurfaceAt(int32_t index) {
  const std::vector<NightSurfaceRecord>& records = Surfaces().records;
  return index >= 0 && static_cast<size_t>(index) < records.size() ? &records[index] : nullptr;
}

void ResetNightSurfacesBrightnessSeen() { Surfaces().last_brightness = kUnseenBrightness; }

#pragma once
// The virtual-cockpit night re-tint: every registered element keeps a copy
// of its 16-bit day pixels, and whenever its light byte (a panel-lighting
// group of the electrical system, or PanelBrightnessLevel) or the ambient
// colour changes, its image is recomputed from that copy scaled by the light
// byte and the host is made to take it up. One module-wide table shared by
// the sheets, each record tagged with its gauge. Host thread only.
#include <cstdint>
#include <memory>

#include "platform/gauge/Gauge.h"

inline constexpr int32_t kNightSurfaceCapacity = 1024;

struct NightSurfaceRecord {
  gauge::GaugeHeader* gauge = nullptr;
  gauge::ElementHeader* element = nullptr;
  gauge::ImageBuffer* hostImage = nullptr;      // with gauge the record's key
  std::unique_ptr<gauge::ImageBuffer> savedImage;  // the host record, its pixels pointing at day_pixels
  std::unique_ptr<uint16_t[]> day_pixels;       // the day picture as registered
  std::unique_ptr<uint16_t[]> tintBuffer;       // the re-tinted pixels
  int32_t byte_size = 0;                        // of the host image at registration
  const uint8_t* lightByte = nullptr;
  uint8_t lastLevel = 255;
  uint8_t lastHidden = 0;  // 55, a value the hidden state never takes, forces the next copy
  uint8_t refreshCountdown = 0;
  uint16_t lastColour = 0;
};

// Empties the table (module start); Shutdown also (module stop), releasing
// the copies of sheets that did not remove their records.
void NightSurfaces3DReset();
void NightSurfaces3DShutdown();
// Registers element n of the gauge with its light byte and returns the
// record's index; a record of the same gauge and image is returned instead,
// keeping its first light byte. -1 with a log line when the table is full,
// for a null gauge or light byte, for an element without an image, or when
// the copies cannot be made.
int32_t NightSurfaces3DAdd(gauge::GaugeHeader* gauge, int32_t n, const uint8_t* light_byte);
// Removes every record of the gauge, the later ones moving down in order.
void NightSurfaces3DRemoveGauge(gauge::GaugeHeader* gauge);
// Re-tints and copies the gauge's changed records.
void updateRoutine(gauge::GaugeHeader* gauge);
// Makes the host take up the re-tinted images (clears image-flag bits 30 and
// 31); true when any element of the gauge was marked.
bool NightSurfaces3DRefresh(gauge::GaugeHeader* gauge);

int32_t NightSurfaces3DCount();
const NightSurfaceRecord* NightSurfaceAt(int32_t index);
// The day pixel p at a light level: each 5-bit channel x level / 256.
uint16_t NightTintPixel(uint16_t p, uint32_t level);
// Forgets the PanelBrightnessLevel seen, as at load (tests).
void ResetNightSurfacesBrightnessSeen();

#pragma once
#include <cstdint>
#include <memory>
#include <vector>

namespace weatherengine {
class InProcessModules;

// The outside weather engine as the module sees it: a module of this name
// exporting the icing and turbulence at the aircraft and a radar request
// whose picture comes back through a callback.
inline constexpr const char* kWeatherEngineModule = "as_btstrp.dll";
inline constexpr const char* kAmbientIcingExport = "AmbientIcing";            // data: one byte
inline constexpr const char* kAmbientTurbulenceExport = "AmbientTurbulence";  // data: a float
inline constexpr const char* kSetRdrParamsExport = "SetRdrParams";            // SetRdrParamsFunction

// Each picture row covers this much range; a picture of n rows has 2n
// cells per row, one byte each, row by row.
inline constexpr double kRadarRowLength_m = 450.0;

using RadarImageCallback = void (*)(int32_t rows, const uint8_t* picture, void* context);
// heading in whole degrees, range in whole metres, antenna tilt in degrees;
// the two zero arguments and the last one are unused by the module.
using SetRdrParamsFunction = void (*)(int32_t heading_deg, int32_t range_m, float tilt_deg, int32_t zero,
                                      float zero_float, RadarImageCallback callback, void* context, int32_t last);

// The stand-in engine: fixed weather values it exports, and a radar that
// draws one storm cell ahead-right of the aircraft (fixed in true bearing, so
// it moves across the picture as the heading changes) and calls back at once
// on the calling thread.
struct StandInWeather {
  uint8_t ambient_icing = 0;
  float ambient_turbulence = 0.0f;
  double cell_bearing_deg = 30.0;  // true bearing of the cell from the aircraft
  double cell_distance_m = 20000.0;
  double cell_radius_m = 6000.0;
  uint8_t cell_peak = 200;  // intensity at the cell's centre, falling to 0 at its edge
};

// Renders the stand-in's picture of range_m for heading_deg: n = range / 450
// rows (whole), row 0 the farthest, the aircraft at the middle of the last
// row's lower edge, columns spanning -range..+range across the track.
std::vector<uint8_t> RenderStandInPicture(const StandInWeather& weather, int32_t heading_deg, int32_t range_m,
                                          int32_t* rows);

// Adds the stand-in under kWeatherEngineModule to modules; it lives as long
// as the returned object (remove the module before dropping it).
class WeatherEngineStandIn {
 public:
  explicit WeatherEngineStandIn(InProcessModules& modules);
  ~WeatherEngineStandIn();
  WeatherEngineStandIn(const WeatherEngineStandIn&) = delete;
  WeatherEngineStandIn& operator=(const WeatherEngineStandIn&) = delete;

  // The exported values follow these at once.
  StandInWeather& weather();
  int RequestCount() const;

 private:
  InProcessModules& modules_;
};

}  // namespace weatherengine

/*
 * Publishes one heap-held state through g_engine and exports the addresses of its weather values
 * together with a radar function. A radar request reads that state, renders a picture from it and
 * passes the picture to the callback before returning. Changes made through weather() therefore
 * show in the exported values and in the next picture.
 */
#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>

#include "platform/weatherengine/ModuleLoader.h"
#include "platform/weatherengine/WeatherEngine.h"

namespace weatherengine {
namespace {

// One stand-in per process: the exported function is a plain function, so it
// finds the engine's state here.
struct StandInState {
  StandInWeather weather;
  std::atomic<int> requests{0};
};
std::atomic<StandInState*> g_engine{nullptr};

// The radar request as the engine exports it.
void SetRdrParams(int32_t heading_deg, int32_t range_m, float /*tilt_deg*/, int32_t /*zero*/, float /*zero_float*/,
                  RadarImageCallback callback, void* context, int32_t /*last*/) {
  StandInState* engine = g_engine.load();
  // A request without an engine or a callback is dropped uncounted.
  if (!engine || !callback) return;
  engine->requests.fetch_add(1);
  int32_t rows = 0;
  const std::vector<uint8_t> picture = RenderStandInPicture(engine->weather, heading_deg, range_m, &rows);
  // The picture is a local vector, so the callback must copy what it wants to keep; with 0 rows it
  // gets null.
  callback(rows, picture.empty() ? nullptr : picture.data(), context);
}

}  // namespace

std::vector<uint8_t> RenderStandInPicture(const StandInWeather& w, int32_t heading_deg, int32_t range_m,
                                          int32_t* rows) {
  // Ranges beyond a few hundred miles make no radar picture; the cap keeps
  // the picture's size bounded for any request.
  constexpr int32_t kMaxRows = 2048;
  // The division is cut to whole rows: 1000 m / 450 m gives 2 rows of 4 cells. Zero or negative
  // ranges give none.
  const int32_t n = range_m > 0 ? std::min<int32_t>(static_cast<int32_t>(range_m / kRadarRowLength_m), kMaxRows) : 0;
  if (rows) *rows = n;
  std::vector<uint8_t> picture(static_cast<size_t>(n) * 2 * static_cast<size_t>(n), 0);
  // Bearing 30 at heading 0 puts a cell 20000 m away about 17320 m ahead and 10000 m to the right.
  const double relative_rad = (w.cell_bearing_deg - heading_deg) * std::numbers::pi / 180.0;
  const double cell_along_m = w.cell_distance_m * std::cos(relative_rad);
  const double cell_cross_m = w.cell_distance_m * std::sin(relative_rad);
  for (int32_t r = 0; r < n; ++r) {
    // Distances are taken at cell centres: with n = 2, row 0 lies at 675 m and row 1 at 225 m.
    const double along_m = (n - r - 0.5) * kRadarRowLength_m;
    for (int32_t c = 0; c < 2 * n; ++c) {
      const double cross_m = (c + 0.5 - n) * kRadarRowLength_m;
      const double distance_m = std::hypot(along_m - cell_along_m, cross_m - cell_cross_m);
      if (distance_m < w.cell_radius_m) {
        // Falls linearly: 3000 m from the centre of a 6000 m cell, a peak of 200 gives 100.
        const double intensity = w.cell_peak * (1.0 - distance_m / w.cell_radius_m);
        picture[static_cast<size_t>(r) * 2 * n + c] = static_cast<uint8_t>(intensity);
      }
    }
  }
  return picture;
}

WeatherEngineStandIn::WeatherEngineStandIn(InProcessModules& modules) : modules_(modules) {
  auto* state = new StandInState;
  delete g_engine.exchange(state);
  modules_.Add(kWeatherEngineModule, {{kAmbientIcingExport, &state->weather.ambient_icing},
                                      {kAmbientTurbulenceExport, &state->weather.ambient_turbulence},
                                      {kSetRdrParamsExport, reinterpret_cast<void*>(&SetRdrParams)}});
}

WeatherEngineStandIn::~WeatherEngineStandIn() {
  // The exports go first because they point into the state deleted next.
  modules_.Remove(kWeatherEngineModule);
  delete g_engine.exchange(nullptr);
}

StandInWeather& WeatherEngineStandIn::weather() { return g_engine.load()->weather; }

int WeatherEngineStandIn::RequestCount() const { return g_engine.load()->requests.load(); }

}  // namespace weatherengine

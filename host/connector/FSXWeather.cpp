// The connector's weather: observation requests, the aircraft's own
// observation as the cloud, precipitation and icing environment, a station's
// observation for the weather radar, and the flight model's turbulence level.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <string>

#include "blocks/ASNSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/InstructorSystemData.h"
#include "blocks/SharedCockpitSystemData.h"
#include "blocks/WXRSystemData.h"
#include "framework/ErrorLog.h"
#include "framework/Random.h"
#include "framework/Units.h"
#include "host/connector/FSXConnector.h"

namespace {

constexpr uint32_t kRequestWeatherAtAircraft = 4567;
constexpr uint32_t kRequestWeatherAtStation = 4568;
constexpr uint32_t kWeatherRequestUpdates = 1250;  // about 10 s
using units::kDegPerRad;
using units::kFeetPerMetre;
constexpr double kStandardPressure_hPa = 1013.0;
constexpr uint8_t kPrecipSnow = 4;

// Icing from cloud and temperature: thin high clouds (cirrostratus,
// altostratus) ice over a colder band than the convective and layered ones.
int CloudIcing(uint8_t cloud_type, double T) {
  if (cloud_type == 2 || cloud_type == 4) {
    if (T > -50 && T < -40) return 1;
    if (T > -40 && T < -20) return 2;
    if (T > -20 && T < 0) return 3;
    return 0;
  }
  if (cloud_type == 3 || cloud_type == 5 || cloud_type == 6 || cloud_type == 9 || cloud_type == 10) {
    if (T > -40 && T < -30) return 1;
    if (T > -30 && T < -15) return 2;
    if (T > -15 && T < 0) return 3;
  }
  return 0;
}

// A layer's precipitation as rain or snow level (rate 1..5 gives 0..4).
void ApplyPrecipitation(const WeatherCloudLayer& layer, FDEEnvironmentalData& env) {
  const auto level = static_cast<uint8_t>(layer.precipRate * 4 / 5);
  uint8_t& target = layer.precipType == kPrecipSnow ? env.snowLevel : env.rainLevel;
  target = std::max(target, level);
}

double Draw(Random15& random) { return random.Next() / 32767.0; }

}  // namespace

bool FSXConnector::IsSharedCockpitSlave() const {
  return SharedCockpitData_->connected != 0 && SharedCockpitData_->FCSStatus == 'S';
}

void FSXConnector::RequestObservations() {
  const uint32_t count = update_count_.load(std::memory_order_relaxed);
  if (count > last_weather_request_ + kWeatherRequestUpdates) {
    simconnect::SimConnect_WeatherRequestInterpolatedObservation(
        handle_, kRequestWeatherAtAircraft, static_cast<float>(fdeData_->position.latitude_rad * kDegPerRad),
        static_cast<float>(fdeData_->position.longitude_rad * kDegPerRad), 0.0f);
    last_weather_request_ = count;
  } else if (WXRData_->obs_requested == 0 && WXRData_->obs_request_ident[0] != '\0' &&
             WXRData_->obs_request_ident[0] != '?') {
    char icao[kStationChars + 1] = {};
    std::memcpy(icao, WXRData_->obs_request_ident, kStationChars);
    WXRData_->obs_requested = 1;
    if (!simconnect::Succeeded(
            simconnect::SimConnect_WeatherRequestObservationAtStation(handle_, kRequestWeatherAtStation, icao))) {
      // No answer will come for a request that was never sent: the station
      // counts as answered without data, so the radar's cycle moves on.
      LogBaseError((std::string("FSXConnector: weather request for station ") + icao + " failed").c_str());
      std::memcpy(WXRData_->obs_ident, WXRData_->obs_request_ident, kStationChars);
      WXRData_->obs_ident[kStationChars] = '\0';
      WXRData_->obs_valid = 0;
      std::atomic_ref<uint8_t>(WXRData_->obs_received).store(1, std::memory_order_release);
    }
  }
}

void FSXConnector::HandleWeatherObservation(std::string_view text) {
  new_observation_ = 1;
  ParseMetar(text);
  ApplyObservation();
}

void FSXConnector::ParseMetar(std::string_view text) { ParseMetarText(text, metar_); }

void FSXConnector::ApplyObservation() {
  const bool is_own = std::strcmp(metar_.station, "GLOB") == 0 || metar_.station[0] == '?';
  if (new_observation_ && is_own) ApplyAmbientWeather();
  // The radar's "????" request stands for the weather at the aircraft: the
  // periodic observation there answers it, under the ident asked for, so the
  // radar's cycle moves on to the stations.
  const bool at_aircraft = is_own && WXRData_->obs_request_ident[0] == '?';
  if (new_observation_ && WXRData_->obs_request_ident[0] != '\0' &&
      (at_aircraft || std::strncmp(WXRData_->obs_request_ident, metar_.station, kStationChars) == 0)) {
    std::memcpy(WXRData_->obs_layers, metar_.layers, metar_.layerCount * sizeof(WeatherCloudLayer));
    WXRData_->obs_layer_count = static_cast<uint8_t>(metar_.layerCount);
    if (at_aircraft) {
      std::memcpy(WXRData_->obs_ident, WXRData_->obs_request_ident, kStationChars);
      WXRData_->obs_ident[kStationChars] = '\0';
    } else {
      std::memcpy(WXRData_->obs_ident, metar_.station, sizeof WXRData_->obs_ident);
    }
    WXRData_->obs_valid = 1;
    // The answer byte hands the layers over to the radar: written last.
    std::atomic_ref<uint8_t>(WXRData_->obs_received).store(1, std::memory_order_release);
  }
  new_observation_ = 0;
}

void FSXConnector::ApplyAmbientWeather() {
  FDEEnvironmentalData& env = fdeData_->environmentalData;
  const double h = fdeData_->position.altitude_m * kFeetPerMetre;
  const double T = env.OAT_C;
  const bool in_cloud = received_.inCloud != 0;

  if (env.QNH_hPa != 0.0) Instructor_->set_delta_qnh = env.QNH_hPa - kStandardPressure_hPa;
  env.cloudType = env.cloudCoverage = env.rainLevel = env.snowLevel = env.icingLevel = 0;
  in_cloud_turbulence_ = 0;

  const WeatherCloudLayer* current = nullptr;
  for (int k = 0; k < metar_.layerCount; ++k) {
    const WeatherCloudLayer& layer = metar_.layers[k];
    // Below the cloud base and inside the precipitation falling from it.
    if (layer.precipType != 0 && layer.precipBase * 100.0 < h && h < layer.base * 100.0) {
      ApplyPrecipitation(layer, env);
    }
    if (layer.base * 100.0 < h && (current == nullptr || layer.base > current->base)) current = &layer;
  }
  if (in_cloud && current) {
    env.cloudType = current->cloudType;
    env.cloudCoverage = current->coverage;
    env.icingLevel = current->icing;
    in_cloud_turbulence_ = current->turbulence;
    if (received_.precipState != 0 && env.rainLevel == 0 && env.snowLevel == 0 && current->precipType != 0) {
      ApplyPrecipitation(*current, env);
    }
  }
  if (in_cloud) {
    int k = CloudIcing(env.cloudType, T);
    if (k != 0) k = env.cloudCoverage * k / 6;
    env.icingLevel = static_cast<uint8_t>(std::max<int>(env.icingLevel, k));
  }
  if (env.rainLevel != 0 && T < 0.0) {
    // Truncated as a double: a temperature far below any real one converts to no integer.
    const double v = std::clamp(std::trunc(T / 5.0) * env.rainLevel * -1.0, 0.0, 4.0);
    env.icingLevel = static_cast<uint8_t>(std::max<int>(env.icingLevel, static_cast<int>(v)));
  }

  StateSystemSCFCSMasterEnvironmentType& master = SharedCockpitData_->masterEnv;
  if (IsSharedCockpitSlave()) {
    env.icingLevel = master.icing_level;
    env.rainLevel = master.rain_level;
    env.snowLevel = master.snow_level;
  } else {
    master.icing_level = env.icingLevel;
    master.rain_level = env.rainLevel;
    master.snow_level = env.snowLevel;
  }
}

void FSXConnector::UpdateTurbulenceLevel() {
  Random15& random = random_ ? *random_ : ModuleRandom();
  FDEEnvironmentalData& env = fdeData_->environmentalData;
  const double h = fdeData_->position.altitude_m * kFeetPerMetre;
  const double g = (fdeData_->position.altitude_m - fdeData_->reportedAGL_m) * kFeetPerMetre;
  const bool in_cloud = received_.inCloud != 0;

  double r = 0.0;
  if (h < metar_.surfaceLayerDepth_ft) r = metar_.surfaceTurbulence / 255.0;
  if (in_cloud) {
    if (in_cloud_turbulence_ == 0 && env.cloudCoverage != 0) {
      const double a = std::min(env.cloudCoverage / 6.0, 1.0) * std::min(env.cloudType / 1.33, 1.0);
      if (a != 0.0) r = std::min(std::max(r, Draw(random) * a * 2.0), 1.0);
    }
    if (in_cloud_turbulence_ != 0) r = in_cloud_turbulence_ / 255.0;
  }
  // Mechanical turbulence of the wind near the ground, fading out by 1200 ft.
  if (g < 3000.0) {
    const double m = std::min(std::min(host_wind_speed_kt_ / 35.0, 30.0) * (1200.0 - g) / 1200.0 * 0.7, 0.7);
    r = std::max(r, m);
  }
  // Calm air still has a light random chop, thinning out with height.
  if (r < 0.15) {
    const double q = std::max(r, Draw(random) * 0.35);
    r = (1.0 - std::clamp(h / 18000.0 * 2.0, 0.0, 1.0)) * q;
    if (random.Next() < 4096) turbulence_smoothed_ *= 0.75;
  }
  turbulence_smoothed_ = std::min(turbulence_smoothed_ * 0.99 + r * 0.01, 1.0);
  turbulence_slow_ = (turbulence_slow_ * 100.0 + Draw(random)) / 101.0;
  turbulence_gate_ = std::clamp((turbulence_slow_ - 0.25) / 0.0375, 0.0, 1.0);

  const double f = fdeData_->turbulenceFactor;
  double level = turbulence_smoothed_ * turbulence_gate_ * f * 255.0;
  if (ASNData_->data_avail != 0 && ASNData_->ambientTurbulenceValid != 0) {
    level = ASNData_->ambientTurbulence * 0.5 * f * 255.0;
  }
  // A negative factor from the settings means no turbulence, not a wrapped byte.
  // A level that is not a number (a NaN altitude, factor or outside level)
  // passes the clamp unchanged: it is not taken, the last level stays.
  if (std::isfinite(level)) env.turbulenceLevel = static_cast<uint8_t>(std::clamp(level, 0.0, 255.0));

  StateSystemSCFCSMasterEnvironmentType& master = SharedCockpitData_->masterEnv;
  if (IsSharedCockpitSlave()) {
    env.turbulenceLevel = master.turbulence_level;
    env.hostOAT_C = master.ambient_temperature;
  } else {
    master.turbulence_level = env.turbulenceLevel;
    master.ambient_temperature = static_cast<float>(env.hostOAT_C);
  }
}

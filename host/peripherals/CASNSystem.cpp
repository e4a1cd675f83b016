#include "host/peripherals/CASNSystem.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include "blocks/AHRSSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/StatesSystemData.h"
#include "blocks/WXRSystemData.h"
#include "platform/weatherengine/ModuleLoader.h"
#include "platform/weatherengine/WeatherEngine.h"

namespace {

constexpr double kMetresPerNauticalMile = 1852.0;
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr uint8_t kWxrModeTest = 2;         // test and on make pictures; off and standby do not
constexpr uint8_t kDisplayShowsWeather = 2;  // wxrDisplay
// A picture belongs to a display when its coverage is within 20 % of the
// display's range.
constexpr double kRangeMatchLow = 0.8;
constexpr double kRangeMatchHigh = 1.2;

// The display's map range, a signed 16-bit field in nautical miles.
int32_t MapRange_nm(const EFIS_MFD_DataType& display) {
  return static_cast<int16_t>(display.range);
}

bool ShowsWeather(const EFIS_MFD_DataType& display) { return display.wxrDisplay == kDisplayShowsWeather; }

// Whole degrees toward zero; a heading that is not a number asks for 0.
int32_t WholeDegrees(double radians) {
  const double degrees = std::trunc(radians * kDegreesPerRadian);
  if (!(std::fabs(degrees) < 2147483647.0)) return 0;
  return static_cast<int32_t>(degrees);
}

// A picture covering coverage_m fits a display whose range is within the
// match band. A display at zero (or negative) range fits no picture, rather
// than dividing by zero.
bool Fits(double coverage_m, int32_t range_nm) {
  if (range_nm <= 0) return false;
  const double ratio = coverage_m / (range_nm * kMetresPerNauticalMile);
  return ratio > kRangeMatchLow && ratio < kRangeMatchHigh;
}

void SetDataAvail(ASNSystemData& block, uint8_t value) {
  // The renderers take the pictures once this byte is set, so it is written
  // after them, on whatever thread the engine calls back.
  std::atomic_ref<uint8_t>(block.data_avail).store(value, std::memory_order_release);
}

}  // namespace

CASNSystem::CASNSystem(CProp* registry)
    : BlockSystem(registry, 64),
      settings_(GetSettings(registry)),
      ahrs_(GetAHRSSystemData(registry)),
      wxr_(GetWXRSystemData(registry)),
      efis_(GetEFISSystemData(registry)),
      loader_(weatherengine::InstalledModuleLoader()) {
  const int32_t enabled = settings_ ? settings_->GetRounded("INTERFACE", "ASN_INTERFACE", 1.0) : 1;
  if (block_) block_->ASNEnabled = static_cast<uint8_t>(enabled);
  constructed = 1;
}

CASNSystem::~CASNSystem() {
  if (module_) loader_->Unload(module_);
}

// The engine is loaded once and kept; a failed load is not tried again.
bool CASNSystem::EnsureModule() {
  if (module_) return true;
  if (load_failed_) return false;
  module_ = loader_->Load(weatherengine::kWeatherEngineModule);
  if (!module_) load_failed_ = 1;
  return module_ != nullptr;
}

void CASNSystem::Update() {
  if (!block_) return;
  if (block_->ASNEnabled == 0) {
    module_present_ = 0;
    SetDataAvail(*block_, 0);
    return;
  }
  if (module_present_ == 0 && EnsureModule()) module_present_ = 1;
  if (module_present_ == 1) ReadWeather();
}

void CASNSystem::ReadWeather() {
  if (!block_ || load_failed_) return;
  const bool is_loaded = EnsureModule();
  const auto missing = [this] {
    module_present_ = 0;
    SetDataAvail(*block_, 0);
  };

  const void* icing = is_loaded ? loader_->Export(module_, weatherengine::kAmbientIcingExport) : nullptr;
  if (!icing) return missing();
  block_->ambientIcing = *static_cast<const uint8_t*>(icing);

  const void* turbulence = loader_->Export(module_, weatherengine::kAmbientTurbulenceExport);
  block_->ambientTurbulenceValid = turbulence ? 1 : 0;
  if (turbulence) std::memcpy(&block_->ambientTurbulence, turbulence, sizeof(float));

  void* request = loader_->Export(module_, weatherengine::kSetRdrParamsExport);
  if (!request || !ahrs_ || !wxr_ || !efis_) return missing();

  // With both displays on the radar the requests alternate between their ranges.
  const bool shows1 = ShowsWeather(efis_->MFD1_);
  const bool shows2 = ShowsWeather(efis_->MFD2_);
  if (radar_side_ == 1 && shows2)
    radar_side_ = 2;
  else if (radar_side_ == 2 && shows1)
    radar_side_ = 1;

  const int32_t side_range_nm = MapRange_nm(radar_side_ == 1 ? efis_->MFD1_ : efis_->MFD2_);
  int32_t range_m = static_cast<int32_t>(side_range_nm * kMetresPerNauticalMile);
  if (wxr_->wxr_mode < kWxrModeTest || (!shows1 && !shows2)) range_m = 0;

  const double heading_rad = ahrs_->AHRS[0].outputs.MHDG_rad;
  const double tilt_deg = wxr_->ant_tilt_dgr;
  reinterpret_cast<weatherengine::SetRdrParamsFunction>(request)(WholeDegrees(heading_rad), range_m,
                                                                 static_cast<float>(tilt_deg), 0, 0.0f,
                                                                 &CASNSystem::ASNRadarImageCallback, this, 0);
}

void CASNSystem::ASNRadarImageCallback(int32_t rows, const uint8_t* picture, void* context) {
  if (context) static_cast<CASNSystem*>(context)->ReceivePicture(rows, picture);
}

void CASNSystem::ReceivePicture(int32_t rows, const uint8_t* picture) {
  if (!block_) return;
  if (!picture || rows <= 0) {
    SetDataAvail(*block_, 0);
    return;
  }
  const int32_t range1_nm = MapRange_nm(efis_->MFD1_);
  const int32_t range2_nm = MapRange_nm(efis_->MFD2_);
  const double coverage_m = rows * weatherengine::kRadarRowLength_m;
  const int target = Fits(coverage_m, range1_nm) ? 0 : (Fits(coverage_m, range2_nm) ? 1 : 0);

  // Nearest-cell resampling onto the display grid. Indexes are 64-bit (a
  // large picture's row offsets pass 32 bits) and kept to the last source
  // cell.
  const int64_t n = rows;
  const int64_t last = 2 * n * n - 1;
  auto& out = block_->radarPictures[target];
  for (int64_t r = 0; r < ASNSystemData::kRadarRows; ++r) {
    for (int64_t c = 0; c < ASNSystemData::kRadarColumns; ++c) {
      int64_t index = (r * n / ASNSystemData::kRadarRows) * 2 * n + c * 2 * n / ASNSystemData::kRadarColumns;
      if (index > last) index = last;
      const int value = picture[index] * 3 / 2;
      out[r][c] = static_cast<uint8_t>(value >= 255 ? 255 : value);
    }
  }
  if (range1_nm == range2_nm) std::memcpy(block_->radarPictures[1 - target], out, sizeof out);

  SetDataAvail(*block_, 1);
  ++pictures_received_;
}

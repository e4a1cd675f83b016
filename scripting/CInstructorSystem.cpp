#include "scripting/CInstructorSystem.h"

#include <algorithm>
#include <cmath>

#include "blocks/AHRSSystemData.h"
#include "blocks/AirdataSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FireSystemData.h"
#include "blocks/InterfaceSystemData.h"
#include "blocks/SoundSystemData.h"
#include "blocks/StatesSystemData.h"
#include "framework/SettingsTable.h"

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr int32_t kMaxWindSpeed_kt = 200;  // the strongest instructor wind taken

// A view setting; one that is not a finite number keeps the default 0, so no
// NaN reaches the eye point the flight-model bridge reads.
double ViewSetting(const SettingsTable* settings, const char* key) {
  if (!settings) return 0.0;
  const double v = settings->GetDouble("VISION", key, 0.0);
  return std::isfinite(v) ? v : 0.0;
}

}  // namespace

CInstructorSystem::CInstructorSystem(CProp* registry)
    : BlockSystem(registry, 32),
      StatesData_(GetStatesSystemData(registry)),
      Fire_(GetFireSystemData(registry)),
      electricsData_(GetElectricalSystemData(registry)),
      Sound_(GetSoundSystemData(registry)),
      fdeData_(GetFDESystemData(registry)),
      airData_(GetAirdataSystemData(registry)),
      AHRS_(GetAHRSSystemData(registry)),
      Interface_(GetInterfaceSystemData(registry)) {
  if (block_) {
    InstructorSystemData& d = *block_;
    d.VisionSwitch = 0;  // the first update applies the left view
    const SettingsTable* settings = GetSettings(registry);
    d.LeftViewAngle = ViewSetting(settings, "LeftViewAngle");
    d.LeftViewOffset = ViewSetting(settings, "LeftViewOffset");
    d.RightViewAngle = ViewSetting(settings, "RightViewAngle");
    d.RightViewOffset = ViewSetting(settings, "RightViewOffset");
    d.CloudLayer1_base = 2000;
    d.CloudLayer1_top = 10000;
    d.CloudLayer2_base = 15000;
    d.CloudLayer2_top = 20000;
    d.WindDirectionDegrees = 0;
    d.WindSpeed = 0;
    d.InstructorWindEnable = 0;
    d.HGSVisibilityOverwrite = 0;
  }
  constructed = 1;
}

void CInstructorSystem::Update() {
  if (!block_ || !Sound_ || !fdeData_ || !airData_) return;
  ApplyVisionAndVolume();
  ApplyWind();
  CopyPosition();
}

void CInstructorSystem::ApplyVisionAndVolume() {
  InstructorSystemData& d = *block_;
  const uint8_t view = d.VisionSwitch;
  if (view != kVisionHandled) {
    if (view == 0) {
      d.vision_eyepoint_offset = d.LeftViewOffset;
      d.vision_eyepoint_angle = d.LeftViewAngle;
    } else if (view == 1) {
      d.vision_eyepoint_offset = 0.0;
      d.vision_eyepoint_angle = 0.0;
    } else if (view == 2) {
      d.vision_eyepoint_offset = d.RightViewOffset;
      d.vision_eyepoint_angle = d.RightViewAngle;
    }
    d.VisionSwitch = kVisionHandled;
  }

  // Only a change is applied, so the sound system's own start volume stands
  // until the station first sets one. Steps above 10 wrap in the byte.
  const uint8_t volume = d.Volume;
  if (volume != lastVolume) {
    Sound_->globalVolume = static_cast<uint8_t>((volume * 25u) & 0xFFu);
    lastVolume = volume;
  }
}

void CInstructorSystem::ApplyWind() {
  const InstructorSystemData& d = *block_;
  if (d.InstructorWindEnable == 0) return;
  // Both come from outside stations as any integer; the flight model turns a
  // wind of millions of knots into NaN flight.
  const int32_t given_direction_dgr = d.WindDirectionDegrees;
  const int32_t given_speed_kt = d.WindSpeed;
  const int32_t direction_dgr = ((given_direction_dgr % 360) + 360) % 360;
  const int32_t speed_kt = std::clamp(given_speed_kt, 0, kMaxWindSpeed_kt);
  fdeData_->environmentalData.windDirection_dgr = static_cast<double>(direction_dgr);
  fdeData_->environmentalData.windSpeed_kt = static_cast<double>(speed_kt);
}

void CInstructorSystem::CopyPosition() {
  InstructorSystemData& d = *block_;
  const FDESystemPositionType& p = fdeData_->position;
  const FDEFlightInstrumentsData& instruments = fdeData_->flightInstrumentData;
  fde_position_from_ins_type& out = d.current_position_from_fde;
  out.latitude_rad = p.latitude_rad;
  out.longitude_rad = p.longitude_rad;
  out.altitude_m = p.altitude_m;
  out.airdataAltitude = airData_->ADC[0].outputs.altitude;
  out.heading_rad = p.heading_rad;
  out.TAS_kt = instruments.TAS_kt;
  d.variationAtAirplane_dgr = instruments.magVar_rad * kDegreesPerRadian;
}

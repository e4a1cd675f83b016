#include "host/connector/P3DConnector.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "blocks/FDESystemData.h"
#include "blocks/SoundSystemData.h"
#include "blocks/StatesSystemData.h"
#include "framework/ModuleContext.h"
#include "framework/SettingsTable.h"
#include "framework/Units.h"
#include "host/connector/FSXConnector.h"
#include "host/gauges/MainGauge.h"
#include "platform/camera/KitModule.h"

namespace {

constexpr const char* kKitModuleName = "pdk.dll";
constexpr const char* kKitEntryName = "GetPdk";
constexpr uint16_t kFirstBuildWithOrdinalEntry = 12942;
constexpr uint16_t kFirstBuildWithCabinParameter = 11345;
constexpr double kDefaultLevel = 4.0;
constexpr uint8_t kLevelComOnly = 1;
constexpr uint8_t kLevelServiceOnly = 2;
constexpr uint8_t kLevelUnregistered = 3;
constexpr double kEyeToListener_ft = 1.65;  // the listener sits this far behind the eye
using units::kRadPerDeg;
using units::kDegPerRad;
using units::kFeetPerMetre;
using units::kFeetPerNm;
constexpr double kDistanceScale = 5.0;  // the sound system takes the distance in fifths of feet
constexpr float kCabinViewParameter = 0.05f;

// Sound block view types and outside sub-views.
constexpr uint8_t kViewCockpit = 1;
constexpr uint8_t kViewOutside = 2;
constexpr uint8_t kViewCabin = 4;
constexpr uint8_t kSubViewLocked = 1;
constexpr uint8_t kSubViewTower = 2;
constexpr uint8_t kSubViewOther = 3;

template <class T>
void ReleaseRef(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

bool Contains(const char* name, const char* part) { return std::strstr(name, part) != nullptr; }

// Copies the first n characters of name into a slot name, always terminated.
void CopyName(char* slot, const char* name, size_t n) {
  std::strncpy(slot, name, n);
  slot[n] = '\0';
}

void WriteEyeOffset(SoundSystemData* sound, float x, float y, float z) {
  sound->listener_x = x - kEyeToListener_ft;
  sound->listener_y = -static_cast<double>(y);
  sound->listener_z = -static_cast<double>(z);
}

P3DConnector* ModuleCamera() {
  const ModuleContext* module = CurrentModuleContext();
  return module ? static_cast<P3DConnector*>(module->p3d_connector) : nullptr;
}
void TrackModuleCamera() {
  if (P3DConnector* p = ModuleCamera()) p->UpdateCameraTracking();
}
bool RequestModuleCameraRelease() {
  P3DConnector* p = ModuleCamera();
  return p && p->RequestRelease();
}

}  // namespace

P3DCameraCallback::P3DCameraCallback(SoundSystemData* sound, const uint16_t* host_build)
    : sound_(sound), host_build_(host_build) {}

camera::HRESULT P3DCameraCallback::QueryInterface(const camera::Guid& id, void** out) {
  if (out == nullptr) return camera::E_NOINTERFACE;
  if (id == camera::kIdCameraCallback || id == camera::kIdUnknown) {
    *out = static_cast<camera::ICameraCallback*>(this);
    AddRef();
    return camera::S_OK;
  }
  *out = nullptr;
  return camera::E_NOINTERFACE;
}

uint32_t P3DCameraCallback::AddRef() { return static_cast<uint32_t>(reference_count_.fetch_add(1) + 1); }

uint32_t P3DCameraCallback::Release() {
  const int32_t count = reference_count_.fetch_sub(1) - 1;
  if (count == 0) delete this;
  return static_cast<uint32_t>(count);
}

void P3DCameraCallback::OnCamera(camera::IUnknown* camera) {
  if (camera == nullptr) return;
  camera::ICameraControl* control = nullptr;
  camera::ICameraInfo* info = nullptr;
  camera->QueryInterface(camera::kIdCameraControl, reinterpret_cast<void**>(&control));
  camera->QueryInterface(camera::kIdCameraInfo, reinterpret_cast<void**>(&info));
  const char* name = info ? info->GetName() : nullptr;
  if (control && info && name) {
    for (int i = 0; i < kUsedSlots; ++i) {
      if (slotStates[i] != kWatched || std::strncmp(watchedNames[i], name, kWatchedChars) != 0 ||
          std::strncmp(handledNames[i], name, kHandledChars) == 0) {
        continue;
      }
      // Acted on once per name: a view the host does not have is not asked for again.
      CopyName(handledNames[i], name, kHandledChars);
      if (Contains(name, "Spot")) {
        control->SelectView("Locked Spot");
      } else if (std::strncmp(name, "Virtual Cockpit", 15) == 0) {
        control->SelectView("KVZ27 Virtual Cockpit");
      } else {
        control->ResetView();
      }
      if (Contains(name, "Cabin") && host_build_ && *host_build_ >= kFirstBuildWithCabinParameter) {
        control->SetViewParameter(kCabinViewParameter);
      }
      if (!info->IsActive()) slotStates[i] = kToUnregister;
    }
    float x = 0, y = 0, z = 0;
    info->GetEyeOffset(&x, &y, &z);
    if (sound_) WriteEyeOffset(sound_, x, y, z);
  }
  ReleaseRef(control);
  ReleaseRef(info);
}

P3DConnector::P3DConnector(CProp* registry) {
  rate_divider = 0;
  fdeData_ = GetFDESystemData(registry);
  Sound_ = GetSoundSystemData(registry);
  constructed = 1;
  MainGaugeHooks& hooks = MainGaugeHook();
  if (hooks.UpdateCameraTracking == nullptr) hooks.UpdateCameraTracking = &TrackModuleCamera;
  if (hooks.RequestCameraRelease == nullptr) hooks.RequestCameraRelease = &RequestModuleCameraRelease;

  const SettingsTable* settings = GetSettings(registry);
  const double level = std::floor((settings ? settings->GetDouble("DEBUG", "P3D_CONNECTOR_LEVEL", kDefaultLevel)
                                            : kDefaultLevel) +
                                  0.5);
  level_ = level >= 255.0 ? 255 : level > 0.0 ? static_cast<uint8_t>(level) : 0;
  if (level_ == 0) return;
  // The kit's interfaces need no apartment set up on this platform.
  if (level_ == kLevelComOnly) return;

  const camera::KitModule* module = camera::LoadKitModule(kKitModuleName);
  if (module == nullptr) return;
  kit_module_ = module;
  host_build_ = FSXConnector::HostBuildNumber();
  camera::KitEntry entry = camera::FindKitExport(module, kKitEntryName);
  if (entry == nullptr && host_build_ >= kFirstBuildWithOrdinalEntry) entry = camera::FindKitOrdinal(module, 2);
  if (entry == nullptr) return;
  entry(camera::kIdKitRoot, reinterpret_cast<void**>(&kit_root_));
  if (kit_root_ == nullptr) return;
  if (!camera::Succeeded(kit_root_->QueryService(camera::kIdCameraService, camera::kIdCameraService,
                                                  reinterpret_cast<void**>(&camera_service_))) ||
      camera_service_ == nullptr) {
    return;
  }
  if (level_ == kLevelServiceOnly) return;

  callback_ = new P3DCameraCallback(Sound_, &host_build_);
  ReleaseRef(camera_system_);
  if (camera::Succeeded(camera_service_->QueryCameraInterface(camera::kIdCameraSystem,
                                                              reinterpret_cast<void**>(&camera_system_))) &&
      camera_system_ != nullptr) {
    connected_ = 1;
  }
}

P3DConnector::~P3DConnector() {
  second_byte_ = 0;
  connected_ = 0;
  ReleaseRef(callback_);
  ReleaseRef(camera_system_);
  ReleaseRef(camera_service_);
  ReleaseRef(kit_root_);
  MainGaugeHooks& hooks = MainGaugeHook();
  if (hooks.UpdateCameraTracking == &TrackModuleCamera) hooks.UpdateCameraTracking = nullptr;
  if (hooks.RequestCameraRelease == &RequestModuleCameraRelease) hooks.RequestCameraRelease = nullptr;
}

bool P3DConnector::RequestRelease() {
  if (callbacks_registered_ == 0) return false;
  release_requested_ = 1;
  return true;
}

void P3DConnector::ReleaseCameraList(camera::ICameraInfo** cameras, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) ReleaseRef(cameras[i]);
}

void P3DConnector::UpdateCameraTracking() {
  if (connected_ != 1 || camera_system_ == nullptr) return;
  ReleaseRef(camera_system_);
  camera_service_->QueryCameraInterface(camera::kIdCameraSystem, reinterpret_cast<void**>(&camera_system_));
  if (camera_system_ == nullptr) return;

  constexpr uint32_t kMaxCameras = P3DCameraCallback::kUsedSlots;
  camera::ICameraInfo* cameras[kMaxCameras] = {};
  uint32_t n = std::min(camera_system_->GetCameraCount(), kMaxCameras);
  camera_system_->ListCameras(cameras, &n);
  n = std::min(n, kMaxCameras);

  if (release_requested_ == 1) {
    for (uint32_t i = 0; i < n; ++i) {
      if (const char* name = cameras[i] ? cameras[i]->GetName() : nullptr) {
        camera_system_->UnregisterCallback(name, callback_);
      }
    }
    release_requested_ = 0;
    callbacks_registered_ = 0;
    ReleaseCameraList(cameras, n);
    return;
  }

  P3DCameraCallback& cb = *callback_;
  for (uint32_t i = 0; i < n; ++i) {
    const char* name = cameras[i] ? cameras[i]->GetName() : nullptr;
    if (name && cb.slotStates[i] == P3DCameraCallback::kToUnregister) {
      camera_system_->UnregisterCallback(name, callback_);
      cb.slotStates[i] = P3DCameraCallback::kIdle;
    }
  }
  for (uint32_t i = 0; i < n; ++i) {
    const char* name = cameras[i] ? cameras[i]->GetName() : nullptr;
    if (name == nullptr || std::strncmp(name, cb.watchedNames[i], P3DCameraCallback::kWatchedChars) == 0) continue;
    camera_system_->UnregisterCallback(name, callback_);
    if (level_ > kLevelUnregistered) camera_system_->RegisterCallback(name, callback_);
    CopyName(cb.watchedNames[i], name, P3DCameraCallback::kWatchedChars);
    cb.slotStates[i] = P3DCameraCallback::kWatched;
  }
  for (uint32_t i = 0; i < n; ++i) {
    const char* name = cameras[i] ? cameras[i]->GetName() : nullptr;
    if (name && cameras[i]->IsActive()) TrackActiveCamera(cameras[i], name);
  }
  callbacks_registered_ = 1;
  ReleaseCameraList(cameras, n);
}

void P3DConnector::TrackActiveCamera(camera::ICameraInfo* camera, const char* name) {
  float a = 0, b = 0, c = 0;
  camera->GetAngles(&a, &b, &c);
  Sound_->listener_pitch = a * kRadPerDeg;
  Sound_->listener_bank = b * kRadPerDeg;
  Sound_->listener_heading = c * kRadPerDeg;
  float x = 0, y = 0, z = 0;
  camera->GetEyeOffset(&x, &y, &z);
  WriteEyeOffset(Sound_, x, y, z);

  uint8_t view = kViewOutside;
  uint8_t sub_view = 0;
  if (camera->IsInsideView() || Contains(name, "Cockpit")) {
    view = kViewCockpit;
  } else if (Contains(name, "Cabin")) {
    view = kViewCabin;
  } else {
    sub_view = Contains(name, "Locked") ? kSubViewLocked : Contains(name, "Tower") ? kSubViewTower : kSubViewOther;
  }

  double distance = camera->GetDistance_m() * kFeetPerMetre / kDistanceScale;
  if (sub_view == kSubViewTower || sub_view == kSubViewOther) {
    // A free camera's own distance value does not follow the aircraft: take
    // the great-circle distance from the camera to the aircraft instead.
    double lat_deg = 0, lon_deg = 0, unused = 0;
    camera->GetPosition(&lat_deg, &lon_deg, &unused);
    const double lat_cam = lat_deg * kRadPerDeg;
    const double lon_cam = lon_deg * kRadPerDeg;
    const double lat_ac = fdeData_->position.latitude_rad;
    const double lon_ac = fdeData_->position.longitude_rad;
    // Rounding can push the cosine of nearly coincident points just past 1,
    // where the arc cosine has no value: clamp it.
    const double cosine = std::clamp(
        std::sin(lat_cam) * std::sin(lat_ac) + std::cos(lat_cam) * std::cos(lat_ac) * std::cos(lon_cam - lon_ac), -1.0,
        1.0);
    const double distance_nm = std::fabs(std::acos(cosine)) * 60.0 * kDegPerRad;
    distance = distance_nm * kFeetPerNm / kDistanceScale;
  }
  Sound_->listener_distance = static_cast<float>(distance);
  Sound_->viewType = view;
  Sound_->cameraClass = sub_view;
  if (view == kViewOutside) Sound_->speedPitchFlag = (sub_view == 2 || sub_view == 3) ? 1 : 0;
}

// The sound listener by the host's view: where the pilot's ear is for the
// two-dimensional and virtual cockpits and the outside views. The host's own
// camera record is not read here (its place in the host's memory is private
// to each host build); the listener follows the view event and the host's
// eye point instead, and the view kind and category keep their initial 0.
#include <algorithm>
#include <atomic>

#include "blocks/SoundSystemData.h"
#include "framework/ModuleContext.h"
#include "host/connector/FSXConnector.h"
#include "host/connector/FSXListener.h"
#include "host/connector/P3DConnector.h"

namespace {

constexpr uint8_t kView2dCockpit = 1;
constexpr uint8_t kViewVirtualCockpit = 2;
constexpr uint8_t kViewEventNone = 255;
constexpr double kEyeToListener_ft = 1.65;  // the listener sits this far behind the eye
// Fixed cabin places of view kinds 1..3: left, right and rear-left windows.
constexpr double kCabinX_ft[] = {-3.2, 3.2, -3.65};
constexpr double kCabinHeading_rad[] = {-1.3089969389957472, 1.3089969389957472, -2.356194490192345};

// Sound block listener places.
constexpr uint8_t kPlaceCockpit = 1;
constexpr uint8_t kPlaceOutside = 2;
constexpr uint8_t kPlaceCabin = 4;

// The module's camera connector tracks the view once it is connected (its
// level 3 and above, with the host's camera service there).
bool ModuleCameraTracksView() {
  const ModuleContext* module = CurrentModuleContext();
  const auto* camera = module ? static_cast<const P3DConnector*>(module->p3d_connector) : nullptr;
  return camera && camera->IsConnected();
}

std::atomic<FSXConnector::CameraTrackingSource> g_camera_tracking_source{&ModuleCameraTracksView};

}  // namespace

bool FSXConnector::IsViewTrackedByCamera() { return g_camera_tracking_source.load()(); }

void FSXConnector::SetCameraTrackingSource(CameraTrackingSource source) {
  g_camera_tracking_source.store(source ? source : &ModuleCameraTracksView);
}

double ListenerDistanceFactor(uint8_t category, double zoom) {
  if (category == 1) return 64.0;
  const double base = category == 2 ? 1000.0 : category == 3 ? 100.0 : 64.0;
  return base / (std::clamp(zoom, 0.25, 64.0) / 3.0);
}

void FSXConnector::ReadHostInternalValue() {
  if (Sound_->viewZoom == 0.0) return;
  // A camera connector that tracks the view places the listener; writing it
  // here as well would make the two fight. Without one (no camera service,
  // or a connector level that leaves tracking off) the view event places it.
  if (IsViewTrackedByCamera()) return;
  const sound3DPosType eye = Sound_->eyePoint;
  if (view_type_ == kViewVirtualCockpit) {
    Sound_->listener_x = eye.x - kEyeToListener_ft;
    Sound_->listener_y = -eye.y;
    Sound_->listener_z = -eye.z;
  } else if (view_type_ == kView2dCockpit) {
    Sound_->listener_x = -kEyeToListener_ft;
    Sound_->listener_y = 0.0;
    Sound_->listener_z = 0.0;
  } else {
    Sound_->listener_pitch = 0.0;
    Sound_->listener_bank = 0.0;
    Sound_->listener_x = Sound_->listener_y = Sound_->listener_z = 0.0;
    Sound_->listener_distance = static_cast<float>(ListenerDistanceFactor(view_category_, Sound_->viewZoom));
    if (view_kind_ >= 1 && view_kind_ <= 3) {
      Sound_->listener_x = kCabinX_ft[view_kind_ - 1];
      Sound_->listener_heading = kCabinHeading_rad[view_kind_ - 1];
    }
  }
}

void FSXConnector::ApplyViewToListener() {
  if (IsViewTrackedByCamera() || view_type_ == kViewEventNone) return;
  if (view_type_ == 1 || view_type_ == 2 || view_type_ == 3) {
    Sound_->viewType = kPlaceCockpit;
  } else if (view_kind_ == 1 || view_kind_ == 2) {
    Sound_->viewType = kPlaceCabin;
  } else if (view_kind_ == 3) {
    Sound_->viewType = kPlaceCockpit;
  } else {
    Sound_->viewType = kPlaceOutside;
    Sound_->speedPitchFlag = (view_category_ == 2 || view_category_ == 3) ? 1 : 0;
  }
  Sound_->cameraClass = view_category_;
}

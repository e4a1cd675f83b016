/*
 * Plays the host's side of a camera kit for the module. Offer passes the module a getter, through
 * which it reaches the one Kit object, asks that for the camera service and camera system, lists
 * cameras and registers callbacks under a name. Frame then hands the active camera to the
 * callbacks registered under that camera's name. The active index is shared: the module changes it
 * through SelectView and the host through Activate, which uses the same path. The getter is a
 * plain function without an object, so it finds the kit through a file-wide pointer that Offer
 * sets.
 */
#include "simhost/CameraService.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "platform/camera/CameraKit.h"
#include "platform/camera/KitModule.h"

namespace simhost {

using namespace camera;

namespace {

// The host's objects live as long as the service; their reference counts
// are kept for the module's sake but never free anything.
struct HostCamera final : ICameraInfo, ICameraControl {
  // The camera does not own the kit; the kit owns the camera. The pointer arrives while the kit is
  // still being constructed, so it is only stored here.
  HostCamera(CameraService::Kit* kit, std::string n, bool inside_view, double lat, double lon)
      : kit(kit), name(std::move(n)), inside(inside_view), lat_deg(lat), lon_deg(lon) {}
  // The two bases lie at different addresses in the object, so each cast must name the interface
  // asked for. An unknown id clears *out.
  HRESULT QueryInterface(const Guid& id, void** out) override {
    if (id == kIdCameraInfo || id == kIdUnknown) {
      *out = static_cast<ICameraInfo*>(this);
    } else if (id == kIdCameraControl) {
      *out = static_cast<ICameraControl*>(this);
    } else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    return S_OK;
  }
  uint32_t AddRef() override { return 1; }
  uint32_t Release() override { return 1; }
  HRESULT GetAngles(float* a, float* b, float* c) override {
    *a = *b = 0.0f;
    *c = heading_deg;
    return S_OK;
  }
  HRESULT GetPosition(double* lat, double* lon, double* third) override {
    *lat = lat_deg;
    *lon = lon_deg;
    *third = 0.0;
    return S_OK;
  }
  HRESULT GetEyeOffset(float* x, float* y, float* z) override {
    *x = inside ? 1.2f : 0.0f;
    *y = inside ? 0.4f : 0.0f;
    *z = inside ? -0.8f : 0.0f;
    return S_OK;
  }
  const char* GetName() override { return name.c_str(); }
  bool IsInsideView() override { return inside; }
  // This and SelectView are defined after Kit, because they use its members and Kit is still
  // incomplete here.
  bool IsActive() override;
  double GetDistance_m() override { return inside ? 0.0 : 30.0; }
  HRESULT SelectView(const char* view) override;
  HRESULT ResetView() override { return S_OK; }
  HRESULT SetViewParameter(float) override { return S_OK; }

  CameraService::Kit* kit;
  std::string name;
  bool inside;
  double lat_deg, lon_deg;
  float heading_deg = 0.0f;
};

}  // namespace

struct CameraService::Kit final : IKitRoot, ICameraService, ICameraSystem {
  // The first camera is active at the start, and Activate makes its call through it, so the list
  // must never be empty.
  Kit() {
    cameras.push_back(std::make_unique<HostCamera>(this, "Virtual Cockpit", true, 0.0, 0.0));
    cameras.push_back(std::make_unique<HostCamera>(this, "Locked Spot", false, 0.0, 0.0));
    cameras.push_back(std::make_unique<HostCamera>(this, "Tower", false, 47.45, 8.55));
  }
  // One object answers for the root, the service and the camera system.
  HRESULT QueryInterface(const Guid& id, void** out) override { return QueryCameraInterface(id, out); }
  uint32_t AddRef() override { return 1; }
  uint32_t Release() override { return 1; }
  // Once the service id matches, any of the kit's three interfaces can be asked for, as with
  // QueryInterface.
  HRESULT QueryService(const Guid& service, const Guid& id, void** out) override {
    if (!(service == kIdCameraService)) {
      *out = nullptr;
      return E_FAIL;
    }
    return QueryCameraInterface(id, out);
  }
  HRESULT QueryCameraInterface(const Guid& id, void** out) override {
    if (id == kIdKitRoot) {
      *out = static_cast<IKitRoot*>(this);
    } else if (id == kIdCameraService) {
      *out = static_cast<ICameraService*>(this);
    } else if (id == kIdCameraSystem) {
      *out = static_cast<ICameraSystem*>(this);
    } else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    return S_OK;
  }
  uint32_t GetCameraCount() override { return static_cast<uint32_t>(cameras.size()); }
  // On entry *count is the room in out, on return the number written: with three cameras, 2 gives
  // two and 10 gives three.
  HRESULT ListCameras(ICameraInfo** out, uint32_t* count) override {
    *count = std::min<uint32_t>(*count, GetCameraCount());
    for (uint32_t i = 0; i < *count; ++i) out[i] = cameras[i].get();
    return S_OK;
  }
  // Callbacks are held without a reference: the module takes them off before
  // it is unloaded, and the host must never call into an unloaded module.
  HRESULT RegisterCallback(const char* name, ICameraCallback* callback) override {
    auto& list = callbacks[name];
    // Registering the same callback twice under one name keeps one entry, so it is called once per
    // frame. The name need not belong to a camera.
    if (std::find(list.begin(), list.end(), callback) == list.end()) list.push_back(callback);
    return S_OK;
  }
  HRESULT UnregisterCallback(const char* name, ICameraCallback* callback) override {
    auto it = callbacks.find(name);
    // Only a name never registered fails; taking off a callback that is not in a known list
    // succeeds and changes nothing.
    if (it == callbacks.end()) return E_FAIL;
    std::erase(it->second, callback);
    return S_OK;
  }

  // The module holds raw pointers from ListCameras, so each camera is allocated on its own and
  // keeps its address.
  std::vector<std::unique_ptr<HostCamera>> cameras;
  size_t active = 0;
  std::map<std::string, std::vector<ICameraCallback*>> callbacks;
};

namespace {

// Not owned. The latest successful Offer decides which kit this is.
CameraService::Kit* g_kit = nullptr;

HRESULT GetPdk(const Guid& id, void** out) {
  if (g_kit == nullptr || !(id == kIdKitRoot)) {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  *out = static_cast<IKitRoot*>(g_kit);
  return S_OK;
}

bool HostCamera::IsActive() { return kit->cameras[kit->active].get() == this; }

HRESULT HostCamera::SelectView(const char* view) {
  for (size_t i = 0; i < kit->cameras.size(); ++i) {
    // The match is exact, including case. Without one the active camera stays as it was.
    if (kit->cameras[i]->name == view) {
      kit->active = i;
      return S_OK;
    }
  }
  return E_FAIL;  // a view this host does not have
}

}  // namespace

CameraService::CameraService() : kit_(std::make_unique<Kit>()) {}

CameraService::~CameraService() {
  // Another service may have offered its kit since, and that one must stay reachable.
  if (g_kit == kit_.get()) g_kit = nullptr;
}

bool CameraService::Offer(void* module) {
  auto entry = reinterpret_cast<CameraPortEntry>(dlsym(module, kCameraPortSymbol));
  const CameraPort* port = entry ? entry() : nullptr;
  // The version is compared before offer is called, since another version may lay out the port
  // differently.
  if (port == nullptr || port->version != kCameraPortVersion) return false;
  // Set before the offer, so a getter call made from inside it already finds the kit.
  g_kit = kit_.get();
  port->offer("pdk.dll", "GetPdk", &GetPdk, &GetPdk);
  return true;
}

void CameraService::Frame() {
  // Taken once for the whole frame: if a callback selects another view, the remaining callbacks
  // still get this camera.
  HostCamera* camera = kit_->cameras[kit_->active].get();
  auto it = kit_->callbacks.find(camera->name);
  if (it == kit_->callbacks.end()) return;
  // A callback may unregister itself from inside the event.
  const std::vector<ICameraCallback*> list = it->second;
  for (ICameraCallback* callback : list) callback->OnCamera(static_cast<ICameraInfo*>(camera));
}

bool CameraService::Activate(const std::string& name) {
  return Succeeded(kit_->cameras[0]->SelectView(name.c_str()));
}

int CameraService::RegisteredCallbacks() const {
  // Counts registrations, so a callback held under two names counts twice.
  int n = 0;
  for (const auto& [name, list] : kit_->callbacks) n += static_cast<int>(list.size());
  return n;
}

}  // namespace simhost

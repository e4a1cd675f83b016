#pragma once
#include <atomic>
#include <cstdint>

#include "framework/CSystem.h"
#include "platform/camera/CameraKit.h"

class CProp;
struct FDESystemData;
struct SoundSystemData;

// The callback the module registers with the host's cameras: when the pilot
// switches to a camera, steers a few host views to the aircraft's own and
// takes the eye offset for the sound listener. Shared with the host by
// reference counting.
class P3DCameraCallback final : public camera::ICameraCallback {
 public:
  static constexpr int kSlots = 128;  // slots 0-31 are used
  static constexpr int kNameChars = 64;
  static constexpr int kUsedSlots = 32;
  static constexpr size_t kWatchedChars = 31;  // significant characters of a watched name
  static constexpr size_t kHandledChars = 48;  // of a handled name
  enum SlotState : uint8_t { kIdle = 0, kWatched = 1, kToUnregister = 2 };

  // The eye offset goes to the Sound block's listener fields (packed, so the
  // block is held rather than pointers to its misaligned doubles).
  P3DCameraCallback(SoundSystemData* sound, const uint16_t* host_build);

  camera::HRESULT QueryInterface(const camera::Guid& id, void** out) override;
  uint32_t AddRef() override;
  uint32_t Release() override;
  void OnCamera(camera::IUnknown* camera) override;

  char watchedNames[kSlots][kNameChars] = {};
  char handledNames[kSlots][kNameChars] = {};
  uint8_t slotStates[64] = {};

 private:
  ~P3DCameraCallback() = default;  // only Release deletes
  SoundSystemData* sound_;
  const uint16_t* host_build_;
  std::atomic<int32_t> reference_count_{1};
};

// The connector to the host's camera service: follows the host's cameras for
// the sound listener and view type, and registers the camera callback.
class P3DConnector : public CSystem {
 public:
  explicit P3DConnector(CProp* registry);
  ~P3DConnector() override;
  void Update() override {}

  // Once per host frame with new data, and once more at the gauge's kill to
  // take the callback off the host's cameras (see RequestRelease).
  void UpdateCameraTracking();
  // Before the last pass: true (and the release pass requested) when the
  // callbacks are registered.
  bool RequestRelease();

  uint8_t* HostConnectorEnableByte() { return &connected_; }
  uint8_t* HostConnectorSecondByte() { return &second_byte_; }
  int32_t* HostConnectorExtraField() { return &extra_field_; }
  bool IsConnected() const { return connected_ == 1; }
  uint8_t Level() const { return level_; }
  uint16_t HostBuild() const { return host_build_; }
  bool CallbacksRegistered() const { return callbacks_registered_ != 0; }
  const P3DCameraCallback* Callback() const { return callback_; }
  P3DCameraCallback* Callback() { return callback_; }

 private:
  void ReleaseCameraList(camera::ICameraInfo** cameras, uint32_t count);
  void TrackActiveCamera(camera::ICameraInfo* camera, const char* name);

  uint8_t second_byte_ = 0;
  uint8_t connected_ = 0;
  int32_t extra_field_ = 0;  // never written
  camera::IKitRoot* kit_root_ = nullptr;
  camera::ICameraService* camera_service_ = nullptr;
  camera::ICameraSystem* camera_system_ = nullptr;
  P3DCameraCallback* callback_ = nullptr;
  const void* kit_module_ = nullptr;
  uint8_t release_requested_ = 0;
  uint8_t callbacks_registered_ = 0;
  FDESystemData* fdeData_ = nullptr;
  SoundSystemData* Sound_ = nullptr;
  uint16_t host_build_ = 0;
  uint8_t level_ = 0;
};

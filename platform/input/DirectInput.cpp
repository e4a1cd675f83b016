/*
 * Puts the DirectInput interface, its devices and the creating function on top of a
 * JoystickSource, which supplies the device list and the streams that are read. DirectInput8Create
 * fetches the installed source and shares it with the Interface, which shares it with each Device
 * it creates, so a device does not need its interface to stay alive. Calls that give a result code
 * go through Run, where the source can replace the outcome beforehand and hears it afterwards. A
 * device needs a data format, then an acquisition, before it can be polled or read, and a failed
 * read ends its use for good.
 */
#include "platform/input/DirectInput.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/input/JoystickSource.h"

namespace dinput {

const DIDATAFORMAT c_dfDIJoystick2 = {sizeof(DIDATAFORMAT), 0, DIDF_ABSAXIS, sizeof(DIJOYSTATE2), 0, nullptr};

namespace {

// Compares sizes and flags rather than the address, so a caller's own copy of c_dfDIJoystick2
// passes too. The data size checked here is what later lets GetDeviceState copy a whole
// DIJOYSTATE2.
bool IsExtendedJoystickFormat(const DIDATAFORMAT& format) {
  return format.dwSize == sizeof(DIDATAFORMAT) && format.dwDataSize == sizeof(DIJOYSTATE2) &&
         (format.dwFlags & DIDF_ABSAXIS) != 0 && (format.dwFlags & DIDF_RELAXIS) == 0;
}

// Runs one call: an injected failure replaces it, and the source hears the
// result either way.
template <class Body>
HRESULT Run(JoystickSource& source, DirectInputCall call, const GUID* device, Body body) {
  // Only an injected failure counts: after an injected success code the body runs and its result
  // takes over. When the body is skipped, the object's state stays as it was.
  HRESULT result = source.InjectedResult(call, device);
  if (Succeeded(result)) result = body();
  source.Observe(call, device, result);
  return result;
}

// Holds one attached device's stream and its acquisition state. The mutex serialises the calls
// that give a result code; the reference count is atomic and stays outside it.
class Device final : public IDirectInputDevice8A {
 public:
  Device(std::shared_ptr<JoystickSource> source, const GUID& instance, std::unique_ptr<JoystickStream> stream)
      : source_(std::move(source)), instance_(instance), stream_(std::move(stream)) {}

  uint32_t AddRef() override { return ++references_; }
  uint32_t Release() override {
    // The decrement's own result is kept, because re-reading references_ could show two threads
    // the same count. This way just one of them sees 0 and deletes.
    const uint32_t left = --references_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT SetDataFormat(const DIDATAFORMAT* format) override {
    return Call(DirectInputCall::SetDataFormat, [&] {
      if (!format || !IsExtendedJoystickFormat(*format)) return DIERR_INVALIDPARAM;
      if (is_acquired_) return DIERR_ACQUIRED;
      data_size_ = format->dwDataSize;
      return DI_OK;
    });
  }

  HRESULT SetCooperativeLevel(void* window, uint32_t flags) override {
    return Call(DirectInputCall::SetCooperativeLevel, [&] {
      // Exactly one flag of each pair must be set. For example 0x0A (non-exclusive, background)
      // gives share 0x02 and focus 0x08 and passes even without a window, while 0x0B has both
      // share flags and fails.
      const uint32_t share = flags & (DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE);
      const uint32_t focus = flags & (DISCL_FOREGROUND | DISCL_BACKGROUND);
      const uint32_t known = DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_BACKGROUND | DISCL_NOWINKEY;
      if ((flags & ~known) != 0 || share == (DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE) || share == 0 ||
          focus == (DISCL_FOREGROUND | DISCL_BACKGROUND) || focus == 0)
        return DIERR_INVALIDPARAM;
      if (!window && (flags & (DISCL_EXCLUSIVE | DISCL_FOREGROUND)) != 0) return DIERR_INVALIDPARAM;
      if (is_acquired_) return DIERR_ACQUIRED;
      return DI_OK;
    });
  }

  HRESULT Acquire() override {
    return Call(DirectInputCall::Acquire, [&] {
      // A size of 0 doubles as the mark that no format was set.
      if (data_size_ == 0) return DIERR_INVALIDPARAM;
      if (is_lost_) return DIERR_UNPLUGGED;
      // DI_NOEFFECT is 1, a success code, so acquiring twice passes a Succeeded test.
      if (is_acquired_) return DI_NOEFFECT;
      is_acquired_ = true;
      return DI_OK;
    });
  }

  HRESULT Unacquire() override {
    return Call(DirectInputCall::Unacquire, [&] {
      if (!is_acquired_) return DI_NOEFFECT;
      is_acquired_ = false;
      return DI_OK;
    });
  }

  HRESULT Poll() override {
    // Updates state_ without handing it out. GetDeviceState refreshes again by itself, so a read
    // does not depend on an earlier poll.
    return Call(DirectInputCall::Poll, [&] { return Refresh(); });
  }

  HRESULT GetDeviceState(uint32_t size, void* data) override {
    return Call(DirectInputCall::GetDeviceState, [&] {
      // data_size_ is either 0 or sizeof(DIJOYSTATE2), so this test also makes the copy below fit
      // the size the caller stated.
      if (!data || data_size_ == 0 || size != data_size_) return DIERR_INVALIDPARAM;
      const HRESULT result = Refresh();
      // On failure the caller's buffer is left untouched.
      if (Failed(result)) return result;
      std::memcpy(data, &state_, sizeof state_);
      return DI_OK;
    });
  }

 private:
  ~Device() override = default;

  template <class Body>
  HRESULT Call(DirectInputCall call, Body body) {
    // Held across the source's InjectedResult and Observe as well, so neither may call back into
    // the same device: std::mutex is not recursive.
    std::lock_guard lock(mutex_);
    return Run(*source_, call, &instance_, body);
  }

  HRESULT Refresh() {
    if (!is_acquired_) return DIERR_NOTACQUIRED;
    if (!stream_->Read(state_)) {
      // The platform reports a lost device once and drops the acquisition;
      // acquiring again then fails for good.
      is_lost_ = true;
      // After an unplug the first read gives DIERR_INPUTLOST, the next DIERR_NOTACQUIRED, and
      // Acquire then gives DIERR_UNPLUGGED.
      is_acquired_ = false;
      return DIERR_INPUTLOST;
    }
    return DI_OK;
  }

  std::shared_ptr<JoystickSource> source_;
  const GUID instance_;
  std::unique_ptr<JoystickStream> stream_;
  // Starts at 1: that reference belongs to whoever asked for the device.
  std::atomic<uint32_t> references_{1};
  std::mutex mutex_;
  uint32_t data_size_ = 0;  // 0 until a data format is set
  bool is_acquired_ = false;
  bool is_lost_ = false;
  DIJOYSTATE2 state_ = RestingJoystickState();
};

bool ListsGameControllers(uint32_t dev_type) {
  return dev_type == DI8DEVCLASS_ALL || dev_type == DI8DEVCLASS_GAMECTRL || dev_type == DI8DEVTYPE_JOYSTICK;
}

// Classes 0 to 4 and types 0x11 to 0x1C are known. A value between them, such as 5, is an invalid
// parameter, whereas the keyboard class 3 is valid and lists nothing.
bool IsKnownDeviceType(uint32_t dev_type) {
  return dev_type <= DI8DEVCLASS_GAMECTRL || (dev_type >= DI8DEVTYPE_DEVICE && dev_type <= DI8DEVTYPE_SUPPLEMENTAL);
}

// Taking the array by reference keeps its size, so sizeof gives 260. At most 259 bytes are copied,
// leaving room for the terminator; a 300-byte name is cut.
void CopyName(char (&to)[260], const std::string& from) {
  const size_t n = std::min(from.size(), sizeof to - 1);
  std::memcpy(to, from.data(), n);
  to[n] = '\0';
}

class Interface final : public IDirectInput8A {
 public:
  explicit Interface(std::shared_ptr<JoystickSource> source) : source_(std::move(source)) {}

  HRESULT QueryInterface(const GUID& id, void** object) override {
    // Cleared before Run, so that an injected failure, which skips the body, leaves a null pointer
    // too.
    if (object) *object = nullptr;
    return Run(*source_, DirectInputCall::QueryInterface, nullptr, [&] {
      if (!object) return DIERR_INVALIDPARAM;
      if (!(id == IID_IUnknown || id == IID_IDirectInput8A || id == IID_IDirectInputJoyConfig8))
        return DIERR_NOINTERFACE;
      // The pointer handed out carries its own reference, which the caller must release.
      AddRef();
      *object = static_cast<IDirectInput8A*>(this);
      return DI_OK;
    });
  }

  uint32_t AddRef() override { return ++references_; }
  uint32_t Release() override {
    const uint32_t left = --references_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT EnumDevices(uint32_t dev_type, LPDIENUMDEVICESCALLBACKA callback, void* context, uint32_t flags) override {
    return Run(*source_, DirectInputCall::EnumDevices, nullptr, [&] {
      constexpr uint32_t kKnownFlags = DIEDFL_ATTACHEDONLY | DIEDFL_FORCEFEEDBACK | DIEDFL_INCLUDEALIASES |
                                       DIEDFL_INCLUDEPHANTOMS | DIEDFL_INCLUDEHIDDEN;
      if (!callback || !IsKnownDeviceType(dev_type) || (flags & ~kKnownFlags) != 0) return DIERR_INVALIDPARAM;
      // No stand-in device has force feedback.
      if (!ListsGameControllers(dev_type) || (flags & DIEDFL_FORCEFEEDBACK) != 0) return DI_OK;
      for (const JoystickInfo& info : source_->Attached()) {
        // Built afresh for each call and gone after it, so a callback must copy what it wants to
        // keep, such as guidInstance.
        DIDEVICEINSTANCEA instance{};
        instance.dwSize = sizeof instance;
        instance.guidInstance = info.instance;
        instance.guidProduct = info.product;
        // 0x14 with subtype 2 in the next byte gives 0x0214.
        instance.dwDevType = DI8DEVTYPE_JOYSTICK | (DI8DEVTYPEJOYSTICK_STANDARD << 8);
        CopyName(instance.tszInstanceName, info.name);
        CopyName(instance.tszProductName, info.name);
        instance.wUsagePage = 0x01;  // generic desktop
        instance.wUsage = 0x04;      // joystick
        // Stopping early is still a success.
        if (callback(&instance, context) == DIENUM_STOP) break;
      }
      return DI_OK;
    });
  }

  HRESULT CreateDevice(const GUID& instance, IDirectInputDevice8A** device, void* outer) override {
    if (device) *device = nullptr;
    return Run(*source_, DirectInputCall::CreateDevice, &instance, [&] {
      if (!device) return DIERR_INVALIDPARAM;
      if (outer) return DIERR_NOAGGREGATION;
      std::unique_ptr<JoystickStream> stream = source_->Open(instance);
      // The stream is opened before the Device exists, so a failure here leaves nothing to undo.
      if (!stream) return DIERR_DEVICENOTREG;
      *device = new Device(source_, instance, std::move(stream));
      return DI_OK;
    });
  }

 private:
  ~Interface() override = default;

  std::shared_ptr<JoystickSource> source_;
  std::atomic<uint32_t> references_{1};
};

}  // namespace

HRESULT DirectInput8Create(void* module, uint32_t version, const GUID& id, void** object, void* outer) {
  std::shared_ptr<JoystickSource> source = InstalledJoystickSource();
  if (object) *object = nullptr;
  return Run(*source, DirectInputCall::Create, nullptr, [&] {
    if (!object) return DIERR_INVALIDPARAM;
    if (!module) return DIERR_INVALIDPARAM;
    if (outer) return DIERR_NOAGGREGATION;
    // Only 0x0800 passes: 0x0700 counts as too old and 0x0900 as too new.
    if (version < DIRECTINPUT_VERSION) return DIERR_OLDDIRECTINPUTVERSION;
    if (version > DIRECTINPUT_VERSION) return DIERR_BETADIRECTINPUTVERSION;
    if (!(id == IID_IDirectInput8A)) return DIERR_NOINTERFACE;
    *object = static_cast<IDirectInput8A*>(new Interface(source));
    return DI_OK;
  });
}

}  // namespace dinput

#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/input/DirectInput.h"

// Where the DirectInput stand-in gets its game controllers from. The default
// source reads the Linux event devices; tests install a fake one
// (platform/input/FakeJoysticks.h), so they never open a device file.
namespace dinput {

// The 32 axis values of the extended joystick state, in the order they lie in
// the record.
enum class StateAxis : int {
  X, Y, Z, Rx, Ry, Rz, Slider0, Slider1,
  VX, VY, VZ, VRx, VRy, VRz, VSlider0, VSlider1,
  AX, AY, AZ, ARx, ARy, ARz, ASlider0, ASlider1,
  FX, FY, FZ, FRx, FRy, FRz, FSlider0, FSlider1,
};
inline constexpr int kStateAxisCount = 32;
int32_t& AxisOf(DIJOYSTATE2& state, StateAxis axis);
int32_t AxisOf(const DIJOYSTATE2& state, StateAxis axis);

// A state with no input: every axis 0, every hat centred, no button pressed.
DIJOYSTATE2 RestingJoystickState();

struct JoystickInfo {
  GUID instance;
  GUID product;
  std::string name;
};

// One opened game controller.
class JoystickStream {
 public:
  virtual ~JoystickStream() = default;
  // Brings state up to date with the device; false once the device is gone
  // (state is then left alone).
  virtual bool Read(DIJOYSTATE2& state) = 0;
};

// The DirectInput calls, as a source sees them.
enum class DirectInputCall {
  Create, QueryInterface, EnumDevices, CreateDevice, SetDataFormat, SetCooperativeLevel,
  Acquire, Unacquire, Poll, GetDeviceState,
};
inline constexpr int kDirectInputCallCount = 10;

class JoystickSource {
 public:
  virtual ~JoystickSource() = default;
  // The game controllers attached now, in enumeration order.
  virtual std::vector<JoystickInfo> Attached() = 0;
  // Null when no controller with that instance is attached.
  virtual std::unique_ptr<JoystickStream> Open(const GUID& instance) = 0;
  // Asked before a call is carried out: a failure code makes the call fail
  // with it, DI_OK lets it run. device is null for calls on the interface.
  virtual HRESULT InjectedResult(DirectInputCall, const GUID* /*device*/) { return DI_OK; }
  // Told after every call with its result.
  virtual void Observe(DirectInputCall, const GUID* /*device*/, HRESULT /*result*/) {}
};

// The source DirectInput8Create hands to the objects it makes (existing objects
// keep theirs). Null restores the event devices. Returns the source installed
// before.
std::shared_ptr<JoystickSource> InstallJoystickSource(std::shared_ptr<JoystickSource> source);
std::shared_ptr<JoystickSource> InstalledJoystickSource();

// Installs a source for its own lifetime.
class ScopedJoystickSource {
 public:
  explicit ScopedJoystickSource(std::shared_ptr<JoystickSource> source)
      : previous_(InstallJoystickSource(std::move(source))) {}
  ~ScopedJoystickSource() { InstallJoystickSource(std::move(previous_)); }
  ScopedJoystickSource(const ScopedJoystickSource&) = delete;
  ScopedJoystickSource& operator=(const ScopedJoystickSource&) = delete;

 private:
  std::shared_ptr<JoystickSource> previous_;
};

}  // namespace dinput

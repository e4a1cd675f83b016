#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/input/JoystickSource.h"

// Game controllers that exist only in memory, for tests: attach and unplug
// them, move their axes, hats and buttons, make DirectInput calls fail, and
// count the calls made. Install with ScopedJoystickSource before
// DirectInput8Create.
//
//   auto fake = std::make_shared<dinput::FakeJoystickSource>();
//   dinput::ScopedJoystickSource use(fake);
//   const int stick = fake->AddDevice("Stick");
//   fake->SetButton(stick, 3, true);
namespace dinput {

class FakeJoystickSource : public JoystickSource {
 public:
  FakeJoystickSource();
  ~FakeJoystickSource() override;

  // Attaches a controller after the ones attached; its number (0, 1, ...) is
  // never given again. It starts at rest (RestingJoystickState).
  int AddDevice(const std::string& name = "Fake joystick");
  // Unplugs it: it is no longer listed, and opened devices lose their input.
  void RemoveDevice(int device);

  void SetButton(int device, int button, bool is_pressed);  // button 0-127
  void SetAxis(int device, StateAxis axis, int32_t value);
  void SetPov(int device, int pov, uint32_t value);  // pov 0-3
  void SetState(int device, const DIJOYSTATE2& state);

  GUID InstanceOf(int device) const;

  // Every later call of that kind fails with result; DI_OK lets them run again.
  void FailCalls(DirectInputCall call, HRESULT result);
  // Calls seen, whatever their result: all of a kind, or those on one device.
  int CallCount(DirectInputCall call) const;
  int CallCount(DirectInputCall call, int device) const;
  // Opened devices of this controller not yet released.
  int OpenCount(int device) const;

  std::vector<JoystickInfo> Attached() override;
  std::unique_ptr<JoystickStream> Open(const GUID& instance) override;
  HRESULT InjectedResult(DirectInputCall call, const GUID* device) override;
  void Observe(DirectInputCall call, const GUID* device, HRESULT result) override;

  struct Shared;

 private:
  // Shared with the streams, which may outlive the source.
  std::shared_ptr<Shared> shared_;
};

}  // namespace dinput

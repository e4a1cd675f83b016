#pragma once
#include <cstdint>

#include "blocks/JoystickSystemData.h"
#include "framework/BlockSystem.h"

struct IcpDescriptor;
struct InterfaceSystemData;
struct SettingsTable;
namespace dinput {
class IDirectInput8A;
class IDirectInputDevice8A;
struct DIDEVICEINSTANCEA;
struct DIJOYSTATE2;
}  // namespace dinput

// Replaces every letter a-z by its capital in place; other bytes (those above
// 127 too) stay. A null text is left alone.
void ToUpperAscii(char* text);

// One assignable game controller: the variables its buttons (and axis slots)
// drive. The descriptors point into the collected descriptor tables.
struct JoystickDevice {
  static constexpr int kAxes = 32;
  static constexpr int kButtons = 128;

  int32_t deviceNumber;  // the record's own index when a button is assigned, else -1 (ignored)
  dinput::IDirectInputDevice8A* device;  // null until enumeration finds the controller
  uint16_t axisIds[kAxes];
  const IcpDescriptor* axisDescriptors[kAxes];
  uint8_t axisInvert[kAxes];
  uint16_t buttonIds[kButtons];  // 0xFFFF: not assigned
  const IcpDescriptor* buttonDescriptors[kButtons];
  uint8_t lastButtonState[kButtons];
  uint8_t buttonInvert[kButtons];  // 1: the assignment began with "-"
};

// Puts exchange variables on joystick buttons, reading the game controllers
// through DirectInput. Assignments come from the settings section
// "JOYSTICK_INTERFACE_ASSIGNMENTS", one key per device and button
// ("J0_b5" = "EFISdata_->ARCDUs[0].cntrl_mode"; a leading "-" inverts).
// Normal worker thread, every pass, switched on by INTERFACE/"JOYSTICK_INTERFACE".
class CJoystickConnector : public BlockSystem<JoystickSystemData, GetJoystickSystemData, ReleaseJoystickSystemData> {
 public:
  static constexpr int kDevices = 8;
  static constexpr uint16_t kNoVariable = 0xFFFF;

  explicit CJoystickConnector(CProp* registry);
  ~CJoystickConnector() override;
  void Update() override;

  void LoadAssignments();
  void PollDevices();
  // The exchange id of the variable whose descriptor name equals name,
  // letters compared without regard to case; kNoVariable when none. found,
  // when given, receives the matching descriptor.
  uint16_t FindVar(const char* name, const IcpDescriptor** found = nullptr);
  const IcpDescriptor* DescriptorOfId(uint16_t id) const;
  // Slot 0-31 of the extended joystick state, in the key order X, Y, Z, Rx,
  // Ry, Rz, the accelerations, forces, velocities, then the slider pairs.
  static int32_t AxisField(const dinput::DIJOYSTATE2* state, int slot);
  static int CreateDeviceCallback(const dinput::DIDEVICEINSTANCEA* instance, void* connector);

  const JoystickDevice& Device(int index) const { return devices_[index]; }

 private:
  bool SetUpDirectInput();
  void ReleaseDevices();
  void PollDevice(JoystickDevice& device);

  const SettingsTable* settings_;
  InterfaceSystemData* interface_;
  JoystickDevice devices_[kDevices] = {};
  uint8_t anyAssigned_ = 0;
  int32_t enumerationCounter_ = -1;
  dinput::IDirectInput8A* directInput_ = nullptr;
  uint8_t directInputReady_ = 0;
};

#include "host/peripherals/CJoystickConnector.h"

#include <cstring>
#include <string>

#include "blocks/InterfaceSystemData.h"
#include "blocks/StatesSystemData.h"
#include "framework/CProp.h"
#include "framework/ErrorLog.h"
#include "framework/IcpTable.h"
#include "framework/VariableValue.h"
#include "platform/input/DirectInput.h"
#include "platform/win32/ModuleHandle.h"

namespace {

constexpr const char* kAssignmentsSection = "JOYSTICK_INTERFACE_ASSIGNMENTS";
constexpr int32_t kAxisTop = 0xFFFF;

std::string UpperCopy(const char* text) {
  std::string copy(text);
  ToUpperAscii(copy.data());
  return copy;
}

// Writes a number into an assigned variable in the variable's own type, as
// the variable-by-code bridge does: a button on a 16-bit or double variable
// sets the whole value, never just its first byte. A variable that is not a
// number (a record, an array) is left alone.
void WriteAssigned(const IcpDescriptor* descriptor, double value) {
  if (descriptor && descriptor->address) WriteVariableFromDouble(*descriptor, value);
}

}  // namespace

void ToUpperAscii(char* text) {
  if (!text) return;
  for (; *text; ++text)
    if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - 'a' + 'A');
}

CJoystickConnector::CJoystickConnector(CProp* registry)
    : BlockSystem(registry, 0),
      settings_(GetSettings(registry)),
      interface_(registry->get<InterfaceSystemData>(kInterfaceBlockKey)) {
  if (block_ && settings_) {
    const int32_t enabled = settings_->GetRounded("INTERFACE", "JOYSTICK_INTERFACE", 0.0);
    block_->interfaceEnabled = static_cast<uint8_t>(enabled);
  }
  constructed = 1;
}

// The devices and the DirectInput object are given back here; nothing else
// holds them.
CJoystickConnector::~CJoystickConnector() {
  ReleaseDevices();
  if (directInput_) directInput_->Release();
}

void CJoystickConnector::ReleaseDevices() {
  for (JoystickDevice& d : devices_) {
    if (d.device) d.device->Release();
    d.device = nullptr;
  }
}

void CJoystickConnector::Update() {
  if (!block_ || block_->interfaceEnabled == 0) return;
  if (block_->JoystickInitialised == 0) LoadAssignments();
  if (block_->JoystickInitialised == 1) PollDevices();
}

void CJoystickConnector::LoadAssignments() {
  if (!interface_) interface_ = registry_->get<InterfaceSystemData>(kInterfaceBlockKey);
  // The variable index is built by the exchange's first pass; until then
  // nothing can be resolved, so loading waits without a message.
  if (!interface_ || interface_->recordCount == 0) return;

  block_->JoystickInitialised = 1;
  anyAssigned_ = 0;
  directInputReady_ = 0;
  ReleaseDevices();
  std::memset(static_cast<void*>(devices_), 0, sizeof devices_);

  for (int d = 0; d < kDevices; ++d) {
    JoystickDevice& device = devices_[d];
    device.deviceNumber = -1;
    bool is_assigned = false;
    for (int b = 0; b < JoystickDevice::kButtons; ++b) {
      device.buttonIds[b] = kNoVariable;
      device.buttonInvert[b] = 0;
      const std::string key = "J" + std::to_string(d) + "_b" + std::to_string(b);
      std::string text = settings_ ? settings_->GetString(kAssignmentsSection, key) : std::string();
      if (text.empty()) continue;
      if (text[0] == '-') {
        device.buttonInvert[b] = 1;
        text.erase(0, 1);
      }
      // Ids are not unique (two blocks share 0xFFFE), so the button keeps the
      // descriptor its name matched rather than the first one with its id.
      const IcpDescriptor* descriptor = nullptr;
      const uint16_t id = FindVar(text.c_str(), &descriptor);
      device.buttonIds[b] = id;
      if (id != kNoVariable) {
        is_assigned = true;
        device.buttonDescriptors[b] = descriptor;
      }
    }
    if (is_assigned) device.deviceNumber = d;
    anyAssigned_ |= is_assigned ? 1 : 0;
  }
  if (directInput_) directInput_->Release();
  directInput_ = nullptr;
}

uint16_t CJoystickConnector::FindVar(const char* name, const IcpDescriptor** found) {
  if (found) *found = nullptr;
  if (!name) {
    LogBaseError("CJoystickConnector: No Variable supplied");
    return kNoVariable;
  }
  const std::string wanted = UpperCopy(name);
  if (interface_) {
    for (int32_t r = 0; r < interface_->recordCount; ++r) {
      const IcpTableHeader* header = interface_->records[r];
      const IcpDescriptor* table = header ? header->Table() : nullptr;
      if (!table) continue;
      for (int32_t e = 0; e < header->count; ++e)
        if (table[e].name && UpperCopy(table[e].name) == wanted) {
          if (found) *found = &table[e];
          return static_cast<uint16_t>(header->idBase + e);
        }
    }
  }
  LogBaseError("CJoystickConnector: Var not found:");
  LogBaseError(name);
  return kNoVariable;
}

const IcpDescriptor* CJoystickConnector::DescriptorOfId(uint16_t id) const {
  if (!interface_) return nullptr;
  for (int32_t r = 0; r < interface_->recordCount; ++r) {
    const IcpTableHeader* header = interface_->records[r];
    const IcpDescriptor* table = header ? header->Table() : nullptr;
    if (table && id >= header->idBase && id < header->idBase + header->count) return &table[id - header->idBase];
  }
  return nullptr;
}

int32_t CJoystickConnector::AxisField(const dinput::DIJOYSTATE2* s, int slot) {
  if (!s || slot < 0 || slot >= JoystickDevice::kAxes) return 0;
  const int32_t fields[JoystickDevice::kAxes] = {
      s->lX,           s->lY,           s->lZ,           s->lRx,          s->lRy,          s->lRz,
      s->lAX,          s->lAY,          s->lAZ,          s->lARx,         s->lARy,         s->lARz,
      s->lFX,          s->lFY,          s->lFZ,          s->lFRx,         s->lFRy,         s->lFRz,
      s->lVX,          s->lVY,          s->lVZ,          s->lVRx,         s->lVRy,         s->lVRz,
      s->rglSlider[0], s->rglSlider[1], s->rglASlider[0], s->rglASlider[1], s->rglFSlider[0], s->rglFSlider[1],
      s->rglVSlider[0], s->rglVSlider[1]};
  return fields[slot];
}

int CJoystickConnector::CreateDeviceCallback(const dinput::DIDEVICEINSTANCEA* instance, void* context) {
  auto* self = static_cast<CJoystickConnector*>(context);
  ++self->enumerationCounter_;
  for (int d = 0; d < kDevices; ++d) {
    JoystickDevice& record = self->devices_[d];
    if (record.deviceNumber < 0 || record.deviceNumber != self->enumerationCounter_) continue;
    if (record.device) record.device->Release();
    record.device = nullptr;
    if (dinput::Failed(self->directInput_->CreateDevice(instance->guidInstance, &record.device, nullptr)))
      LogBaseError("CJoystickConnector:Could not create joystick device", d);
    break;
  }
  return dinput::DIENUM_CONTINUE;
}

bool CJoystickConnector::SetUpDirectInput() {
  // A failed step leaves the object for the next try, which starts over.
  if (directInput_) directInput_->Release();
  directInput_ = nullptr;
  void* object = nullptr;
  if (dinput::Failed(dinput::DirectInput8Create(win32::GetModuleHandleA(nullptr), dinput::DIRECTINPUT_VERSION,
                                                dinput::IID_IDirectInput8A, &object, nullptr))) {
    LogBaseError("CJoystickConnector:Could not create DxInput interface");
    return false;
  }
  directInput_ = static_cast<dinput::IDirectInput8A*>(object);

  enumerationCounter_ = -1;
  void* configuration = nullptr;
  if (dinput::Failed(directInput_->QueryInterface(dinput::IID_IDirectInputJoyConfig8, &configuration))) {
    LogBaseError("CJoystickConnector:Could not query DInput interface");
    return false;
  }
  // Only the answer matters; the reference it added is given back.
  static_cast<dinput::IDirectInput8A*>(configuration)->Release();

  if (dinput::Failed(directInput_->EnumDevices(dinput::DI8DEVCLASS_GAMECTRL, &CreateDeviceCallback, this,
                                               dinput::DIEDFL_ATTACHEDONLY))) {
    LogBaseError("CJoystickConnector:Could not enumerate DInput interface");
    return false;
  }
  for (int d = 0; d < kDevices; ++d) {
    JoystickDevice& record = devices_[d];
    if (record.device && dinput::Failed(record.device->SetDataFormat(&dinput::c_dfDIJoystick2))) {
      LogBaseError("CJoystickConnector:Could not set joystick format", d);
      return false;
    }
  }
  return true;
}

void CJoystickConnector::PollDevices() {
  if (anyAssigned_ == 0) return;
  if (directInputReady_ == 0) {
    if (!SetUpDirectInput()) return;
    directInputReady_ = 1;
  }
  for (JoystickDevice& device : devices_)
    if (device.deviceNumber != -1 && device.device) PollDevice(device);
}

void CJoystickConnector::PollDevice(JoystickDevice& d) {
  if (dinput::Failed(d.device->Poll()) && dinput::Failed(d.device->Acquire())) return;
  dinput::DIJOYSTATE2 state{};
  if (dinput::Failed(d.device->GetDeviceState(sizeof state, &state))) return;

  for (int slot = 0; slot < JoystickDevice::kAxes; ++slot) {
    const IcpDescriptor* descriptor = d.axisDescriptors[slot];
    if (d.axisIds[slot] == kNoVariable || !descriptor || !descriptor->address) continue;
    int32_t value = AxisField(&state, slot);
    value = value < 1 ? 0 : (value >= kAxisTop ? kAxisTop : value);
    if (d.axisInvert[slot]) value = kAxisTop - value;
    // A byte variable takes the high byte of the 16-bit travel.
    WriteAssigned(descriptor, descriptor->size == 1 ? value >> 8 : value);
  }

  // A button writes only when it changes, so a variable the systems change
  // keeps its value until the button moves again.
  for (int b = 0; b < JoystickDevice::kButtons; ++b) {
    if (d.buttonIds[b] == kNoVariable || state.rgbButtons[b] == d.lastButtonState[b]) continue;
    d.lastButtonState[b] = state.rgbButtons[b];
    int value = state.rgbButtons[b] != 0 ? 1 : 0;
    if (d.buttonInvert[b]) value = 1 - value;
    WriteAssigned(d.buttonDescriptors[b], value);
  }
}

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/input/DirectInput.h"
#include "platform/input/FakeJoysticks.h"

using namespace dinput;

namespace {

int g_module_marker = 0;
void* const kModule = &g_module_marker;

class DirectInputTest : public testing::Test {
 protected:
  DirectInputTest() : use_(fake_) {}
  ~DirectInputTest() override {
    for (IDirectInputDevice8A* device : devices_) device->Release();
    if (input_) input_->Release();
  }

  IDirectInput8A* Input() {
    if (!input_) {
      void* object = nullptr;
      EXPECT_EQ(DirectInput8Create(kModule, DIRECTINPUT_VERSION, IID_IDirectInput8A, &object, nullptr), DI_OK);
      input_ = static_cast<IDirectInput8A*>(object);
    }
    return input_;
  }

  IDirectInputDevice8A* Create(int device) {
    IDirectInputDevice8A* created = nullptr;
    EXPECT_EQ(Input()->CreateDevice(fake_->InstanceOf(device), &created, nullptr), DI_OK);
    if (created) devices_.push_back(created);
    return created;
  }

  // A device ready to read, as the connector leaves it after its first pass.
  IDirectInputDevice8A* Acquired(int device) {
    IDirectInputDevice8A* created = Create(device);
    EXPECT_EQ(created->SetDataFormat(&c_dfDIJoystick2), DI_OK);
    EXPECT_EQ(created->Acquire(), DI_OK);
    return created;
  }

  std::shared_ptr<FakeJoystickSource> fake_ = std::make_shared<FakeJoystickSource>();
  ScopedJoystickSource use_;
  IDirectInput8A* input_ = nullptr;
  std::vector<IDirectInputDevice8A*> devices_;
};

struct Listed {
  std::vector<std::string> names;
  std::vector<GUID> instances;
  int stop_after = -1;
};

int ListDevice(const DIDEVICEINSTANCEA* instance, void* context) {
  auto* listed = static_cast<Listed*>(context);
  EXPECT_EQ(instance->dwSize, sizeof(DIDEVICEINSTANCEA));
  EXPECT_EQ(instance->dwDevType & 0xFF, DI8DEVTYPE_JOYSTICK);
  listed->names.push_back(instance->tszInstanceName);
  listed->instances.push_back(instance->guidInstance);
  return static_cast<int>(listed->names.size()) == listed->stop_after ? DIENUM_STOP : DIENUM_CONTINUE;
}

TEST_F(DirectInputTest, CreateAsksForVersion0x800TheAnsiInterfaceAndAModule) {
  struct Case {
    void* module;
    uint32_t version;
    GUID id;
    void* outer;
    HRESULT expected;
    const char* note;
  } const cases[] = {
      {kModule, 0x0800, IID_IDirectInput8A, nullptr, DI_OK, "the connector's call"},
      {kModule, 0x0700, IID_IDirectInput8A, nullptr, DIERR_OLDDIRECTINPUTVERSION, "older version"},
      {kModule, 0x0900, IID_IDirectInput8A, nullptr, DIERR_BETADIRECTINPUTVERSION, "newer version"},
      {kModule, 0x0800, IID_IDirectInput8W, nullptr, DIERR_NOINTERFACE, "wide interface is not offered"},
      {nullptr, 0x0800, IID_IDirectInput8A, nullptr, DIERR_INVALIDPARAM, "no module handle"},
      {kModule, 0x0800, IID_IDirectInput8A, kModule, DIERR_NOAGGREGATION, "aggregation"},
  };
  for (const Case& c : cases) {
    void* object = kModule;  // must be cleared on failure
    EXPECT_EQ(DirectInput8Create(c.module, c.version, c.id, &object, c.outer), c.expected) << c.note;
    EXPECT_EQ(object != nullptr, Succeeded(c.expected)) << c.note;
    if (Succeeded(c.expected)) static_cast<IDirectInput8A*>(object)->Release();
  }
  EXPECT_EQ(fake_->CallCount(DirectInputCall::Create), 6);
}

TEST_F(DirectInputTest, QueryAnswersForTheJoystickConfigurationInterfaceOnly) {
  void* object = nullptr;
  EXPECT_EQ(Input()->QueryInterface(IID_IDirectInputJoyConfig8, &object), DI_OK);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(static_cast<IDirectInput8A*>(object)->Release(), 1u);  // the reference the query added
  const GUID unknown = {0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
  object = kModule;
  EXPECT_EQ(Input()->QueryInterface(unknown, &object), DIERR_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
}

TEST_F(DirectInputTest, EnumerationListsAttachedControllersInOrderUntilStopped) {
  fake_->AddDevice("Stick");
  const int pedals = fake_->AddDevice("Pedals");
  fake_->AddDevice("Quadrant");
  fake_->RemoveDevice(pedals);

  Listed all;
  EXPECT_EQ(Input()->EnumDevices(DI8DEVCLASS_GAMECTRL, ListDevice, &all, DIEDFL_ATTACHEDONLY), DI_OK);
  EXPECT_EQ(all.names, (std::vector<std::string>{"Stick", "Quadrant"}));
  ASSERT_EQ(all.instances.size(), 2u);
  EXPECT_EQ(all.instances[0], fake_->InstanceOf(0));
  EXPECT_EQ(all.instances[1], fake_->InstanceOf(2));

  Listed first;
  first.stop_after = 1;
  EXPECT_EQ(Input()->EnumDevices(DI8DEVCLASS_ALL, ListDevice, &first, DIEDFL_ALLDEVICES), DI_OK);
  EXPECT_EQ(first.names, (std::vector<std::string>{"Stick"}));

  Listed none;
  EXPECT_EQ(Input()->EnumDevices(DI8DEVCLASS_KEYBOARD, ListDevice, &none, DIEDFL_ATTACHEDONLY), DI_OK);
  EXPECT_EQ(Input()->EnumDevices(DI8DEVCLASS_GAMECTRL, ListDevice, &none, DIEDFL_FORCEFEEDBACK), DI_OK);
  EXPECT_TRUE(none.names.empty());
  EXPECT_EQ(Input()->EnumDevices(0x99, ListDevice, &none, 0), DIERR_INVALIDPARAM);
  EXPECT_EQ(Input()->EnumDevices(DI8DEVCLASS_GAMECTRL, nullptr, &none, 0), DIERR_INVALIDPARAM);
  EXPECT_EQ(Input()->EnumDevices(DI8DEVCLASS_GAMECTRL, ListDevice, &none, 0x80), DIERR_INVALIDPARAM);
}

// The connector creates each device from inside its enumeration callback.
struct Creator {
  IDirectInput8A* input;
  std::vector<IDirectInputDevice8A*> created;
};

int CreateFromCallback(const DIDEVICEINSTANCEA* instance, void* context) {
  auto* creator = static_cast<Creator*>(context);
  IDirectInputDevice8A* device = nullptr;
  if (creator->input->CreateDevice(instance->guidInstance, &device, nullptr) == DI_OK)
    creator->created.push_back(device);
  return DIENUM_CONTINUE;
}

TEST_F(DirectInputTest, DevicesCanBeCreatedDuringTheEnumerationAndAreFreedOnTheLastRelease) {
  const int a = fake_->AddDevice("A");
  const int b = fake_->AddDevice("B");
  Creator creator{Input(), {}};
  EXPECT_EQ(Input()->EnumDevices(DI8DEVCLASS_GAMECTRL, CreateFromCallback, &creator, DIEDFL_ATTACHEDONLY), DI_OK);
  ASSERT_EQ(creator.created.size(), 2u);
  EXPECT_EQ(fake_->OpenCount(a), 1);
  EXPECT_EQ(fake_->OpenCount(b), 1);

  creator.created[0]->AddRef();
  EXPECT_EQ(creator.created[0]->Release(), 1u);
  EXPECT_EQ(fake_->OpenCount(a), 1);
  EXPECT_EQ(creator.created[0]->Release(), 0u);
  EXPECT_EQ(fake_->OpenCount(a), 0);
  creator.created[1]->Release();
  EXPECT_EQ(fake_->OpenCount(b), 0);
}

TEST_F(DirectInputTest, CreatingAnInstanceThatIsNotAttachedFails) {
  const int gone = fake_->AddDevice("Gone");
  const GUID instance = fake_->InstanceOf(gone);
  fake_->RemoveDevice(gone);
  IDirectInputDevice8A* device = reinterpret_cast<IDirectInputDevice8A*>(kModule);
  EXPECT_EQ(Input()->CreateDevice(instance, &device, nullptr), DIERR_DEVICENOTREG);
  EXPECT_EQ(device, nullptr);
  EXPECT_EQ(Input()->CreateDevice(fake_->InstanceOf(7), &device, nullptr), DIERR_DEVICENOTREG);
  const int here = fake_->AddDevice("Here");
  EXPECT_EQ(Input()->CreateDevice(fake_->InstanceOf(here), &device, kModule), DIERR_NOAGGREGATION);
  EXPECT_EQ(device, nullptr);
  EXPECT_EQ(Input()->CreateDevice(fake_->InstanceOf(here), nullptr, nullptr), DIERR_INVALIDPARAM);
}

TEST_F(DirectInputTest, StateIsReadOnlyWithTheExtendedFormatWhileAcquired) {
  IDirectInputDevice8A* device = Create(fake_->AddDevice());
  DIJOYSTATE2 state{};
  // Before a format: nothing to acquire or read.
  EXPECT_EQ(device->Acquire(), DIERR_INVALIDPARAM);
  EXPECT_EQ(device->GetDeviceState(sizeof state, &state), DIERR_INVALIDPARAM);

  DIDATAFORMAT small = c_dfDIJoystick2;
  small.dwDataSize = 80;
  DIDATAFORMAT relative = c_dfDIJoystick2;
  relative.dwFlags = DIDF_RELAXIS;
  EXPECT_EQ(device->SetDataFormat(&small), DIERR_INVALIDPARAM);
  EXPECT_EQ(device->SetDataFormat(&relative), DIERR_INVALIDPARAM);
  EXPECT_EQ(device->SetDataFormat(nullptr), DIERR_INVALIDPARAM);
  EXPECT_EQ(device->SetDataFormat(&c_dfDIJoystick2), DI_OK);

  // The connector's first pass: the poll fails, so it acquires.
  EXPECT_EQ(device->Poll(), DIERR_NOTACQUIRED);
  EXPECT_EQ(device->GetDeviceState(sizeof state, &state), DIERR_NOTACQUIRED);
  EXPECT_EQ(device->Acquire(), DI_OK);
  EXPECT_EQ(device->Acquire(), DI_NOEFFECT);
  EXPECT_EQ(device->SetDataFormat(&c_dfDIJoystick2), DIERR_ACQUIRED);
  EXPECT_EQ(device->Poll(), DI_OK);
  EXPECT_EQ(device->GetDeviceState(sizeof state - 1, &state), DIERR_INVALIDPARAM);
  EXPECT_EQ(device->GetDeviceState(sizeof state, nullptr), DIERR_INVALIDPARAM);
  EXPECT_EQ(device->GetDeviceState(sizeof state, &state), DI_OK);

  EXPECT_EQ(device->Unacquire(), DI_OK);
  EXPECT_EQ(device->Unacquire(), DI_NOEFFECT);
  EXPECT_EQ(device->Poll(), DIERR_NOTACQUIRED);
}

TEST_F(DirectInputTest, StateShowsTheFakeDevicesButtonsHatsAndAxesWhereTheRecordKeepsThem) {
  const int stick = fake_->AddDevice();
  IDirectInputDevice8A* device = Acquired(stick);
  DIJOYSTATE2 state;
  ASSERT_EQ(device->GetDeviceState(sizeof state, &state), DI_OK);
  const DIJOYSTATE2 resting = RestingJoystickState();
  EXPECT_EQ(std::memcmp(&state, &resting, sizeof state), 0);
  EXPECT_EQ(state.rgdwPOV[3], kPovCentred);

  fake_->SetButton(stick, 0, true);
  fake_->SetButton(stick, 127, true);
  fake_->SetButton(stick, 128, true);  // past the record: ignored
  fake_->SetPov(stick, 1, 9000);
  struct AxisCase {
    StateAxis axis;
    int32_t DIJOYSTATE2::*member;  // null for a slider element
    const int32_t* (*element)(const DIJOYSTATE2&);
  };
  const AxisCase axes[] = {
      {StateAxis::X, &DIJOYSTATE2::lX, nullptr},
      {StateAxis::Rz, &DIJOYSTATE2::lRz, nullptr},
      {StateAxis::Slider1, nullptr, [](const DIJOYSTATE2& s) { return &s.rglSlider[1]; }},
      {StateAxis::VX, &DIJOYSTATE2::lVX, nullptr},
      {StateAxis::VSlider0, nullptr, [](const DIJOYSTATE2& s) { return &s.rglVSlider[0]; }},
      {StateAxis::ARx, &DIJOYSTATE2::lARx, nullptr},
      {StateAxis::ASlider1, nullptr, [](const DIJOYSTATE2& s) { return &s.rglASlider[1]; }},
      {StateAxis::FX, &DIJOYSTATE2::lFX, nullptr},
      {StateAxis::FSlider1, nullptr, [](const DIJOYSTATE2& s) { return &s.rglFSlider[1]; }},
  };
  for (const AxisCase& c : axes) fake_->SetAxis(stick, c.axis, 1000 + static_cast<int>(c.axis));

  ASSERT_EQ(device->Poll(), DI_OK);
  ASSERT_EQ(device->GetDeviceState(sizeof state, &state), DI_OK);
  EXPECT_EQ(+state.rgbButtons[0], kButtonPressed);
  EXPECT_EQ(+state.rgbButtons[1], 0);
  EXPECT_EQ(+state.rgbButtons[127], kButtonPressed);
  EXPECT_EQ(state.rgdwPOV[1], 9000u);
  for (const AxisCase& c : axes) {
    const int32_t read = c.member ? state.*c.member : *c.element(state);
    EXPECT_EQ(read, 1000 + static_cast<int>(c.axis)) << "axis " << static_cast<int>(c.axis);
    EXPECT_EQ(AxisOf(state, c.axis), read);
  }
  EXPECT_EQ(state.lY, 0);
  EXPECT_EQ(state.rglSlider[0], 0);
}

TEST_F(DirectInputTest, AnUnpluggedDeviceReportsLostInputOnceAndCannotBeAcquiredAgain) {
  const int stick = fake_->AddDevice();
  IDirectInputDevice8A* device = Acquired(stick);
  fake_->SetButton(stick, 2, true);
  DIJOYSTATE2 state;
  ASSERT_EQ(device->GetDeviceState(sizeof state, &state), DI_OK);

  fake_->RemoveDevice(stick);
  std::memset(&state, 0x5A, sizeof state);
  EXPECT_EQ(device->Poll(), DIERR_INPUTLOST);
  EXPECT_EQ(device->Poll(), DIERR_NOTACQUIRED);
  EXPECT_EQ(device->Acquire(), DIERR_UNPLUGGED);
  EXPECT_EQ(device->GetDeviceState(sizeof state, &state), DIERR_NOTACQUIRED);
  EXPECT_EQ(+state.rgbButtons[2], 0x5A);  // left alone
}

TEST_F(DirectInputTest, CooperativeLevelNeedsOneShareAndOneFocusFlag) {
  IDirectInputDevice8A* device = Create(fake_->AddDevice());
  int window = 0;
  struct Case {
    void* window;
    uint32_t flags;
    HRESULT expected;
  } const cases[] = {
      {nullptr, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND, DI_OK},
      {&window, DISCL_EXCLUSIVE | DISCL_FOREGROUND, DI_OK},
      {nullptr, DISCL_EXCLUSIVE | DISCL_BACKGROUND, DIERR_INVALIDPARAM},
      {nullptr, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, DIERR_INVALIDPARAM},
      {&window, DISCL_NONEXCLUSIVE, DIERR_INVALIDPARAM},
      {&window, DISCL_BACKGROUND, DIERR_INVALIDPARAM},
      {&window, DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_BACKGROUND, DIERR_INVALIDPARAM},
      {&window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_BACKGROUND, DIERR_INVALIDPARAM},
      {&window, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND | 0x100, DIERR_INVALIDPARAM},
  };
  for (const Case& c : cases)
    EXPECT_EQ(device->SetCooperativeLevel(c.window, c.flags), c.expected) << "flags 0x" << std::hex << c.flags;
  EXPECT_EQ(device->SetDataFormat(&c_dfDIJoystick2), DI_OK);
  EXPECT_EQ(device->Acquire(), DI_OK);
  EXPECT_EQ(device->SetCooperativeLevel(nullptr, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND), DIERR_ACQUIRED);
}

TEST_F(DirectInputTest, InjectedFailuresReplaceTheCallAndEveryCallIsCounted) {
  fake_->FailCalls(DirectInputCall::Create, DIERR_GENERIC);
  void* object = kModule;
  EXPECT_EQ(DirectInput8Create(kModule, DIRECTINPUT_VERSION, IID_IDirectInput8A, &object, nullptr), DIERR_GENERIC);
  EXPECT_EQ(object, nullptr);
  fake_->FailCalls(DirectInputCall::Create, DI_OK);

  const int a = fake_->AddDevice();
  const int b = fake_->AddDevice();
  fake_->FailCalls(DirectInputCall::CreateDevice, DIERR_DEVICENOTREG);
  IDirectInputDevice8A* device = reinterpret_cast<IDirectInputDevice8A*>(kModule);
  EXPECT_EQ(Input()->CreateDevice(fake_->InstanceOf(a), &device, nullptr), DIERR_DEVICENOTREG);
  EXPECT_EQ(device, nullptr);
  EXPECT_EQ(fake_->OpenCount(a), 0);
  fake_->FailCalls(DirectInputCall::CreateDevice, DI_OK);

  fake_->FailCalls(DirectInputCall::SetDataFormat, DIERR_INVALIDPARAM);
  IDirectInputDevice8A* first = Create(a);
  EXPECT_EQ(first->SetDataFormat(&c_dfDIJoystick2), DIERR_INVALIDPARAM);
  fake_->FailCalls(DirectInputCall::SetDataFormat, DI_OK);
  IDirectInputDevice8A* second = Acquired(b);
  DIJOYSTATE2 state;
  for (int pass = 0; pass < 3; ++pass) {
    second->Poll();
    second->GetDeviceState(sizeof state, &state);
  }

  EXPECT_EQ(fake_->CallCount(DirectInputCall::Create), 2);
  EXPECT_EQ(fake_->CallCount(DirectInputCall::CreateDevice), 3);
  EXPECT_EQ(fake_->CallCount(DirectInputCall::CreateDevice, a), 2);
  EXPECT_EQ(fake_->CallCount(DirectInputCall::SetDataFormat, a), 1);
  EXPECT_EQ(fake_->CallCount(DirectInputCall::SetDataFormat, b), 1);
  EXPECT_EQ(fake_->CallCount(DirectInputCall::Poll, b), 3);
  EXPECT_EQ(fake_->CallCount(DirectInputCall::GetDeviceState, b), 3);
  EXPECT_EQ(fake_->CallCount(DirectInputCall::Acquire, a), 0);
}

}  // namespace

#pragma once
#include <cstddef>
#include <cstdint>

// Stand-in for the game-controller part of DirectInput 8: the interface object,
// enumeration of attached game controllers, device creation, the extended
// joystick data format and its 272-byte state, cooperative level, acquisition,
// polling and state reads. Devices come from the installed joystick source
// (platform/input/JoystickSource.h): Linux event devices by default, fake
// devices in tests.
//
// The interfaces keep the shape of the platform's (reference counted, results
// as 32-bit codes, negative = failure) so the connector is written as it would
// be there. Only the ANSI flavour exists.
namespace dinput {

using HRESULT = int32_t;

inline constexpr bool Succeeded(HRESULT result) { return result >= 0; }
inline constexpr bool Failed(HRESULT result) { return result < 0; }

// The platform's result codes, as their 32-bit patterns.
inline constexpr HRESULT Code(uint32_t pattern) { return static_cast<HRESULT>(pattern); }
inline constexpr HRESULT DI_OK = 0;
inline constexpr HRESULT DI_NOEFFECT = 1;
inline constexpr HRESULT DIERR_GENERIC = Code(0x80004005);
inline constexpr HRESULT DIERR_NOINTERFACE = Code(0x80004002);
inline constexpr HRESULT DIERR_INVALIDPARAM = Code(0x80070057);
inline constexpr HRESULT DIERR_NOTACQUIRED = Code(0x8007000C);
inline constexpr HRESULT DIERR_INPUTLOST = Code(0x8007001E);
inline constexpr HRESULT DIERR_ACQUIRED = Code(0x800700AA);
inline constexpr HRESULT DIERR_OLDDIRECTINPUTVERSION = Code(0x8007047E);
inline constexpr HRESULT DIERR_BETADIRECTINPUTVERSION = Code(0x80070481);
inline constexpr HRESULT DIERR_NOAGGREGATION = Code(0x80040110);
inline constexpr HRESULT DIERR_DEVICENOTREG = Code(0x80040154);
inline constexpr HRESULT DIERR_UNPLUGGED = Code(0x80040209);

struct GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
  friend bool operator==(const GUID&, const GUID&) = default;
};
static_assert(sizeof(GUID) == 16);

inline constexpr GUID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr GUID IID_IDirectInput8A = {0xBF798030, 0x483A, 0x4DA2, {0xAA, 0x99, 0x5D, 0x64, 0xED, 0x36, 0x97, 0x00}};
inline constexpr GUID IID_IDirectInput8W = {0xBF798031, 0x483A, 0x4DA2, {0xAA, 0x99, 0x5D, 0x64, 0xED, 0x36, 0x97, 0x00}};
// The joystick-configuration interface. The connector only asks whether the
// object offers it; the stand-in says yes and hands back the object itself,
// which is not meant to be called through that interface.
inline constexpr GUID IID_IDirectInputJoyConfig8 = {
    0xEB0D7DFA, 0x1990, 0x4F27, {0xB4, 0xD6, 0xED, 0xF2, 0xEE, 0xC4, 0xA4, 0x4C}};

inline constexpr uint32_t DIRECTINPUT_VERSION = 0x0800;

// Device classes and types for EnumDevices.
inline constexpr uint32_t DI8DEVCLASS_ALL = 0;
inline constexpr uint32_t DI8DEVCLASS_DEVICE = 1;
inline constexpr uint32_t DI8DEVCLASS_POINTER = 2;
inline constexpr uint32_t DI8DEVCLASS_KEYBOARD = 3;
inline constexpr uint32_t DI8DEVCLASS_GAMECTRL = 4;
inline constexpr uint32_t DI8DEVTYPE_DEVICE = 0x11;
inline constexpr uint32_t DI8DEVTYPE_JOYSTICK = 0x14;
inline constexpr uint32_t DI8DEVTYPE_SUPPLEMENTAL = 0x1C;
inline constexpr uint32_t DI8DEVTYPEJOYSTICK_STANDARD = 2;

// EnumDevices flags.
inline constexpr uint32_t DIEDFL_ALLDEVICES = 0x00000000;
inline constexpr uint32_t DIEDFL_ATTACHEDONLY = 0x00000001;
inline constexpr uint32_t DIEDFL_FORCEFEEDBACK = 0x00000100;
inline constexpr uint32_t DIEDFL_INCLUDEALIASES = 0x00010000;
inline constexpr uint32_t DIEDFL_INCLUDEPHANTOMS = 0x00020000;
inline constexpr uint32_t DIEDFL_INCLUDEHIDDEN = 0x00040000;

// Enumeration callback answers.
inline constexpr int DIENUM_STOP = 0;
inline constexpr int DIENUM_CONTINUE = 1;

// SetCooperativeLevel flags.
inline constexpr uint32_t DISCL_EXCLUSIVE = 0x01;
inline constexpr uint32_t DISCL_NONEXCLUSIVE = 0x02;
inline constexpr uint32_t DISCL_FOREGROUND = 0x04;
inline constexpr uint32_t DISCL_BACKGROUND = 0x08;
inline constexpr uint32_t DISCL_NOWINKEY = 0x10;

// Data-format flags.
inline constexpr uint32_t DIDF_ABSAXIS = 0x01;
inline constexpr uint32_t DIDF_RELAXIS = 0x02;

struct DIDEVICEINSTANCEA {
  uint32_t dwSize;
  GUID guidInstance;  // this attached device, stable while it stays attached
  GUID guidProduct;
  uint32_t dwDevType;  // type in the low byte, subtype in the next
  char tszInstanceName[260];
  char tszProductName[260];
  GUID guidFFDriver;  // all zero: no force feedback
  uint16_t wUsagePage;
  uint16_t wUsage;
};
static_assert(sizeof(DIDEVICEINSTANCEA) == 580);

// The extended joystick state. Axes run 0..65535 over the device's travel,
// 0 for an axis the device does not have; a point-of-view hat reads hundredths
// of a degree clockwise from forward, 0xFFFFFFFF centred (or absent); a button
// reads 0x80 while pressed.
struct DIJOYSTATE2 {
  int32_t lX, lY, lZ, lRx, lRy, lRz;
  int32_t rglSlider[2];
  uint32_t rgdwPOV[4];
  uint8_t rgbButtons[128];
  int32_t lVX, lVY, lVZ, lVRx, lVRy, lVRz;  // velocities
  int32_t rglVSlider[2];
  int32_t lAX, lAY, lAZ, lARx, lARy, lARz;  // accelerations
  int32_t rglASlider[2];
  int32_t lFX, lFY, lFZ, lFRx, lFRy, lFRz;  // forces
  int32_t rglFSlider[2];
};
static_assert(sizeof(DIJOYSTATE2) == 272);
static_assert(offsetof(DIJOYSTATE2, rglSlider) == 24);
static_assert(offsetof(DIJOYSTATE2, rgdwPOV) == 32);
static_assert(offsetof(DIJOYSTATE2, rgbButtons) == 48);
static_assert(offsetof(DIJOYSTATE2, lVX) == 176);
static_assert(offsetof(DIJOYSTATE2, rglVSlider) == 200);
static_assert(offsetof(DIJOYSTATE2, lAX) == 208);
static_assert(offsetof(DIJOYSTATE2, rglASlider) == 232);
static_assert(offsetof(DIJOYSTATE2, lFX) == 240);
static_assert(offsetof(DIJOYSTATE2, rglFSlider) == 264);

inline constexpr uint8_t kButtonPressed = 0x80;
inline constexpr uint32_t kPovCentred = 0xFFFFFFFF;
inline constexpr int32_t kAxisMaximum = 65535;

// A data format. The stand-in carries no object list: it recognises the
// extended joystick format by its record size, data size and absolute axes.
struct DIDATAFORMAT {
  uint32_t dwSize;
  uint32_t dwObjSize;
  uint32_t dwFlags;
  uint32_t dwDataSize;
  uint32_t dwNumObjs;
  const void* rgodf;
};
extern const DIDATAFORMAT c_dfDIJoystick2;

using LPDIENUMDEVICESCALLBACKA = int (*)(const DIDEVICEINSTANCEA* instance, void* context);

class IDirectInputDevice8A {
 public:
  virtual uint32_t AddRef() = 0;
  // Frees the device with the last reference; gives the references left.
  virtual uint32_t Release() = 0;
  // Only while not acquired.
  virtual HRESULT SetDataFormat(const DIDATAFORMAT* format) = 0;
  // One of exclusive/non-exclusive and one of foreground/background; the
  // foreground and exclusive levels need a window. Recorded only: the
  // stand-in shares every device and is always in the foreground.
  virtual HRESULT SetCooperativeLevel(void* window, uint32_t flags) = 0;
  // Needs a data format; DIERR_UNPLUGGED once the device is gone.
  virtual HRESULT Acquire() = 0;
  virtual HRESULT Unacquire() = 0;
  // Brings the state up to date. A device that went away answers
  // DIERR_INPUTLOST once and is no longer acquired.
  virtual HRESULT Poll() = 0;
  // size must be the data format's data size (272).
  virtual HRESULT GetDeviceState(uint32_t size, void* data) = 0;

 protected:
  virtual ~IDirectInputDevice8A() = default;
};

class IDirectInput8A {
 public:
  virtual HRESULT QueryInterface(const GUID& id, void** object) = 0;
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;
  // Calls back once per attached game controller (class ALL or GAMECTRL, or
  // the joystick type), in the source's order, until the callback answers
  // DIENUM_STOP. The list is taken before the first call, so the callback
  // may create devices. Other classes list nothing: the stand-in offers no
  // keyboard or mouse.
  virtual HRESULT EnumDevices(uint32_t dev_type, LPDIENUMDEVICESCALLBACKA callback, void* context,
                              uint32_t flags) = 0;
  // *device is null on failure; DIERR_DEVICENOTREG for an instance that is
  // not attached (any more).
  virtual HRESULT CreateDevice(const GUID& instance, IDirectInputDevice8A** device, void* outer) = 0;

 protected:
  virtual ~IDirectInput8A() = default;
};

// version must be 0x800 and id the ANSI interface's; module is the caller's
// module handle and must not be null. *object is null on failure.
HRESULT DirectInput8Create(void* module, uint32_t version, const GUID& id, void** object, void* outer);

}  // namespace dinput

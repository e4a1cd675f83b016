#pragma once
// The host's camera plug-in kit as the module sees it: reference-counted
// interfaces identified by ids, each operation at its fixed position after
// query interface, add reference and release. The stand-in host implements
// them (simhost/CameraService); tests implement them with fakes.
#include <cstdint>

namespace camera {

using HRESULT = int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr bool Succeeded(HRESULT result) { return result >= 0; }

struct Guid {
  uint32_t data1;
  uint16_t data2;
  uint16_t data3;
  uint8_t data4[8];
  bool operator==(const Guid&) const = default;
};

inline constexpr Guid kIdUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr Guid kIdKitRoot = {0x4B31D75B, 0x44CA, 0x4AAA, {0x97, 0xF4, 0x30, 0xAC, 0xD2, 0x3F, 0x14, 0xE7}};
inline constexpr Guid kIdCameraService = {0x7B364C4D, 0x843A, 0x45AD, {0x91, 0x15, 0xBA, 0x1F, 0xA9, 0xEB, 0x7A, 0xF2}};
inline constexpr Guid kIdCameraSystem = {0x2E6EC391, 0x42C4, 0x4731, {0x91, 0x73, 0x11, 0xDC, 0xE1, 0x2E, 0x81, 0x81}};
inline constexpr Guid kIdCameraInfo = {0x1195E09E, 0xF75C, 0x4116, {0x8C, 0x7A, 0x4A, 0x34, 0x36, 0xE3, 0x8C, 0x79}};
inline constexpr Guid kIdCameraControl = {0xACA9524D, 0xD9C7, 0x4AD2, {0xAE, 0x8C, 0x33, 0x91, 0x33, 0x1D, 0x84, 0xC9}};
inline constexpr Guid kIdCameraCallback = {0xE40DC716, 0xCF16, 0x40B2, {0xA7, 0x47, 0xBE, 0x53, 0x24, 0xEB, 0xFB, 0x4E}};

struct IUnknown {
  virtual HRESULT QueryInterface(const Guid& id, void** out) = 0;
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;

 protected:
  ~IUnknown() = default;
};

struct IKitRoot : IUnknown {
  virtual HRESULT QueryService(const Guid& service, const Guid& id, void** out) = 0;  // 3
};

struct ICameraService : IUnknown {
  virtual HRESULT QueryCameraInterface(const Guid& id, void** out) = 0;  // 3
};

// One camera of the host's list.
struct ICameraInfo : IUnknown {
  virtual HRESULT GetAngles(float* a_deg, float* b_deg, float* c_deg) = 0;              // 9
  virtual HRESULT GetPosition(double* latitude_deg, double* longitude_deg, double* third) = 0;  // 10
  virtual HRESULT GetEyeOffset(float* x, float* y, float* z) = 0;                       // 11
  virtual const char* GetName() = 0;                                                    // 12, may be null
  virtual bool IsInsideView() = 0;                                                      // 13
  virtual bool IsActive() = 0;                                                          // 14
  virtual double GetDistance_m() = 0;                                                   // 18
};

struct ICameraControl : IUnknown {
  virtual HRESULT SelectView(const char* name) = 0;  // 3
  virtual HRESULT ResetView() = 0;                   // 15
  virtual HRESULT SetViewParameter(float value) = 0;  // 25
};

// What the module registers with a camera; the host calls OnCamera with the
// camera (which answers for the information and control interfaces).
struct ICameraCallback : IUnknown {
  virtual void OnCamera(IUnknown* camera) = 0;  // 3
};

struct ICameraSystem : IUnknown {
  virtual uint32_t GetCameraCount() = 0;                                       // 4
  virtual HRESULT ListCameras(ICameraInfo** cameras, uint32_t* count) = 0;     // 5: count in/out; refs added
  virtual HRESULT RegisterCallback(const char* name, ICameraCallback* callback) = 0;    // 7
  virtual HRESULT UnregisterCallback(const char* name, ICameraCallback* callback) = 0;  // 8
};

// The kit module's entry point: fills the kit root for its interface id.
using KitEntry = HRESULT (*)(const Guid& id, void** out);

}  // namespace camera

/*
 * Keeps a table of in-memory controllers behind one mutex and hands out streams that read from it.
 * The source and its streams share ownership of the table, so a stream still works after the
 * source is destroyed. The setters change a device's stored state, and the next Read on a stream
 * copies that state whole. Apart from this data path, FailCalls stores a result per kind of call
 * for InjectedResult to give back, while Observe does the counting that CallCount reports.
 */
#include "platform/input/FakeJoysticks.h"

#include <array>
#include <cstring>
#include <mutex>
#include <vector>

namespace dinput {

struct FakeJoystickSource::Shared {
  struct Device {
    std::string name;
    bool is_attached = true;
    DIJOYSTATE2 state = RestingJoystickState();
    int open_count = 0;
    std::array<int, kDirectInputCallCount> calls{};
  };

  mutable std::mutex mutex;
  std::vector<Device> devices;  // indexed by device number
  // Zero-filled, and zero is DI_OK, so no call fails until FailCalls stores a code.
  std::array<HRESULT, kDirectInputCallCount> failures{};
  std::array<int, kDirectInputCallCount> calls{};

  // Caller holds the mutex. Null for a number never given.
  Device* Find(int device) {
    // The pointer goes into the vector, and AddDevice may move its elements, so it must not be
    // kept once the mutex is released.
    return device >= 0 && device < static_cast<int>(devices.size()) ? &devices[static_cast<size_t>(device)] : nullptr;
  }
};

namespace {

// Data1 is the number plus one: device 0 gets 1 and device 2 gets 3. The other fields are the same
// for every fake.
GUID FakeInstance(int device) {
  return {static_cast<uint32_t>(device) + 1, 0xFA4E, 0x0001, {'f', 'a', 'k', 'e', 'j', 'o', 'y', 0}};
}

// The device number of a fake instance, or -1.
int FakeNumber(const GUID* instance, size_t device_count) {
  if (!instance) return -1;
  const int n = static_cast<int>(instance->Data1) - 1;
  // The whole GUID is compared, so a foreign one whose Data1 happens to be small is not taken for
  // a fake. A Data1 of 0 gives n = -1 and is rejected first.
  if (n < 0 || static_cast<size_t>(n) >= device_count || !(*instance == FakeInstance(n))) return -1;
  return n;
}

class FakeStream : public JoystickStream {
 public:
  FakeStream(std::shared_ptr<FakeJoystickSource::Shared> shared, int device)
      : shared_(std::move(shared)), device_(device) {}
  ~FakeStream() override {
    std::lock_guard lock(shared_->mutex);
    // Find cannot return null here: Open checked the number and devices are never erased. The lock
    // ends with this body, before shared_ is dropped, so the last owner never frees a locked
    // mutex.
    --shared_->Find(device_)->open_count;
  }

  bool Read(DIJOYSTATE2& state) override {
    std::lock_guard lock(shared_->mutex);
    const auto* device = shared_->Find(device_);
    if (!device->is_attached) return false;
    state = device->state;
    return true;
  }

 private:
  std::shared_ptr<FakeJoystickSource::Shared> shared_;
  int device_;
};

}  // namespace

FakeJoystickSource::FakeJoystickSource() : shared_(std::make_shared<Shared>()) {}
FakeJoystickSource::~FakeJoystickSource() = default;

int FakeJoystickSource::AddDevice(const std::string& name) {
  std::lock_guard lock(shared_->mutex);
  shared_->devices.push_back({});
  shared_->devices.back().name = name;
  return static_cast<int>(shared_->devices.size()) - 1;
}

void FakeJoystickSource::RemoveDevice(int device) {
  std::lock_guard lock(shared_->mutex);
  // Only flagged, not erased: numbers are vector indexes, and open streams and the counts still
  // refer to them.
  if (auto* d = shared_->Find(device)) d->is_attached = false;
}

void FakeJoystickSource::SetButton(int device, int button, bool is_pressed) {
  std::lock_guard lock(shared_->mutex);
  auto* d = shared_->Find(device);
  if (d && button >= 0 && button < static_cast<int>(sizeof d->state.rgbButtons))
    d->state.rgbButtons[button] = is_pressed ? kButtonPressed : 0;
}

void FakeJoystickSource::SetAxis(int device, StateAxis axis, int32_t value) {
  std::lock_guard lock(shared_->mutex);
  if (auto* d = shared_->Find(device)) AxisOf(d->state, axis) = value;
}

void FakeJoystickSource::SetPov(int device, int pov, uint32_t value) {
  std::lock_guard lock(shared_->mutex);
  auto* d = shared_->Find(device);
  if (d && pov >= 0 && pov < 4) d->state.rgdwPOV[pov] = value;
}

void FakeJoystickSource::SetState(int device, const DIJOYSTATE2& state) {
  std::lock_guard lock(shared_->mutex);
  if (auto* d = shared_->Find(device)) d->state = state;
}

GUID FakeJoystickSource::InstanceOf(int device) const { return FakeInstance(device); }

void FakeJoystickSource::FailCalls(DirectInputCall call, HRESULT result) {
  std::lock_guard lock(shared_->mutex);
  // A result that is not a failure is stored as DI_OK, so success codes cannot be injected.
  shared_->failures[static_cast<size_t>(call)] = Failed(result) ? result : DI_OK;
}

int FakeJoystickSource::CallCount(DirectInputCall call) const {
  std::lock_guard lock(shared_->mutex);
  return shared_->calls[static_cast<size_t>(call)];
}

int FakeJoystickSource::CallCount(DirectInputCall call, int device) const {
  std::lock_guard lock(shared_->mutex);
  const auto* d = shared_->Find(device);
  return d ? d->calls[static_cast<size_t>(call)] : 0;
}

int FakeJoystickSource::OpenCount(int device) const {
  std::lock_guard lock(shared_->mutex);
  const auto* d = shared_->Find(device);
  return d ? d->open_count : 0;
}

std::vector<JoystickInfo> FakeJoystickSource::Attached() {
  std::lock_guard lock(shared_->mutex);
  std::vector<JoystickInfo> attached;
  // Instances follow the device number, not the place in this list: with device 0 unplugged,
  // device 1 comes first and still has Data1 = 2.
  for (size_t n = 0; n < shared_->devices.size(); ++n)
    if (shared_->devices[n].is_attached)
      attached.push_back({FakeInstance(static_cast<int>(n)), {0xFA4E0001, 0, 0, {}}, shared_->devices[n].name});
  return attached;
}

std::unique_ptr<JoystickStream> FakeJoystickSource::Open(const GUID& instance) {
  std::lock_guard lock(shared_->mutex);
  const int n = FakeNumber(&instance, shared_->devices.size());
  if (n < 0 || !shared_->devices[static_cast<size_t>(n)].is_attached) return nullptr;
  // Balanced by the FakeStream destructor, so the count covers streams still alive, including
  // those of a device unplugged since.
  ++shared_->devices[static_cast<size_t>(n)].open_count;
  return std::make_unique<FakeStream>(shared_, n);
}

HRESULT FakeJoystickSource::InjectedResult(DirectInputCall call, const GUID*) {
  std::lock_guard lock(shared_->mutex);
  // Failures are set per kind of call, so the device makes no difference.
  return shared_->failures[static_cast<size_t>(call)];
}

void FakeJoystickSource::Observe(DirectInputCall call, const GUID* device, HRESULT) {
  std::lock_guard lock(shared_->mutex);
  ++shared_->calls[static_cast<size_t>(call)];
  // A null or unknown instance counts in the total only. An unplugged device is still recognised,
  // so calls on it keep counting.
  const int n = FakeNumber(device, shared_->devices.size());
  if (n >= 0) ++shared_->devices[static_cast<size_t>(n)].calls[static_cast<size_t>(call)];
}

}  // namespace dinput

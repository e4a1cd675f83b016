// The one file that talks to libevdev.
#include "platform/input/EventDevices.h"

#include <fcntl.h>
#include <libevdev/libevdev.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/input/EventDeviceLayout.h"

namespace dinput {
namespace {

// Owns the descriptor and the libevdev handle. Copying is off because two owners would free and
// close them twice.
struct OpenedDevice {
  int fd = -1;
  libevdev* device = nullptr;

  OpenedDevice() = default;
  OpenedDevice(const OpenedDevice&) = delete;
  OpenedDevice& operator=(const OpenedDevice&) = delete;
  ~OpenedDevice() {
    if (device) libevdev_free(device);
    // libevdev_free does not close the descriptor, so that is done here, after the handle that
    // uses it is gone.
    if (fd >= 0) close(fd);
  }
};

std::unique_ptr<OpenedDevice> OpenEventDevice(const std::string& path) {
  auto opened = std::make_unique<OpenedDevice>();
  // Non-blocking, so that Drain gets -EAGAIN from an empty queue instead of waiting for the next
  // event.
  opened->fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (opened->fd < 0) return nullptr;
  if (libevdev_new_from_fd(opened->fd, &opened->device) < 0) {
    // Leaves the destructor only the descriptor to close.
    opened->device = nullptr;
    return nullptr;
  }
  return opened;
}

// Keys below BTN_MISC are left out, as JoystickLayout gives them no button. An axis the device
// lacks has null info and is skipped.
EventDeviceCapabilities CapabilitiesOf(const libevdev* device) {
  EventDeviceCapabilities caps;
  if (libevdev_has_event_type(device, EV_KEY))
    for (unsigned code = BTN_MISC; code <= KEY_MAX; ++code)
      if (libevdev_has_event_code(device, EV_KEY, code)) caps.keys.push_back(static_cast<uint16_t>(code));
  if (libevdev_has_event_type(device, EV_ABS))
    for (unsigned code = 0; code <= ABS_MAX; ++code)
      if (const input_absinfo* info = libevdev_get_abs_info(device, code))
        caps.axes.push_back({static_cast<uint16_t>(code), info->minimum, info->maximum});
  return caps;
}

// The start value is a parameter so that one text can give two different hashes. Bytes are taken
// as unsigned, since sign extension would change the result for those above 0x7F.
uint64_t Fnv1a(const std::string& text, uint64_t hash) {
  for (unsigned char c : text) hash = (hash ^ c) * 0x100000001B3ull;
  return hash;
}

// Stable for as long as the same device sits at the same node; another device
// plugged into a freed node gets another instance.
GUID InstanceOf(const std::string& path, const libevdev* device) {
  // libevdev gives null for a physical location or unique id that is not set, and a std::string
  // must not be built from null.
  const auto text_of = [](const char* s) { return std::string(s ? s : ""); };
  // The path tells two identical controllers apart. The line breaks keep neighbouring fields from
  // running together, as "ab" + "c" and "a" + "bc" would.
  const std::string identity = path + '\n' + text_of(libevdev_get_name(device)) + '\n' +
                               text_of(libevdev_get_phys(device)) + '\n' + text_of(libevdev_get_uniq(device)) + '\n' +
                               std::to_string(libevdev_get_id_bustype(device)) + ':' +
                               std::to_string(libevdev_get_id_vendor(device)) + ':' +
                               std::to_string(libevdev_get_id_product(device));
  const uint64_t high = Fnv1a(identity, 0xCBF29CE484222325ull);
  // A second pass, started from a value derived from the first, supplies the other 64 bits of the
  // GUID.
  const uint64_t low = Fnv1a(identity, high ^ 0x9E3779B97F4A7C15ull);
  GUID guid{};
  // A high half of 0x1122334455667788 becomes 0x11223344, 0x5566 and 0x7788. The shifts give the
  // same field values on any byte order.
  guid.Data1 = static_cast<uint32_t>(high >> 32);
  guid.Data2 = static_cast<uint16_t>(high >> 16);
  guid.Data3 = static_cast<uint16_t>(high);
  for (int i = 0; i < 8; ++i) guid.Data4[i] = static_cast<uint8_t>(low >> (56 - 8 * i));
  return guid;
}

// Vendor and product ids, and "evdev" marking where they came from.
GUID ProductOf(const libevdev* device) {
  GUID guid{};
  // Product 0x1234 and vendor 0xABCD give 0x1234ABCD. The vendor is narrowed to 16 bits so that it
  // cannot reach into the product's half.
  guid.Data1 = (static_cast<uint32_t>(libevdev_get_id_product(device)) << 16) |
               static_cast<uint16_t>(libevdev_get_id_vendor(device));
  // Five letters, two written zeros and the literal's own terminator make the eight bytes.
  std::memcpy(guid.Data4, "evdev\0\0", 8);
  return guid;
}

class EventDeviceStream : public JoystickStream {
 public:
  EventDeviceStream(std::unique_ptr<OpenedDevice> opened, const EventDeviceCapabilities& caps)
      : opened_(std::move(opened)), layout_(caps) {}

  bool Read(DIJOYSTATE2& state) override {
    // A loss is final: later reads fail without touching the device, and the caller's state is not
    // written.
    if (is_lost_ || !Drain()) {
      is_lost_ = true;
      return false;
    }
    libevdev* device = opened_->device;
    // These are the values libevdev stored while draining, so all parts of the state come from the
    // same moment.
    state = layout_.State([device](uint16_t type, uint16_t code) { return libevdev_get_event_value(device, type, code); });
    return true;
  }

 private:
  // Takes what the kernel queued; libevdev keeps the resulting values. After
  // dropped events libevdev re-reads the device and hands out the differences,
  // which are taken the same way.
  bool Drain() {
    // A bound, so that a device reporting faster than we read cannot hold the
    // pass; the rest is taken next time.
    constexpr int kMaxEventsPerRead = 4096;
    unsigned flags = LIBEVDEV_READ_FLAG_NORMAL;
    for (int n = 0; n < kMaxEventsPerRead; ++n) {
      input_event event;
      const int rc = libevdev_next_event(opened_->device, flags, &event);
      // The event itself is not needed, as libevdev has already stored its value.
      if (rc == LIBEVDEV_READ_STATUS_SUCCESS) continue;
      if (rc == LIBEVDEV_READ_STATUS_SYNC) {
        // Sync mode lasts until its differences run out with -EAGAIN. Reading then returns to
        // normal mode, where a further -EAGAIN means the queue is empty.
        flags = LIBEVDEV_READ_FLAG_SYNC;
        continue;
      }
      if (rc == -EAGAIN) {
        if (flags == LIBEVDEV_READ_FLAG_NORMAL) return true;
        flags = LIBEVDEV_READ_FLAG_NORMAL;
        continue;
      }
      return false;  // -ENODEV once unplugged, or a read error
    }
    return true;
  }

  std::unique_ptr<OpenedDevice> opened_;
  JoystickLayout layout_;
  bool is_lost_ = false;
};

// Accepts "event" followed by digits alone; "event", "mouse0" and "event1x" give no number.
std::optional<unsigned> EventNumber(const std::string& name) {
  constexpr std::string_view kPrefix = "event";
  if (name.size() <= kPrefix.size() || name.compare(0, kPrefix.size(), kPrefix) != 0) return std::nullopt;
  unsigned n = 0;
  for (size_t i = kPrefix.size(); i < name.size(); ++i) {
    // Testing n before it grows keeps it from overflowing: 100000 may still take a digit, reaching
    // at most 1000009, and any digit after that is refused.
    if (name[i] < '0' || name[i] > '9' || n > 100000) return std::nullopt;
    n = n * 10 + static_cast<unsigned>(name[i] - '0');
  }
  return n;
}

// Keeps no device list: each call scans the folder again, so devices that come and go are noticed
// without notifications.
class EventDeviceSource : public JoystickSource {
 public:
  explicit EventDeviceSource(std::string folder) : folder_(std::move(folder)) {}

  std::vector<JoystickInfo> Attached() override {
    std::vector<JoystickInfo> found;
    for (const std::string& path : Nodes()) {
      const std::unique_ptr<OpenedDevice> opened = OpenEventDevice(path);
      // The device is closed again at the end of each turn, so listing holds none open.
      if (!opened || !IsGameController(CapabilitiesOf(opened->device))) continue;
      const char* name = libevdev_get_name(opened->device);
      found.push_back({InstanceOf(path, opened->device), ProductOf(opened->device), name ? name : ""});
    }
    return found;
  }

  std::unique_ptr<JoystickStream> Open(const GUID& instance) override {
    for (const std::string& path : Nodes()) {
      std::unique_ptr<OpenedDevice> opened = OpenEventDevice(path);
      // The instance is worked out anew from what sits at the node now, so one obtained earlier
      // stops matching once its device is replaced or moves to another node.
      if (!opened || !(InstanceOf(path, opened->device) == instance)) continue;
      const EventDeviceCapabilities caps = CapabilitiesOf(opened->device);
      if (!IsGameController(caps)) return nullptr;
      return std::make_unique<EventDeviceStream>(std::move(opened), caps);
    }
    return nullptr;
  }

 private:
  std::vector<std::string> Nodes() const {
    std::vector<std::pair<unsigned, std::string>> nodes;
    std::error_code error;
    // The error-code forms do not throw. A missing folder gives an empty list, and an error midway
    // keeps the nodes found so far.
    for (std::filesystem::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error))
      if (const std::optional<unsigned> n = EventNumber(it->path().filename().string()))
        nodes.emplace_back(*n, it->path().string());
    // Sorts by number, so event2 comes before event10; sorting by path would put event10 first.
    std::sort(nodes.begin(), nodes.end());
    std::vector<std::string> paths;
    for (auto& node : nodes) paths.push_back(std::move(node.second));
    return paths;
  }

  std::string folder_;
};

}  // namespace

std::shared_ptr<JoystickSource> MakeEventDeviceSource(const std::string& folder) {
  return std::make_shared<EventDeviceSource>(folder);
}

}  // namespace dinput

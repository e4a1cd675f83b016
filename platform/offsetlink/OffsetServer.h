#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

// The offset server: the other end of the offset link, in process. It keeps a
// 64 KB area of numbered offsets and serves the link's messages. It is absent
// until the stand-in host (or a test) starts it, as the add-on it stands in
// for may be missing; the link then finds no server window.
//
// Area bytes are whatever the writers put there: the server gives no offset a
// meaning. Multi-byte values are little-endian.
namespace offsetlink {

// The window class the link looks for.
inline constexpr const char* kOffsetServerWindowClass = "UIPCMAIN";
inline constexpr uint32_t kOffsetAreaSize = 0x10000;
inline constexpr uint32_t kDefaultSimulatorVersion = 1;

// (Re)starts the server with an empty area, no served requests and messages
// served again.
void StartOffsetServer(uint32_t simulator_version = kDefaultSimulatorVersion);
// The area stays readable after a stop.
void StopOffsetServer();
bool IsOffsetServerRunning();
// A window of that class exists: the server runs and the name is its class.
bool OffsetServerWindowExists(const char* window_class);

// While set, every message is turned away, the first one at open included.
void RefuseOffsetMessages(bool is_refusing);

// Direct access to the area, for the host and tests: false (nothing copied)
// for a range not wholly inside it.
bool ReadOffsetArea(uint32_t offset, void* bytes, uint32_t size);
bool WriteOffsetArea(uint32_t offset, const void* bytes, uint32_t size);
template <class T>
T OffsetAreaValue(uint32_t offset) {
  T value{};
  ReadOffsetArea(offset, &value, sizeof value);
  return value;
}
template <class T>
bool SetOffsetAreaValue(uint32_t offset, const T& value) {
  return WriteOffsetArea(offset, &value, sizeof value);
}

// Messages served since the start, the first one at open included.
uint32_t OffsetMessageCount();
struct OffsetRequestRecord {
  uint32_t message;  // 1 for the first message served
  bool is_write;
  uint32_t offset;
  uint32_t size;
};
// The most recent requests served (at most kOffsetRequestLogSize), oldest first.
inline constexpr size_t kOffsetRequestLogSize = 4096;
std::vector<OffsetRequestRecord> ServedOffsetRequests();

// The link's side: serves one message in place (writes into the area, area
// bytes into the reads). False, with nothing applied, when the server is not
// running, refuses, or the message is malformed.
bool ServeOffsetMessage(uint8_t* message, uint32_t size);

// What the stand-in host, which loads the module at run time, looks up to
// switch the server on and to see and feed the area.
struct OffsetServerPort {
  uint32_t version;
  void (*start)(uint32_t simulator_version);
  void (*stop)();
  bool (*read_area)(uint32_t offset, void* bytes, uint32_t size);
  bool (*write_area)(uint32_t offset, const void* bytes, uint32_t size);
  uint32_t (*message_count)();
};
inline constexpr uint32_t kOffsetServerPortVersion = 1;
inline constexpr const char* kOffsetServerPortSymbol = "kvz27_OffsetServerPort";
using OffsetServerPortEntry = const OffsetServerPort* (*)();

}  // namespace offsetlink

extern "C" const offsetlink::OffsetServerPort* kvz27_OffsetServerPort();

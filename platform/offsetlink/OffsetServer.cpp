/*
 * Holds the offset area, the served version and a log of requests, and applies client messages to
 * them. ServeOffsetMessage validates a message completely, then walks it again to carry out each
 * request, putting answers into the message's own bytes. ReadOffsetArea and WriteOffsetArea reach
 * the same area directly, without being counted or logged. The table at the end offers part of
 * these functions through one exported C function.
 */
#include "platform/offsetlink/OffsetServer.h"

#include <array>
#include <deque>
#include <mutex>

#include "platform/offsetlink/OffsetLink.h"
#include "platform/offsetlink/OffsetMessage.h"

namespace offsetlink {
namespace {

// The host's thread serves messages while tests or the host's scenario feed
// the area, so everything is under one lock.
std::mutex g_mutex;
bool g_is_running = false;
// Set while messages are to fail although the window still exists, so a client opening a link gets
// kOffsetLinkMessageFailed, not kOffsetLinkNoServer.
bool g_is_refusing = false;
uint32_t g_simulator_version = kDefaultSimulatorVersion;
std::array<uint8_t, kOffsetAreaSize> g_area{};
uint32_t g_message_count = 0;
std::deque<OffsetRequestRecord> g_requests;

bool InsideArea(uint32_t offset, uint32_t size) {
  // The first test keeps the subtraction from wrapping. An offset equal to the area size passes
  // only with size 0.
  return offset <= kOffsetAreaSize && size <= kOffsetAreaSize - offset;
}

// Checks the whole message before any of it is applied, so a malformed one
// leaves the area as it was.
bool IsWellFormed(const uint8_t* message, uint32_t size) {
  uint32_t at = 0;
  while (true) {
    // at never passes size, because each step forward is checked against what is left, so this
    // subtraction cannot wrap.
    if (size - at < sizeof(uint32_t)) return false;
    const uint32_t kind = message::Word(message + at);
    if (kind == message::kEnd) return true;
    if (size - at < kOffsetRequestHeaderSize) return false;
    const uint32_t offset = message::Word(message + at + 4);
    const uint32_t bytes = message::Word(message + at + 8);
    at += kOffsetRequestHeaderSize;
    // For a 20-byte message with one 4-byte request, at is 12 here and 8 bytes are left. The
    // request passes, at becomes 16, and the last 4 bytes hold the end word.
    if (bytes > size - at) return false;
    if (kind == message::kHello) {
      // Exactly one word is required because serving a hello writes the version over these bytes.
      if (offset != 0 || bytes != sizeof(uint32_t)) return false;
    } else if (kind != message::kRead && kind != message::kWrite) {
      return false;
    } else if (bytes == 0 || !InsideArea(offset, bytes)) {
      return false;
    }
    at += bytes;
  }
}

void Log(bool is_write, uint32_t offset, uint32_t size) {
  // At the limit the oldest record makes way, so the log holds the latest requests only.
  if (g_requests.size() == kOffsetRequestLogSize) g_requests.pop_front();
  g_requests.push_back({g_message_count, is_write, offset, size});
}

}  // namespace

void StartOffsetServer(uint32_t simulator_version) {
  std::lock_guard lock(g_mutex);
  g_is_running = true;
  g_is_refusing = false;
  g_simulator_version = simulator_version;
  g_area.fill(0);
  g_message_count = 0;
  g_requests.clear();
}

void StopOffsetServer() {
  std::lock_guard lock(g_mutex);
  // The area, message count and log are left as they are and can still be read; the next
  // StartOffsetServer resets them.
  g_is_running = false;
}

bool IsOffsetServerRunning() {
  std::lock_guard lock(g_mutex);
  return g_is_running;
}

bool OffsetServerWindowExists(const char* window_class) {
  std::lock_guard lock(g_mutex);
  return g_is_running && window_class && std::strcmp(window_class, kOffsetServerWindowClass) == 0;
}

void RefuseOffsetMessages(bool is_refusing) {
  std::lock_guard lock(g_mutex);
  g_is_refusing = is_refusing;
}

bool ReadOffsetArea(uint32_t offset, void* bytes, uint32_t size) {
  if (!InsideArea(offset, size) || (size > 0 && !bytes)) return false;
  std::lock_guard lock(g_mutex);
  // Size 0 is allowed with a null pointer, which must not be passed to memcpy even for no bytes.
  if (size > 0) std::memcpy(bytes, g_area.data() + offset, size);
  return true;
}

bool WriteOffsetArea(uint32_t offset, const void* bytes, uint32_t size) {
  if (!InsideArea(offset, size) || (size > 0 && !bytes)) return false;
  std::lock_guard lock(g_mutex);
  if (size > 0) std::memcpy(g_area.data() + offset, bytes, size);
  return true;
}

uint32_t OffsetMessageCount() {
  std::lock_guard lock(g_mutex);
  return g_message_count;
}

std::vector<OffsetRequestRecord> ServedOffsetRequests() {
  std::lock_guard lock(g_mutex);
  return {g_requests.begin(), g_requests.end()};
}

bool ServeOffsetMessage(uint8_t* bytes, uint32_t size) {
  // Held for the whole message, so other threads see all of its writes or none. The mutex is not
  // recursive: code below must not call the public functions that lock it.
  std::lock_guard lock(g_mutex);
  if (!g_is_running || g_is_refusing || !bytes || !IsWellFormed(bytes, size)) return false;
  // Raised before the requests are logged, so records of the first message carry 1. A hello counts
  // as a message but leaves no record; a refused message does neither.
  ++g_message_count;
  // No bounds are tested in this loop; it relies on IsWellFormed having found the end word and
  // checked every size and offset.
  for (uint32_t at = 0; message::Word(bytes + at) != message::kEnd;) {
    const uint32_t kind = message::Word(bytes + at);
    const uint32_t offset = message::Word(bytes + at + 4);
    const uint32_t count = message::Word(bytes + at + 8);
    uint8_t* data = bytes + at + kOffsetRequestHeaderSize;
    if (kind == message::kHello) {
      // Any requested version is answered with the served one; deciding whether they match is left
      // to the client.
      message::PutWord(data, g_simulator_version);
    } else if (kind == message::kWrite) {
      std::memcpy(g_area.data() + offset, data, count);
      Log(true, offset, count);
    } else {
      std::memcpy(data, g_area.data() + offset, count);
      Log(false, offset, count);
    }
    // A 2-byte write followed by a 2-byte read moves at from 0 to 14 to 28. Headers may thus be
    // unaligned, which Word copes with by copying bytes.
    at += kOffsetRequestHeaderSize + count;
  }
  return true;
}

namespace {

void PortStart(uint32_t simulator_version) { StartOffsetServer(simulator_version); }
void PortStop() { StopOffsetServer(); }
bool PortRead(uint32_t offset, void* bytes, uint32_t size) { return ReadOffsetArea(offset, bytes, size); }
bool PortWrite(uint32_t offset, const void* bytes, uint32_t size) { return WriteOffsetArea(offset, bytes, size); }
uint32_t PortMessageCount() { return OffsetMessageCount(); }

// Filled by position, so the entries must stay in the order of the struct's fields.
const OffsetServerPort kPort = {kOffsetServerPortVersion, PortStart, PortStop, PortRead, PortWrite, PortMessageCount};

}  // namespace

}  // namespace offsetlink

// C linkage keeps the name unmangled and default visibility keeps it exported, so it can be looked
// up by name at run time. The table is static and must not be freed by the caller.
extern "C" __attribute__((visibility("default"))) const offsetlink::OffsetServerPort* kvz27_OffsetServerPort() {
  return &offsetlink::kPort;
}

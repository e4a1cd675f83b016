// The write list: the module's values that go to the host through SimConnect
// data definitions, each sent only when its bytes changed.
#include <atomic>
#include <cstring>

#include "host/connector/FSXConnector.h"
#include "platform/simconnect/SimConnect.h"

namespace {

constexpr uint32_t kFirstWriteDefine = 5;

}  // namespace

uint16_t WriteValueSum(const void* bytes, size_t size) {
  const auto* b = static_cast<const uint8_t*>(bytes);
  if (size == 0) return 0;
  if (size < 2) return b[0];
  uint32_t s = 0;
  for (size_t i = 0; i + 1 < size; ++i) s = (s + b[i] + 32u * b[i + 1]) & 0xFFFFu;
  return static_cast<uint16_t>(s);
}

void FSXConnector::SendWriteList() {
  const bool connected = IsConnected();
  uint32_t define_id = kFirstWriteDefine;
  for (SimVarBinding& entry : write_list_) {
    const uint32_t define = define_id++;
    bool enabled = connected;
    // An enable byte may be a handshake byte another thread writes (the
    // reposition state): read it atomically.
    if (entry.enable) {
      const uint8_t enable = std::atomic_ref<uint8_t>(const_cast<uint8_t&>(*entry.enable)).load();
      enabled = enabled && ((enable != 0) != (entry.invert == 1));
    }
    if (!enabled) continue;

    const size_t size = static_cast<size_t>(entry.size);
    const auto* bytes = static_cast<const uint8_t*>(entry.target);
    // The sum alone would miss a change that keeps it (0x20 0x00 -> 0x00 0x01):
    // the bytes as last sent decide, and the first value always goes out.
    const bool changed = entry.lastSentBytes.size() != size || std::memcmp(entry.lastSentBytes.data(), bytes, size) != 0;
    if (!changed) continue;
    const simconnect::HRESULT result = simconnect::SimConnect_SetDataOnSimObject(handle_, define, simconnect::kObjectIdUser, 0,
                                                                     0, static_cast<uint32_t>(size), bytes);
    // A refused write is tried again on the next pass.
    if (!simconnect::Succeeded(result)) continue;
    entry.lastSentBytes.assign(bytes, bytes + size);
    entry.lastSentSum = WriteValueSum(bytes, size);
  }
}

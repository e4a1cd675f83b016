/*
 * Drives the offset server inside a loaded module through its table of function pointers; port_ is
 * non-null from a successful Start() to Stop(), and reads without it give 0.
 */
#include "simhost/OffsetLinkHost.h"

#include <dlfcn.h>

namespace simhost {

bool OffsetLinkHost::Start(void* module) {
  if (!module) return false;
  // dlsym gives null when the symbol is absent, which the other Start() turns into false.
  return Start(reinterpret_cast<offsetlink::OffsetServerPortEntry>(dlsym(module, offsetlink::kOffsetServerPortSymbol)));
}

bool OffsetLinkHost::Start(offsetlink::OffsetServerPortEntry entry) {
  const offsetlink::OffsetServerPort* port = entry ? entry() : nullptr;
  if (!port || port->version != offsetlink::kOffsetServerPortVersion || !port->start) return false;
  port_ = port;
  port_->start(offsetlink::kDefaultSimulatorVersion);
  return true;
}

void OffsetLinkHost::Stop() {
  if (port_ && port_->stop) port_->stop();
  // With port_ cleared, a second Stop() does nothing.
  port_ = nullptr;
}

uint32_t OffsetLinkHost::MessageCount() const { return port_ && port_->message_count ? port_->message_count() : 0; }

double OffsetLinkHost::ReadDouble(uint32_t offset) const {
  double value = 0.0;
  // Zeroed again in case a refused read had already written part of value.
  if (port_ && port_->read_area && !port_->read_area(offset, &value, sizeof value)) value = 0.0;
  return value;
}

uint8_t OffsetLinkHost::ReadByte(uint32_t offset) const {
  uint8_t value = 0;
  if (port_ && port_->read_area && !port_->read_area(offset, &value, sizeof value)) value = 0;
  return value;
}

bool OffsetLinkHost::WriteByte(uint32_t offset, uint8_t value) {
  return port_ && port_->write_area && port_->write_area(offset, &value, sizeof value);
}

}  // namespace simhost

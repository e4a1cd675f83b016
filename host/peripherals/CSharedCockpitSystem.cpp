#include "host/peripherals/CSharedCockpitSystem.h"

#include <cstdio>
#include <cstring>

#include "blocks/StatesSystemData.h"

namespace {

// Decimal digits at the start of a part, kept to 32 bits; the caller takes
// the low bytes it stores, as a byte or port field would.
uint32_t DecimalPrefix(const char* begin, const char* end) {
  uint32_t value = 0;
  for (const char* p = begin; p < end && *p >= '0' && *p <= '9'; ++p)
    value = value * 10u + static_cast<uint32_t>(*p - '0');
  return value;
}

}  // namespace

IPv4Endpoint::IPv4Endpoint(uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint16_t port)
    : port_network{static_cast<uint8_t>(port >> 8), static_cast<uint8_t>(port & 0xFF)}, address{a, b, c, d} {}

IPv4Endpoint IPv4Endpoint::Parse(const char* text) {
  uint32_t parts[5] = {};
  if (text) {
    const char* begin = text;
    for (int part = 0; part < 5; ++part) {
      const char* end = begin;
      while (*end && *end != '.' && *end != ':') ++end;
      parts[part] = DecimalPrefix(begin, end);
      if (!*end) break;
      begin = end + 1;
    }
  }
  return IPv4Endpoint(static_cast<uint8_t>(parts[0]), static_cast<uint8_t>(parts[1]), static_cast<uint8_t>(parts[2]),
                      static_cast<uint8_t>(parts[3]), static_cast<uint16_t>(parts[4]));
}

uint16_t IPv4Endpoint::Port() const { return static_cast<uint16_t>(port_network[0] << 8 | port_network[1]); }

std::string IPv4Endpoint::Format() const {
  char text[24];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u:%u", address[0], address[1], address[2], address[3], Port());
  return text;
}

CSharedCockpitSystem::CSharedCockpitSystem(CProp* registry) : BlockSystem(registry, 8) {
  if (block_) {
    const SettingsTable* settings = GetSettings(registry);
    const int32_t allowed = settings ? settings->GetRounded("UDP_CONNECTOR_0", "UDP_BROADCAST_ALLOWED", 0.0) : 0;
    block_->broadcastNotAllowed = allowed == 0 ? 1 : 0;
    // The last two bytes of the master power record start at 255.
    auto* power = reinterpret_cast<uint8_t*>(&block_->SCPower);
    power[sizeof block_->SCPower - 2] = 255;
    power[sizeof block_->SCPower - 1] = 255;
  }
  constructed = 1;
}

void CSharedCockpitSystem::Update() {
  if (!block_) return;
  // No peer link: whatever the panel set since the last pass is undone, so
  // the role readers see the seat as stand-alone from here on.
  block_->connected = 0;
  block_->FCSStatus = 0;
  block_->ENGStatus = 0;
  block_->otherSideFCSStatusTransmit = 0;
  if (block_->broadcastNotAllowed == 1) block_->linkQuality = kFullLinkQuality;
}

#pragma once
#include <cstdint>
#include <string>

#include "blocks/SharedCockpitSystemData.h"
#include "framework/BlockSystem.h"

#pragma pack(push, 1)
// The endpoint a peer link would use, laid out as the first eight bytes of an
// IPv4 socket address: family, port in network byte order, address bytes in
// the order written. No link exists in this build, so nothing uses it yet.
struct IPv4Endpoint {
  static constexpr uint16_t kFamilyIPv4 = 2;

  uint16_t family = kFamilyIPv4;
  uint8_t port_network[2] = {};  // high byte first
  uint8_t address[4] = {};

  IPv4Endpoint() = default;
  IPv4Endpoint(uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint16_t port);
  // "a.b.c.d:port". The text is cut at every '.' and ':' into at most five
  // parts (a sixth is never begun); each part is read as a decimal number, a
  // missing one as 0.
  static IPv4Endpoint Parse(const char* text);
  uint16_t Port() const;
  std::string Format() const;
};
#pragma pack(pop)
static_assert(sizeof(IPv4Endpoint) == 8);

// Owns the shared-cockpit roles. This build has no link to another seat, so
// every pass puts the seat back into the stand-alone role: not connected,
// both roles 0, whatever the panel selected since the last pass. Normal
// worker thread, every eighth pass.
class CSharedCockpitSystem
    : public BlockSystem<SharedCockpitSystemData, GetSharedCockpitSystemData, ReleaseSharedCockpitSystemData> {
 public:
  static constexpr uint8_t kRoleMaster = 'M';
  static constexpr uint8_t kRoleSlave = 'S';
  static constexpr uint8_t kFullLinkQuality = 5;

  explicit CSharedCockpitSystem(CProp* registry);
  void Update() override;
};

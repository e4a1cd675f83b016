#pragma once
#include <cstdint>

#include "platform/offsetlink/OffsetServer.h"

// The host side of the offset link: with --offset-link the stand-in host
// switches on the module's offset server (the stand-in for the add-on's
// "UIPCMAIN" window) before the module starts, so the module's open finds it.
// Without it the server stays absent, as on a host without the add-on.
namespace simhost {

class OffsetLinkHost {
 public:
  // Looks the server's port up in the loaded module and starts the server.
  // False when the module offers no port of this version.
  bool Start(void* module);
  // The same with the port's entry already looked up (tests).
  bool Start(offsetlink::OffsetServerPortEntry entry);
  void Stop();
  bool IsRunning() const { return port_ != nullptr; }

  // Messages the server served; 0 while not running.
  uint32_t MessageCount() const;
  // A double of the area, as the host's gauges would read it; 0 while not running.
  double ReadDouble(uint32_t offset) const;
  uint8_t ReadByte(uint32_t offset) const;
  // Sets a byte of the area, as the add-on's other clients would.
  bool WriteByte(uint32_t offset, uint8_t value);

 private:
  const offsetlink::OffsetServerPort* port_ = nullptr;
};

}  // namespace simhost

#pragma once
// Loading the camera kit's module. On the host's platform this is a library
// the host may or may not ship; here a host offers its kit through the
// module's camera port, and without an offer no module is found, exactly as
// when the library is missing.
#include <cstdint>

#include "platform/camera/CameraKit.h"

namespace camera {

struct KitModule;  // opaque handle of a loaded kit module

// The module by file name ("pdk.dll"; letter case ignored); null when no host
// offers one of that name.
const KitModule* LoadKitModule(const char* name);
// An export by name or by ordinal; null when the module does not have it.
KitEntry FindKitExport(const KitModule* module, const char* name);
KitEntry FindKitOrdinal(const KitModule* module, uint32_t ordinal);

// The host's side: the module name and its exports (null: not exported).
// A second offer replaces the first; withdrawing leaves no module.
void OfferKitModule(const char* name, const char* entry_name, KitEntry by_name, KitEntry by_ordinal2);
void WithdrawKitModule();

// The module's exported port through which a host reaches the functions above.
struct CameraPort {
  uint32_t version;
  void (*offer)(const char* name, const char* entry_name, KitEntry by_name, KitEntry by_ordinal2);
  void (*withdraw)();
};
inline constexpr uint32_t kCameraPortVersion = 1;
inline constexpr const char* kCameraPortSymbol = "kvz27_CameraPort";
using CameraPortEntry = const CameraPort* (*)();

}  // namespace camera

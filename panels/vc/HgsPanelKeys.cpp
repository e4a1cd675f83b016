#include "panels/vc/HgsPanelKeys.h"

#include <atomic>

#include "blocks/HGSSystemData.h"
#include "framework/ModuleContext.h"
#include "panels/vc/ClickHandlers.h"

namespace {
constexpr int kCentreConsoleAftRow = 12;
}  // namespace

void PressHGSPanelKey(uint32_t flags, uint8_t code) {
  if (!IsClick(flags)) return;
  HGSSystemData* hgs = ModuleBlocks().HGS_;
  if (!hgs) return;
  // The HGS computer reads and clears the byte on its own thread.
  std::atomic_ref<uint8_t>(hgs->HUDControls.keyCode).store(code, std::memory_order_relaxed);
  RequestClickSound(kMicroSingleClickSound, kCentreConsoleAftRow);
}

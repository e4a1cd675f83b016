#include "panels/vc/HgsPanelKeys.h"

#include "blocks/HGSSystemData.h"
#include "framework/AtomicBytes.h"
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
  AtomicStore(hgs->HUDControls.keyCode, code);
  RequestClickSound(kMicroSingleClickSound, kCentreConsoleAftRow);
}

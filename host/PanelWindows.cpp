/*
 * Forwards panel window requests and token look-ups to the host's service table, and holds the
 * module-wide window and ambient light values. Each wrapper gets its function through Service,
 * which fetches the table anew on every call. With no table or an empty slot, the window calls
 * return false and the token look-up leaves its record alone.
 */
#include "host/PanelWindows.h"

#include "host/ModuleState.h"
#include "platform/gauge/PanelServices.h"

int32_t PendingPanelWindow = 0;
uint8_t WindowVisibleFlags[4] = {};
uint16_t AmbientLightColour = 0x7FFF;
uint16_t AmbientLightRefresh = 0;

namespace {

template <class Fn>
Fn Service(int slot) {
  gauge::PanelServiceTable* table = HostPanelServiceTable();
  return table ? reinterpret_cast<Fn>(table->slots[slot]) : nullptr;
}

}  // namespace

bool IsHostPanelWindowVisible(int32_t window_ident) {
  auto fn = Service<gauge::IsPanelWindowVisibleFn>(gauge::kIsPanelWindowVisible);
  return fn && fn(static_cast<uint32_t>(window_ident));
}

bool ShowHostPanelWindow(int32_t window_ident) {
  auto fn = Service<gauge::ShowPanelWindowFn>(gauge::kShowPanelWindow);
  return fn && fn(static_cast<uint32_t>(window_ident));
}

bool ToggleHostPanelWindow(int32_t window_ident) {
  auto fn = Service<gauge::TogglePanelWindowFn>(gauge::kTogglePanelWindow);
  return fn && fn(static_cast<uint32_t>(window_ident));
}

void LookupHostTokenVariable(gauge::TokenVariable* record) {
  if (auto fn = Service<gauge::LookupTokenVariableFn>(gauge::kLookupTokenVariable)) fn(record);
}

// These values repeat the initialisers above, so a change to one must be made in both.
void ResetPanelWindowValues() {
  PendingPanelWindow = 0;
  for (uint8_t& flag : WindowVisibleFlags) flag = 0;
  AmbientLightColour = 0x7FFF;
  AmbientLightRefresh = 0;
}

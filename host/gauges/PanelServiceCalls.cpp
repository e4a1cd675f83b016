#include "host/gauges/PanelServiceCalls.h"

#include <atomic>

#include "framework/ModuleContext.h"
#include "platform/gauge/PanelServices.h"

namespace {

std::atomic<gauge::PanelServiceTable*> g_override{nullptr};

template <class Fn>
Fn Service(int slot) {
  gauge::PanelServiceTable* table = g_override.load();
  if (!table) table = HostPanelServiceTable();
  if (!table) return nullptr;
  return reinterpret_cast<Fn>(table->slots[slot]);
}

}  // namespace

void SetPanelServiceTableOverride(gauge::PanelServiceTable* table) { g_override.store(table); }

bool TriggerHostKeyEvent(uint32_t event_id, int32_t parameter) {
  auto fn = Service<gauge::TriggerKeyEventFn>(gauge::kTriggerKeyEvent);
  return fn ? fn(event_id, parameter) : false;
}

int32_t RegisterHostNamedVariable(const char* name) {
  auto fn = Service<gauge::RegisterNamedVariableFn>(gauge::kRegisterNamedVariable);
  return fn ? fn(name) : -1;
}

void SetHostNamedVariable(int32_t id, double value) {
  auto fn = Service<gauge::SetNamedVariableValueFn>(gauge::kSetNamedVariableValue);
  if (fn && id >= 0) fn(id, value);
}

double ReadHostToken(int32_t token_id) {
  auto fn = Service<gauge::LookupTokenVariableFn>(gauge::kLookupTokenVariable);
  if (!fn) return 0.0;
  gauge::TokenVariable record{token_id, 0, 0, 0.0, 0.0};
  fn(&record);
  return record.value;
}

double GetHostNamedVariable(int32_t id) {
  auto fn = Service<gauge::GetNamedVariableValueFn>(gauge::kGetNamedVariableValue);
  return fn && id >= 0 ? fn(id) : 0.0;
}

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

#include "framework/ModuleContext.h"

#include <atomic>

#include "framework/TickState.h"

namespace {

ModuleBlockPointers g_blocks{};
std::atomic<const ModuleContext*> g_context{nullptr};
std::atomic<bool> g_started{false};
std::atomic<gauge::PanelServiceTable* const*> g_service_slot{nullptr};

}  // namespace

ModuleBlockPointers& ModuleBlocks() { return g_blocks; }

const ModuleContext* CurrentModuleContext() { return g_context.load(); }
void PublishModuleContext(const ModuleContext* context) { g_context.store(context); }

uint32_t ModuleTickCount() {
  const ModuleContext* context = g_context.load();
  return context && context->tick ? static_cast<uint32_t>(context->tick->TickCount()) : 0u;
}

bool IsModuleStarted() { return g_started.load(); }
void SetModuleStarted(bool started) { g_started.store(started); }

gauge::PanelServiceTable* HostPanelServiceTable() {
  gauge::PanelServiceTable* const* slot = g_service_slot.load();
  return slot ? *slot : nullptr;
}
void SetHostPanelServiceSlot(gauge::PanelServiceTable* const* slot) { g_service_slot.store(slot); }

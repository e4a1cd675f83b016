#include "fdm/CFDESystem.h"

#include <atomic>
#include <cstring>

#include "framework/CProp.h"

namespace {
std::atomic<CFDESystem*> g_fde{nullptr};
}

CFDESystem::CFDESystem(CProp* registry) : BlockSystem(registry, 0) {
  g_fde = this;
  registry->addObject("SAVESTATE FDE SYSTEM", reinterpret_cast<void*>(&CFDESystem::SaveState));
  registry->addObject("LOADSTATE FDE SYSTEM", reinterpret_cast<void*>(&CFDESystem::LoadState));
  constructed = 1;
}

CFDESystem::~CFDESystem() {
  registry_->removeObject("SAVESTATE FDE SYSTEM");
  registry_->removeObject("LOADSTATE FDE SYSTEM");
  g_fde = nullptr;
}

void CFDESystem::Update() {}

uint16_t CFDESystem::SaveState(void* buffer, uint32_t capacity, CProp*) {
  CFDESystem* self = g_fde.load();
  if (!self || !buffer || capacity < kSavedStateBytes) return 0;
  std::memcpy(buffer, self->saved_state_.data(), kSavedStateBytes);
  return kSavedStateBytes;
}

uint16_t CFDESystem::LoadState(void* buffer, uint32_t, CProp*) {
  CFDESystem* self = g_fde.load();
  if (!buffer || !self) return kSavedStateBytes;
  std::memcpy(self->saved_state_.data(), buffer, kSavedStateBytes);
  // The restored engines and gear take effect through a reposition.
  if (self->block_) std::atomic_ref<uint8_t>(self->block_->commendReposition).store(1);
  return kSavedStateBytes;
}

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "fms/CFMSSystem.h"

// A loaded situation brings back both units' chunks byte for byte, but the
// path they belong to is rebuilt from the restored plan: the chunks are
// thrown away and a rebuild is asked for. The load runs on the low-priority
// thread while the FMS pass runs on the normal one, and a unit's steps hold
// chunks while they run, so the callback only raises a request; the next
// pass clears the chunks before any step of that pass looks at them.

namespace {

struct ReloadTarget {
  const FMCSystemData* block;
  std::atomic<uint8_t>* pending;
};

std::mutex& TargetsMutex() {
  static std::mutex m;
  return m;
}

std::vector<ReloadTarget>& Targets() {
  static std::vector<ReloadTarget> targets;
  return targets;
}

void ResetUnitPath(FMCNavType& nav) {
  nav.FMCPathChunksCount = 0;
  nav.load_flag = 1;
  nav.FMCToChunk = -1;
  std::memset(nav.FMCPathChunks, 0, sizeof nav.FMCPathChunks);
}

}  // namespace

void CFMSSystem::EnrolStateReload() {
  if (!block_) return;
  std::lock_guard lock(TargetsMutex());
  Targets().push_back({block_, &stateReloadPending});
}

void CFMSSystem::WithdrawStateReload() {
  std::lock_guard lock(TargetsMutex());
  std::erase_if(Targets(), [this](const ReloadTarget& t) { return t.pending == &stateReloadPending; });
}

uint16_t CFMSSystem::LoadState(void*, uint32_t, CProp* registry) {
  if (!registry) return 0;
  FMCSystemData* block = GetFMCSystemData(registry);
  if (!block) return 0;
  {
    std::lock_guard lock(TargetsMutex());
    for (const ReloadTarget& t : Targets()) {
      if (t.block == block) {
        t.pending->store(1);
        return 0;
      }
    }
  }
  // No FMS runs on this block: nothing can hold a chunk, so reset at once.
  for (FMCUnitType& unit : block->FMC) ResetUnitPath(unit.nav);
  return 0;
}

void CFMSSystem::ApplyStateReload() {
  if (!block_ || stateReloadPending.exchange(0) == 0) return;
  for (FMCUnitType& unit : block_->FMC) ResetUnitPath(unit.nav);
}

/*
 * Creates the navigation data block on first request, offers one byte of it to the variable
 * exchange, and releases it again.
 */
#include "blocks/NavDataSystemData.h"

#include "framework/CProp.h"

NavDataSystemData* GetNavDataSystemData(CProp* registry) {
  if (auto* existing = registry->get<NavDataSystemData>(kNavDataBlockKey)) return existing;
  // Zeroing leaves InRange_data_stable at 0, so readers skip the in-range lists until that byte is
  // set.
  auto* d = AllocateZeroedBlock<NavDataSystemData>(kNavDataBlockKey);
  if (!d) return nullptr;

  // Only the stable byte travels; the 16 KB of station data stay local.
  IcpTableBuilder b;
  ICP_ADD(b, d->InRange_data_stable, 32, 0x0780, "NavData_->InRange_data_stable", "unsigned char");
  b.Install(d->header, 0x9400);

  RegisterBlock(registry, kNavDataBlockKey, d, kNavDataIcpKey, &d->header);
  return d;
}

void ReleaseNavDataSystemData(CProp* registry) {
  auto* d = registry->get<NavDataSystemData>(kNavDataBlockKey);
  if (!d) return;
  ReleaseBlock(registry, kNavDataBlockKey, d, kNavDataIcpKey, &d->header);
}

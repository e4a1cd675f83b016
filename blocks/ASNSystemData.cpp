/*
 * Creates, publishes and frees the block that carries weather-engine data, with a descriptor table
 * holding a single entry, data_avail.
 */
#include "blocks/ASNSystemData.h"

#include "framework/CProp.h"

ASNSystemData* GetASNSystemData(CProp* registry) {
  if (auto* existing = registry->get<ASNSystemData>(kASNBlockKey)) return existing;
  // Zeroing starts data_avail at 0, meaning no radar picture yet.
  auto* d = AllocateZeroedBlock<ASNSystemData>(kASNBlockKey);
  if (!d) return nullptr;

  IcpTableBuilder b;
  ICP_ADD(b, d->data_avail, 64, 0x8400, "ASN_->data_avail", "unsigned char");
  b.Install(d->header, 0xFFFE);

  RegisterBlock(registry, kASNBlockKey, d, kASNIcpKey, &d->header);
  return d;
}

void ReleaseASNSystemData(CProp* registry) {
  auto* d = registry->get<ASNSystemData>(kASNBlockKey);
  if (!d) return;
  ReleaseBlock(registry, kASNBlockKey, d, kASNIcpKey, &d->header);
}

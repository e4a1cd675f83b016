/*
 * Creates, reuses and frees the TCAS block through its registry key. Its exchange table describes
 * the display list with its count, the vision-plane lists, and the mode, test and scenario inputs.
 */
#include "blocks/TCASSystemData.h"

#include "framework/CProp.h"

TCASSystemData* GetTCASSystemData(CProp* registry) {
  if (auto* existing = registry->get<TCASSystemData>(kTCASBlockKey)) return existing;
  auto* d = AllocateZeroedBlock<TCASSystemData>(kTCASBlockKey);
  if (!d) return nullptr;

  // The display list is described as two halves of 15 symbols, each named
  // after its first element.
  constexpr size_t kHalfList = TCASSystemData::kDisplayList / 2;
  IcpTableBuilder b;
  ICP_ADD(b, d->tcasACForNDCount, 64, 0x0003, "TCAS_->tcasACForNDCount", "unsigned char");
  // ICP_ADD enters one whole object, so half an array needs Add with its size in bytes. With 30
  // symbols this entry covers 0 to 14 and the next one 15 to 29.
  b.Add(&d->tcasACForND[0], kHalfList * sizeof(TCASAircraftForNDType), 64, 0x0003, "TCAS_->tcasACForND [0]",
        "struct TCASAircraftForNDType");
  // The [15] in the name is fixed text and has to follow kHalfList if kDisplayList changes.
  b.Add(&d->tcasACForND[kHalfList], kHalfList * sizeof(TCASAircraftForNDType), 64, 0x0003, "TCAS_->tcasACForND [15]",
        "struct TCASAircraftForNDType");
  ICP_ADD(b, d->tcasVisionPlaneCount, 64, 0x0001, "TCAS_->tcasVisionPlaneCount", "unsigned char");
  ICP_ADD(b, d->tcasVisionPlaneIndex, 4, 0x0000, "TCAS_->tcasVisionPlaneIndex", "unsigned long [30]");
  ICP_ADD(b, d->tcasVisionPlaneIndex_DistSq, 4, 0x0000, "TCAS_->tcasVisionPlaneIndex_DistSq", "float [30]");
  ICP_ADD(b, d->TCAS_test_active, 32, 0x0001, "TCAS_->TCAS_test_active", "unsigned char");
  // 0x0801 includes the shared-cockpit bit 0x0800, which no other entry of this table has.
  ICP_ADD(b, d->TCAS_mode, 64, 0x0801, "TCAS_->TCAS_mode", "unsigned char");
  ICP_ADD(b, d->TCASScenarioInput, 64, 0x0002, "TCAS_->TCASScenarioInput", "unsigned char");
  ICP_ADD(b, d->tcasVSColors, 16, 0x0001, "TCAS_->tcasVSColors", "unsigned char [20]");
  b.Install(d->header, 0xF400);

  // No defaults: the TCAS system writes its own at construction.
  RegisterBlock(registry, kTCASBlockKey, d, kTCASIcpKey, &d->header);
  return d;
}

void ReleaseTCASSystemData(CProp* registry) {
  auto* d = registry->get<TCASSystemData>(kTCASBlockKey);
  // Without a block there is no header whose address could be passed on.
  if (!d) return;
  ReleaseBlock(registry, kTCASBlockKey, d, kTCASIcpKey, &d->header);
}

/*
 * Creates the shared-cockpit mailbox on the first request, hands out the same block afterwards and
 * frees it on release. A new block starts zeroed; its fields are entered in an exchange table, the
 * table is installed in the block's own header, and block and header are then registered under two
 * keys. Seat-local fields such as FCSStatus, connected and broadcastNotAllowed get no table entry.
 */
#include "blocks/SharedCockpitSystemData.h"

#include "framework/CProp.h"

SharedCockpitSystemData* GetSharedCockpitSystemData(CProp* registry) {
  if (auto* existing = registry->get<SharedCockpitSystemData>(kSharedCockpitBlockKey)) return existing;
  auto* d = AllocateZeroedBlock<SharedCockpitSystemData>(kSharedCockpitBlockKey);
  // Nothing has been registered yet, so a later call tries the allocation again.
  if (!d) return nullptr;

  // Every variable carries the shared-cockpit group bit 0x0800 and stays out
  // of situation files (0x0400); the CDU key queues form their own group.
  IcpTableBuilder b;
  ICP_ADD(b, d->otherSideFCSStatusTransmit, 8, 0x0C80, "SharedCockpit_->otherSideFCSStatusTransmit",
          "unsigned char");
  ICP_ADD(b, d->otherSideENGStatusTransmit, 8, 0x0C80, "SharedCockpit_->otherSideENGStatusTransmit",
          "unsigned char");
  ICP_ADD(b, d->SCPosition, 1, 0x0C81, "SharedCockpit_->SCPosition", "struct StateSystemSCPositionType");
  ICP_ADD(b, d->SCPositionhash_, 1, 0x0C81, "SharedCockpit_->SCPositionhash_", "unsigned short");
  ICP_ADD(b, d->SCSecondary, 4, 0x0C82, "SharedCockpit_->SCSecondary", "struct StateSystemSCSecondaryType");
  ICP_ADD(b, d->SCCBdata, 4, 0x0C81, "SharedCockpit_->SCCBdata", "struct SCCBDataType");
  ICP_ADD(b, d->SCFCS, 4, 0x0C83, "SharedCockpit_->SCFCS", "struct StateSystemSCFCSMasterType");
  ICP_ADD(b, d->SCSlave, 4, 0x0C80, "SharedCockpit_->SCSlave", "struct StateSystemSCFCSSlaveType");
  ICP_ADD(b, d->SCPower, 8, 0x0C81, "SharedCockpit_->SCPower", "struct StateSystemMasterPowerType");
  ICP_ADD(b, d->FCSmasterQualityTimeStamp, 1, 0x0C80, "SharedCockpit_->FCSmasterQualityTimeStamp",
          "unsigned int");
  ICP_ADD(b, d->FCSmasterQualityTimeStampReturn, 1, 0x0C80, "SharedCockpit_->FCSmasterQualityTimeStampReturn",
          "unsigned int");
  ICP_ADD(b, d->FCSslaveQualityTimeStamp, 1, 0x0C80, "SharedCockpit_->FCSslaveQualityTimeStamp", "unsigned int");
  ICP_ADD(b, d->FCSslaveQualityTimeStampReturn, 1, 0x0C80, "SharedCockpit_->FCSslaveQualityTimeStampReturn",
          "unsigned int");
  ICP_ADD(b, d->masterEnv, 32, 0x0C83, "SharedCockpit_->masterEnv",
          "struct StateSystemSCFCSMasterEnvironmentType");
  ICP_ADD(b, d->doorStatus, 32, 0x0C80, "SharedCockpit_->doorStatus", "unsigned char");
  // 0x2C00 is 0x2000 + 0x0800 + 0x0400: the queues keep both bits named above, and 0x2000 is what
  // sets them apart from the other entries.
  ICP_ADD(b, d->fmsQueue[0], 2, 0x2C00, "SharedCockpit_->fmsQueue [0]", "struct fmsQueueDataType");
  ICP_ADD(b, d->fmsQueue[1], 2, 0x2C02, "SharedCockpit_->fmsQueue [1]", "struct fmsQueueDataType");
  ICP_ADD(b, d->xml_vars_data, 32, 0x0C83, "SharedCockpit_->xml_vars_data", "unsigned char [23]");
  b.Install(d->header, 0x2400);

  // Registered last, so that a lookup by key finds a block whose header is already filled in.
  RegisterBlock(registry, kSharedCockpitBlockKey, d, kSharedCockpitIcpKey, &d->header);
  return d;
}

void ReleaseSharedCockpitSystemData(CProp* registry) {
  auto* d = registry->get<SharedCockpitSystemData>(kSharedCockpitBlockKey);
  // Makes a release without a block, or a second one, do nothing.
  if (!d) return;
  ReleaseBlock(registry, kSharedCockpitBlockKey, d, kSharedCockpitIcpKey, &d->header);
}

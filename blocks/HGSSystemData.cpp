/*
 * Creates, describes and releases the head-up display block that is shared through the registry
 * under kHGSBlockKey. GetHGSSystemData builds the block and its exchange table once and hands the
 * same pointer to later callers. ReleaseHGSSystemData ends the life of both, so callers must drop
 * their pointers first.
 */
#include "blocks/HGSSystemData.h"

#include "framework/CProp.h"

HGSSystemData* GetHGSSystemData(CProp* registry) {
  // Finding the block here skips the setup below, so values already written to it are kept.
  if (auto* existing = registry->get<HGSSystemData>(kHGSBlockKey)) return existing;
  auto* d = AllocateZeroedBlock<HGSSystemData>(kHGSBlockKey);
  if (!d) return nullptr;

  // The alias only shortens the field expressions; the text names below still spell out the full
  // path from HGS_.
  HUDOutputType& out = d->HUDOutput;
  IcpTableBuilder b;
  ICP_ADD(b, d->HUDControls, 64, 0x0100, "HGS_->HUDControls", "struct HUDControlsType");
  // This entry spans the whole 100-byte output record, so the single out fields entered below are
  // covered twice, once here and once on their own.
  ICP_ADD(b, out, 64, 0x0102, "HGS_->HUDOutput", "struct HUDOutputType");
  ICP_ADD(b, out.HUDActiveMode, 8, 0x0810, "HGS_->HUDOutput.HUDActiveMode", "unsigned char");
  ICP_ADD(b, out.HUDStandbyMode, 8, 0x0810, "HGS_->HUDOutput.HUDStandbyMode", "unsigned char");
  ICP_ADD(b, out.HUDFlightRegime, 8, 0x0810, "HGS_->HUDOutput.HUDFlightRegime", "unsigned char");
  ICP_ADD(b, out.RWYAttDegrees, 32, 0x0800, "HGS_->HUDOutput.RWYAttDegrees", "float");
  ICP_ADD(b, out.RWYLength, 32, 0x0801, "HGS_->HUDOutput.RWYLength", "unsigned short");
  ICP_ADD(b, out.RWYElevation, 32, 0x0802, "HGS_->HUDOutput.RWYElevation", "int");
  ICP_ADD(b, out.editingMode, 16, 0x0803, "HGS_->HUDOutput.editingMode", "unsigned char");
  ICP_ADD(b, out.editLine, 16, 0x0803, "HGS_->HUDOutput.editLine", "unsigned char");
  ICP_ADD(b, out.rwyLineElevationMode, 16, 0x0803, "HGS_->HUDOutput.rwyLineElevationMode", "unsigned char");
  ICP_ADD(b, out.forceElevationIndication, 32, 0x0803, "HGS_->HUDOutput.forceElevationIndication",
          "unsigned char");
  ICP_ADD(b, out.testMode, 4, 0x0880, "HGS_->HUDOutput.testMode", "unsigned short");
  ICP_ADD(b, out.HUDCATIIIActive, 64, 0x0002, "HGS_->HUDOutput.HUDCATIIIActive", "unsigned char");
  // From here on the entries are fields of the block itself, which lie behind the output and
  // control records.
  ICP_ADD(b, d->failure_AIIIFailExt, 64, 0x1003, "HGS_->failure_AIIIFailExt", "unsigned char");
  ICP_ADD(b, d->sc_FD_x, 8, 0x0C80, "HGS_->sc_FD_x", "float");
  ICP_ADD(b, d->sc_FD_y, 8, 0x0C81, "HGS_->sc_FD_y", "float");
  ICP_ADD(b, d->sc_flareCmdDev, 8, 0x0C82, "HGS_->sc_flareCmdDev", "float");
  b.Install(d->header, 0x6A00);

  // No defaults: the HGS computer writes its own at construction.
  RegisterBlock(registry, kHGSBlockKey, d, kHGSIcpKey, &d->header);
  return d;
}

void ReleaseHGSSystemData(CProp* registry) {
  auto* d = registry->get<HGSSystemData>(kHGSBlockKey);
  // A release without a block is a no-op.
  if (!d) return;
  ReleaseBlock(registry, kHGSBlockKey, d, kHGSIcpKey, &d->header);
}

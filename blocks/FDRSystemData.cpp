/*
 * Finds or builds one recorder and emergency-locator block, describes seven of its fields in an
 * exchange table, and later releases both. The registry entry under kFDRBlockKey is the only link
 * between the two functions.
 */
#include "blocks/FDRSystemData.h"

#include "framework/CProp.h"

FDRSystemData* GetFDRSystemData(CProp* registry) {
  if (auto* existing = registry->get<FDRSystemData>(kFDRBlockKey)) return existing;
  // Zero fill means the locator switch starts at 0, ARM.
  auto* d = AllocateZeroedBlock<FDRSystemData>(kFDRBlockKey);
  if (!d) return nullptr;

  IcpTableBuilder b;
  ICP_ADD(b, d->CL_FDR, 64, 0x0000, "FDR_->CL_FDR", "unsigned char");
  ICP_ADD(b, d->CVR_status_led, 4, 0x0011, "FDR_->CVR_status_led", "unsigned char");
  ICP_ADD(b, d->CVR_erase_button_pressed, 64, 0x000A, "FDR_->CVR_erase_button_pressed", "unsigned char");
  ICP_ADD(b, d->CVR_test_button_pressed, 64, 0x000B, "FDR_->CVR_test_button_pressed", "unsigned char");
  ICP_ADD(b, d->FDR_test_button_pressed, 64, 0x000A, "FDR_->FDR_test_button_pressed", "unsigned char");
  ICP_ADD(b, d->ELT_switch, 64, 0x0009, "FDR_->ELT_switch", "unsigned char");
  ICP_ADD(b, d->ELT_test_indicator, 4, 0x0011, "FDR_->ELT_test_indicator", "unsigned char");
  b.Install(d->header, 0x6800);

  // Registered last, so a block found by a later call already has its table installed.
  RegisterBlock(registry, kFDRBlockKey, d, kFDRIcpKey, &d->header);
  return d;
}

void ReleaseFDRSystemData(CProp* registry) {
  auto* d = registry->get<FDRSystemData>(kFDRBlockKey);
  if (!d) return;
  ReleaseBlock(registry, kFDRBlockKey, d, kFDRIcpKey, &d->header);
}

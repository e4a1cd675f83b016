/*
 * Creates, on first request, the block that the weather radar shares through the registry, and
 * hands the same block to later callers. While creating it, the code lists part of the block's
 * fields in an ICP table whose header lies inside the block itself, then registers block and table
 * under separate names. Release looks the block up by name again, so its caller needs no pointer
 * to it.
 */
#include "blocks/WXRSystemData.h"

#include "framework/CProp.h"

WXRSystemData* GetWXRSystemData(CProp* registry) {
  // An existing block is returned before anything is built, so the table is installed once per
  // block and values already written survive.
  if (auto* existing = registry->get<WXRSystemData>(kWXRBlockKey)) return existing;
  // Zero already has a meaning here: wxr_mode is off and the empty obs_request_ident asks for
  // nothing. For tilt_cntrl it does not mean level, which is 0x8000.
  auto* d = AllocateZeroedBlock<WXRSystemData>(kWXRBlockKey);
  if (!d) return nullptr;

  IcpTableBuilder b;
  ICP_ADD(b, d->controls.mode_cntrl, 8, 0x0008, "WXR_->controls.mode_cntrl", "unsigned char");
  ICP_ADD(b, d->controls.map_mode_cntrl, 8, 0x0009, "WXR_->controls.map_mode_cntrl", "unsigned char");
  ICP_ADD(b, d->controls.stab_off_cntr, 8, 0x000A, "WXR_->controls.stab_off_cntr", "unsigned char");
  ICP_ADD(b, d->controls.tilt_cntrl, 4, 0x000B, "WXR_->controls.tilt_cntrl", "unsigned short");
  ICP_ADD(b, d->controls.gain_cntrl, 4, 0x0008, "WXR_->controls.gain_cntrl", "unsigned short");
  ICP_ADD(b, d->wxr_mode, 16, 0x0000, "WXR_->wxr_mode", "unsigned char");
  ICP_ADD(b, d->WXA_requested, 16, 0x0001, "WXR_->WXA_requested", "unsigned char");
  ICP_ADD(b, d->WXR_submode, 16, 0x0002, "WXR_->WXR_submode", "unsigned char");
  // The same byte a second time, at another rate and phase.
  ICP_ADD(b, d->WXA_requested, 8, 0x0003, "WXR_->WXA_requested", "unsigned char");
  ICP_ADD(b, d->ant_fail, 8, 0x1000, "WXR_->ant_fail", "unsigned char");
  ICP_ADD(b, d->ant_pos_dgr, 4, 0x0001, "WXR_->ant_pos_dgr", "double");
  ICP_ADD(b, d->ant_motor_dir, 4, 0x0002, "WXR_->ant_motor_dir", "unsigned char");
  ICP_ADD(b, d->ant_tilt_dgr, 8, 0x0003, "WXR_->ant_tilt_dgr", "double");
  ICP_ADD(b, d->ant_gain, 16, 0x0000, "WXR_->ant_gain", "double");
  ICP_ADD(b, d->ant_stab_on, 16, 0x0001, "WXR_->ant_stab_on", "unsigned char");
  ICP_ADD(b, d->TGT_ind, 16, 0x0002, "WXR_->TGT_ind", "unsigned char");
  ICP_ADD(b, d->DISPLAY_OFF_ind[0], 16, 0x0003, "WXR_->DISPLAY_OFF_ind [0]", "unsigned char");
  ICP_ADD(b, d->DISPLAY_OFF_ind[1], 16, 0x0000, "WXR_->DISPLAY_OFF_ind [1]", "unsigned char");
  // This builder's failure line carries no value.
  b.Install(d->header, 0xF600, "CWXRSystemERROR: Not Enough Memory for ICP", false);

  // No defaults: the radar writes its own at construction.
  RegisterBlock(registry, kWXRBlockKey, d, kWXRIcpKey, &d->header);
  return d;
}

void ReleaseWXRSystemData(CProp* registry) {
  auto* d = registry->get<WXRSystemData>(kWXRBlockKey);
  // With no block registered there is nothing to free, and the call ends here.
  if (!d) return;
  ReleaseBlock(registry, kWXRBlockKey, d, kWXRIcpKey, &d->header);
}

/*
 * Hands out a block of autopilot state shared through the registry. The first request allocates
 * it, lists selected members in a descriptor table and publishes block and table under two keys;
 * later requests get the same pointer. The table is collected in a local builder and installed
 * into the block's own header before anything is published. Release takes back both registrations
 * and frees the block, so pointers obtained earlier must not be used after it.
 */
#include "blocks/AFCSSystemData.h"

#include "framework/CProp.h"

// Returns null when the allocation fails; nothing has been registered then, so a later call tries
// again. An existing block comes back untouched: neither its values nor its table are rebuilt.
AFCSSystemData* GetAFCSSystemData(CProp* registry) {
  if (auto* existing = registry->get<AFCSSystemData>(kAFCSBlockKey)) return existing;
  // Zero is a meaningful state here: no button held, autopilot off, FGM 1 as master. It also
  // leaves FGM[1].index at 0, and the FD commands at 0 rather than the 20 that takes the bars out
  // of view, until the AFCS system has written its values.
  auto* d = AllocateZeroedBlock<AFCSSystemData>(kAFCSBlockKey);
  if (!d) return nullptr;

  AFCSOutputsType& out = d->outputs;
  AFCSInputsType& in = d->inputs;
  FGMType& fgm1 = d->FGM[0];
  FGMType& fgm2 = d->FGM[1];
  IcpTableBuilder b;
  ICP_ADD(b, in.mode_button, 2, 0x0088, "AFCS_->inputs.mode_button", "unsigned char");
  ICP_ADD(b, in.GA_button, 2, 0x008B, "AFCS_->inputs.GA_button", "unsigned char");
  ICP_ADD(b, in.AP_disengage, 2, 0x000B, "AFCS_->inputs.AP_disengage", "unsigned char");
  ICP_ADD(b, in.TCS_button, 8, 0x000A, "AFCS_->inputs.TCS_button", "unsigned char");
  ICP_ADD(b, out.AP_engaged, 4, 0x0092, "AFCS_->outputs.AP_engaged", "unsigned char");
  ICP_ADD(b, out.YD_engaged, 4, 0x0091, "AFCS_->outputs.YD_engaged", "unsigned char");
  ICP_ADD(b, out.HSISEL_side_indicator, 8, 0x0013, "AFCS_->outputs.HSISEL_side_indicator", "unsigned char");
  ICP_ADD(b, out.AP_diseng_indicator, 1, 0x0013, "AFCS_->outputs.AP_diseng_indicator", "unsigned char");
  // Whole structures are entered as well as some of their members, so entries overlap: outputs
  // starts at byte 0 of the block, and so does AP_engaged inside it.
  ICP_ADD(b, out, 32, 0x0000, "AFCS_->outputs", "struct AFCSOutputsType");
  ICP_ADD(b, in, 32, 0x0002, "AFCS_->inputs", "struct AFCSInputsType");
  ICP_ADD(b, fgm1, 16, 0x0000, "AFCS_->FGM[0]", "struct FGMType");
  ICP_ADD(b, fgm2, 16, 0x0001, "AFCS_->FGM[1]", "struct FGMType");
  ICP_ADD(b, out.AP_engaged_left_lt, 2, 0x0010, "AFCS_->outputs.AP_engaged_left_lt", "unsigned char");
  ICP_ADD(b, out.AP_engaged_right_lt, 2, 0x0011, "AFCS_->outputs.AP_engaged_right_lt", "unsigned char");
  ICP_ADD(b, out.YD_engaged_left_lt, 2, 0x0012, "AFCS_->outputs.YD_engaged_left_lt", "unsigned char");
  ICP_ADD(b, out.YD_engaged_right_lt, 2, 0x0013, "AFCS_->outputs.YD_engaged_right_lt", "unsigned char");
  ICP_ADD(b, out.HSI_left_lt, 2, 0x0010, "AFCS_->outputs.HSI_left_lt", "unsigned char");
  ICP_ADD(b, out.HSI_right_lt, 2, 0x0011, "AFCS_->outputs.HSI_right_lt", "unsigned char");
  ICP_ADD(b, fgm1.ias_to_maintain, 2, 0x0202, "AFCS_->FGM[0].ias_to_maintain", "int");
  ICP_ADD(b, fgm2.ias_to_maintain, 2, 0x0203, "AFCS_->FGM[1].ias_to_maintain", "int");
  ICP_ADD(b, fgm1.current_vertcmd_pitch_dgr, 2, 0x0202, "AFCS_->FGM[0].current_vertcmd_pitch_dgr", "double");
  ICP_ADD(b, fgm2.current_vertcmd_pitch_dgr, 2, 0x0203, "AFCS_->FGM[1].current_vertcmd_pitch_dgr", "double");
  ICP_ADD(b, fgm1.current_latcmd_bank_dgr, 2, 0x0202, "AFCS_->FGM[0].current_latcmd_bank_dgr", "double");
  ICP_ADD(b, fgm2.current_latcmd_bank_dgr, 2, 0x0203, "AFCS_->FGM[1].current_latcmd_bank_dgr", "double");
  ICP_ADD(b, fgm1.current_vertcmd_vspeed, 2, 0x0202, "AFCS_->FGM[0].current_vertcmd_vspeed", "int");
  ICP_ADD(b, fgm2.current_vertcmd_vspeed, 2, 0x0202, "AFCS_->FGM[1].current_vertcmd_vspeed", "int");
  ICP_ADD(b, d->autopitchDisconnect, 16, 0x0600, "AFCS_->autopitchDisconnect", "unsigned char");
  ICP_ADD(b, d->pitchChannelFSIDisconnect, 16, 0x0600, "AFCS_->pitchChannelFSIDisconnect", "unsigned char");
  ICP_ADD(b, d->rollChannelFSIDisconnect, 16, 0x0600, "AFCS_->rollChannelFSIDisconnect", "unsigned char");
  ICP_ADD(b, fgm1.current_lat_mode, 16, 0x0200, "AFCS_->FGM[0].current_lat_mode", "unsigned char");
  ICP_ADD(b, fgm2.current_lat_mode, 16, 0x0201, "AFCS_->FGM[1].current_lat_mode", "unsigned char");
  ICP_ADD(b, d->QTG_AP_limits_force_OFF, 32, 0x0202, "AFCS_->QTG_AP_limits_force_OFF", "unsigned char");
  ICP_ADD(b, d->QTG_YD_force_OFF, 32, 0x0203, "AFCS_->QTG_YD_force_OFF", "unsigned char");
  ICP_ADD(b, d->failure, 64, 0x1000, "AFCS_->failure", "unsigned short");
  ICP_ADD(b, fgm1.failed, 64, 0x0202, "AFCS_->FGM[0].failed", "unsigned char");
  ICP_ADD(b, fgm2.failed, 64, 0x0203, "AFCS_->FGM[1].failed", "unsigned char");
  // These three lie behind the header in the block, at bytes 315, 324 and 320 in the order listed,
  // so table order is not memory order.
  ICP_ADD(b, d->sc_pitchwheel_data, 8, 0x0C80, "AFCS_->sc_pitchwheel_data", "float");
  ICP_ADD(b, d->sc_FD_lat_data, 8, 0x0C81, "AFCS_->sc_FD_lat_data", "float");
  ICP_ADD(b, d->sc_FD_vert_data, 8, 0x0C82, "AFCS_->sc_FD_vert_data", "float");
  // Excluded from the exchange from the start.
  ICP_ADD(b, fgm1.current_vert_mode, 64, 0x8C80, "AFCS_->FGM[0].current_vert_mode", "unsigned char");
  ICP_ADD(b, fgm2.current_vert_mode, 64, 0x8C80, "AFCS_->FGM[1].current_vert_mode", "unsigned char");
  ICP_ADD(b, fgm1.ALTSEL_armed, 64, 0x0782, "AFCS_->FGM[0].ALTSEL_armed", "unsigned char");
  ICP_ADD(b, fgm2.ALTSEL_armed, 64, 0x0782, "AFCS_->FGM[1].ALTSEL_armed", "unsigned char");
  ICP_ADD(b, out.FGMMaster, 64, 0x0802, "AFCS_->outputs.FGMMaster", "unsigned char");
  // Must follow the last ICP_ADD: the builder is local, and the header is what gets registered and
  // later released.
  b.Install(d->header, 0xB800);

  // No defaults: the AFCS system writes its own at construction.
  RegisterBlock(registry, kAFCSBlockKey, d, kAFCSIcpKey, &d->header);
  return d;
}

void ReleaseAFCSSystemData(CProp* registry) {
  // Null when the block was never created or is already gone, which makes a repeated release do
  // nothing.
  auto* d = registry->get<AFCSSystemData>(kAFCSBlockKey);
  if (!d) return;
  ReleaseBlock(registry, kAFCSBlockKey, d, kAFCSIcpKey, &d->header);
}

/*
 * Creates, publishes and releases the EGPWS block that a registry holds under kEGPWSBlockKey. The
 * first Get call allocates a zeroed block, describes selected fields in an ICP table and registers
 * the block with its header; later calls find that block and return it unchanged. Release looks
 * the block up by the same key, so the caller passes no pointer. The table entries refer to fields
 * inside the block, which ties the table's life to the block's.
 */
#include "blocks/EGPWSSystemData.h"

#include "framework/CProp.h"

EGPWSSystemData* GetEGPWSSystemData(CProp* registry) {
  if (auto* existing = registry->get<EGPWSSystemData>(kEGPWSBlockKey)) return existing;
  auto* d = AllocateZeroedBlock<EGPWSSystemData>(kEGPWSBlockKey);
  // Nothing has been registered yet, so a failed allocation leaves the registry as it was and a
  // later call tries again.
  if (!d) return nullptr;

  EGPWS_MFD_OverlayType& left = d->EGPWS_MFD_Overlays[0];
  EGPWS_MFD_OverlayType& right = d->EGPWS_MFD_Overlays[1];
  IcpTableBuilder b;
  // Operated controls carry 0x0008 and lamps 0x0010, with 0 to 3 added in the low two bits: 0x000A
  // is 0x0008 + 2.
  ICP_ADD(b, d->GPWS_pullup_onscreen, 1, 0x0010, "EGPWS_->GPWS_pullup_onscreen", "unsigned char");
  ICP_ADD(b, d->GPWS_GS_onscreen, 1, 0x0011, "EGPWS_->GPWS_GS_onscreen", "unsigned char");
  ICP_ADD(b, d->GPWS_FLAPS_10_onscreen, 4, 0x0012, "EGPWS_->GPWS_FLAPS_10_onscreen", "unsigned char");
  ICP_ADD(b, d->GPWS_FLAPS_15_onscreen, 4, 0x0013, "EGPWS_->GPWS_FLAPS_15_onscreen", "unsigned char");
  ICP_ADD(b, d->GPWS_FLAPS_35_onscreen, 4, 0x0010, "EGPWS_->GPWS_FLAPS_35_onscreen", "unsigned char");
  ICP_ADD(b, d->GPWS_GS_cancel_button_pressed, 4, 0x0008, "EGPWS_->GPWS_GS_cancel_button_pressed",
          "unsigned char");
  ICP_ADD(b, d->GPWS_test_button_pressed, 4, 0x0009, "EGPWS_->GPWS_test_button_pressed", "unsigned char");
  ICP_ADD(b, d->GPWS_flaps_selector, 64, 0x0009, "EGPWS_->GPWS_flaps_selector", "unsigned char");
  ICP_ADD(b, d->GPWS_mode1_switch, 64, 0x0008, "EGPWS_->GPWS_mode1_switch", "unsigned char");
  ICP_ADD(b, d->GPWS_mode1_indicator, 4, 0x0011, "EGPWS_->GPWS_mode1_indicator", "unsigned char");
  ICP_ADD(b, d->GPWS_terrain_inhibit_sw_L, 64, 0x000A, "EGPWS_->GPWS_terrain_inhibit_sw_L", "unsigned char");
  ICP_ADD(b, d->GPWS_terrain_inhibit_sw_R, 64, 0x000A, "EGPWS_->GPWS_terrain_inhibit_sw_R", "unsigned char");
  ICP_ADD(b, d->GPWS_terrain_inhibit_status_L, 4, 0x0012, "EGPWS_->GPWS_terrain_inhibit_status_L",
          "unsigned char");
  ICP_ADD(b, d->GPWS_terrain_inhibit_status_R, 4, 0x0012, "EGPWS_->GPWS_terrain_inhibit_status_R",
          "unsigned char");
  // Only the three small fields of each overlay are listed; the 7800-byte terrainPicture and
  // pictureReady stay out of the table.
  ICP_ADD(b, left.peaksMode, 32, 0x0000, "EGPWS_->EGPWS_MFD_Overlays[0].peaksMode", "unsigned char");
  ICP_ADD(b, left.terrainMinIndication, 32, 0x0001, "EGPWS_->EGPWS_MFD_Overlays[0].terrainMinIndication", "short");
  ICP_ADD(b, left.terrainMaxIndication, 32, 0x0001, "EGPWS_->EGPWS_MFD_Overlays[0].terrainMaxIndication", "short");
  ICP_ADD(b, right.peaksMode, 32, 0x0002, "EGPWS_->EGPWS_MFD_Overlays[1].peaksMode", "unsigned char");
  ICP_ADD(b, right.terrainMinIndication, 32, 0x0003, "EGPWS_->EGPWS_MFD_Overlays[1].terrainMinIndication",
          "short");
  ICP_ADD(b, right.terrainMaxIndication, 32, 0x0003, "EGPWS_->EGPWS_MFD_Overlays[1].terrainMaxIndication",
          "short");
  b.Install(d->header, 0xBC00);

  RegisterBlock(registry, kEGPWSBlockKey, d, kEGPWSIcpKey, &d->header);
  return d;
}

void ReleaseEGPWSSystemData(CProp* registry) {
  auto* d = registry->get<EGPWSSystemData>(kEGPWSBlockKey);
  if (!d) return;
  ReleaseBlock(registry, kEGPWSBlockKey, d, kEGPWSIcpKey, &d->header);
}

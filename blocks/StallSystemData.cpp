/*
 * Sets up the stall-protection block once, returns it on later calls and frees it on release. A
 * lookup by registry key decides whether to build, reuse or skip, and a new block is registered
 * only after its table is installed.
 */
#include "blocks/StallSystemData.h"

#include "framework/CProp.h"

StallSystemData* GetStallSystemData(CProp* registry) {
  if (auto* existing = registry->get<StallSystemData>(kStallBlockKey)) return existing;
  auto* d = AllocateZeroedBlock<StallSystemData>(kStallBlockKey);
  if (!d) return nullptr;

  IcpTableBuilder b;
  ICP_ADD(b, d->STALL_computer_TEST_switch, 64, 0x0008, "Stall_->STALL_computer_TEST_switch",
          "unsigned char");
  ICP_ADD(b, d->StickPusherOFFSwitch1, 64, 0x0008, "Stall_->StickPusherOFFSwitch1", "unsigned char");
  ICP_ADD(b, d->StickPusherOFFSwitch2, 64, 0x0008, "Stall_->StickPusherOFFSwitch2", "unsigned char");
  ICP_ADD(b, d->REF_SPEED_switch, 64, 0x0008, "Stall_->REF_SPEED_switch", "unsigned char");
  ICP_ADD(b, d->StickPusher_Light, 16, 0x0010, "Stall_->StickPusher_Light", "unsigned char");
  ICP_ADD(b, d->SPM[0], 8, 0x0000, "Stall_->SPM [0]", "struct StallComputerType");
  ICP_ADD(b, d->SPM[1], 8, 0x0002, "Stall_->SPM [1]", "struct StallComputerType");
  // AoA and the two signals lie inside the SPM entries above and are entered again on their own,
  // with 32 or 4 in place of the 8 used for the whole module.
  ICP_ADD(b, d->SPM[0].AoA, 32, 0x0201, "Stall_->SPM [0].AoA", "double");
  ICP_ADD(b, d->SPM[1].AoA, 32, 0x0203, "Stall_->SPM [1].AoA", "double");
  // 0x0A00 is 0x0800 + 0x0200, so the shaker signals carry the shared-cockpit bit; the pusher
  // signals at 0x0202 and 0x0203 do not.
  ICP_ADD(b, d->SPM[0].stick_shaker_signal, 4, 0x0A00, "Stall_->SPM [0].stick_shaker_signal",
          "unsigned char");
  ICP_ADD(b, d->SPM[1].stick_shaker_signal, 4, 0x0A01, "Stall_->SPM [1].stick_shaker_signal",
          "unsigned char");
  ICP_ADD(b, d->SPM[0].stick_pusher_signal, 32, 0x0202, "Stall_->SPM [0].stick_pusher_signal",
          "unsigned char");
  ICP_ADD(b, d->SPM[1].stick_pusher_signal, 32, 0x0203, "Stall_->SPM [1].stick_pusher_signal",
          "unsigned char");
  ICP_ADD(b, d->ice_detecting_valid, 32, 0x0000, "Stall_->ice_detecting_valid", "unsigned char");
  ICP_ADD(b, d->ice_detected, 32, 0x0002, "Stall_->ice_detected", "unsigned char");
  b.Install(d->header, 0xB400);

  RegisterBlock(registry, kStallBlockKey, d, kStallIcpKey, &d->header);
  return d;
}

void ReleaseStallSystemData(CProp* registry) {
  auto* d = registry->get<StallSystemData>(kStallBlockKey);
  // A block that was never built, or is already gone, needs no work.
  if (!d) return;
  ReleaseBlock(registry, kStallBlockKey, d, kStallIcpKey, &d->header);
}

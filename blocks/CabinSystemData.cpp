/*
 * Creates the cabin block on the first request and finds it by name in the registry on later ones.
 * A table of selected fields is installed in the block's own header before registration, so the
 * block and its table become available together. Release looks the block up by the same name.
 */
#include "blocks/CabinSystemData.h"

#include "framework/CProp.h"

CabinSystemData* GetCabinSystemData(CProp* registry) {
  if (auto* existing = registry->get<CabinSystemData>(kCabinBlockKey)) return existing;
  auto* d = AllocateZeroedBlock<CabinSystemData>(kCabinBlockKey);
  // Nothing has been registered yet at this point, so a failed allocation leaves no entry behind
  // and a later call tries again.
  if (!d) return nullptr;

  CabinFCAnimationType& a = d->FC_animation;
  IcpTableBuilder b;
  // "Cabin_->inputs" and "Cabin_->inputs.DoorFWDPAX_open" cover overlapping
  // bytes; each keeps its own pacing and flags.
  ICP_ADD(b, d->inputs, 32, 0x0000, "Cabin_->inputs", "struct CabinDataInputsType");
  ICP_ADD(b, a.out_CPT_HAND_POS, 8, 0x0000, "Cabin_->FC_animation.out_CPT_HAND_POS", "signed char");
  ICP_ADD(b, a.out_CPT_HEAD_POS, 8, 0x0001, "Cabin_->FC_animation.out_CPT_HEAD_POS", "signed char");
  ICP_ADD(b, a.out_FO_HAND_POS, 8, 0x0002, "Cabin_->FC_animation.out_FO_HAND_POS", "signed char");
  ICP_ADD(b, a.out_FO_HEAD_POS, 8, 0x0003, "Cabin_->FC_animation.out_FO_HEAD_POS", "signed char");
  ICP_ADD(b, d->pushbackStatusInput, 64, 0x0583, "Cabin_->pushbackStatusInput", "unsigned char");
  // This is the first byte of inputs, so both entries start at the same address.
  ICP_ADD(b, d->inputs.DoorFWDPAX_open, 64, 0x0583, "Cabin_->inputs.DoorFWDPAX_open", "unsigned char");
  ICP_ADD(b, d->pushBackInProgress, 64, 0x0583, "Cabin_->pushBackInProgress", "unsigned char");
  ICP_ADD(b, d->entertainment_auto_announcements, 64, 0x0583, "Cabin_->entertainment_auto_announcements",
          "unsigned char");
  ICP_ADD(b, d->fms_pushbackinput, 64, 0x0583, "Cabin_->fms_pushbackinput", "unsigned char");
  b.Install(d->header, 0x9800);

  RegisterBlock(registry, kCabinBlockKey, d, kCabinIcpKey, &d->header);
  return d;
}

void ReleaseCabinSystemData(CProp* registry) {
  auto* d = registry->get<CabinSystemData>(kCabinBlockKey);
  // Releasing a block that was never created does nothing.
  if (!d) return;
  ReleaseBlock(registry, kCabinBlockKey, d, kCabinIcpKey, &d->header);
}

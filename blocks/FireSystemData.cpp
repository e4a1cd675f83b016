/*
 * Keeps one shared fire-protection data block per registry and describes its fields to a named
 * exchange table. The first request builds the block: zeroed memory, then one table row after
 * another, then the table installed in the block's own header, and finally registration of block
 * and header under two separate keys. Later requests find that block by its key and skip the
 * building. Releasing takes the same keys and pointers and undoes the registration, after which a
 * new request starts again from zeroes.
 */
#include "blocks/FireSystemData.h"

#include "framework/CProp.h"

// Finds or creates the block, so callers need no set order among themselves: whoever asks first
// builds it and the rest share the same pointer. The registry is dereferenced at once and must not
// be null. The result can be null when allocation fails, so check it before use.
FireSystemData* GetFireSystemData(CProp* registry) {
  // Returning early keeps the live state, such as discharged bottles and forced fires, and avoids
  // building a second table for the same block.
  if (auto* existing = registry->get<FireSystemData>(kFireBlockKey)) return existing;
  // All-zero bytes are a meaningful start state here: handles in, switches released, lamps off,
  // engine bottles full and no forced fire. No field needs a separate initial value.
  auto* d = AllocateZeroedBlock<FireSystemData>(kFireBlockKey);
  // Leaving before anything is registered means a failed attempt leaves no entry behind, and a
  // later call can try again.
  if (!d) return nullptr;

  // Rows gather in this local builder. Each row gives the member twice, as an expression and as a
  // hand-written path text, so renaming a member means changing both. The type text matches the
  // uint8_t fields. The detection results, the loop fault flags and the aural request get no row.
  IcpTableBuilder b;
  ICP_ADD(b, d->controls.handle1_pulled, 64, 0x0008, "Fire_->controls.handle1_pulled", "unsigned char");
  ICP_ADD(b, d->controls.handle2_pulled, 64, 0x000A, "Fire_->controls.handle2_pulled", "unsigned char");
  // Carries a selection rather than a plain on/off state: 1 picks the aft bottle and 2 the forward
  // one.
  ICP_ADD(b, d->controls.ENGINE_1_EXTG_SW, 64, 0x000A, "Fire_->controls.ENGINE_1_EXTG_SW", "unsigned char");
  ICP_ADD(b, d->controls.ENGINE_2_EXTG_SW, 64, 0x000A, "Fire_->controls.ENGINE_2_EXTG_SW", "unsigned char");
  ICP_ADD(b, d->controls.ENGINE_TEST_DETECTION_SW, 64, 0x000A, "Fire_->controls.ENGINE_TEST_DETECTION_SW",
          "unsigned char");
  ICP_ADD(b, d->controls.APU_EXTG_SW, 64, 0x000A, "Fire_->controls.APU_EXTG_SW", "unsigned char");
  ICP_ADD(b, d->controls.APU_FIRE_TEST_SW, 64, 0x000A, "Fire_->controls.APU_FIRE_TEST_SW", "unsigned char");
  ICP_ADD(b, d->controls.BAGGAGE_AFT_EXTG_SW, 64, 0x000A, "Fire_->controls.BAGGAGE_AFT_EXTG_SW",
          "unsigned char");
  ICP_ADD(b, d->controls.BAGGAGE_AFT_TEST_SW, 64, 0x000A, "Fire_->controls.BAGGAGE_AFT_TEST_SW",
          "unsigned char");
  ICP_ADD(b, d->controls.BAGGAGE_FWD_EXTG_SW, 64, 0x000A, "Fire_->controls.BAGGAGE_FWD_EXTG_SW",
          "unsigned char");
  ICP_ADD(b, d->controls.BAGGAGE_FWD_TEST_SW, 64, 0x000A, "Fire_->controls.BAGGAGE_FWD_TEST_SW",
          "unsigned char");
  ICP_ADD(b, d->controls.ENGINE_FIRE_WARN_RESET_SW, 64, 0x000A, "Fire_->controls.ENGINE_FIRE_WARN_RESET_SW",
          "unsigned char");
  // Lamp rows expose brightness, so a lit lamp may hold a value other than 1; test for non-zero.
  ICP_ADD(b, d->outputs.handle1_light, 8, 0x0011, "Fire_->outputs.handle1_light", "unsigned char");
  ICP_ADD(b, d->outputs.handle2_light, 8, 0x0013, "Fire_->outputs.handle2_light", "unsigned char");
  ICP_ADD(b, d->outputs.FaultA_L_light, 8, 0x0013, "Fire_->outputs.FaultA_L_light", "unsigned char");
  ICP_ADD(b, d->outputs.FaultB_L_light, 8, 0x0013, "Fire_->outputs.FaultB_L_light", "unsigned char");
  ICP_ADD(b, d->outputs.FaultA_R_light, 8, 0x0013, "Fire_->outputs.FaultA_R_light", "unsigned char");
  ICP_ADD(b, d->outputs.FaultB_R_light, 8, 0x0013, "Fire_->outputs.FaultB_R_light", "unsigned char");
  ICP_ADD(b, d->outputs.Engine_1_BottleArmingAft_light, 8, 0x0013,
          "Fire_->outputs.Engine_1_BottleArmingAft_light", "unsigned char");
  ICP_ADD(b, d->outputs.Engine_1_BottleArmingFwd_light, 8, 0x0013,
          "Fire_->outputs.Engine_1_BottleArmingFwd_light", "unsigned char");
  ICP_ADD(b, d->outputs.Engine_2_BottleArmingAft_light, 8, 0x0013,
          "Fire_->outputs.Engine_2_BottleArmingAft_light", "unsigned char");
  ICP_ADD(b, d->outputs.Engine_2_BottleArmingFwd_light, 8, 0x0013,
          "Fire_->outputs.Engine_2_BottleArmingFwd_light", "unsigned char");
  ICP_ADD(b, d->outputs.Engine_BottleLow_light, 8, 0x0013, "Fire_->outputs.Engine_BottleLow_light",
          "unsigned char");
  ICP_ADD(b, d->outputs.EngineFire_glareshield_light, 8, 0x0013,
          "Fire_->outputs.EngineFire_glareshield_light", "unsigned char");
  ICP_ADD(b, d->outputs.APU_BottleArm_light, 8, 0x0011, "Fire_->outputs.APU_BottleArm_light",
          "unsigned char");
  ICP_ADD(b, d->outputs.APU_FIRE_light, 8, 0x0011, "Fire_->outputs.APU_FIRE_light", "unsigned char");
  ICP_ADD(b, d->outputs.APU_BottleLow_light, 8, 0x0011, "Fire_->outputs.APU_BottleLow_light",
          "unsigned char");
  ICP_ADD(b, d->outputs.APU_Fault_light, 8, 0x0011, "Fire_->outputs.APU_Fault_light", "unsigned char");
  ICP_ADD(b, d->outputs.BaggageAft_VentInlt_light, 8, 0x0011, "Fire_->outputs.BaggageAft_VentInlt_light",
          "unsigned char");
  ICP_ADD(b, d->outputs.BaggageAft_VentOutlt_light, 8, 0x0011, "Fire_->outputs.BaggageAft_VentOutlt_light",
          "unsigned char");
  ICP_ADD(b, d->outputs.BaggageAft_Smoke_light, 8, 0x0011, "Fire_->outputs.BaggageAft_Smoke_light",
          "unsigned char");
  ICP_ADD(b, d->outputs.BaggageAft_Extg_light, 8, 0x0011, "Fire_->outputs.BaggageAft_Extg_light",
          "unsigned char");
  ICP_ADD(b, d->outputs.BaggageFwd_Smoke_light, 8, 0x0011, "Fire_->outputs.BaggageFwd_Smoke_light",
          "unsigned char");
  ICP_ADD(b, d->outputs.BaggageFwd_Extg_light, 8, 0x0011, "Fire_->outputs.BaggageFwd_Extg_light",
          "unsigned char");
  ICP_ADD(b, d->outputs.Baggage_bottle_AftArm_light, 8, 0x0011, "Fire_->outputs.Baggage_bottle_AftArm_light",
          "unsigned char");
  ICP_ADD(b, d->outputs.Baggage_bottle_ForwardArm_light, 8, 0x0011,
          "Fire_->outputs.Baggage_bottle_ForwardArm_light", "unsigned char");
  ICP_ADD(b, d->outputs.Baggage_bottle_AftLow_light, 8, 0x0011, "Fire_->outputs.Baggage_bottle_AftLow_light",
          "unsigned char");
  ICP_ADD(b, d->outputs.Baggage_bottle_ForwardLow_light, 8, 0x0011,
          "Fire_->outputs.Baggage_bottle_ForwardLow_light", "unsigned char");
  ICP_ADD(b, d->failures.force_engine1_fire, 32, 0x1000, "Fire_->failures.force_engine1_fire",
          "unsigned char");
  ICP_ADD(b, d->failures.force_engine2_fire, 32, 0x1001, "Fire_->failures.force_engine2_fire",
          "unsigned char");
  ICP_ADD(b, d->failures.force_aft_baggage_cmpt_fire, 32, 0x1002,
          "Fire_->failures.force_aft_baggage_cmpt_fire", "unsigned char");
  ICP_ADD(b, d->failures.force_fwd_baggage_cmpt_fire, 32, 0x1003,
          "Fire_->failures.force_fwd_baggage_cmpt_fire", "unsigned char");
  ICP_ADD(b, d->failures.force_apu_fire, 32, 0x1000, "Fire_->failures.force_apu_fire", "unsigned char");
  // The value tells which engine received the bottle. For example, ENGINE_1_EXTG_SW at 2 selects
  // the forward bottle for engine 1, which is recorded here as 1, not 2.
  ICP_ADD(b, d->bottles.engine_FWD_bottle_discharged, 64, 0x1000,
          "Fire_->bottles.engine_FWD_bottle_discharged", "unsigned char");
  ICP_ADD(b, d->bottles.engine_AFT_bottle_discharged, 64, 0x1001,
          "Fire_->bottles.engine_AFT_bottle_discharged", "unsigned char");
  ICP_ADD(b, d->bottles.fwd_HRD_baggage_comp_bottle_discharged, 64, 0x1002,
          "Fire_->bottles.fwd_HRD_baggage_comp_bottle_discharged", "unsigned char");
  ICP_ADD(b, d->bottles.aft_HRD_baggage_comp_bottle_discharged, 64, 0x1003,
          "Fire_->bottles.aft_HRD_baggage_comp_bottle_discharged", "unsigned char");
  ICP_ADD(b, d->bottles.LRD_baggage_comp_bottle_discharged, 64, 0x1000,
          "Fire_->bottles.LRD_baggage_comp_bottle_discharged", "unsigned char");
  ICP_ADD(b, d->bottles.APU_bottle_discharged, 64, 0x1001, "Fire_->bottles.APU_bottle_discharged",
          "unsigned char");
  ICP_ADD(b, d->bottles.LRD_baggage_comp_bottle_discharged, 64, 0x1002,
          "Fire_->bottles.LRD_baggage_comp_bottle_discharged", "unsigned char");
  ICP_ADD(b, d->bottles.aft_HRD_baggage_comp_flooded, 32, 0x8400,
          "Fire_->bottles.aft_HRD_baggage_comp_flooded", "unsigned char");
  ICP_ADD(b, d->bottles.fwd_HRD_baggage_comp_flooded, 32, 0x8401,
          "Fire_->bottles.fwd_HRD_baggage_comp_flooded", "unsigned char");
  // A count, not a flag: with both engine bottles discharged into engine 1, the two discharge
  // bytes are 1 and this one is 2.
  ICP_ADD(b, d->bottles.engine1_flooded, 32, 0x8402, "Fire_->bottles.engine1_flooded", "unsigned char");
  ICP_ADD(b, d->bottles.engine2_flooded, 32, 0x8403, "Fire_->bottles.engine2_flooded", "unsigned char");
  ICP_ADD(b, d->bottles.APU_flooded, 32, 0x8400, "Fire_->bottles.APU_flooded", "unsigned char");
  // Must follow the last added row, since the builder is local and the header is what stays with
  // the block.
  b.Install(d->header, 0xA800);

  // Comes last so that a lookup by either key finds a block whose table is already in place.
  RegisterBlock(registry, kFireBlockKey, d, kFireIcpKey, &d->header);
  return d;
}

// Does nothing when no block is registered, so a repeated call is harmless. Pointers handed out
// earlier must no longer be used afterwards, because the block behind them is freed.
void ReleaseFireSystemData(CProp* registry) {
  auto* d = registry->get<FireSystemData>(kFireBlockKey);
  if (!d) return;
  // The keys and the header address must match those used at registration. The header lies inside
  // the block, so its address also becomes invalid here.
  ReleaseBlock(registry, kFireBlockKey, d, kFireIcpKey, &d->header);
}

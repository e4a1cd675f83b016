/*
 * Creates the block that holds both propeller control units and the state of the two ground tests,
 * and describes selected members by name. The first request builds and registers it; later
 * requests on the same registry return the same block. All members start from zeroed memory, and
 * the one other starting value, the engine index of unit 1, is written before the block can be
 * found in the registry. Release undoes the registration under both keys.
 */
#include "blocks/PCUSystemData.h"

#include "framework/CProp.h"

PCUSystemData* GetPCUSystemData(CProp* registry) {
  if (auto* existing = registry->get<PCUSystemData>(kPCUBlockKey)) return existing;
  auto* d = AllocateZeroedBlock<PCUSystemData>(kPCUBlockKey);
  // A failed allocation leaves the registry untouched, so null here means that no half-built block
  // can be found later.
  if (!d) return nullptr;

  IcpTableBuilder b;
  // The twelve entries from here to electricalPowerAvail return for unit 1 in the same order and
  // with the same fourth arguments. Only the index in the name tells the units apart, so a member
  // added for one unit needs its twin in the other list.
  ICP_ADD(b, d->PCUs[0].controls_.featherPumpButtonPressed, 4, 0x0008,
          "PCU_->PCUs[0].controls_.featherPumpButtonPressed", "unsigned char");
  ICP_ADD(b, d->PCUs[0].ins_, 16, 0x0001, "PCU_->PCUs[0].ins_", "struct SinglePCUInputsType");
  // Covers 9 bytes, the blade angle (8) and uptrim (1). uptrim has no entry of its own and is
  // described only through this record.
  ICP_ADD(b, d->PCUs[0].outs_, 16, 0x0002, "PCU_->PCUs[0].outs_", "struct SinglePCUOutputsType");
  ICP_ADD(b, d->PCUs[0].indications_.prop_groundrange_light, 4, 0x0013,
          "PCU_->PCUs[0].indications_.prop_groundrange_light", "unsigned char");
  ICP_ADD(b, d->PCUs[0].Autofeather_fail_flag, 4, 0x1000, "PCU_->PCUs[0].Autofeather_fail_flag",
          "unsigned char");
  ICP_ADD(b, d->PCUs[0].Autofeather_armed, 4, 0x0001, "PCU_->PCUs[0].Autofeather_armed", "unsigned char");
  ICP_ADD(b, d->PCUs[0].Autofeather_remote_arm_prohibit, 4, 0x0002,
          "PCU_->PCUs[0].Autofeather_remote_arm_prohibit", "unsigned char");
  ICP_ADD(b, d->PCUs[0].Autofeather_feather_requested_flag, 4, 0x0003,
          "PCU_->PCUs[0].Autofeather_feather_requested_flag", "unsigned char");
  ICP_ADD(b, d->PCUs[0].auxFeatherPumpLight, 4, 0x0010, "PCU_->PCUs[0].auxFeatherPumpLight", "unsigned char");
  ICP_ADD(b, d->PCUs[0].uptrim_armed, 4, 0x0002, "PCU_->PCUs[0].uptrim_armed", "unsigned char");
  // The unit's timers and latches, such as autofeather_timer, aux_feather_timer and feather_latch,
  // have no entry in either list.
  ICP_ADD(b, d->PCUs[0].number, 8, 0x0001, "PCU_->PCUs[0].number", "unsigned char");
  ICP_ADD(b, d->PCUs[0].electricalPowerAvail, 32, 0x0003, "PCU_->PCUs[0].electricalPowerAvail",
          "unsigned char");
  ICP_ADD(b, d->PCUs[1].controls_.featherPumpButtonPressed, 4, 0x0008,
          "PCU_->PCUs[1].controls_.featherPumpButtonPressed", "unsigned char");
  ICP_ADD(b, d->PCUs[1].ins_, 4, 0x0001, "PCU_->PCUs[1].ins_", "struct SinglePCUInputsType");
  ICP_ADD(b, d->PCUs[1].outs_, 4, 0x0002, "PCU_->PCUs[1].outs_", "struct SinglePCUOutputsType");
  ICP_ADD(b, d->PCUs[1].indications_.prop_groundrange_light, 4, 0x0013,
          "PCU_->PCUs[1].indications_.prop_groundrange_light", "unsigned char");
  ICP_ADD(b, d->PCUs[1].Autofeather_fail_flag, 4, 0x1000, "PCU_->PCUs[1].Autofeather_fail_flag",
          "unsigned char");
  ICP_ADD(b, d->PCUs[1].Autofeather_armed, 4, 0x0001, "PCU_->PCUs[1].Autofeather_armed", "unsigned char");
  ICP_ADD(b, d->PCUs[1].Autofeather_remote_arm_prohibit, 4, 0x0002,
          "PCU_->PCUs[1].Autofeather_remote_arm_prohibit", "unsigned char");
  ICP_ADD(b, d->PCUs[1].Autofeather_feather_requested_flag, 4, 0x0003,
          "PCU_->PCUs[1].Autofeather_feather_requested_flag", "unsigned char");
  ICP_ADD(b, d->PCUs[1].auxFeatherPumpLight, 4, 0x0010, "PCU_->PCUs[1].auxFeatherPumpLight", "unsigned char");
  ICP_ADD(b, d->PCUs[1].uptrim_armed, 4, 0x0002, "PCU_->PCUs[1].uptrim_armed", "unsigned char");
  ICP_ADD(b, d->PCUs[1].number, 8, 0x0001, "PCU_->PCUs[1].number", "unsigned char");
  ICP_ADD(b, d->PCUs[1].electricalPowerAvail, 32, 0x0003, "PCU_->PCUs[1].electricalPowerAvail",
          "unsigned char");
  ICP_ADD(b, d->AutofeatherSelectButtonPressed, 8, 0x000B, "PCU_->AutofeatherSelectButtonPressed",
          "unsigned char");
  ICP_ADD(b, d->AutofeatherSelectLight, 8, 0x0013, "PCU_->AutofeatherSelectLight", "unsigned char");
  ICP_ADD(b, d->AutofeatherArmLight, 8, 0x0013, "PCU_->AutofeatherArmLight", "unsigned char");
  ICP_ADD(b, d->OSGTestButtonPressed, 8, 0x000B, "PCU_->OSGTestButtonPressed", "unsigned char");
  // Both test counters need 16 bits, since they reach 1280 and 1920. The list does not follow
  // memory order: this counter is at offset 98, OSG1MinuteTimer at offset 6.
  ICP_ADD(b, d->AF_test_counter, 8, 0x0000, "PCU_->AF_test_counter", "unsigned short");
  ICP_ADD(b, d->AF_test_performed, 8, 0x0003, "PCU_->AF_test_performed", "unsigned char");
  ICP_ADD(b, d->AF_test_result, 8, 0x0002, "PCU_->AF_test_result", "unsigned char");
  ICP_ADD(b, d->OSG1MinuteTimer, 8, 0x0000, "PCU_->OSG1MinuteTimer", "unsigned short");
  ICP_ADD(b, d->OSG_test_performed, 8, 0x0003, "PCU_->OSG_test_performed", "unsigned char");
  ICP_ADD(b, d->OSG_test_result, 8, 0x0002, "PCU_->OSG_test_result", "unsigned char");
  // The blade angle is described a second time here, apart from its outs_ record, so the first 8
  // bytes of each outs_ belong to two entries.
  ICP_ADD(b, d->PCUs[0].outs_.real_prop_beta, 32, 0x0000, "PCU_->PCUs[0].outs_.real_prop_beta", "double");
  ICP_ADD(b, d->PCUs[1].outs_.real_prop_beta, 32, 0x0001, "PCU_->PCUs[1].outs_.real_prop_beta", "double");
  b.Install(d->header, 0x8000);

  // Unit 0 keeps its zero engine index.
  d->PCUs[1].number = 1;

  // Comes last, so whoever finds the block in the registry also finds a finished table and the
  // right index in each unit.
  RegisterBlock(registry, kPCUBlockKey, d, kPCUIcpKey, &d->header);
  return d;
}

void ReleasePCUSystemData(CProp* registry) {
  auto* d = registry->get<PCUSystemData>(kPCUBlockKey);
  if (!d) return;
  ReleaseBlock(registry, kPCUBlockKey, d, kPCUIcpKey, &d->header);
}

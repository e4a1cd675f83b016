/*
 * Creates, describes and releases the shared ice-protection block. The bulk is one long table: an
 * ICP_ADD call for each described field gives the field, two numbers, its path as text and its C
 * type as text, in an order that partly differs from the byte order of the struct.
 * GetAntiiceSystemData builds the table only when the registry has no block yet, installs it in
 * the block's header and then registers both. ReleaseAntiiceSystemData finds the block by its key
 * and gives up both names.
 */
#include "blocks/AntiiceSystemData.h"

#include "framework/CProp.h"

// The first successful call creates the block, later ones get the same pointer until it is
// released. Null comes back only when the allocation fails, before a key is registered.
AntiiceSystemData* GetAntiiceSystemData(CProp* registry) {
  if (auto* existing = registry->get<AntiiceSystemData>(kAntiiceBlockKey)) return existing;
  // Zeroing is the only initialisation of the data here, so switches, lamps and levels read 0
  // until other code writes them; unlike in the air data block, no start values follow.
  auto* d = AllocateZeroedBlock<AntiiceSystemData>(kAntiiceBlockKey);
  if (!d) return nullptr;

  // Entries follow the order of the calls, not the offsets, so moving a call moves its entry for
  // whoever goes by position. Name and type are plain text: a renamed or retyped member needs its
  // strings changed here too.
  IcpTableBuilder b;
  ICP_ADD(b, d->failures.in_ice_condition, 64, 0x1000, "Antiice_->failures.in_ice_condition",
          "unsigned char");
  ICP_ADD(b, d->controls.L_PitotHeat_SW, 64, 0x0008, "Antiice_->controls.L_PitotHeat_SW", "unsigned char");
  ICP_ADD(b, d->controls.R_PitotHeat_SW, 64, 0x0008, "Antiice_->controls.R_PitotHeat_SW", "unsigned char");
  ICP_ADD(b, d->controls.airframe_mode_select_sw, 64, 0x0008, "Antiice_->controls.airframe_mode_select_sw",
          "unsigned char");
  ICP_ADD(b, d->controls.airframe_manual_select_sw, 64, 0x0008,
          "Antiice_->controls.airframe_manual_select_sw", "unsigned char");
  ICP_ADD(b, d->controls.prop_timer_sw, 64, 0x0008, "Antiice_->controls.prop_timer_sw", "unsigned char");
  ICP_ADD(b, d->controls.engine_intake_sw_1, 64, 0x0008, "Antiice_->controls.engine_intake_sw_1",
          "unsigned char");
  ICP_ADD(b, d->controls.engine_intake_sw_2, 64, 0x0008, "Antiice_->controls.engine_intake_sw_2",
          "unsigned char");
  ICP_ADD(b, d->controls.boot_air_sw, 64, 0x0009, "Antiice_->controls.boot_air_sw", "unsigned char");
  ICP_ADD(b, d->controls.stby_pitot_static_sw, 64, 0x0009, "Antiice_->controls.stby_pitot_static_sw",
          "unsigned char");
  ICP_ADD(b, d->controls.Windshield_heat_sw, 64, 0x0009, "Antiice_->controls.Windshield_heat_sw",
          "unsigned char");
  ICP_ADD(b, d->controls.Wiper_sw, 64, 0x0009, "Antiice_->controls.Wiper_sw", "unsigned char");
  // AoaHeatSwitchLeft and AoaHeatSwitchRight, bytes 14 and 15 right behind this switch, get no
  // entry: the heater step sets them, not a click handler.
  ICP_ADD(b, d->controls.plt_side_wdo_ht_sw, 64, 0x0009, "Antiice_->controls.plt_side_wdo_ht_sw",
          "unsigned char");
  // The lamps are listed one by one, which lets elements of one array carry different flags: left
  // [0] has 0x0011, left [1] to right [3] have 0x0012, right [4] to [6] have 0x0013. A loop with
  // one fixed value would change the table.
  ICP_ADD(b, d->outputs.boot_inflation_L_lt[0], 16, 0x0011, "Antiice_->outputs.boot_inflation_L_lt[0]",
          "unsigned char");
  ICP_ADD(b, d->outputs.boot_inflation_L_lt[1], 16, 0x0012, "Antiice_->outputs.boot_inflation_L_lt[1]",
          "unsigned char");
  ICP_ADD(b, d->outputs.boot_inflation_L_lt[2], 16, 0x0012, "Antiice_->outputs.boot_inflation_L_lt[2]",
          "unsigned char");
  ICP_ADD(b, d->outputs.boot_inflation_L_lt[3], 16, 0x0012, "Antiice_->outputs.boot_inflation_L_lt[3]",
          "unsigned char");
  ICP_ADD(b, d->outputs.boot_inflation_L_lt[4], 16, 0x0012, "Antiice_->outputs.boot_inflation_L_lt[4]",
          "unsigned char");
  ICP_ADD(b, d->outputs.boot_inflation_L_lt[5], 16, 0x0012, "Antiice_->outputs.boot_inflation_L_lt[5]",
          "unsigned char");
  ICP_ADD(b, d->outputs.boot_inflation_L_lt[6], 16, 0x0012, "Antiice_->outputs.boot_inflation_L_lt[6]",
          "unsigned char");
  ICP_ADD(b, d->outputs.boot_inflation_R_lt[0], 16, 0x0012, "Antiice_->outputs.boot_inflation_R_lt[0]",
          "unsigned char");
  ICP_ADD(b, d->outputs.boot_inflation_R_lt[1], 16, 0x0012, "Antiice_->outputs.boot_inflation_R_lt[1]",
          "unsigned char");
  ICP_ADD(b, d->outputs.boot_inflation_R_lt[2], 16, 0x0012, "Antiice_->outputs.boot_inflation_R_lt[2]",
          "unsigned char");
  ICP_ADD(b, d->outputs.boot_inflation_R_lt[3], 16, 0x0012, "Antiice_->outputs.boot_inflation_R_lt[3]",
          "unsigned char");
  ICP_ADD(b, d->outputs.boot_inflation_R_lt[4], 16, 0x0013, "Antiice_->outputs.boot_inflation_R_lt[4]",
          "unsigned char");
  ICP_ADD(b, d->outputs.boot_inflation_R_lt[5], 16, 0x0013, "Antiice_->outputs.boot_inflation_R_lt[5]",
          "unsigned char");
  ICP_ADD(b, d->outputs.boot_inflation_R_lt[6], 16, 0x0013, "Antiice_->outputs.boot_inflation_R_lt[6]",
          "unsigned char");
  ICP_ADD(b, d->outputs.engine_intake_L_OPN_lt, 16, 0x0013, "Antiice_->outputs.engine_intake_L_OPN_lt",
          "unsigned char");
  ICP_ADD(b, d->outputs.engine_intake_L_HTR_lt, 16, 0x0013, "Antiice_->outputs.engine_intake_L_HTR_lt",
          "unsigned char");
  ICP_ADD(b, d->outputs.engine_intake_L_CLOSED_lt, 16, 0x0013, "Antiice_->outputs.engine_intake_L_CLOSED_lt",
          "unsigned char");
  ICP_ADD(b, d->outputs.engine_intake_R_OPN_lt, 16, 0x0013, "Antiice_->outputs.engine_intake_R_OPN_lt",
          "unsigned char");
  ICP_ADD(b, d->outputs.engine_intake_R_HTR_lt, 16, 0x0013, "Antiice_->outputs.engine_intake_R_HTR_lt",
          "unsigned char");
  ICP_ADD(b, d->outputs.engine_intake_R_CLOSED_lt, 16, 0x0013, "Antiice_->outputs.engine_intake_R_CLOSED_lt",
          "unsigned char");
  ICP_ADD(b, d->outputs.prop_advisory_L_lt, 16, 0x0010, "Antiice_->outputs.prop_advisory_L_lt",
          "unsigned char");
  ICP_ADD(b, d->outputs.prop_advisory_R_lt, 16, 0x0010, "Antiice_->outputs.prop_advisory_R_lt",
          "unsigned char");
  // The two gauges are bytes 49 and 50. Bytes 39 to 48, from the intake door positions to
  // DeicePressureLow, have no entries.
  ICP_ADD(b, d->outputs.deicepressure_L_psi, 16, 0x0010, "Antiice_->outputs.deicepressure_L_psi",
          "unsigned char");
  ICP_ADD(b, d->outputs.deicepressure_R_psi, 16, 0x0010, "Antiice_->outputs.deicepressure_R_psi",
          "unsigned char");
  // Two controls placed after the lamps and gauges, although they sit at bytes 12 and 16 of the
  // block.
  ICP_ADD(b, d->controls.alt_Wiper_sw, 64, 0x0008, "Antiice_->controls.alt_Wiper_sw", "unsigned char");
  ICP_ADD(b, d->controls.plt_wdo_demist_lever, 64, 0x0008, "Antiice_->controls.plt_wdo_demist_lever",
          "unsigned char");
  // The levels are doubles in a packed struct, so they begin at odd offsets such as 75 and 83.
  // Code that reads one through a raw address must cope with that alignment, for instance by
  // copying the 8 bytes.
  ICP_ADD(b, d->outputs.icingLevelAmbient, 64, 0x0080, "Antiice_->outputs.icingLevelAmbient", "double");
  ICP_ADD(b, d->outputs.icingLevelWingL, 64, 0x0080, "Antiice_->outputs.icingLevelWingL", "double");
  ICP_ADD(b, d->outputs.icingLevelWingR, 64, 0x0080, "Antiice_->outputs.icingLevelWingR", "double");
  ICP_ADD(b, d->outputs.icingLevelEngineIntakeL, 64, 0x0080, "Antiice_->outputs.icingLevelEngineIntakeL",
          "double");
  ICP_ADD(b, d->outputs.icingLevelEngineIntakeR, 64, 0x0080, "Antiice_->outputs.icingLevelEngineIntakeR",
          "double");
  ICP_ADD(b, d->outputs.icingLevelPropL, 64, 0x0080, "Antiice_->outputs.icingLevelPropL", "double");
  ICP_ADD(b, d->outputs.icingLevelPropR, 64, 0x0081, "Antiice_->outputs.icingLevelPropR", "double");
  ICP_ADD(b, d->outputs.icingLevelElevL, 64, 0x0081, "Antiice_->outputs.icingLevelElevL", "double");
  ICP_ADD(b, d->outputs.icingLevelElevR, 64, 0x0081, "Antiice_->outputs.icingLevelElevR", "double");
  ICP_ADD(b, d->outputs.icingLevelWindshield, 64, 0x0081, "Antiice_->outputs.icingLevelWindshield", "double");
  ICP_ADD(b, d->outputs.icingLevelPltSideWdo, 64, 0x0081, "Antiice_->outputs.icingLevelPltSideWdo", "double");
  ICP_ADD(b, d->outputs.icingLevelCpltSideWdo, 64, 0x0081, "Antiice_->outputs.icingLevelCpltSideWdo",
          "double");
  ICP_ADD(b, d->outputs.enginePrecipitationAccumul_L, 64, 0x0082,
          "Antiice_->outputs.enginePrecipitationAccumul_L", "double");
  ICP_ADD(b, d->outputs.enginePrecipitationAccumul_R, 64, 0x0082,
          "Antiice_->outputs.enginePrecipitationAccumul_R", "double");
  ICP_ADD(b, d->outputs.icingLevelEngineDoorL, 64, 0x0082, "Antiice_->outputs.icingLevelEngineDoorL",
          "double");
  ICP_ADD(b, d->outputs.icingLevelEngineDoorR, 64, 0x0082, "Antiice_->outputs.icingLevelEngineDoorR",
          "double");
  ICP_ADD(b, d->outputs.icingLevelPitotTubeL, 64, 0x0082, "Antiice_->outputs.icingLevelPitotTubeL", "double");
  ICP_ADD(b, d->outputs.icingLevelPitotTubeR, 64, 0x0082, "Antiice_->outputs.icingLevelPitotTubeR", "double");
  ICP_ADD(b, d->outputs.icingLevelPitotTubeSby, 64, 0x0083, "Antiice_->outputs.icingLevelPitotTubeSby",
          "double");
  ICP_ADD(b, d->outputs.icingLevelAlphaSensorL, 64, 0x0083, "Antiice_->outputs.icingLevelAlphaSensorL",
          "double");
  ICP_ADD(b, d->outputs.icingLevelAlphaSensorR, 64, 0x0083, "Antiice_->outputs.icingLevelAlphaSensorR",
          "double");
  // The one two-byte value among the levels: it fills bytes 243 and 244, and the next double
  // starts at 245. Read as a double, it would pull in six bytes of mistLevelWindshield.
  ICP_ADD(b, d->outputs.mistLevelAmbient, 64, 0x0083, "Antiice_->outputs.mistLevelAmbient", "short");
  ICP_ADD(b, d->outputs.mistLevelWindshield, 64, 0x0083, "Antiice_->outputs.mistLevelWindshield", "double");
  ICP_ADD(b, d->outputs.WindshieldDemistOperating, 64, 0x0083, "Antiice_->outputs.WindshieldDemistOperating",
          "unsigned char");
  ICP_ADD(b, d->outputs.mistLevelPilotWdo, 64, 0x0083, "Antiice_->outputs.mistLevelPilotWdo", "double");
  ICP_ADD(b, d->outputs.PilotWdoDemistOperating, 64, 0x0083, "Antiice_->outputs.PilotWdoDemistOperating",
          "unsigned char");
  // Last entry. Bytes 271 to 277 behind it, from CopilotWdoMistAbove to BootStep, can be reached
  // through the block pointer but are not described in the table.
  ICP_ADD(b, d->outputs.mistLevelCopilotWdo, 64, 0x0083, "Antiice_->outputs.mistLevelCopilotWdo", "double");
  b.Install(d->header, 0x4800);

  // The block key leads to the data, the ICP key to the header inside it, so neither may outlive
  // the block.
  RegisterBlock(registry, kAntiiceBlockKey, d, kAntiiceIcpKey, &d->header);
  return d;
}

void ReleaseAntiiceSystemData(CProp* registry) {
  auto* d = registry->get<AntiiceSystemData>(kAntiiceBlockKey);
  if (!d) return;
  ReleaseBlock(registry, kAntiiceBlockKey, d, kAntiiceIcpKey, &d->header);
}

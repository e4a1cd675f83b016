/*
 * Creates, describes and releases the fuel block that is shared through the registry under
 * kFuelBlockKey. The first GetFuelSystemData call allocates the block, builds its exchange table
 * and registers it; later calls find that same block. ReleaseFuelSystemData looks it up by the
 * same key and gives up block and table together, so pointers obtained earlier must not be used
 * after it.
 */
#include "blocks/FuelSystemData.h"

#include "framework/CProp.h"

FuelSystemData* GetFuelSystemData(CProp* registry) {
  // An existing block is returned as it stands, so tank contents and switch positions survive
  // repeated calls.
  if (auto* existing = registry->get<FuelSystemData>(kFuelBlockKey)) return existing;
  auto* d = AllocateZeroedBlock<FuelSystemData>(kFuelBlockKey);
  // RegisterBlock has not run yet, so a failed allocation leaves no half-built block to be found.
  if (!d) return nullptr;

  IcpTableBuilder b;
  ICP_ADD(b, d->systems[0].AuxFuelPumpButton, 64, 0x0009, "Fuel_->systems[0].AuxFuelPumpButton",
          "unsigned char");
  ICP_ADD(b, d->systems[1].AuxFuelPumpButton, 64, 0x000B, "Fuel_->systems[1].AuxFuelPumpButton",
          "unsigned char");
  ICP_ADD(b, d->fuelTransferSwitch, 64, 0x000B, "Fuel_->fuelTransferSwitch", "unsigned char");
  ICP_ADD(b, d->FuelPanelOpenSwitch, 64, 0x000B, "Fuel_->FuelPanelOpenSwitch", "unsigned char");
  ICP_ADD(b, d->systems[0].AuxFuelPumpOperating, 32, 0x0010, "Fuel_->systems[0].AuxFuelPumpOperating",
          "unsigned char");
  ICP_ADD(b, d->systems[1].AuxFuelPumpOperating, 32, 0x0010, "Fuel_->systems[1].AuxFuelPumpOperating",
          "unsigned char");
  ICP_ADD(b, d->systems[0].FireShutoffValveOpenLight, 64, 0x0010,
          "Fuel_->systems[0].FireShutoffValveOpenLight", "unsigned char");
  ICP_ADD(b, d->systems[0].FireShutoffValveClosedLight, 64, 0x0010,
          "Fuel_->systems[0].FireShutoffValveClosedLight", "unsigned char");
  ICP_ADD(b, d->systems[1].FireShutoffValveOpenLight, 64, 0x0012,
          "Fuel_->systems[1].FireShutoffValveOpenLight", "unsigned char");
  ICP_ADD(b, d->systems[1].FireShutoffValveClosedLight, 64, 0x0012,
          "Fuel_->systems[1].FireShutoffValveClosedLight", "unsigned char");
  ICP_ADD(b, d->systems[0].AuxFuelPumplight, 4, 0x0010, "Fuel_->systems[0].AuxFuelPumplight",
          "unsigned char");
  ICP_ADD(b, d->systems[1].AuxFuelPumplight, 4, 0x0010, "Fuel_->systems[1].AuxFuelPumplight",
          "unsigned char");
  ICP_ADD(b, d->fuel_disbalance, 64, 0x0000, "Fuel_->fuel_disbalance", "unsigned char");
  ICP_ADD(b, d->fuel_to_transfer, 64, 0x0000, "Fuel_->fuel_to_transfer", "double");
  // Each side is also entered as one whole record, which overlaps the single-field entries:
  // AuxFuelPumpButton sits at offset 19 for the left side and at 27 + 19 = 46 for the right.
  ICP_ADD(b, d->systems[0], 32, 0x0001, "Fuel_->systems[0]", "struct FUELSysType");
  ICP_ADD(b, d->systems[1], 32, 0x0003, "Fuel_->systems[1]", "struct FUELSysType");
  ICP_ADD(b, d->systems[0].FuelTankTemperature, 64, 0x0581, "Fuel_->systems[0].FuelTankTemperature", "int");
  ICP_ADD(b, d->systems[1].FuelTankTemperature, 64, 0x0582, "Fuel_->systems[1].FuelTankTemperature", "int");
  ICP_ADD(b, d->systems[0].FuelQuantity_Kgs, 64, 0x0581, "Fuel_->systems[0].FuelQuantity_Kgs", "double");
  ICP_ADD(b, d->systems[1].FuelQuantity_Kgs, 64, 0x0582, "Fuel_->systems[1].FuelQuantity_Kgs", "double");
  // Install follows the last entry and precedes RegisterBlock, so the table is in place before the
  // block can be looked up.
  b.Install(d->header, 0x6000);

  // The side byte tells the fuel system's per-side step which engine and
  // breakers a record belongs to; the left record keeps its zero.
  d->systems[1].side = 1;

  RegisterBlock(registry, kFuelBlockKey, d, kFuelIcpKey, &d->header);
  return d;
}

void ReleaseFuelSystemData(CProp* registry) {
  auto* d = registry->get<FuelSystemData>(kFuelBlockKey);
  // Without a block under the key, for example after an earlier release, there is nothing to free.
  if (!d) return;
  ReleaseBlock(registry, kFuelBlockKey, d, kFuelIcpKey, &d->header);
}

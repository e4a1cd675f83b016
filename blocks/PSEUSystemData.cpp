/*
 * Creates, registers and releases the weight-on-wheels block: one per registry, zeroed at the
 * start, with its table installed in its own header before registration, and null when the
 * allocation fails.
 */
#include "blocks/PSEUSystemData.h"

#include "framework/CProp.h"

PSEUSystemData* GetPSEUSystemData(CProp* registry) {
  if (auto* existing = registry->get<PSEUSystemData>(kPSEUBlockKey)) return existing;
  auto* d = AllocateZeroedBlock<PSEUSystemData>(kPSEUBlockKey);
  if (!d) return nullptr;

  IcpTableBuilder b;
  ICP_ADD(b, d->controls.to_warn_switch, 32, 0x000A, "PSEU_->controls.to_warn_switch", "unsigned char");
  // The debounced result and the three gear contacts carry identical numbers. outputs.unpowered
  // and outputs.takeoff_warning have no entry.
  ICP_ADD(b, d->outputs.WOW, 64, 0x0582, "PSEU_->outputs.WOW", "unsigned char");
  ICP_ADD(b, d->sensors.WOW_L, 64, 0x0582, "PSEU_->sensors.WOW_L", "unsigned char");
  ICP_ADD(b, d->sensors.WOW_R, 64, 0x0582, "PSEU_->sensors.WOW_R", "unsigned char");
  ICP_ADD(b, d->sensors.WOW_C, 64, 0x0582, "PSEU_->sensors.WOW_C", "unsigned char");
  b.Install(d->header, 0x8800);

  RegisterBlock(registry, kPSEUBlockKey, d, kPSEUIcpKey, &d->header);
  return d;
}

void ReleasePSEUSystemData(CProp* registry) {
  auto* d = registry->get<PSEUSystemData>(kPSEUBlockKey);
  if (!d) return;
  ReleaseBlock(registry, kPSEUBlockKey, d, kPSEUIcpKey, &d->header);
}

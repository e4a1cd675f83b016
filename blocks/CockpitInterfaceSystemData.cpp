/*
 * Creates, on the first request, the cockpit interface block with a descriptor table for its three
 * request and report words; later requests get the registered block back until it is released.
 */
#include "blocks/CockpitInterfaceSystemData.h"

#include "framework/CProp.h"

CockpitInterfaceSystemData* GetCockpitInterfaceSystemData(CProp* registry) {
  if (auto* existing = registry->get<CockpitInterfaceSystemData>(kCockpitInterfaceBlockKey)) return existing;
  auto* d = AllocateZeroedBlock<CockpitInterfaceSystemData>(kCockpitInterfaceBlockKey);
  if (!d) return nullptr;

  // Index 0 becomes board 1 and index 6 board 7.
  for (int i = 0; i < CockpitInterfaceSystemData::kBoards; ++i)
    d->boards[i].board_number = static_cast<uint8_t>(i + 1);

  IcpTableBuilder b;
  ICP_ADD(b, d->board_configuration_request, 8, 0x0090, "CockpitInterface_->board_configuration_request",
          "unsigned short");
  ICP_ADD(b, d->board_configured_report, 8, 0x0090, "CockpitInterface_->board_configured_report",
          "unsigned short");
  ICP_ADD(b, d->board_all_reset, 8, 0x0090, "CockpitInterface_->board_all_reset", "unsigned short");
  b.Install(d->header, 0xF800);

  // Registration comes last, so a lookup by name cannot find a block whose table is not installed
  // yet.
  RegisterBlock(registry, kCockpitInterfaceBlockKey, d, kCockpitInterfaceIcpKey, &d->header);
  return d;
}

void ReleaseCockpitInterfaceSystemData(CProp* registry) {
  auto* d = registry->get<CockpitInterfaceSystemData>(kCockpitInterfaceBlockKey);
  if (!d) return;
  ReleaseBlock(registry, kCockpitInterfaceBlockKey, d, kCockpitInterfaceIcpKey, &d->header);
}

/*
 * Provides the registered block of airframe time counters, built on the first call and handed out
 * again by later ones, and frees it together with its descriptor table.
 */
#include "blocks/MaintenanceSystemData.h"

#include "framework/CProp.h"

MaintenanceSystemData* GetMaintenanceSystemData(CProp* registry) {
  if (auto* existing = registry->get<MaintenanceSystemData>(kMaintenanceBlockKey)) return existing;
  auto* d = AllocateZeroedBlock<MaintenanceSystemData>(kMaintenanceBlockKey);
  if (!d) return nullptr;

  MaintenanceTimesType& t = d->times_;
  IcpTableBuilder b;
  ICP_ADD(b, t.flightHours, 64, 0x8480, "Maintenance_->times_.flightHours", "double");
  // Each array element has its own descriptor and so its own id: counting from 0xF200 for
  // flightHours, the engines get 0xF201 and 0xF202, the brakes 0xF203 and 0xF204, and landings
  // 0xF205. operatingHours has no entry and takes up no id.
  ICP_ADD(b, t.engineHours[0], 64, 0x8481, "Maintenance_->times_.engineHours[0]", "double");
  ICP_ADD(b, t.engineHours[1], 64, 0x8481, "Maintenance_->times_.engineHours[1]", "double");
  ICP_ADD(b, t.brakesHours[0], 64, 0x8482, "Maintenance_->times_.brakesHours[0]", "double");
  ICP_ADD(b, t.brakesHours[1], 64, 0x8482, "Maintenance_->times_.brakesHours[1]", "double");
  ICP_ADD(b, t.landings, 64, 0x8483, "Maintenance_->times_.landings", "unsigned int");
  b.Install(d->header, 0xF200);

  RegisterBlock(registry, kMaintenanceBlockKey, d, kMaintenanceIcpKey, &d->header);
  return d;
}

void ReleaseMaintenanceSystemData(CProp* registry) {
  auto* d = registry->get<MaintenanceSystemData>(kMaintenanceBlockKey);
  if (!d) return;
  ReleaseBlock(registry, kMaintenanceBlockKey, d, kMaintenanceIcpKey, &d->header);
}

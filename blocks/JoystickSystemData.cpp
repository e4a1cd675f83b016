/*
 * Creates the joystick block once per registry, describes its one exchanged variable and releases
 * block and table on request.
 */
#include "blocks/JoystickSystemData.h"

#include "framework/CProp.h"

JoystickSystemData* GetJoystickSystemData(CProp* registry) {
  if (auto* existing = registry->get<JoystickSystemData>(kJoystickBlockKey)) return existing;
  auto* d = AllocateZeroedBlock<JoystickSystemData>(kJoystickBlockKey);
  if (!d) return nullptr;

  IcpTableBuilder b;
  ICP_ADD(b, d->JoystickInitialised, 64, ICP_NO_REFRESH, "Joystick_->JoystickInitialised", "unsigned char");
  // Ids run upward from 0xFFFE, so only two entries fit in 16 bits; a third would wrap to 0.
  b.Install(d->header, 0xFFFE);

  RegisterBlock(registry, kJoystickBlockKey, d, kJoystickIcpKey, &d->header);
  return d;
}

void ReleaseJoystickSystemData(CProp* registry) {
  auto* d = registry->get<JoystickSystemData>(kJoystickBlockKey);
  if (!d) return;
  ReleaseBlock(registry, kJoystickBlockKey, d, kJoystickIcpKey, &d->header);
}

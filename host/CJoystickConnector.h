/*
 * Binds the BlockSystem template to JoystickSystemData and its get and release functions.
 */
#pragma once
#include "blocks/JoystickSystemData.h"
#include "framework/BlockSystem.h"

class CJoystickConnector : public BlockSystem<JoystickSystemData, GetJoystickSystemData, ReleaseJoystickSystemData> {
 public:
  explicit CJoystickConnector(CProp* registry);
  void Update() override;
};

#include "systems/CElectricalSystem.h"

CElectricalSystem::CElectricalSystem(CProp* registry) : BlockSystem(registry, 0) {
  if (block_) {
    // Starting switch positions: batteries, generators and external power on.
    auto& c = block_->control;
    c.stbyBat = c.auxBat = c.mainBat = c.batMaster = 1;
    c.dcGen1 = c.dcGen2 = c.dcExtPower = 1;
    c.acGen1 = c.acGen2 = 1;
    block_->gpuRequested = 1;
    block_->out.advcau_bright = 255;
  }
  constructed = 1;
}

void CElectricalSystem::Update() {}

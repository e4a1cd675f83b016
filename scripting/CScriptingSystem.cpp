#include "scripting/CScriptingSystem.h"

#include "framework/CProp.h"

CScriptingSystem::CScriptingSystem(CProp* registry) : BlockSystem(registry, 1) {
  registry->addObject("Scripting System instance", this);
  constructed = 1;
}

CScriptingSystem::~CScriptingSystem() { registry_->removeObject("Scripting System instance"); }

void CScriptingSystem::Update() {}

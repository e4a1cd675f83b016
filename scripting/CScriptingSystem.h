#pragma once
#include "blocks/ScriptingSystemData.h"
#include "framework/BlockSystem.h"

// The interpreter of the aircraft's script files.
class CScriptingSystem : public BlockSystem<ScriptingSystemData, GetScriptingSystemData, ReleaseScriptingSystemData> {
 public:
  explicit CScriptingSystem(CProp* registry);
  ~CScriptingSystem() override;
  void Update() override;
};

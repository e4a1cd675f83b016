#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "framework/ModuleContext.h"
#include "module/SettingAhead.h"

class CProp;
class CKVZ7Base;

// Fetches the 32 blocks in their fixed order; right after the EFIS block it
// writes the display brightness defaults.
void FetchModuleBlocks(CProp* registry);

// The base object while the module is started, else null.
CKVZ7Base* ModuleBase();

// How the stand-in host wants the module started (before the load entry).
struct ModuleStartOptions {
  bool manual_ticks = false;
  uint32_t thread_stop_timeout_ms = 0;  // 0: the default
  uint32_t drawing_startup_wait_ms = 0;  // see BaseOptions
  std::string install_folder;           // empty: the module file's install folder
  // Settings rows read ahead of the settings file's, so they stand in place
  // of the file's own (the first row of a section and key wins).
  std::vector<SettingAhead> settings_ahead;
};
void SetModuleStartOptions(const ModuleStartOptions& options);
const ModuleStartOptions& CurrentModuleStartOptions();

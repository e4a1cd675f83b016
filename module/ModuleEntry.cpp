// The module's outer shell: the records the host's gauge interface reads and
// the load and unload entries it reaches through them.
#include "module/ModuleEntry.h"

#include <dlfcn.h>


#include "module/GaugeList.h"
#include "framework/ModuleContext.h"
#include "platform/gauge/PanelServices.h"

extern "C" {
void ModuleInit();
void ModuleDeinit();

__attribute__((visibility("default"))) gauge::ImportEntry ImportTable[2] = {{gauge::kPanelsImportId, nullptr},
                                                                            {0, nullptr}};
__attribute__((visibility("default"))) gauge::Linkage Linkage = {
    0x13, ModuleInit, ModuleDeinit, {0, 0}, 0x900, LinkedGaugeHeaders()};

__attribute__((visibility("default"))) void ModuleInit() { GaugeModuleStart(); }
__attribute__((visibility("default"))) void ModuleDeinit() { GaugeModuleStop(); }
}

namespace {
// Known from load on: the host may call a service before it starts the module.
[[maybe_unused]] const bool kServiceSlotKnown = (SetHostPanelServiceSlot(&ImportTable[0].table), true);
}  // namespace

std::string InstallFolderOf(const std::string& module_path) {
  std::string path = module_path;
  for (int cut = 0; cut < 2; ++cut) {
    const size_t slash = path.find_last_of('/');
    path = slash == std::string::npos ? std::string() : path.substr(0, slash);
  }
  return path.empty() ? std::string(".") : path;
}

std::string GetModuleFolder() {
  Dl_info info{};
  std::string path;
  if (dladdr(reinterpret_cast<void*>(&ImportTable), &info) && info.dli_fname) path = info.dli_fname;
  return InstallFolderOf(path);
}

/*
 * Keeps a table of named modules and hands out the address of a table record as the module handle,
 * which Export and Unload cast back. Records stay in a std::map, whose nodes do not move, so a
 * handle survives later additions and removals. The tables are guarded by a mutex per object; the
 * process-wide choice of loader has its own.
 */
#include "platform/weatherengine/ModuleLoader.h"

namespace weatherengine {

void InProcessModules::Add(const std::string& module_name, Exports exports) {
  std::lock_guard lock(mutex_);
  // A name added again reuses its record: earlier handles see the new exports, and the loaded
  // count carries on.
  Module& m = modules_[module_name];
  m.exports = std::move(exports);
  m.is_present = true;
}

void InProcessModules::Remove(const std::string& module_name) {
  std::lock_guard lock(mutex_);
  const auto it = modules_.find(module_name);
  if (it == modules_.end()) return;
  it->second.exports.clear();
  it->second.is_present = false;
}

int InProcessModules::LoadCount(const std::string& module_name) const {
  std::lock_guard lock(mutex_);
  const auto it = load_counts_.find(module_name);
  return it == load_counts_.end() ? 0 : it->second;
}

int InProcessModules::LoadedCount() const {
  std::lock_guard lock(mutex_);
  int count = 0;
  for (const auto& [name, module] : modules_) count += module.loaded;
  return count;
}

void* InProcessModules::Load(const char* module_name) {
  if (!module_name) return nullptr;
  std::lock_guard lock(mutex_);
  // Counted in a separate map before the lookup, so an unknown name gets a count without gaining a
  // record.
  ++load_counts_[module_name];
  const auto it = modules_.find(module_name);
  if (it == modules_.end() || !it->second.is_present) return nullptr;
  ++it->second.loaded;
  return &it->second;
}

void* InProcessModules::Export(void* module, const char* export_name) {
  if (!module || !export_name) return nullptr;
  std::lock_guard lock(mutex_);
  const auto& exports = static_cast<Module*>(module)->exports;
  const auto it = exports.find(export_name);
  return it == exports.end() ? nullptr : it->second;
}

void InProcessModules::Unload(void* module) {
  if (!module) return;
  std::lock_guard lock(mutex_);
  auto* m = static_cast<Module*>(module);
  if (m->loaded > 0) --m->loaded;
}

namespace {

std::mutex g_mutex;
std::shared_ptr<ModuleLoader>& Installed() {
  static std::shared_ptr<ModuleLoader> loader = std::make_shared<InProcessModules>();
  return loader;
}

}  // namespace

std::shared_ptr<ModuleLoader> InstallModuleLoader(std::shared_ptr<ModuleLoader> loader) {
  std::lock_guard lock(g_mutex);
  // This reference keeps the old loader alive across the assignment, so it is not destroyed while
  // g_mutex is held.
  std::shared_ptr<ModuleLoader> previous = Installed();
  Installed() = loader ? std::move(loader) : std::make_shared<InProcessModules>();
  return previous;
}

std::shared_ptr<ModuleLoader> InstalledModuleLoader() {
  std::lock_guard lock(g_mutex);
  return Installed();
}

}  // namespace weatherengine

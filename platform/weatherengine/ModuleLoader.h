#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <string>

// Outside modules loaded at run time by name and looked up by export name, as
// the platform's module calls do. The module asks the installed loader; the
// default one holds no modules, so an optional outside component (the
// weather engine) is absent unless the stand-in host or a test installs it.
namespace weatherengine {

class ModuleLoader {
 public:
  virtual ~ModuleLoader() = default;
  // A handle for the module, null when it is not there.
  virtual void* Load(const char* module_name) = 0;
  // The address of an exported function or datum, null when it is missing.
  virtual void* Export(void* module, const char* export_name) = 0;
  virtual void Unload(void* module) = 0;
};

// Modules that live in this process: each a name and a table of exports.
class InProcessModules : public ModuleLoader {
 public:
  using Exports = std::map<std::string, void*>;

  void Add(const std::string& module_name, Exports exports);
  // Later loads fail; handles already given stay valid but find no exports.
  void Remove(const std::string& module_name);
  // Loads asked for this name (successful or not) and modules still loaded.
  int LoadCount(const std::string& module_name) const;
  int LoadedCount() const;

  void* Load(const char* module_name) override;
  void* Export(void* module, const char* export_name) override;
  void Unload(void* module) override;

 private:
  struct Module {
    Exports exports;
    int loaded = 0;
    bool is_present = false;
  };
  mutable std::mutex mutex_;
  std::map<std::string, Module> modules_;  // never erased: a record's address is its handle
  std::map<std::string, int> load_counts_;
};

// The loader the module uses from now on; null restores the empty default.
// Returns the one installed before.
std::shared_ptr<ModuleLoader> InstallModuleLoader(std::shared_ptr<ModuleLoader> loader);
std::shared_ptr<ModuleLoader> InstalledModuleLoader();

// Installs a loader for its own lifetime.
class ScopedModuleLoader {
 public:
  explicit ScopedModuleLoader(std::shared_ptr<ModuleLoader> loader)
      : previous_(InstallModuleLoader(std::move(loader))) {}
  ~ScopedModuleLoader() { InstallModuleLoader(std::move(previous_)); }
  ScopedModuleLoader(const ScopedModuleLoader&) = delete;
  ScopedModuleLoader& operator=(const ScopedModuleLoader&) = delete;

 private:
  std::shared_ptr<ModuleLoader> previous_;
};

}  // namespace weatherengine

#include "platform/win32/ModuleHandle.h"

#include <dlfcn.h>

namespace win32 {

void* GetModuleHandleA(const char* module_name) {
  // RTLD_NOLOAD finds a loaded module without loading it; the reference that
  // dlopen adds is given back at once, as the platform's call adds none.
  void* handle = dlopen(module_name, RTLD_LAZY | RTLD_NOLOAD);
  if (handle && module_name) dlclose(handle);
  return handle;
}

}  // namespace win32

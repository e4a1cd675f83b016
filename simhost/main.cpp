// Stand-in simulator host: loads the module and reports what it found.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  std::string install = ".";
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--install") == 0) install = argv[i + 1];

  const std::string self = argv[0];
  const std::string dir = self.find('/') == std::string::npos ? "." : self.substr(0, self.rfind('/'));
  const std::string module_path = dir + "/libkvz27_main.so";
  void* module = dlopen(module_path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    std::fprintf(stderr, "kvz27-host: cannot load %s: %s\n", module_path.c_str(), dlerror());
    return 1;
  }
  std::printf("kvz27-host: loaded %s (install folder %s)\n", module_path.c_str(), install.c_str());
  dlclose(module);
  std::printf("kvz27-host: module unloaded\n");
  return 0;
}

#include "tests/support/BlockCleanup.h"

#include <cstdlib>
#include <string>

#include "framework/CProp.h"
#include "framework/IcpTable.h"

void ReleaseAllBlocks(CProp& registry) {
  for (int32_t i = 0; i < registry.count(); ++i)
    if (std::string(registry.nameAt(i)).rfind("ICP ", 0) == 0)
      FreeIcpTable(*static_cast<IcpTableHeader*>(registry.objectAt(i)));
  for (int32_t i = registry.count() - 1; i >= 0; --i) {
    const std::string name = registry.nameAt(i);
    const bool is_block = name.size() > 12 && (name.compare(name.size() - 11, 11, "System data") == 0 ||
                                               name.compare(name.size() - 11, 11, "System Data") == 0);
    if (is_block) std::free(registry.objectAt(i));
    registry.removeObject(name.c_str());
  }
}

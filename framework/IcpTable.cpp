/*
 * Builds, looks up and tears down the descriptor tables that list a block's exported variables,
 * and manages the blocks themselves. A builder collects entries in id order, and Install copies
 * them to a heap table reached through a 32-bit handle in the block's header. RegisterBlock then
 * publishes header and block by name, and ReleaseBlock undoes all of it in reverse dependency
 * order.
 */
#include "framework/IcpTable.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "framework/CProp.h"
#include "framework/ErrorLog.h"

IcpDescriptor* IcpTableHeader::Find(uint16_t id) const {
  IcpDescriptor* entries = Table();
  if (!entries) return nullptr;
  // The subtraction wraps in 16 bits, so one comparison covers both ends: with base 100, id 103
  // gives 3, while id 99 gives 65535 and fails for a smaller table.
  const uint16_t index = static_cast<uint16_t>(id - idBase);
  return index < count ? &entries[index] : nullptr;
}

IcpTableBuilder& IcpTableBuilder::Add(const void* address, size_t size, uint8_t rate_divider,
                                      uint16_t flags, const char* name, const char* type_name,
                                      const void* alt_address, size_t alt_size) {
  entries_.push_back(IcpDescriptor{const_cast<void*>(address), static_cast<uint16_t>(size), rate_divider,
                                   flags, name, type_name, const_cast<void*>(alt_address),
                                   static_cast<uint16_t>(alt_size)});
  return *this;
}

bool IcpTableBuilder::Install(IcpTableHeader& header, uint16_t id_base, const char* failure_message,
                              bool log_size) {
  // Cleared first, so that a failure below leaves an empty header. An earlier table is not freed
  // here; FreeIcpTable has to run before a second Install.
  header.count = 0;
  header.idBase = id_base;
  header.table = 0;
  auto* table = new (std::nothrow) IcpDescriptor[entries_.size()];
  const uint32_t handle = table ? IcpDescriptorHandles::Register(table) : 0;
  // Handle 0 means either no memory or no free handle slot; delete[] accepts the null of the first
  // case.
  if (handle == 0) {
    delete[] table;
    if (failure_message) {
      const int32_t bytes = static_cast<int32_t>(entries_.size() * 23);
      LogBaseError(failure_message, log_size ? bytes : kLogValueAbsent);
    }
    return false;
  }
  std::copy(entries_.begin(), entries_.end(), table);
  header.count = static_cast<int32_t>(entries_.size());
  header.table = handle;
  return true;
}

void FreeIcpTable(IcpTableHeader& header) {
  // The pointer must be fetched before Release, after which the handle resolves to null.
  IcpDescriptor* table = header.Table();
  IcpDescriptorHandles::Release(header.table);
  delete[] table;
  header.table = 0;
  header.count = 0;
}

void* AllocateZeroedBlock(size_t size, const char* block_key) {
  void* block = std::calloc(1, size);
  if (!block) LogBaseError(block_key, static_cast<int32_t>(size));
  return block;
}

void RegisterBlock(CProp* registry, const char* block_key, void* block, const char* icp_key,
                   IcpTableHeader* header) {
  if (!registry) return;
  if (icp_key && header) registry->addObject(icp_key, header);
  if (block_key) registry->addObject(block_key, block);
}

void ReleaseBlock(CProp* registry, const char* block_key, void* block, const char* icp_key,
                  IcpTableHeader* header) {
  if (registry) {
    if (icp_key && registry->getObject(icp_key)) registry->removeObject(icp_key);
    if (block_key && registry->getObject(block_key)) registry->removeObject(block_key);
  }
  // The names go first so that no lookup finds freed memory, and the table goes before the block
  // because the header lies inside the block.
  if (header) FreeIcpTable(*header);
  std::free(block);
}

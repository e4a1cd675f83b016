#include "platform/win32/Resources.h"

#include <cstring>
#include <mutex>
#include <span>
#include <unordered_map>

namespace win32 {
namespace {

struct ResourceTables {
  std::mutex mutex;
  std::unordered_map<void*, std::span<const ResourceRecord>> by_module;
};

ResourceTables& Tables() {
  static ResourceTables tables;
  return tables;
}

// The record this thread locked last: its name wins when several resources
// share the bytes a caller then registers.
thread_local const ResourceRecord* t_last_locked = nullptr;

}  // namespace

void SetModuleResources(void* module, const ResourceRecord* records, size_t count) {
  ResourceTables& tables = Tables();
  std::lock_guard lock(tables.mutex);
  if (count == 0 || records == nullptr) {
    tables.by_module.erase(module);
    return;
  }
  tables.by_module[module] = std::span(records, count);
}

HRSRC FindResourceA(void* module, uint16_t id, const char* type) {
  if (type == nullptr) return nullptr;
  ResourceTables& tables = Tables();
  std::lock_guard lock(tables.mutex);
  auto found = tables.by_module.find(module);
  if (found == tables.by_module.end()) return nullptr;
  for (const ResourceRecord& record : found->second)
    if (record.id == id && record.type != nullptr && std::strcmp(record.type, type) == 0) return &record;
  return nullptr;
}

// The loaded handle is the record itself, so that locking it can note which
// resource the bytes belong to: several resources may share the same bytes.
HGLOBAL LoadResource(void*, HRSRC resource) { return resource; }

const void* LockResource(HGLOBAL loaded) {
  if (loaded == nullptr) return nullptr;
  const auto* record = static_cast<const ResourceRecord*>(loaded);
  t_last_locked = record;
  return record->bytes;
}

uint32_t SizeofResource(void*, HRSRC resource) { return resource != nullptr ? resource->size : 0; }

const char* ResourceFaceName(const void* bytes) {
  if (bytes == nullptr) return nullptr;
  if (t_last_locked != nullptr && t_last_locked->bytes == bytes) return t_last_locked->face_name;
  ResourceTables& tables = Tables();
  std::lock_guard lock(tables.mutex);
  for (const auto& [module, records] : tables.by_module)
    for (const ResourceRecord& record : records)
      if (record.bytes == bytes && record.face_name != nullptr) return record.face_name;
  return nullptr;
}

}  // namespace win32

/*
 * Keeps one registered block for the variable exchange and searches the descriptor tables
 * collected in it. Both searches walk the first recordCount records in order and stop at the first
 * match, so where two tables share an id or a name, collection order decides.
 */
#include "blocks/InterfaceSystemData.h"

#include <cstring>

#include "framework/CProp.h"

InterfaceSystemData* GetInterfaceSystemData(CProp* registry) {
  if (auto* existing = registry->get<InterfaceSystemData>(kInterfaceBlockKey)) return existing;
  auto* d = AllocateZeroedBlock<InterfaceSystemData>(kInterfaceBlockKey);
  if (!d) return nullptr;
  IcpTableBuilder b;
  ICP_ADD(b, d->interface_resend_data_flag, 0, 0x0000, "Interface_->interface_resend_data_flag", "unsigned char");
  ICP_ADD(b, d->situationFileName, 4, 0x0600, "Interface_->situationFileName", "char [256]");
  ICP_ADD(b, d->situationControl, 4, 0x0600, "Interface_->situationControl", "unsigned char");
  b.Install(d->header, 0x0000);
  RegisterBlock(registry, kInterfaceBlockKey, d, kInterfaceIcpKey, &d->header);
  return d;
}

void ReleaseInterfaceSystemData(CProp* registry) {
  auto* d = registry->get<InterfaceSystemData>(kInterfaceBlockKey);
  if (d) ReleaseBlock(registry, kInterfaceBlockKey, d, kInterfaceIcpKey, &d->header);
}

IcpDescriptor* FindVariableByName(const InterfaceSystemData* data, const char* name, uint16_t* id) {
  if (!data || !name) return nullptr;
  // A freshly zeroed block has recordCount 0, so the search finds nothing until records are
  // collected.
  for (int32_t r = 0; r < data->recordCount; ++r) {
    const IcpTableHeader* header = data->records[r];
    IcpDescriptor* table = header ? header->Table() : nullptr;
    if (!table) continue;
    for (int32_t e = 0; e < header->count; ++e) {
      if (table[e].name && std::strcmp(table[e].name, name) == 0) {
        // The id is computed from the entry's index: base 0x0000 and index 2 give situationControl
        // the id 2. The cast wraps sums above 0xFFFF, and a failed search leaves the caller's id
        // untouched.
        if (id) *id = static_cast<uint16_t>(header->idBase + e);
        return &table[e];
      }
    }
  }
  return nullptr;
}

IcpDescriptor* FindVariableById(const InterfaceSystemData* data, uint16_t id) {
  if (!data) return nullptr;
  for (int32_t r = 0; r < data->recordCount; ++r)
    if (IcpDescriptor* d = data->records[r] ? data->records[r]->Find(id) : nullptr) return d;
  return nullptr;
}

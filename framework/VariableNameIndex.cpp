#include "framework/VariableNameIndex.h"

#include <algorithm>

#include "blocks/InterfaceSystemData.h"

namespace {

int32_t RecordCount(const InterfaceSystemData& data) {
  return std::clamp(data.recordCount, int32_t{0}, int32_t{InterfaceSystemData::kMaxRecords});
}

}  // namespace

IcpDescriptor* VariableNameIndex::Find(const InterfaceSystemData* data, const char* name) {
  if (!data || !name) return nullptr;
  if (!IsCurrent(data)) Build(data);
  const auto found = by_name_.find(std::string_view(name));
  return found != by_name_.end() ? found->second : nullptr;
}

// Comparing the records' addresses, tables and lengths costs a few pointers
// per record, where a walk compares every name of every table.
bool VariableNameIndex::IsCurrent(const InterfaceSystemData* data) const {
  if (data != data_ || static_cast<size_t>(RecordCount(*data)) != records_.size()) return false;
  for (size_t r = 0; r < records_.size(); ++r) {
    const IcpTableHeader* header = data->records[r];
    const Record& was = records_[r];
    if (header != was.header || (header && (header->Table() != was.table || header->count != was.count)))
      return false;
  }
  return true;
}

void VariableNameIndex::Build(const InterfaceSystemData* data) {
  data_ = data;
  records_.clear();
  by_name_.clear();
  for (int32_t r = 0; r < RecordCount(*data); ++r) {
    const IcpTableHeader* header = data->records[r];
    IcpDescriptor* table = header ? header->Table() : nullptr;
    records_.push_back({header, table, header ? header->count : 0});
    if (!table) continue;
    // The first of a name stays: FindVariableByName stops there.
    for (int32_t e = 0; e < header->count; ++e)
      if (table[e].name) by_name_.emplace(std::string_view(table[e].name), &table[e]);
  }
}

#pragma once
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

struct IcpDescriptor;
struct IcpTableHeader;
struct InterfaceSystemData;

// The described variables of the exchange's collected records by name, for a
// caller that looks names up on every frame (the host's traced and scenario
// variables): Find gives what FindVariableByName gives, the first variable of
// that name in record order, without walking every table. It is built on the
// first look-up and again whenever the collected records, their tables or
// their lengths differ from those it was built from. One thread at a time.
class VariableNameIndex {
 public:
  IcpDescriptor* Find(const InterfaceSystemData* data, const char* name);

 private:
  struct Record {
    const IcpTableHeader* header;
    const IcpDescriptor* table;
    int32_t count;
  };
  bool IsCurrent(const InterfaceSystemData* data) const;
  void Build(const InterfaceSystemData* data);

  const InterfaceSystemData* data_ = nullptr;
  std::vector<Record> records_;
  std::unordered_map<std::string_view, IcpDescriptor*> by_name_;  // the names lie in the tables
};

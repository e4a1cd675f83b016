// The variable-by-code bridge: a program inside the host reads or writes any
// described block variable through four named variables, naming the
// variable by the code of its descriptor name.
#include <cmath>
#include <cstring>
#include <string_view>

#include "blocks/InterfaceSystemData.h"
#include "framework/IcpTable.h"
#include "host/connector/FSXConnector.h"
#include "host/gauges/PanelServiceCalls.h"

namespace {

constexpr double kDoneCode = 9991999.0;
constexpr double kNotFoundCode = 9992999.0;

enum class CodeType { kOther, kU8, kI8, kU16, kI16, kI32, kU32, kF32, kF64 };

struct TypeWidth {
  CodeType type;
  size_t bytes;
};

// Exact type names only: "char", 64-bit integers, records and arrays are
// none of these and are neither read nor written.
TypeWidth TypeOf(const IcpDescriptor& d) {
  struct Entry {
    const char* name;
    CodeType type;
    size_t bytes;
  };
  static constexpr Entry kTypes[] = {
      {"unsigned char", CodeType::kU8, 1},  {"signed char", CodeType::kI8, 1},   {"unsigned short", CodeType::kU16, 2},
      {"signed short", CodeType::kI16, 2},  {"short", CodeType::kI16, 2},        {"int", CodeType::kI32, 4},
      {"long", CodeType::kI32, 4},          {"unsigned int", CodeType::kU32, 4}, {"unsigned long", CodeType::kU32, 4},
      {"float", CodeType::kF32, 4},         {"double", CodeType::kF64, 8},
  };
  if (!d.typeName || !d.address) return {CodeType::kOther, 0};
  for (const Entry& e : kTypes) {
    // A descriptor narrower than its type name says is not touched: the
    // access would reach past the variable.
    if (std::string_view(d.typeName) == e.name) return d.size >= e.bytes ? TypeWidth{e.type, e.bytes} : TypeWidth{};
  }
  return {CodeType::kOther, 0};
}

template <class T>
T Load(const void* address) {
  T v;
  std::memcpy(&v, address, sizeof v);
  return v;
}

template <class T>
void Store(void* address, T v) {
  std::memcpy(address, &v, sizeof v);
}

double ReadAsDouble(const IcpDescriptor& d) {
  switch (TypeOf(d).type) {
    case CodeType::kU8: return Load<uint8_t>(d.address);
    case CodeType::kI8: return Load<int8_t>(d.address);
    case CodeType::kU16: return Load<uint16_t>(d.address);
    case CodeType::kI16: return Load<int16_t>(d.address);
    case CodeType::kI32: return Load<int32_t>(d.address);
    case CodeType::kU32: return Load<uint32_t>(d.address);
    case CodeType::kF32: return Load<float>(d.address);
    case CodeType::kF64: return Load<double>(d.address);
    case CodeType::kOther: break;
  }
  return 0.0;
}

// floor(v + 0.5) as a 64-bit integer; values beyond its range (and NaN)
// give 0 rather than an undefined conversion.
int64_t RoundedInteger(double v) {
  const double r = std::floor(v + 0.5);
  return r >= -9.2e18 && r <= 9.2e18 ? static_cast<int64_t>(r) : 0;
}

// Integers take the rounded value cut to their width (300 into a byte is 44).
void WriteFromDouble(const IcpDescriptor& d, double v) {
  const auto bits = static_cast<uint64_t>(RoundedInteger(v));
  switch (TypeOf(d).type) {
    case CodeType::kU8:
    case CodeType::kI8: Store(d.address, static_cast<uint8_t>(bits)); break;
    case CodeType::kU16:
    case CodeType::kI16: Store(d.address, static_cast<uint16_t>(bits)); break;
    case CodeType::kI32:
    case CodeType::kU32: Store(d.address, static_cast<uint32_t>(bits)); break;
    case CodeType::kF32: Store(d.address, static_cast<float>(v)); break;
    case CodeType::kF64: Store(d.address, v); break;
    case CodeType::kOther: break;
  }
}

int32_t ModelVarIndex(std::string_view name) {
  for (int i = 0; i < FSXConnector::kModelVarCount; ++i)
    if (name == FSXConnector::kModelVarNames[i]) return i;
  return -1;
}

// The descriptor of a code: from the cache, else the first in collection and
// table order, cached while there is room.
const IcpDescriptor* FindByCode(VarCodeCache& cache, const InterfaceSystemData* exchange, int32_t code) {
  for (uint16_t i = 0; i < cache.count; ++i)
    if (cache.pairs[i].code == code) return cache.pairs[i].descriptor;
  if (!exchange) return nullptr;
  for (int32_t r = 0; r < exchange->recordCount && r < InterfaceSystemData::kMaxRecords; ++r) {
    const IcpTableHeader* record = exchange->records[r];
    const IcpDescriptor* table = record ? record->Table() : nullptr;
    if (!table) continue;
    for (int32_t k = 0; k < record->count; ++k) {
      if (!table[k].name || FSXConnector::VarNameCode(table[k].name) != code) continue;
      if (cache.count < VarCodeCache::kCapacity) cache.pairs[cache.count++] = {code, &table[k]};
      return &table[k];
    }
  }
  return nullptr;
}

// The pending code of a code variable; 0 when nothing is pending.
int32_t PendingCode(double value) {
  const int64_t c = RoundedInteger(value);
  const auto code = static_cast<int32_t>(c >= INT32_MIN && c <= INT32_MAX ? c : 0);
  return code == static_cast<int32_t>(kDoneCode) || code == static_cast<int32_t>(kNotFoundCode) ? 0 : code;
}

}  // namespace

int32_t FSXConnector::VarNameCode(const char* name) {
  // Summed in 32 bits with wrap-around, as the code is defined.
  uint32_t sum = 0;
  for (uint32_t position = 1; name && name[position - 1] != '\0'; ++position)
    sum += static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(name[position - 1]))) * position;
  return static_cast<int32_t>(sum);
}

void FSXConnector::ServeVarByCode() {
  static const int32_t kReadCode = ModelVarIndex("KVZ_VAR_READ_CODE");
  static const int32_t kReadValue = ModelVarIndex("KVZ_VAR_READ_VALUE");
  static const int32_t kWriteCode = ModelVarIndex("KVZ_VAR_WRITE_CODE");
  static const int32_t kWriteValue = ModelVarIndex("KVZ_VAR_WRITE_VALUE");
  if (kReadCode < 0 || kReadValue < 0 || kWriteCode < 0 || kWriteValue < 0) return;

  if (const int32_t c = PendingCode(GetHostNamedVariable(model_var_ids_[kReadCode])); c != 0) {
    if (const IcpDescriptor* d = FindByCode(var_code_cache_, Interface_, c)) {
      SetHostNamedVariable(model_var_ids_[kReadValue], ReadAsDouble(*d));
      SetHostNamedVariable(model_var_ids_[kReadCode], kDoneCode);
    } else {
      SetHostNamedVariable(model_var_ids_[kReadCode], kNotFoundCode);
    }
  }

  if (const int32_t c = PendingCode(GetHostNamedVariable(model_var_ids_[kWriteCode])); c != 0) {
    if (const IcpDescriptor* d = FindByCode(var_code_cache_, Interface_, c)) {
      WriteFromDouble(*d, GetHostNamedVariable(model_var_ids_[kWriteValue]));
      SetHostNamedVariable(model_var_ids_[kWriteCode], kDoneCode);
    } else {
      SetHostNamedVariable(model_var_ids_[kWriteCode], kNotFoundCode);
    }
  }
}

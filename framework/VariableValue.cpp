/*
 * Turns a described variable into a double and back, choosing the C++ type from the descriptor's
 * type-name text. Find maps that text to a kind and a byte size, and the public functions then
 * switch on the kind. Reading and writing also need an address and a matching size, while
 * VariableHolds looks at the type name alone, so its true does not promise that a write succeeds.
 * Nothing is kept between calls.
 */
#include "framework/VariableValue.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "framework/IcpTable.h"

namespace {

struct KindName {
  const char* name;
  VariableKind kind;
  uint16_t size;
};

// Sizes are written out as numbers, so "long" counts as 4 bytes even where the compiler's own long
// has 8. Names must match exactly, spaces and case included.
constexpr KindName kKinds[] = {
    {"unsigned char", VariableKind::kU8, 1}, {"char", VariableKind::kI8, 1},
    {"signed char", VariableKind::kI8, 1},   {"bool", VariableKind::kU8, 1},
    {"unsigned short", VariableKind::kU16, 2}, {"short", VariableKind::kI16, 2},
    {"int", VariableKind::kI32, 4},          {"long", VariableKind::kI32, 4},
    {"unsigned int", VariableKind::kU32, 4}, {"unsigned long", VariableKind::kU32, 4},
    {"__int64", VariableKind::kI64, 8},      {"float", VariableKind::kF32, 4},
    {"double", VariableKind::kF64, 8},
};

const KindName* Find(const char* type_name) {
  if (!type_name) return nullptr;
  for (const KindName& k : kKinds)
    if (std::strcmp(k.name, type_name) == 0) return &k;
  return nullptr;
}

// Casting a double outside T's range is undefined, so both limits are tested before the cast. For
// uint8_t, 300.7 truncates to 300 and gives 255, -3.2 gives 0 and 41.9 gives 41.
template <class T>
T Saturate(double value) {
  if (std::isnan(value)) return T{0};
  const double t = std::trunc(value);
  if (t <= static_cast<double>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
  // The greatest int64_t rounds up to 2^63 as a double, so the test must be >= and not >: 2^63
  // itself would otherwise reach the cast.
  if (t >= static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
  return static_cast<T>(t);
}

template <class T>
double Load(const void* address) {
  // Copying the bytes asks no alignment of the address, which a cast pointer would.
  T v;
  std::memcpy(&v, address, sizeof v);
  return static_cast<double>(v);
}

template <class T>
void Store(void* address, T v) {
  std::memcpy(address, &v, sizeof v);
}

}  // namespace

VariableKind KindOfTypeName(const char* type_name) {
  const KindName* k = Find(type_name);
  return k ? k->kind : VariableKind::kNone;
}

bool ReadVariableAsDouble(const IcpDescriptor& d, double* value) {
  const KindName* k = Find(d.typeName);
  // A size that disagrees with the type name, such as 40 bytes described as "int", is refused
  // before any byte is read. On false, value is left as it was.
  if (!k || !d.address || d.size != k->size || !value) return false;
  switch (k->kind) {
    case VariableKind::kU8: *value = Load<uint8_t>(d.address); break;
    case VariableKind::kI8: *value = Load<int8_t>(d.address); break;
    case VariableKind::kU16: *value = Load<uint16_t>(d.address); break;
    case VariableKind::kI16: *value = Load<int16_t>(d.address); break;
    case VariableKind::kI32: *value = Load<int32_t>(d.address); break;
    case VariableKind::kU32: *value = Load<uint32_t>(d.address); break;
    // Beyond 2^53 a double no longer holds every whole number, so a large 64-bit value may come
    // back rounded.
    case VariableKind::kI64: *value = Load<int64_t>(d.address); break;
    case VariableKind::kF32: *value = Load<float>(d.address); break;
    case VariableKind::kF64: *value = Load<double>(d.address); break;
    case VariableKind::kNone: return false;
  }
  return true;
}

bool VariableHolds(const IcpDescriptor& d, double value) {
  const KindName* k = Find(d.typeName);
  if (!k || std::isnan(value)) return false;
  auto within = [&](auto type_value) {
    using T = decltype(type_value);
    // Truncating first agrees with what Saturate stores: 255.9 fits an unsigned char and is
    // written as 255, while 256.0 does not fit.
    const double t = std::trunc(value);
    return t >= static_cast<double>(std::numeric_limits<T>::lowest()) &&
           t <= static_cast<double>(std::numeric_limits<T>::max());
  };
  switch (k->kind) {
    case VariableKind::kU8: return within(uint8_t{});
    case VariableKind::kI8: return within(int8_t{});
    case VariableKind::kU16: return within(uint16_t{});
    case VariableKind::kI16: return within(int16_t{});
    case VariableKind::kI32: return within(int32_t{});
    case VariableKind::kU32: return within(uint32_t{});
    // The 64-bit limits round to doubles just past them: keep strictly inside.
    case VariableKind::kI64: return std::fabs(value) < 9.2e18;
    // Only the range counts here; a value that float can merely approximate, such as 0.1, still
    // fits.
    case VariableKind::kF32: return within(float{});
    case VariableKind::kF64: return std::isfinite(value);
    case VariableKind::kNone: return false;
  }
  return false;
}

bool WriteVariableFromDouble(const IcpDescriptor& d, double value) {
  const KindName* k = Find(d.typeName);
  if (!k || !d.address || d.size != k->size) return false;
  switch (k->kind) {
    case VariableKind::kU8: Store(d.address, Saturate<uint8_t>(value)); break;
    case VariableKind::kI8: Store(d.address, Saturate<int8_t>(value)); break;
    case VariableKind::kU16: Store(d.address, Saturate<uint16_t>(value)); break;
    case VariableKind::kI16: Store(d.address, Saturate<int16_t>(value)); break;
    case VariableKind::kI32: Store(d.address, Saturate<int32_t>(value)); break;
    case VariableKind::kU32: Store(d.address, Saturate<uint32_t>(value)); break;
    case VariableKind::kI64: Store(d.address, Saturate<int64_t>(value)); break;
    case VariableKind::kF32: {
      // Out-of-range doubles would be undefined as floats: clamp to the float range.
      const double max = std::numeric_limits<float>::max();
      const double v = std::isnan(value) ? 0.0 : (value > max ? max : (value < -max ? -max : value));
      Store(d.address, static_cast<float>(v));
      break;
    }
    case VariableKind::kF64: Store(d.address, value); break;
    case VariableKind::kNone: return false;
  }
  return true;
}

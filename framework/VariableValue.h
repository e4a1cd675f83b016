#pragma once
#include <cstdint>

struct IcpDescriptor;

// The numeric kinds a descriptor's type-name text can name.
enum class VariableKind : uint8_t { kNone, kU8, kI8, kU16, kI16, kI32, kU32, kI64, kF32, kF64 };

// The kind of a basic type name ("unsigned char", "int", "double", ...);
// kNone for records, arrays and unknown names.
VariableKind KindOfTypeName(const char* type_name);

// Reads a described variable as a number, converted by its type name. False
// for a variable that is not a number (or whose size disagrees with its type).
bool ReadVariableAsDouble(const IcpDescriptor& variable, double* value);
// Whether a described variable's type holds value as it stands (an integer
// variable holds whole or fractional values within its type's range; NaN fits
// none). False for a variable that is not a number.
bool VariableHolds(const IcpDescriptor& variable, double value);
// Writes a number into a described variable in its own type: integers are
// truncated toward zero and saturate at the type's range; NaN writes 0.
bool WriteVariableFromDouble(const IcpDescriptor& variable, double value);

#pragma once
#include <cstdint>

#include "scripting/ScriptRecords.h"

struct IcpDescriptor;

// Conversions of script numbers, defined for every double. A number that is
// no value or lies outside the target range becomes the lowest value of the
// target, as the processor's own truncating conversion gives it.
int32_t ScriptInt32(double value);
int64_t ScriptInt64(double value);

// The value of the longest leading part of text that reads as a decimal
// number (optional '-', digits, fraction, exponent); 0 when there is none or
// it does not fit a double.
double LeadingDecimalNumber(const char* text);

// A number's printed form: "%d" for a whole number of 32 bits, its digits
// ("%.0f") for a larger whole number, "%.17g" past 1e17, "%.6f" otherwise.
void PrintScriptNumber(double number, char (&text)[ScriptValue::kTextChars]);

// Writes a number into a described system variable by its type name: the
// integer types take the truncated value's low bits, "float" the value in
// single precision, "double" the value. kUnknownType for a type name scripts
// do not know (or a size that disagrees with it), kNotFinite for a number
// that is no finite value of the variable's type; neither writes anything.
enum class SystemVariableWrite { kWritten, kUnknownType, kNotFinite };
SystemVariableWrite WriteSystemVariable(const IcpDescriptor& d, double value);

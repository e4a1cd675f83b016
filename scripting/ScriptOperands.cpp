// Operands of script lines: evaluation into values, assignment to targets,
// the script's own variables and the label search of jumps.
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "blocks/SharedCockpitSystemData.h"
#include "framework/IcpTable.h"
#include "framework/Random.h"
#include "scripting/CScriptingSystem.h"
#include "scripting/ScriptLog.h"
#include "scripting/ScriptValues.h"

namespace {

// Types of described variables that scripts may read and write.
enum class ScriptVarType { kNone, kU8, kI8, kU16, kI16, kI32, kU32, kF32, kF64 };

struct ScriptTypeName {
  const char* name;
  ScriptVarType type;
  uint16_t size;
};
// The sizes are those of Windows, where long has 4 bytes.
constexpr ScriptTypeName kScriptTypes[] = {
    {"unsigned char", ScriptVarType::kU8, 1},   {"signed char", ScriptVarType::kI8, 1},
    {"unsigned short", ScriptVarType::kU16, 2}, {"signed short", ScriptVarType::kI16, 2},
    {"short", ScriptVarType::kI16, 2},          {"int", ScriptVarType::kI32, 4},
    {"long", ScriptVarType::kI32, 4},           {"unsigned int", ScriptVarType::kU32, 4},
    {"unsigned long", ScriptVarType::kU32, 4},  {"float", ScriptVarType::kF32, 4},
    {"double", ScriptVarType::kF64, 8},
};

// The script type of a descriptor; kNone for other type names, and for a
// descriptor whose size disagrees with its type name, which would otherwise
// read or write past the variable.
ScriptVarType TypeOf(const IcpDescriptor& d) {
  if (!d.typeName || !d.address) return ScriptVarType::kNone;
  for (const ScriptTypeName& t : kScriptTypes)
    if (std::strcmp(t.name, d.typeName) == 0) return d.size == t.size ? t.type : ScriptVarType::kNone;
  return ScriptVarType::kNone;
}

// Copies the bytes, so the address need not be aligned for T. All types used here fit a double
// exactly.
template <class T>
double Load(const void* address) {
  T v;
  std::memcpy(&v, address, sizeof v);
  return static_cast<double>(v);
}

// Writes sizeof(T) bytes, so the caller has to cast to the width of the variable first.
template <class T>
void Store(void* address, T v) {
  std::memcpy(address, &v, sizeof v);
}

// A null line number is left out of the message.
void LogOperandError(const char* line_number, const std::string& message) {
  LogScriptError(std::string("Error in line ") + (line_number ? line_number : "") + message);
}

void CopyText(char (&field)[ScriptValue::kTextChars], const char* text) {
  std::snprintf(field, sizeof field, "%s", text);
}

}  // namespace

// Cuts towards zero. NaN and values out of range give the lowest int32, as the plain cast would be
// undefined for them. The bounds lie one outside the range, so 2147483647.9 still becomes
// 2147483647.
int32_t ScriptInt32(double value) {
  if (!(value > -2147483649.0 && value < 2147483648.0)) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

int64_t ScriptInt64(double value) {
  if (!(value > -9223372036854775808.0 && value < 9223372036854775808.0)) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(value);
}

// Converts as the '#' branch of AssignOperand does, so both switches must stay alike. It reports
// why nothing was written, refuses non-finite values for integer types too, and neither checks the
// slot nor queues an exchange.
SystemVariableWrite WriteSystemVariable(const IcpDescriptor& d, double x) {
  const ScriptVarType type = TypeOf(d);
  if (type == ScriptVarType::kNone) return SystemVariableWrite::kUnknownType;
  if (!std::isfinite(x) || (type == ScriptVarType::kF32 && std::fabs(x) > std::numeric_limits<float>::max()))
    return SystemVariableWrite::kNotFinite;
  switch (type) {
    case ScriptVarType::kU8:
    // Going through 32 bits keeps the low byte: 300 is stored as 44 and -1 as 255, which a signed
    // variable reads as -1.
    case ScriptVarType::kI8: Store(d.address, static_cast<uint8_t>(static_cast<uint32_t>(ScriptInt32(x)))); break;
    case ScriptVarType::kU16:
    case ScriptVarType::kI16: Store(d.address, static_cast<uint16_t>(static_cast<uint32_t>(ScriptInt32(x)))); break;
    case ScriptVarType::kI32: Store(d.address, ScriptInt32(x)); break;
    // Goes through 64 bits, since values such as 4000000000 do not fit an int32; -1 becomes
    // 4294967295.
    case ScriptVarType::kU32: Store(d.address, static_cast<uint32_t>(static_cast<uint64_t>(ScriptInt64(x)))); break;
    case ScriptVarType::kF32: Store(d.address, static_cast<float>(x)); break;
    case ScriptVarType::kF64: Store(d.address, x); break;
    case ScriptVarType::kNone: break;
  }
  return SystemVariableWrite::kWritten;
}

// Reads the number at the start of the text and ignores what follows: "12.5abc" gives 12.5. Text
// without a leading number, with a leading space or with a plus sign gives 0.
double LeadingDecimalNumber(const char* text) {
  if (!text) return 0.0;
  const char* p = text;
  if (*p == '-') ++p;
  const char* digits = p;
  while (*p >= '0' && *p <= '9') ++p;
  bool has_digits = p > digits;
  if (*p == '.') {
    const char* fraction = ++p;
    while (*p >= '0' && *p <= '9') ++p;
    has_digits = has_digits || p > fraction;
  }
  if (!has_digits) return 0.0;
  if (*p == 'E' || *p == 'e') {
    // The exponent belongs to the number only if a digit follows, so "3e" and "3e+" read as 3.
    const char* q = p + 1;
    if (*q == '+' || *q == '-') ++q;
    if (*q >= '0' && *q <= '9') {
      while (*q >= '0' && *q <= '9') ++q;
      p = q;
    }
  }
  double value = 0.0;
  const char* first = text[0] == '-' ? text + 1 : text;
  // from_chars takes '.' as the decimal point whatever the locale. It has to end exactly where the
  // scan above did.
  const auto [end, error] = std::from_chars(first, p, value);
  // A number too large for a double fails like any other unreadable text.
  if (error != std::errc() || end != p || !std::isfinite(value)) return 0.0;
  return text[0] == '-' ? -value : value;
}

void PrintScriptNumber(double number, char (&text)[ScriptValue::kTextChars]) {
  // Beyond these every double is whole; printed in full they would not fit.
  constexpr double kWholeDigitsBound = 1e17;
  // A number with a fraction gets six decimals, 2.5 becoming "2.500000", while 7 becomes "7". NaN
  // differs from itself and is printed here as well; infinity passes as whole and prints as the
  // lowest int32 below.
  if (number != std::floor(number + 0.5)) {
    std::snprintf(text, sizeof text, "%.6f", number);
  } else if (!std::isfinite(number) || (number > -2147483649.0 && number < 2147483648.0)) {
    std::snprintf(text, sizeof text, "%d", ScriptInt32(number));
  } else if (std::fabs(number) < kWholeDigitsBound) {
    // A whole number outside 32 bits keeps its value: all its digits.
    std::snprintf(text, sizeof text, "%.0f", number);
  } else {
    // The shortest exact form; the number readers take the exponent.
    std::snprintf(text, sizeof text, "%.17g", number);
  }
}

// The first character picks the kind: '#' a system variable, '$' a script variable, '%' a built-in
// value, anything else a literal. Without a ref, '#' is taken as a literal too. Apart from the
// early error returns, the text is filled from the number if still empty.
ScriptValue CScriptingSystem::EvaluateOperand(const char* line_number, ScriptSlot& slot, const char* operand,
                                              const ScriptOperandRef* ref) {
  ScriptValue result;
  if (!operand) return result;
  if (operand[0] == '#' && ref) {
    if (!ref->descriptor) {
      LogOperandError(line_number, "KVZ Var not referenced");
      return result;
    }
    const IcpDescriptor& d = *ref->descriptor;
    switch (TypeOf(d)) {
      case ScriptVarType::kU8: result.number = Load<uint8_t>(d.address); break;
      case ScriptVarType::kI8: result.number = Load<int8_t>(d.address); break;
      case ScriptVarType::kU16: result.number = Load<uint16_t>(d.address); break;
      case ScriptVarType::kI16: result.number = Load<int16_t>(d.address); break;
      case ScriptVarType::kI32: result.number = Load<int32_t>(d.address); break;
      case ScriptVarType::kU32: result.number = Load<uint32_t>(d.address); break;
      case ScriptVarType::kF32: result.number = Load<float>(d.address); break;
      case ScriptVarType::kF64: result.number = Load<double>(d.address); break;
      case ScriptVarType::kNone:
        LogOperandError(line_number, std::string("KVZ Var Type not recognized: ") + (d.typeName ? d.typeName : ""));
        return result;
    }
  } else if (operand[0] == '$') {
    for (uint16_t i = 0; i < slot.variableCount && i < slot.variables.size(); ++i) {
      if (std::strcmp(slot.variables[i].name, operand + 1) == 0) {
        result = slot.variables[i].value;
        // The text is what persisted values and copied literals carry, so it
        // decides the number whenever it reads as one.
        if ((result.text[0] >= '0' && result.text[0] <= '9') || result.text[0] == '-')
          result.number = LeadingDecimalNumber(result.text);
        break;
      }
    }
  } else if (operand[0] == '%') {
    if (std::strcmp(operand, "%RANDOM") == 0) {
      result.number = random_.Next() / 32767.0;
      // Set here to keep eight decimals; PrintScriptNumber would give six.
      std::snprintf(result.text, sizeof result.text, "%4.8f", result.number);
    }
  } else {
    // A long literal is cut in the text, but its number is read from the whole operand.
    CopyText(result.text, operand);
    if ((operand[0] >= '0' && operand[0] <= '9') || operand[0] == '-') result.number = LeadingDecimalNumber(operand);
  }
  if (result.text[0] == '\0') PrintScriptNumber(result.number, result.text);
  return result;
}

// Writes to a system variable for '#' or a script variable for '$', which is created on first
// assignment. Any other target is logged as a constant.
void CScriptingSystem::AssignOperand(const char* line_number, ScriptSlot& slot, const char* target,
                                     const ScriptValue& value, const ScriptOperandRef* ref) {
  if (!target) return;
  if (target[0] == '#') {
    if (!ref || !ref->descriptor) {
      LogOperandError(line_number, "KVZ Var not referenced");
      return;
    }
    // Only slots with isSigned set may change system variables; the others are ignored without a
    // log line.
    if (!slot.isSigned) return;
    const IcpDescriptor& d = *ref->descriptor;
    const ScriptVarType type = TypeOf(d);
    if (type == ScriptVarType::kNone) {
      LogOperandError(line_number, std::string("KVZ Var Type not recognized: ") + (d.typeName ? d.typeName : ""));
      return;
    }
    const double x = value.number;
    // A number that is no finite value would stay in every filter and sum of
    // the system that reads the variable; the variable keeps its value.
    if ((type == ScriptVarType::kF32 || type == ScriptVarType::kF64) &&
        (!std::isfinite(x) || (type == ScriptVarType::kF32 && std::fabs(x) > std::numeric_limits<float>::max())))
      return;
    // Comes after all checks, so only values that are also stored here are queued, and before they
    // are narrowed to the variable's type.
    if (sharedCockpitData && std::atomic_ref<uint8_t>(sharedCockpitData->connected).load() != 0)
      QueueExchangeVariable(*ref, x);
    switch (type) {
      case ScriptVarType::kU8:
      case ScriptVarType::kI8: Store(d.address, static_cast<uint8_t>(static_cast<uint32_t>(ScriptInt32(x)))); break;
      case ScriptVarType::kU16:
      case ScriptVarType::kI16: Store(d.address, static_cast<uint16_t>(static_cast<uint32_t>(ScriptInt32(x)))); break;
      case ScriptVarType::kI32: Store(d.address, ScriptInt32(x)); break;
      case ScriptVarType::kU32: Store(d.address, static_cast<uint32_t>(static_cast<uint64_t>(ScriptInt64(x)))); break;
      case ScriptVarType::kF32: Store(d.address, static_cast<float>(x)); break;
      case ScriptVarType::kF64: Store(d.address, x); break;
      case ScriptVarType::kNone: break;
    }
    return;
  }
  if (target[0] == '$') {
    int index = -1;
    for (uint16_t i = 0; i < slot.variableCount && i < slot.variables.size(); ++i)
      if (std::strcmp(slot.variables[i].name, target + 1) == 0) index = i;
    if (index < 0) index = AddScriptVariable(slot, target + 1);
    // A full slot or a name that is too long drops the assignment without a message.
    if (index < 0) return;
    slot.variables[index].value = value;
    // A value built elsewhere may lack its terminator.
    slot.variables[index].value.text[ScriptValue::kTextChars - 1] = '\0';
    return;
  }
  LogOperandError(line_number, "Trying to assing a value to a constant");
}

// Returns the index of the new variable, or -1. It does not look for an existing one of that name,
// so the caller has to search first.
int CScriptingSystem::AddScriptVariable(ScriptSlot& slot, const char* name) {
  if (!name || slot.variableCount >= slot.variableCapacity) return -1;
  // Too long a name is refused, not cut: the lookup compares the full name and would never find
  // the shortened one, so each assignment would add another.
  if (std::strlen(name) > ScriptVariable::kNameChars - 1) return -1;
  ScriptVariable& variable = slot.variables.emplace_back();
  std::snprintf(variable.name, sizeof variable.name, "%s", name);
  // The old count is the new index, which holds only while variableCount and the size of variables
  // grow together.
  return slot.variableCount++;
}

// Searches from the top, so jumps go both ways and the first of several equal labels wins. If none
// matches, current stays as it is and the error is logged.
void CScriptingSystem::GotoLabel(ScriptThread& thread, const char* label) {
  const std::string line_number = std::to_string(thread.current + 1);
  if (label && label[0] != '\0') {
    for (uint16_t i = 0; i < thread.lineCount && i < thread.lines.size(); ++i) {
      if (thread.lines[i].label[0] != '\0' && std::strcmp(thread.lines[i].label, label) == 0) {
        thread.current = i;
        return;
      }
    }
  }
  LogScriptError("Error in line " + line_number + ", label not found");
}

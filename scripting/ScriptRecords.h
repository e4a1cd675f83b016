#pragma once
#include <cstdint>
#include <vector>

struct IcpDescriptor;

// Operator codes of script lines; 0 is a line without operator.
enum ScriptOp : uint8_t {
  kOpNone = 0,
  kOpBegin = 1,
  kOpEnd = 2,
  kOpCopy = 3,
  kOpAdd = 4,
  kOpSub = 5,
  kOpMul = 6,
  kOpDiv = 7,
  kOpAnd = 8,
  kOpOr = 9,
  kOpDelay = 10,
  kOpGoto = 11,
  kOpFor = 12,
  kOpNext = 13,
  kOpSound = 14,
  kOpMusic = 15,
  kOpHalt = 16,
  kOpText = 17,
  kOpInclude = 18,
  kOpGetFailFlag = 19,
  kOpSetFailFlag = 20,
  kOpReplacePart = 21,
  kOpCalculateFailure = 22,
};

// The system variable a '#' operand was bound to when its file was read.
struct ScriptOperandRef {
  IcpDescriptor* descriptor = nullptr;
  uint16_t id = 0;  // exchange-variable id: id base of its record plus its index
};

// One parsed line.
struct ScriptLine {
  static constexpr int kTextChars = 96;  // label and operand fields, terminator included
  static constexpr int kMaxOperands = 5;

  uint8_t op = kOpNone;
  char label[kTextChars] = {};  // with the include suffix ("LOOP?0")
  char operand[kMaxOperands][kTextChars] = {};  // upper case, quotes removed; unused ones empty
  ScriptOperandRef ref[kMaxOperands] = {};
  uint8_t operandCount = 0;
};

// One BEGIN..END block, run as a thread of its script.
struct ScriptThread {
  uint8_t running = 0;
  std::vector<ScriptLine> lines;  // reserved once with lineCapacity entries, never grown past it
  uint16_t lineCapacity = 0;      // lines the first pass counted for this block
  uint16_t lineCount = 0;
  uint16_t current = 0;   // line the next step runs; 0 = the BEGIN line
  uint16_t previous = 0;  // line run in the thread's last step
  uint32_t delayCount = 0;
};

// A value: a number and its text side by side. An empty text means the number
// has not been printed yet.
struct ScriptValue {
  static constexpr int kTextChars = 256;

  double number = 0.0;
  char text[kTextChars] = {};
};

struct ScriptVariable {
  static constexpr int kNameChars = 64;

  ScriptValue value;
  char name[kNameChars] = {};  // operand text without the leading '$'
};

// One loaded script.
struct ScriptSlot {
  static constexpr int kFileNameChars = 512;

  char fileName[kFileNameChars] = {};  // as requested, '\' turned into '/'
  int32_t key = 0;
  std::vector<ScriptThread> threads;  // reserved once with the counted threads
  uint16_t threadCapacity = 0;
  uint16_t threadCount = 0;
  std::vector<ScriptVariable> variables;  // reserved once with variableCapacity entries
  uint16_t variableCapacity = 0;          // '$' operands counted in the script and its includes
  uint16_t variableCount = 0;
  uint8_t isSigned = 0;
};

// First-pass results of the script being loaded.
struct ScriptPassOneCounts {
  static constexpr int kMaxThreads = 2048;

  uint16_t threadCount = 0;
  uint16_t lineCounts[kMaxThreads] = {};
  uint16_t dollarOperandCount = 0;
};

// Reading script files: the line syntax, the first pass that sizes every table
// and the second pass that fills a slot.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "blocks/InterfaceSystemData.h"
#include "blocks/StatesSystemData.h"
#include "framework/InstallPath.h"
#include "scripting/CScriptingSystem.h"
#include "scripting/ScriptFiles.h"
#include "scripting/ScriptLog.h"
#include "scripting/ScriptSignature.h"

namespace {

// A token keeps at most this many characters.
constexpr size_t kMaxTokenChars = 94;

struct OperatorName {
  const char* text;
  ScriptOp op;
};
constexpr OperatorName kOperators[] = {
    {"BEGIN", kOpBegin},     {"END", kOpEnd},       {"COPY", kOpCopy},
    {"ADD", kOpAdd},         {"SUB", kOpSub},       {"MUL", kOpMul},
    {"DIV", kOpDiv},         {"AND", kOpAnd},       {"OR", kOpOr},
    {"DELAY", kOpDelay},     {"GOTO", kOpGoto},     {"FOR", kOpFor},
    {"NEXT", kOpNext},       {"SOUND", kOpSound},   {"MUSIC", kOpMusic},
    {"HALT", kOpHalt},       {"TEXT", kOpText},     {"INCLUDE", kOpInclude},
    {"GETFAILFLAG", kOpGetFailFlag},                {"SETFAILFLAG", kOpSetFailFlag},
    {"REPLACEPART", kOpReplacePart},                {"CALCULATEFAILURE", kOpCalculateFailure},
};

ScriptOp LookUpOperator(const std::string& token) {
  for (const OperatorName& entry : kOperators)
    if (token == entry.text) return entry.op;
  return kOpNone;
}

void UpperAscii(char* text) {
  for (; *text; ++text)
    if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - 'a' + 'A');
}

// Removes the double quotes of a complete token from the left; the character
// that moves into a removed quote's place is not looked at again, so a
// doubled quote leaves one.
void RemoveQuotes(std::string& token) {
  for (size_t i = 0; i < token.size(); ++i)
    if (token[i] == '"') token.erase(i, 1);
}

// Copies text into a fixed field, cut so that the terminator fits.
void CopyField(char (&field)[ScriptLine::kTextChars], const std::string& text) {
  const size_t n = std::min(text.size(), sizeof field - 1);
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

void AppendIncludeSuffix(char (&field)[ScriptLine::kTextChars], int include_index) {
  if (include_index < 0) return;
  std::string text = field;
  text += '?';
  text += std::to_string(include_index);
  CopyField(field, text);
}

// Splits a line into its tokens (label first, or an empty label when the line
// begins with a blank or a tab).
std::vector<std::string> Tokenize(const char* line) {
  std::vector<std::string> tokens;
  const char* p = line;
  if (*p == ' ' || *p == '\t') tokens.emplace_back();
  while (*p && *p != ';') {
    if (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') {
      ++p;
      continue;
    }
    std::string token;
    bool quoted = false;
    while (*p && *p != ';' && *p != '\t' && *p != '\r' && *p != '\n' && (quoted || *p != ' ')) {
      if (*p == '"') quoted = !quoted;
      if (token.size() < kMaxTokenChars) token.push_back(*p);
      ++p;
    }
    RemoveQuotes(token);
    tokens.push_back(std::move(token));
    // Only the label, the operator and five operands are used.
    if (tokens.size() >= 2 + ScriptLine::kMaxOperands) break;
  }
  return tokens;
}

}  // namespace

bool CScriptingSystem::ParseLine(char* line_text, ScriptLine& out, int include_index) {
  out = ScriptLine{};
  if (!line_text) return false;
  // The line end is no part of the line in messages.
  size_t length = std::strlen(line_text);
  while (length > 0 && (line_text[length - 1] == '\n' || line_text[length - 1] == '\r')) line_text[--length] = '\0';
  if (length < 3 || line_text[0] == ';') return false;
  UpperAscii(line_text);

  const std::vector<std::string> tokens = Tokenize(line_text);
  if (!tokens.empty() && !tokens[0].empty()) {
    CopyField(out.label, tokens[0]);
    AppendIncludeSuffix(out.label, include_index);
  }
  if (tokens.size() < 2) return true;
  out.op = LookUpOperator(tokens[1]);
  if (out.op == kOpNone) {
    LogScriptError(std::string(line_text) + ": Operator not recongnized");
    return false;
  }
  for (size_t i = 2; i < tokens.size() && out.operandCount < ScriptLine::kMaxOperands; ++i) {
    const int n = out.operandCount;
    CopyField(out.operand[n], tokens[i]);
    if (out.operand[n][0] == '#' && !BindSystemVariable(out.operand[n] + 1, out.ref[n])) {
      LogScriptError(std::string(line_text) + ": KVZ variable in operand " + std::to_string(n + 1) +
                     " not recongnized");
      out = ScriptLine{};
      return false;
    }
    ++out.operandCount;
  }
  if (out.op == kOpGoto && out.operandCount >= 1) AppendIncludeSuffix(out.operand[0], include_index);
  return true;
}

bool CScriptingSystem::BindSystemVariable(const char* name, ScriptOperandRef& ref) const {
  if (!interfaceData) return false;
  const int32_t records = std::min(interfaceData->recordCount, int32_t{InterfaceSystemData::kMaxRecords});
  bool found = false;
  char upper[ScriptLine::kTextChars];
  for (int32_t r = 0; r < records; ++r) {
    const IcpTableHeader* header = interfaceData->records[r];
    IcpDescriptor* table = header ? header->Table() : nullptr;
    if (!table) continue;
    for (int32_t e = 0; e < header->count && e < 1024; ++e) {
      const char* entry_name = table[e].name;
      if (!entry_name) continue;
      // A name longer than any operand cannot match.
      const size_t n = strnlen(entry_name, sizeof upper);
      if (n >= sizeof upper) continue;
      std::memcpy(upper, entry_name, n + 1);
      UpperAscii(upper);
      if (std::strcmp(upper, name) != 0) continue;
      ref.descriptor = &table[e];
      ref.id = static_cast<uint16_t>(header->idBase + e);
      found = true;
    }
  }
  return found;
}

std::optional<std::string> CScriptingSystem::IncludePath(const char* operand) const {
  std::string folder = statesData ? std::string(statesData->installFolder,
                                                strnlen(statesData->installFolder, sizeof statesData->installFolder))
                                   : std::string();
  // The operand is written from the install folder ("/SCRIPTLIB/COMMON.MGS")
  // and is joined onto it with a separator, so that "_SIB/X.MGS" cannot name
  // a file of a sibling folder.
  return InstallPathInside(folder, operand);
}

void CScriptingSystem::CountLine(const ScriptLine& line) {
  if (line.op == kOpNone) return;
  const uint16_t thread = passOneCounts.threadCount;
  if (thread >= ScriptPassOneCounts::kMaxThreads) {
    loadFailed_ = true;
    return;
  }
  if (passOneCounts.lineCounts[thread] == UINT16_MAX || ++loadLines_ > kMaxScriptLines) {
    loadFailed_ = true;
    return;
  }
  ++passOneCounts.lineCounts[thread];
  if (line.op == kOpEnd) {
    ++passOneCounts.threadCount;
    return;
  }
  for (int i = 0; i < line.operandCount; ++i)
    if (line.operand[i][0] == '$') ++passOneCounts.dollarOperandCount;
}

namespace {

// Logs why a file broke a bound; the load then fails.
void LogBoundBroken(const std::string& file, uint32_t line, const char* what) {
  LogScriptError("Script file " + file + ", line " + std::to_string(line) + ": " + what + ", script not loaded");
}

// Reads every line of a file through the callback; false (logged) when the
// file breaks a bound. lines_read counts the lines of the script and all its
// includes in one pass: a script reads at most as many lines, comments and
// all, as one file may hold, however often it includes its files.
template <class OnLine>
bool ReadScriptLines(const std::string& path, ScriptFileReader& reader, uint32_t& lines_read, OnLine on_line) {
  std::string text;
  for (;;) {
    switch (reader.ReadLine(text)) {
      case ScriptFileReader::Result::kEnd:
        return true;
      case ScriptFileReader::Result::kLineTooLong:
        LogBoundBroken(path, reader.line_number(), "line too long");
        return false;
      case ScriptFileReader::Result::kTooManyLines:
        LogBoundBroken(path, reader.line_number(), "too many lines");
        return false;
      case ScriptFileReader::Result::kLine:
        if (++lines_read > ScriptFileReader::kMaxLines) {
          LogBoundBroken(path, reader.line_number(), "script too large");
          return false;
        }
        if (!on_line(text, reader.line_number())) return false;
        break;
    }
  }
}

// The signature test of one file of a script; a file whose signature the test
// cannot reach (a line too long for it) is logged, as the script then cannot
// write system variables however it was signed.
bool VerifySignatureLogged(const std::string& file) {
  uint32_t unread_line = 0;
  const bool passed = VerifyScriptSignature(file.c_str(), &unread_line);
  if (unread_line != 0)
    LogScriptError("Script file " + file + ", line " + std::to_string(unread_line) +
                   ": line too long for the signature test, script unsigned");
  return passed;
}

}  // namespace

bool CScriptingSystem::CountScript(const char* file_path) {
  passOneCounts = ScriptPassOneCounts{};
  loadLines_ = 0;
  loadFailed_ = false;
  std::string path = file_path ? file_path : "";
  for (char& c : path)
    if (c == '\\') c = '/';
  ScriptFileReader reader(path);
  if (!reader.is_open()) return false;
  uint32_t lines_read = 0;
  auto count = [&](const std::string& file, const std::string& text, uint32_t number) {
    std::string buffer = text;
    if (!ParseLine(buffer.data(), parseScratch, -1)) return true;
    CountLine(parseScratch);
    if (loadFailed_) {
      LogBoundBroken(file, number, "script too large");
      return false;
    }
    return true;
  };
  return ReadScriptLines(path, reader, lines_read, [&](const std::string& text, uint32_t number) {
    std::string buffer = text;
    if (!ParseLine(buffer.data(), parseScratch, -1)) return true;
    if (parseScratch.op != kOpInclude) return count(path, text, number);
    if (parseScratch.operandCount < 1) return true;
    const std::optional<std::string> include = IncludePath(parseScratch.operand[0]);
    if (!include) return true;  // said by the second pass
    ScriptFileReader included(*include);
    if (!included.is_open()) return true;
    return ReadScriptLines(*include, included, lines_read, [&](const std::string& inner, uint32_t inner_number) {
      return count(*include, inner, inner_number);
    });
  });
}

bool CScriptingSystem::AddLine(ScriptSlot& slot, const ScriptLine& line) {
  if (line.op == kOpBegin) {
    // A BEGIN beyond the blocks the first pass counted (one without END) opens
    // nothing; its lines are dropped below as lines outside a block.
    if (slot.threadCount < slot.threadCapacity) {
      ScriptThread& thread = slot.threads.emplace_back();
      thread.lineCapacity = passOneCounts.lineCounts[slot.threadCount];
      thread.lines.reserve(thread.lineCapacity);
      ++slot.threadCount;
      loadBlockOpen_ = true;
    }
  }
  if (slot.threadCount == 0 || line.op == kOpNone) return false;
  ScriptThread& thread = slot.threads.back();
  // A line between an END and the next BEGIN, or after the last END, was
  // counted for the next block; the tables have no room for it in this one.
  if (!loadBlockOpen_ || thread.lineCount >= thread.lineCapacity) return false;
  thread.lines.push_back(line);
  ++thread.lineCount;
  if (line.op == kOpEnd) loadBlockOpen_ = false;
  return true;
}

bool CScriptingSystem::ReadFileIntoSlot(ScriptSlot& slot, const char* file_path) {
  ScriptFileReader reader(file_path);
  if (!reader.is_open()) return false;
  int include_index = 0;
  loadBlockOpen_ = false;
  const std::string path = file_path;
  uint32_t lines_read = 0;
  return ReadScriptLines(path, reader, lines_read, [&](const std::string& text, uint32_t) {
    std::string buffer = text;
    if (!ParseLine(buffer.data(), parseScratch, -1)) return true;
    if (parseScratch.op != kOpInclude) {
      AddLine(slot, parseScratch);
      return true;
    }
    if (parseScratch.operandCount < 1) return true;
    const std::string operand = parseScratch.operand[0];
    bool readable = false;
    bool within_bounds = true;
    if (const std::optional<std::string> include = IncludePath(operand.c_str())) {
      ScriptFileReader included(*include);
      if (included.is_open()) {
        within_bounds = ReadScriptLines(*include, included, lines_read, [&](const std::string& inner, uint32_t) {
          std::string inner_buffer = inner;
          if (ParseLine(inner_buffer.data(), parseScratch, include_index)) AddLine(slot, parseScratch);
          return true;
        });
        readable = within_bounds && VerifySignatureLogged(*include);
      }
    } else {
      LogScriptError("INCLUDE file outside the install folder: " + operand);
    }
    if (!readable) slot.isSigned = 0;
    ++include_index;
    return within_bounds;
  });
}

bool CScriptingSystem::LoadScript(int32_t key, char* file_path) {
  if (!file_path || !block_) return false;
  for (char* p = file_path; *p; ++p)
    if (*p == '\\') *p = '/';
  const bool counted = CountScript(file_path) && !loadFailed_;

  // A reload replaces the script loaded under the key, also when it fails.
  const int32_t saved_key = block_->requestKey;
  block_->requestKey = key;
  UnloadScript();
  block_->requestKey = saved_key;

  if (!counted || passOneCounts.threadCount == 0) return false;
  if (scriptCount >= kMaxSlots) {
    LogScriptError(std::string("Script table full, not loaded: ") + file_path);
    return false;
  }
  ScriptSlot& slot = slots[scriptCount];
  ClearSlot(slot);
  std::snprintf(slot.fileName, sizeof slot.fileName, "%s", file_path);
  slot.key = key;
  slot.isSigned = 1;
  slot.threadCapacity = passOneCounts.threadCount;
  slot.threads.reserve(slot.threadCapacity);
  slot.variableCapacity = passOneCounts.dollarOperandCount;
  slot.variables.reserve(slot.variableCapacity);
  ++scriptCount;

  // The file may have changed since the first pass; a bound broken now still
  // leaves no slot behind.
  if (!ReadFileIntoSlot(slot, file_path)) {
    --scriptCount;
    ClearSlot(slot);
    return false;
  }
  if (!VerifySignatureLogged(file_path)) slot.isSigned = 0;
  LoadScriptVariables(slot);
  return true;
}

// Script variables that outlive their script: "$!" names in one file for all
// liveries, "$@" names in a file of the current livery, section "VARS", one
// key per script file, script key and variable.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "blocks/StatesSystemData.h"
#include "framework/ErrorLog.h"
#include "framework/PathIgnoringCase.h"
#include "platform/win32/PrivateProfile.h"
#include "scripting/CScriptingSystem.h"
#include "scripting/LiveryPaths.h"
#include "scripting/ScriptValues.h"

namespace {

constexpr const char* kVarsSection = "VARS";
constexpr size_t kValueChars = 256;

// The key of a persisted operand: the script file's name without folder and
// extension, its key and the operand text ("default_pushback_14080_$!COUNT").
// Empty when the key would not read back as the same key from a profile file.
std::string VariableKey(const ScriptSlot& slot, const char* operand) {
  std::string name = slot.fileName;
  const size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  name.resize(name.size() >= 4 ? name.size() - 4 : 0);
  std::string key = name + "_" + std::to_string(slot.key) + "_" + operand;
  if (key.find('=') != std::string::npos || key[0] == '[' || key[0] == ';') return {};
  return key;
}

// Whether an operand names a persisted variable, and which file holds it.
const std::string* FileOf(const char* operand, const std::string& global, const std::string& livery) {
  if (operand[0] != '$') return nullptr;
  if (operand[1] == '!') return &global;
  if (operand[1] == '@') return livery.empty() ? nullptr : &livery;
  return nullptr;
}

// Calls visit(line, operand index, file) once for each persisted variable
// the slot's lines name: every occurrence shares its key.
template <class Visit>
void ForEachPersistedOperand(ScriptSlot& slot, const std::string& global, const std::string& livery, Visit visit) {
  std::set<std::string> done;
  for (ScriptThread& thread : slot.threads) {
    for (ScriptLine& line : thread.lines) {
      for (int i = 0; i < line.operandCount; ++i) {
        const std::string* file = FileOf(line.operand[i], global, livery);
        if (file && done.insert(line.operand[i]).second) visit(line, i, *file);
      }
    }
  }
}

}  // namespace

std::string CScriptingSystem::GlobalVariablesFile() const {
  if (!statesData) return {};
  const std::string folder(statesData->installFolder, strnlen(statesData->installFolder, sizeof statesData->installFolder));
  return ResolvePathIgnoringCase(folder + "/scriptLib/scriptVars.ini");
}

std::string CScriptingSystem::LiveryVariablesFile() const {
  if (!statesData) return {};
  const size_t title_length = strnlen(statesData->aircraftTitle, sizeof statesData->aircraftTitle);
  if (title_length <= 9) return {};
  const std::string code(statesData->aircraftTitle + title_length - 3, 3);
  // The code comes from the host's title; it names one folder and no other.
  if (code.find_first_of("/\\") != std::string::npos || code == "..") return {};
  const std::string folder(statesData->installFolder, strnlen(statesData->installFolder, sizeof statesData->installFolder));
  return ResolvePathIgnoringCase(folder + "/Texture." + code + "/scriptVars.ini");
}

void CScriptingSystem::ReadScriptVariable(ScriptSlot& slot, const char* file, const char* operand, char* out) {
  std::snprintf(out, kValueChars, "%s", "0");
  const std::string key = VariableKey(slot, operand);
  if (key.empty()) return;
  win32::GetPrivateProfileStringA(kVarsSection, key.c_str(), "0", out, kValueChars, file);
}

void CScriptingSystem::LoadScriptVariables(ScriptSlot& slot) {
  if (varsFileBusy) return;
  varsFileBusy = 1;
  ForEachPersistedOperand(slot, GlobalVariablesFile(), LiveryVariablesFile(),
                          [&](ScriptLine& line, int i, const std::string& file) {
                            ScriptValue value;
                            ReadScriptVariable(slot, file.c_str(), line.operand[i], value.text);
                            if (value.text[0] >= '0' && value.text[0] <= '9')
                              value.number = LeadingDecimalNumber(value.text);
                            if (value.text[0] != '\0') AssignOperand(nullptr, slot, line.operand[i], value, &line.ref[i]);
                          });
  varsFileBusy = 0;
}

void CScriptingSystem::SaveScriptVariables(ScriptSlot& slot) {
  if (varsFileBusy) return;
  varsFileBusy = 1;
  const std::string global = GlobalVariablesFile();
  const std::string livery = LiveryVariablesFile();
  // Every variable of a file goes into one replacement of it, so that a save
  // cut short leaves the file of the previous save rather than a mix of two.
  std::vector<win32::ProfileEntry> global_entries, livery_entries;
  ForEachPersistedOperand(slot, global, livery, [&](ScriptLine& line, int i, const std::string& file) {
    const std::string key = VariableKey(slot, line.operand[i]);
    if (key.empty()) return;
    const ScriptValue value = EvaluateOperand(nullptr, slot, line.operand[i], &line.ref[i]);
    (&file == &global ? global_entries : livery_entries).push_back({kVarsSection, key, value.text});
  });
  for (const auto& [file, entries] : {std::pair{&global, &global_entries}, std::pair{&livery, &livery_entries}}) {
    if (entries->empty()) continue;
    if (file == &livery) MakeLiveryFolderOf(*file);
    if (win32::WritePrivateProfileStringsA(*entries, file->c_str())) continue;
    const std::string message = "CScriptingSystem: cannot write " + *file + ": " + std::strerror(errno);
    LogBaseError(message.c_str());
  }
  varsFileBusy = 0;
}

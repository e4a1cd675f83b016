#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "blocks/ScriptingSystemData.h"
#include "framework/BlockSystem.h"
#include "scripting/PartLifeStore.h"
#include "scripting/ScriptRecords.h"

struct CabinSystemData;
struct EFISSystemData;
struct InterfaceSystemData;
struct MaintenanceSystemData;
struct SharedCockpitSystemData;
struct SoundSystemData;
struct StatesSystemData;
class Random15;

// Loads the aircraft's script files and runs them: every loaded script is a
// set of threads (one per BEGIN..END block) that step one line each every 16
// passes. Other systems only post requests into the block's request fields
// and ask IsScriptLoaded / IsScriptRunning.
class CScriptingSystem : public BlockSystem<ScriptingSystemData, GetScriptingSystemData, ReleaseScriptingSystemData> {
 public:
  static constexpr int kMaxSlots = 16;
  // Bounds of a script with its included files, beyond which it does not load.
  static constexpr int kMaxScriptLines = 10000;
  static constexpr int kStepPasses = 16;  // passes per interpreter step (128 ms)

  explicit CScriptingSystem(CProp* registry);
  // Tests pass their own seeded generator for "%RANDOM" and the leader number.
  CScriptingSystem(CProp* registry, Random15& random);
  ~CScriptingSystem() override;
  void Update() override;

  void ProcessRequests();
  bool LoadScript(int32_t key, char* file_path);
  void UnloadScript();

  // Parsing (first and second pass of a load).
  bool CountScript(const char* file_path);
  void CountLine(const ScriptLine& line);
  bool ParseLine(char* line_text, ScriptLine& out, int include_index);
  bool AddLine(ScriptSlot& slot, const ScriptLine& line);

  // Interpreter.
  void RunScripts();
  void ExecuteLine(ScriptSlot& slot, ScriptThread* thread);

  // Operands and values.
  ScriptValue EvaluateOperand(const char* line_number, ScriptSlot& slot, const char* operand,
                              const ScriptOperandRef* ref);
  void AssignOperand(const char* line_number, ScriptSlot& slot, const char* target, const ScriptValue& value,
                     const ScriptOperandRef* ref);
  int AddScriptVariable(ScriptSlot& slot, const char* name);
  void GotoLabel(ScriptThread& thread, const char* label);

  // Persisted "$!" and "$@" variables. A save writes each of the two files
  // once, with every variable of the script.
  void LoadScriptVariables(ScriptSlot& slot);
  void SaveScriptVariables(ScriptSlot& slot);
  void ReadScriptVariable(ScriptSlot& slot, const char* file, const char* operand, char* out);

  // Part life model, used by the part operators: the part store loads the
  // part file and the livery's part state at the first operation.
  PartRecord GetPart(const char* name);
  void SetFailFlag(const char* name, uint8_t value);
  void replacePart(const char* name, bool if_failed, bool if_scheduled);
  uint8_t calculateFailure(const char* name);

  // Shared-cockpit exchange. Stand-alone while not connected; once connected
  // the seat with the higher leader number runs the scripts and queues their
  // system-variable writes in the block (master), the other stops its scripts
  // and applies the writes it receives there (slave).
  void ScriptSCMode();
  void QueueExchangeVariable(const ScriptOperandRef& ref, double value);
  void ScriptReceive();
  void SetVarICPAsDouble(int32_t name_code, double value);
  bool SlaveRole() const { return slaveRole != 0; }
  // Name codes that more than one named descriptor of the collected records
  // carries, in increasing order: a write received for one could mean either
  // variable, so it is refused. Found once the records are collected.
  const std::vector<int32_t>& SharedNameCodes();

  void ReleaseScripts();
  void ReleasePartRecords();

  // Read-only views for tests and the queries.
  const ScriptSlot& slot(int index) const { return slots[index]; }
  uint16_t ScriptCount() const { return scriptCount; }
  uint32_t LeaderNumber() const { return leaderNumber; }
  uint8_t TextTimer() const { return textTimer; }
  ScriptSlot* FindSlot(int32_t key);
  PartLifeStore& partStore() { return *partStore_; }

 private:
  void ReleaseSoundList();
  void BuildSoundList(const ScriptSlot& slot);
  void ClearSlot(ScriptSlot& slot);
  bool BindSystemVariable(const char* name, ScriptOperandRef& ref) const;
  bool ReadFileIntoSlot(ScriptSlot& slot, const char* file_path);
  // The INCLUDE file below the install folder; nullopt for an operand that
  // leads out of it.
  std::optional<std::string> IncludePath(const char* operand) const;
  std::string LiveryVariablesFile() const;
  std::string GlobalVariablesFile() const;

  Random15& random_;
  std::array<ScriptSlot, kMaxSlots> slots{};
  uint16_t scriptCount = 0;
  uint32_t leaderNumber = 0;
  uint8_t slaveRole = 0;
  InterfaceSystemData* interfaceData = nullptr;
  StatesSystemData* statesData = nullptr;
  SoundSystemData* soundData = nullptr;
  EFISSystemData* efisData = nullptr;
  SharedCockpitSystemData* sharedCockpitData = nullptr;
  CabinSystemData* cabinData = nullptr;
  MaintenanceSystemData* maintenanceData = nullptr;
  std::unique_ptr<PartLifeStore> partStore_;
  ScriptLine parseScratch{};
  ScriptPassOneCounts passOneCounts{};
  uint8_t varsFileBusy = 0;
  uint8_t textTimer = 0;
  uint8_t lastSeenSeq = 0xFF;
  uint16_t scPassCount = 0;
  uint8_t lastModeShown = 'M';
  // Descriptors of received name codes, filled as codes are first resolved.
  // Held per system so that no entry outlives the records it points into.
  static constexpr size_t kReceiveCacheSize = 256;
  std::vector<std::pair<int32_t, IcpDescriptor*>> receiveCache_;
  std::vector<int32_t> sharedNameCodes_;
  int32_t sharedCodesRecords_ = 0;  // record count the shared codes were found for
  uint16_t runDivider = 0;
  uint8_t updating = 0;

  // Load in progress: lines stored so far and whether a bound was broken.
  int loadLines_ = 0;
  bool loadFailed_ = false;
  bool loadBlockOpen_ = false;

  // Storage behind the block's sound-list handles.
  std::vector<std::string> listTexts_;
  std::vector<char*> listTextPointers_;
  std::vector<uint8_t> listDestinationBytes_;
  std::string listMusicText_;
};

// Whether a script is loaded under the key; false without a scripting system.
bool IsScriptLoaded(CProp* registry, int32_t key);
// Whether any thread of the last script loaded under the key runs.
bool IsScriptRunning(CProp* registry, int32_t key);

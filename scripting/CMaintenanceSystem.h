#pragma once
#include <cstdint>
#include <string>

#include "blocks/MaintenanceSystemData.h"
#include "framework/BlockSystem.h"

class Random15;
struct FADECSystemData;
struct FDESystemData;
struct FlightControlsSystemData;
struct InterfaceSystemData;
struct PSEUSystemData;
struct ScriptingSystemData;
struct StatesSystemData;

// Whether the script under a key is running; the scripting system answers it
// through its registered instance.
using ScriptRunningQuery = bool (*)(CProp* registry, int32_t key);
// The scripting system's query (scripting/CScriptingSystem.h).
bool IsScriptRunning(CProp* registry, int32_t key);

// Keeps the airframe's time counters per livery, so that parts age from one
// flight to the next, and starts the saved situation's script once the flight
// model has settled after the flight loaded. Normal worker thread, rate
// divider 32 (about four updates a second).
class CMaintenanceSystem
    : public BlockSystem<MaintenanceSystemData, GetMaintenanceSystemData, ReleaseMaintenanceSystemData> {
 public:
  static constexpr uint32_t kAccumulationPasses = 1250;  // 10 s of normal passes
  static constexpr size_t kRequestFileChars = 255;       // what a poster may put into requestFile

  explicit CMaintenanceSystem(CProp* registry);
  // random draws the history of a new livery (the module's generator by default).
  CMaintenanceSystem(CProp* registry, Random15& random);
  // Saves the times, then frees the block.
  ~CMaintenanceSystem() override;

  void Update() override;

  void RunStartupScripts();
  void LoadTimes();
  void AccumulateTimes();
  void SaveTimes();

  // The scripting system's own query unless a test sets another.
  void SetScriptRunningQuery(ScriptRunningQuery query) { isScriptRunning_ = query; }

  const std::string& TimesFilePath() const { return timesFilePath; }
  bool timesLoaded() const { return timesLoaded_ != 0; }
  bool situationScriptRequested() const { return situationScriptDone != 0; }

 private:
  Random15& random_;
  StatesSystemData* StatesData_;
  InterfaceSystemData* Interface_;
  ScriptingSystemData* Scripting_;
  PSEUSystemData* PSEU_;
  FADECSystemData* FADEC_;
  FlightControlsSystemData* FlightControls_;
  FDESystemData* fdeData_;
  ScriptRunningQuery isScriptRunning_ = &IsScriptRunning;

  // The livery's times file; empty without a livery code and again once the
  // times are saved.
  std::string timesFilePath;
  // Set once the times were read (or defaulted, without a livery code); the
  // counters run from then on whether or not there is a file to save to.
  uint8_t timesLoaded_ = 0;
  uint8_t situationScriptDone = 0;
  uint32_t lastAccumulationPass = 0;
  uint32_t lastUpdatePass_ = 0;  // pass count at the previous update, to skip paused passes
  uint8_t previousWeightOnWheels = 1;
};

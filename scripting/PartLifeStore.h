#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "scripting/PartLife.h"

class CSystem;
class Random15;
struct MaintenanceSystemData;
struct StatesSystemData;

// The parts of the aircraft's part file with their livery's state: what the
// scripts' GETFAILFLAG, SETFAILFLAG, REPLACEPART and CALCULATEFAILURE act on.
// The scripting system owns one and calls it from its update on the normal
// worker thread, the thread on which the maintenance system moves the
// counters the parts age by.
//
// The store loads lazily, at the first operation that finds a livery code and
// a non-empty "METAPARTSINFO" section, and at most once; until then every
// operation does nothing and gives its neutral result. Replacements and fail
// marks are written to the livery's "maintState.ini" at once, each change in
// one save of the file.
class PartLifeStore {
 public:
  static constexpr size_t kSectionChars = 32767;  // a longer part section is cut here
  static constexpr double kPassesPerHour = 450000.0;

  // owner's pass counter times the failure tests. The blocks are read on
  // every call, so they must outlive the store.
  PartLifeStore(const StatesSystemData* states, const MaintenanceSystemData* maintenance, const CSystem& owner,
                Random15& random);

  // True when the store is (now) loaded.
  bool LoadParts();
  // A copy of the first record of that name; a zeroed record when there is
  // none or the store cannot load.
  PartRecord GetPart(std::string_view name);
  // Writes the mark to the state file (also for a name without a record,
  // which is then left at that), then sets the record's mark.
  void SetFailFlag(std::string_view name, uint8_t value);
  // Restarts the part's age at the current counter and clears its mark, when
  // no condition is given or one given condition holds: ifScheduled when its
  // normalised age has reached 1, ifFailed when it is marked failed.
  void replacePart(std::string_view name, bool ifFailed, bool ifScheduled);
  // The maintenance counter of an age basis; 0 for any other value.
  double GetPartCounter(uint8_t ageBasis) const;
  double givePartAgeNormalized(std::string_view name);
  double givePartAgeNormalized(const PartRecord& part) const;
  // 1 when the part fails within the simulated hours since its previous test.
  uint8_t calculateFailure(std::string_view name);
  // Frees the table and clears both paths; the next operation loads again.
  void ReleasePartRecords();

  bool partsLoaded() const { return partsLoaded_ != 0; }
  uint16_t partCount() const { return partCount_; }
  const std::vector<PartRecord>& parts() const { return parts_; }
  const std::string& partsFilePath() const { return partsFilePath_; }
  const std::string& stateFilePath() const { return stateFilePath_; }

  // "CKVZ27_IFErrors.log" in the current folder unless changed.
  void SetLogPath(std::string path) { logPath_ = std::move(path); }

  // The parts age by simulated time: the passes the owner runs while the
  // host is paused (the byte given here non-zero) are no exposure. The owner
  // calls CountPasses on each of its updates.
  void SetPauseFlag(const uint8_t* paused) { paused_ = paused; }
  void CountPasses();
  // The owner's passes less those counted while paused.
  uint32_t SimulatedPass() const { return owner_.PassCounter() - pausedPasses_; }

 private:
  PartRecord* Find(std::string_view name);
  void ReadPartState();
  // One key of a part in the state file: its section and its text.
  struct StateValue {
    const char* section;
    std::string text;
  };
  // Writes the part's keys to the state file in one save of the file.
  void WriteState(std::string_view name, std::initializer_list<StateValue> values);
  void Log(const char* message, std::string_view name) const;

  const StatesSystemData* states_;
  const MaintenanceSystemData* maintenance_;
  const CSystem& owner_;
  Random15& random_;
  const uint8_t* paused_ = nullptr;
  uint32_t pausedPasses_ = 0;
  uint32_t lastCountedPass_ = 0;

  uint8_t partsLoaded_ = 0;
  std::string partsFilePath_;
  std::string stateFilePath_;
  std::vector<PartRecord> parts_;
  uint16_t partCount_ = 0;
  std::string logPath_ = "CKVZ27_IFErrors.log";
};

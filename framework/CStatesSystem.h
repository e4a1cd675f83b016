#pragma once
#include <cstdint>
#include <string>

#include "framework/CSystem.h"
#include "framework/DrawingObjectMaker.h"

class CProp;
class SeqLock;
struct StatesSystemData;
struct StatesTimeType;

// Seconds from the start of year 1 to 1970-01-01 00:00:00.
inline constexpr int64_t kSecondsYear1ToUnixEpoch = 62135596800;

// Fills the calendar fields (seconds to year) of t from whole seconds since
// the start of year 1, proleptic Gregorian, no time zone applied. SIM_time_sec
// and time_sec are left as they are.
void SetCalendarFields(StatesTimeType& t, int64_t seconds_since_year1);

// The machine's clock: seconds since 1970-01-01 UTC and how far the machine's
// local time lies ahead of UTC.
struct MachineTime {
  int64_t utc_s;
  int32_t local_offset_s;
};
using MachineClock = MachineTime (*)();
MachineTime ReadMachineClock();

// The GMT record is rewritten on the critical thread while other threads copy
// it whole; a plain copy at a rollover could mix two times (23:59:59 of one
// day with the next day's date). Whole copies and whole writes of it go
// through these, under one sequence count outside the block.
StatesTimeType ReadGmtTime(const StatesSystemData& states);
void WriteGmtTime(StatesSystemData& states, const StatesTimeType& time);
// The count itself, for a write of part of the record (the states system's
// own pass) and for a test that holds a write open.
SeqLock& GmtTimeCount();

// The core system in slot 0: owns "States System data" with the settings, the
// simulated date and time, the processor masks and the simulation-rate
// multiplier, and turns the host's absolute time into calendar fields.
class CStatesSystem : public CSystem {
 public:
  static constexpr uint8_t kRateDivider = 64;

  explicit CStatesSystem(CProp* registry);
  ~CStatesSystem() override;

  void Update() override;
  // Reads "<install folder>/ini/<file_name>" into the settings table; a file
  // that cannot be opened is reported in a message box and leaves the table empty.
  void LoadSettings(std::string file_name);
  // The SYSTEM bytes, the drawing object when GRAPHICS/"Enable" is set, and
  // CONFIGURATION/"WearOffFactor". Called once, right after LoadSettings.
  void ReadSystemSettings();

  // How the drawing object is made and freed; without a maker there is none.
  void SetDrawingObjectMaker(const DrawingObjectMaker* maker, uint32_t startup_wait_ms = 0) {
    drawing_maker_ = maker;
    drawing_startup_wait_ms_ = startup_wait_ms;
  }
  // Tests fix the machine's clock; it is read only while no host time arrives.
  void SetMachineClock(MachineClock clock) { machine_clock_ = clock; }
  StatesSystemData* Data() const { return StatesData_; }

 private:
  StatesSystemData* StatesData_;
  CProp* registry_;
  MachineClock machine_clock_ = ReadMachineClock;
  const DrawingObjectMaker* drawing_maker_ = nullptr;
  uint32_t drawing_startup_wait_ms_ = 0;
};

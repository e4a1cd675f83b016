/*
 * Keeps the part table in memory and its replacements and fail marks in the livery's state file.
 * Operations given a part name first call LoadParts, which retries on each call until it succeeds.
 * Changes go to the file first and then to the record. A failure test takes the part's age from
 * the maintenance counters but its exposure from the owner's pass count, less paused passes, so
 * CountPasses must run on each owner update.
 */
#include "scripting/PartLifeStore.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "blocks/MaintenanceSystemData.h"
#include "blocks/StatesSystemData.h"
#include "framework/CSystem.h"
#include "framework/ErrorLog.h"
#include "framework/SaturatingCast.h"
#include "framework/Scheduler.h"
#include "platform/win32/PrivateProfile.h"
#include "platform/win32/RegularFile.h"
#include "scripting/LiveryPaths.h"

namespace {

constexpr const char* kPartSection = "METAPARTSINFO";
constexpr const char* kReplacementSection = "REPLACEMENT";
constexpr const char* kFailFlagSection = "FAILFLAG";
constexpr double kShortestExposure_h = 1e-8;

// A state value as the file holds it: leading blanks, then decimal digits;
// anything else reads as 0 and a value beyond the field saturates.
uint64_t StateValueOf(const char* text, uint64_t highest) {
  while (*text == ' ' || *text == '\t') ++text;
  uint64_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 + static_cast<uint64_t>(*text - '0');
    // Returning here also keeps the sum from overflowing: with a highest value of 255, "300" stops
    // at its third digit and gives 255.
    if (value >= highest) return highest;
  }
  return value;
}

}  // namespace

PartLifeStore::PartLifeStore(const StatesSystemData* states, const MaintenanceSystemData* maintenance,
                             const CSystem& owner, Random15& random)
    : states_(states), maintenance_(maintenance), owner_(owner), random_(random) {}

bool PartLifeStore::LoadParts() {
  // Each early return below leaves partsLoaded_ at 0, so a later operation tries again once the
  // title or the files are there.
  if (partsLoaded_) return true;
  if (!states_) return false;
  if (!InstallFilePath(*states_, "/partsLifecycle.ini", partsFilePath_)) return false;
  if (!LiveryFilePath(*states_, "/maintState.ini", stateFilePath_)) return false;

  std::vector<char> section(kSectionChars);
  const unsigned used =
      win32::GetPrivateProfileSectionA(kPartSection, section.data(), kSectionChars, partsFilePath_.c_str());
  if (used == 0) return false;

  // The section holds zero-terminated lines and ends with an empty text.
  std::vector<std::string_view> lines;
  // The line limit keeps the later cast to the 16-bit partCount_ exact. The views point into the
  // section buffer, so the lines must be parsed while it lives.
  for (size_t i = 0; i < used && section[i] != '\0' && lines.size() < UINT16_MAX;) {
    const std::string_view line(section.data() + i);
    lines.push_back(line);
    i += line.size() + 1;
  }
  parts_.clear();
  parts_.reserve(lines.size());
  // Exposure starts at the load: with the parsed value of 0 left in place, the first test would
  // count every simulated pass since the owner's start.
  const uint32_t pass = SimulatedPass();
  for (std::string_view line : lines) {
    PartRecord part = ParsePartLine(line);
    part.lastTestPass = pass;
    parts_.push_back(part);
  }
  partCount_ = static_cast<uint16_t>(parts_.size());
  ReadPartState();
  partsLoaded_ = 1;
  return true;
}

// Needs the names already in parts_. A missing key reads as "0", so a part without state counts
// its age from counter zero and is not marked failed.
void PartLifeStore::ReadPartState() {
  char text[64];
  for (PartRecord& part : parts_) {
    win32::GetPrivateProfileStringA(kReplacementSection, part.name, "0", text, sizeof text, stateFilePath_.c_str());
    part.replacement = static_cast<uint32_t>(StateValueOf(text, UINT32_MAX));
    win32::GetPrivateProfileStringA(kFailFlagSection, part.name, "0", text, sizeof text, stateFilePath_.c_str());
    part.failFlag = static_cast<uint8_t>(StateValueOf(text, UINT8_MAX));
  }
}

// With duplicate names the first record is the one found and changed. The pointer holds only until
// the table is rebuilt or released.
PartRecord* PartLifeStore::Find(std::string_view name) {
  for (PartRecord& part : parts_)
    if (name == part.name) return &part;
  return nullptr;
}

PartRecord PartLifeStore::GetPart(std::string_view name) {
  if (!LoadParts()) return PartRecord{};
  const PartRecord* part = Find(name);
  return part ? *part : PartRecord{};
}

void PartLifeStore::SetFailFlag(std::string_view name, uint8_t value) {
  if (!LoadParts()) return;
  WriteState(name, {{kFailFlagSection, std::to_string(value)}});
  // The record takes the mark even when the file write failed, as WriteState reports failure only
  // to the log.
  if (PartRecord* part = Find(name)) part->failFlag = value;
}

void PartLifeStore::replacePart(std::string_view name, bool ifFailed, bool ifScheduled) {
  if (!LoadParts()) return;
  PartRecord* part = Find(name);
  if (!part) {
    Log("replacePart: Error part not found: ", name);
    return;
  }
  bool replace = !ifFailed && !ifScheduled;
  // A part with life 0 has its raw counter difference as age, so it is due after one unit.
  if (ifScheduled && givePartAgeNormalized(*part) >= 1.0) replace = true;
  if (ifFailed && part->failFlag != 0) replace = true;
  if (!replace) return;

  // Counters loaded from a file may hold anything; the state keeps whole
  // units in 32 bits.
  const uint32_t counter = SaturatingCast<uint32_t>(GetPartCounter(part->ageBasis));
  // The new replacement and the cleared mark reach the file in one save: a
  // save cut short between two would leave the part replaced but failed.
  WriteState(name, {{kReplacementSection, std::to_string(counter)}, {kFailFlagSection, "0"}});
  // The record takes the same whole number as the file, so a later reload gives the same age.
  part->replacement = counter;
  part->failFlag = 0;
}

double PartLifeStore::GetPartCounter(uint8_t ageBasis) const {
  if (!maintenance_) return 0.0;
  const MaintenanceTimesType& t = maintenance_->times_;
  switch (ageBasis) {
    case kAgeBasisFlightHours: return t.flightHours;
    case kAgeBasisEngine1Hours: return t.engineHours[0];
    case kAgeBasisEngine2Hours: return t.engineHours[1];
    case kAgeBasisBrake1Hours: return t.brakesHours[0];
    case kAgeBasisBrake2Hours: return t.brakesHours[1];
    case kAgeBasisLandings: return static_cast<double>(t.landings);
    case kAgeBasisOperatingHours: return t.operatingHours;
    // An unknown basis reads 0, which PartAgeNormalized turns into age 0: such a part stays new.
    default: return 0.0;
  }
}

double PartLifeStore::givePartAgeNormalized(const PartRecord& part) const {
  return PartAgeNormalized(part, GetPartCounter(part.ageBasis));
}

double PartLifeStore::givePartAgeNormalized(std::string_view name) {
  if (!LoadParts()) return 0.0;
  const PartRecord* part = Find(name);
  if (!part) {
    Log("givePartAgeNormalized: Error part not found: ", name);
    // The same value as for a new part; only the log entry tells the two apart.
    return 0.0;
  }
  return givePartAgeNormalized(*part);
}

uint8_t PartLifeStore::calculateFailure(std::string_view name) {
  if (!LoadParts()) return 0;
  PartRecord* part = Find(name);
  if (!part) {
    Log("calculateFailure: Error part not found: ", name);
    return 0;
  }
  // Simulated hours since the previous test, scaled by the wear factor; the
  // pass difference is taken modulo 2^32 so that the counter may wrap.
  const uint32_t pass = SimulatedPass();
  // 450000 passes make an hour, at 8 ms each, so 225000 passes since the last test give 0.5.
  double hours = static_cast<double>(pass - part->lastTestPass) / kPassesPerHour;
  // Two tests in the same pass differ by 0 passes; the floor still gives them a tiny exposure.
  if (!(hours > kShortestExposure_h)) hours = kShortestExposure_h;
  // states_ is non-null here, because LoadParts succeeds only with it.
  const float scale = static_cast<float>(ClampRateMultiplier(states_->N)) * states_->WearOffFactor;
  const double exposure_h = hours * scale;
  // Moved on whatever the outcome, so successive tests cover adjoining spans and no hour is
  // counted twice.
  part->lastTestPass = pass;

  const double p = PartFailureProbability(*part, givePartAgeNormalized(*part), exposure_h);
  const double r = DrawPartUniform(random_);
  // Only the verdict is returned; the fail mark stays as it was until SetFailFlag is called. An
  // infinite probability, from life 0, exceeds every draw.
  return p > r ? 1 : 0;
}

// All passes since the previous call are charged to the pause state seen now, so the split is as
// fine as the calls are frequent.
void PartLifeStore::CountPasses() {
  const uint32_t now = owner_.PassCounter();
  if (paused_ && std::atomic_ref<uint8_t>(const_cast<uint8_t&>(*paused_)).load(std::memory_order_relaxed) != 0)
    pausedPasses_ += now - lastCountedPass_;
  // Must also advance while running; otherwise the first paused call would deduct the running
  // passes before it.
  lastCountedPass_ = now;
}

// The paused-pass count is kept, since it belongs to the owner's counter and not to the table; a
// reload stamps its records from it.
void PartLifeStore::ReleasePartRecords() {
  parts_.clear();
  parts_.shrink_to_fit();
  partsFilePath_.clear();
  stateFilePath_.clear();
  partCount_ = 0;
  partsLoaded_ = 0;
}

void PartLifeStore::WriteState(std::string_view name, std::initializer_list<StateValue> values) {
  // A key that the profile format cannot hold would break the lines of
  // every other part; such a name is not written.
  if (name.empty() || name.find_first_of("=\r\n") != std::string_view::npos || name.front() == '[' ||
      name.front() == ';') {
    LogBaseError("PartLifeStore: part name not written to the state file");
    return;
  }
  std::vector<win32::ProfileEntry> entries;
  // The part name is the key in each section: a replacement at 1200 writes "1200" under
  // REPLACEMENT and "0" under FAILFLAG.
  for (const StateValue& value : values) entries.push_back({value.section, std::string(name), value.text});
  MakeLiveryFolderOf(stateFilePath_);
  if (win32::WritePrivateProfileStringsA(entries, stateFilePath_.c_str())) return;
  const std::string line = "PartLifeStore: cannot write " + stateFilePath_ + ": " + std::strerror(errno);
  LogBaseError(line.c_str());
}

void PartLifeStore::Log(const char* message, std::string_view name) const {
  std::FILE* log = win32::OpenRegularFile(logPath_, win32::RegularFileMode::kAppend);
  if (!log) return;
  // The precision bounds the output because a string_view need not end in a terminator.
  std::fprintf(log, "%s%.*s\n", message, static_cast<int>(name.size()), name.data());
  std::fclose(log);
}

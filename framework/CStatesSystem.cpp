#include "framework/CStatesSystem.h"

#include <cfloat>
#include <cstddef>
#include <cstdio>
#include <ctime>

#include "blocks/StatesSystemData.h"
#include "framework/CProp.h"
#include "framework/ErrorLog.h"
#include "framework/Random.h"
#include "framework/SeqLock.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/ProcessAffinity.h"

namespace {

constexpr const char* kMissingSettingsText =
    "Could not load .ini file. Please re-install the product with right click, 'run as administrator' option";
constexpr const char* kMissingSettingsCaption = "KVZINI";
constexpr int64_t kSecondsPerDay = 86400;

// The host's times are doubles; out of range or not a number they saturate
// rather than make the conversion undefined.
int64_t TruncateToInt64(double seconds) {
  if (seconds != seconds) return 0;
  if (seconds >= 9223372036854775808.0) return INT64_MAX;
  if (seconds < -9223372036854775808.0) return INT64_MIN;
  return static_cast<int64_t>(seconds);
}

float ToFloatSaturated(double value) {
  if (value > FLT_MAX) return FLT_MAX;
  if (value < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(value);
}

}  // namespace

void SetCalendarFields(StatesTimeType& t, int64_t seconds_since_year1) {
  int64_t days = seconds_since_year1 / kSecondsPerDay;
  int64_t second_of_day = seconds_since_year1 % kSecondsPerDay;
  if (second_of_day < 0) {
    second_of_day += kSecondsPerDay;
    --days;
  }
  // Count days from 0000-03-01, so that the leap day ends each 4-, 100- and
  // 400-year cycle; 0001-01-01 is day 306 of that count.
  const int64_t z = days + 306;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t day_of_era = z - era * 146097;                                       // 0..146096
  const int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;  // 0..399
  const int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);  // 0..365
  const int64_t month_from_march = (5 * day_of_year + 2) / 153;                     // 0..11
  const int64_t day = day_of_year - (153 * month_from_march + 2) / 5 + 1;
  const int64_t month = month_from_march < 10 ? month_from_march + 3 : month_from_march - 9;
  const int64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);

  t.seconds = static_cast<uint8_t>(second_of_day % 60);
  t.minutes = static_cast<uint8_t>(second_of_day / 60 % 60);
  t.hours = static_cast<uint8_t>(second_of_day / 3600);
  t.day_of_the_month = static_cast<uint8_t>(day);
  t.month = static_cast<uint8_t>(month);
  t.year = static_cast<uint16_t>(year);
}

MachineTime ReadMachineClock() {
  const time_t now = std::time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  return {static_cast<int64_t>(now), static_cast<int32_t>(local.tm_gmtoff)};
}

CStatesSystem::CStatesSystem(CProp* registry) : StatesData_(nullptr), registry_(registry) {
  rate_divider = kRateDivider;
  StatesData_ = GetStatesSystemData(registry_);

  // A process held to a few of the first four processors is widened to all
  // four; two processors (mask 3), all four, or any mask reaching beyond them
  // is left alone.
  win32::ProcessHandle process = win32::GetCurrentProcess();
  uint64_t process_mask = 0, system_mask = 0;
  win32::GetProcessAffinityMask(process, &process_mask, &system_mask);
  if (process_mask != 3 && process_mask != 15 && process_mask < 15) win32::SetProcessAffinityMask(process, 15);
  process_mask = 0;
  win32::GetProcessAffinityMask(process, &process_mask, &system_mask);

  ModuleRandom().Seed(static_cast<uint32_t>(std::time(nullptr)));

  if (StatesData_) {
    const auto mask32 = static_cast<uint32_t>(process_mask);
    StatesData_->processMask = mask32;
    StatesData_->systemThreadsMask = mask32;
    StatesData_->graphicsThreadsMask = mask32;
    StatesData_->N = 1;
    StatesData_->aircraftTitle[0] = '\0';
    StatesData_->hostBuildInRange = 0;
  }
  constructed = 1;
}

CStatesSystem::~CStatesSystem() {
  if (!StatesData_) return;
  StatesData_->settings.Clear();
  if (drawing_maker_) drawing_maker_->destroy(registry_);
  ReleaseStatesSystemData(registry_);
  StatesData_ = nullptr;
}

void CStatesSystem::LoadSettings(std::string file_name) {
  if (!StatesData_) return;
  const std::string path = std::string(StatesData_->installFolder) + "/ini/" + file_name;
  std::string error;
  if (!StatesData_->settings.LoadFile(path, &error)) {
    LogBaseError(("CStatesSystem: settings not loaded, " + error).c_str());
    // The box's advice is the installer's; this line says what is missing.
    std::fprintf(stderr, "kvz27: settings not loaded: %s (the module's files are looked for in %s)\n", error.c_str(),
                 StatesData_->installFolder);
    win32::MessageBoxA(win32::FindWindowA("FS98MAIN", nullptr), kMissingSettingsText, kMissingSettingsCaption,
                       win32::MB_OK);
  }
}

void CStatesSystem::ReadSystemSettings() {
  if (!StatesData_) return;
  StatesSystemData& d = *StatesData_;
  const SettingsTable& s = d.settings;
  d.TimingSource = static_cast<uint8_t>(s.GetRounded("SYSTEM", "TimingSource"));
  d.disableFDEtoFSXSync = static_cast<uint8_t>(s.GetRounded("SYSTEM", "disableFDEtoFSXSync"));
  d.disableFSXCPUBypass = static_cast<uint8_t>(s.GetRounded("SYSTEM", "disableFSXCPUBypass"));
  d.systemThreadsCPUMask = static_cast<uint8_t>(s.GetRounded("SYSTEM", "systemThreadsCPUMask"));
  d.graphicsThreadCPUMask = static_cast<uint8_t>(s.GetRounded("SYSTEM", "graphicsThreadCPUMask"));

  if (drawing_maker_ && s.GetRoundedOr("GRAPHICS", "Enable") != 0)
    drawing_maker_->create(registry_, s, drawing_startup_wait_ms_);

  d.WearOffFactor = ToFloatSaturated(s.GetDouble("CONFIGURATION", "WearOffFactor", 0.0));
}

namespace {

SeqLock g_gmt_count;

// Publishes what this system derives of the GMT record: all but SIM_time_sec,
// which the host writes.
void PublishDerivedGmt(StatesTimeType& record, const StatesTimeType& value) {
  g_gmt_count.BeginWrite();
  SeqLock::StoreBytes(&record, &value, offsetof(StatesTimeType, SIM_time_sec));
  SeqLock::StoreBytes(&record.time_sec, &value.time_sec, sizeof value.time_sec);
  g_gmt_count.EndWrite();
}

}  // namespace

SeqLock& GmtTimeCount() { return g_gmt_count; }
StatesTimeType ReadGmtTime(const StatesSystemData& states) { return g_gmt_count.Read(states.time_GMT); }
void WriteGmtTime(StatesSystemData& states, const StatesTimeType& time) { g_gmt_count.Write(states.time_GMT, time); }

void CStatesSystem::Update() {
  if (!StatesData_) return;
  StatesSystemData& d = *StatesData_;
  // This thread is the record's only writer but for a clock set, which takes
  // the count too: the fields are worked on in a copy and published whole.
  StatesTimeType gmt = ReadGmtTime(d);
  d.time_LOCAL.SIM_time_sec = gmt.SIM_time_sec - d.localTimeDifferenceFromGMT_s;
  if (!d.settingsRead) return;

  const bool has_host_time = gmt.SIM_time_sec != 0.0;
  if (has_host_time) {
    gmt.time_sec = TruncateToInt64(gmt.SIM_time_sec);
    d.time_LOCAL.time_sec = TruncateToInt64(d.time_LOCAL.SIM_time_sec);
  }
  if (has_host_time && gmt.time_sec > kSecondsYear1ToUnixEpoch) {
    // The local count is already shifted by the host's zone offset.
    SetCalendarFields(gmt, gmt.time_sec);
    PublishDerivedGmt(d.time_GMT, gmt);
    SetCalendarFields(d.time_LOCAL, d.time_LOCAL.time_sec);
    return;
  }
  // No host time yet: show the machine's clock, read afresh on every update so
  // the fields keep running until the host's time arrives.
  const MachineTime now = machine_clock_();
  gmt.time_sec = now.utc_s + kSecondsYear1ToUnixEpoch;
  d.time_LOCAL.time_sec = now.utc_s + now.local_offset_s + kSecondsYear1ToUnixEpoch;
  SetCalendarFields(gmt, gmt.time_sec);
  PublishDerivedGmt(d.time_GMT, gmt);
  SetCalendarFields(d.time_LOCAL, d.time_LOCAL.time_sec);
}

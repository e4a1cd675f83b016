#include "scripting/CMaintenanceSystem.h"

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "blocks/FADECSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/InterfaceSystemData.h"
#include "blocks/PSEUSystemData.h"
#include "blocks/ScriptingSystemData.h"
#include "blocks/StatesSystemData.h"
#include "framework/ErrorLog.h"
#include "framework/Random.h"
#include "framework/Scheduler.h"
#include "platform/win32/PrivateProfile.h"
#include "scripting/LiveryPaths.h"

namespace {

constexpr const char* kTimesSection = "TIMES";
constexpr double kRunningNh_pct = 40.0;     // an engine above this high-spool speed is running
constexpr double kBrakeGroundSpeed_kt = 2.0;  // below this a held brake wears nothing
constexpr double kBrakeCommandUsed = 0.2;
constexpr double kGearDown = 0.5;

// The six hour counters in the order of their keys. The block is packed, so
// its members are copied rather than referenced.
struct Hours {
  double value[6];
};

Hours HoursOf(const MaintenanceTimesType& t) {
  return {{t.flightHours, t.operatingHours, t.engineHours[0], t.engineHours[1], t.brakesHours[0], t.brakesHours[1]}};
}

void SetHours(MaintenanceTimesType& t, const Hours& h) {
  t.flightHours = h.value[0];
  t.operatingHours = h.value[1];
  t.engineHours[0] = h.value[2];
  t.engineHours[1] = h.value[3];
  t.brakesHours[0] = h.value[4];
  t.brakesHours[1] = h.value[5];
}

constexpr const char* kHourKeys[6] = {"FLIGHTHOURS",  "OPERATINGHOURS", "ENGINE1HOURS",
                                      "ENGINE2HOURS", "BRAKE1HOURS",    "BRAKE2HOURS"};

// An hour counter from the file: a negative count or a value that is not a
// finite number reads as the default 0.
double HoursFromText(const char* text) {
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  if (end == text || !std::isfinite(v) || v < 0.0) return 0.0;
  return v;
}

// Landings from the file: leading blanks and decimal digits; anything else is
// 0, and a count beyond 32 bits saturates.
uint32_t LandingsFromText(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  uint64_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 + static_cast<uint64_t>(*text - '0');
    if (value > UINT32_MAX) return UINT32_MAX;
  }
  return static_cast<uint32_t>(value);
}

uint8_t ReadByte(const uint8_t& byte) {
  return std::atomic_ref<uint8_t>(const_cast<uint8_t&>(byte)).load(std::memory_order_acquire);
}

}  // namespace

CMaintenanceSystem::CMaintenanceSystem(CProp* registry) : CMaintenanceSystem(registry, ModuleRandom()) {}

CMaintenanceSystem::CMaintenanceSystem(CProp* registry, Random15& random)
    : BlockSystem(registry, 32),
      random_(random),
      StatesData_(GetStatesSystemData(registry)),
      Interface_(GetInterfaceSystemData(registry)),
      Scripting_(GetScriptingSystemData(registry)),
      PSEU_(GetPSEUSystemData(registry)),
      FADEC_(GetFADECSystemData(registry)),
      FlightControls_(GetFlightControlsSystemData(registry)),
      fdeData_(GetFDESystemData(registry)) {
  constructed = 1;
}

CMaintenanceSystem::~CMaintenanceSystem() { SaveTimes(); }

void CMaintenanceSystem::Update() {
  if (!block_ || !StatesData_ || !Interface_ || !Scripting_ || !PSEU_ || !FADEC_ || !FlightControls_ || !fdeData_)
    return;
  RunStartupScripts();
  LoadTimes();
  AccumulateTimes();
}

void CMaintenanceSystem::RunStartupScripts() {
  const char* situation = Interface_->situationFileName;
  const size_t length = strnlen(situation, sizeof Interface_->situationFileName);
  if (length == 0) return;
  if (fdeData_->commendReposition != 0 || fdeData_->settleCounter != 0) return;
  if (ReadByte(Scripting_->requestCommand) != 0) return;
  if (isScriptRunning_ && isScriptRunning_(registry_, SituationScriptKey)) return;
  if (situationScriptDone) return;
  situationScriptDone = 1;

  // A path cut to fit the request would name some other file, so a
  // situation path that leaves no room for the extension starts nothing.
  static constexpr char kExtension[] = ".mgs";
  if (length + sizeof kExtension - 1 > kRequestFileChars) {
    LogBaseError("CMaintenanceSystem: situation path too long for its script");
    return;
  }
  std::memcpy(Scripting_->requestFile, situation, length);
  std::memcpy(Scripting_->requestFile + length, kExtension, sizeof kExtension);
  Scripting_->requestKey = SituationScriptKey;
  std::atomic_ref<uint8_t>(Scripting_->requestCommand).store(1, std::memory_order_release);
}

void CMaintenanceSystem::LoadTimes() {
  if (timesLoaded_ || AircraftTitle(*StatesData_).empty()) return;
  timesLoaded_ = 1;

  MaintenanceTimesType& t = block_->times_;
  std::string path;
  const bool has_file = LiveryFilePath(*StatesData_, "/maintTimes.ini", path);
  if (has_file) timesFilePath = path;
  // Each key as read, empty when the file does not give it.
  char texts[7][128] = {};
  bool any_key = false;
  for (int i = 0; i < 7; ++i) {
    if (!has_file) continue;
    win32::GetPrivateProfileStringA(kTimesSection, i < 6 ? kHourKeys[i] : "LANDINGS", "", texts[i], sizeof texts[i],
                                    path.c_str());
    any_key = any_key || texts[i][0] != '\0';
  }
  // A times file that is there and gives no key (its header unreadable, the
  // file itself unreadable) holds a livery's history that this run cannot
  // see: it is left as it is rather than taken for a new livery and written
  // over at unload. The counters run from 0 for this run and are not saved.
  std::error_code error;
  if (has_file && !any_key && std::filesystem::exists(path, error)) {
    timesFilePath.clear();
    SetHours(t, Hours{});
    t.landings = 0;
    const std::string line = "CMaintenanceSystem: " + path + " gives no " + kTimesSection +
                             " key: left as it is, the counters run from 0 and are not saved";
    LogBaseError(line.c_str());
    return;
  }
  Hours hours{};
  for (int i = 0; i < 6; ++i) hours.value[i] = HoursFromText(texts[i][0] != '\0' ? texts[i] : "0.0");
  SetHours(t, hours);
  t.landings = LandingsFromText(texts[6]);

  // A livery seen for the first time gets a history, so that its parts do
  // not all start new.
  bool is_new = t.landings == 0;
  for (double h : hours.value) is_new = is_new && h == 0.0;
  if (!is_new) return;
  const double f = random_.Next();
  t.flightHours = f;
  t.operatingHours = f * 1.17;
  t.engineHours[0] = f * 1.13;
  t.engineHours[1] = f * 1.04;
  t.brakesHours[0] = f * 0.006;
  t.brakesHours[1] = f * 0.0059;
  t.landings = static_cast<uint32_t>(f / 1.4);
}

void CMaintenanceSystem::AccumulateTimes() {
  // The counters run on simulated time: passes run while the host is paused
  // (the flight model held) move the next accumulation on by as much.
  const uint32_t since_update = pass_counter - lastUpdatePass_;
  lastUpdatePass_ = pass_counter;
  if (ReadByte(fdeData_->hostPaused) != 0) {
    lastAccumulationPass += since_update;
    return;
  }
  // The unsigned difference keeps the interval right when the pass counter wraps.
  if (!timesLoaded_ || pass_counter - lastAccumulationPass < kAccumulationPasses) return;

  // Ten seconds of simulated time scaled by the wear factor, however many
  // passes have gone by.
  const double dt_h = ClampRateMultiplier(StatesData_->N) * (1.0 / 360.0) * StatesData_->WearOffFactor;
  const uint8_t wow = PSEU_->outputs.WOW;
  MaintenanceTimesType& t = block_->times_;
  if (std::isfinite(dt_h)) {
    if (wow == 0) t.flightHours += dt_h;
    t.operatingHours += dt_h;
    if (FADEC_->FADEC_engines[0].sensors.Nh > kRunningNh_pct) t.engineHours[0] += dt_h;
    if (FADEC_->FADEC_engines[1].sensors.Nh > kRunningNh_pct) t.engineHours[1] += dt_h;
    if (wow != 0 && fdeData_->GS > kBrakeGroundSpeed_kt) {
      const auto& out = FlightControls_->out;
      const double brake_l = out.BrakeL_cmd;
      const double brake_r = out.BrakeR_cmd;
      if (brake_l > kBrakeCommandUsed && out.GearPosL > kGearDown) t.brakesHours[0] += brake_l * dt_h * 2.0;
      if (brake_r > kBrakeCommandUsed && out.GearPosR > kGearDown) t.brakesHours[1] += brake_r * dt_h * 2.0;
    }
  }
  if (wow != 0 && previousWeightOnWheels == 0 && t.landings < UINT32_MAX) ++t.landings;
  previousWeightOnWheels = wow;
  lastAccumulationPass = pass_counter;
}

void CMaintenanceSystem::SaveTimes() {
  if (timesFilePath.empty() || !block_) return;
  const MaintenanceTimesType& t = block_->times_;
  const Hours hours = HoursOf(t);
  // All seven keys in one replacement of the file, so that a save cut short
  // leaves the previous counters whole rather than a mix of two saves.
  std::vector<win32::ProfileEntry> entries;
  char text[400];
  for (int i = 0; i < 6; ++i) {
    std::snprintf(text, sizeof text, "%.6f", hours.value[i]);
    entries.push_back({kTimesSection, kHourKeys[i], text});
  }
  // %u rather than %d: the same text for every count a signed field holds,
  // and no negative count for the larger ones.
  std::snprintf(text, sizeof text, "%u", t.landings);
  entries.push_back({kTimesSection, "LANDINGS", text});
  MakeLiveryFolderOf(timesFilePath);
  if (!win32::WritePrivateProfileStringsA(entries, timesFilePath.c_str())) {
    const std::string line = "CMaintenanceSystem: cannot write " + timesFilePath + ": " + std::strerror(errno);
    LogBaseError(line.c_str());
  }
  timesFilePath.clear();
}

#include "host/connector/FSXConnector.h"

#include <cmath>

#include "blocks/AFCSSystemData.h"
#include "blocks/AHRSSystemData.h"
#include "blocks/ASNSystemData.h"
#include "blocks/AntiiceSystemData.h"
#include "blocks/AudioSystemData.h"
#include "blocks/CabinSystemData.h"
#include "blocks/ClocksSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FMCSystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/FuelSystemData.h"
#include "blocks/HGSSystemData.h"
#include "blocks/HydraulicalSystemData.h"
#include "blocks/InstructorSystemData.h"
#include "blocks/InterfaceSystemData.h"
#include "blocks/NavSystemData.h"
#include "blocks/PCUSystemData.h"
#include "blocks/PSEUSystemData.h"
#include "blocks/SharedCockpitSystemData.h"
#include "blocks/ScriptingSystemData.h"
#include "blocks/SoundSystemData.h"
#include "blocks/StatesSystemData.h"
#include "blocks/TCASSystemData.h"
#include "blocks/WXRSystemData.h"
#include "framework/ErrorLog.h"
#include "framework/SettingsTable.h"

namespace {

constexpr const char* kClientName = "kvz2r9";
constexpr uint32_t kUpdatesBeforeConnect = 250;  // about 2 s of critical passes for the host to start
constexpr uint32_t kWatchdogUpdates = 125;       // about 1 s without object data
constexpr uint16_t kFirstBuildInRange = 9448;
constexpr uint16_t kLastBuildInRange = 32000;

// This platform has no file-version resources, so the build stays unknown
// unless the host that serves us says otherwise.
uint16_t NoHostBuild() { return 0; }
std::atomic<FSXConnector::HostBuildSource> g_host_build_source{&NoHostBuild};

uint8_t ByHostSetting(const SettingsTable* settings, const char* key) {
  const double value = settings ? settings->GetDouble("FLIGHTCONTROLS", key, 1.0) : 1.0;
  const double rounded = std::floor(value + 0.5);
  if (!(rounded >= 0.0)) return 0;
  return rounded > 255.0 ? 255 : static_cast<uint8_t>(rounded);
}

struct SystemEvent {
  uint32_t id;
  const char* name;
};
constexpr SystemEvent kSystemEvents[] = {
    {FSXConnector::kEventFrame, "frame"},          {FSXConnector::kEventPositionChanged, "PositionChanged"},
    {FSXConnector::kEventSimStart, "SimStart"},    {FSXConnector::kEventSimStop, "SimStop"},
    {FSXConnector::kEventPause, "Pause"},          {FSXConnector::kEventSound, "Sound"},
    {FSXConnector::kEventFlightSaved, "FlightSaved"}, {FSXConnector::kEventDialogMode, "DialogMode"},
    {FSXConnector::kEventView, "View"},            {FSXConnector::kEventObjectAdded, "ObjectAdded"},
    {FSXConnector::kEventObjectRemoved, "ObjectRemoved"},
};

constexpr const char* kClientEvents[] = {
    "freeze_latitude_longitude_set", "freeze_altitude_set", "freeze_attitude_set",
    "ELEVATOR_TRIM_SET",             "RUDDER_TRIM_LEFT",    "RUDDER_TRIM_RIGHT",
};

}  // namespace

uint16_t FSXConnector::HostBuildNumber() { return g_host_build_source.load()(); }

void FSXConnector::SetHostBuildSource(HostBuildSource source) {
  g_host_build_source.store(source ? source : &NoHostBuild);
}

FSXConnector::FSXConnector(CProp* registry)
    : registry_(registry),
      fdeData_(GetFDESystemData(registry)),
      fuelData_(GetFuelSystemData(registry)),
      Instructor_(GetInstructorSystemData(registry)),
      StatesData_(GetStatesSystemData(registry)),
      FADECData_(GetFADECSystemData(registry)),
      FlightControlsData_(GetFlightControlsSystemData(registry)),
      AFCSData_(GetAFCSSystemData(registry)),
      electricsData_(GetElectricalSystemData(registry)),
      Cabin_(GetCabinSystemData(registry)),
      PCUData_(GetPCUSystemData(registry)),
      AntiiceData_(GetAntiiceSystemData(registry)),
      NavData_(GetNavSystemData(registry)),
      AudioData_(GetAudioSystemData(registry)),
      Sound_(GetSoundSystemData(registry)),
      EFISdata_(GetEFISSystemData(registry)),
      ClocksData_(GetClocksSystemData(registry)),
      Interface_(GetInterfaceSystemData(registry)),
      Scripting_(GetScriptingSystemData(registry)),
      WXRData_(GetWXRSystemData(registry)),
      TCASData_(GetTCASSystemData(registry)),
      PSEUData_(GetPSEUSystemData(registry)),
      AHRSData_(GetAHRSSystemData(registry)),
      SharedCockpitData_(GetSharedCockpitSystemData(registry)),
      FMC_(GetFMCSystemData(registry)),
      NavData2_(GetNavSystemData(registry)),
      HydraulicalData_(GetHydraulicalSystemData(registry)),
      HGSData_(GetHGSSystemData(registry)),
      ASNData_(GetASNSystemData(registry)) {
  rate_divider = 0;
  const SettingsTable* settings = GetSettings(registry);
  elevators_by_host_ = ByHostSetting(settings, "ElevatorsByFSX");
  ailerons_by_host_ = ByHostSetting(settings, "AileronsByFSX");
  rudders_by_host_ = ByHostSetting(settings, "RuddersByFSX");

  // The host's tanks read full-ish until it reports them; stations are empty.
  received_.tankLevel[0] = received_.tankLevel[1] = 90.0;
  write_.tankLevel[0] = write_.tankLevel[1] = 90.0;

  // Until the host has placed the aircraft the flight model must not fly it.
  if (fdeData_) SetRepositionState(2);
  if (StatesData_) StatesData_->N = 1;
  ResetSwitchSync();
  constructed = 1;
}

FSXConnector::~FSXConnector() {
  second_byte_ = 0;
  if (IsConnected()) {
    // Detach first so that no message reaches a connector being destroyed.
    simconnect::SimConnect_CallDispatch(handle_, nullptr, nullptr);
    simconnect::SimConnect_Close(handle_);
    handle_ = nullptr;
    connected_.store(0, std::memory_order_relaxed);
  }
}

void FSXConnector::ResetSwitchSync() {}

void FSXConnector::Update() {
  const uint32_t count = update_count_.load(std::memory_order_relaxed) + 1;
  update_count_.store(count, std::memory_order_relaxed);
  if (!IsConnected() && count > kUpdatesBeforeConnect) Connect();
  UpdateRainFrame();

  // Watchdog: a host that stopped sending object data while its build is not
  // one we trust to keep the aircraft still gets the flight model re-placed.
  const uint32_t packets = packet_counter_.load(std::memory_order_relaxed);
  if (packets == last_seen_packet_counter_) {
    if (count - last_packet_update_ > kWatchdogUpdates && StatesData_ && StatesData_->hostBuildInRange == 0 &&
        fdeData_) {
      SetRepositionState(2);
    }
  } else {
    last_packet_update_ = count;
  }
  last_seen_packet_counter_ = packets;
}

void FSXConnector::AbandonAttempt() {
  // A connection left open would be replaced by the next open anyway; closing
  // it here keeps the host from serving requests nobody reads.
  if (handle_) simconnect::SimConnect_Close(handle_);
  handle_ = nullptr;
  list_a_.clear();
  list_b_.clear();
  list_c_.clear();
  write_list_.clear();
}

void FSXConnector::Connect() {
  simconnect::HANDLE handle = nullptr;
  bool opened = false;
  for (uint32_t index = 0; index < 3 && !opened; ++index) {
    opened = simconnect::Succeeded(simconnect::SimConnect_Open(&handle, kClientName, nullptr, 0, nullptr, index));
  }
  if (!opened) {
    // Without a host this repeats on every pass: one line says it.
    if (!open_failure_logged_) LogBaseError("FSXConnector: Simconnect Init Error index 012");
    open_failure_logged_ = true;
    return;
  }
  open_failure_logged_ = false;
  handle_ = handle;

  host_build_ = HostBuildNumber();
  if (StatesData_) {
    StatesData_->hostBuildInRange = host_build_ >= kFirstBuildInRange && host_build_ <= kLastBuildInRange ? 1 : 0;
  }
  BuildDataDefinitions();

  for (const SystemEvent& event : kSystemEvents) {
    if (!simconnect::Succeeded(simconnect::SimConnect_SubscribeToSystemEvent(handle_, event.id, event.name))) {
      AbandonAttempt();
      return;
    }
  }
  AddOtherAircraftDefinitions();
  for (uint32_t id = 0; id < std::size(kClientEvents); ++id) {
    simconnect::SimConnect_MapClientEventToSimEvent(handle_, id, kClientEvents[id]);
  }

  // Messages that the library delivers during this hand-over still find the
  // connector not connected and are dropped, as the host's data repeats.
  if (simconnect::Succeeded(simconnect::SimConnect_CallDispatch(handle_, &FSXConnector::Dispatch, this))) {
    connected_.store(1, std::memory_order_relaxed);
  } else {
    AbandonAttempt();
  }
}

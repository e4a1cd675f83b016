#include "fms/CFMSSystem.h"

#include <atomic>
#include <cstdio>

#include "blocks/AFCSSystemData.h"
#include "blocks/AHRSSystemData.h"
#include "blocks/AirdataSystemData.h"
#include "blocks/AudioSystemData.h"
#include "blocks/CabinSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FuelSystemData.h"
#include "blocks/NavSystemData.h"
#include "blocks/PSEUSystemData.h"
#include "blocks/ScriptingSystemData.h"
#include "blocks/SharedCockpitSystemData.h"
#include "blocks/SoundSystemData.h"
#include "blocks/StatesSystemData.h"
#include "blocks/TCASSystemData.h"
#include "fms/navdata/CNavDataSystem.h"
#include "framework/CProp.h"

namespace {

constexpr const char* kLoadStateName = "LOADSTATE FMS SYSTEM";

// The key-replication logs of the two CDUs, by bare name in the current
// folder; a missing file is no error.
void DeleteKeyLogs() {
  for (const char* name : {"CKVZ27FMS1.log", "CKVZ27FMS2.log", "CKVZ27FMS1.log.1", "CKVZ27FMS2.log.1"})
    std::remove(name);
}

}  // namespace

CFMSSystem::CFMSSystem(CProp* registry) : BlockSystem(registry, 4) {
  statesData = GetStatesSystemData(registry);
  fdeData = GetFDESystemData(registry);
  fadecData = GetFADECSystemData(registry);
  airData = GetAirdataSystemData(registry);
  AHRSSystemData* ahrs = GetAHRSSystemData(registry);
  ahrsRecord[0] = ahrs ? &ahrs->AHRS[0] : nullptr;
  ahrsRecord[1] = ahrs ? &ahrs->AHRS[1] : nullptr;
  electricalData = GetElectricalSystemData(registry);
  pseuData = GetPSEUSystemData(registry);
  efisData = GetEFISSystemData(registry);
  navData = GetNavSystemData(registry);
  afcsData = GetAFCSSystemData(registry);
  soundData = GetSoundSystemData(registry);
  cabinData = GetCabinSystemData(registry);
  scriptingData = GetScriptingSystemData(registry);
  fuelData = GetFuelSystemData(registry);
  audioData = GetAudioSystemData(registry);
  sharedCockpitData = GetSharedCockpitSystemData(registry);
  tcasData = GetTCASSystemData(registry);

  if (block_) {
    block_->FMC[0].num = 0;
    block_->FMC[1].num = 1;
    for (int n = 0; n < FMCSystemData::kUnits; ++n) {
      block_->FMC[n].sensorData.IRS_.ControlKnob = 1;  // NAV
      ResetPath(n);
      ResetVnav(n);
      steeringEnabled[n] = 1;
      steeringOwnVertical[n] = 0;
      steeringGain = 1.75;
      ResetPages(n);
      ResetCdu(n);
      ResetFuelAndPerf(n);
      DeleteKeyLogs();
    }
    block_->start_activator = 0;
  }
  cduWriteBlink = 0;
  cduWriteReverse = 0;
  registry->addObject(kLoadStateName, reinterpret_cast<void*>(&CFMSSystem::LoadState));
  EnrolStateReload();
  DeleteKeyLogs();
  constructed = 1;
  if (block_) block_->pause_option = 0;
}

// The callback goes with the system, so a later load cannot reach a freed block.
CFMSSystem::~CFMSSystem() {
  registry_->removeObject(kLoadStateName);
  WithdrawStateReload();
  CloseFmsLogs();
}

void CFMSSystem::ResetPath(int unit) {
  FMCNavType& nav = block_->FMC[unit].nav;
  nav.direct_to_entry_id = -1;
  nav.FMCToChunk = -1;
  nav.commandedHeading = 0;
  nav.approachStatus = 0;
  // The hold's entry and leg length are chosen again; its turn speed stays.
  pathState[unit].hold.holdEntry = 0;
  pathState[unit].hold.holdLegLength = 0.0;
}

void CFMSSystem::ResetVnav(int unit) {
  tFMS_vnav_type& vnav = block_->FMC[unit].vnav;
  vnav.active_point.id = -1;
  vnav.next_point.id = -1;
  for (tFMS_vnav_point& p : vnav.points) p.id = -1;
  vnav.default_VS = -1800;
  vnav.default_FPA = -3.5f;
  vnav.target_VS = -1800.0f;
  vnavMessage[unit] = 0;
  vnavPageMessage[unit] = 0;
  vnavPointPassed[unit] = 0;
  vnavDistanceHeld[unit] = 0;
  vnavDistance[unit] = 0.0;
  vnavTurnLead[unit] = 0.0;
  vnavLastPointId[unit] = 0;
  vnavLastToId[unit] = 0;
  vnavRefreshCount[unit] = 0;
  vnavEngageRequest[unit] = 0;
  vnavTodAlerted[unit] = 0;
  vnavCaptureAlerted[unit] = 0;
  vnavTargetAltitude[unit] = 0.0;
  vnavHoldAtFix[unit] = 0;
  vnavConstraintAltitude[unit] = 0;
  vnavVerticalAlert[unit] = 0;
  vnavAlerterPosted[unit] = 0;
  vnavAlertTimer[unit] = 0;
}

void CFMSSystem::ResetPages(int unit) { block_->FMC[unit].eventState.init_accepted = 0; }

void CFMSSystem::ResetCdu(int unit) {
  FMCEventStateType& e = block_->FMC[unit].eventState;
  e.selftest_countdown = kCduSelftestSteps;
  e.page_id = 2;  // the configuration page comes first after the self-test
  e.sub_page = 1;
  e.sub_page_count = 1;
  e.return_depth = 0;
  // Key timing, the page writer's and editor's memory and the message list.
  // The ETP results' drawing count runs on over a reset.
  const uint16_t etp_result_counter = cduState[unit].etp_result_counter;
  cduState[unit] = CduUnitState{};
  cduState[unit].etp_result_counter = etp_result_counter;
  // The key replication; the key last sent or received survives.
  const uint8_t last_key = scKeys[unit].sc_last_key;
  scKeys[unit] = SharedCockpitKeyState{};
  scKeys[unit].sc_last_key = last_key;
  // The two units refresh their annunciators on different passes.
  annunciatorPassCount[0] = 0;
  annunciatorPassCount[1] = 8;
}

void CFMSSystem::ResetFuelAndPerf(int unit) {
  FMC_fuel_type& f = block_->FMC[unit].fuel;
  f.entry_option = 1;
  f.pax_weight = 187;
  f.basic_weight = 37438;
  f.pax_count = -1;
  f.pax_load = -1;
  f.cargo = -1;
  f.zero_fuel_weight = -1;
  f.gross_weight = -1;
  f.alternate_fuel_lbs = -1;
  f.hold_fuel_lbs = -1;
  f.extra_fuel_lbs = -1;
  f.total_reserves = -1;
  f.fuel_onboard_lbs = -1.0;
  f.fuel_onboard_confirmed = 0;
  for (int i = 0; i < FMC_fuel_type::kSources; ++i) {
    f.fuel_flow[i] = 0;
    f.flow_manual[i] = 0;
    f.fuel_used[i] = 0.0;
  }
  f.total_fuel_flow = 0;
  f.initial_fuel = 0.0;
  f.entry_state = 0;
  for (uint16_t& hold : fuelFlowHold[unit]) hold = 0;
  fuelLastUpdate[unit] = 0;
  airborne[unit] = 0;
  airborneCount[unit] = 0;
  weightUnitFactor = efisData && efisData->FUEL_KG_UNITS ? kPoundsPerKilogram : 1.0;
  // The predictions start at 0 rather than at their "none" of -1, as the
  // unit has it; the first drawing of a fuel page computes them.
  CduUnitState& s = cduState[unit];
  s.fuel_page_mode = 0;
  s.fuel_ground_speed = 0.0;
  s.fuel_ground_speed_manual = 0;
  s.fuel_flow_estimate = 0.0;
  s.fuel_flow_estimate_manual = 0;
  s.to_waypoint_ident[0] = '\0';
  s.to_waypoint_lat = 0.0;
  s.to_waypoint_lon = 0.0;
  s.to_distance = 0.0;
  s.to_ete = 0.0;
  s.to_eta = 0;
  s.local_time_offset = -1;
  s.local_time_offset_negative = 1;
  ResetEtpData(s);
}

void CFMSSystem::ResetEtpData(CduUnitState& s) {
  for (int i = 0; i < CduUnitState::kAltnSlots; ++i) {
    s.altn_idents[i][0] = '\0';
    s.altn_lat[i] = 0.0;
    s.altn_lon[i] = 0.0;
  }
  s.altn_pick = -1;
  s.altn_pick_target = -1;
  s.coast_out_index = -1;
  s.coast_in_index = -1;
  s.fpl_wind_dir = -1;
  s.fpl_wind_speed = -1;
  s.fpl_wind_manual = 0;
  s.etp_fob = -1;
  s.etp_fob_manual = 0;
  for (int k = 0; k < CduUnitState::kEtpCases; ++k) {
    s.wind_out_dir[k] = -1;
    s.wind_out_speed[k] = -1;
    s.wind_out_manual[k] = 0;
    s.wind_in_dir[k] = -1;
    s.wind_in_speed[k] = -1;
    s.wind_in_manual[k] = 0;
    s.etp_fuel_flow[k] = -1;
    s.etp_fuel_flow_manual[k] = 0;
    s.etp_tas[k] = -1;
    s.etp_tas_manual[k] = 0;
  }
  s.etp_type = 0;
  s.etp_page_mode = 0;
  s.altn_next_field = 0;
}

void CFMSSystem::Update() {
  FMCSystemData* d = block_;
  if (!d) return;
  ApplyStateReload();

  // Both CDUs switch themselves on once, 200 passes after start.
  if (d->start_activator < kPowerUpDone) {
    ++d->start_activator;
    if (d->start_activator == kPowerUpPasses) {
      for (FMCUnitType& unit : d->FMC) std::atomic_ref<uint8_t>(unit.eventState.key_press_input).store(kKeyOnOff);
      d->start_activator = kPowerUpDone;
    }
  }

  if (!navDataLink) navDataLink = registry_->get<CNavDataSystem>("NavData Link");
  if (!navDataLink || !navDataLink->block()) return;
  if (std::atomic_ref<uint8_t>(navDataLink->block()->NavDB_ready).load() == 0) return;

  // The clock of the slow work: bit k changes once every 2^k passes.
  std::atomic_ref<uint32_t>(fmsPassCount).store(fmsPassCount + 1);
  fmsChangedBits = fmsPassCount ^ fmsPrevPassCount;
  fmsPrevPassCount = fmsPassCount;

  RunUnit(d->FMC[0]);
  RunUnit(d->FMC[1]);
}

// A unit's chain; its per-pass flags are cleared only after the whole chain,
// so every step of the unit sees them, and the next unit starts clean.
void CFMSSystem::RunUnit(FMCUnitType& unit) {
  UpdateFmsSensors(unit);
  ProcessCduKeys(unit);
  UpdateFmsAnnunciators(unit);
  RefreshCduPage(unit);
  UpdateNavigation(unit);
  UpdateVnav(unit);
  ComputeLateralSteering(unit);
  ComputeSteeringCommand(unit);
  UpdateFuelRecords(unit);
  // After the whole chain, as a page builder may still change the page: a
  // page change starts its hold-off on the unit's next pass.
  const int u = UnitIndex(unit);
  const CduUnitState& s = cduState[u];
  const FMCEventStateType& e = unit.eventState;
  const bool is_released =
      std::atomic_ref<uint8_t>(unit.eventState.key_press_input).load() == 0 && e.key_previous == 0;
  const bool is_past_holdoff = s.key_holdoff == 0 && (e.page_id == 0 || e.page_id == s.key_holdoff_page);
  // A key pressed while the screen lags waits for it (ProcessCduKeys).
  const bool is_drawn = !e.POWER_avail || s.screen_behind == 0;
  cduTakesKey[u].store(is_released && is_past_holdoff && is_drawn ? 1 : 0, std::memory_order_release);
  legSequenced[u] = 0;
  unit.nav.load_flag = 0;
  unit.mainFlightPlan.changed = 0;
}


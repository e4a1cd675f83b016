#pragma once
// A test bed for the 3-D cockpit named-variable groups: zeroed blocks behind
// the module's block pointers, and a fake host keeping named variables and
// key events behind the panel-service table.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "blocks/AFCSSystemData.h"
#include "blocks/AirSystemData.h"
#include "blocks/AirdataSystemData.h"
#include "blocks/AntiiceSystemData.h"
#include "blocks/AudioSystemData.h"
#include "blocks/ClocksSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/EGPWSSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FDRSystemData.h"
#include "blocks/FMCSystemData.h"
#include "blocks/FireSystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/FuelSystemData.h"
#include "blocks/HGSSystemData.h"
#include "blocks/HydraulicalSystemData.h"
#include "blocks/PCUSystemData.h"
#include "blocks/PSEUSystemData.h"
#include "blocks/SoundSystemData.h"
#include "blocks/StallSystemData.h"
#include "blocks/WXRSystemData.h"
#include "host/cockpit/CockpitVariables.h"
#include "host/cockpit/CockpitVarsCore.h"
#include "framework/ModuleContext.h"
#include "host/gauges/PanelServiceCalls.h"
#include "platform/gauge/PanelServices.h"

// The host's side: named variables by name, each id one slot of values.
struct FakeCockpitHost {
  std::map<std::string, int32_t> ids;
  std::vector<double> values;
  int registrations = 0, gets = 0, sets = 0;
  std::vector<std::pair<uint32_t, int32_t>> key_events;

  static FakeCockpitHost*& Current() {
    static FakeCockpitHost* current = nullptr;
    return current;
  }
  static int32_t Register(const char* name) {
    FakeCockpitHost& h = *Current();
    ++h.registrations;
    auto [it, added] = h.ids.emplace(name, static_cast<int32_t>(h.values.size()));
    if (added) h.values.push_back(0.0);
    return it->second;
  }
  static double Get(int32_t id) {
    ++Current()->gets;
    return Current()->values.at(static_cast<size_t>(id));
  }
  static void Set(int32_t id, double value) {
    ++Current()->sets;
    Current()->values.at(static_cast<size_t>(id)) = value;
  }
  static bool Key(uint32_t event, int32_t parameter) {
    Current()->key_events.emplace_back(event, parameter);
    return true;
  }
};

class CockpitVarsTest;

// A two-way byte row of a group table: the block value shown to the host,
// and a host value taken into the block with its click.
struct TwoWayCase {
  const char* var;
  uint8_t* (*field)(CockpitVarsTest&);
  uint8_t block;   // written by a system
  double shown;    // what the host variable then shows
  double host;     // moved in the 3-D cockpit
  int stored;      // the block byte after that pass; -1: unchanged
  uint16_t click;  // 0: none
  ClickPosition at;
};

// An output row: a block state set up by apply, and what the variable shows
// on the first pass (kUntouched: the pass does not set it).
inline constexpr double kUntouched = -777.0;
struct OutCase {
  const char* var;
  void (*apply)(CockpitVarsTest&);
  double shown;
};

class CockpitVarsTest : public ::testing::Test {
 public:
  void SetUp() override {
    ResetCockpitVarsToLoadState();
    FakeCockpitHost::Current() = &host_;
    table_.slots[gauge::kRegisterNamedVariable] = reinterpret_cast<void*>(&FakeCockpitHost::Register);
    table_.slots[gauge::kGetNamedVariableValue] = reinterpret_cast<void*>(&FakeCockpitHost::Get);
    table_.slots[gauge::kSetNamedVariableValue] = reinterpret_cast<void*>(&FakeCockpitHost::Set);
    table_.slots[gauge::kTriggerKeyEvent] = reinterpret_cast<void*>(&FakeCockpitHost::Key);
    SetPanelServiceTableOverride(&table_);
    SetCockpitTickSource(&TickNow);
    Tick() = 0;
    ModuleBlockPointers& m = ModuleBlocks();
    m = {};
    m.electricsData_ = electrics.get();
    m.airData_ = air_data.get();
    m.EFISdata_ = efis.get();
    m.FADEC_ = fadec.get();
    m.FMC_ = fmc.get();
    m.PSEU_ = pseu.get();
    m.Fuel_ = fuel.get();
    m.Hydraulical_ = hyd.get();
    m.PCU_ = pcu.get();
    m.FlightControls_ = fc.get();
    m.AFCS_ = afcs.get();
    m.Fire_ = fire.get();
    m.Antiice_ = antiice.get();
    m.Clocks_ = clocks.get();
    m.Stall_ = stall.get();
    m.WXR_ = wxr.get();
    m.EGPWS_ = egpws.get();
    m.FDR_ = fdr.get();
    m.Air_ = air.get();
    m.Audio_ = audio.get();
    m.Sound_ = sound.get();
    m.HGS_ = hgs.get();
  }
  void TearDown() override {
    ModuleBlocks() = {};
    SetPanelServiceTableOverride(nullptr);
    SetCockpitTickSource(nullptr);
    ResetCockpitVarsToLoadState();
    FakeCockpitHost::Current() = nullptr;
  }

  static uint32_t& Tick() {
    static uint32_t tick = 0;
    return tick;
  }
  static uint32_t TickNow() { return Tick(); }

  void RegisterAll() {
    RegisterMainPanelVars();
    RegisterGlareshieldOverheadVars();
    RegisterPedestalVars();
    RegisterHudVars();
  }
  // One host frame with a new packet: every group's pass in the main gauge's order.
  void Pass() {
    SyncMainPanelVars();
    SyncGlareshieldOverheadVars();
    SyncPedestalVars();
    SyncHudVars();
  }
  // Registers, runs the first pass and the echo pass, and forgets the
  // requests they made.
  void Settle() {
    RegisterAll();
    Pass();
    Pass();
    Pass();
    ClearRequests();
  }
  void ClearRequests() {
    sound->request_switch_sound = 0;
    sound->request_switch_pos = {};
    host_.key_events.clear();
  }

  double HostValue(const std::string& name) const {
    auto it = host_.ids.find(name);
    if (it == host_.ids.end()) {
      ADD_FAILURE() << name << " is not registered";
      return -12345.0;
    }
    return host_.values[static_cast<size_t>(it->second)];
  }
  void SetHost(const std::string& name, double value) { host_.values.at(static_cast<size_t>(host_.ids.at(name))) = value; }
  uint16_t Click() const { return sound->request_switch_sound; }
  void ExpectClick(uint16_t id, const ClickPosition& at) const {
    EXPECT_EQ(Click(), id);
    if (id == 0) return;
    const double x = sound->request_switch_pos.x, y = sound->request_switch_pos.y, z = sound->request_switch_pos.z;
    EXPECT_DOUBLE_EQ(x, at.x);
    EXPECT_DOUBLE_EQ(y, at.y);
    EXPECT_DOUBLE_EQ(z, at.z);
  }

  // Each row from a freshly loaded module: the block value is set, the
  // cockpit settles, the host value is moved and one pass takes it.
  void CheckTwoWayRows(const std::vector<TwoWayCase>& rows) {
    for (const TwoWayCase& row : rows) {
      SCOPED_TRACE(std::string(row.var) + " block " + std::to_string(row.block) + " host " + std::to_string(row.host));
      ResetCockpitVarsToLoadState();
      ZeroBlocks();
      uint8_t* field = row.field(*this);
      *field = row.block;
      Settle();
      EXPECT_DOUBLE_EQ(HostValue(row.var), row.shown);
      SetHost(row.var, row.host);
      Pass();
      EXPECT_EQ(int{*field}, row.stored < 0 ? int{row.block} : row.stored);
      ExpectClick(row.click, row.at);
    }
  }

  // Each row from a freshly loaded module and zeroed blocks touched by apply.
  void CheckOutRows(const std::vector<OutCase>& rows) {
    for (const OutCase& row : rows) {
      SCOPED_TRACE(row.var);
      ResetCockpitVarsToLoadState();
      ZeroBlocks();
      RegisterAll();
      SetHost(row.var, kUntouched);
      row.apply(*this);
      Pass();
      EXPECT_NEAR(HostValue(row.var), row.shown, 1e-9);
    }
  }

  void ZeroBlocks() {
    Zero(electrics), Zero(air_data), Zero(efis), Zero(fadec), Zero(fmc), Zero(pseu), Zero(fuel), Zero(hyd);
    Zero(pcu), Zero(fc), Zero(afcs), Zero(fire), Zero(antiice), Zero(clocks), Zero(stall), Zero(wxr);
    Zero(egpws), Zero(fdr), Zero(air), Zero(audio), Zero(sound), Zero(hgs);
  }
  template <class T>
  static void Zero(std::unique_ptr<T>& block) {
    std::memset(static_cast<void*>(block.get()), 0, sizeof(T));
  }

  template <class T>
  static std::unique_ptr<T> Zeroed() {
    return std::unique_ptr<T>(new T());
  }

  FakeCockpitHost host_;
  gauge::PanelServiceTable table_{};
  std::unique_ptr<ElectricalSystemData> electrics = Zeroed<ElectricalSystemData>();
  std::unique_ptr<AirdataSystemData> air_data = Zeroed<AirdataSystemData>();
  std::unique_ptr<EFISSystemData> efis = Zeroed<EFISSystemData>();
  std::unique_ptr<FADECSystemData> fadec = Zeroed<FADECSystemData>();
  std::unique_ptr<FMCSystemData> fmc = Zeroed<FMCSystemData>();
  std::unique_ptr<PSEUSystemData> pseu = Zeroed<PSEUSystemData>();
  std::unique_ptr<FuelSystemData> fuel = Zeroed<FuelSystemData>();
  std::unique_ptr<HydraulicalSystemData> hyd = Zeroed<HydraulicalSystemData>();
  std::unique_ptr<PCUSystemData> pcu = Zeroed<PCUSystemData>();
  std::unique_ptr<FlightControlsSystemData> fc = Zeroed<FlightControlsSystemData>();
  std::unique_ptr<AFCSSystemData> afcs = Zeroed<AFCSSystemData>();
  std::unique_ptr<FireSystemData> fire = Zeroed<FireSystemData>();
  std::unique_ptr<AntiiceSystemData> antiice = Zeroed<AntiiceSystemData>();
  std::unique_ptr<ClocksSystemData> clocks = Zeroed<ClocksSystemData>();
  std::unique_ptr<StallSystemData> stall = Zeroed<StallSystemData>();
  std::unique_ptr<WXRSystemData> wxr = Zeroed<WXRSystemData>();
  std::unique_ptr<EGPWSSystemData> egpws = Zeroed<EGPWSSystemData>();
  std::unique_ptr<FDRSystemData> fdr = Zeroed<FDRSystemData>();
  std::unique_ptr<AirSystemData> air = Zeroed<AirSystemData>();
  std::unique_ptr<AudioSystemData> audio = Zeroed<AudioSystemData>();
  std::unique_ptr<SoundSystemData> sound = Zeroed<SoundSystemData>();
  std::unique_ptr<HGSSystemData> hgs = Zeroed<HGSSystemData>();
};


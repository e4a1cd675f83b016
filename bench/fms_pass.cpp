// Cost of the FMS pass (CFMSSystem::Update: both units' sensors, CDU keys
// and page, navigation, VNAV, steering and fuel) with a full plan of 128
// entries on each unit, a hold, a procedure turn and an ILS approach among
// them, and the NAV page on both CDUs, in flight along the plan's first leg.
// Budgets: the steady pass averaged over 64 passes under 20 us (the whole
// module pass has 40 us); a pass in which both units' paths are rebuilt
// under 1 ms.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "bench/BenchBudget.h"
#include "blocks/AHRSSystemData.h"
#include "blocks/AirdataSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FMCSystemData.h"
#include "blocks/NavDataSystemData.h"
#include "blocks/PSEUSystemData.h"
#include "fms/CFMSSystem.h"
#include "fms/cdu/CduKeys.h"
#include "fms/navdata/CNavDataSystem.h"
#include "framework/CProp.h"
#include "tests/support/BlockCleanup.h"

namespace {

constexpr double kRad = 3.14159265358979323846 / 180.0;
constexpr int kEntries = tFMS_flight_plan::kMaxEntries;
constexpr int kHoldEntry = 40;
constexpr int kProcedureTurnEntry = 80;
constexpr int kApproachFirst = 120;  // to the runway at the last entry

tFMS_waypoint Entry(int index, const char* code, uint8_t kind, double lat_deg, double lon_deg) {
  tFMS_waypoint e{};
  e.entry_kind = kind;
  e.id = 1000 + index;
  std::memcpy(e.leg_code, code, 2);
  std::snprintf(e.fix.ident, sizeof e.fix.ident, "W%03d", index);
  e.fix.lat = lat_deg * kRad;
  e.fix.lon = lon_deg * kRad;
  e.fix.kind = 1;
  e.fix.magVar = 3.0 * kRad;
  return e;
}

// 128 entries eastward along 48N, every other one 10 nm off to the north so
// that each fix is a turn; a hold, a procedure turn, and an approach of
// eight legs to a runway at the end.
void FillPlan(FMCUnitType& unit) {
  tFMS_flight_plan& plan = unit.mainFlightPlan;
  plan.count = kEntries;
  for (int i = 0; i < kEntries; ++i) {
    const bool approach = i >= kApproachFirst;
    const double lat = 48.0 + (i % 2 == 0 ? 0.0 : 10.0 / 60.0);
    tFMS_waypoint e = Entry(i, i == 0 ? "IF" : "TF", approach ? 3 : 4, lat, 6.0 + 0.12 * i);
    if (i == kHoldEntry) {
      std::memcpy(e.leg_code, "HM", 2);
      e.course = 270.0f;
      e.turn_direction = 2;
      e.distance = 4.0f;
    } else if (i == kProcedureTurnEntry) {
      std::memcpy(e.leg_code, "PI", 2);
      e.course = 330.0f;
      e.turn_direction = 2;
      e.distance = 5.0f;
    }
    if (approach) e.altitude = static_cast<int16_t>(6000 - 400 * (i - kApproachFirst));
    plan.entries[i] = e;
  }
  ProcedureRecord& a = plan.approach;
  a.set = 1;
  a.type = 'I';
  std::snprintf(a.airport, sizeof a.airport, "XBEN");
  std::snprintf(a.name, sizeof a.name, "I09");
  std::snprintf(a.runway, sizeof a.runway, "09");
  a.approach_frequency = 11030;
  a.approach_glide_angle = -3.0f;
  a.approach_first_id = plan.entries[kApproachFirst].id;
  a.approach_runway_id = plan.entries[kEntries - 1].id;
  uint16_t sum = 0;
  for (int i = kApproachFirst; i < kEntries; ++i) sum = static_cast<uint16_t>(sum + plan.entries[i].id);
  a.id_sum = sum;
  a.approach_runway_lat = plan.entries[kEntries - 1].fix.lat;
  a.approach_runway_lon = plan.entries[kEntries - 1].fix.lon;
  a.approach_runway_heading = 90.0f * static_cast<float>(kRad);
  plan.changed = 1;
  // Flying the first leg.
  unit.nav.active_from = plan.entries[0];
  unit.nav.active_to = plan.entries[1];
  unit.nav.direct_to_entry_id = plan.entries[2].id;
  unit.nav.FMCToChunk = -1;
}

class FmsWorld {
 public:
  FmsWorld() {
    nav_ = std::make_unique<CNavDataSystem>(&registry_);
    fms_ = std::make_unique<CFMSSystem>(&registry_);
    std::atomic_ref<uint8_t>(nav_->block()->NavDB_ready).store(1);
    FMCSystemData* d = GetFMCSystemData(&registry_);
    d->start_activator = CFMSSystem::kPowerUpDone;
    ElectricalSystemData* electrics = GetElectricalSystemData(&registry_);
    electrics->CBs.Avionics[3][9].powered = 1;
    electrics->CBs.Avionics[4][9].powered = 1;
    // In flight at 5,000 ft and 200 kt on the first leg, a little south of it.
    FDESystemData* fde = GetFDESystemData(&registry_);
    fde->commendReposition = 0;
    fde->position.latitude_rad = 47.99 * kRad;
    fde->position.longitude_rad = 6.05 * kRad;
    fde->position.heading_rad = 60.0 * kRad;
    fde->GS = 200.0;
    fde->flightInstrumentData.IAS_kt = 200.0;
    fde->flightInstrumentData.TAS_kt = 215.0;
    fde->flightInstrumentData.magVar_rad = 3.0 * kRad;
    AirdataSystemData* adc = GetAirdataSystemData(&registry_);
    AHRSSystemData* ahrs = GetAHRSSystemData(&registry_);
    for (int side = 0; side < 2; ++side) {
      adc->ADC[side].outputs.altitude = 5000.0;
      adc->ADC[side].outputs.IAS = 200.0;
      ahrs->AHRS[side].outputs.MHDG_rad = 57.0 * kRad;
    }
    GetPSEUSystemData(&registry_)->outputs.WOW = 0;
    // Both units on, past the self-test, INIT accepted and NAV shown.
    for (int n = 0; n < 2; ++n) {
      Tap(n, cdu_key::kOnOff);
      d->FMC[n].eventState.selftest_countdown = 0;
      fms_->Update();
      Tap(n, cdu_key::kL5);
      Tap(n, cdu_key::kNav);
      FillPlan(d->FMC[n]);
    }
    // The paths built and the slow work of a few seconds done.
    for (int i = 0; i < 1000; ++i) fms_->Update();
  }
  ~FmsWorld() {
    fms_.reset();
    nav_.reset();
    ReleaseAllBlocks(registry_);
  }

  FMCUnitType& Unit(int n) { return GetFMCSystemData(&registry_)->FMC[n]; }
  CFMSSystem& Fms() { return *fms_; }

 private:
  // A key as the popup gives it: written once the unit takes one, passes
  // run until it is released.
  void Tap(int n, uint8_t code) {
    for (int i = 0; i < 40 && !fms_->CduTakesKey(n); ++i) fms_->Update();
    std::atomic_ref<uint8_t>(Unit(n).eventState.key_press_input).store(code);
    for (int i = 0; i < 12; ++i) fms_->Update();
  }

  CProp registry_;
  std::unique_ptr<CNavDataSystem> nav_;
  std::unique_ptr<CFMSSystem> fms_;
};

void ReportPlan(benchmark::State& state, FmsWorld& w) {
  state.counters["entries"] = w.Unit(0).mainFlightPlan.count;
  state.counters["chunks"] = w.Unit(0).nav.FMCPathChunksCount;
  state.counters["page"] = w.Unit(0).eventState.page_id;
}

// Budget: 64 passes under 1.28 ms, 20 us a pass.
void BM_FmsSteadyPasses(benchmark::State& state) {
  FmsWorld w;
  benchbudget::CpuBudget budget(state, 64 * 20.0);
  for (auto _ : state) {
    for (int i = 0; i < 64; ++i) w.Fms().Update();
    benchmark::DoNotOptimize(w.Unit(0).nav.cross_track);
  }
  budget.Check();
  // Seconds per pass.
  state.counters["per_pass"] = benchmark::Counter(64.0 * static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  ReportPlan(state, w);
}

// Budget: under 1 ms.
void BM_FmsPassRebuildingBothPaths(benchmark::State& state) {
  FmsWorld w;
  benchbudget::CpuBudget budget(state, 1000.0);
  for (auto _ : state) {
    state.PauseTiming();
    budget.Pause();
    w.Unit(0).nav.load_flag = 1;
    w.Unit(1).nav.load_flag = 1;
    budget.Resume();
    state.ResumeTiming();
    w.Fms().Update();
    benchmark::DoNotOptimize(w.Unit(1).nav.FMCPathChunksCount);
  }
  budget.Check();
  ReportPlan(state, w);
}

}  // namespace

BENCHMARK(BM_FmsSteadyPasses)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FmsPassRebuildingBothPaths)->Unit(benchmark::kMicrosecond);

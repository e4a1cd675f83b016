#include "systems/NetworkFastSolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "systems/CNetworkSolver.h"
#include "systems/NetworkLoads.h"
#include "tests/systems/ElectricalTestAircraft.h"
#include "tests/systems/NetworkTestSupport.h"

namespace {

// The fast solve stops sweeping an island once a solve moved none of its
// voltages by more than the relaxation's own convergence tolerance, which is
// relative to the voltages the island holds; the network's largest voltage
// bounds them. A voltage agrees within that tolerance, and a load or
// temperature within what that voltage difference makes of it.
struct Tolerances {
  double voltage, load, temperature;
};

Tolerances TolerancesOf(const ElectricalElement& e, double network_scale_v) {
  const double voltage = CNetworkSolver::ConvergenceTolerance(network_scale_v);
  const double weight = e.extFailure & 2 ? CNetworkSolver::kShortedWeight : e.SourceWeight;
  // A load is its weight times its voltage drop: the drop may be off by the
  // voltage tolerance, and a bus weight (taking in a TRU's load) by as much
  // relative to the drop, which is at most the network's largest voltage.
  const double heat = 2.0 * voltage * std::fabs(weight) * kNetworkLoadScale;
  return {voltage, e.LoadDivisor != 0.0 ? heat / std::fabs(e.LoadDivisor) : heat,
          heat * std::fabs(e.HeatFactor) / (1.0 + kNetworkAmbientCoupling)};
}

std::string Exact(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", v);
  return text;
}

bool Near(double plain, double fast, double tolerance) {
  return std::fabs(plain - fast) <= tolerance || (std::isnan(plain) && std::isnan(fast));
}

// Every element's result, and the latches and load sums the pass derives from
// them, the same on both sides. Returns the first difference, or "".
std::string FirstDifference(const ElectricalSystemData& plain, const ElectricalSystemData& fast) {
  double scale_v = 0.0;
  for (int i = 0; i < electricTypeOutputs::kElementCount; ++i) {
    const ElectricalElement& e = ElectricalElementAt(plain.out, i);
    scale_v = std::max({scale_v, std::fabs(e.Voltage), std::fabs(e.SourceVoltage)});
  }
  for (int i = 0; i < electricTypeOutputs::kElementCount; ++i) {
    const ElectricalElement& a = ElectricalElementAt(plain.out, i);
    const ElectricalElement& b = ElectricalElementAt(fast.out, i);
    const auto name = [&] { return std::string(a.Name, strnlen(a.Name, ElectricalElement::kNameChars)); };
    const Tolerances t = TolerancesOf(a, scale_v);
    const struct {
      const char* field;
      double plain, fast, tolerance;
    } values[] = {{"Voltage", a.Voltage, b.Voltage, t.voltage},
                  {"Load", a.Load, b.Load, t.load},
                  {"Temperature", a.Temperature, b.Temperature, t.temperature},
                  {"SourceVoltage", a.SourceVoltage, b.SourceVoltage, t.voltage},
                  // A bus's weight takes in its TRU's load, known as closely.
                  {"SourceWeight", a.SourceWeight, b.SourceWeight,
                   CNetworkSolver::kRelativeTolerance * std::fabs(a.SourceWeight)}};
    for (const auto& v : values)
      if (!Near(v.plain, v.fast, v.tolerance))
        return name() + " " + v.field + " " + std::to_string(v.plain) + " vs " + std::to_string(v.fast) + " (" + Exact(v.fast - v.plain) + ")";
    if (a.State != b.State) return name() + " State";
    if (a.extFailure != b.extFailure) return name() + " extFailure";
  }
  if (std::memcmp(&plain.logic, &fast.logic, sizeof plain.logic) != 0) return "fault latches";
  if (std::memcmp(&plain.CBs, &fast.CBs, sizeof plain.CBs) != 0) return "breakers or load sums";
  if (plain.out.gpuConnected != fast.out.gpuConnected) return "gpuConnected";
  return "";
}

// An aircraft solving with the plain solver, or with the fast one.
struct Aircraft : ElectricalTestAircraft {
  explicit Aircraft(bool plain) {
    if (plain) system->UsePlainSolver();
  }
};

struct Step {
  const char* note;
  std::function<void(Aircraft&)> change;
  int full_passes;
};

void RunEngines(Aircraft& a, double nh, double prop_rpm) {
  for (FADEC_engines_type& e : a.fadec->FADEC_engines) {
    e.sensors.Nh = nh;
    e.sensors.NL = nh;
    e.sensors.prop_rpm = prop_rpm;
  }
}

// Given the same aircraft twice, one solving with the plain solver and one
// with the fast one, when both go through the same sequence of network states,
// then after every electrical pass every element, latch and load sum agrees.
TEST(NetworkFastSolverTest, TheWholePassGivesThePlainSolversResultsThroughEveryNetworkState) {
  const Step steps[] = {
      {"on batteries, the ground unit sent away", [](Aircraft& a) { a.d->gpuRequested = 0; }, 60},
      {"ground power connects",
       [](Aircraft& a) {
         a.d->gpuRequested = 1;
         a.d->gpuTimer = 570;
       },
       60},
      {"engines and propellers turn, generators come on line, ground power leaves",
       [](Aircraft& a) {
         RunEngines(a, 80.0, 1020.0);
         a.d->gpuRequested = 0;
       },
       150},
      {"the main bus tie closes", [](Aircraft& a) { a.d->control.mainBusTie = 1; }, 40},
      {"DC generator 1 goes dead", [](Aircraft& a) { a.d->out.dcGen1.extFailure = 1; }, 60},
      {"the right main bus shorts", [](Aircraft& a) { a.d->out.RightMainBus.extFailure = 2; }, 180},
      {"the faults clear and are reset",
       [](Aircraft& a) {
         a.d->out.dcGen1.extFailure = a.d->out.RightMainBus.extFailure = 0;
         a.d->control.busFaultReset = 1;
       },
       4},
      {"the reset switch is let go", [](Aircraft& a) { a.d->control.busFaultReset = 0; }, 40},
      {"breakers are pulled, a TRU feed among them",
       [](Aircraft& a) {
         a.d->CBs.LeftDC[3][1].closed = 0;
         a.d->CBs.ACVAR_a[2][2].closed = 0;
         a.d->CBs.ACVAR_b[2][2].closed = 0;
       },
       60},
      {"the left AC generator fails from outside", [](Aircraft& a) { a.d->logic.LACGen_ext_failure = 1; }, 100},
      {"propeller 1 slows below generator speed, the buses re-route",
       [](Aircraft& a) {
         a.d->logic.LACGen_ext_failure = 0;
         a.fadec->FADEC_engines[0].sensors.prop_rpm = 300.0;
       },
       200},
      {"another system closes K7A in every phase",
       [](Aircraft& a) { a.d->out.acA.K7a.State = a.d->out.acB.K7a.State = a.d->out.acC.K7a.State = 1; }, 20},
      {"a situation load writes voltages and a switch state",
       [](Aircraft& a) {
         a.d->out.LeftEssentialBus.Voltage = 0.0;
         a.d->out.acB.LeftACBus.Voltage = 57.0;
         a.d->out.K_EssentXfeed.State = 1;
       },
       20},
      {"engines stop, the batteries carry the aircraft", [](Aircraft& a) { RunEngines(a, 0.0, 0.0); }, 100},
      {"the battery master goes off", [](Aircraft& a) { a.d->control.batMaster = 0; }, 100},
  };

  Aircraft plain(true), fast(false);
  ASSERT_NE(plain.d, nullptr);
  ASSERT_NE(fast.d, nullptr);
  for (const Step& step : steps) {
    step.change(plain);
    step.change(fast);
    for (int pass = 0; pass < 4 * step.full_passes; ++pass) {
      plain.system->Update();
      fast.system->Update();
      const std::string difference = FirstDifference(*plain.d, *fast.d);
      ASSERT_EQ(difference, "") << step.note << ", electrical pass " << pass;
    }
  }
  EXPECT_GT(fast.system->solver().settled_islands(), 0u) << "settled islands were skipped along the way";
}

// Given the aircraft on its landing roll, its generators carrying the buses
// while the engines run down, so that the source voltages move on every pass
// and the one-way relays between the main and essential buses decide close
// calls, when the fast solver solves the DC side by its linear map and the
// phases by their twins, then every pass still gives the plain solver's
// results, and the map is worked out again as the inputs drift away.
TEST(NetworkFastSolverTest, TheLandingRollByMapAndTwinsGivesThePlainSolversResults) {
  Aircraft plain(true), fast(false);
  constexpr int kRollPasses = 2500;
  const auto roll = [](Aircraft& a, int pass) {
    const double f = static_cast<double>(pass % kRollPasses) / kRollPasses;
    for (FADEC_engines_type& engine : a.fadec->FADEC_engines) {
      engine.sensors.Nh = 82.0 - 16.0 * f;
      engine.sensors.NL = 90.0 - 20.0 * f;
      engine.sensors.prop_rpm = static_cast<int16_t>(1020.0 - 360.0 * f);
    }
    a.fde->GS = 110.0 * (1.0 - f) + 5.0;
    a.fde->flightInstrumentData.IAS_kt = a.fde->GS;
  };
  for (Aircraft* a : {&plain, &fast}) {
    roll(*a, 0);
    a->d->control.dcExtPower = a->d->control.acExtPower = 0;
    a->d->gpuRequested = 0;
  }
  for (int pass = 0; pass < 3 * kRollPasses; ++pass) {
    roll(plain, pass);
    roll(fast, pass);
    plain.system->Update();
    fast.system->Update();
    const std::string difference = FirstDifference(*plain.d, *fast.d);
    ASSERT_EQ(difference, "") << "electrical pass " << pass;
  }
  const double gen1_v = fast.d->out.dcGen1.Voltage;
  EXPECT_GT(gen1_v, 26.0) << "the generator carries the buses";
  const NetworkFastSolver& solver = fast.system->solver();
  EXPECT_GT(solver.mapped_islands(), 1000u);
  EXPECT_GT(solver.maps_built(), 2u) << "the map was worked out again as the inputs drifted";
  EXPECT_GT(solver.twinned_islands(), 1000u);
}

// A small network, built once for the plain solver and once for the fast one.
// By convention e[0] is a generator, e[1] a contactor and e[2] a bus.
struct SmallNetwork {
  std::array<ElectricalElement, 10> e{};
  std::unique_ptr<NetworkGraph> graph = MakeGraph();
};

// Given small networks whose links all conduct, swept by the shares their
// updates come down to, alone or two islands side by side, when a source
// moves on every solve, a bus's weight on every fourth and a gain once, then
// every solve gives the plain solver's results.
TEST(NetworkFastSolverTest, IslandsWhoseLinksAllConductGiveThePlainSolversResults) {
  using E = ElectricalElement;
  const struct {
    const char* note;
    std::function<void(SmallNetwork&)> wire;
    bool is_factored;
  } rows[] = {
      {"a generator feeding a bus and a galley bus through contactors",
       [](SmallNetwork& n) {
         auto& e = n.e;
         e[0] = MakeGenerator(115.0), e[1] = MakeSwitch(E::kContactor, 1), e[2] = MakeBus(0.02);
         e[3] = MakeSwitch(E::kContactor, 1), e[4] = MakeBus(0.01);
         n.graph->AddNode(&e[0], {&e[1]});
         n.graph->AddNode(&e[1], {&e[2]});
         n.graph->AddNode(&e[3], {&e[4]});
         n.graph->AddNode(&e[2], {&e[3]});
         n.graph->AddNode(&e[4], {});
       },
       true},
      {"three islands of different sizes, two swept side by side and the last alone",
       [](SmallNetwork& n) {
         auto& e = n.e;
         e[0] = MakeGenerator(115.0), e[1] = MakeSwitch(E::kContactor, 1), e[2] = MakeBus(0.02);
         e[3] = MakeGenerator(116.0), e[4] = MakeBus(0.05), e[5] = MakeSwitch(E::kContactor, 1);
         e[6] = MakeBus(0.03), e[7] = MakeBattery(25.0);
         n.graph->AddNode(&e[0], {&e[1]});
         n.graph->AddNode(&e[3], {&e[4]});
         n.graph->AddNode(&e[1], {&e[2]});
         n.graph->AddNode(&e[4], {&e[5]});
         n.graph->AddNode(&e[2], {});
         n.graph->AddNode(&e[5], {&e[6]});
         n.graph->AddNode(&e[6], {});
         n.graph->AddNode(&e[7], {});
       },
       true},
      {"a bus owning two nodes",
       [](SmallNetwork& n) {
         auto& e = n.e;
         e[0] = MakeGenerator(115.0), e[1] = MakeSwitch(E::kContactor, 1), e[2] = MakeBus(0.02);
         e[3] = MakeSwitch(E::kContactor, 1);
         n.graph->AddNode(&e[0], {&e[1]});
         n.graph->AddNode(&e[2], {&e[3]});
         n.graph->AddNode(&e[1], {&e[2]});
         n.graph->AddNode(&e[3], {});
         n.graph->AddNode(&e[2], {});
       },
       true},
      {"a dead element and a shorted one among them",
       [](SmallNetwork& n) {
         auto& e = n.e;
         e[0] = MakeGenerator(115.0), e[1] = MakeSwitch(E::kContactor, 1), e[2] = MakeBus(0.02);
         e[3] = MakeSwitch(E::kContactor, 1), e[4] = MakeBus(0.01);
         n.graph->AddNode(&e[0], {&e[1]});
         n.graph->AddNode(&e[1], {&e[2]});
         n.graph->AddNode(&e[2], {&e[3]});
         n.graph->AddNode(&e[3], {&e[4]});
         n.graph->AddNode(&e[4], {});
         e[3].extFailure = 1;
         e[4].extFailure = 2;
       },
       true},
      {"a bus fed by three generators, more links than a closed update reads",
       [](SmallNetwork& n) {
         auto& e = n.e;
         e[0] = MakeGenerator(115.0), e[1] = MakeGenerator(114.0), e[2] = MakeBus(0.02);
         e[3] = MakeGenerator(116.0);
         n.graph->AddNode(&e[0], {&e[2]});
         n.graph->AddNode(&e[1], {&e[2]});
         n.graph->AddNode(&e[3], {&e[2]});
         n.graph->AddNode(&e[2], {});
       },
       false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.note);
    SmallNetwork plain, fast;
    for (SmallNetwork* n : {&plain, &fast}) {
      row.wire(*n);
      n->graph->BuildPredecessors();
    }
    CNetworkSolver plain_solver;
    NetworkFastSolver fast_solver;
    plain_solver.ambient_temperature_degc = fast_solver.ambient_temperature_degc = 20.0;
    for (int i = 0; i < 200; ++i) {
      for (SmallNetwork* n : {&plain, &fast}) {
        n->e[0].SourceVoltage = 115.0 + 3.0 * std::sin(0.1 * i);
        if (i % 4 == 0) n->e[2].SourceWeight = 0.02 + 0.004 * (i % 16);
        if (i == 100) n->e[1].LinkGain = 800.0;
      }
      plain_solver.Solve(*plain.graph);
      fast_solver.Solve(*fast.graph);
      double scale_v = 0.0;
      for (const ElectricalElement& e : plain.e) scale_v = std::max({scale_v, std::fabs(e.Voltage), std::fabs(e.SourceVoltage)});
      for (size_t k = 0; k < plain.e.size(); ++k) {
        const ElectricalElement& a = plain.e[k];
        const ElectricalElement& b = fast.e[k];
        const Tolerances t = TolerancesOf(a, scale_v);
        ASSERT_NEAR(a.Voltage, b.Voltage, t.voltage) << "element " << k << ", solve " << i;
        ASSERT_NEAR(a.Load, b.Load, t.load) << "element " << k << ", solve " << i;
        ASSERT_NEAR(a.Temperature, b.Temperature, t.temperature) << "element " << k << ", solve " << i;
      }
    }
    EXPECT_EQ(fast_solver.factored_islands() > 0, row.is_factored);
  }
}

// Given the aircraft on its batteries, whose unfed buses only decay toward
// 0 V and so never stop moving to the bit, when the network has converged to
// within the relaxation's tolerance, then its islands are no longer swept on
// every pass.
TEST(NetworkFastSolverTest, AnIslandConvergedWithinTheToleranceIsNotSweptAgain) {
  Aircraft a(false);
  a.d->gpuRequested = 0;
  for (int pass = 0; pass < 4000; ++pass) a.system->Update();
  const double essential_v = a.d->out.LeftEssentialBus.Voltage;  // a packed block: copied out first
  ASSERT_GT(essential_v, 20.0) << "the batteries carry the essential buses";
  const uint64_t swept = a.system->solver().swept_islands();
  const uint64_t settled = a.system->solver().settled_islands();
  for (int pass = 0; pass < 400; ++pass) a.system->Update();
  const uint64_t swept_now = a.system->solver().swept_islands() - swept;
  const uint64_t settled_now = a.system->solver().settled_islands() - settled;
  EXPECT_LT(swept_now * 10, settled_now) << swept_now << " swept, " << settled_now << " settled";
}

// The wired network on ground power, settled, solved by both solvers from
// identical copies of its elements.
class SettledNetworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plain = std::make_unique<Aircraft>(true);
    fast = std::make_unique<Aircraft>(false);
    for (Aircraft* a : {plain.get(), fast.get()}) {
      electricTypeOutputs& o = a->d->out;
      o.K7.State = o.K8.State = o.K3.State = o.K4.State = o.K21.State = o.K9.State = 1;
      o.DCextPower.SourceVoltage = 27.55;
      o.acA.K3a.State = o.acB.K3a.State = o.acC.K3a.State = 1;
      o.acA.K1a.State = o.acB.K1a.State = o.acC.K1a.State = 2;
      for (electricTypeACPhase* p : {&o.acA, &o.acB, &o.acC}) p->ACExtPower.SourceVoltage = 118.0;
    }
    plain_solver.ambient_temperature_degc = fast_solver.ambient_temperature_degc = 20.0;
  }
  void Solve(int solves) {
    for (int i = 0; i < solves; ++i) {
      plain_solver.Solve(plain->system->graph());
      fast_solver.Solve(fast->system->graph());
    }
  }

  std::unique_ptr<Aircraft> plain, fast;
  CNetworkSolver plain_solver;
  NetworkFastSolver fast_solver;
};

TEST_F(SettledNetworkTest, ASettledNetworkIsNotSweptAgainAndStillGivesThePlainResults) {
  Solve(3000);
  const uint64_t swept = fast_solver.swept_islands();
  Solve(50);
  EXPECT_EQ(fast_solver.swept_islands(), swept) << "nothing changed, so nothing was swept";
  EXPECT_EQ(FirstDifference(*plain->d, *fast->d), "");
}

// Given a settled network, when any one input the sweeps read changes, from
// whichever side, then the fast solver sweeps again and agrees with the plain
// one on every later solve.
TEST_F(SettledNetworkTest, AnyChangedInputIsSolvedAgain) {
  using Change = std::function<void(Aircraft&)>;
  const struct {
    const char* note;
    Change change;
  } rows[] = {
      {"a source voltage", [](Aircraft& a) { a.d->out.DCextPower.SourceVoltage = 26.0; }},
      {"a source weight (a bus load)", [](Aircraft& a) { a.d->out.LeftMainBus.SourceWeight = 0.6; }},
      {"a link gain", [](Aircraft& a) { a.d->out.K9.LinkGain = 100.0; }},
      {"a dead element", [](Aircraft& a) { a.d->out.LeftEssentialBus.extFailure = 1; }},
      {"a shorted element", [](Aircraft& a) { a.d->out.RightMainBus.extFailure = 2; }},
      {"an open contactor", [](Aircraft& a) { a.d->out.K9.State = 0; }},
      {"a cross-tie moved in one phase", [](Aircraft& a) { a.d->out.acB.K1a.State = 1; }},
      {"a one-way relay turned", [](Aircraft& a) { a.d->out.CR3.State = 1; }},
      {"an element's kind", [](Aircraft& a) { a.d->out.CR4.Kind = ElectricalElement::kBus; }},
      {"a voltage written from outside", [](Aircraft& a) { a.d->out.MainBatteryBus.Voltage = 3.0; }},
      // Its contactor open, it keeps what was written and only slowly loses it.
      {"a voltage written on an isolated galley bus", [](Aircraft& a) { a.d->out.acA.LeftGalleyBus.Voltage = 50.0; }},
      {"the voltage's sign alone", [](Aircraft& a) {
         ElectricalElement& e = a.d->out.acC.RightGalleyBus;
         e.Voltage = e.Voltage == 0.0 ? -0.0 : -e.Voltage;
       }},
      {"a node disabled", [](Aircraft& a) { a.system->graph().NodeOf(&a.d->out.LeftSecondaryBus)->enabled = 0; }},
      {"a node index from a situation file", [](Aircraft& a) { a.d->out.RightMainBus.NodeIndex = 32; }},
  };
  Solve(3000);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.note);
    row.change(*plain);
    row.change(*fast);
    const uint64_t swept = fast_solver.swept_islands();
    for (int i = 0; i < 200; ++i) {
      Solve(1);
      ASSERT_EQ(FirstDifference(*plain->d, *fast->d), "") << "solve " << i;
    }
    EXPECT_GT(fast_solver.swept_islands(), swept);
  }
}

// Given the network on ground power, when the ground unit's voltage sinks
// slowly below the batteries' and back, so that the one-way relays between
// the battery and main buses turn over while only a source voltage moves,
// then the fast solver, solving by the linear map of its sweeps, still agrees
// with the plain one on every solve.
TEST_F(SettledNetworkTest, ASourceSinkingBelowTheBatteriesTurnsTheRelaysAsInThePlainSolve) {
  Solve(300);
  const uint64_t maps = fast_solver.maps_built();
  for (int i = 0; i < 3000; ++i) {
    const double ground_v = 27.55 - 4.0 * std::sin(3.14159265358979 * i / 3000.0);
    plain->d->out.DCextPower.SourceVoltage = fast->d->out.DCextPower.SourceVoltage = ground_v;
    Solve(1);
    ASSERT_EQ(FirstDifference(*plain->d, *fast->d), "") << "solve " << i << ", ground unit at " << ground_v << " V";
  }
  EXPECT_GT(fast_solver.mapped_islands(), 1000u);
  EXPECT_GT(fast_solver.maps_built(), maps + 2) << "the map was worked out again as the relays turned";
}


// Given the network on ground power, when the ground unit's voltage jumps
// about the batteries' on every solve, so that each map's inputs leave its
// range at once, then the island is swept in between and maps are worked out
// on only a few of the solves, still agreeing with the plain solve on every
// one; and when the ground unit then only drifts slowly well above the
// batteries, maps are worked out again and solve most of the island's solves.
TEST_F(SettledNetworkTest, AMapLeftAtOnceIsNotWorkedOutAgainOnEverySolve) {
  Solve(300);
  const double battery_v = plain->d->out.MainBatteryBus.Voltage;
  const auto solve_with_ground_unit_at = [&](int solves, const std::function<double(int)>& ground_v) {
    for (int i = 0; i < solves; ++i) {
      plain->d->out.DCextPower.SourceVoltage = fast->d->out.DCextPower.SourceVoltage = ground_v(i);
      Solve(1);
      ASSERT_EQ(FirstDifference(*plain->d, *fast->d), "") << "solve " << i << ", ground unit at " << ground_v(i) << " V";
    }
  };
  constexpr int kJumpingSolves = 400;
  uint64_t maps = fast_solver.maps_built();
  ASSERT_NO_FATAL_FAILURE(solve_with_ground_unit_at(
      kJumpingSolves, [&](int i) { return battery_v + (i % 3 - 1) * 0.3 + (i % 7) * 0.01; }));
  EXPECT_LT(fast_solver.maps_built() - maps, kJumpingSolves / 20u) << "maps worked out while each was left at once";

  constexpr int kDriftingSolves = 600;
  maps = fast_solver.maps_built();
  const uint64_t mapped = fast_solver.mapped_islands();
  ASSERT_NO_FATAL_FAILURE(
      solve_with_ground_unit_at(kDriftingSolves, [](int i) { return 28.0 - 0.5 * i / kDriftingSolves; }));
  EXPECT_GT(fast_solver.maps_built(), maps);
  EXPECT_GT(fast_solver.mapped_islands() - mapped, kDriftingSolves / 2u);
}

}  // namespace

#pragma once
#include <cstdint>
#include <memory>

#include "blocks/ElectricalSystemData.h"
#include "framework/BlockSystem.h"
#include "systems/CNetworkSolver.h"
#include "systems/NetworkFastSolver.h"
#include "systems/ElectricalInputs.h"
#include "systems/NetworkGraph.h"

struct StatesSystemData;
struct FADECSystemData;
struct AntiiceSystemData;
struct FDESystemData;
struct FireSystemData;
struct PSEUSystemData;
struct AirSystemData;
struct NavSystemData;
struct CabinSystemData;
struct SoundSystemData;

// The electrical system: wires the 91 elements of its block into the network
// graph once, solves the network on every pass, and every fourth pass first
// recomputes sources, contactors, loads and indications.
class CElectricalSystem
    : public BlockSystem<ElectricalSystemData, GetElectricalSystemData, ReleaseElectricalSystemData> {
 public:
  explicit CElectricalSystem(CProp* registry);
  ~CElectricalSystem() override;

  void Update() override;
  void RunPass();
  void SolveNetwork();

  const NetworkGraph& graph() const { return graph_; }
  NetworkGraph& graph() { return graph_; }
  const NetworkFastSolver& solver() const { return *solver_; }
  // Solves with the plain CNetworkSolver from now on, which the fast solve
  // is compared against.
  void UsePlainSolver() { use_plain_solver_ = true; }
  // 1, 2, 3, 0, 1, ...: the phase of the last pass; 0 is the full pass.
  uint16_t phase() const { return phase_; }

 private:
  void BuildNetwork();
  void BuildAcPhaseNetwork(electricTypeACPhase& phase);

  // The steps of the full pass, in the order RunPass calls them.
  void GatherInputs();
  void UpdateSources();
  void UpdateApu();
  void UpdateContactors();
  void UpdateSourceFaults();
  void UpdateNodeEnables();
  void UpdateLoads();
  void SumBreakerLoads();
  void UpdateBreakerPower();
  void ComputeBreakerSignatures();
  void UpdateIndications();

  // The plain solve is CNetworkSolver; this one gives the same results and
  // skips what has settled.
  std::unique_ptr<NetworkFastSolver> solver_;
  CNetworkSolver plain_solver_;
  bool use_plain_solver_ = false;
  // Large (two pointer lists per node), so it lives inside the heap-allocated
  // system object rather than on any stack.
  NetworkGraph graph_{};

  // The States, Antiice, Nav and Sound blocks are read by nothing here; they
  // are fetched so that blocks are first created in the established order.
  StatesSystemData* StatesData_ = nullptr;
  FADECSystemData* FADEC_ = nullptr;
  AntiiceSystemData* Antiice_ = nullptr;
  FDESystemData* fdeData_ = nullptr;
  FireSystemData* Fire_ = nullptr;
  PSEUSystemData* PSEU_ = nullptr;
  AirSystemData* Air_ = nullptr;
  NavSystemData* Nav_ = nullptr;
  CabinSystemData* Cabin_ = nullptr;
  SoundSystemData* Sound_ = nullptr;

  uint16_t phase_ = 0;
  ElectricalInputs inputs_;
  ElectricalMemory memory_;
};

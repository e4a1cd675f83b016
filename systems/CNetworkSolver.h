#pragma once

struct NetworkGraph;

// Relaxes every element voltage of the network toward its own source voltage
// and toward the elements it conducts to, in 21 forward and backward sweeps
// with a shrinking step, then computes loads and temperatures. It does not
// solve Kirchhoff's equations: each solve starts from the previous solution,
// which is what makes so few sweeps enough. No allocation during a solve.
class CNetworkSolver {
 public:
  static constexpr int kSweeps = 21;
  static constexpr double kFirstStep = 0.175;
  static constexpr double kStepShrink = 1.1;
  static constexpr double kMinStep = 0.025;
  // A shorted element is pulled toward its source this hard.
  static constexpr double kShortedWeight = 4000.0;

  // Set by the caller before every solve.
  double ambient_temperature_degc = 0.0;

  void Solve(NetworkGraph& graph) const;
};

// Every voltage, load and temperature of the graph's elements is finite.
bool NetworkIsFinite(const NetworkGraph& graph);

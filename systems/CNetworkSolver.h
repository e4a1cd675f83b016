#pragma once
#include <array>

struct NetworkGraph;
struct NetworkNode;

// Relaxes every element voltage of the network toward its own source voltage
// and toward the elements it conducts to, in 21 forward and backward sweeps
// with a shrinking step, then computes loads and temperatures. It does not
// solve Kirchhoff's equations: each solve starts from the previous solution,
// which is what makes so few sweeps enough. No allocation during a solve.
//
// This is the plain form of the solve, which NetworkFastSolver must match.
class CNetworkSolver {
 public:
  static constexpr int kSweeps = 21;
  static constexpr double kFirstStep = 0.175;
  static constexpr double kStepShrink = 1.1;
  static constexpr double kMinStep = 0.025;
  // A shorted element is pulled toward its source this hard.
  static constexpr double kShortedWeight = 4000.0;
  // The sweeps were laid out for single precision (a 24-bit mantissa): a
  // voltage is only known to one part in 2^24 of the voltages it is relaxed
  // against, so a solve that moves nothing by more than that has converged.
  static constexpr double kRelativeTolerance = 1.0 / (1 << 24);
  // The convergence tolerance in volts, for elements relaxed against voltages
  // of up to scale_v (a dead network counts as 1 V).
  static double ConvergenceTolerance(double scale_v);

  // The step of each double sweep, and after the last shrink the step the
  // loads and temperatures use.
  struct Steps {
    std::array<double, kSweeps> sweep;
    double final_step;
  };
  static constexpr Steps kSteps = [] {
    Steps s{};
    double step = kFirstStep;
    for (int i = 0; i < kSweeps; ++i) {
      s.sweep[i] = step;
      step = step / kStepShrink < kMinStep ? kMinStep : step / kStepShrink;
    }
    s.final_step = step;
    return s;
  }();

  // Set by the caller before every solve.
  double ambient_temperature_degc = 0.0;

  void Solve(NetworkGraph& graph) const;

  // The first and last steps of a solve, shared with NetworkFastSolver:
  // every node's working weight and gain from its element and failure bits,
  // and every node's load, temperature and dead-element rule after the sweeps.
  // TakeWorkingCopy does it for one node, after holding the node's element to
  // its range.
  static void TakeWorkingCopies(NetworkGraph& graph);
  static void TakeWorkingCopy(NetworkNode& node);
  static void FinishElements(NetworkGraph& graph, double ambient_degc);
};

// Every voltage, load and temperature of the graph's elements is finite.
bool NetworkIsFinite(const NetworkGraph& graph);

#pragma once
#include <memory>

#include "blocks/ElectricalSystemData.h"
#include "systems/NetworkGraph.h"

// Small hand-made networks: elements built by kind with the values a test
// needs, and a graph large enough to hold them (it lives on the heap).
inline ElectricalElement MakeElement(uint32_t kind, double source_voltage = 0.0, double source_weight = 0.0,
                                     double link_gain = 0.0) {
  ElectricalElement e{};
  e.Kind = kind;
  e.SourceVoltage = source_voltage;
  e.SourceWeight = source_weight;
  e.LinkGain = link_gain;
  return e;
}

inline ElectricalElement MakeBattery(double volts = 25.5) {
  ElectricalElement e = MakeElement(ElectricalElement::kBattery, volts, 2, 10);
  e.ComputeLoad = e.ComputeTemperature = 1;
  e.LoadDivisor = 25;
  e.HeatFactor = 0.5;
  return e;
}

inline ElectricalElement MakeGenerator(double volts = 28.5) {
  ElectricalElement e = MakeElement(ElectricalElement::kGenerator, volts, 20, 1000);
  e.ComputeLoad = e.ComputeTemperature = 1;
  e.LoadDivisor = -72;
  e.HeatFactor = 0.05;
  return e;
}

inline ElectricalElement MakeBus(double weight = 0.05) {
  ElectricalElement e = MakeElement(ElectricalElement::kBus, 0, weight, 5000);
  e.ComputeLoad = 1;
  e.LoadDivisor = 1000;
  return e;
}

inline ElectricalElement MakeSwitch(uint32_t kind, int32_t state) {
  ElectricalElement e = MakeElement(kind, 0, 0, 5000);
  e.State = state;
  return e;
}

inline std::unique_ptr<NetworkGraph> MakeGraph() {
  auto graph = std::make_unique<NetworkGraph>();
  graph->Clear();
  return graph;
}

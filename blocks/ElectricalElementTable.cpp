/*
 * Builds the starting values of the electrical network's elements and gives access to them by
 * number. The front of electricTypeOutputs is treated as one run of equal-sized records: 49 DC
 * elements, then three AC phase groups of 14, 91 in all. WriteElectricalElementTemplate turns each
 * table row into a full element and copies it into its slot, so row order is slot order.
 * ElectricalElementAt uses the same numbering, so the tables and the member order of
 * electricTypeOutputs have to change together.
 */
#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <iterator>

#include "blocks/ElectricalSystemData.h"

namespace {

using E = ElectricalElement;

// The starting values of one element; Temperature, Voltage, Load, NodeIndex and
// extFailure start at 0.
struct TemplateRow {
  // At most 15 characters reach the element, and "RIGHT GAL BUS A" has exactly 15. A longer AC
  // name would lose its final letter, and the phase letter would then replace the wrong character.
  const char* Name;
  uint32_t Kind;
  int32_t State;
  double SourceVoltage;
  double SourceWeight;
  double LinkGain;
  // In both tables a row with 0 here also has LoadDivisor 0, so switching the flag on needs a
  // divisor as well.
  uint8_t ComputeLoad;
  uint8_t ComputeTemperature;
  double LoadDivisor;
  // Differs from 0 only in rows whose ComputeTemperature is 1.
  double HeatFactor;
};

// The generator and TRU divisors are negative so that Load reads positive while
// the element delivers. K_EssentXfeed and F2 start closed onto their first
// successor; every other contactor and relay starts open.
constexpr TemplateRow kDcElements[] = {
    {"Stby Batt", E::kBattery, 0, 25.5, 2, 10, 1, 1, 25, 0.5},
    {"Aux  Batt", E::kBattery, 0, 25.5, 2, 10, 1, 1, 15, 0.5},
    {"Main Batt", E::kBattery, 0, 25.5, 2, 10, 1, 1, 25, 0.5},
    {"DC Gen1", E::kGenerator, 0, 28.5, 20, 1000, 1, 1, -72, 0.05},
    {"DC Gen2", E::kGenerator, 0, 28.5, 20, 1000, 1, 1, -67, 0.05},
    {"APU", E::kGenerator, 0, 28.5, 20, 1000, 1, 1, -75, 0.5},
    {"DC EXT PWR", E::kExternalPower, 0, 28, 5, 1000, 1, 0, -400, 0},
    {"LEFT BAT BUS", E::kBus, 0, 0, 0.001, 5000, 1, 0, 1000, 0},
    {"RIGHT BAT BUS", E::kBus, 0, 0, 0.001, 5000, 1, 0, 1000, 0},
    {"SBY BAT BUS", E::kBus, 0, 0, 0.001, 5000, 1, 0, 1000, 0},
    {"AUX BAT BUS", E::kBus, 0, 0, 0.001, 5000, 1, 0, 1000, 0},
    {"MAIN BAT BUS", E::kBus, 0, 0, 0.001, 5000, 1, 0, 1000, 0},
    {"LEFT ESS BUS", E::kBus, 0, 0, 0.025, 5000, 1, 0, 1000, 0},
    {"RIGHT ESS BUS", E::kBus, 0, 0, 0.025, 5000, 1, 0, 1000, 0},
    {"LEFT MAIN BUS", E::kBus, 0, 0, 0.05, 5000, 1, 0, 1000, 0},
    {"RIGHT MAIN BUS", E::kBus, 0, 0, 0.05, 5000, 1, 0, 1000, 0},
    {"LEFT SEC BUS", E::kBus, 0, 0, 0.005, 5000, 1, 0, 1000, 0},
    {"RIGHT SEC BUS", E::kBus, 0, 0, 0.005, 5000, 1, 0, 1000, 0},
    {"LEFT TRU", E::kTRU, 0, 0, 20, 5000, 1, 1, -85, 0.25},
    {"RIGHT TRU", E::kTRU, 0, 0, 20, 5000, 1, 1, -85, 0.25},
    {"S3", E::kContactor, 0, 0, 0, 5000, 0, 0, 0, 0},
    {"S4", E::kContactor, 0, 0, 0, 5000, 0, 0, 0, 0},
    {"K1", E::kContactor, 0, 0, 0, 5000, 0, 0, 0, 0},
    {"K2", E::kContactor, 0, 0, 0, 5000, 0, 0, 0, 0},
    {"K3", E::kContactor, 0, 0, 0, 5000, 0, 0, 0, 0},
    {"K4", E::kContactor, 0, 0, 0, 5000, 0, 0, 0, 0},
    {"K5", E::kContactor, 0, 0, 0, 5000, 0, 0, 0, 0},
    {"K6", E::kContactor, 0, 0, 0, 5000, 0, 0, 0, 0},
    {"K7", E::kContactor, 0, 0, 0, 5000, 0, 0, 0, 0},
    {"K8", E::kContactor, 0, 0, 0, 5000, 0, 0, 0, 0},
    {"K9", E::kContactor, 0, 0, 0, 5000, 0, 0, 0, 0},
    {"K21", E::kContactor, 0, 0, 0, 5000, 0, 0, 0, 0},
    {"K22", E::kContactor, 0, 0, 0, 5000, 0, 0, 0, 0},
    {"K23", E::kContactor, 0, 0, 0, 5000, 0, 0, 0, 0},
    {"K24", E::kContactor, 0, 0, 0, 5000, 0, 0, 0, 0},
    {"K25", E::kContactor, 0, 0, 0, 5000, 0, 0, 0, 0},
    {"K26", E::kContactor, 0, 0, 0, 5000, 0, 0, 0, 0},
    {"K_EssentXfeed", E::kContactor, 1, 0, 0, 5000, 0, 0, 0, 0},
    {"CR2", E::kOneWayRelay, 0, 0, 0, 5000, 0, 0, 0, 0},
    {"CR3", E::kOneWayRelay, 0, 0, 0, 5000, 0, 0, 0, 0},
    {"CR4", E::kOneWayRelay, 0, 0, 0, 5000, 0, 0, 0, 0},
    {"CR5", E::kOneWayRelay, 0, 0, 0, 5000, 0, 0, 0, 0},
    {"CR6", E::kOneWayRelay, 0, 0, 0, 5000, 0, 0, 0, 0},
    {"CR8", E::kOneWayRelay, 0, 0, 0, 5000, 0, 0, 0, 0},
    {"CR19", E::kOneWayRelay, 0, 0, 0, 5000, 0, 0, 0, 0},
    {"CR20", E::kOneWayRelay, 0, 0, 0, 5000, 0, 0, 0, 0},
    {"CR21", E::kOneWayRelay, 0, 0, 0, 5000, 0, 0, 0, 0},
    {"CR_RE_RBB", E::kOneWayRelay, 0, 0, 0, 5000, 0, 0, 0, 0},
    {"F2", E::kContactor, 1, 0, 0, 5000, 0, 0, 0, 0},
};
// 49 rows of 96 bytes must end where acA begins, 4704 bytes into the outputs. This catches a
// missing or extra row, but not two rows in the wrong order.
static_assert(std::size(kDcElements) * sizeof(ElectricalElement) == offsetof(electricTypeOutputs, acA));

// One AC phase group as phase A; phases B and C replace the last letter of
// every name. The AC contactor names carry a tab before the phase letter.
constexpr TemplateRow kAcPhaseA[] = {
    {"AC Gen1 A", E::kGenerator, 0, 135, 80, 1000, 1, 1, -800, 0.01},
    {"AC Gen2 A", E::kGenerator, 0, 135, 80, 1000, 1, 1, -800, 0.01},
    {"AC EXT PWR A", E::kExternalPower, 0, 135, 80, 1000, 1, 1, -800, 0.5},
    {"LEFT AC BUS A", E::kBus, 0, 0, 0.001, 5000, 1, 0, 100, 0},
    {"RIGHT AC BUS A", E::kBus, 0, 0, 0.001, 5000, 1, 0, 100, 0},
    {"LEFT GAL BUS A", E::kBus, 0, 0, 0.001, 5000, 1, 0, 100, 0},
    {"RIGHT GAL BUS A", E::kBus, 0, 0, 0.001, 5000, 1, 0, 100, 0},
    {"K1A\tA", E::kContactor, 0, 0, 0, 5000, 0, 0, 0, 0},
    {"K2A\tA", E::kContactor, 0, 0, 0, 5000, 0, 0, 0, 0},
    {"K3A\tA", E::kContactor, 0, 0, 0, 5000, 0, 0, 0, 0},
    {"K4A\tA", E::kContactor, 0, 0, 0, 5000, 0, 0, 0, 0},
    {"K5A\tA", E::kContactor, 0, 0, 0, 5000, 0, 0, 0, 0},
    {"K6A\tA", E::kContactor, 0, 0, 0, 5000, 0, 0, 0, 0},
    {"K7A\tA", E::kContactor, 0, 0, 0, 5000, 0, 0, 0, 0},
};
// 14 rows of 96 bytes, 1344 in all, must fill one phase group exactly.
static_assert(std::size(kAcPhaseA) * sizeof(ElectricalElement) == sizeof(electricTypeACPhase));
// Rows 3 to 6 of kAcPhaseA are the buses; adding or moving rows ahead of them means changing these
// numbers too.
constexpr size_t kFirstAcBus = 3, kAcBusCount = 4;

ElectricalElement MakeElement(const TemplateRow& row) {
  // Clearing the whole element first is what gives the fields without a TemplateRow column their 0
  // and the name its NUL tail.
  ElectricalElement e{};
  // Names are NUL-filled to 16 bytes and always keep one terminator.
  std::memcpy(e.Name, row.Name, std::min(std::strlen(row.Name), sizeof e.Name - 1));
  e.Kind = row.Kind;
  e.State = row.State;
  e.SourceVoltage = row.SourceVoltage;
  e.SourceWeight = row.SourceWeight;
  e.LinkGain = row.LinkGain;
  e.ComputeLoad = row.ComputeLoad;
  e.ComputeTemperature = row.ComputeTemperature;
  e.LoadDivisor = row.LoadDivisor;
  e.HeatFactor = row.HeatFactor;
  return e;
}

// The phases differ in their four buses only: phase A divides their load by
// 100, phase B by 1000, and phase C computes no bus load at all.
void WriteAcPhase(electricTypeACPhase& phase, char letter, uint8_t bus_computes_load,
                  double bus_load_divisor) {
  // The group is addressed as bytes because its elements are separate named members, not an array
  // that could be indexed.
  auto* first = reinterpret_cast<unsigned char*>(&phase);
  for (size_t i = 0; i < std::size(kAcPhaseA); ++i) {
    ElectricalElement e = MakeElement(kAcPhaseA[i]);
    // Changes the copy, so the table keeps its A: "LEFT AC BUS A" becomes "LEFT AC BUS B", and the
    // tab in the contactor names survives. A name must not be empty, or the index would wrap below
    // 0.
    e.Name[std::strlen(e.Name) - 1] = letter;
    // For phase A the values passed in equal those already in the table; phases B and C need the
    // replacement.
    if (i >= kFirstAcBus && i < kFirstAcBus + kAcBusCount) {
      e.ComputeLoad = bus_computes_load;
      e.LoadDivisor = bus_load_divisor;
    }
    std::memcpy(first + i * sizeof e, &e, sizeof e);
  }
}

}  // namespace

// Returns a reference into out itself, so a write through it changes the block. Elements lie 96
// bytes apart: index 0 is stbyBattery, index 49 the first element of acA at byte 4704, index 90
// acC.K7a. Only the assert checks the range, and it vanishes when NDEBUG is defined, so callers
// must keep the index in bounds.
ElectricalElement& ElectricalElementAt(electricTypeOutputs& out, int index) {
  assert(index >= 0 && index < electricTypeOutputs::kElementCount);
  return *reinterpret_cast<ElectricalElement*>(reinterpret_cast<unsigned char*>(&out) +
                                               index * sizeof(ElectricalElement));
}

// Read-only twin for const outputs; its address arithmetic must stay equal to the one above.
const ElectricalElement& ElectricalElementAt(const electricTypeOutputs& out, int index) {
  assert(index >= 0 && index < electricTypeOutputs::kElementCount);
  return *reinterpret_cast<const ElectricalElement*>(reinterpret_cast<const unsigned char*>(&out) +
                                                     index * sizeof(ElectricalElement));
}

// Resets every element, including Voltage, Load, Temperature and extFailure, so it suits a new
// block and not a running one. The fields behind the elements, from dcgen_starter_operating on,
// are not written and keep what the block held.
void WriteElectricalElementTemplate(electricTypeOutputs& out) {
  auto* first = reinterpret_cast<unsigned char*>(&out);
  for (size_t i = 0; i < std::size(kDcElements); ++i) {
    const ElectricalElement e = MakeElement(kDcElements[i]);
    std::memcpy(first + i * sizeof e, &e, sizeof e);
  }
  WriteAcPhase(out.acA, 'A', 1, 100);
  WriteAcPhase(out.acB, 'B', 1, 1000);
  WriteAcPhase(out.acC, 'C', 0, 1000);
}
